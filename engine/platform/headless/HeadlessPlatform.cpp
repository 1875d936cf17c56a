/*
 * Implements the headless driver. Scripted events enter the message queue once enough frames have
 * started. A virtual millisecond clock that only Sleep advances also drives the wave-out device in
 * 16 ms steps. An optional fixed device clock follows that virtual clock. Counters of the drawing
 * calls are reported by DumpState. CreateHeadlessPlatform finds the program folder, reads and
 * parses the event file against the build's display, then builds the platform.
 */
#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/interface/VirtualKeys.h"

namespace vn {

HeadlessPlatform::HeadlessPlatform(const BuildProfile& profile, std::string programFolder,
                                   std::vector<ScriptedEvent> events, std::string audioOut)
    : EmulatedPlatform(profile, std::move(programFolder)), events_(std::move(events)), wave_(std::move(audioOut)) {}

// timegm reads the fields as UTC, so the host's time zone never shifts the start; the month is
// 1-based and the year is written in full.
void HeadlessPlatform::UseDeviceClock(const std::array<int, 6>& t) {
    std::tm start{};
    start.tm_year = t[0] - 1900;
    start.tm_mon = t[1] - 1;
    start.tm_mday = t[2];
    start.tm_hour = t[3];
    start.tm_min = t[4];
    start.tm_sec = t[5];
    deviceStart_ = static_cast<int64_t>(timegm(&start));
}

DeviceStatus HeadlessPlatform::GetDeviceStatus() {
    if (!deviceStart_) return EmulatedPlatform::GetDeviceStatus();
    // Only whole seconds of the virtual clock count: a clock_ of 2500 ms adds 2 seconds to the
    // start.
    const std::time_t now = static_cast<std::time_t>(*deviceStart_ + clock_ / 1000);
    std::tm t{};
    gmtime_r(&now, &t);
    DeviceStatus s;
    s.year = t.tm_year + 1900;
    s.month = t.tm_mon + 1;
    s.day = t.tm_mday;
    s.hour = t.tm_hour;
    s.minute = t.tm_min;
    s.second = t.tm_sec;
    s.batteryPercent = 80;
    s.memoryLoadPercent = 25;
    s.freeMemoryBytes = int64_t{48} << 20;
    s.freeStorageBytes = int64_t{1024} << 20;
    return s;
}

// The wave device is advanced only when the clock crosses a 16 ms boundary, and only to that
// boundary. From 30 ms, Sleep(5) reaches 35; 30 / 16 = 1 and 35 / 16 = 2, so AdvanceTo(32) runs. A
// further Sleep(1) to 36 calls nothing.
void HeadlessPlatform::Sleep(uint32_t ms) {
    constexpr uint32_t kStepMs = 16;
    const uint32_t before = clock_ / kStepMs;
    clock_ += ms;
    if (clock_ / kStepMs != before) wave_.AdvanceTo(clock_ / kStepMs * kStepMs);
}

bool HeadlessPlatform::PeekMessage() {
    // The events of frame f arrive before frame f + 1 runs.
    while (nextEvent_ < events_.size() && events_[nextEvent_].frame <= framesStarted_) {
        const Message& m = events_[nextEvent_++].message;
        // F12 is the window's, as in the SDL driver.
        if ((m.id == MsgKeyDown || m.id == MsgKeyUp) && m.wParam == VkF12) {
            // Only the key down saves; neither the down nor the up reaches the engine.
            if (m.id == MsgKeyDown) SaveUserScreenshot();
            continue;
        }
        queue_.push_back(m);
    }
    // Also true for messages posted directly, such as the paint from ShowWindow.
    return !queue_.empty();
}

// Never waits: an empty queue simply returns false.
bool HeadlessPlatform::GetMessage(Message& message) {
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessPlatform::MessageBox(const char* text, const char* caption) {
    // The caption and text are Shift-JIS and are converted so the terminal shows them as UTF-8.
    std::fprintf(stderr, "%s: %s: %s\n", profile_.executable, ToUtf8(caption).c_str(), ToUtf8(text).c_str());
}

bool HeadlessPlatform::OpenDisplay() {
    // A new frame buffer starts black: nothing presented before goes into it.
    if (refresh_) refresh_(nullptr);
    // The display is sized from the profile's logical size; there is no window to size it from.
    display_.Open(profile_.logicalWidth, profile_.logicalHeight);
    return true;
}

uint8_t* HeadlessPlatform::BeginDraw() {
    ++beginDraws_;
    // Refreshing first hands the engine a buffer that already holds everything presented so far.
    RefreshFrameBuffer();
    return display_.Origin();
}

nlohmann::json HeadlessPlatform::DumpState() const {
    return {{"driver", "headless"},      {"title", ToUtf8(title_)}, {"framesStarted", framesStarted_},
            {"beginDraws", beginDraws_}, {"endDraws", endDraws_},   {"presentedRects", presentedRects_}};
}

std::unique_ptr<Platform> CreateHeadlessPlatform(const BuildProfile& profile, const PlayerOptions& options,
                                                 std::string& error) {
    auto folder = EmulatedPlatform::FindProgramFolder(options.root, error);
    if (!folder) return nullptr;
    std::vector<ScriptedEvent> events;
    if (!options.eventsFile.empty()) {
        std::ifstream in(options.eventsFile, std::ios::binary);
        if (!in) {
            error = "cannot read " + options.eventsFile;
            return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // This display is never opened; it only lends the profile's pen mapping to the parser.
        EmulatedDisplay display(profile);
        std::string why;
        auto parsed = ParseEventScript(text.str(), display, why);
        if (!parsed) {
            error = options.eventsFile + ": " + why;
            return nullptr;
        }
        events = std::move(*parsed);
    }
    auto platform =
        std::make_unique<HeadlessPlatform>(profile, std::move(*folder), std::move(events), options.audioOut);
    // Without a device clock, GetDeviceStatus keeps reporting the host's real time and resources.
    if (const auto start = ParseDeviceClock(options.deviceClock)) platform->UseDeviceClock(*start);
    return platform;
}

}  // namespace vn
