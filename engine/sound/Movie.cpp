/*
 * Plays a .jmv movie with an optional .mp3 sound track. Open checks the file and its frame size,
 * sizes the padded frame buffer, blacks the screen, draws frame 0, starts the sound on channel 0
 * if the .mp3 exists, and stamps the start tick. Update is called repeatedly. It asks Due for the
 * frame index, taken from channel 0's play position or else from elapsed ticks, draws that frame
 * when it changes, counts skipped frames, and sleeps 1 ms. Finish, reached at the end through
 * Update or through Stop, stops channel 0, closes the reader, empties the frame and records how it
 * ended.
 */
#include "engine/sound/Movie.h"

#include <nlohmann/json.hpp>

namespace vn {
namespace {

// path with everything from the last "." of its last component replaced by
// extension.
std::string WithExtension(const std::string& path, const char* extension) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // A dot counts only after the last separator. For example, "a.b\\c" has its dot before the
    // slash, so it becomes "a.b\\c.jmv".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + extension;
}

}  // namespace

int Movie::Open(const std::string& folder, const std::string& name, int volume, bool wholeFile, bool interpolate) {
    Stop();
    error_.clear();
    // Only '/' is split off here; backslashes stay in name_.
    const size_t slash = name.rfind('/');
    name_ = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string path = WithExtension(folder + name_, ".jmv");
    if (!platform_.Files().FileExists(path.c_str())) {
        error_ = "no such file";
        return 0;
    }
    if (!reader_.Open(path, &error_)) return 0;
    const JmvInfo& info = reader_.Info();
    // Frames of zero size or wider or taller than kMaxSide are refused, and the reader is closed
    // so nothing stays open.
    if (info.width == 0 || info.height == 0 || info.width > kMaxSide || info.height > kMaxSide) {
        error_ = "frames of " + std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels";
        reader_.Close();
        return 0;
    }
    // Sized from both padded sides; Show passes the padded width as the row stride.
    frame_.assign(static_cast<size_t>(JbpPadded(static_cast<int>(info.width))) *
                      static_cast<size_t>(JbpPadded(static_cast<int>(info.height))),
                  0);
    interpolate_ = interpolate;
    frameCount_ = info.frameCount;
    // The counters Dump reports start over for each movie.
    skipped_ = drawn_ = 0;
    playing_ = true;
    ending_.clear();

    const MovieTarget target = Target();
    MovieDraw::Clear(target);
    // The whole black screen is presented only when there is a frame buffer, but EndDraw always
    // runs.
    if (target.origin != nullptr) platform_.PresentRect({0, 0, target.width, target.height});
    platform_.EndDraw();
    if (info.frameCount > 0) Show(0);

    const std::string sound = WithExtension(path, ".mp3");
    hasSound_ = false;
    if (platform_.Files().FileExists(sound.c_str())) {
        // The path came from a folder ending in a backslash, so the cut splits it into file name
        // and folder for Start.
        const size_t cut = sound.rfind('\\') + 1;  // the path has the folder's backslash
        // Without a decoder the start fails and the tick keeps the time.
        hasSound_ = mixer_.Start(kSoundChannel, sound.substr(cut), sound.substr(0, cut), volume, 0, false, true,
                                 wholeFile) == 1;
    }
    shownFrame_ = 0;
    // Stamped after the sound starts and frame 0 is drawn; Due measures tick time from here.
    startTick_ = platform_.Tick();
    return 1;
}

MovieTarget Movie::Target() {
    const DisplayProperties p = platform_.GetDisplayProperties();
    const BuildProfile& profile = platform_.Profile();
    return {platform_.BeginDraw(), p.xPitch, p.yPitch, profile.logicalWidth, profile.logicalHeight};
}

bool Movie::Show(uint32_t index) {
    const std::span<const uint8_t> data = reader_.GetFrame(index);
    // An unreadable frame makes Update end the movie.
    if (data.data() == nullptr) return false;
    const JmvInfo& info = reader_.Info();
    const auto header = JbpDecoder::ReadHeader(data);
    // A frame of another size than the movie's, or one that does not
    // decode, leaves the last picture standing.
    if (!header || header->width != info.width || header->height != info.height || !decoder_.JbpDecode(data, frame_))
        return true;
    const MovieTarget target = Target();
    const Rect r = draw_.Draw(target, frame_.data(), JbpPadded(static_cast<int>(info.width)),
                              static_cast<int>(info.width), static_cast<int>(info.height), interpolate_);
    if (r.right > r.left) platform_.PresentRect(r);
    platform_.EndDraw();
    ++drawn_;
    return true;
}

int64_t Movie::Due() {
    const uint64_t fps = reader_.Info().fps;
    if (hasSound_) {
        const int position = mixer_.PositionMs(kSoundChannel);
        // For example, 2500 ms at 30 fps gives frame 75. A negative position becomes -1, which
        // ends the movie.
        return position < 0 ? -1 : static_cast<int64_t>(uint64_t(position) * fps / 1000);
    }
    // Unsigned 32-bit subtraction keeps the elapsed time right across a tick wrap. For example,
    // 1000 ms at 30 fps gives 30.
    return static_cast<int64_t>(uint64_t(platform_.Tick() - startTick_) * fps / 1000);
}

int Movie::Update() {
    if (!playing_) return 0;
    const int64_t due = Due();
    // When the due frame is unchanged, the call only sleeps.
    if (due != shownFrame_) {
        // Also ends once the clock passes the last frame.
        if (due < 0 || due >= reader_.Info().frameCount || !Show(static_cast<uint32_t>(due))) {
            Finish("end");
            return 0;
        }
        // For example, with frame 10 shown and 13 due, frames 11 and 12 are counted as skipped.
        if (due > int64_t{shownFrame_} + 1) skipped_ += static_cast<uint32_t>(due - shownFrame_ - 1);
        shownFrame_ = static_cast<uint32_t>(due);
    }
    // The 1 ms sleep keeps each caller's loop from spinning between frames.
    platform_.Sleep(1);
    return 1;
}

int Movie::Stop() {
    if (!playing_) return 0;
    Finish("stop");
    return 1;
}

void Movie::Finish(const char* how) {
    mixer_.Stop(kSoundChannel);
    reader_.Close();
    // The buffer is emptied only here; the next Open sizes it again.
    frame_ = {};
    playing_ = false;
    hasSound_ = false;
    ending_ = how;
}

nlohmann::json Movie::Dump() const {
    // name_ is Shift-JIS, so it is converted for the JSON.
    return {{"playing", playing_},       {"name", platform_.ToUtf8(name_)},
            {"frame", shownFrame_},      {"skipped", skipped_},
            {"drawn", drawn_},           {"hasSound", hasSound_},
            {"frameCount", frameCount_}, {"reads", reader_.Reads()},
            {"ending", ending_},         {"error", error_}};
}

}  // namespace vn
