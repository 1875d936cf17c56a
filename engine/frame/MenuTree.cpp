// The popup menu's tree: one row per item, in order, indented by depth.
// A series row stands for count numbered items; the font row for one item
// per font of the font list.
#include "engine/frame/MenuTree.h"

#include <algorithm>
#include <array>

#include "formats/text/FormatString.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// This is one table entry. depth picks the parent: the submenu most recently added one level up,
// or the root at depth 0. So a row must come after its submenu row and sit exactly one level below
// it.
struct Row {
    // Command adds one item with id; Separator adds an item with id 0 and no text; Submenu adds an
    // item and opens a child node for the rows under it; Series and Fonts each expand into several
    // commands.
    enum Kind { Command, Submenu, Separator, Series, Fonts };
    int depth;
    Kind kind;
    const char* text;  // Shift-JIS; a series' pattern takes first + step * i
    int id;            // a series' first identifier
    // Only Series rows read count, first and step. For example, {2, Series, "%d%%", 40126, 10,
    // 100, -10} yields ten items formatted with the values 100, 90, … 10 under the identifiers
    // 40126 to 40135.
    int count = 1;
    int first = 0;
    int step = 0;
};

// clang-format off
constexpr Row kTree[] = {
    {0, Row::Submenu, "\xdb\xb0\xc4\xde", 0},  // ﾛｰﾄﾞ
    {1, Row::Series, "LOAD_%z3", 40017, 15, 1, 1},
    {0, Row::Submenu, "\xbe\xb0\xcc\xde", 0},  // ｾｰﾌﾞ
    {1, Row::Series, "SAVE_%z3", 40032, 15, 1, 1},
    {0, Row::Command, "\x82\xd0\x82\xc6\x82\xc2\x91O\x82\xcc\x91I\x91\xf0\x8e\x88\x82\xc9\x96\xdf\x82\xe9", 40215},  // ひとつ前の選択肢に戻る
    {0, Row::Separator, "", 0},
    {0, Row::Submenu, "\x95\x5c\x8e\xa6\x8c\xf8\x89\xca", 0},  // 表示効果
    {1, Row::Command, "\xb4\xcc\xaa\xb8\xc4\x97L\x8c\xf8", 40049},  // ｴﾌｪｸﾄ有効
    {0, Row::Submenu, "\x90\xdd\x92\xe8", 0},  // 設定
    {1, Row::Submenu, "\x8a\xee\x8f\x80\x89\xb9\x97\xca", 0},  // 基準音量
    {2, Row::Series, "%d%%", 40126, 10, 100, -10},
    {1, Row::Submenu, "\xd0\xad\xb0\xbc\xde\xaf\xb8", 0},  // ﾐｭｰｼﾞｯｸ
    {2, Row::Submenu, "\x89\xb9\x97\xca", 0},  // 音量
    {3, Row::Series, "%d%%", 40069, 10, 100, -10},
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x8d\xc4\x90\xb6", 40068},  // 再生
    {1, Row::Submenu, "\x89\xb9\x90\xba", 0},  // 音声
    {2, Row::Submenu, "\x89\xb9\x97\xca", 0},  // 音量
    {3, Row::Series, "%d%%", 40079, 10, 100, -10},
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x8d\xc4\x90\xb6", 40067},  // 再生
    {1, Row::Submenu, "\x8c\xf8\x89\xca\x89\xb9", 0},  // 効果音
    {2, Row::Submenu, "\x89\xb9\x97\xca", 0},  // 音量
    {3, Row::Series, "%d%%", 40109, 10, 100, -10},
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x8d\xc4\x90\xb6", 40108},  // 再生
    {1, Row::Submenu, "\x93\xae\x89\xe6", 0},  // 動画
    {2, Row::Submenu, "\x89\xb9\x97\xca", 0},  // 音量
    {3, Row::Series, "%d%%", 40136, 10, 100, -10},
    {2, Row::Command, "\x90\xfc\x8c`\x95\xe2\x8a\xd4[VGA]", 40237},  // 線形補間[VGA]
    {1, Row::Submenu, "\x89\xb9\x90\xba\xb6\xaf\xc4\xd3\xb0\xc4\xde", 0},  // 音声ｶｯﾄﾓｰﾄﾞ
    {2, Row::Command, "\xc3\xb7\xbd\xc4\x91\x97\x82\xe8\x82\xc5\x92\xe2\x8e~", 40212},  // ﾃｷｽﾄ送りで停止
    {2, Row::Command, "\x8e\x9f\x82\xcc\x91\xe4\x8e\x8c\x82\xcc\x89\xb9\x90\xba\x82\xdc\x82\xc5", 40213},  // 次の台詞の音声まで
    {2, Row::Command, "\x89\xb9\x90\xba\xcc\xaa\xb0\xc4\xde\xb1\xb3\xc4", 40214},  // 音声ﾌｪｰﾄﾞｱｳﾄ
    {1, Row::Submenu, "\xb6\xb0\xbf\xd9\x92\x86\x89\x9b", 0},  // ｶｰｿﾙ中央
    {2, Row::Command, "\x96\xb3\x8c\xf8", 40163},  // 無効
    {2, Row::Command, "\xd2\xc6\xad\xb0\x95\x5c\x8e\xa6", 40164},  // ﾒﾆｭｰ表示
    {2, Row::Command, "\xb3\xa8\xdd\xc4\xde\xb3\x8f\xc1\x8b\x8e", 40165},  // ｳｨﾝﾄﾞｳ消去
    {2, Row::Command, "\xc3\xb7\xbd\xc4\x89\xf1\x91z", 40166},  // ﾃｷｽﾄ回想
    {2, Row::Command, "\xb8\xb2\xaf\xb8\xbe\xb0\xcc\xde", 40167},  // ｸｲｯｸｾｰﾌﾞ
    {2, Row::Command, "\xb8\xb2\xaf\xb8\xdb\xb0\xc4\xde", 40168},  // ｸｲｯｸﾛｰﾄﾞ
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x93\xf1\x93x\x89\x9f\x82\xb5\x90\xdd\x92\xe8", 40158},  // 二度押し設定
    {1, Row::Submenu, "\xb6\xb0\xbf\xd9\x93\xae\x8d\xec\xd3\xb0\xc4\xde", 0},  // ｶｰｿﾙ動作ﾓｰﾄﾞ
    {2, Row::Command, "\x92\xca\x8f\xed", 40120},  // 通常
    {2, Row::Command, "\x8a\xee\x96{\x97}\x90\xa7", 40121},  // 基本抑制
    {2, Row::Command, "\x89\xa1\x97" "D\x90\xe6", 40122},  // 横優先
    {2, Row::Command, "\x8f" "c\x97" "D\x90\xe6", 40123},  // 縦優先
    {2, Row::Command, "\x8a\xae\x91S\x97}\x90\xa7", 40124},  // 完全抑制
    {1, Row::Submenu, "\xcf\xc5\xb0\xd3\xb0\xc4\xde", 0},  // ﾏﾅｰﾓｰﾄﾞ
    {2, Row::Command, "\x8b" "C\x82\xc9\x82\xb5\x82\xc8\x82\xa2\x82\xe6", 40160},  // 気にしないよ
    {2, Row::Command, "\x8f\xad\x82\xb5\x82\xad\x82\xe7\x82\xa2\x82\xc8\x82\xe7\x81" "c\x81" "c", 40161},  // 少しくらいなら……
    {2, Row::Command, "\x8c\xa9\x82\xbf\x82\xe1\x83_\x83\x81\x82\xa8\x8cZ\x82\xbf\x82\xe1\x82\xf1\x81I", 40162},  // 見ちゃダメお兄ちゃん！
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x89\xb9\x90\xba\x82\xe0\x92p\x82\xb8\x82\xa9\x82\xb5\x82\xa2\x82\xcc\x81" "c\x81" "c", 40177},  // 音声も恥ずかしいの……
    {0, Row::Submenu, "\xd2\xaf\xbe\xb0\xbc\xde", 0},  // ﾒｯｾｰｼﾞ
    {1, Row::Submenu, "\xcc\xab\xdd\xc4\x91I\x91\xf0", 0},  // ﾌｫﾝﾄ選択
    {2, Row::Fonts, "", 40238},
    {1, Row::Submenu, "\xb1\xdd\xc1\xb4\xb2\xd8\xb1\xbd", 0},  // ｱﾝﾁｴｲﾘｱｽ
    {2, Row::Command, "\x96\xb3\x8c\xf8", 40051},  // 無効
    {2, Row::Command, "\x8e\xe3", 40052},  // 弱
    {2, Row::Command, "\x92\x86", 40053},  // 中
    {2, Row::Command, "\x8b\xad", 40054},  // 強
    {2, Row::Separator, "", 0},
    {2, Row::Command, "\x89" "e\x95\xb6\x8e\x9a", 40125},  // 影文字
    {1, Row::Submenu, "\x95\x5c\x8e\xa6\x91\xac\x93x", 0},  // 表示速度
    {2, Row::Command, "\x91\xac\x82\xa2", 40055},  // 速い
    {2, Row::Command, "\x95\x81\x92\xca", 40056},  // 普通
    {2, Row::Command, "\x92x\x82\xa2", 40057},  // 遅い
    {1, Row::Submenu, "\x8e\xa9\x93\xae\x91\x97\x82\xe8", 0},  // 自動送り
    {2, Row::Command, "\x97L\x8c\xf8\x82\xc9\x82\xb7\x82\xe9", 40236},  // 有効にする
    {2, Row::Submenu, "\x8a\xee\x8f\x80", 0},  // 基準
    {3, Row::Series, "\x8a\xee\x8f\x80\x81" "F%dms", 40216, 10, 200, 200},  // 基準：%dms
    {2, Row::Submenu, "\x95\xb6\x8e\x9a", 0},  // 文字
    {3, Row::Series, "\x95\xb6\x8e\x9a\x81" "F%dms", 40226, 10, 0, 10},  // 文字：%dms
    {2, Row::Command, "\x89\xb9\x90\xba\x82\xc6\x93\xaf\x8a\xfa\x82\xb3\x82\xb9\x82\xe9", 40098},  // 音声と同期させる
    {1, Row::Submenu, "\xbd\xb7\xaf\xcc\xdf\x90\xa7\x8c\xe4", 0},  // ｽｷｯﾌﾟ制御
    {2, Row::Command, "\x96\xa2\x93\xc7\x92\xe2\x8e~", 40059},  // 未読停止
    {2, Row::Command, "\xbd\xb7\xaf\xcc\xdf\xdb\xaf\xb8", 40146},  // ｽｷｯﾌﾟﾛｯｸ
    {1, Row::Submenu, "\x95\xb6\x8e\x9a\x90" "F", 0},  // 文字色
    {2, Row::Command, "\x83L\x83\x83\x83\x89\x95\xca\x82\xc9\x90\xdd\x92\xe8", 40191},  // キャラ別に設定
    {1, Row::Submenu, "\x89\xdf\x8b\x8e\x83\x8d\x83O\x8bL\x98^\x90\x94", 0},  // 過去ログ記録数
    {2, Row::Command, "32", 40192},
    {2, Row::Command, "64", 40193},
    {2, Row::Command, "128", 40194},
    {2, Row::Command, "256", 40195},
    {1, Row::Submenu, "\x83\x8d\x83O\x83\x82\x81[\x83h", 0},  // ログモード
    {2, Row::Command, "\xb6\xb0\xbf\xd9\x8f\xe3\x82\xc5\x8bN\x93\xae", 40196},  // ｶｰｿﾙ上で起動
    {2, Row::Command, "\x82" "a\xce\xde\xc0\xdd\x82\xc5\x8bN\x93\xae", 40197},  // Ｂﾎﾞﾀﾝで起動
    {0, Row::Submenu, "\xcf\xbd\xba\xaf\xc4\x90\xdd\x92\xe8", 0},  // ﾏｽｺｯﾄ設定
    {1, Row::Command, "\x96\xa2\x90\xdd\x92\xe8", 40178},  // 未設定
    {1, Row::Command, "arlen\x81iarlen\x81j", 40179},  // arlen（arlen）
    {1, Row::Command, "brisa\x81ibrisa\x81j", 40180},  // brisa（brisa）
    {1, Row::Command, "corvin\x81icorvin\x81j", 40181},  // corvin（corvin）
    {1, Row::Command, "dalia\x81idalia\x81j", 40182},  // dalia（dalia）
    {1, Row::Command, "elsin\x81ielsin\x81j", 40183},  // elsin（elsin）
    {1, Row::Command, "fenna\x81ifenna\x81j", 40184},  // fenna（fenna）
    {1, Row::Command, "galea\x81igalea\x81j", 40185},  // galea（galea）
    {1, Row::Command, "halvie\x81ihalvie\x81j", 40186},  // halvie（halvie）
    {1, Row::Command, "isola\x81iisola\x81j", 40187},  // isola（isola）
    {1, Row::Command, "jorun\x81ijorun\x81j", 40188},  // jorun（jorun）
    {1, Row::Command, "kestra\x81ikestra\x81j", 40189},  // kestra（kestra）
    {1, Row::Command, "Varnek\x81iVarnek\x81j", 40190},  // Varnek（Varnek）
    {0, Row::Separator, "", 0},
    {0, Row::Command, "\xc0\xb2\xc4\xd9\x82\xc9\x96\xdf\x82\xe9", 40008},  // ﾀｲﾄﾙに戻る
    {0, Row::Separator, "", 0},
    {0, Row::Command, "\x8fI\x97\xb9", 40007},  // 終了
};
// clang-format on

