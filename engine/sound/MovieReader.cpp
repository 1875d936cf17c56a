/*
 * Opens a JMV movie, checks its header and index, and streams its frames through two fixed buffers
 * shared by the game thread and one worker thread. Open fills both buffers synchronously and only
 * then starts Run. After that, GetFrame posts the wanted frame in requested_ and waits. Meanwhile
 * Run asks NextFill which buffer to refill, sizes the fill with Plan and reads it with ReadInto
 * outside the lock. ranges_ records what each buffer holds, held_ marks the buffer the game may
 * still be reading, and Close must stop the worker before anything is freed.
 */
#include "engine/sound/MovieReader.h"

#include <chrono>

#include "formats/io/RecordFields.h"
#include "formats/jmv/JmvLayout.h"

namespace vn {
namespace {

// Stores the reason only when the caller asked for one and always yields false, so each check can
// return it directly.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

bool MovieReader::Open(const std::string& path, std::string* error) {
    // Stops any running worker and drops the previous movie first, because the buffers and ranges
    // below are about to be reused.
    Close();
    const int64_t size = files_.FileSize(path.c_str());
    if (size < 0) return Fail(error, "cannot be read");
    std::vector<uint8_t> header(kJmvHeaderSize);
    if (size < kJmvHeaderSize || files_.ReadAt(path.c_str(), 0, header) != kJmvHeaderSize)
        return Fail(error, "shorter than the 48-byte header");
    // The index is read only once it is known to fit in the file.
    const uint64_t indexEnd = JmvDataStart(ReadRecord<JmvHeader>(header).frameCount);
    // The frame count comes from header bytes that are not yet checked, so the index span it
    // implies is compared with the file size before the buffer is grown to hold it.
    if (indexEnd > static_cast<uint64_t>(size)) return Fail(error, "the index runs past the end of the file");
    header.resize(indexEnd);
    if (files_.ReadAt(path.c_str(), 0, header) != static_cast<int64_t>(indexEnd))
        return Fail(error, "cannot read the index");
    auto info = JmvReader::ParseIndex(header, static_cast<uint64_t>(size), error);
    if (!info) return false;
    info_ = std::move(*info);
    path_ = path;
    // Each buffer is sized from the frame width, and Plan never places more bytes than this in one
    // buffer.
    bufferSize_ = JmvReadBufferSize(info_.width);
    for (auto& b : buffers_) b.assign(bufferSize_, 0);
    reads_ = 0;
    // Both buffers from frame 0 before the worker exists.
    ranges_[0] = Plan(0);
    ranges_[1] = Plan(ranges_[0].End());
    if (!ReadInto(0, ranges_[0]) || !ReadInto(1, ranges_[1])) {
        // Empty ranges keep any frame from being reported as held after the failure.
        ranges_ = {};
        return Fail(error, "cannot read the frames");
    }
    requested_ = 0;
    held_ = -1;
    failed_ = closing_ = false;
    open_ = true;
    // The worker is started last, after every shared field is set, because Run reads them under
    // the lock straight away.
    worker_ = std::thread(&MovieReader::Run, this);
    return true;
}

MovieReader::Range MovieReader::Plan(uint32_t first) const {
    Range r;
    r.first = first;
    uint64_t bytes = 0;
    // Packs frames back to back from offset 0 and stops at kFramesPerBuffer frames or at the first
    // frame that would overflow. With a 65,536-byte buffer and sizes of 40,000 and 30,000, only
    // the first fits, giving count 1 and at[0] 0.
    for (uint32_t i = first; i < info_.frameCount && r.count < kFramesPerBuffer; ++i) {
        if (bytes + info_.frames[i].size > bufferSize_) break;
        r.at[r.count++] = static_cast<uint32_t>(bytes);
        bytes += info_.frames[i].size;
    }
    return r;
}

bool MovieReader::ReadInto(int k, const Range& range) {
    uint32_t i = range.first;
    while (i < range.End()) {
        // Frames that follow each other in the file come in one read.
        uint64_t end = uint64_t{info_.frames[i].offset} + info_.frames[i].size;
        uint32_t j = i + 1;
        while (j < range.End() && info_.frames[j].offset == end) end += info_.frames[j++].size;
        const uint64_t bytes = end - info_.frames[i].offset;
        const std::span<uint8_t> dest(buffers_[k].data() + range.at[i - range.first], bytes);
        // Zero-size frames cost no read and are not counted in reads_.
        if (bytes > 0) {
            ++reads_;
            if (files_.ReadAt(path_.c_str(), uint64_t{info_.dataStart} + info_.frames[i].offset, dest) !=
                static_cast<int64_t>(bytes))
                return false;
        }
        i = j;
    }
    return true;
}

bool MovieReader::NextFill(int& k, uint32_t& first) const {
    // After a failed read, or when the request lies past the last frame, there is nothing to
    // schedule and Run only waits.
    if (failed_ || requested_ >= info_.frameCount) return false;
    int h = -1;
    for (int b = 0; b < kBuffers; ++b) {
        if (ranges_[b].Holds(requested_)) h = b;
    }
    if (h < 0) {
        // A jump: into the buffer the game thread is not reading.
        k = held_ == 0 ? 1 : 0;
        first = requested_;
        return true;
    }
    // The other buffer holds the frames after the requested one's buffer.
    k = 1 - h;
    first = ranges_[h].End();
    // No refill when the game still reads buffer k, when buffer h already reaches the last frame,
    // or when k already starts at that frame with frames in it; the last case stops the same range
    // being reread forever.
    return k != held_ && first < info_.frameCount && !(ranges_[k].first == first && ranges_[k].count > 0);
}

void MovieReader::Run() {
    std::unique_lock lock(lock_);
    while (!closing_) {
        int k = 0;
        uint32_t first = 0;
        if (!NextFill(k, first)) {
            // The timed wait also rechecks closing_ and the request even if no notify arrives.
            changed_.wait_for(lock, std::chrono::milliseconds(5));
            continue;
        }
        const Range plan = Plan(first);
        ranges_[k] = {};  // the game thread finds nothing here while it is written
        // The file is read without the lock, so GetFrame can still serve the other buffer
        // meanwhile.
        lock.unlock();
        const bool ok = ReadInto(k, plan);
        lock.lock();
        if (ok) {
            ranges_[k] = plan;
        } else {
            // GetFrame then stops waiting and returns empty, and NextFill schedules nothing more.
            failed_ = true;
        }
        // Wakes GetFrame, which may be waiting for exactly this range.
        changed_.notify_all();
    }
}

std::span<const uint8_t> MovieReader::GetFrame(uint32_t index) {
    if (!open_ || index >= info_.frameCount) return {};
    std::unique_lock lock(lock_);
    // Posting the request lets NextFill detect a jump or move the read-ahead, and the notify wakes
    // a waiting worker early.
    requested_ = index;
    held_ = -1;  // the last frame handed out is no longer read
    changed_.notify_all();
    for (;;) {
        for (int b = 0; b < kBuffers; ++b) {
            if (!ranges_[b].Holds(index)) continue;
            // Marks the buffer so the worker will not overwrite it while the returned span is in
            // use.
            held_ = b;
            return {buffers_[b].data() + ranges_[b].at[index - ranges_[b].first], info_.frames[index].size};
        }
        if (failed_) return {};
        changed_.wait(lock);
    }
}

void MovieReader::Close() {
    if (worker_.joinable()) {
        {
            std::lock_guard guard(lock_);
            // Set under the lock so Run, which tests it while holding the lock, cannot miss it
            // between its check and its wait.
            closing_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    // Cleared only after the join, so no read is still writing into the buffers when they are
    // released.
    open_ = false;
    ranges_ = {};
    held_ = -1;
    for (auto& b : buffers_) b = {};
}

}  // namespace vn
