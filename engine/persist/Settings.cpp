/*
 * Holds every integer setting in one array indexed by Setting and drives all file access from the
 * kRows table, one row per Setting giving its section, key, default and rules. The constructor
 * fills each value with its row's default. Read walks the font list, then the rows in table order,
 * then the colours, the font name and the key names, passing each integer through its row's read
 * rule. WriteBack instead follows kWriteOrder, where a sentinel slot stands for the font name, and
 * applies the write rule only to rows marked ZeroOrOne. ForEachInt and ForEachText expose the same
 * data under their key names for dumps.
 */
#include "engine/persist/Settings.h"

#include "formats/text/FormatString.h"

namespace vn {
namespace {

// Volume keeps only 10 to 100 inclusive and turns anything else into 100; ZeroAbove2 turns
// anything above 2 into 0 and keeps negatives as they are.
enum class ReadRule { AsRead, Volume, ZeroAbove2 };
// WriteBack only tests for ZeroOrOne; whether a row is written at all depends on its presence in
// kWriteOrder, from which both No rows are absent.
enum class WriteRule { No, Value, ZeroOrOne };

// KeyName and WriteBack index kRows by the enum value, so each row must sit at the index of its
// id.
struct Row {
    Setting id;
    const char* section;
    const char* key;
    // Used both by the constructor and as the default for a missing key in Read, where the read
    // rule is still applied to it.
    int fallback;
    ReadRule read;
    WriteRule write;
};

constexpr const char* kMusic = "MUSIC_CONFIG";
constexpr const char* kVoice = "VOICE_CONFIG";
constexpr const char* kSe = "SE_CONFIG";
constexpr const char* kMovie = "MOV_CONFIG";
constexpr const char* kColor = "MESSAGE_COLOR";
constexpr const char* kMessage = "MESSAGE_CONFIG";
constexpr const char* kSystem = "SYSTEM_CONFIG";
constexpr const char* kFontList = "FONT_LIST_CONFIG";
constexpr const char* kKeys = "KEY_CONFIG";

using S = Setting;
using R = ReadRule;
using W = WriteRule;

// In the order the table of the file lists them, which is also the order
// of reading.
constexpr Row kRows[] = {
    {S::PCM, kMusic, "PCM", 0, R::AsRead, W::Value},
    {S::MEM_STREAM, kMusic, "MEM_STREAM", 0, R::AsRead, W::No},
    {S::DEVICE_VOL, kMusic, "DEVICE_VOL", 65535, R::AsRead, W::No},
    {S::MASTER_VOL, kMusic, "MASTER_VOL", 100, R::Volume, W::Value},
    {S::MUSIC_VOL, kMusic, "MUSIC_VOL", 100, R::Volume, W::Value},
    {S::VOICE_PLAY, kVoice, "VOICE_PLAY", 1, R::AsRead, W::Value},
    {S::VOICE_VOL, kVoice, "VOICE_VOL", 100, R::Volume, W::Value},
    {S::VOICE_CUT_MODE, kVoice, "VOICE_CUT_MODE", 0, R::ZeroAbove2, W::Value},
    {S::SE_PLAY, kSe, "SE_PLAY", 1, R::AsRead, W::Value},
    {S::SE_VOL, kSe, "SE_VOL", 100, R::Volume, W::Value},
    {S::MOV_VOL, kMovie, "MOV_VOL", 100, R::Volume, W::Value},
    {S::VGA_QUALITY, kMovie, "VGA_QUALITY", 1, R::AsRead, W::ZeroOrOne},
    {S::MES_COLOR_USE, kColor, "MES_COLOR_USE", 1, R::AsRead, W::ZeroOrOne},
    {S::MES_LOG_COUNT, kMessage, "MES_LOG_COUNT", 1, R::AsRead, W::Value},
    {S::MES_LOG_START, kMessage, "MES_LOG_START", 0, R::AsRead, W::Value},
    {S::EFFECT_USE, kMessage, "EFFECT_USE", 1, R::AsRead, W::Value},
    {S::MESSAGE_AUTO, kMessage, "MESSAGE_AUTO", 0, R::AsRead, W::ZeroOrOne},
    {S::MESSAGE_AUTO_BASE, kMessage, "MESSAGE_AUTO_BASE", 0, R::AsRead, W::Value},
    {S::MESSAGE_AUTO_ONE, kMessage, "MESSAGE_AUTO_ONE", 0, R::AsRead, W::Value},
    {S::VOICE_AUTOLOCK, kMessage, "VOICE_AUTOLOCK", 0, R::AsRead, W::Value},
    {S::TRANS_MODE, kMessage, "TRANS_MODE", 0, R::AsRead, W::Value},
    {S::MESSAGE_SPEED, kMessage, "MESSAGE_SPEED", 1, R::AsRead, W::Value},
    {S::READ_SKIP, kMessage, "READ_SKIP", 0, R::AsRead, W::Value},
    {S::LOCK_SKIP, kMessage, "LOCK_SKIP", 0, R::AsRead, W::Value},
    {S::MESSAGE_SADOW, kMessage, "MESSAGE_SADOW", 0, R::AsRead, W::ZeroOrOne},
    {S::KEY_CEN_CTRL, kSystem, "KEY_CEN_CTRL", 1, R::AsRead, W::Value},
    {S::KET_CUR_MODE, kSystem, "KET_CUR_MODE", 0, R::AsRead, W::Value},
    {S::KET_DOUBLE_CLICK, kSystem, "KET_DOUBLE_CLICK", 0, R::AsRead, W::Value},
    {S::DISP_FREE_MODE, kSystem, "DISP_FREE_MODE", 0, R::AsRead, W::Value},
    {S::MANA_VOICE_CUT, kSystem, "MANA_VOICE_CUT", 0, R::AsRead, W::Value},
    {S::MASCOT_CHAR_MODE, kSystem, "MASCOT_CHAR_MODE", 0, R::AsRead, W::Value},
};
// This checks only the count, not that every row sits at its enum index.
static_assert(std::size(kRows) == static_cast<size_t>(Setting::Count));

// The order of the shut-down write; kFontNameSlot marks the font name.
constexpr int kFontNameSlot = -1;
// Holds every row except MEM_STREAM and DEVICE_VOL, plus the font name slot: 30 entries for 29
// settings. Message colours, the font list and key names have no slot and are not written back;
// per the tests, keys new to a section end up in reverse of this order.
constexpr int kWriteOrder[] = {
    int(S::PCM),
    int(S::VOICE_PLAY),
    int(S::SE_PLAY),
    int(S::MASTER_VOL),
    int(S::MUSIC_VOL),
    int(S::VOICE_VOL),
    int(S::SE_VOL),
    int(S::MOV_VOL),
    int(S::EFFECT_USE),
    int(S::READ_SKIP),
    int(S::LOCK_SKIP),
    int(S::MESSAGE_AUTO),
    int(S::MESSAGE_AUTO_BASE),
    int(S::MESSAGE_AUTO_ONE),
    int(S::VOICE_CUT_MODE),
    int(S::VGA_QUALITY),
    kFontNameSlot,
    int(S::VOICE_AUTOLOCK),
    int(S::TRANS_MODE),
    int(S::MESSAGE_SPEED),
    int(S::MESSAGE_SADOW),
    int(S::MASCOT_CHAR_MODE),
    int(S::MES_COLOR_USE),
    int(S::MES_LOG_COUNT),
    int(S::MES_LOG_START),
    int(S::KEY_CEN_CTRL),
    int(S::KET_CUR_MODE),
    int(S::KET_DOUBLE_CLICK),
    int(S::DISP_FREE_MODE),
    int(S::MANA_VOICE_CUT),
};

// Index i here is index i of messageColors, in Read and ForEachInt alike.
constexpr const char* kColorKeys[Settings::kColorCount] = {
    "arlen",
    "brisa",
    "corvin",
    "dalia",
    "elsin",
    "fenna",
    "galea",
    "halvie",
    "isola",
    "jorun",
    "kestra",
    "Varnek",
    "\x8e\xe5\x90\x6c\x8c\xf6",  // 主人公
    "\x83\x54\x83\x75",          // サブ
    "\x95\xa1\x8d\x87",          // 複合
    "\x82\xbb\x82\xcc\x91\xbc",  // その他
};
// White in 0xRRGGBB, used for every colour both before Read and when a key is missing.
constexpr int kColorDefault = 0xFFFFFF;

// Index i here is index i of keyNames.
constexpr const char* kKeyConfigNames[Settings::kKeyCount] = {
    "KEY_UP", "KEY_DOWN", "KEY_LEFT", "KEY_RIGHT", "KEY_START", "KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E",
};

// Kept out of kRows because it is text, so Read and WriteBack handle it by hand under
// SYSTEM_CONFIG.
constexpr const char* kFontNameKey = "MESSAGE_FONT_NAME";

// Worked cases: Volume 5 gives 100, 10 gives 10, 101 gives 100; ZeroAbove2 3 gives 0, 2 gives 2,
// -1 gives -1.
int ApplyReadRule(ReadRule rule, int v) {
    switch (rule) {
        case ReadRule::Volume: return (v >= 10 && v <= 100) ? v : 100;
        case ReadRule::ZeroAbove2: return v > 2 ? 0 : v;
        case ReadRule::AsRead: break;
    }
    return v;
}

}  // namespace

Settings::Settings() {
    for (const Row& row : kRows) Set(row.id, row.fallback);
    messageColors.fill(kColorDefault);
}

// id must be below Setting::Count; no check is made.
const char* Settings::KeyName(Setting id) { return kRows[static_cast<size_t>(id)].key; }
const char* Settings::ColorKey(size_t i) { return kColorKeys[i]; }
const char* Settings::KeyConfigName(size_t i) { return kKeyConfigNames[i]; }

void Settings::Read(ConfigFile& file, const char* path) {
    // Cleared first so a second Read replaces the list instead of appending to it.
    fontList.clear();
    for (size_t i = 0; i < kFontListMax; ++i) {
        std::string name;
        const std::string key = FormatString("PUT_LIST_%z2", {i});
        // A zero return ends the list, so entries after a gap are never read (PUT_LIST_00, 01 and
        // 03 give two names); at most kFontListMax names are kept.
        if (file.GetText(kFontList, key.c_str(), "", name, kFontNameLimit, path) == 0) break;
        fontList.push_back(name);
    }
    for (const Row& row : kRows) {
        // The result of GetInt, whether read or the fallback, always passes through the row's read
        // rule.
        Set(row.id, ApplyReadRule(row.read, file.GetInt(row.section, row.key, row.fallback, path)));
    }
    for (size_t i = 0; i < kColorCount; ++i) {
        // Colours get no range rule; any integer the file holds is kept.
        messageColors[i] = file.GetInt(kColor, kColorKeys[i], kColorDefault, path);
    }
    file.GetText(kSystem, kFontNameKey, "", messageFontName, kFontNameLimit, path);
    for (size_t i = 0; i < kKeyCount; ++i) {
        // Per the tests, a value longer than kKeyNameLimit comes back empty.
        file.GetText(kKeys, kKeyConfigNames[i], "", keyNames[i], kKeyNameLimit, path);
    }
}

// Only changes the lines cached in the ConfigFile; nothing reaches the file until the caller
// flushes.
void Settings::WriteBack(ConfigFile& file, const char* path) const {
    for (int slot : kWriteOrder) {
        if (slot == kFontNameSlot) {
            file.SetText(kSystem, kFontNameKey, messageFontName.c_str(), path);
            continue;
        }
        // A slot is the enum value, so this relies on row order matching the enum.
        const Row& row = kRows[static_cast<size_t>(slot)];
        const int v = Get(row.id);
        // Example: a stored 7 under ZeroOrOne is written as 1, 0 as 0 and -3 as 1; Value rows keep
        // 7.
        const int written = row.write == WriteRule::ZeroOrOne ? (v != 0 ? 1 : 0) : v;
        // "%d-" keeps the sign of a negative value; plain %d would drop it.
        file.SetText(row.section, row.key, FormatString("%d-", {written}).c_str(), path);
    }
}

// Rows come in table order, then the 16 colours; colour keys and setting keys share one callback,
// so callers tell them apart only by name.
void Settings::ForEachInt(const std::function<void(const char*, int)>& fn) const {
    for (const Row& row : kRows) fn(row.key, Get(row.id));
    for (size_t i = 0; i < kColorCount; ++i) fn(kColorKeys[i], messageColors[i]);
}

// Gives the font name, then only the font-list entries actually read, with their PUT_LIST keys
// rebuilt, then all ten key names, empty or not.
void Settings::ForEachText(const std::function<void(const char*, const std::string&)>& fn) const {
    fn(kFontNameKey, messageFontName);
    for (size_t i = 0; i < fontList.size(); ++i) fn(FormatString("PUT_LIST_%z2", {i}).c_str(), fontList[i]);
    for (size_t i = 0; i < kKeyCount; ++i) fn(kKeyConfigNames[i], keyNames[i]);
}

}  // namespace vn
