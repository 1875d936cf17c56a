#pragma once
// The background music on channel 0: what is meant to be playing (kept
// even while music is switched off, so switching it on can play it) and
// the music mode of the configuration (0 unavailable, 1 off, 2 on).

#include <cstdint>
#include <functional>
#include <string>

namespace vn {

class SoundMixer;

class BgmPlayer {
public:
    static constexpr int kChannel = 0;
    static constexpr size_t kMaxName = 127;

    BgmPlayer(SoundMixer& mixer, std::function<uint32_t()> tick);

    // A mode change that silences sounding music stops channel 0; the name
    // stays.
    void SetMode(int mode);
    // folder ends in a backslash. With music off only the name and folder
    // are kept.
    void Play(const std::string& folder, const std::string& name, int volume, int fadeInMs, bool loop);
    void Stop();
    void FadeOut(int ms);
    void SetVolume(int volume);

    // Compared without regard to ASCII case, as the music commands compare.
    bool IsCurrent(const std::string& name) const;
    const std::string& CurrentName() const { return currentName_; }
    const std::string& CurrentFolder() const { return currentFolder_; }
    int Mode() const { return mode_; }
    bool Playing() const { return playing_; }
    uint32_t RequestTick() const { return requestTick_; }

    bool wholeFileInMemory = false;  // MEM_STREAM

private:
    bool Sounding() const { return mode_ >= 2; }

    SoundMixer& mixer_;
    std::function<uint32_t()> tick_;
    std::string currentName_;
    std::string currentFolder_;
    int mode_ = 2;
    bool playing_ = false;
    uint32_t requestTick_ = 0;
};

// name with everything from its last '.' replaced by ".mp3", or ".mp3"
// appended when it has no '.'.
std::string Mp3Name(const std::string& name);

}  // namespace vn
