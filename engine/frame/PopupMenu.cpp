/*
 * Keeps a tree of fixed-size menu nodes and shows one node at a time as a popup painted over the
 * top-left of the screen, driven by pen events and key counts from InputState. Open copies the
 * frame buffer into an 8-bit canvas and keeps that copy in savedScreen_. Each redraw restores the
 * canvas from that copy, paints the popup and any slot picture, then pushes a region back as 5-6-5
 * pixels. Descend and GoUp walk the tree while depth_, pathIndex_ and pathNames_ record the route.
 * Choosing a command closes the menu before its identifier goes to post.
 */
#include "engine/frame/PopupMenu.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "formats/text/FormatString.h"

namespace vn {
namespace {

// Open stores this as pathNames_[0], so every path line begins with the root under this label.
constexpr const char* kTop = "\xc4\xaf\xcc\xdf";  // "ﾄｯﾌﾟ"

// Colours as 0xRRGGBB.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x404040;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kNavy = 0x000080;
constexpr uint32_t kPictureEdge = 0x606060;  // 0x630C in 5-6-5

// 6 x 12 marks, one byte per row, bit 5 the leftmost pixel.
constexpr uint8_t kCheck[12] = {0x00, 0x00, 0x01, 0x03, 0x23, 0x36, 0x3C, 0x18, 0x10, 0x00, 0x00, 0x00};
constexpr uint8_t kArrow[12] = {0x00, 0x00, 0x10, 0x18, 0x1C, 0x1E, 0x1C, 0x18, 0x10, 0x00, 0x00, 0x00};

// The system text takes 0x00BBGGRR.
uint32_t TextColour(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// Searches depth first, testing each item before its submenu, so a repeated identifier resolves to
// the earlier one in that order. Only Command items match, so the 0 that AddItem stores in
// separators and submenus is never found.
MenuItem* FindIn(MenuNode* node, int id) {
    if (node == nullptr) return nullptr;
    for (int i = 0; i < node->count; ++i) {
        MenuItem& item = node->items[i];
        if (item.commandId == id && item.kind == MenuKind::Command) return &item;
        if (MenuItem* found = FindIn(item.submenu.get(), id)) return found;
    }
    return nullptr;
}

}  // namespace

PopupMenu::PopupMenu(Platform& platform, Screen& screen) : platform_(platform), screen_(screen) {}

// A null parent replaces any existing root and points current_ at it. Otherwise index must name an
// existing item of parent, or nullptr comes back. Any earlier submenu on that item is replaced,
// and the item's kind is left unchanged.
MenuNode* PopupMenu::AddNode(MenuNode* parent, int index) {
    auto node = std::make_unique<MenuNode>();
    MenuNode* made = node.get();
    if (parent == nullptr) {
        root_ = std::move(node);
        current_ = made;
        return made;
    }
    if (index < 0 || index >= parent->count) return nullptr;
    made->parent = parent;
    parent->items[index].submenu = std::move(node);
    return made;
}

// Appends at node->count after resetting the slot, so flags start as kEnabled. Text is cut to
// kMaxText bytes, and non-Command items get identifier 0. A full node is left unchanged and 0 is
// returned.
int PopupMenu::AddItem(MenuNode* node, int commandId, MenuKind kind, const std::string& text) {
    if (node == nullptr) return -1;
    if (node->count >= MenuNode::kMaxItems) return 0;
    MenuItem& item = node->items[node->count];
    item = {};
    item.text = text.substr(0, MenuItem::kMaxText);
    item.kind = kind;
    item.commandId = kind == MenuKind::Command ? commandId : 0;
    return node->count++;
}

MenuItem* PopupMenu::Find(int commandId) { return FindIn(root_.get(), commandId); }

MenuItem* PopupMenu::RootItem(int index) {
    return root_ && index >= 0 && index < root_->count ? &root_->items[index] : nullptr;
}

void PopupMenu::SetChecked(int id, bool on) {
    if (MenuItem* item = Find(id))
        item->flags = on ? item->flags | MenuItem::kChecked : item->flags & ~MenuItem::kChecked;
}

void PopupMenu::SetEnabled(int id, bool on) {
    if (MenuItem* item = Find(id))
        item->flags = on ? item->flags | MenuItem::kEnabled : item->flags & ~MenuItem::kEnabled;
}

void PopupMenu::SetRootEnabled(int index, bool on) {
    if (MenuItem* item = RootItem(index))
        item->flags = on ? item->flags | MenuItem::kEnabled : item->flags & ~MenuItem::kEnabled;
}

void PopupMenu::SetText(int id, const std::string& text) {
    if (MenuItem* item = Find(id)) item->text = text.substr(0, MenuItem::kMaxText);
}

void PopupMenu::SetPicture(int id, const SlotPicture* picture) {
    MenuItem* item = Find(id);
    if (item == nullptr) return;
    item->picture = picture != nullptr ? *picture : SlotPicture{};
    item->flags = picture != nullptr ? item->flags | MenuItem::kHasPicture : item->flags & ~MenuItem::kHasPicture;
}

// Touches root items 0 and 1 only. When the story is unavailable both are disabled and storyMenus_
// keeps its old value. Otherwise item 0 is enabled, item 1 follows canSave, and storyMenus_
// records canSave for Dump.
void PopupMenu::SetStoryState(bool available, bool canSave) {
    if (!available) {
        SetRootEnabled(0, false);
        SetRootEnabled(1, false);
        return;
    }
    SetRootEnabled(0, true);
    SetRootEnabled(1, canSave);
    storyMenus_ = canSave;
}

std::string PopupMenu::StatusLine(const DeviceStatus& s) const {
    std::string line = FormatString("[%z4-%z2-%z2 %z2:%z2]", {s.year, s.month, s.day, s.hour, s.minute});
    // Without a battery the machine runs on mains power: no percentage to show.
    line += s.batteryPercent >= 0 ? FormatString("[%d%c]", {s.batteryPercent, '%'}) : std::string("[AC]");
    // The memory and storage parts are added only when the logical screen is at least 640 pixels
    // wide.
    if (screen_.logicalWidth < 640) return line;
    // Shifting right 20 bits gives whole mebibytes, rounded down, with negatives treated as 0. For
    // example 48 << 20 bytes gives 48, and 1,000,000 bytes gives 0.
    const auto mib = [](int64_t bytes) { return static_cast<uint32_t>(std::max<int64_t>(bytes, 0) >> 20); };
    return line + FormatString("[%dMB(%d%c)][%dMB]", {mib(s.freeMemoryBytes), std::max(s.memoryLoadPercent, 0), '%',
                                                      mib(s.freeStorageBytes)});
}

std::string PopupMenu::PathLine() const {
    std::string line;
    for (int i = 0; i <= depth_; ++i) line += (i > 0 ? "->[" : "[") + pathNames_[i] + "]";
    return line;
}

// Each opening restarts at the root, with no highlight and unlocked. It also takes fresh snapshots
// of the display properties and the system text.
void PopupMenu::Open() {
    if (open_ || !root_) return;
    properties_ = screen_.properties;
    text_.emplace(platform_, screen_);
    current_ = root_.get();
    highlight_ = -1;
    depth_ = 0;
    navigable_ = true;
    pathNames_[0] = kTop;
    const int W = screen_.logicalWidth, H = screen_.logicalHeight;
    canvas_.assign(static_cast<size_t>(W) * H * 3, 0);
    if (uint8_t* fb = platform_.BeginDraw()) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Row y steps by xPitch and column W-1-x by yPitch. Present writes back through
                // the same mirrored mapping.
                const uint8_t* p = fb + int64_t{y} * properties_.xPitch + int64_t{W - 1 - x} * properties_.yPitch;
                const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
                uint8_t* c = CanvasAt(x, y);
                // Widens 5-6-5 to 8-bit channels stored blue, green, red. For example 0xF800 gives
                // 0, 0, 0xF8. If BeginDraw returns null, the canvas stays zero-filled.
                c[0] = static_cast<uint8_t>((v & 0x1F) << 3);
                c[1] = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
                c[2] = static_cast<uint8_t>((v >> 11) << 3);
            }
        }
        platform_.EndDraw();
    }
    // This copy must be taken before DrawPopup, because RestoreCanvas and Close go back to it.
    savedScreen_ = canvas_;
    DrawPopup();
    Present(0, 0, drawnWidth_, drawnHeight_);
    open_ = true;
}

