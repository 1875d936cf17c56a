/*
 * Turns the menu's mascot choice into a voice file name, and starts or prepares that voice on
 * channel 10 at the voice volume.
 */
#include "engine/modes/SystemVoice.h"

#include <array>

#include "formats/text/FormatString.h"

namespace vn {
namespace {

// MASCOT_CHAR_MODE 1-12: each character's file pattern.
constexpr std::array<const char*, 12> kPatterns = {"arlen%z2.mp3", "brisa%z2.mp3", "corvin%z2.mp3", "dalia%z2.mp3",
                                                   "elsin%z2.mp3", "fenna%z2.mp3", "galea%z2.mp3",  "halvie%z2.mp3",
                                                   "isola%z2.mp3", "jorun%z2.mp3", "kestra%z2.mp3", "varnek%z2.mp3"};

}  // namespace

std::string SystemVoice::FileName(int mascot, int n) {
    // Values 1-12 index the pattern table from 0; any other value gives the empty name.
    if (mascot < 1 || mascot > static_cast<int>(kPatterns.size())) return {};
    return FormatString(kPatterns[mascot - 1], {n});
}

bool SystemVoice::Play(int n, bool startNow) {
    const std::string file = FileName(settings_.Get(Setting::MASCOT_CHAR_MODE), n);
    // Only a Start result of 1 counts as started or prepared.
    if (file.empty() || settings_.Get(Setting::VOICE_PLAY) < 2) return false;
    return mixer_.Start(kChannel, file, folder_, volumes_.Level(Setting::VOICE_VOL), 0, false, startNow, true) == 1;
}

}  // namespace vn
