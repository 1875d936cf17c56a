#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace vn {

HeadlessPlatform::HeadlessPlatform(const BuildProfile& profile, std::string programFolder,
                                   std::vector<ScriptedEvent> events, std::string audioOut)
    : EmulatedPlatform(profile, std::move(programFolder)), events_(std::move(events)), wave_(std::move(audioOut)) {}

void HeadlessPlatform::Sleep(uint32_t ms) {
    constexpr uint32_t kStepMs = 16;
    const uint32_t before = clock_ / kStepMs;
    clock_ += ms;
    if (clock_ / kStepMs != before) wave_.AdvanceTo(clock_ / kStepMs * kStepMs);
}

bool HeadlessPlatform::PeekMessage() {
    // The events of frame f arrive before frame f + 1 runs.
    while (nextEvent_ < events_.size() && events_[nextEvent_].frame <= framesStarted_) {
        queue_.push_back(events_[nextEvent_++].message);
    }
    return !queue_.empty();
}

bool HeadlessPlatform::GetMessage(Message& message) {
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessPlatform::MessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s: %s\n", profile_.executable, ToUtf8(caption).c_str(), ToUtf8(text).c_str());
}

bool HeadlessPlatform::OpenDisplay() {
    display_.Open(profile_.logicalWidth, profile_.logicalHeight);
    return true;
}

uint8_t* HeadlessPlatform::BeginDraw() {
    ++beginDraws_;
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
        EmulatedDisplay display(profile);
        std::string why;
        auto parsed = ParseEventScript(text.str(), display, why);
        if (!parsed) {
            error = options.eventsFile + ": " + why;
            return nullptr;
        }
        events = std::move(*parsed);
    }
    return std::make_unique<HeadlessPlatform>(profile, std::move(*folder), std::move(events), options.audioOut);
}

}  // namespace vn