// Highlights index and enters it while navigation is still allowed, then locks. From then on
// Descend does nothing and GoUp closes. If that root item is not an enabled submenu, the menu
// stays locked at the root.
void PopupMenu::OpenAt(int index) {
    Open();
    if (!open_) return;
    highlight_ = index;
    Descend();
    navigable_ = false;
}

// Restores the saved screen and pushes all of it, removing popup and picture. current_ and depth_
// stay as they are until Open resets them.
void PopupMenu::Close() {
    if (!open_) return;
    canvas_ = savedScreen_;
    PresentAll();
    open_ = false;
}

// Points are relative to the popup's corner. Rows 0 to 32 are the header. Item i answers for y
// from 34 + 13*i to 46 + 13*i, with x strictly between 10 and width_ - 11. So y 37 hits item 0,
// while y 33 returns Nothing. item is written only for an Item result.
PopupMenu::Hit PopupMenu::HitTest(int x, int y, int& item) const {
    if (x > width_ || y >= height_ || x < 0 || y < 0) return Hit::Outside;
    if (y <= 32) return Hit::Header;
    for (int i = 0; i < current_->count; ++i) {
        if (x > 10 && x < width_ - 11 && y >= kFirstRow + kRowHeight * i && y < kFirstRow + 13 + kRowHeight * i) {
            item = i;
            return Hit::Item;
        }
    }
    return Hit::Nothing;
}

