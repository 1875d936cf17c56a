/*
 * Assembles the game from its parts and drives it. The constructor wires sound, graphics, the
 * story, saves and the extra modes by reference. StartGame then opens the window, display and
 * decoder before InitGame reads the config and builds the menu, and MessageLoop runs steps
 * whenever no message is waiting. Each idle step serves the open menu first, then a playing movie,
 * then the frame clock; only a due clock runs RunFrame, which latches input, runs the current
 * mode's handler, and composes and presents the screen. DumpState gathers every part into one JSON
 * object for an outside observer.
 */
#include "engine/frame/GameSystem.h"

#include <nlohmann/json.hpp>

#include "engine/modes/EyeCatch.h"

namespace vn {
namespace {

// "ウィンドウの作成に失敗しました。"
constexpr const char* kWindowFailed =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "GAPIライブラリのロードに失敗しました"
constexpr const char* kDisplayFailed =
    "GAPI\x83\x89\x83\x43\x83\x75\x83\x89\x83\x8a\x82\xcc\x83\x8d\x81\x5b\x83\x68\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// Maps each logical key's name to its configured code, across all kLogicalKeyCount keys.
nlohmann::json DumpKeys(const KeyMap& keyMap) {
    nlohmann::json keys;
    for (int k = 0; k < kLogicalKeyCount; ++k) {
        keys[KeyMap::Name(static_cast<LogicalKey>(k))] = keyMap.Code(static_cast<LogicalKey>(k));
    }
    return keys;
}

// The platform converts keys and text values to UTF-8 so that they can go into JSON; int values go
// in as they are.
nlohmann::json DumpSettings(const Settings& settings, const Platform& platform) {
    nlohmann::json out = nlohmann::json::object();
    settings.ForEachInt([&](const char* key, int value) { out[platform.ToUtf8(key)] = value; });
    settings.ForEachText(
        [&](const char* key, const std::string& value) { out[platform.ToUtf8(key)] = platform.ToUtf8(value); });
    return out;
}

}  // namespace

GameSystem::GameSystem(Platform& p)
    : GameBase(p),
      sound(decoder, p.Files(), {[&p] { return p.Tick(); }, [&p](uint32_t ms) { p.Sleep(ms); }}),
      bgm(sound, [&p] { return p.Tick(); }),
      movie(p, sound),
      volumes(settings, sound, bgm, movie, archives.musicFolder),
      graphics(p, screen, tick),
      story({p, graphics, archives, settings, tick, sound, bgm, gameMode, titleStep, fatalFlags,
             [this] { return Keys(); }, [this] { return Input(); }}),
      saves(p, p.Files()),
      systemVoice(settings, sound, volumes, archives.systemSoundFolder),
      gallery(MakeExtraLinks(), story.records),
      replay(MakeExtraLinks(), story.machine.sceneFlags,
             [this](const std::string& name) { return story.BeginReplay(name, ModeReplay); }),
      soundRoom(MakeExtraLinks()),
      titleScreen({graphics, archives, tick, bgm, volumes, sound, systemVoice, gameMode, titleStep, fatalFlags,
                   [this] { return TitleInput(); }, [this](const std::string& name) { return StartMovie(name); },
                   [this](const std::string& name) { story.Begin(name); }, [this] { menu.OpenAt(0); },
                   [this] { RequestClose(); }}),
      // Every mode's handler, in one place; a mode whose part does not
      // exist runs nothing.
      modes{{ModeTitle, "title", [this] { titleScreen.Step(); }},
            {ModeEyeCatch, "eyeCatch", {}},  // the story's eye-catch command runs it
            {ModeGallery, "gallery", [this] { gallery.Step(); }},
            {ModeReplay, "replay", [this] { replay.Step(); }},
            {ModeSoundRoom, "soundRoom", [this] { soundRoom.Step(); }},
            {ModeBacklog, "backlog", [this] { story.BacklogViewFrame(); }},
            {ModeScript, "script", [this] { story.StoryStep(); }}} {
    // The eye catch runs inside the story's command, frame by frame.
    story.UseEyeCatchSide(std::make_unique<EyeCatch>(
        EyeCatchLinks{graphics, archives, settings, tick, sound, bgm, volumes, fatalFlags, [this] { return Input(); },
                      [this] { story.ClearForEyeCatch(); },
                      [this](const std::string& name) { story.records.AddSeenPicture(name); }}));
    // savePath is set by EngineBase's constructor, which has already run, and it carries its
    // trailing backslash by now.
    saves.SetFolder(savePath);
    story.UseSaveRequests(MakeSaveRequests());
    // The device may call back at once; the mixer is whole by now.
    sound.Open(p.WaveOutDevice());
}

nlohmann::json GameSystem::DumpBacklog() const {
    nlohmann::json out = story.backlog.Dump(platform);
    out["view"] = story.View().Dump();
    return out;
}

// Called once for each extra mode, all built from the same parts. Input comes through a callback,
// so every call sees the current state.
ExtraLinks GameSystem::MakeExtraLinks() {
    return {graphics, archives, story.tables, tick, bgm, volumes, systemVoice, gameMode, titleStep, fatalFlags, [this] {
                return Input();
            }};
}

nlohmann::json GameSystem::DumpState() {
    nlohmann::json input = this->input.Dump();
    input["keyDownsSeen"] = keyMap.keyDownsSeen;
    input["skipping"] = skipping;
    // A gameMode without a row in the table dumps an empty name.
    const ModeTable::Row* mode = modes.Find(gameMode);
    nlohmann::json soundPart = sound.Dump();
    // The mixer keeps the names as played (Shift-JIS, "オープニング.mp3").
    for (nlohmann::json& channel : soundPart["channels"])
        channel["name"] = platform.ToUtf8(channel["name"].get<std::string>());
    soundPart["decoderBound"] = decoder.Bound();
    soundPart["bgm"] = {{"name", platform.ToUtf8(bgm.CurrentName())}, {"mode", bgm.Mode()}, {"playing", bgm.Playing()}};
    soundPart["movie"] = movie.Dump();
    // One row per part of the dump.
    const std::pair<const char*, nlohmann::json> parts[] = {
        {"input", std::move(input)},
        {"keys", DumpKeys(keyMap)},
        {"settings", DumpSettings(settings, platform)},
        {"menu", menu.Dump(platform)},
        {"saves", DumpSaves()},
        {"backlog", DumpBacklog()},
        {"graphics", graphics.Dump()},
        {"sound", std::move(soundPart)},
        {"story", story.Dump()},
        {"message", story.DumpMessage()},
        {"choice", story.DumpChoice()},
        {"gallery", gallery.Dump(platform)},
        {"replay", replay.Dump()},
        {"soundRoom", soundRoom.Dump()},
        {"title", titleScreen.Dump()},
        {"platform", platform.DumpState()},
    };
    nlohmann::json state = {{"frame", frame},         {"tick", tick.Tick()},
                            {"gameMode", gameMode},   {"gameModeName", mode != nullptr ? mode->name : ""},
                            {"titleStep", titleStep}, {"fatalFlags", fatalFlags}};
    for (const auto& [name, part] : parts) state[name] = part;
    return state;
}

int32_t GameSystem::WindowProc(const Message& m) {
    switch (m.id) {
        case MsgDestroy:
            // System data and then the settings are written before PostQuit, so MessageLoop sees
            // MsgQuit only after both writes. configWritten records that the settings write took
            // place.
            SaveSystemData();
            settings.WriteBack(config, ConfigPath().c_str());
            configWritten = true;
            PostQuit(0);
            return 0;
        case MsgPaint: PresentWhole(platform, screen); return 0;
        case MsgClose: DestroyMainWindow(); return 0;
        // Only the low 16 bits carry the id, matching what the menu posts.
        case MsgCommand: OnCommand(static_cast<int>(m.wParam & 0xFFFF)); return 0;
        default: return GameBase::WindowProc(m);
    }
}

// Runs once, after the window and display exist. The config is read before the key map, sound mode
// and menu use its values, and system data loads before the story tables. The game then starts at
// the title's first step.
void GameSystem::InitGame() {
    clock.Start(tick.Tick(), kFramePeriodMs);
    const std::string path = ConfigPath();
    settings.Read(config, path.c_str());
    for (size_t i = 0; i < Settings::kKeyCount; ++i) {
        keyMap.Configure(Settings::KeyConfigName(i), settings.keyNames[i].c_str());
    }
    bgm.SetMode(settings.Get(Setting::PCM));
    bgm.wholeFileInMemory = settings.Get(Setting::MEM_STREAM) != 0;
    BuildMenu();
    LoadSystemData();
    story.LoadTables();
    volumes.ApplyDeviceVolume();
    gameMode = ModeTitle;
    titleStep = 0;
}

// A waiting message is always handled before any idle step, so frames run only when the queue is
// empty. A failed GetMessage is skipped, and MsgQuit ends the loop with its wParam as the exit
// code.
int GameSystem::MessageLoop() {
    Message m;
    for (;;) {
        if (platform.PeekMessage()) {
            if (!platform.GetMessage(m)) continue;
            if (m.id == MsgQuit) return static_cast<int>(m.wParam);
            WindowProc(m);
        } else {
            IdleStep();
        }
    }
}

// Example: with the menu closed and no movie playing, a clock that is not yet due sleeps 1 ms and
// returns. The loop therefore polls about once a millisecond until the frame period comes round.
void GameSystem::IdleStep() {
    if (MenuIsOpen()) {
        MenuStep();
        return;
    }
    if (movie.IsPlaying()) {
        MovieStep();
        return;
    }
    if (!clock.Due(platform.Tick())) {
        platform.Sleep(1);
        return;
    }
    platform.FrameDue();
    RunFrame();
    if (profile.sleepAfterFrame) platform.Sleep(1);
}

// The movie counts as started only when Open returns exactly 1.
bool GameSystem::StartMovie(const std::string& name) {
    return movie.Open(archives.movieFolder, name, volumes.Level(Setting::MOV_VOL), true,
                      settings.Get(Setting::VGA_QUALITY) != 0) == 1;
}

void GameSystem::MovieStep() {
    input.Latch(false, settings.Get(Setting::LOCK_SKIP) != 0, skipping);
    // A tap, or C or Right at its first count, stops the movie; otherwise the movie advances by
    // one update.
    if (input.tapped || input.countC == 1 || input.countRight == 1) {
        input.countC = input.countRight = 0;  // consumed by the skip
        movie.Stop();
    } else {
        movie.Update();
    }
    // The game's own picture comes back at the next frame.
    if (!movie.IsPlaying()) graphics.MarkPresent({0, 0, screen.logicalWidth, screen.logicalHeight});
    // No frame runs, but whoever watches from outside counts the 16 ms
    // steps of the frame clock.
    if (clock.Due(platform.Tick())) {
        platform.FrameDue();
        ++frame;
        if (observer != nullptr) observer->AfterFrame(*this);
    }
}

void GameSystem::MenuStep() {
    // The step sleeps only while no frame step is due, so the frame counter keeps pace with the
    // clock.
    input.Latch(true, settings.Get(Setting::LOCK_SKIP) != 0, skipping);
    menu.Step(input);
    // No frame runs, but whoever watches from outside counts the 16 ms
    // steps of the frame clock.
    if (clock.Due(platform.Tick())) {
        platform.FrameDue();
        ++frame;
        if (observer != nullptr) observer->AfterFrame(*this);
    } else {
        platform.Sleep(1);
    }
}

// Saving is offered while a story runs (its eye catch included), not at
// the title, in a replay or while the backlog is shown.
void GameSystem::UpdateStoryMenus() {
    const bool canSave = (gameMode == ModeScript || gameMode == ModeEyeCatch) && !story.Replaying();
    menu.SetStoryState(storyAvailable, canSave);
}

void GameSystem::AdvanceMannerMode() {
    const int mode = settings.Get(Setting::DISP_FREE_MODE);
    // Cycles 0, 1, 2, 0. A value outside 0 to 2 is left as it is, but the D count is still cleared
    // and the marks and story are still refreshed.
    if (mode >= 0 && mode <= 2) settings.Set(Setting::DISP_FREE_MODE, (mode + 1) % 3);
    input.countD = 0;
    ShowSetting(Setting::DISP_FREE_MODE);
    story.FreeDisplayChanged();
}

void GameSystem::RunFrame() {
    // Input is latched before the mode runs, so the handler sees this frame's counts.
    input.Latch(MenuIsOpen(), settings.Get(Setting::LOCK_SKIP) != 0, skipping);
    graphics.BeginFrame();
    if (input.countD == 1) AdvanceMannerMode();
    modes.Run(gameMode);
    UpdateStoryMenus();
    // A fatal flag set during the mode's step ends the game: the window is destroyed instead of
    // drawing, while EndFrame and the frame count still run.
    if (fatalFlags != 0) {
        DestroyMainWindow();
    } else {
        graphics.Update();
        const bool composed = graphics.Compose(!MenuIsOpen());
        story.Message().DrawGlyphs();  // the text straight over the composed sprites
        // Present is skipped while the menu is open, and also when Compose reports nothing
        // composed.
        if (composed && !MenuIsOpen()) graphics.Present();
    }
    graphics.EndFrame();
    ++frame;
    if (observer != nullptr) observer->AfterFrame(*this);
}

// On failure, failure points to a fixed message text for the caller to show, and nullptr is
// returned. The partly built game is then freed with its unique_ptr.
std::unique_ptr<GameSystem> StartGame(Platform& platform, const char*& failure) {
    auto game = std::make_unique<GameSystem>(platform);
    if (!platform.CreateMainWindow()) {
        failure = kWindowFailed;
        return nullptr;
    }
    // windowAlive is set only once the window exists.
    game->windowAlive = true;
    game->title = platform.Profile().title;
    platform.SetTitle(game->title.c_str());
    if (!platform.OpenDisplay()) {
        failure = kDisplayFailed;
        return nullptr;
    }
    platform.OpenInput();
    game->screen.properties = platform.GetDisplayProperties();
    game->graphics.PresentOnDemand();
    // Without the overlay every sound start fails and the game runs silent.
    game->decoder.LoadDecoder(platform);
    platform.ShowWindow();
    // InitGame runs last, after the display properties, the input and the decoder are in place.
    game->InitGame();
    return game;
}

}  // namespace vn
