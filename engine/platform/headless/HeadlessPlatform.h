#pragma once
// The headless driver: no window and no SDL, a virtual clock (Sleep
// advances it without sleeping), input from an event file timed by frame
// number, the build's own frame buffer layout.

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/headless/EventScript.h"
#include "engine/platform/headless/HeadlessWaveOut.h"
#include "engine/platform/interface/EmulatedPlatform.h"

namespace vn {

class HeadlessPlatform : public EmulatedPlatform {
public:
    HeadlessPlatform(const BuildProfile& profile, std::string programFolder, std::vector<ScriptedEvent> events,
                     std::string audioOut = {});

    // A made-up device from then on: its clock starts at start (year,
    // month, day, hour, minute, second) and follows the virtual clock;
    // battery 80 %, 48 MiB of memory free at 25 % load, 1,024 MiB storage.
    void UseDeviceClock(const std::array<int, 6>& start);
    DeviceStatus GetDeviceStatus() override;

    bool RaiseRunningInstance() override { return false; }  // tests run several players at once
    bool CreateMainWindow() override { return true; }
    void SetTitle(const char* title) override { title_ = title; }
    void ShowWindow() override { PostMessage({MsgPaint, 0, 0}); }
    void DestroyWindow() override {}
    void PostMessage(const Message& message) override { queue_.push_back(message); }
    bool PeekMessage() override;
    bool GetMessage(Message& message) override;
    void MessageBox(const char* text, const char* caption) override;

    bool OpenDisplay() override;
    // Nobody sees the frame buffer but through Display() and screenshots.
    bool PresentsOnDemand() const override { return true; }
    uint8_t* BeginDraw() override;
    void PresentRect(const Rect&) override { ++presentedRects_; }
    void EndDraw() override { ++endDraws_; }

    bool OpenInput() override { return true; }
    void CloseInput() override {}
    void FrameDue() override { ++framesStarted_; }

    uint32_t Tick() override { return clock_; }
    // Each 16 ms step of the clock plays the sound that time covers.
    void Sleep(uint32_t ms) override;
    WaveOut* WaveOutDevice() override { return &wave_; }

    nlohmann::json DumpState() const override;

private:
    std::vector<ScriptedEvent> events_;
    size_t nextEvent_ = 0;
    std::deque<Message> queue_;
    uint32_t clock_ = 0;
    HeadlessWaveOut wave_;
    uint32_t framesStarted_ = 0;
    std::string title_;
    std::optional<int64_t> deviceStart_;  // seconds, counted as UTC so that no time zone moves them
    int beginDraws_ = 0, endDraws_ = 0, presentedRects_ = 0;
};

// The driver for a command line; null with a one-line reason.
std::unique_ptr<Platform> CreateHeadlessPlatform(const BuildProfile& profile, const PlayerOptions& options,
                                                 std::string& error);

}  // namespace vn
