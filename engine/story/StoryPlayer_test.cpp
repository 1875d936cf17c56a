// The story through the headless player, as a user runs it: scripts
// assembled with vnscript, begun with --start-script, watched through the
// state dump and --trace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "engine/story/StoryRig_test.h"
#include "formats/info/InfoTables.h"
#include "formats/rbp/RbpWriter.h"
#include "host/Cp932.h"

namespace vn::test {
namespace {

// Command prefix for the player under test; Play appends the headless flags and each test's own
// arguments to it.
constexpr const char* kPlayer = VN_PLAYER_SIGMARION3;

// The bytes become the string unchanged, so Shift-JIS or UTF-8 text passes through with no
// conversion.
std::string ReadText(const std::filesystem::path& p) {
    const auto bytes = ReadBytes(p);
    return {bytes.begin(), bytes.end()};
}

// std::system returns a wait status, not the exit code; a run that did not exit normally, such as
// one killed by a signal, gives -1, so it never passes a check for 0.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits the trace into lines, then each line on tabs; getline drops a trailing empty field, so
// "a\t" gives one field.
std::vector<std::vector<std::string>> TraceLines(const std::filesystem::path& p) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(ReadText(p));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

class StoryPlayer : public ::testing::Test {
protected:
    // The process id and test name keep concurrent runs and tests apart, and remove_all clears
    // anything left by an earlier run with the same pid and name.
    void SetUp() override {
        root =
            std::filesystem::temp_directory_path() / ("vn_story_player_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        // Effects off: the fades end on their first frame.
        std::ofstream(root / "varnek.cfg", std::ios::binary) << "[MESSAGE_CONFIG]\r\nEFFECT_USE=0\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Scripts named in UTF-8, stored under their Shift-JIS names.
    void Scripts(const std::vector<std::pair<std::string, std::string>>& scripts) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (const auto& [name, source] : scripts) entries.emplace_back(*Utf8ToCp932(name), Assemble(root, source));
        // All scripts go into one archive, so a test names every script it needs in a single call.
        WriteArchive(root / "data" / "Script.mlz", entries);
    }
    // The player's stderr goes to err.txt so failing assertions can print it.
    int Play(const std::string& args) {
        return RunCommand(std::string(kPlayer) + " --headless --root " + root.string() + " " + args + " 2>" +
                          (root / "err.txt").string());
    }

    std::filesystem::path root;
};

// A script with no branches: a speaker name, variable 20 set to 3, a stand, a text, a fade and an
// eye catch, then Yield.
const char* const kLinear =
    "    speaker 1 \"アーレン\"\n"
    "    SetValue(20, 3)\n"
    "    ShowStand.1(2, 0)\n"
    "    PushText \"光る森\"\n"
    "    FadeInBlack.1 0\n"
    "    EyeCatch(-1, -1, 4, 1)\n"
    "    Yield\n";

// The dump after frame 2 is taken while the script is stopped at Yield, with the eye catch's
// operands still on the stack.
TEST_F(StoryPlayer, StartScriptBeginsTheStoryAndTheDumpShowsIt) {
    Scripts({{"共通01.bin", kLinear}});
    ASSERT_EQ(Play("--start-script 共通01.bin --frames 3 --dump-at 2:" + (root / "2.json").string()), 0)
        << ReadText(root / "err.txt");
    const auto dump = nlohmann::json::parse(ReadText(root / "2.json"));
    const nlohmann::json& story = dump["story"];
    EXPECT_EQ(dump["gameMode"], 99);
    EXPECT_EQ(dump["gameModeName"], "script");
    EXPECT_EQ(story["script"], "共通01.bin");
    EXPECT_EQ(story["variables"][20], 3);
    EXPECT_EQ(story["variables"][50], 4);
    EXPECT_EQ(story["speakerNames"]["1"], "アーレン");
    EXPECT_EQ(story["stack"]["count"], 4);  // the eye catch's operands
    EXPECT_EQ(story["stack"]["records"][0]["value"], -1);
    for (const char* key : {"pc", "opcode", "waitFrames", "conditionFlag", "currentIndex", "sceneFlags", "markFlags",
                            "visual", "stands", "face", "tint", "darkOverlay", "effect", "messageSide", "stopped"}) {
        EXPECT_TRUE(story.contains(key)) << key;
    }
    // The flag and variable arrays are dumped at full size, not only the entries the script
    // touched.
    EXPECT_EQ(story["sceneFlags"].size(), 36u);
    EXPECT_EQ(story["markFlags"].size(), 64u);
    EXPECT_EQ(story["variables"].size(), 54u);
}

TEST_F(StoryPlayer, TheTraceNamesWhatTheDisassemblerNames) {
    Scripts({{"共通01.bin", kLinear}});
    ASSERT_EQ(Play("--start-script 共通01.bin --frames 4 --trace " + (root / "trace.txt").string()), 0)
        << ReadText(root / "err.txt");
    // The instructions as vnscript prints them, in order.
    const std::string compiled = (root / "compiled.bin").string();
    // Disassembles the assembled script into dis.txt to serve as the reference list of names.
    ASSERT_EQ(RunCommand(std::string(VN_VNSCRIPT) + " dis " + compiled + " >" + (root / "dis.txt").string()), 0);
    std::vector<std::string> names;
    std::istringstream dis(ReadText(root / "dis.txt"));
    for (std::string line; std::getline(dis, line);) {
        // Instruction lines are indented four spaces; the name runs from column 4 to the next
        // space, and a line like "    Yield" with no space gives npos, so substr takes the rest of
        // the line.
        if (line.rfind("    ", 0) == 0) names.push_back(line.substr(4, line.find(' ', 4) - 4));
    }
    const auto trace = TraceLines(root / "trace.txt");
    // The trace has one line per executed instruction, so the counts match only if the whole
    // script ran within the four frames.
    ASSERT_EQ(trace.size(), names.size());
    for (size_t i = 0; i < trace.size(); ++i) {
        // Fields used: 0 is the frame, 1 the script, 3 the instruction name, and 5 the text
        // operand when present.
        ASSERT_GE(trace[i].size(), 5u);
        EXPECT_EQ(trace[i][1], "共通01.bin");
        EXPECT_EQ(trace[i][3], names[i]) << i;
    }
    // Frame 1 runs everything up to the fade, which ends the frame; the rest is frame 2.
    EXPECT_EQ(trace.front()[0], "1");
    EXPECT_EQ(trace.back()[0], "2");
    // The PushText line must carry its string in field 5, shown in UTF-8 as the script wrote it.
    bool text = false;
    for (const auto& fields : trace) {
        if (fields[3] == "PushText" && fields.size() == 6 && fields[5] == "光る森") text = true;
    }
    EXPECT_TRUE(text);
}

// Opcode 1071 is unknown to the player; variable 21 staying 0 and pc equal to the stop offset show
// nothing after it ran.
TEST_F(StoryPlayer, AnUnknownOpcodeStopsTheStoryWhereTheDumpSaysSo) {
    Scripts({{"a.bin", "SetValue(20, 1)\nop 1071 5\nSetValue(21, 1)\n"}});
    ASSERT_EQ(Play("--start-script a.bin --frames 5 --dump-state " + (root / "end.json").string()), 0);
    const auto story = nlohmann::json::parse(ReadText(root / "end.json"))["story"];
    EXPECT_EQ(story["stopped"]["opcode"], 1071);
    EXPECT_EQ(story["stopped"]["offset"], 24);
    EXPECT_EQ(story["pc"], 24);
    EXPECT_EQ(story["waitFrames"], 5);
    EXPECT_EQ(story["variables"][21], 0);
}

// A missing start script still exits 0; the mode stays at the title, one fault is counted and
// stderr names the script.
TEST_F(StoryPlayer, AnUnreadableStartScriptLeavesTheGameAtTheTitle) {
    Scripts({{"a.bin", "Yield\n"}});
    ASSERT_EQ(Play("--start-script nothing.bin --frames 2 --dump-state " + (root / "end.json").string()), 0);
    const auto dump = nlohmann::json::parse(ReadText(root / "end.json"));
    EXPECT_EQ(dump["gameMode"], 0);
    EXPECT_EQ(dump["story"]["faults"]["unreadableScript"], 1);
    EXPECT_NE(ReadText(root / "err.txt").find("nothing.bin: "), std::string::npos);
}

// The visual's sprite in a dump: its tone, or -1 when it is not shown.
int VisualTone(const nlohmann::json& dump) {
    for (const auto& sprite : dump["graphics"]["sprites"]) {
        if (sprite["slot"] == 28) return sprite["tone"];
    }
    return -1;
}

TEST_F(StoryPlayer, KeyDTurnsTheFreeDisplayOnTheShownVisual) {
    // One visual of the free-display list, as bg.mlz and VisualInfo hold it.
    const auto picture = Bitmap::Create(320, 240, 24);
    ASSERT_TRUE(picture);
    WriteArchive(root / "data" / "bg.mlz", {{"arlen_cg07.rbp", *RbpFromPicture(*picture, 0, 0, 0)}});
    VisualRecord visual;
    // The table names the picture with .bmp while bg.mlz holds the .rbp file; the dump reports the
    // table's name.
    std::strcpy(visual.baseName, "arlen_cg07.bmp");
    WriteArchive(root / "data" / "Table.mlz", {{"VisualInfo.DAT", TableOf(std::vector<VisualRecord>{visual})}});
    Scripts({{"a.bin", "ShowVisual(0)\nWaitTicks16(1000)\n"}});
    // Opening the file again truncates it, so the effects line written in SetUp is gone for this
    // test.
    std::ofstream(root / "varnek.cfg", std::ios::binary) << "[KEY_CONFIG]\r\nKEY_D=44\r\n";
    // D is pressed in frames 3 and 6, and the dumps at frames 2, 4 and 7 fall before, between and
    // after the presses.
    std::ofstream(root / "events.txt") << "3 key D\n6 key D\n";
    std::string dumps;
    // For frame 2 this appends " --dump-at 2:<root>/d2".
    for (int frame : {2, 4, 7})
        dumps += " --dump-at " + std::to_string(frame) + ":" + (root / "d").string() + std::to_string(frame);
    ASSERT_EQ(Play("--start-script a.bin --events " + (root / "events.txt").string() + " --frames 8" + dumps), 0)
        << ReadText(root / "err.txt");
    // Each press steps DISP_FREE_MODE from 0 to 1 to 2; variable 49 becomes 1 on the first press,
    // and the visual's tone drops from 256 to 64 to 0.
    const struct { int frame, mode, mask, tone; } expected[] = {{2, 0, 0, 256}, {4, 1, 1, 64}, {7, 2, 1, 0}};
    for (const auto& e : expected) {
        const auto dump = nlohmann::json::parse(ReadText(root / ("d" + std::to_string(e.frame))));
        EXPECT_EQ(dump["story"]["visualName"], "arlen_cg07.bmp") << e.frame;
        EXPECT_EQ(dump["settings"]["DISP_FREE_MODE"], e.mode) << e.frame;
        EXPECT_EQ(dump["story"]["variables"][49], e.mask) << e.frame;
        EXPECT_EQ(VisualTone(dump), e.tone) << e.frame;
    }
}

}  // namespace
}  // namespace vn::test
