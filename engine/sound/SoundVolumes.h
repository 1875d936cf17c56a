#pragma once
// The volume model over the mixer: a channel's level is master x its
// category / 100. The menu's volume changes re-level the channels of that
// category; the music requests of the menu and the scripts go through
// PlayBgm, which does not restart the music already current.

#include <string>

#include "engine/persist/Settings.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/Movie.h"
#include "engine/sound/SoundMixer.h"

namespace vn {

class SoundVolumes {
public:
    enum Category { Master = 0, Music = 1, Voice = 2, Effect = 3, MovieSound = 4 };

    // musicFolder ends in a backslash.
    SoundVolumes(const Settings& settings, SoundMixer& mixer, BgmPlayer& bgm, const Movie& movie,
                 std::string musicFolder)
        : settings_(settings), mixer_(mixer), bgm_(bgm), movie_(movie), musicFolder_(std::move(musicFolder)) {}

    // master x the setting / 100.
    int Level(Setting category) const;
    // name with its extension made ".mp3"; nothing happens when that is the
    // current music (ASCII case aside).
    void PlayBgm(const std::string& name, bool loop, int fadeInMs);
    // The menu's music switch: the player takes mode; switched on, the
    // remembered track plays again from its start (looping, no fade).
    void SetMusicMode(int mode);
    // After a menu command stored value as the category's setting.
    void ApplyVolume(int category, int value);
    // DEVICE_VOL, applied only from 1 to 65,534: the default 65,535 (and
    // 0) leave the device's level alone.
    void ApplyDeviceVolume();

private:
    enum Target { ToMusic, ToMovie, ToVoices, ToEffects };
    void Relevel(Target target, int level);

    const Settings& settings_;
    SoundMixer& mixer_;
    BgmPlayer& bgm_;
    const Movie& movie_;
    std::string musicFolder_;
};

}  // namespace vn
