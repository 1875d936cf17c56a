/*
 * Carries out the story's sound requests. Names become MP3 names, one-shot and looping effects go
 * to mixer channels at the effect volume, and music goes through the BgmPlayer. The last effect
 * asked for is remembered for Dump. Settings are read on every call, so a volume change applies to
 * the next sound started.
 */
#include "engine/story/StorySound.h"

#include <nlohmann/json.hpp>

namespace vn {

StorySound::StorySound(SoundMixer& mixer, BgmPlayer& bgm, const Settings& settings, const ArchiveSet& archives)
    : mixer_(mixer), bgm_(bgm), settings_(settings), archives_(archives) {}

int StorySound::EffectVolume() const {
    // Integer arithmetic: SE_VOL 80 and MASTER_VOL 50 give 40.
    return settings_.Get(Setting::SE_VOL) * settings_.Get(Setting::MASTER_VOL) / 100;
}

void StorySound::PlayEffect(const std::string& name) {
    const std::string file = Mp3Name(name);
    lastEffect_ = file;
    lastEffectChannel_ = kEffectChannel;
    // The effect is recorded and counted even when SE_PLAY is 1 or less and nothing plays.
    ++effectsAsked_;
    if (settings_.Get(Setting::SE_PLAY) > 1)
        mixer_.Start(kEffectChannel, file, archives_.seFolder, EffectVolume(), 0, false, true, false);
}

bool StorySound::PlayLoop(int32_t slot, const std::string& name, bool loop) {
    const std::string file = Mp3Name(name);
    // loopNames[0] is set, cut to 31 bytes, before the slot is checked, so it changes even when
    // the slot is refused.
    loopNames[0] = file.substr(0, kMaxLoopName);
    if (!ValidLoopSlot(slot)) return false;
    lastEffect_ = file;
    lastEffectChannel_ = kFirstLoopChannel + slot;
    ++effectsAsked_;
    if (settings_.Get(Setting::SE_PLAY) > 1)
        mixer_.Start(kFirstLoopChannel + slot, file, archives_.seFolder, EffectVolume(), 0, loop, true, false);
    return true;
}

bool StorySound::StopLoop(int32_t slot, int which) {
    loopNames[which].clear();
    if (!ValidLoopSlot(slot)) return false;
    mixer_.Stop(kFirstLoopChannel + slot);
    return true;
}

void StorySound::PlayMusic(const std::string& fileName) {
    const std::string file = Mp3Name(fileName);
    // A request for the music already playing returns here, so the track is not restarted.
    if (bgm_.IsCurrent(file)) return;
    const int volume = settings_.Get(Setting::MUSIC_VOL) * settings_.Get(Setting::MASTER_VOL) / 100;
    bgm_.Play(archives_.musicFolder, file, volume, 0, true);
}

void StorySound::Reset() {
    bgm_.Stop();
    mixer_.StopAll();
    for (std::string& name : loopNames) name.clear();
}

nlohmann::json StorySound::Dump(const Platform& platform) const {
    return {{"music", platform.ToUtf8(bgm_.CurrentName())},
            {"loopNames", {platform.ToUtf8(loopNames[0]), platform.ToUtf8(loopNames[1])}},
            {"lastEffect", platform.ToUtf8(lastEffect_)},
            {"lastEffectChannel", lastEffectChannel_},
            {"effectsAsked", effectsAsked_}};
}

}  // namespace vn
