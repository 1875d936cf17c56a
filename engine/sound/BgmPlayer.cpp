/*
 * Tracks which background track is meant to play and drives mixer channel 0 only while the mode is
 * 2 or more. Below that, Play records only the name, the folder and the tick of the request. Stop
 * and FadeOut forget the name, while SetMode keeps it and starts nothing, so replaying the kept
 * track is left to the caller.
 */
#include "engine/sound/BgmPlayer.h"

#include "engine/sound/SoundMixer.h"

namespace vn {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

BgmPlayer::BgmPlayer(SoundMixer& mixer, std::function<uint32_t()> tick) : mixer_(mixer), tick_(std::move(tick)) {}

void BgmPlayer::SetMode(int mode) {
    // Only music that is both sounding and playing is stopped. Raising the mode never restarts the
    // track.
    if (Sounding() && playing_) mixer_.Stop(kChannel);
    mode_ = mode;
}

void BgmPlayer::Play(const std::string& folder, const std::string& name, int volume, int fadeInMs, bool loop) {
    currentName_.clear();
    // Whatever sounds is stopped before the new start, so a replay of the same name restarts from
    // the beginning.
    if (Sounding()) mixer_.Stop(kChannel);
    playing_ = true;
    if (Sounding()) {
        mixer_.Start(kChannel, name, folder, volume, fadeInMs, loop, true, wholeFileInMemory);
        mixer_.SetVolume(kChannel, volume);
    } else {
        // The request tick is stamped only while music is off, when nothing starts.
        requestTick_ = tick_();
    }
    // Kept even when the start failed: the same request is not retried.
    currentName_ = name.substr(0, kMaxName);
    currentFolder_ = folder;
}

void BgmPlayer::Stop() {
    currentName_.clear();
    playing_ = false;
    if (Sounding()) mixer_.Stop(kChannel);
}

void BgmPlayer::FadeOut(int ms) {
    currentName_.clear();
    playing_ = false;
    if (Sounding()) mixer_.FadeOut(kChannel, ms);
}

void BgmPlayer::SetVolume(int volume) {
    if (Sounding()) mixer_.SetVolume(kChannel, volume);
}

bool BgmPlayer::IsCurrent(const std::string& name) const {
    // Lengths are checked first, so the loop below can index both strings.
    if (name.size() != currentName_.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (Lower(name[i]) != Lower(currentName_[i])) return false;
    }
    return true;
}

std::string Mp3Name(const std::string& name) {
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".mp3";
}

}  // namespace vn
