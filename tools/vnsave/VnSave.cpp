// vnsave: print a save slot or the system data as JSON, and write a slot's
// screen picture as a PNG file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/save/SlotFile.h"
#include "formats/save/SystemData.h"
#include "host/Arguments.h"
#include "host/Cp932.h"
#include "host/Png.h"

namespace vn {
namespace {

// Bigger files are neither slot nor system data (the system data's own
// bound is larger, but a tool need not read more than the game writes).
constexpr std::streamsize kMaxFile = std::streamsize{256} << 20;

// Writes the message to standard error with the "vnsave:" prefix and returns exit status 1, so
// each command can end with "return Fail(...)".
int Fail(const std::string& message) {
    std::fprintf(stderr, "vnsave: %s\n", message.c_str());
    return 1;
}

// Opening with ios::ate puts the read position at the end, so tellg gives the file size at once. A
// file over kMaxFile is rejected before any buffer is allocated. Otherwise the stream seeks back
// to the start and the whole file is read in one call. On failure the function returns false with
// a reason in error, and bytes may already have been resized.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        // When a failed open leaves errno at zero, the message for EIO is reported, not the text
        // for "no error".
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    const std::streamsize size = in.tellg();
    if (size > kMaxFile) {
        error = "larger than any save file";
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) error = "cannot be read";
    return static_cast<bool>(in);
}

// nlohmann::json expects valid UTF-8 when it dumps, so every game text passes through
// Cp932ToUtf8Lossy before it goes into the JSON.
std::string Text(const char* shiftJis) { return Cp932ToUtf8Lossy(shiftJis); }
std::string Text(const std::string& shiftJis) { return Cp932ToUtf8Lossy(shiftJis); }

// Copies each SaveRecord field into a JSON object, grouping related fields into nested objects:
// effect, message, choices, window, chapter date and fade. Texts are converted to UTF-8, and
// numbers and arrays go in unchanged.
nlohmann::json RecordJson(const SaveRecord& r) {
    using nlohmann::json;
    json arguments = json::array();
    // argumentCount comes from the file, so the loop is capped at kSaveArguments. A stored count
    // of 1000 still lists at most kSaveArguments entries, while "argumentCount" below shows the
    // raw 1000.
    for (uint32_t i = 0; i < std::min<uint32_t>(r.argumentCount, kSaveArguments); ++i)
        arguments.push_back(
            {{"kind", r.arguments[i].kind}, {"value", r.arguments[i].value}, {"text", Text(r.arguments[i].text)}});
    json speakers = json::array();
    for (const auto& name : r.speakerNames) speakers.push_back(Text(name.data()));
    json choiceTexts = json::array();
    for (const auto& t : r.choices.texts) choiceTexts.push_back(Text(t.data()));
    json standNames = json::array();
    for (const auto& n : r.standNames) standNames.push_back(Text(n.data()));
    // Some keys differ from the field names: in the fade group, fillWithLevel appears as
    // "colourMode" and clearBeforeDraw as "switch".
    return {
        {"magic", std::string(reinterpret_cast<const char*>(r.magic), 4)},
        {"pictureOffset", r.pictureOffset},
        {"timeText", Text(r.timeText)},
        {"chapterTitle", Text(r.chapterTitle)},
        {"time", r.time},
        {"visual", r.visual},
        {"stands", r.stands},
        {"standNames", standNames},
        {"scriptName", Text(r.scriptName)},
        {"musicName", Text(r.musicName)},
        {"loopNames", {Text(r.loopNames[0].data()), Text(r.loopNames[1].data())}},
        {"argumentCount", r.argumentCount},
        {"arguments", arguments},
        {"speakerNames", speakers},
        {"effect",
         {{"running", r.effect.running},
          {"opcode", r.effect.opcode},
          {"frameCount", r.effect.frameCount},
          {"parameter", r.effect.parameter},
          {"secondPhase", r.effect.secondPhase}}},
        {"message",
         {{"active", r.message.active},
          {"revealFrames", r.message.revealFrames},
          {"revealDone", r.message.revealDone},
          {"clickWaitStarted", r.message.clickWaitStarted},
          {"identity", r.message.identity},
          {"face", r.message.face},
          {"speaker", r.message.speaker},
          {"text", Text(r.message.text)},
          {"cursorShown", r.message.cursorShown}}},
        {"choices",
         {{"count", r.choices.count}, {"last", r.choices.last}, {"values", r.choices.values}, {"texts", choiceTexts}}},
        {"window",
         {{"shown", r.windowShown},
          {"created", r.windowCreated},
          {"type", r.windowType},
          {"tint", r.tint},
          {"darkOverlay", r.darkOverlay}}},
        {"currentIndex", r.currentIndex},
        {"conditionFlag", r.conditionFlag},
        {"counters", r.counters},
        {"variables", r.variables},
        {"gameMode", r.gameMode},
        {"modeStep", r.modeStep},
        {"pc", r.pc},
        {"waitFrames", r.waitFrames},
        {"chapterDate", {{"month", r.month}, {"day", r.day}, {"route", r.route}}},
        {"fade", {{"level", r.level}, {"colourMode", r.fillWithLevel}, {"switch", r.clearBeforeDraw}}},
    };
}

// Gives the slot's size, its decoded record and its picture's width and height. The picture is
// null when the slot has no readable one. It also gives SlotHasBacklog's answer for the record and
// the backlog entries, whose voice and text are converted while the speaker value is copied as is.
nlohmann::json SlotJson(const SlotFile& slot, size_t fileSize) {
    nlohmann::json backlog = nlohmann::json::array();
    for (const BacklogRecord& e : slot.backlog)
        backlog.push_back({{"speaker", e.speaker}, {"voice", Text(e.voice)}, {"text", Text(e.text)}});
    nlohmann::json picture = nullptr;
    if (slot.picture) picture = {{"width", slot.picture->width}, {"height", slot.picture->height}};
    return {{"kind", "slot"},
            {"size", fileSize},
            {"record", RecordJson(slot.record)},
            {"picture", picture},
            {"hasBacklog", SlotHasBacklog(slot.record)},
            {"backlog", backlog}};
}

// Lists the seen-picture and visited-script names in UTF-8 and copies both flag sets unchanged.
// For each read-marks file it gives the name, the number of identities and the identities
// themselves.
nlohmann::json SystemJson(const SystemData& d, size_t fileSize) {
    nlohmann::json pictures = nlohmann::json::array(), scripts = nlohmann::json::array();
    for (const std::string& n : d.seenPictures) pictures.push_back(Text(n));
    for (const std::string& n : d.visitedScripts) scripts.push_back(Text(n));
    nlohmann::json marks = nlohmann::json::array();
    for (const SystemData::ReadMarks& m : d.readMarks)
        marks.push_back({{"file", Text(m.file)}, {"count", m.identities.size()}, {"identities", m.identities}});
    return {{"kind", "systemData"},      {"size", fileSize},         {"seenPictures", pictures},
            {"visitedScripts", scripts}, {"markFlags", d.markFlags}, {"sceneFlags", d.sceneFlags},
            {"readMarks", marks}};
}

// The first bytes choose the parser: a file of at least four bytes that starts with "CKG" is read
// as system data, and anything else as a slot. A parse failure ends with status 1 and the parser's
// reason. On success the JSON is printed with a two-space indent.
int Dump(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(path, bytes, error)) return Fail(path + ": " + error);
    nlohmann::json out;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "CKG", 3) == 0) {
        const auto data = ReadSystemData(bytes, error);
        if (!data) return Fail(path + ": not whole system data: " + error);
        out = SystemJson(*data, bytes.size());
    } else {
        const auto slot = ReadSlotFile(bytes, error);
        if (!slot) return Fail(path + ": not a save slot: " + error);
        out = SlotJson(*slot, bytes.size());
    }
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}

