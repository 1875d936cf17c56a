#include "engine/sound/SoundVolumes.h"

namespace vn {
namespace {

constexpr int kVoiceChannels[] = {2, 10};
// Slots 0 and 1 of the script's effects, the one-shot channel and 4.
constexpr int kEffectChannels[] = {4, 5, 6, 7};

}  // namespace

int SoundVolumes::Level(Setting category) const {
    return settings_.Get(Setting::MASTER_VOL) * settings_.Get(category) / 100;
}

void SoundVolumes::PlayBgm(const std::string& name, bool loop, int fadeInMs) {
    const std::string file = Mp3Name(name);
    if (bgm_.IsCurrent(file)) return;
    bgm_.Play(musicFolder_, file, Level(Setting::MUSIC_VOL), fadeInMs, loop);
}

void SoundVolumes::SetMusicMode(int mode) {
    bgm_.SetMode(mode);
    const std::string name = bgm_.CurrentName();
    // Played through the player itself: PlayBgm would find it current.
    if (mode >= 2 && !name.empty()) bgm_.Play(musicFolder_, name, Level(Setting::MUSIC_VOL), 0, true);
}

void SoundVolumes::Relevel(Target target, int level) {
    switch (target) {
        case ToMusic:
            if (!movie_.IsPlaying()) bgm_.SetVolume(level);
            break;
        case ToMovie:
            if (movie_.IsPlaying()) mixer_.SetVolume(Movie::kSoundChannel, level);
            break;
        case ToVoices:
            for (int c : kVoiceChannels) mixer_.SetVolume(c, level);
            break;
        case ToEffects:
            for (int c : kEffectChannels) mixer_.SetVolume(c, level);
            break;
    }
}

void SoundVolumes::ApplyVolume(int category, int value) {
    // Which levels follow a category's new value, and the setting each is
    // scaled by: music and the movie's sound share channel 0, so each
    // applies only while it owns it.
    struct Row {
        int category;
        Target target;
        Setting other;
    };
    static constexpr Row kRows[] = {
        {Master, ToMusic, Setting::MUSIC_VOL},    {Master, ToMovie, Setting::MOV_VOL},
        {Master, ToVoices, Setting::VOICE_VOL},   {Master, ToEffects, Setting::SE_VOL},
        {Music, ToMusic, Setting::MASTER_VOL},    {Voice, ToVoices, Setting::MASTER_VOL},
        {Effect, ToEffects, Setting::MASTER_VOL}, {MovieSound, ToMovie, Setting::MASTER_VOL},
    };
    for (const Row& row : kRows) {
        if (row.category == category) Relevel(row.target, value * settings_.Get(row.other) / 100);
    }
}

void SoundVolumes::ApplyDeviceVolume() {
    const int level = settings_.Get(Setting::DEVICE_VOL);
    if (level >= 1 && level <= 65534) mixer_.SetDeviceVolume(static_cast<uint32_t>(level));
}

}  // namespace vn
