/*
 * Wraps a FileSystem so that each of its calls, and each call on an output file it created, runs
 * under one shared mutex. Output holds a reference to that mutex, so every Output must be
 * destroyed before the SerialFiles that made it.
 */
#include "converter/job/SerialFiles.h"

namespace vn {

class SerialFiles::Output : public OutputFile {
public:
    Output(std::unique_ptr<OutputFile> file, std::mutex& mutex) : file_(std::move(file)), mutex_(mutex) {}
    // The inner file is destroyed under the lock, so whatever it does while closing cannot overlap
    // another thread's call.
    ~Output() override {
        std::lock_guard lock(mutex_);
        file_.reset();
    }
    bool Write(std::span<const uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        // All outputs and all reads share one mutex, so writes to different files are serialized
        // too. The mutex is not recursive, so no call made under it may come back into
        // SerialFiles.
        return file_->Write(bytes);
    }
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        return file_->WriteAt(offset, bytes);
    }
    bool Close() override {
        std::lock_guard lock(mutex_);
        return file_->Close();
    }

private:
    std::unique_ptr<OutputFile> file_;
    std::mutex& mutex_;
};

int64_t SerialFiles::FileSize(const char* path) {
    std::lock_guard lock(mutex_);
    return base_.FileSize(path);
}

int64_t SerialFiles::ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) {
    std::lock_guard lock(mutex_);
    return base_.ReadAt(path, offset, dest);
}

std::unique_ptr<OutputFile> SerialFiles::Create(const char* path) {
    std::lock_guard lock(mutex_);
    auto file = base_.Create(path);
    if (!file) return nullptr;
    // Every output is wrapped, so a file created here is never written outside the lock.
    return std::make_unique<Output>(std::move(file), mutex_);
}

bool SerialFiles::CreateFolder(const char* path) {
    std::lock_guard lock(mutex_);
    return base_.CreateFolder(path);
}

bool SerialFiles::FileExists(const char* path) {
    std::lock_guard lock(mutex_);
    return base_.FileExists(path);
}

}  // namespace vn
