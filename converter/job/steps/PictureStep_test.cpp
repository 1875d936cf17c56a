/*
 * Runs the whole job on a Table.pac whose visual table pairs bg01a.bmp with the base bg01.bmp, and
 * on a BG.pac holding both pictures. It does this at 50 and 100 percent scale. For each scale it
 * checks which background archive is written and decodes the composed RBP picture to compare its
 * pixels.
 */
#include "converter/job/steps/PictureStep.h"

#include <gtest/gtest.h>

#include "converter/job/ConvertJob.h"
#include "converter/job/JobTestSupport.h"
#include "converter/pac/PacWriter.h"
#include "converter/picture/PictureFixtures.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/rbp/RbpDecoder.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

using jobtest::CollectingLog;
using jobtest::MakePac;

// The visual table of Table.pac reaches the background step, which composes
// the difference onto its base in the archive of the chosen screen size.
TEST(PictureSteps, ComposeBackgroundsWithTheTableOfStepThree) {
    for (int percent : {50, 100}) {
        MemoryFileSystem fs;
        // A single table record, with the base's name at byte 4 and the difference's name at byte
        // 68.
        Bytes visual(228, 0);
        const std::string base = "bg01.bmp", difference = "bg01a.bmp";
        std::copy(base.begin(), base.end(), visual.begin() + 4);
        std::copy(difference.begin(), difference.end(), visual.begin() + 68);
        PutU32(&visual[100], 1);
        MakePac(fs, "game\\Table.pac", {{"VisualInfo.DAT", visual}});
        // The base is a 2x2 grey picture and the difference is a 1x2 red strip, so the composed
        // picture shows which part was pasted.
        MakePac(fs, "game\\BG.pac",
                {{"bg01.bmp", BmpFile(2, 2, 24, Solid({100, 100, 100}))},
                 {"bg01a.bmp", BmpFile(1, 2, 24, Solid({0, 0, 200}))}});
        JobSettings settings;
        settings.sourceFolder = "game";
        settings.outputFolder = "out";
        settings.scalePercent = percent;
        CollectingLog log;
        ConvertJob job(settings, fs, log);
        EXPECT_EQ(job.Run(), 0);
        // Three: the table entry plus the two pictures.
        EXPECT_EQ(job.Progress().Total(), 3u);
        EXPECT_EQ(job.Progress().Done(), 3u);
        EXPECT_TRUE(log.OtherNotes().empty());
        // At 100 percent the archive is bg_vga.mlz and at 50 percent bg.mlz, and the other name
        // must not appear.
        const char* archive = percent == 100 ? "out\\data\\bg_vga.mlz" : "out\\data\\bg.mlz";
        EXPECT_FALSE(fs.FileExists(percent == 100 ? "out\\data\\bg.mlz" : "out\\data\\bg_vga.mlz"));
        MlzArchive mlz(fs);
        const auto rbp = mlz.ReadEntry(archive, "bg01a.rbp");
        ASSERT_TRUE(rbp) << mlz.LastError();
        RbpPicture p;
        ASSERT_TRUE(RbpDecode(*rbp, 0, p));
        if (percent == 100) {
            ASSERT_EQ(p.width, 2);
            EXPECT_EQ(p.pixels[0], 96);       // the base's grey 100 in RGB565
            EXPECT_EQ(p.pixels[4 + 2], 200);  // the pasted red column
        } else {
            ASSERT_EQ(p.width, 1);
            // At half size the 2x2 picture shrinks to one pixel wide, each output pixel being the
            // average of four source pixels.
            EXPECT_EQ(p.pixels[0], 48);   // blue (100 + 100 + 0 + 0) / 4 = 50 → 48
            EXPECT_EQ(p.pixels[2], 144);  // red (100 + 100 + 200 + 200) / 4 = 150 → 144
        }
    }
}

}  // namespace
}  // namespace vn
