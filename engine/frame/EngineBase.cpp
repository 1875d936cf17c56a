/*
 * Builds the engine's frame from the platform: the screen size and default keys come from the
 * build profile, and the save folder is made under the program folder. Window messages are turned
 * into input state here. Key messages go through the key map into the input counters and may then
 * open the popup menu. Pen messages are first turned into logical coordinates, and any other
 * message goes on to SystemWindow.
 */
#include "engine/frame/EngineBase.h"

#include "formats/text/ShiftJis.h"

namespace vn {

EngineBase::EngineBase(Platform& p)
    : SystemWindow(p),
      profile(p.Profile()),
      tick(p),
      archives(p.Files(), p.ProgramFolder(), p.Profile().logicalWidth),
      keyMap(p.Profile().defaultKeys),
      config(p.Files()),
      menu(p, screen),
      defaultKeys(p.Profile().defaultKeys) {
    screen.Init(profile.logicalWidth, profile.logicalHeight);
    programFolder = p.ProgramFolder();
    // savePath has no trailing backslash yet, so MakeSaveFolder can test and create the folder
    // under that name. The backslash is added afterwards, for the file names joined to it.
    savePath = programFolder + "data\\save";
    MakeSaveFolder();
    savePath += "\\";
}

void EngineBase::MakeSaveFolder() {
    PlatformFiles& files = platform.Files();
    // A folder that already exists counts as ready without any further check.
    if (files.FileExists(savePath.c_str())) {
        saveFolderReady = true;
        return;
    }
    // The data folder may be missing too: make each level.
    const std::string data = programFolder + "data";
    if (!files.FileExists(data.c_str())) files.CreateFolder(data.c_str());
    // Only the save folder's creation decides readiness; if data could not be made, that failure
    // shows up here.
    saveFolderReady = files.CreateFolder(savePath.c_str());
}

Point EngineBase::PenToLogical(int32_t lParam) const {
    const int x = PointX(lParam), y = PointY(lParam);
    // A half-portrait pen reports a rotated, half-scale position. With a logical width of 320, a
    // touch at (10, 20) lands at (319 - 40, 20) = (279, 20).
    if (profile.pen == PenKind::HalfPortrait) return {screen.logicalWidth - 1 - 2 * y, 2 * x};
    return {x, y};
}

void EngineBase::OfferMenu() {
    // With KEY_CEN_CTRL at 1, either Start or B opens the menu when its count is exactly 1. Both
    // counts are then cleared, so the press does not also reach the game; otherwise only B opens
    // the menu.
    if (settings.Get(Setting::KEY_CEN_CTRL) == 1) {
        if (input.countStart == 1 || input.countB == 1) {
            if (!MenuIsOpen()) OpenMenu();
            input.countStart = 0;
            input.countB = 0;
        }
    } else if (input.countB == 1) {
        OpenMenu();
        input.countB = 0;
    }
}

void EngineBase::OnKeyMessage(const Message& m) {
    keyMap.OnKey(static_cast<uint16_t>(m.wParam), m.id == MsgKeyDown, settings.Get(Setting::KET_CUR_MODE),
                 settings.Get(Setting::KET_DOUBLE_CLICK) != 0, input);
    OfferMenu();
}

int32_t EngineBase::WindowProc(const Message& m) {
    switch (m.id) {
        case MsgKeyDown:
        case MsgKeyUp: OnKeyMessage(m); return 0;
        case MsgPenDown: {
            const Point p = PenToLogical(m.lParam);
            input.PenDown(p.x, p.y);
            return 0;
        }
        case MsgPenMove: {
            const Point p = PenToLogical(m.lParam);
            input.PenMove(p.x, p.y);
            return 0;
        }
        case MsgPenUp: input.PenUp(); return 0;
        // Activation is answered here and never reaches SystemWindow.
        case MsgActivate: return 0;
        default: return SystemWindow::WindowProc(m);
    }
}

}  // namespace vn
