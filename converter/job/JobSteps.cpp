/*
 * The fixed table of the conversion's steps, the check whether a step runs under the chosen
 * settings, and the derivation of each step's output name under data.
 */
#include "converter/job/JobStep.h"

#include "converter/job/steps/Steps.h"

namespace vn {
namespace {

// The order matters: the override list (1) before the script (2), the
// tables (3) before the pictures that use them (4 to 6).
constexpr JobStep kSteps[] = {
    {1, "Update.pac", "", nullptr, false, false, StepGroup::Always, UpdateEntries},
    {2, "Script.pac", "Script.mlz", "the script", false, true, StepGroup::PicturesAndScript, ScriptEntries},
    {3, "Table.pac", "Table.mlz", "the tables", false, false, StepGroup::PicturesAndScript, TableEntries},
    {4, "BG.pac", "bg.mlz", "backgrounds", true, true, StepGroup::PicturesAndScript, BgEntries},
    {5, "Stand.pac", "Stand.mlz", "standing pictures", true, false, StepGroup::PicturesAndScript, StandEntries},
    {6, "Visual.pac", "Visual.mlz", "event pictures", true, false, StepGroup::PicturesAndScript, VisualEntries},
    {7, "Face.pac", "Face.mlz", "faces", true, false, StepGroup::PicturesAndScript, FaceEntries},
    {8, "Thumbnail.pac", "Thumbnail.mlz", "thumbnails", true, false, StepGroup::PicturesAndScript, ThumbnailEntries},
    {9, "System.pac", "System.mlz", "system pictures", true, false, StepGroup::PicturesAndScript, SystemEntries},
    {10, "BGM.pac", "bgm", "music", false, false, StepGroup::Music, BgmEntries},
    {11, "SE.pac", "se", "sound effects", false, false, StepGroup::Music, SeEntries},
    {12, "SystemVoice.pac", "sys", "system voices", false, false, StepGroup::Music, SystemVoiceEntries},
    {13, "Voice.pac", "voice.mlz", "voices", false, false, StepGroup::Voices, VoiceEntries},
};

}  // namespace

std::span<const JobStep> JobSteps() { return kSteps; }

bool StepRuns(const JobStep& step, const JobSettings& s) {
    switch (step.runsWhen) {
        // Step 1 runs whatever is chosen; every other step follows its convert flag.
        case StepGroup::Always: return true;
        case StepGroup::PicturesAndScript: return s.convertPictures;
        case StepGroup::Music: return s.convertMusic;
        case StepGroup::Voices: return s.convertVoices;
    }
    // Reached only for a value outside the enum.
    return false;
}

std::string StepOutputName(const JobStep& step, int scalePercent) {
    std::string name = step.output;
    // The suffix goes four characters before the end, in front of ".mlz": "bg.mlz" becomes
    // "bg_vga.mlz" at 100 percent and stays "bg.mlz" at 50.
    if (step.vgaName && scalePercent >= 100) name.insert(name.size() - 4, "_vga");
    return name;
}

}  // namespace vn
