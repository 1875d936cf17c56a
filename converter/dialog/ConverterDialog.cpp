/*
 * Holds the converter dialog's state and drives one conversion job through a DialogView.
 * OnInitDialog resets the state, fills the folders from the services, shows the settings and
 * starts the poll timer. List and check events then update DialogState. OnStart checks the folder,
 * the encoder and the game's executable, makes the output folder and starts a ConvertJob built
 * from the state and the view's check boxes. OnTimer shows progress until the job finishes, then
 * records a JobOutcome and deletes the job, which re-enables Start. The free functions turn
 * progress and outcomes into text and make folders level by level.
 */
#include "converter/dialog/ConverterDialog.h"

#include <algorithm>
#include <cstdio>

#include "converter/dialog/DialogLayout.h"
#include "formats/text/ShiftJis.h"
#include "host/Cp932.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

// Folders longer than this many bytes, counted after trailing backslashes are removed, are refused
// by ToFolder.
constexpr size_t kFolderLimit = 1023;  // the dialog's 1 KB folder fields

// Pairs a list control with the DialogState field it sets, so one table drives both showing and
// storing the selections.
struct ListField {
    int id;
    int DialogState::*field;
};

constexpr ListField kLists[] = {
    {kIdMusicBitrate, &DialogState::musicBitrate}, {kIdMusicRate, &DialogState::musicRate},
    {kIdVoiceBitrate, &DialogState::voiceBitrate}, {kIdVoiceRate, &DialogState::voiceRate},
    {kIdScreenSize, &DialogState::screenSize},     {kIdQuality, &DialogState::quality},
};

// None when InternalPath finds no internal form. Trailing backslashes are stripped but a lone root
// backslash is kept, so "/games/LG/" ends as "\games\LG".
std::optional<std::string> ToFolder(const std::string& hostPath) {
    auto path = InternalPath(hostPath);
    if (!path) return std::nullopt;
    while (path->size() > 1 && path->back() == '\\') path->pop_back();
    if (path->size() > kFolderLimit) return std::nullopt;
    return path;
}

}  // namespace

// The entry name is stored in Shift-JIS and converted lossily, so an unconvertible byte cannot
// stop the line from being shown.
std::string ProgressLine(const JobProgress& progress) {
    return std::string(DialogTexts::kProgress) + std::to_string(progress.Done()) + " / " +
           std::to_string(progress.Total()) + " (" + Cp932ToUtf8Lossy(progress.EntryName()) + ")";
}

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

}  // namespace

std::string OutcomeSummary(const JobOutcome& o) {
    const JobReport& r = o.report;
    // Entries left out were still counted as done, so they are subtracted, clamped at zero by min:
    // done 12 with two left out gives 10.
    std::string line = std::to_string(o.done - std::min<size_t>(o.done, r.leftOut.size())) + " entries converted";
    if (!r.leftOut.empty()) line += ", " + std::to_string(r.leftOut.size()) + " left out (" + Joined(r.leftOut) + ")";
    if (!r.missing.empty()) {
        // One archive takes the singular word and any other count the plural.
        line += ", " + std::to_string(r.missing.size()) + (r.missing.size() == 1 ? " archive" : " archives") +
                " not converted (" + Joined(r.missing) + ")";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.1f s", o.seconds);
    // A non-empty failure means the job stopped early, so the folder is introduced as "stopped,
    // in" instead of "into".
    return line + seconds + (r.failure.empty() ? ", into " : ", stopped, in ") + o.outputFolder;
}

bool CreateFolderAndParents(FileSystem& files, const std::string& folder) {
    // Each backslash that is not the second byte of a character ends a folder
    // above the last one.
    for (size_t i = 0; i < folder.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(folder[i]))) {
            // Skips the trail byte, so a second byte that happens to equal a backslash is never
            // split on.
            ++i;
        } else if (folder[i] == '\\' && i > 0) {
            // The result is ignored because a parent that already exists fails to be created; only
            // the final CreateFolder decides the return value. The i > 0 test keeps a leading
            // backslash from yielding an empty name.
            files.CreateFolder(folder.substr(0, i).c_str());
        }
    }
    return files.CreateFolder(folder.c_str());
}

