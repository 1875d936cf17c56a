#pragma once
// The self-drawn popup menu: a tree of nodes of up to twenty items, drawn
// with the system text straight over the screen's top-left corner and
// driven by the keys and the pen. Choosing a command closes the menu and
// posts the command message; GameSystem's OnCommand carries it out.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/InputState.h"
#include "engine/frame/SystemText.h"
#include "engine/graphics/Screen.h"
#include "formats/save/SlotFile.h"

namespace vn {

enum class MenuKind : uint8_t { Command = 0, Submenu = 1, Separator = 2 };

struct MenuNode;

struct MenuItem {
    static constexpr uint32_t kChecked = 0x1;
    static constexpr uint32_t kEnabled = 0x2;
    static constexpr uint32_t kHasPicture = 0x1000;
    static constexpr size_t kMaxText = 127;

    std::unique_ptr<MenuNode> submenu;
    std::string text;  // Shift-JIS
    MenuKind kind = MenuKind::Command;
    int commandId = 0;
    uint32_t flags = kEnabled;
    SlotPicture picture;  // the slot items' screen pictures

    bool Enabled() const { return (flags & kEnabled) != 0; }
    bool Selectable() const { return Enabled() && kind != MenuKind::Separator; }
};

struct MenuNode {
    static constexpr int kMaxItems = 20;
    MenuNode* parent = nullptr;
    int count = 0;
    std::array<MenuItem, kMaxItems> items;
};

class PopupMenu {
public:
    static constexpr int kMaxDepth = 8;
    static constexpr int kCharWidth = 6;
    static constexpr int kRowHeight = 13;
    static constexpr int kFirstRow = 34;

    PopupMenu(Platform& platform, Screen& screen);

    // Building. AddNode with no parent makes the root; otherwise the node
    // becomes parent->items[index]'s submenu.
    MenuNode* AddNode(MenuNode* parent, int index);
    // The new item's index; -1 without a node, 0 when the node is full.
    int AddItem(MenuNode* node, int commandId, MenuKind kind, const std::string& text);
    // The first item with the identifier, depth first from the root.
    MenuItem* Find(int commandId);
    MenuItem* RootItem(int index);
    void SetChecked(int commandId, bool on);
    void SetEnabled(int commandId, bool on);
    void SetText(int commandId, const std::string& text);
    void SetPicture(int commandId, const SlotPicture* picture);
    void SetRootEnabled(int index, bool on);
    MenuNode* Root() { return root_.get(); }

    void Open();
    // Opened on root item index and locked there (the title's load menu).
    void OpenAt(int index);
    // One step of menu input; false once the menu has closed.
    bool Step(InputState& input);
    void Close();
    bool IsOpen() const { return open_; }
    // Load and save at the root, by the story's state.
    void SetStoryState(bool available, bool canSave);

    // "open", "path", "highlight", "items" of the node shown (text,
    // identifier, kind, flags), "locked", "storyMenus".
    nlohmann::json Dump(const Platform& platform) const;

    // Where a chosen command goes (GameSystem posts the command message).
    std::function<void(int)> post;
    // The header's status line, read when the popup is drawn.
    std::function<DeviceStatus()> status;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int HighlightIndex() const { return highlight_; }
    std::string StatusLine(const DeviceStatus& s) const;
    std::string PathLine() const;

private:
    enum class Hit { Outside, Header, Nothing, Item };
    Hit HitTest(int x, int y, int& item) const;
    void Descend();
    void GoUp();
    void Choose(const MenuItem& item);
    void Move(int direction);
    void SetHighlight(int index);

    // Drawing into the canvas (frame-buffer orientation, 8-bit channels).
    uint8_t* CanvasAt(int x, int y);
    void FillRect(int x0, int y0, int x1, int y1, uint32_t rgb);
    void Mark(const uint8_t (&rows)[12], int x, int y, uint32_t rgb);
    void DrawPopup();
    void DrawPicture(const SlotPicture& picture);
    void RestoreCanvas();
    void Present(int x0, int y0, int x1, int y1);
    void PresentAll() { Present(0, 0, screen_.logicalWidth, screen_.logicalHeight); }

    Platform& platform_;
    Screen& screen_;
    std::optional<SystemText> text_;  // made at opening, for the screen as it is then
    std::unique_ptr<MenuNode> root_;
    MenuNode* current_ = nullptr;
    int highlight_ = -1;
    int width_ = 0, height_ = 0;
    int drawnWidth_ = 0, drawnHeight_ = 0;  // what the last drawing covered, picture included
    int depth_ = 0;
    std::array<int, kMaxDepth> pathIndex_{};
    std::array<std::string, kMaxDepth> pathNames_;
    std::vector<uint8_t> savedScreen_;
    std::vector<uint8_t> canvas_;
    DisplayProperties properties_;
    bool navigable_ = true;
    bool open_ = false;
    bool storyMenus_ = false;
};

}  // namespace vn
