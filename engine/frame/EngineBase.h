#pragma once
// The engine's machinery between the window and the story: the screen, the
// data paths, input and key map, the settings block and its file. The
// subsystems themselves (graphics, sound, story, saves, menu) are parts of
// GameSystem, built from the references they need.

#include <array>
#include <string>
#include <vector>

#include "engine/frame/InputState.h"
#include "engine/frame/KeyMap.h"
#include "engine/frame/PopupMenu.h"
#include "engine/frame/SystemWindow.h"
#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Screen.h"
#include "engine/persist/ConfigFile.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"

namespace vn {

class EngineBase : public SystemWindow {
public:
    explicit EngineBase(Platform& platform);
    int32_t WindowProc(const Message& message) override;

    // The popup menu, drawn over the screen; while it is open no game
    // frame runs.
    bool MenuIsOpen() const { return menu.IsOpen(); }
    void OpenMenu() { menu.Open(); }

    std::string ConfigPath() const { return programFolder + "varnek.cfg"; }
    // The pen position a pen message carries, in logical coordinates.
    Point PenToLogical(int32_t lParam) const;

    const BuildProfile& profile;
    GameTick tick;
    Screen screen;
    ArchiveSet archives;  // the data paths and the archive objects
    std::string savePath;
    InputState input;
    KeyMap keyMap;
    Settings settings;
    ConfigFile config;
    PopupMenu menu;
    std::array<uint16_t, 8> defaultKeys;
    std::string programFolder;  // Shift-JIS, with its trailing backslash
    bool skipping = false;      // the message window's skip switch
    bool saveFolderReady = false;

private:
    void OnKeyMessage(const Message& m);
    void OfferMenu();
    void MakeSaveFolder();
};

}  // namespace vn
