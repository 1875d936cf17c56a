/*
 * Runs the player in an SDL window. CreateMainWindow builds the window, renderer and streaming
 * texture, and ShowWindow shows them. Translate turns SDL events into the engine's messages, which
 * PeekMessage and GetMessage hand out one at a time. Keys, controller buttons and the left mouse
 * button become virtual-key and pen messages, while F11, Alt+Enter and F12 stay with the window.
 * Each EndDraw converts the emulated display into the texture and presents it scaled by a whole
 * factor. The window's scale and full-screen state are read when the window is made and written
 * back when it is destroyed.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>
#include "engine/platform/interface/VirtualKeys.h"
#include "engine/platform/interface/WindowSettings.h"
#include "host/HostFileSystem.h"
#include "host/Png.h"

namespace vn {
namespace {

struct KeyRow {
    SDL_Keycode sdl;
    uint16_t vk;
};

// Covers keys outside letters, digits and F-keys. Left and right Shift, Ctrl and Alt share one
// code each, and keypad Enter counts as Return.
constexpr KeyRow kKeys[] = {
    {SDLK_UP, VkUp},          {SDLK_DOWN, VkDown},       {SDLK_LEFT, VkLeft},     {SDLK_RIGHT, VkRight},
    {SDLK_RETURN, VkReturn},  {SDLK_KP_ENTER, VkReturn}, {SDLK_ESCAPE, VkEscape}, {SDLK_SPACE, VkSpace},
    {SDLK_BACKSPACE, VkBack}, {SDLK_TAB, VkTab},         {SDLK_LSHIFT, VkShift},  {SDLK_RSHIFT, VkShift},
    {SDLK_LCTRL, VkControl},  {SDLK_RCTRL, VkControl},   {SDLK_LALT, VkMenu},     {SDLK_RALT, VkMenu},
    {SDLK_PAGEUP, VkPrior},   {SDLK_PAGEDOWN, VkNext},   {SDLK_HOME, VkHome},     {SDLK_END, VkEnd},
    {SDLK_INSERT, VkInsert},  {SDLK_DELETE, VkDelete},
};

// Keyboard key to virtual-key code, 0 for keys the handheld never had.
uint16_t ToVirtualKey(SDL_Keycode key) {
    // Lowercase keycodes a to z become the uppercase letter codes, so SDLK_z gives 'A' + 25, which
    // is 0x5A, the same code ParseVirtualKey gives for "z".
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    // Maps F1 to F12 from VkF1 upward; F11 and F12 are caught in OnKey before they reach this
    // point.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VkF1 + (key - SDLK_F1));
    for (const KeyRow& row : kKeys) {
        if (row.sdl == key) return row.vk;
    }
    return 0;
}

// Controller buttons onto the platform's default key list (index into it).
struct ButtonRow {
    SDL_GameControllerButton button;
    int defaultKey;  // up, down, left, right, A, B, C, start
};
constexpr ButtonRow kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 2},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3}, {SDL_CONTROLLER_BUTTON_A, 4},         {SDL_CONTROLLER_BUTTON_B, 5},
    {SDL_CONTROLLER_BUTTON_X, 6},          {SDL_CONTROLLER_BUTTON_START, 7},
};

}  // namespace

SdlPlatform::SdlPlatform(const BuildProfile& profile, std::string programFolder, const PlayerOptions& options)
    : EmulatedPlatform(profile, std::move(programFolder)),
      wave_(options.audioBufferFrames),
      options_(options),
      instance_(profile.className, profile.title) {}

// Audio stops first so that no completion runs during teardown. The window goes next, which saves
// its settings. SDL_Quit comes last because both steps before it still call SDL.
SdlPlatform::~SdlPlatform() {
    wave_.Close();
    DestroyWindow();
    SDL_Quit();
}

int SdlPlatform::ViewWidth() const {
    // The portrait view needs both the option and a RawPortrait display; otherwise the view is the
    // profile's logical size.
    return options_.portrait && profile_.display == DisplayKind::RawPortrait ? EmulatedDisplay::kPortraitWidth
                                                                             : profile_.logicalWidth;
}

int SdlPlatform::ViewHeight() const {
    return options_.portrait && profile_.display == DisplayKind::RawPortrait ? EmulatedDisplay::kPortraitHeight
                                                                             : profile_.logicalHeight;
}

bool SdlPlatform::CreateMainWindow() {
    const int w = ViewWidth(), h = ViewHeight();
    // Without a host path for the program folder, windowFile_ stays empty, and the window's
    // settings are neither read nor saved.
    if (const auto root = HostFileSystem::HostPath(programFolder_.c_str())) {
        windowFile_ = (std::filesystem::path(*root) / WindowSettingsFileName(profile_.executable)).string();
    }
    const WindowSettingsRead saved = windowFile_.empty() ? WindowSettingsRead{} : ReadWindowSettings(windowFile_);
    // A problem is only reported; whatever the file gave before that problem is still used.
    if (!saved.problem.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", profile_.executable, windowFile_.c_str(), saved.problem.c_str());
    }
    SDL_Rect usable{0, 0, w, h};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Room for the window's frame and title bar.
    const int fits = std::max(1, std::min((usable.w - 16) / w, (usable.h - 48) / h));
    // The command line first, then the last run's window; a saved scale
    // that no longer fits (another display) is quietly made smaller.
    const int wanted = options_.scale != 0 ? options_.scale : saved.settings.scale.value_or(0);
    // For example, a 1920x1080 usable area and a 320x240 view give fits = min(1904/320, 1032/240)
    // = min(5, 4) = 4. A saved scale of 6 then becomes 4, and no scale at all also becomes 4.
    scale_ = wanted == 0 ? fits : std::min(wanted, fits);
    // Only a scale from the command line is warned about; a saved one shrinks quietly.
    if (options_.scale > fits) {
        std::fprintf(stderr, "%s: --scale %d does not fit the display; using %d\n", profile_.executable, options_.scale,
                     fits);
    }
    // The windowed factor starts as the one in use, so an exit without resizing saves it
    // unchanged.
    windowedScale_ = scale_;
    // Either source turns full screen on. It is applied in ShowWindow, once the window is visible.
    startFullscreen_ = options_.fullscreen || saved.settings.fullscreen;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale_, h * scale_,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    SDL_RenderSetLogicalSize(renderer_, w, h);  // mouse positions arrive in view pixels too
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    return texture_ != nullptr;
}

void SdlPlatform::SetTitle(const char* title) {
    // Kept even before a window exists, so CreateMainWindow gives it to the new window.
    title_ = ToUtf8(title);
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlPlatform::ShowWindow() {
    if (window_ == nullptr) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (startFullscreen_) ToggleFullscreen();
    PostMessage({MsgPaint, 0, 0});
}

void SdlPlatform::DestroyWindow() {
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &lastWidth_, &lastHeight_);  // for the exit dump
        // Saving happens only while a window exists. The pointers are cleared below, so a second
        // call, such as the one from the destructor, only runs the null checks.
        SaveWindowSettings();
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlPlatform::SaveWindowSettings() const {
    if (windowFile_.empty()) return;
    // The windowed factor is saved rather than scale_, so leaving the game in full screen still
    // remembers the window's size for the next run.
    if (!WriteWindowSettings(windowFile_, {windowedScale_, fullscreen_}, profile_.executable)) {
        std::fprintf(stderr, "%s: cannot write %s; the window's size is not kept\n", profile_.executable,
                     windowFile_.c_str());
    }
}

void SdlPlatform::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    // Desktop full screen keeps the display's mode, and the view is scaled into it.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int32_t SdlPlatform::PenPosition(int viewX, int viewY) const {
    // Clamping keeps a drag that leaves the window on the view's edge.
    const int x = std::clamp(viewX, 0, ViewWidth() - 1), y = std::clamp(viewY, 0, ViewHeight() - 1);
    // At the logical width, the display maps the point to pen coordinates. In the portrait view,
    // pixel (200, 300) becomes pen (100, 150).
    if (ViewWidth() == profile_.logicalWidth) return display_.LogicalToPen(x, y);
    // The portrait view shows the frame buffer itself: the pen is at half its resolution.
    return PackPoint(x / 2, y / 2);
}

void SdlPlatform::OnKey(const SDL_Event& e) {
    const SDL_Keycode key = e.key.keysym.sym;
    const bool down = e.type == SDL_KEYDOWN;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    // Repeats are ignored, so holding the key toggles only once; the key-up is swallowed as well.
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        if (down && e.key.repeat == 0) ToggleFullscreen();
        return;  // the window's own keys never reach the game
    }
    if (key == SDLK_F12) {
        if (down && e.key.repeat == 0) SaveUserScreenshot();
        return;
    }
    const uint16_t vk = ToVirtualKey(key);
    // Keys without a code are dropped. Auto-repeat still sends further key-down messages.
    if (vk != 0) PostMessage({down ? uint32_t{MsgKeyDown} : uint32_t{MsgKeyUp}, vk, 0});
}

void SdlPlatform::OnControllerButton(const SDL_Event& e) {
    for (const ButtonRow& row : kButtons) {
        const uint16_t vk = profile_.defaultKeys[row.defaultKey];
        if (row.button == e.cbutton.button && vk != 0) {
            PostMessage({e.type == SDL_CONTROLLERBUTTONDOWN ? uint32_t{MsgKeyDown} : uint32_t{MsgKeyUp}, vk, 0});
        }
    }
}

void SdlPlatform::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: PostMessage({MsgClose, 0, 0}); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) PostMessage({MsgClose, 0, 0});
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                PostMessage({MsgSize, 0, 0});
            }
            // The user's resizing, as the whole factor it holds, for the next run.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_) {
                // For example, a 1000x760 window with a 320x240 view gives min(3, 3) = 3, and
                // 700x800 gives min(2, 3) = 2. Sizes in full screen are skipped so they do not
                // overwrite the windowed factor.
                windowedScale_ = std::max(1, std::min(e.window.data1 / ViewWidth(), e.window.data2 / ViewHeight()));
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostMessage({MsgActivate, 1, 0});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: OnKey(e); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            // penDown_ makes motion count only while the left button is held.
            penDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            PostMessage({penDown_ ? uint32_t{MsgPenDown} : uint32_t{MsgPenUp}, 0, PenPosition(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (penDown_) PostMessage({MsgPenMove, 0, PenPosition(e.motion.x, e.motion.y)});
            break;
        // A controller has to be opened before its button events arrive.
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: OnControllerButton(e); break;
        default: break;
    }
}

bool SdlPlatform::PeekMessage() {
    // When other players asked this one to come forward, the window is restored and raised, and
    // the requests are counted for DumpState.
    if (const int raised = instance_.TakeRaiseRequests(); raised > 0) {
        raiseRequests_ += raised;
        if (window_ != nullptr) {
            SDL_RestoreWindow(window_);
            SDL_RaiseWindow(window_);
        }
    }
    SDL_Event e;
    while (queue_.empty() && SDL_PollEvent(&e)) Translate(e);
    return !queue_.empty();
}

bool SdlPlatform::GetMessage(Message& message) {
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void SdlPlatform::MessageBox(const char* text, const char* caption) {
    const std::string t = ToUtf8(text), c = ToUtf8(caption);
    std::fprintf(stderr, "%s: %s: %s\n", profile_.executable, c.c_str(), t.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), nullptr);
}

bool SdlPlatform::OpenDisplay() {
    display_.Open(profile_.logicalWidth, profile_.logicalHeight);
    return true;
}

void SdlPlatform::Render(bool present) {
    if (renderer_ == nullptr || !display_.IsOpen()) return;
    RgbaImage image;
    // A view of the logical width takes the landscape image; the portrait view takes the display's
    // native one.
    if (ViewWidth() == profile_.logicalWidth)
        display_.ToLandscape(image);
    else
        display_.ToNative(image);
    SDL_UpdateTexture(texture_, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (present) SDL_RenderPresent(renderer_);
}

void SdlPlatform::EndDraw() {
    // The texture is refreshed whole either way; partial updates only save
    // the conversion on the device itself.
    partial_ = false;
    Render(true);
    ++presents_;
}

bool SdlPlatform::SaveWindowShot(const std::string& path) {
    if (renderer_ == nullptr) return false;
    Render(false);
    int w = 0, h = 0;
    // The output size is the window's pixels, borders included. For example, 1280x960 needs 1280 *
    // 960 * 4 = 4,915,200 bytes.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    // Reading the whole output needs the logical size out of the way.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) == 0;
    // Restored at once; otherwise later mouse positions and drawing would be in window pixels.
    SDL_RenderSetLogicalSize(renderer_, ViewWidth(), ViewHeight());
    return read && WritePngFile(path, image);
}

void SdlPlatform::FrameDue() {
    for (const FrameFile& shot : options_.windowShots) {
        // framesStarted_ counts from 0 before the increment, so a shot for frame 0 is taken at the
        // first FrameDue. A failed shot is reported and play goes on.
        if (shot.frame == framesStarted_ && !SaveWindowShot(shot.path)) {
            std::fprintf(stderr, "%s: cannot write %s\n", profile_.executable, shot.path.c_str());
        }
    }
    ++framesStarted_;
}

uint32_t SdlPlatform::Tick() { return SDL_GetTicks(); }
void SdlPlatform::Sleep(uint32_t ms) { SDL_Delay(ms); }

DeviceStatus SdlPlatform::GetDeviceStatus() {
    DeviceStatus s = EmulatedPlatform::GetDeviceStatus();
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    // A percentage is given only on battery or while charging; otherwise it is -1, as for mains
    // power with a full battery or no battery at all.
    s.batteryPercent = (state == SDL_POWERSTATE_ON_BATTERY || state == SDL_POWERSTATE_CHARGING) ? percent : -1;
    return s;
}

nlohmann::json SdlPlatform::DumpState() const {
    int w = lastWidth_, h = lastHeight_;
    // Uses the live size while the window exists, and otherwise the size DestroyWindow recorded.
    if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
    const char* video = SDL_GetCurrentVideoDriver();
    return {{"driver", "sdl"},
            {"videoDriver", video != nullptr ? video : ""},
            {"title", window_ != nullptr ? SDL_GetWindowTitle(window_) : title_.c_str()},
            {"windowWidth", w},
            {"windowHeight", h},
            {"scale", scale_},
            {"viewWidth", ViewWidth()},
            {"viewHeight", ViewHeight()},
            {"fullscreen", fullscreen_},
            {"windowedScale", windowedScale_},
            {"framesStarted", framesStarted_},
            {"presents", presents_},
            {"raiseRequests", raiseRequests_}};
}

std::unique_ptr<Platform> CreateSdlPlatform(const BuildProfile& profile, const PlayerOptions& options,
                                            std::string& error) {
    auto folder = EmulatedPlatform::FindProgramFolder(options.root, error);
    if (!folder) return nullptr;
    const char* noDisplay = "no display available; use --headless to run without one";
    // Without a display SDL would fall back to its invisible drivers; only
    // an explicit SDL_VIDEODRIVER may choose those.
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        error = noDisplay;
        return nullptr;
    }
    // With an X display set, X11 is chosen even when Wayland is also available.
    if (!chosen && std::getenv("DISPLAY") != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The frame is small and scaled by whole numbers, which the software
    // renderer does cheaply; OpenGL would load the system's GL driver (with
    // Mesa's software rasteriser, LLVM: some 60 MB more). The environment's
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still choose.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string(noDisplay) + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Even with a display variable set, SDL_Init may settle on a driver that shows nothing. Unless
    // SDL_VIDEODRIVER chose it, that counts as having no display.
    if (!chosen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        SDL_Quit();
        error = noDisplay;
        return nullptr;
    }
    return std::make_unique<SdlPlatform>(profile, std::move(*folder), options);
}

}  // namespace vn
