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
    if (sound.unreadable) {
        job.LeftOut(source.path, entry.name, sound.error, "left out");
    } else if (!sound.encoded) {
        job.LeftOut(source.path, entry.name, sound.error, "written empty");
    }
}

void NoteRefusedName(JobContext& job, const PacSource& source, const PacEntry& entry, const char* why) {
    job.LeftOut(source.path, entry.name, std::string("entry name ") + why, "nothing written");
}

bool WriteFile(JobContext& job, const std::string& path, std::span<const uint8_t> bytes) {
    auto file = job.files.Create(path.c_str());
    if (!file) {
        job.WriteFailed(path, "cannot create the file");
        return false;
    }
    const bool written = bytes.empty() || file->Write(bytes);
    if (!file->Close() || !written) {
        job.WriteFailed(path, "cannot write the file");
        return false;
    }
    return true;
}

}  // namespace

AudioTarget MusicTarget(const JobSettings& s) { return {s.musicBitrateIndex, s.musicRateIndex, s.musicStereo}; }

AudioTarget VoiceTarget(const JobSettings& s) { return {s.voiceBitrateIndex, s.voiceRateIndex, false}; }

void WriteMp3Files(JobContext& job, const PacSource& source, const std::string& folder, const AudioTarget& target) {
    const auto& entries = source.directory.entries;
    std::vector<std::optional<std::string>> names;
    for (const PacEntry& entry : entries) names.push_back(Mp3EntryName(entry.name));
    std::vector<EncodedSound> sounds(entries.size());
    const auto convert = [&](size_t i, EntryWorker& worker) {
        job.progress.SetEntryName(entries[i].name);
        // The name comes from the archive: it must not point outside the folder.
        if (!names[i]) return;
        sounds[i] = EntryMp3(job, source, entries[i], target, worker);
    };
    const auto write = [&](size_t i) {
        const EncodedSound sound = std::move(sounds[i]);
        if (!names[i]) {
            NoteRefusedName(job, source, entries[i], "is not a plain file name");
        } else {
            NoteSound(job, source, entries[i], sound);
            if (!WriteFile(job, JoinPath(folder, names[i]->c_str()), sound.mp3)) return false;
        }
        job.progress.AddDone();
        return true;
    };
    job.pool.Run(entries.size(), convert, write, EntryCosts(source.directory));
}

void WriteMp3Archive(JobContext& job, const PacSource& source, const std::string& output, const AudioTarget& target) {
    const auto& entries = source.directory.entries;
    std::vector<std::optional<std::string>> names;
    uint32_t kept = 0;
    for (const PacEntry& entry : entries) {
        auto name = Mp3EntryName(entry.name);
        if (name && name->size() >= kMlzNameSize) name.reset();
        kept += name ? 1 : 0;
        names.push_back(std::move(name));
    }
    MlzWriter writer(job.files);
    if (!writer.Create(output.c_str(), kept)) return job.WriteFailed(output, writer.LastError());
    std::vector<EncodedSound> sounds(entries.size());
    const auto convert = [&](size_t i, EntryWorker& worker) {
        job.progress.SetEntryName(entries[i].name);
        if (!names[i]) return;
        sounds[i] = EntryMp3(job, source, entries[i], target, worker);
    };
    uint32_t index = 0;
    bool written = true;
    const auto write = [&](size_t i) {
        const EncodedSound sound = std::move(sounds[i]);
        if (!names[i]) {
            NoteRefusedName(job, source, entries[i], "is not a plain file name of at most 63 bytes");
        } else {
            NoteSound(job, source, entries[i], sound);
            // Unfinished, the archive is discarded rather than left half written.
            if (!writer.AddEntry(index++, names[i]->c_str(), sound.mp3, kMlzMethodStored)) {
                job.WriteFailed(output + ": " + names[i]->c_str(), writer.LastError());
                return written = false;
            }
        }
        job.progress.AddDone();
        return true;
    };
    job.pool.Run(entries.size(), convert, write, EntryCosts(source.directory));
    if (written && !writer.Finish()) job.WriteFailed(output, writer.LastError());
}

}  // namespace vn
