#pragma once
// The voice channel as the story uses it: a line's voice from the voice
// archive, whether it still plays, and how it is cut. MixerVoiceChannel is
// channel 2 of the mixer.

#include <string>

#include "engine/sound/SoundMixer.h"

namespace vn {

class VoiceChannel {
public:
    virtual ~VoiceChannel() = default;
    // file is the entry name in the voice archive ("0123.mp3").
    virtual void Play(const std::string& file, int volume) = 0;
    virtual bool Playing() = 0;
    virtual void Stop() = 0;
    virtual void FadeOut(int ms) = 0;
};

class MixerVoiceChannel : public VoiceChannel {
public:
    static constexpr int kChannel = 2;

    // archivePath is the voice archive ("data\voice.mlz" in the program's
    // folder), Shift-JIS.
    MixerVoiceChannel(SoundMixer& mixer, const std::string& archivePath, MlzArchive& archive)
        : mixer_(mixer), archivePath_(archivePath), archive_(archive) {}
    void Play(const std::string& file, int volume) override {
        mixer_.Start(kChannel, file, archivePath_, &archive_, volume, 0, false, true, false);
    }
    bool Playing() override { return mixer_.IsPlaying(kChannel) != 0; }
    void Stop() override { mixer_.Stop(kChannel); }
    void FadeOut(int ms) override { mixer_.FadeOut(kChannel, ms); }

private:
    SoundMixer& mixer_;
    const std::string& archivePath_;
    MlzArchive& archive_;
};

}  // namespace vn
