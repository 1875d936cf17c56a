#pragma once
// Movie playback: the frames of a ".jmv" file read ahead by a MovieReader,
// decoded one at a time and drawn straight onto the display's frame
// buffer, while the same-named ".mp3" plays on channel 0. The clock is that
// channel's play position when the movie has sound, otherwise the tick;
// frames that come due while another is drawn are skipped.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/platform/interface/Platform.h"
#include "engine/sound/MovieDraw.h"
#include "engine/sound/MovieReader.h"
#include "engine/sound/SoundMixer.h"
#include "formats/jbp/JbpDecoder.h"

namespace vn {

class Movie {
public:
    static constexpr int kSoundChannel = 0;
    // Larger frames are refused: they would not fit any screen.
    static constexpr uint32_t kMaxSide = 2048;

    Movie(Platform& platform, SoundMixer& mixer) : platform_(platform), mixer_(mixer), reader_(platform.Files()) {}
    ~Movie() { reader_.Close(); }

    // folder ends in a backslash; only the part of name after its last "/"
    // is used, with its extension made ".jmv". A playing movie is stopped
    // first. 1 started (the screen black, frame 0 drawn, the sound started),
    // 0 failed (see LastError).
    int Open(const std::string& folder, const std::string& name, int volume, bool wholeFile, bool interpolate);
    bool IsPlaying() const { return playing_; }
    // One step: draws the frame the clock asks for. 1 while the movie goes
    // on; at its end channel 0 is stopped, the movie freed, and 0 returned.
    int Update();
    // Stops channel 0 and frees the movie; 1 if one was playing.
    int Stop();

    const std::string& LastError() const { return error_; }
    nlohmann::json Dump() const;

private:
    // The frame the clock says is due; -1 once the sound track has ended.
    int64_t Due();
    // Reads, decodes and draws frame index; false when it cannot be read.
    bool Show(uint32_t index);
    MovieTarget Target();
    void Finish(const char* how);

    Platform& platform_;
    SoundMixer& mixer_;
    MovieReader reader_;
    JbpDecoder decoder_;
    MovieDraw draw_;
    std::vector<uint16_t> frame_;  // the decoded frame, padded to whole macroblocks
    std::string name_;             // Shift-JIS
    std::string error_;
    std::string ending_;  // how the last movie ended: "end" or "stop"
    bool playing_ = false;
    bool hasSound_ = false;
    bool interpolate_ = false;
    uint32_t shownFrame_ = 0;
    uint32_t startTick_ = 0;
    uint32_t skipped_ = 0;
    uint32_t drawn_ = 0;
    uint32_t frameCount_ = 0;
};

}  // namespace vn
