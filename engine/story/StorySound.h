#pragma once
// The story's sounds: one-shot effects on channel 5, looping effects on
// channels 6 and up, the voice channel 2 the waits listen to, and the
// background music through the BgmPlayer. Every name the script gives is
// made an MP3 name; levels are the category's volume times the master
// volume over 100.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/Platform.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/SoundMixer.h"

namespace vn {

class StorySound {
public:
    static constexpr int kVoiceChannel = 2;
    static constexpr int kEffectChannel = 5;
    static constexpr int kFirstLoopChannel = 6;
    static constexpr size_t kMaxLoopName = 31;

    StorySound(SoundMixer& mixer, BgmPlayer& bgm, const Settings& settings, const ArchiveSet& archives);

    // A one-shot effect on channel 5, when SE_PLAY is above 1.
    void PlayEffect(const std::string& name);
    // Effect slot n on channel 6 + n, remembered as looping sound name 1;
    // false for a slot past the mixer's channels (nothing plays).
    bool PlayLoop(int32_t slot, const std::string& name, bool loop);
    // Stops slot n and empties looping sound name `which` (0 or 1); false
    // for a slot past the channels.
    bool StopLoop(int32_t slot, int which);
    bool EffectPlaying() { return mixer_.IsPlaying(kEffectChannel) != 0; }
    bool VoicePlaying() { return mixer_.IsPlaying(kVoiceChannel) != 0; }
    void StopEffect() { mixer_.Stop(kEffectChannel); }
    void StopVoice() { mixer_.Stop(kVoiceChannel); }

    // A BgmInfo file name as the music, unless it is the current music.
    void PlayMusic(const std::string& fileName);
    void FadeMusic(int ms) { bgm_.FadeOut(ms); }
    const std::string& MusicName() const { return bgm_.CurrentName(); }

    // The return to the title: music and every channel stopped, the looping
    // names emptied.
    void Reset();

    std::array<std::string, 2> loopNames;  // Shift-JIS; saved with the story

    nlohmann::json Dump(const Platform& platform) const;

private:
    int EffectVolume() const;
    bool ValidLoopSlot(int32_t slot) const { return slot >= 0 && slot < SoundMixer::kSlots - kFirstLoopChannel; }

    SoundMixer& mixer_;
    BgmPlayer& bgm_;
    const Settings& settings_;
    const ArchiveSet& archives_;
    std::string lastEffect_;  // the last one-shot or looping effect asked for
    int lastEffectChannel_ = -1;
    uint32_t effectsAsked_ = 0;
};

}  // namespace vn