constexpr const char* kDefaultFont = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ ゴシック"
// This is the byte limit of a font item's text before FontItemText cuts it.
constexpr size_t kFontTextBytes = 24;

}  // namespace

// A name of 24 bytes or fewer comes back whole. A longer one is cut after byte 24, or after byte
// 25 when byte 24 (index 23) is a Shift-JIS lead byte, so that its trail byte stays with it. For
// example, a 30-byte name whose 24th byte is a lead byte gives 25 bytes.
std::string FontItemText(const std::string& name) {
    if (name.size() <= kFontTextBytes) return name;
    // A cut never splits a double-byte character.
    const bool lead = IsLeadByte(static_cast<unsigned char>(name[kFontTextBytes - 1]));
    return name.substr(0, lead ? kFontTextBytes + 1 : kFontTextBytes);
}

// Both passes go over families and keep the platform's order. The first pass takes the families
// also named in configured, ignoring configured's own order, and the second takes the rest. usable
// rejects empty names, names starting with '@' or '$', and names already taken, so a configured
// family is not added twice and a duplicated family appears once.
std::vector<std::string> BuildFontList(const std::vector<std::string>& families,
                                       const std::vector<std::string>& configured) {
    std::vector<std::string> list;
    const auto usable = [&](const std::string& f) {
        return !f.empty() && f[0] != '@' && f[0] != '$' && std::find(list.begin(), list.end(), f) == list.end();
    };
    for (const std::string& f : families) {
        // The size is checked before each add, so the list stops at exactly kMaxFonts even when
        // the first pass fills it and the second adds nothing.
        if (list.size() == kMaxFonts) break;
        if (usable(f) && std::find(configured.begin(), configured.end(), f) != configured.end()) list.push_back(f);
    }
    for (const std::string& f : families) {
        if (list.size() == kMaxFonts) break;
        if (usable(f)) list.push_back(f);
    }
    // When no family is usable at all, the list holds the single default font, so the returned
    // list is never empty.
    if (list.empty()) list.emplace_back(kDefaultFont);
    return list;
}

