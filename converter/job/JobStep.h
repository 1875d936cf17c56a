#pragma once
// The thirteen steps of a conversion as one table: which source archive,
// which output, when the step runs, and the function that does it.

#include <memory>
#include <span>
#include <string>

#include "converter/job/JobContext.h"

namespace vn {

enum class StepGroup { Always, PicturesAndScript, Music, Voices };

// The step's entries for the job's pool; output: the Shift-JIS path of the
// step's archive or folder (empty for step 1).
using StepFunction = std::unique_ptr<EntryBatch> (*)(JobContext& job, PacSource source, std::string output);

struct JobStep {
    int number;
    const char* source;  // the .pac file in the source folder
    const char* output;  // under data; empty when the step writes nothing
    const char* what;    // what is not converted when the source is missing; null: optional
    bool vgaName;        // output gets "_vga" before ".mlz" at 100 percent and more
    // Its conversions use what the steps before it keep: those are written
    // before it opens. Other steps start while the ones before are written.
    bool afterEarlier;
    StepGroup runsWhen;
    StepFunction entries;
};

std::span<const JobStep> JobSteps();

bool StepRuns(const JobStep& step, const JobSettings& settings);

// The output name under data: "bg.mlz" or, for 640*480, "bg_vga.mlz".
std::string StepOutputName(const JobStep& step, int scalePercent);

}  // namespace vn