// Pen input is handled first, then each key. A key acts only when its count is exactly 1, and the
// count is then zeroed, so a held key does not repeat. Once the menu has closed, the method
// returns false at once and leaves later keys untouched.
bool PopupMenu::Step(InputState& input) {
    if (!open_) return false;
    if (input.tapped || input.released || input.penHeld) {
        const bool release = input.released != 0;
        // Tap and release are consumed, but penHeld is not. Dragging therefore keeps moving the
        // highlight, and only a release acts.
        input.tapped = input.released = 0;
        int index = -1;
        switch (HitTest(input.penX, input.penY, index)) {
            case Hit::Outside:
                SetHighlight(-1);
                if (release) Close();
                break;
            case Hit::Header:
                SetHighlight(-1);
                if (release) GoUp();
                break;
            case Hit::Nothing: SetHighlight(-1); break;
            case Hit::Item: {
                const MenuItem& item = current_->items[index];
                if (!item.Selectable()) {
                    SetHighlight(-1);
                    break;
                }
                SetHighlight(index);
                if (!release) break;
                if (item.kind == MenuKind::Submenu) {
                    Descend();
                } else {
                    Choose(item);
                }
                break;
            }
        }
        if (!open_) return false;
    }
    if (input.countUp == 1) {
        input.countUp = 0;
        Move(-1);
    }
    if (input.countDown == 1) {
        input.countDown = 0;
        Move(1);
    }
    if (input.countLeft == 1 || input.countA == 1) {
        input.countLeft = input.countA = 0;
        GoUp();
        if (!open_) return false;
    }
    if (input.countRight == 1) {
        input.countRight = 0;
        if (highlight_ >= 0) {
            const MenuItem& item = current_->items[highlight_];
            if (item.kind == MenuKind::Submenu) {
                Descend();
            } else {
                Choose(item);
            }
        }
        if (!open_) return false;
    }
    // C on a highlighted submenu reaches Choose, which then just closes without posting.
    if (input.countC == 1 && highlight_ >= 0) {
        input.countC = 0;
        Choose(current_->items[highlight_]);
        return false;
    }
    if (input.countB == 1) {
        input.countB = 0;
        Close();
    }
    return open_;
}

void PopupMenu::Move(int direction) {
    const int n = current_->count;
    if (n == 0) return;
    // From no highlight, Up starts at the last item and Down at the first.
    const int from = highlight_ >= 0 ? highlight_ : (direction < 0 ? 0 : n - 1);
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the C++ remainder non-negative. With n = 5, from = 0 and direction -1 the
        // first candidate is ((0 - 1) % 5 + 5) % 5 = 4. From 4 going down gives 0.
        const int i = ((from + direction * k) % n + n) % n;
        if (current_->items[i].Selectable()) {
            SetHighlight(i);
            return;
        }
    }
}

// Kind and identifier are read before closing, so posting happens after the screen is restored.
// Only Command items post, and nothing is posted when post is empty.
void PopupMenu::Choose(const MenuItem& item) {
    const bool command = item.kind == MenuKind::Command;
    const int id = item.commandId;
    Close();
    if (command && post) post(id);
}

// Remembers the highlighted index at the current depth and the item's text as the next path name.
// Depth stops at kMaxDepth - 1, the last slot of pathNames_.
void PopupMenu::Descend() {
    if (!navigable_ || highlight_ < 0 || depth_ + 1 >= kMaxDepth) return;
    MenuItem& item = current_->items[highlight_];
    if (item.kind != MenuKind::Submenu || !item.submenu || !item.Enabled()) return;
    pathIndex_[depth_] = highlight_;
    pathNames_[++depth_] = item.text;
    current_ = item.submenu.get();
    highlight_ = -1;
    // The restore comes first because the new popup may be smaller than the old one. The whole
    // screen is then pushed to clear what lay outside the new size.
    RestoreCanvas();
    DrawPopup();
    PresentAll();
}