int BuildMenuTree(PopupMenu& menu, const std::vector<std::string>& fonts) {
    // nodes[d] is the node that rows of depth d add into. Only the root exists at first; deeper
    // slots are filled as Submenu rows are met.
    std::array<MenuNode*, PopupMenu::kMaxDepth> nodes{};
    nodes[0] = menu.AddNode(nullptr, 0);
    // This counts every item that is not added, including each single item of a Series or Fonts
    // row.
    int refused = 0;
    const auto add = [&](MenuNode* node, int id, MenuKind kind, const std::string& text) {
        // An item is refused when its parent submenu was itself refused (a null node) or when the
        // node already holds MenuNode::kMaxItems items; -1 then stands for no index.
        if (node == nullptr || node->count >= MenuNode::kMaxItems) {
            ++refused;
            return -1;
        }
        return menu.AddItem(node, id, kind, text);
    };
    for (const Row& row : kTree) {
        // Submenu rows write nodes[depth + 1], so the array must hold one slot more than the
        // deepest submenu row's depth (2 in this table, which needs slot 3).
        MenuNode* node = nodes[row.depth];
        switch (row.kind) {
            case Row::Command: add(node, row.id, MenuKind::Command, row.text); break;
            case Row::Separator: add(node, 0, MenuKind::Separator, ""); break;
            case Row::Submenu: {
                const int index = add(node, 0, MenuKind::Submenu, row.text);
                // A refused submenu leaves a null node for its level, so every row under it is
                // refused and counted too, instead of landing in an older submenu.
                nodes[row.depth + 1] = index >= 0 ? menu.AddNode(node, index) : nullptr;
                break;
            }
            case Row::Series:
                // Each item is formatted with its own value. For example, the LOAD_%z3 row gives
                // the values 1 to 15 under the identifiers 40017 to 40031, and the SAVE series
                // starts at 40032 right after.
                for (int i = 0; i < row.count; ++i)
                    add(node, row.id + i, MenuKind::Command, FormatString(row.text, {row.first + row.step * i}));
                break;
            case Row::Fonts:
                // There is one command per font, with identifiers counting up from the row's 40238
                // (the same number as kFirstFontCommand in the header). The count is capped at
                // kMaxFonts even for a longer list, so 15 fonts use 40238 to 40252.
                for (size_t i = 0; i < fonts.size() && i < kMaxFonts; ++i)
                    add(node, row.id + static_cast<int>(i), MenuKind::Command, FontItemText(fonts[i]));
                break;
        }
    }
    // The result is zero when the whole table fit.
    return refused;
}

}  // namespace vn
