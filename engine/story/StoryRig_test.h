/*
 * Builds a throwaway program folder under the temp directory and wires one Story to a headless
 * platform, graphics, archives, mixer and music player. Script sources are assembled with the
 * vnscript tool into data/Script.mlz, and table bytes go into data/Table.mlz. StoryRig owns every
 * collaborator and hands the story references to them. Its own key counters reach the story
 * through the Keys and Input lambdas, so a test sets a field such as countC or skipping and the
 * next Frame sees it. Tests construct a rig, write scripts with Start or WriteScripts (tables with
 * WriteTables), then step with Frame.
 */
#pragma once
// The story alone, as GameSystem builds it, over a program folder made for
// the test: scripts written in the script language and assembled with the
// vnscript tool, put into data/Script.mlz; tables into data/Table.mlz.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/graphics/Graphics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/story/Story.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/script/OpcodeTable.h"
#include "host/HostFileSystem.h"

namespace vn::test {

// The headless driver with its log kept for the test.
class LoggingPlatform : public HeadlessPlatform {
public:
    explicit LoggingPlatform(const std::string& programFolder)
        : HeadlessPlatform(Sigmarion3Profile(), programFolder, {}) {}
    // Every log line is kept in `lines`, so a test can check what the story reported, such as
    // RestoreSlot's line about an unreadable script.
    void Log(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty vector, because the iterators meet at once.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Script source through the vnscript tool; a source that does not
// assemble fails the test.
inline std::vector<uint8_t> Assemble(const std::filesystem::path& folder, const std::string& source) {
    const auto in = folder / "source.vns", out = folder / "compiled.bin";
    std::ofstream(in, std::ios::binary) << source;
    // The old output is removed first, so a failed assembly reads back nothing instead of the
    // bytes of an earlier call in the same folder.
    std::filesystem::remove(out);
    const std::string command = std::string(VN_VNSCRIPT) + " asm " + in.string() + " " + out.string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status, decoded with the POSIX macros: a tool that exits non-zero
    // or is killed fails the test and prints the source. EXPECT, not ASSERT, lets the function go
    // on and return whatever output exists.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << source;
    return ReadBytes(out);
}

// Entries (Shift-JIS names) into an archive at a host path.
inline void WriteArchive(const std::filesystem::path& path,
                         const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    HostFileSystem files;
    MlzWriter writer(files);
    // The writer takes the program's internal path form, which InternalPath gives for the host
    // path.
    const std::string internal = *InternalPath(path.string());
    // ASSERT in a void helper returns from the helper only; the calling test carries on with its
    // failure recorded.
    ASSERT_TRUE(writer.Create(internal.c_str(), static_cast<uint32_t>(entries.size())));
    for (uint32_t i = 0; i < entries.size(); ++i)
        ASSERT_TRUE(writer.AddEntry(i, entries[i].first.c_str(), entries[i].second, 1));
    ASSERT_TRUE(writer.Finish()) << writer.LastError();
}

// Records of one info table, each given as its bytes' start.
template <class Record>
std::vector<uint8_t> TableOf(const std::vector<Record>& records) {
    // The buffer is zero-filled, and record i is written into its own kSize window: with kSize 16,
    // three records give 48 bytes, and record 2 fills bytes 32 to 47.
    std::vector<uint8_t> bytes(records.size() * Record::kSize, 0);
    for (size_t i = 0; i < records.size(); ++i)
        WriteRecord(std::span<uint8_t>(bytes).subspan(i * Record::kSize, Record::kSize), records[i]);
    return bytes;
}

class StoryRig {
public:
    using Scripts = std::vector<std::pair<std::string, std::string>>;  // name, source

    // Each collaborator takes references to the ones built before it, so the construction order
    // below must stay: screen before graphics, platform before all others, and the story last.
    StoryRig() {
        // The process id and the test name keep parallel processes and separate tests out of each
        // other's folders. remove_all clears what an interrupted earlier run of the same test left
        // behind.
        dir =
            std::filesystem::temp_directory_path() / ("vn_story_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        // The folder string ends in a backslash, so names appended to it form paths in the
        // internal form.
        folder = *InternalPath(dir.string()) + "\\";
        platform = std::make_unique<LoggingPlatform>(folder);
        tick = std::make_unique<GameTick>(*platform);
        screen.Init(320, 240);
        graphics = std::make_unique<Graphics>(*platform, screen, *tick);
        archives = std::make_unique<ArchiveSet>(platform->Files(), folder, 320);
        mixer = std::make_unique<SoundMixer>(
            decoder, platform->Files(),
            SoundClock{[this] { return platform->Tick(); }, [this](uint32_t ms) { platform->Sleep(ms); }});
        mixer->Open(nullptr);
        bgm = std::make_unique<BgmPlayer>(*mixer, [this] { return platform->Tick(); });
        // Story holds references to rig members, including the plain fields gameMode, modeStep,
        // fatalFlags and settings. The story writes these and tests read them back directly.
        story = std::make_unique<Story>(StoryLinks{*platform, *graphics, *archives, settings, *tick, *mixer, *bgm,
                                                   gameMode, modeStep, fatalFlags, [this] { return Keys(); },
                                                   [this] { return Input(); }});
    }
    ~StoryRig() {
        // The story is released before its temp folder is deleted.
        story.reset();
        std::filesystem::remove_all(dir);
    }

    EffectKeys Keys() {
        // The last field is true whenever the EFFECT_USE setting is non-zero, so tests switch
        // effects through settings.
        return {countLeft, countRight, countC, tapped, skipping, settings.Get(Setting::EFFECT_USE) != 0};
    }
    MessageKeys Input() {
        // The braces fill MessageKeys in its member order, so this list must follow that struct's
        // layout.
        return {countUp, countDown, countLeft, countRight, countStart, countC, countA, tapped, penX, penY, skipping};
    }

    void WriteScripts(const Scripts& scripts) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (const auto& [name, source] : scripts) entries.emplace_back(name, Assemble(dir, source));
        // Script.mlz is rewritten as a whole, so every call replaces all earlier scripts.
        WriteArchive(dir / "data" / "Script.mlz", entries);
    }
    void WriteTables(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& tables) {
        WriteArchive(dir / "data" / "Table.mlz", tables);
        // The story rereads its tables at once, so a table written here is in effect for the next
        // Frame.
        story->LoadTables();
    }
    // Scripts written and the first one begun.
    bool Start(const Scripts& scripts) {
        WriteScripts(scripts);
        // The list must hold at least one script, because front() of an empty list is undefined.
        return story->Begin(scripts.front().first);
    }
    // One frame of 16 ms with the story mode's step.
    void Frame() {
        // The 16 ms sleep comes before the step, so time-based waits see 16 ms pass on each frame,
        // and ten frames after a wait's first run amount to 144 ms.
        platform->Sleep(16);
        graphics->BeginFrame();
        // The story runs only in script mode; once it has gone to the title or another mode,
        // frames still draw but no script runs.
        if (gameMode == Story::kModeScript) story->StoryStep();
        graphics->Update();
        graphics->EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    ScriptMachine& Machine() { return story->machine; }
    // The code offset of the nth instruction of a name ("Name.k" for a
    // shared one) in the loaded script.
    uint32_t At(const char* name, int nth = 0) {
        // At walks the decoded instructions from offset 0 and matches the one opcode number of the
        // named variant. Because of the &&, nth is counted down only on a match, so At("Message",
        // 2) gives the offset of the third Message. When the walk ends without the nth match, the
        // test fails and 0 comes back.
        const auto op = OpcodeTable::FindName(name);
        EXPECT_TRUE(op) << name;
        const ScriptFile* file = story->machine.File();
        size_t at = 0;
        while (const auto in = file->Decode(at)) {
            if (in->opcode == op->info->opcodes[op->variant] && nth-- == 0) return static_cast<uint32_t>(at);
            at += in->Size();
        }
        ADD_FAILURE() << name << " not in the script";
        return 0;
    }
    int32_t Word(uint32_t i) { return *story->machine.Word(i); }

    std::filesystem::path dir;
    std::string folder;  // Shift-JIS program folder
    std::unique_ptr<LoggingPlatform> platform;
    std::unique_ptr<GameTick> tick;
    Screen screen;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<ArchiveSet> archives;
    Settings settings;
    Mp3Decoder decoder;
    std::unique_ptr<SoundMixer> mixer;
    std::unique_ptr<BgmPlayer> bgm;
    int gameMode = 0;
    int modeStep = 0;
    uint32_t fatalFlags = 0;
    // Key counters the story reads each frame through Keys and Input. A test sets one before a
    // Frame; countC = 1 ends a WaitTicks wait, and the story sets it back to 0.
    int32_t countLeft = 0, countRight = 0, countC = 0, tapped = 0;
    int32_t countUp = 0, countDown = 0, countStart = 0, countA = 0, penX = 0, penY = 0;
    bool skipping = false;
    std::unique_ptr<Story> story;
};

}  // namespace vn::test