void PopupMenu::GoUp() {
    if (!navigable_ || depth_ == 0 || current_->parent == nullptr) {
        Close();
        return;
    }
    current_ = current_->parent;
    // The highlight returns to the item that led into the submenu.
    highlight_ = pathIndex_[--depth_];
    RestoreCanvas();
    DrawPopup();
    PresentAll();
}

// The push covers the larger of the old and new extents. This way a slot picture shown for the old
// highlight is erased when the new item has none.
void PopupMenu::SetHighlight(int index) {
    if (index == highlight_) return;
    const int oldWidth = drawnWidth_, oldHeight = drawnHeight_;
    highlight_ = index;
    RestoreCanvas();
    DrawPopup();
    Present(0, 0, std::max(oldWidth, drawnWidth_), std::max(oldHeight, drawnHeight_));
}

// The canvas is stored column by column: each column holds H pixels, columns run from x = W-1 down
// to 0, and each pixel takes three bytes. With W = 320 and H = 240, (319, 0) is at offset 0 and
// (0, 0) at 240 * 319 * 3 = 229,680.
uint8_t* PopupMenu::CanvasAt(int x, int y) {
    const int W = screen_.logicalWidth, H = screen_.logicalHeight;
    return canvas_.data() + (static_cast<size_t>(y) + static_cast<size_t>(H) * (W - 1 - x)) * 3;
}

// Fills x0 <= x < x1, y0 <= y < y1 after clipping to the logical screen, so an off-screen box
// writes nothing. Bytes go blue first, matching Open, so 0x000080 stores 0x80, 0, 0.
void PopupMenu::FillRect(int x0, int y0, int x1, int y1, uint32_t rgb) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, screen_.logicalWidth), y1 = std::min(y1, screen_.logicalHeight);
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = CanvasAt(x, y);
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    }
}

// Each set bit paints one pixel. Bit 5 lands at x and bit 0 at x + 5.
void PopupMenu::Mark(const uint8_t (&rows)[12], int x, int y, uint32_t rgb) {
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 6; ++i)
            if (rows[j] & (0x20 >> i)) FillRect(x + i, y + j, x + i + 1, y + j + 1, rgb);
}

// Before the first Open the saved copy is empty, so nothing is copied.
void PopupMenu::RestoreCanvas() {
    if (savedScreen_.size() == canvas_.size()) canvas_ = savedScreen_;
}

void PopupMenu::DrawPopup() {
    const std::string statusLine = StatusLine(status ? status() : DeviceStatus{});
    const std::string path = PathLine();
    // Width is six pixels per byte plus margins. A 23-byte status line gives 23*6 + 12 = 150, and
    // a 30-byte item would need 30*6 + 24 = 204; the larger wins. Five items give a height of 13*5
    // + 40 = 105.
    int w = static_cast<int>(std::max(path.size(), statusLine.size())) * kCharWidth + 12;
    for (int i = 0; i < current_->count; ++i)
        w = std::max(w, static_cast<int>(current_->items[i].text.size()) * kCharWidth + 24);
    width_ = w;
    height_ = kRowHeight * current_->count + 40;
    const int h = height_;
    FillRect(0, 0, w, h, kFace);
    FillRect(1, 1, w - 1, 2, kWhite);
    FillRect(1, 1, 2, h - 1, kWhite);
    FillRect(1, h - 2, w - 1, h - 1, kShadow);
    FillRect(w - 2, 1, w - 1, h - 1, kShadow);
    FillRect(0, h - 1, w, h, kBlack);
    FillRect(w - 1, 0, w, h, kBlack);
    uint8_t* canvas = canvas_.data();
    text_->Draw(canvas, statusLine.c_str(), 6, 4, TextColour(kBlack), 12);
    text_->Draw(canvas, path.c_str(), 6, 16, TextColour(kBlack), 12);
    FillRect(6, 29, w - 6, 30, kGrey);
    FillRect(6, 30, w - 6, 31, kWhite);
    for (int i = 0; i < current_->count; ++i) {
        const MenuItem& item = current_->items[i];
        const int y = kFirstRow + kRowHeight * i;
        if (item.kind == MenuKind::Separator) {
            FillRect(12, y + 6, w - 12, y + 7, kGrey);
            FillRect(12, y + 7, w - 12, y + 8, kWhite);
            continue;
        }
        const bool lit = i == highlight_;
        if (lit) FillRect(11, y, w - 12, y + kRowHeight, kNavy);
        const auto marks = [&](int dx, int dy, uint32_t rgb) {
            if (item.flags & MenuItem::kChecked) Mark(kCheck, 4 + dx, y + dy, rgb);
            if (item.kind == MenuKind::Submenu) Mark(kArrow, w - 10 + dx, y + dy, rgb);
        };
        if (lit) {
            text_->Draw(canvas, item.text.c_str(), 12, y, TextColour(kWhite), 12);
            marks(0, 0, kBlack);
        } else if (item.Enabled()) {
            text_->Draw(canvas, item.text.c_str(), 12, y, TextColour(kBlack), 12);
            marks(0, 0, kBlack);
        } else {
            // Disabled items are embossed: a white copy is drawn one pixel down and right, then
            // grey on top.
            text_->Draw(canvas, item.text.c_str(), 13, y + 1, TextColour(kWhite), 12);
            text_->Draw(canvas, item.text.c_str(), 12, y, TextColour(kGrey), 12);
            marks(1, 1, kWhite);
            marks(0, 0, kGrey);
        }
    }
    drawnWidth_ = w, drawnHeight_ = h;
    // The picture is drawn last, over the popup's top-left, and DrawPicture widens the recorded
    // extent to include it.
    if (highlight_ >= 0 && (current_->items[highlight_].flags & MenuItem::kHasPicture))
        DrawPicture(current_->items[highlight_].picture);
}