// Failure first, then missing archives, then entries left out. Four problems with limit 2 keep the
// first two and add "and 2 more".
std::vector<std::string> OutcomeProblems(const JobOutcome& o, size_t limit) {
    std::vector<std::string> all;
    if (!o.report.failure.empty()) all.push_back(o.report.failure);
    for (const std::string& archive : o.report.missing) all.push_back(archive + ": not converted");
    for (const std::string& entry : o.report.leftOut) all.push_back(entry + ": left out");
    if (all.size() <= limit) return all;
    const size_t rest = all.size() - limit;
    all.resize(limit);
    all.push_back("and " + std::to_string(rest) + " more");
    return all;
}

ConverterDialog::ConverterDialog(DialogView& view, DialogServices services)
    : view_(view), services_(std::move(services)) {}

ConverterDialog::~ConverterDialog() = default;  // a running job is waited for by its own destructor

void ConverterDialog::ShowSettings() {
    // Each list shows the index held in its DialogState field.
    for (const ListField& list : kLists) view_.SetSelection(list.id, state_.*list.field);
    view_.SetCheck(kIdStereo, state_.stereo);
    view_.SetText(kIdProgress, "");
    view_.SetText(kIdFolder, DisplayPath(state_.gameFolder));
    // The output is shown with "data" appended, the folder the converted tree goes into.
    view_.SetText(kIdOutput, DisplayPath(JoinPath(state_.outputFolder, "data")));
}

void ConverterDialog::OnInitDialog() {
    // Resets to the defaults, so settings from an earlier init do not carry over.
    state_ = DialogState{};
    // The output folder stays empty when the service's host path has no internal form or is too
    // long.
    if (auto out = ToFolder(services_.outputFolder)) state_.outputFolder = *out;
    const std::string found = services_.gameFolderLookup ? services_.gameFolderLookup() : "";
    // A lookup that is missing, empty or unconvertible leaves the game folder empty, which makes a
    // later start Ignored.
    if (!found.empty()) SetGameFolder(found);
    ShowSettings();
    // These boxes are not in DialogState; MakeJobSettings reads them back from the view when a job
    // starts.
    for (int id : {kIdPictures, kIdMusic, kIdVoices}) view_.SetCheck(id, true);
    const std::string version = services_.encoderVersion ? services_.encoderVersion() : "";
    view_.SetText(kIdEncoder, std::string(DialogTexts::kEncoderLabel) + version);
    // An empty version string is what marks the encoder as missing.
    state_.encoderAvailable = !version.empty();
    view_.StartTimer(kTimerId, kTimerPeriodMs);
}

void ConverterDialog::OnBrowse() {
    if (auto picked = view_.BrowseFolder(std::string(DialogTexts::kBrowseTitle))) SetGameFolder(*picked);
}

bool ConverterDialog::SetGameFolder(const std::string& hostPath) {
    auto folder = ToFolder(hostPath);
    if (!folder) return false;
    state_.gameFolder = *folder;
    view_.SetText(kIdFolder, DisplayPath(state_.gameFolder));
    return true;
}

bool ConverterDialog::SetOutputFolder(const std::string& hostPath) {
    auto folder = ToFolder(hostPath);
    if (!folder) return false;
    state_.outputFolder = *folder;
    view_.SetText(kIdOutput, DisplayPath(JoinPath(state_.outputFolder, "data")));
    return true;
}

void ConverterDialog::SetStereo(bool on) {
    state_.stereo = on;
    view_.SetCheck(kIdStereo, on);
}

void ConverterDialog::OnSelectionChange(int id, int index) {
    const ControlSpec* spec = FindControl(id);
    // Ignores ids with no control spec and indices outside the control's item list, such as 13 for
    // the 13-item bitrate list or -1.
    if (!spec || index < 0 || index >= static_cast<int>(spec->items.size())) return;
    for (const ListField& list : kLists) {
        if (list.id != id) continue;
        // Stores the index and shows it in the control, for a control id found in kLists.
        state_.*list.field = index;
        view_.SetSelection(id, index);
    }
}

