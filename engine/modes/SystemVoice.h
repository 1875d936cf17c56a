#pragma once
// The mascot's short voices on channel 10: the character chosen in the
// menu (MASCOT_CHAR_MODE) says voice number n, from the system-sound folder.

#include <string>

#include "engine/persist/Settings.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundVolumes.h"

namespace vn {

class SystemVoice {
public:
    static constexpr int kChannel = 10;
    // The numbers the callers say.
    static constexpr int kTitleCall = 1, kBack = 7, kNewGame = 10, kLoad = 11, kExtras = 12;
    static constexpr int kSceneReplay = 17, kSoundRoom = 18, kGallery = 19, kSaved = 21, kLoaded = 22;

    SystemVoice(const Settings& settings, SoundMixer& mixer, const SoundVolumes& volumes, std::string folder)
        : settings_(settings), mixer_(mixer), volumes_(volumes), folder_(std::move(folder)) {}

    // The file of voice n for the chosen character; empty when no character
    // is chosen (0, or a value no menu entry gives).
    static std::string FileName(int mascot, int n);
    // Voice n on channel 10, started at once or only prepared (the title
    // starts its call later); nothing without a character or with voices
    // off (VOICE_PLAY below 2). True when a voice was started or prepared.
    bool Play(int n, bool startNow);

private:
    const Settings& settings_;
    SoundMixer& mixer_;
    const SoundVolumes& volumes_;
    std::string folder_;
};

}  // namespace vn