void PopupMenu::DrawPicture(const SlotPicture& picture) {
    const int pw = picture.width, ph = picture.height;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const uint16_t v = picture.pixels[static_cast<size_t>(y) * pw + x];
            const uint32_t rgb = ((v >> 11) << 3) << 16 | (((v >> 5) & 0x3F) << 2) << 8 | (v & 0x1F) << 3;
            FillRect(x, y, x + 1, y + 1, rgb);
        }
    }
    // For an 80 by 64 picture, the white edge is column 80 over rows 0 to 63, and the lines below
    // are rows 64 and 65, each 81 pixels wide.
    FillRect(pw, 0, pw + 1, ph, kWhite);
    FillRect(0, ph, pw + 1, ph + 1, kPictureEdge);
    FillRect(0, ph + 1, pw + 1, ph + 2, kBlack);
    drawnWidth_ = std::max(drawnWidth_, pw + 1);
    drawnHeight_ = std::max(drawnHeight_, ph + 2);
}

// Returns without touching the display when the clipped box is empty, when there is no canvas, or
// when BeginDraw gives null. Each pixel goes back as two bytes, low byte first.
void PopupMenu::Present(int x0, int y0, int x1, int y1) {
    const int W = screen_.logicalWidth, H = screen_.logicalHeight;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, W), y1 = std::min(y1, H);
    if (x0 >= x1 || y0 >= y1 || canvas_.empty()) return;
    uint8_t* fb = platform_.BeginDraw();
    if (fb == nullptr) return;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = CanvasAt(x, y);
            const uint16_t v = Screen::To565(c[0], c[1], c[2]);
            uint8_t* p = fb + int64_t{y} * properties_.xPitch + int64_t{W - 1 - x} * properties_.yPitch;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    platform_.PresentRect({x0, y0, x1, y1});
    platform_.EndDraw();
}

// Lists the shown node when open, otherwise the root. While closed, path, highlight and width read
// as empty, -1 and 0.
nlohmann::json PopupMenu::Dump(const Platform& platform) const {
    nlohmann::json items = nlohmann::json::array();
    const MenuNode* node = open_ ? current_ : root_.get();
    for (int i = 0; node != nullptr && i < node->count; ++i) {
        const MenuItem& item = node->items[i];
        static constexpr const char* kKinds[] = {"command", "submenu", "separator"};
        items.push_back({{"text", platform.ToUtf8(item.text)},
                         {"id", item.commandId},
                         {"kind", kKinds[static_cast<int>(item.kind)]},
                         {"flags", item.flags},
                         {"checked", (item.flags & MenuItem::kChecked) != 0},
                         {"enabled", item.Enabled()},
                         {"picture", (item.flags & MenuItem::kHasPicture) != 0}});
    }
    return {{"open", open_},
            {"path", open_ ? platform.ToUtf8(PathLine()) : ""},
            {"highlight", open_ ? highlight_ : -1},
            {"locked", open_ && !navigable_},
            {"storyMenus", storyMenus_},
            {"width", open_ ? width_ : 0},
            {"items", std::move(items)}};
}

}  // namespace vn