// Works only on slots. Each 16-bit pixel is split into 5 red, 6 green and 5 blue bits, and each
// part is shifted left to fill 8 bits, with alpha fully opaque. For example, 0xF800 gives red
// 31<<3 = 248, green 0 and blue 0.
int Picture(const std::string& path, const std::string& png) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(path, bytes, error)) return Fail(path + ": " + error);
    const auto slot = ReadSlotFile(bytes, error);
    if (!slot) return Fail(path + ": not a save slot: " + error);
    if (!slot->picture) return Fail(path + ": the slot holds no readable screen picture");
    const SlotPicture& p = *slot->picture;
    // The width is cast to size_t before the multiplication, so the buffer size is computed in
    // size_t and not in the width's own type.
    RgbaImage image{p.width, p.height, std::vector<uint8_t>(static_cast<size_t>(p.width) * p.height * 4)};
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint16_t v = p.pixels[i];
        uint8_t* o = &image.rgba[i * 4];
        o[0] = static_cast<uint8_t>((v >> 11) << 3);
        // Green keeps 6 bits: 0x07E0 gives (0x07E0>>5)&0x3F = 63, and 63<<2 = 252, so full green
        // reaches 252, not 255.
        o[1] = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
        o[2] = static_cast<uint8_t>((v & 0x1F) << 3);
        o[3] = 255;
    }
    if (!WritePngFile(png, image)) return Fail(png + ": cannot be written");
    std::printf("%s: %d x %d\n", png.c_str(), p.width, p.height);
    return 0;
}

}  // namespace
}  // namespace vn

// Builds a CLI11 app that needs exactly one subcommand. Both subcommands store their input path in
// the same variable.
int main(int argc, char** argv) {
    CLI::App app("Print save slots and the system data, and a slot's screen picture.", "vnsave");
    vn::SetUpArguments(app);
    app.require_subcommand(1);
    std::string file, png;
    CLI::App* dump = app.add_subcommand("dump", "print a save slot or the system data as JSON (texts in UTF-8)");
    dump->add_option("FILE", file, "saveNNN.dat")->required();
    CLI::App* picture = app.add_subcommand("picture", "write a save slot's screen picture as a PNG file");
    picture->add_option("FILE", file, "save001.dat ... save015.dat, save601.dat")->required();
    picture->add_option("OUT.png", png, "the picture to write")->required();
    // When ParseArguments returns a status, the program exits with it and no command runs.
    if (const auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (dump->parsed()) return vn::Dump(file);
    // Exactly one subcommand is required, so if "dump" was not parsed, "picture" was.
    return vn::Picture(file, png);
}
