/*
 * Builds the five binary info tables of Table.pac from the same cast, visual and track data that
 * the picture and sound builders read, so the file names and visual numbers in each record match
 * files those builders make. Each table is a byte buffer sized as record count times record size,
 * and Put serialises records into it in place through WriteRecord. The gallery and replay tables
 * are index blocks instead: nested lists of visual numbers laid into fixed grids, with -1 in
 * unused slots. Build gathers all five under fixed names.
 */
#include "tools/samplegame/SampleTables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/io/RecordFields.h"
#include "tools/samplegame/SampleCast.h"
#include "tools/samplegame/SampleSounds.h"
#include "tools/samplegame/SampleVisuals.h"
#include "tools/samplegame/StoryArt.h"

namespace vn {
namespace {

// A text field of a record: the writer keeps what fits before the zero.
template <size_t N>
void Name(char (&field)[N], const std::string& s) {
    // Copies at most N - 1 bytes and leaves the last byte of the field as it was. A longer string
    // is cut, so 40 bytes into a 32-byte field keep 31.
    std::memcpy(field, s.data(), std::min(s.size(), N - 1));
}

template <class Record>
void Put(std::vector<uint8_t>& t, size_t index, const Record& r) {
    // Record index times kSize selects the record's slice, so the buffer must already hold at
    // least index + 1 records.
    WriteRecord(std::span(t).subspan(index * Record::kSize, Record::kSize), r);
}

// Index blocks: groups of 20 visual numbers, -1 for an empty slot.
template <int Groups>
std::vector<uint8_t> Blocks(size_t blocks, const std::vector<std::vector<std::vector<int>>>& content) {
    // Writes one block per requested page even when content has fewer pages. Those pages stay all
    // -1, and pages beyond blocks are ignored.
    std::vector<uint8_t> t(blocks * IndexBlock<Groups>::kSize);
    for (size_t b = 0; b < blocks; ++b) {
        IndexBlock<Groups> block;
        // Filling every slot first leaves any slot the content does not reach as -1.
        for (auto& group : block.slots) group.fill(-1);
        // Content must fit the block: no more groups than Groups and no more numbers in a group
        // than a slot row holds.
        for (size_t g = 0; b < content.size() && g < content[b].size(); ++g)
            for (size_t k = 0; k < content[b][g].size(); ++k) block.slots[g][k] = content[b][g][k];
        Put(t, b, block);
    }
    return t;
}

// The event pictures of one cast member (0-11), by visual number.
std::vector<int> EventsOf(int who) {
    // Keeps the non-background rows showing this cast member, in visual order. For example, who 1
    // gives {7, 8}, the lake picture's base row and difference row.
    std::vector<int> v;
    for (size_t i = 0; i < kVisuals.size(); ++i)
        if (!kVisuals[i].background && kVisuals[i].who == who) v.push_back(static_cast<int>(i));
    return v;
}

}  // namespace

std::vector<uint8_t> SampleTables::StandInfo() {
    // Three records per cast member, one for each face file f01 to f03.
    std::vector<uint8_t> t(kCast.size() * 3 * kStandRecord);
    const char* variant[] = {"", "b", "c"};
    for (size_t c = 0; c < kCast.size(); ++c) {
        const std::string key = kCast[c].key;
        for (int e = 0; e < 3; ++e) {
            StandRecord r;
            Name(r.faceName, key + "_f0" + std::to_string(e + 1) + ".bmp");
            Name(r.standName, key + "_st01.sti");
            // The first record names only the face and the stand descriptor. The second and third
            // also name the b and c face patches that StoryArt::Stands draws, and the screen point
            // where they go.
            if (e > 0) {
                Name(r.variantName, key + "_st01" + variant[e] + ".bmp");
                r.variantX = StoryArt::VariantScreenX();
                r.variantY = StoryArt::VariantScreenY();
            }
            Put(t, c * 3 + e, r);
        }
    }
    return t;
}

std::vector<uint8_t> SampleTables::VisualInfo() {
    // One record per kVisuals row, so a record's index is its visual number.
    std::vector<uint8_t> t(kVisuals.size() * kVisualRecord);
    for (size_t i = 0; i < kVisuals.size(); ++i) {
        VisualRecord r;
        Name(r.baseName, kVisuals[i].base);
        Name(r.differenceName, kVisuals[i].diff);
        // The difference offset; rows without a difference carry 0, 0.
        r.x = kVisuals[i].x;
        r.y = kVisuals[i].y;
        Put(t, i, r);
    }
    return t;
}

std::vector<uint8_t> SampleTables::BgmInfo() {
    const auto& tracks = SampleSounds::Tracks();
    // Records follow SampleSounds track order, so record i names the file of track i + 1.
    std::vector<uint8_t> t(tracks.size() * kBgmRecord);
    for (size_t i = 0; i < tracks.size(); ++i) {
        BgmRecord r;
        Name(r.fileName, tracks[i].file);
        Put(t, i, r);
    }
    return t;
}

std::vector<uint8_t> SampleTables::CgInfo() {
    // Page 0 holds every event picture, one group each (a base and its
    // difference share a group); pages 1-12 hold each character's own.
    std::vector<std::vector<std::vector<int>>> pages(13);
    // Every event row from 6 to 12 appears once. Rows 7 and 8, a base and its difference, share
    // the second group.
    pages[0] = {{6}, {7, 8}, {9}, {10}, {11}, {12}};
    for (int c = 0; c < 12; ++c) {
        const std::vector<int> own = EventsOf(c);
        // A cast member with no event picture keeps an empty page. For example, cast 0 gets {6,
        // 11} and cast 11 gets {9}.
        if (!own.empty()) pages[c + 1].push_back(own);
    }
    // Thirteen blocks: the common page plus one for each of the twelve cast members.
    return Blocks<16>(13, pages);
}

std::vector<uint8_t> SampleTables::SceneInfo() {
    // Replay scene k shows the picture its script opens with.
    const int opening[12] = {6, 8, 1, 2, 3, 4, 0, 5, 2, 1, 10, 9};
    std::vector<std::vector<int>> scenes;
    for (int k = 0; k < 12; ++k) scenes.push_back({opening[k]});
    // A single block whose twelve groups each hold one scene's opening picture.
    return Blocks<12>(1, {scenes});
}

SampleArchive SampleTables::Build(uint32_t method) {
    SampleArchive a{"Table.pac", method, {}};
    a.Add("StandInfo.DAT", StandInfo());
    a.Add("VisualInfo.DAT", VisualInfo());
    a.Add("BgmInfo.DAT", BgmInfo());
    a.Add("CGInfo.DAT", CgInfo());
    a.Add("SceneInfo.DAT", SceneInfo());
    return a;
}

}  // namespace vn