// Flips the stored flag without touching the view, unlike SetStereo, which also sets the check.
void ConverterDialog::OnStereoToggled() { state_.stereo = !state_.stereo; }

JobSettings ConverterDialog::MakeJobSettings() {
    JobSettings s;
    s.sourceFolder = state_.gameFolder;
    s.outputFolder = state_.outputFolder;
    // Screen size index 1 gives full scale; any other index gives half.
    s.scalePercent = state_.screenSize == 1 ? 100 : 50;
    s.qualityIndex = state_.quality;
    s.musicBitrateIndex = state_.musicBitrate;
    s.musicRateIndex = state_.musicRate;
    s.musicStereo = state_.stereo;
    s.voiceBitrateIndex = state_.voiceBitrate;
    s.voiceRateIndex = state_.voiceRate;
    // Voices are always converted in mono, whatever the stereo box says.
    s.voiceStereo = false;
    s.convertPictures = view_.IsChecked(kIdPictures);
    s.convertMusic = view_.IsChecked(kIdMusic);
    s.convertVoices = view_.IsChecked(kIdVoices);
    s.workers = state_.workers;
    s.fastCompression = state_.fastCompression;
    return s;
}

StartResult ConverterDialog::CheckStart() const {
    // A running job or an empty game folder returns Ignored, for which OnStart shows no warning.
    if (job_ || state_.gameFolder.empty()) return StartResult::Ignored;
    if (!state_.encoderAvailable) return StartResult::EncoderMissing;
    // A folder counts as the game's only when its executable exists there.
    const std::string exe = JoinPath(state_.gameFolder, "LucentGrove.exe");
    if (!services_.files.FileExists(exe.c_str())) return StartResult::NotGameFolder;
    return StartResult::Ready;
}

StartResult ConverterDialog::OnStart() {
    const StartResult check = CheckStart();
    if (check == StartResult::EncoderMissing) {
        view_.Warn(std::string(DialogTexts::kEncoderMissing), std::string(DialogTexts::kEncoderMissingCaption));
    } else if (check == StartResult::NotGameFolder) {
        view_.Warn(std::string(DialogTexts::kNotGameFolder), std::string(DialogTexts::kNotGameFolderCaption));
    }
    if (check != StartResult::Ready) return check;
    // The default output, the per-user folder, may not exist yet; the job
    // makes only the folders inside it (and says so when it cannot).
    CreateFolderAndParents(services_.files, state_.outputFolder);
    job_ = std::make_unique<ConvertJob>(MakeJobSettings(), services_.files, services_.log, services_.folders);
    // Taken before Start, so the reported seconds include starting the job.
    started_ = std::chrono::steady_clock::now();
    // A job that fails to start is deleted at once, so CheckStart does not go on treating it as
    // running.
    if (!job_->Start()) {
        job_.reset();
        return StartResult::Failed;
    }
    // Start stays disabled while the job runs; OnTimer enables it again once the job is gone.
    view_.Enable(kIdStart, false);
    view_.Redraw();
    return StartResult::Started;
}

bool ConverterDialog::OnTimer() {
    if (!job_) return false;
    // Progress is read while the job runs, so the line may show any entry started last.
    if (!job_->Progress().Finished()) {
        view_.SetText(kIdProgress, ProgressLine(job_->Progress()));
        return true;
    }
    view_.SetText(kIdProgress, "");
    // Finished is only a progress flag; Wait lets the job end before its report and profile are
    // read.
    job_->Wait();
    const JobProgress& p = job_->Progress();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
    // Built from the job before the reset below, which deletes the progress, report and settings
    // this reads.
    outcome_ = JobOutcome{p.Done(),        p.Total(),
                          p.Skipped(),     p.WriteFailures(),
                          job_->Report(),  DisplayPath(JoinPath(job_->Settings().outputFolder, "data")),
                          elapsed.count(), FormatProfile(job_->Profile())};
    job_.reset();
    view_.Enable(kIdStart, true);
    view_.Redraw();
    // False tells the caller that no job remains.
    return false;
}

}  // namespace vn
