/*
 * Turns the sound entries of PAC archives into MP3s. Mp3FileBatch writes them as loose files in a
 * folder, and Mp3ArchiveBatch writes them as stored entries of one MLZ archive. Both work out each
 * entry's output name up front; an entry with no acceptable name is skipped by the workers and
 * written nowhere. Convert decodes and encodes on a worker into sounds_[i]. Write then runs in
 * entry order: it notes what went wrong and writes the MP3, which is empty when the entry did not
 * decode or encode.
 */
#include "converter/audio/AudioEntryName.h"
#include "converter/job/steps/Steps.h"
#include "formats/mlz/MlzLayout.h"
#include "formats/mlz/MlzWriter.h"
#include "host/Cp932.h"

namespace vn {

namespace {

// One sound entry as a worker leaves it for the writer.
struct EncodedSound {
    std::vector<uint8_t> mp3;  // empty when the entry gives none
    bool unreadable = false;   // the PAC entry did not decode
    bool encoded = false;
    std::string error;  // why there is no MP3
};

EncodedSound EntryMp3(JobContext& job, const PacSource& source, const PacEntry& entry, const AudioTarget& target,
                      EntryWorker& worker) {
    // An unreadable entry returns at once with ReadEntryOnly's reason and no MP3; an encoding
    // failure leaves `encoded` false with WaveToMp3's reason.
    EncodedSound sound;
    const auto wave = job.ReadEntryOnly(source, entry, sound.error);
    if (!wave) {
        sound.unreadable = true;
        return sound;
    }
    auto mp3 = WaveToMp3(*wave, target, worker.Encoder(), &sound.error);
    sound.encoded = mp3.has_value();
    if (mp3) sound.mp3 = std::move(*mp3);
    return sound;
}

// Notes what went wrong with the entry, in entry order.
void NoteSound(JobContext& job, const PacSource& source, const PacEntry& entry, const EncodedSound& sound) {
    // An unreadable entry is noted as "left out" and one that would not encode as "written empty";
    // in both cases the output is still written, but empty.
    if (sound.unreadable) {
        job.LeftOut(source.path, entry.name, sound.error, "left out");
    } else if (!sound.encoded) {
        job.LeftOut(source.path, entry.name, sound.error, "written empty");
    }
}

void NoteRefusedName(JobContext& job, const PacSource& source, const PacEntry& entry, const char* why) {
    job.LeftOut(source.path, entry.name, std::string("entry name ") + why, "nothing written");
}

// Creates one loose file and reports the first failure under its path.
bool WriteFile(JobContext& job, const std::string& path, std::span<const uint8_t> bytes) {
    auto file = job.files.Create(path.c_str());
    if (!file) {
        job.WriteFailed(path, "cannot create the file");
        return false;
    }
    // An empty MP3 skips Write, but the file is still created and closed, which leaves an empty
    // file.
    const bool written = bytes.empty() || file->Write(bytes);
    // Close runs even after a failed write, and either failure fails the file.
    if (!file->Close() || !written) {
        job.WriteFailed(path, "cannot write the file");
        return false;
    }
    return true;
}

}  // namespace

// Music takes its stereo choice from the settings.
AudioTarget MusicTarget(const JobSettings& s) { return {s.musicBitrateIndex, s.musicRateIndex, s.musicStereo}; }

// Voices are always mono, whatever the music settings say.
AudioTarget VoiceTarget(const JobSettings& s) { return {s.voiceBitrateIndex, s.voiceRateIndex, false}; }

namespace {

// Steps 10 to 12.
class Mp3FileBatch : public EntryBatch {
public:
    Mp3FileBatch(JobContext& job, PacSource source, std::string folder, const AudioTarget& target)
        : job_(job), source_(std::move(source)), folder_(std::move(folder)), target_(target) {
        // Names are worked out once in the constructor, so Convert and Write agree on which
        // entries are refused.
        for (const PacEntry& entry : source_.directory.entries) names_.push_back(Mp3EntryName(entry.name));
        sounds_.resize(names_.size());
    }
    size_t Count() const override { return names_.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }

