#pragma once
// Files in memory that fail at one chosen step of writing: creating a
// file, writing (half the bytes land, then the failure), closing, or
// replacing. Steps are counted from 0 across all writes, so a loop over
// the step to fail meets every point at which a real disk could give up.

#include <memory>
#include <span>
#include <string>

#include "engine/platform/interface/MemoryPlatformFiles.h"

namespace vn::test {

class FailingFiles : public MemoryPlatformFiles {
public:
    static constexpr int kNever = -1;

    // Fails the step numbered failAt (kNever: none).
    int failAt = kNever;
    int steps = 0;

    bool Failing() { return steps++ == failAt; }

    std::unique_ptr<OutputFile> Create(const char* path) override {
        if (Failing()) return nullptr;
        return std::make_unique<Output>(*this, MemoryPlatformFiles::Create(path));
    }
    bool Replace(const char* from, const char* to) override {
        return !Failing() && MemoryPlatformFiles::Replace(from, to);
    }

private:
    class Output : public OutputFile {
    public:
        Output(FailingFiles& files, std::unique_ptr<OutputFile> inner) : files_(files), inner_(std::move(inner)) {}
        bool Write(std::span<const uint8_t> bytes) override {
            if (files_.Failing()) {
                inner_->Write(bytes.first(bytes.size() / 2));  // a full disk takes part of it
                return false;
            }
            return inner_->Write(bytes);
        }
        bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
            return !files_.Failing() && inner_->WriteAt(offset, bytes);
        }
        bool Close() override { return inner_->Close() && !files_.Failing(); }

    private:
        FailingFiles& files_;
        std::unique_ptr<OutputFile> inner_;
    };
};

}  // namespace vn::test
