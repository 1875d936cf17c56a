#pragma once
// The converter dialog's logic, apart from any window system: its settings,
// the checks before a job, the job's start and the 100 ms progress poll.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "converter/dialog/DialogView.h"
#include "converter/job/ConvertJob.h"

namespace vn {

struct DialogServices {
    FileSystem& files;
    JobLog& log;
    std::function<std::string()> gameFolderLookup;  // host path from the registry, or empty
    std::function<std::string()> encoderVersion;    // empty when the encoder is missing
    std::string outputFolder;                       // host path: where the tree goes unless named

    FolderOps* folders = nullptr;  // staged writes and the movie folder
};

struct DialogState {
    std::string gameFolder;    // Shift-JIS, without a trailing backslash
    std::string outputFolder;  // Shift-JIS
    int musicBitrate = 3;      // "64/32kbit"
    int musicRate = 0;         // 22.05 kHz
    int voiceBitrate = 3;      // "32kbit"
    int voiceRate = 0;
    int screenSize = 0;  // "320*240"
    int quality = 0;     // "最高画質"
    bool stereo = true;
    bool encoderAvailable = false;
    // Only the command line sets these; the window has no control for them.
    int workers = 0;  // entries converted side by side; 0: one per processor
    bool fastCompression = false;
};

// What the last job did, kept after it is deleted.
struct JobOutcome {
    uint32_t done = 0, total = 0, skipped = 0, writeFailures = 0;
    JobReport report;
    std::string outputFolder;  // UTF-8, where the data tree went
    double seconds = 0;
    std::string profile;  // where the time went, as a table
};

enum class StartResult { Ignored, EncoderMissing, NotGameFolder, Ready, Started, Failed };

class ConverterDialog {
public:
    ConverterDialog(DialogView& view, DialogServices services);
    ~ConverterDialog();

    void OnInitDialog();
    void OnBrowse();
    StartResult OnStart();
    // The checks of OnStart without their warnings: Ready when it would start.
    StartResult CheckStart() const;
    // Returns whether a job still exists afterwards.
    bool OnTimer();
    void OnSelectionChange(int id, int index);
    void OnStereoToggled();

    // For the command line: the same fields the controls set. False when a
    // folder has no Shift-JIS form or is longer than 1 KB.
    bool SetGameFolder(const std::string& hostPath);
    bool SetOutputFolder(const std::string& hostPath);
    void SetStereo(bool on);
    void SetWorkers(int workers) { state_.workers = workers; }
    void SetFastCompression(bool on) { state_.fastCompression = on; }

    const DialogState& State() const { return state_; }
    const ConvertJob* Job() const { return job_.get(); }
    const JobOutcome& LastOutcome() const { return outcome_; }

private:
    void ShowSettings();
    JobSettings MakeJobSettings();

    DialogView& view_;
    DialogServices services_;
    DialogState state_;
    std::unique_ptr<ConvertJob> job_;
    std::chrono::steady_clock::time_point started_;
    JobOutcome outcome_;
};

// "1234 entries converted, 2 left out (BG.pac:a.bmp, SE.pac:b.wav), 1 archive
// not converted (Voice.pac), 12.3 s, into /home/me/data".
std::string OutcomeSummary(const JobOutcome& outcome);

// Makes a folder (Shift-JIS, backslashes) and every missing folder above it;
// false when the last one is not a folder afterwards.
bool CreateFolderAndParents(FileSystem& files, const std::string& folder);

// One line per problem of the job (the write failure, each archive not
// converted, each entry left out), at most `limit` lines and a count of the rest.
std::vector<std::string> OutcomeProblems(const JobOutcome& outcome, size_t limit);

// "変換データ数：done / total (name)"; the name converted from Shift-JIS.
std::string ProgressLine(const JobProgress& progress);

}  // namespace vn