    void Convert(size_t i, EntryWorker& worker) override {
        job_.progress.SetEntryName(source_.directory.entries[i].name);
        // The name comes from the archive: it must not point outside the folder.
        if (!names_[i]) return;
        // Only slot i is written, so workers never share an EncodedSound.
        sounds_[i] = EntryMp3(job_, source_, source_.directory.entries[i], target_, worker);
    }

    bool Write(size_t i) override {
        const PacEntry& entry = source_.directory.entries[i];
        const EncodedSound sound = std::move(sounds_[i]);
        // A refused name is noted and counted but no file is written.
        if (!names_[i]) {
            NoteRefusedName(job_, source_, entry, "is not a plain file name");
        } else {
            NoteSound(job_, source_, entry, sound);
            if (!WriteFile(job_, JoinPath(folder_, names_[i]->c_str()), sound.mp3)) return false;
        }
        job_.progress.AddDone();
        return true;
    }

private:
    JobContext& job_;
    const PacSource source_;
    const std::string folder_;
    const AudioTarget target_;
    std::vector<std::optional<std::string>> names_;
    std::vector<EncodedSound> sounds_;
};

// Step 13.
class Mp3ArchiveBatch : public EntryBatch {
public:
    Mp3ArchiveBatch(JobContext& job, PacSource source, std::string output, const AudioTarget& target)
        : job_(job), source_(std::move(source)), output_(std::move(output)), target_(target), writer_(job.files) {
        for (const PacEntry& entry : source_.directory.entries) {
            auto name = Mp3EntryName(entry.name);
            // Names that would not fit the archive's name field (kMlzNameSize bytes or more) are
            // refused like names that are not plain.
            if (name && name->size() >= kMlzNameSize) name.reset();
            // kept_ is the number of entries Begin reserves in the archive, so only accepted names
            // count.
            kept_ += name ? 1 : 0;
            names_.push_back(std::move(name));
        }
        sounds_.resize(names_.size());
    }
    size_t Count() const override { return names_.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }

    bool Begin() override {
        if (writer_.Create(output_.c_str(), kept_)) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }

    void Convert(size_t i, EntryWorker& worker) override {
        job_.progress.SetEntryName(source_.directory.entries[i].name);
        if (!names_[i]) return;
        sounds_[i] = EntryMp3(job_, source_, source_.directory.entries[i], target_, worker);
    }

    bool Write(size_t i) override {
        const PacEntry& entry = source_.directory.entries[i];
        const EncodedSound sound = std::move(sounds_[i]);
        if (!names_[i]) {
            NoteRefusedName(job_, source_, entry, "is not a plain file name of at most 63 bytes");
        } else {
            NoteSound(job_, source_, entry, sound);
            // Unfinished, the archive is discarded rather than left half written.
            if (!writer_.AddEntry(index_++, names_[i]->c_str(), sound.mp3, kMlzMethodStored)) {
                job_.WriteFailed(output_ + ": " + names_[i]->c_str(), writer_.LastError());
                return false;
            }
        }
        job_.progress.AddDone();
        return true;
    }

    bool Finish() override {
        if (writer_.Finish()) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }

private:
    JobContext& job_;
    const PacSource source_;
    const std::string output_;
    const AudioTarget target_;
    MlzWriter writer_;
    std::vector<std::optional<std::string>> names_;
    uint32_t kept_ = 0;
    uint32_t index_ = 0;  // the next archive entry
    std::vector<EncodedSound> sounds_;
};

}  // namespace

std::unique_ptr<EntryBatch> Mp3FileEntries(JobContext& job, PacSource source, std::string folder,
                                           const AudioTarget& target) {
    return std::make_unique<Mp3FileBatch>(job, std::move(source), std::move(folder), target);
}

std::unique_ptr<EntryBatch> Mp3ArchiveEntries(JobContext& job, PacSource source, std::string output,
                                              const AudioTarget& target) {
    return std::make_unique<Mp3ArchiveBatch>(job, std::move(source), std::move(output), target);
}

}  // namespace vn
