/*
 * Writes each output under a temporary name and moves it to its final path only when every write
 * and the close succeeded. The first failure is recorded with a system reason, for
 * JobContext::WriteFailed to take. Without FolderOps, files are written directly at their final
 * path and are never moved or removed. After a failed write, StagedOutput still forwards later
 * writes, but Close discards the file.
 */
#include "converter/job/StagedFiles.h"

#include <cstring>

namespace vn {
namespace {

class StagedOutput : public OutputFile {
public:
    StagedOutput(StagedFiles& files, std::unique_ptr<OutputFile> file, std::string temporary, std::string final)
        : files_(files), file_(std::move(file)), temporary_(std::move(temporary)), final_(std::move(final)) {}
    ~StagedOutput() override {
        // Abandoned before its close: what was written is not an output.
        if (!closed_) Discard();
    }
    bool Write(std::span<const uint8_t> bytes) override {
        // errno is cleared before each call so that any errno seen afterwards comes from this
        // write.
        errno = 0;
        return Check(file_->Write(bytes));
    }
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        errno = 0;
        return Check(file_->WriteAt(offset, bytes));
    }
    bool Close() override {
        // closed_ is set first so that the destructor never discards again, even when Close fails.
        closed_ = true;
        errno = 0;
        const bool closed = Check(file_->Close());
        if (!closed || failed_) {
            Discard();
            return false;
        }
        // A failed move is recorded against the final path, and the temporary is removed.
        if (temporary_ == final_ || files_.Folders()->Move(temporary_.c_str(), final_.c_str())) return true;
        files_.Failed(final_);
        Discard();
        return false;
    }

private:
    bool Check(bool ok) {
        // Only an output's first failure reaches Failed, and StagedFiles in turn keeps only its
        // first failure overall.
        if (!ok && !failed_) files_.Failed(final_);
        failed_ = failed_ || !ok;
        return ok;
    }
    void Discard() {
        // The inner file is closed before the temporary is removed; its result is ignored.
        file_->Close();
        if (temporary_ != final_) files_.Folders()->Remove(temporary_.c_str());
    }

    StagedFiles& files_;
    std::unique_ptr<OutputFile> file_;
    std::string temporary_, final_;
    bool failed_ = false;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> StagedFiles::Create(const char* path) {
    // With FolderOps, kTemporarySuffix is added to the path and Close later moves the file to
    // path.
    const std::string temporary = folders_ ? std::string(path) + kTemporarySuffix : std::string(path);
    errno = 0;
    auto file = base_.Create(temporary.c_str());
    if (!file) {
        Failed(path);
        return nullptr;
    }
    return std::make_unique<StagedOutput>(*this, std::move(file), temporary, path);
}

bool StagedFiles::CreateFolder(const char* path) {
    errno = 0;
    if (base_.CreateFolder(path)) return true;
    // If the folder could not be made but something exists at the path, the reason given is
    // ENOTDIR, whatever errno says.
    Failed(path, base_.FileExists(path) ? ENOTDIR : errno);
    return false;
}

void StagedFiles::Failed(const std::string& path, int error) {
    if (failure_) return;
    // A writer that fails without a reason from the system (a memory file in
    // a test, a short write) is most likely out of space.
    failure_ = FileFailure{path, std::strerror(error != 0 ? error : ENOSPC)};
}

std::optional<FileFailure> StagedFiles::TakeFailure() {
    // The failure is moved out and reset, so the next failure is recorded again.
    auto failure = std::move(failure_);
    failure_.reset();
    return failure;
}

}  // namespace vn
