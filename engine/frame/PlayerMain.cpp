/*
 * Runs the player. RunPlayer parses the arguments, builds a headless or SDL platform and hands it
 * to RunGame, which starts the game, attaches a PlayerHarness, runs the message loop and turns the
 * outcome into the process's exit code.
 */
#include "engine/frame/PlayerMain.h"

#include <cstdio>

#include "engine/frame/GameSystem.h"
#include "engine/frame/PlayerHarness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace vn {
namespace {

constexpr const char* kCaption = "Error";

// Start-up failures return 1 so that scripts notice them.
constexpr int kStartFailed = 1;

}  // namespace

int RunGame(Platform& platform, const PlayerOptions& options) {
    // Finding another running instance counts as success: the player exits with 0 after raising
    // that instance's window.
    if (platform.RaiseRunningInstance()) {
        std::fprintf(stderr, "%s: already running; raised its window\n", platform.Profile().executable);
        return 0;
    }
    const char* failure = nullptr;
    auto game = StartGame(platform, failure);
    if (!game) {
        platform.MessageBox(failure, kCaption);
        return kStartFailed;
    }
    PlayerHarness harness(*game, options);
    harness.Attach();

    const int code = game->MessageLoop();

    platform.CloseInput();
    platform.CloseDisplay();
    // The configuration file is written only when the game has changed it.
    if (game->configWritten && !game->config.Flush()) {
        std::fprintf(stderr, "%s: could not write varnek.cfg; the old file is unchanged\n",
                     platform.Profile().executable);
    }
    // This runs after the display is closed and the configuration flushed, but before the game is
    // destroyed, since the exit dump reads the game's state.
    const bool dumped = harness.AtExit();
    game.reset();
    // A clean loop exit (0) becomes 1 when the harness failed or the exit dump could not be
    // written; a non-zero loop code is kept as it is.
    return (harness.Failed() || !dumped) && code == 0 ? 1 : code;
}

int RunPlayer(const BuildProfile& profile, int argc, char** argv) {
    const auto parsed = ParsePlayerOptions(profile.executable, std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* status = std::get_if<int>(&parsed)) return *status;
    const auto* options = std::get_if<PlayerOptions>(&parsed);
    std::string error;
    std::unique_ptr<Platform> platform = options->headless ? CreateHeadlessPlatform(profile, *options, error)
                                                           : CreateSdlPlatform(profile, *options, error);
    if (!platform) {
        std::fprintf(stderr, "%s: %s\n", profile.executable, error.c_str());
        return 1;
    }
    return RunGame(*platform, *options);
}

}  // namespace vn
