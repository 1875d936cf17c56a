/*
 * Two GTK cases drive a real dialog view and ConverterDialog over an in-memory file system,
 * rerunning themselves under a virtual X server when no display is set. The first checks the
 * opening texts and default selections, and that user changes reach the logic. The second runs a
 * job on a game folder with no archives and checks the summary, the tooltip and that the window
 * keeps its width.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "converter/dialog/DialogLayout.h"
#include "converter/gtk/GtkDialogView.h"
#include "formats/io/MemoryFileSystem.h"

namespace vn {
namespace {

// Discards every note the job writes.
class NoLog : public JobLog {
public:
    void Note(const std::string&) override {}
};

bool HaveProgram(const char* name) {
    // command -v exits with 0 only when the shell finds the program.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Without a display a case runs itself again inside a virtual one.
void RunUnderXvfb(const char* name) {
    // readlink does not terminate what it writes; the zeroed buffer and the one byte held back
    // leave a terminator.
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // -a picks a free display number, and the filter reruns only the named case in the child
    // process, whose exit status decides this one.
    const std::string command =
        std::string("xvfb-run -a -s '-screen 0 1024x768x24' '") + self + "' --gtest_filter=GtkDialog." + name;
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
}

TEST(GtkDialog, OpensWithItsDefaultSettingsAndCloses) {
    if (std::getenv("DISPLAY") == nullptr) {
        if (!HaveProgram("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
        return RunUnderXvfb("OpensWithItsDefaultSettingsAndCloses");
    }
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    MemoryFileSystem fs;
    NoLog log;
    {
        GtkDialogView view;
        // The folder given has a trailing slash and the expected folder text has none. The output
        // root "/tmp" shows as "/tmp/data".
        DialogServices services{fs, log, [] { return std::string("/games/LG/"); }, [] { return std::string("3.100"); },
                                "/tmp"};
        ConverterDialog dialog(view, services);
        view.Attach(dialog);
        gtk_widget_show_all(view.Window());
        while (gtk_events_pending()) gtk_main_iteration();

        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(view.Window())), "Varnek（LucentGrove）コンバータ[ver.1.10]");
        EXPECT_TRUE(gtk_widget_get_mapped(view.Window()));
        EXPECT_EQ(view.Text(kIdFolder), "/games/LG");
        EXPECT_EQ(view.Text(kIdEncoder), "LAME : 3.100");
        EXPECT_EQ(view.Text(kIdProgress), "");
        EXPECT_EQ(view.Text(kIdOutput), "/tmp/data");
        EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(view.Widget(kIdOutput))));
        EXPECT_EQ(view.Text(kIdStart), "開始(_S)");
        EXPECT_EQ(view.Text(kIdBrowse), "参照(_F)");
        const struct {
            int id;
            int index;
        } lists[] = {{kIdMusicBitrate, 3}, {kIdMusicRate, 0},  {kIdVoiceBitrate, 3},
                     {kIdVoiceRate, 0},    {kIdScreenSize, 0}, {kIdQuality, 0}};
        // The defaults are index 3 of each bitrate list and the first entry of every other list.
        for (const auto& l : lists) EXPECT_EQ(view.Selection(l.id), l.index) << l.id;
        for (int id : {kIdStereo, kIdPictures, kIdMusic, kIdVoices}) EXPECT_TRUE(view.IsChecked(id)) << id;
        EXPECT_TRUE(view.Sensitive(kIdStart));

        // A user's change reaches the logic through the control's signal.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view.Widget(kIdStereo)), FALSE);
        gtk_combo_box_set_active(GTK_COMBO_BOX(view.Widget(kIdScreenSize)), 1);
        EXPECT_FALSE(dialog.State().stereo);
        EXPECT_EQ(dialog.State().screenSize, 1);
    }
    while (gtk_events_pending()) gtk_main_iteration();
}

// The end of a job: its summary in the progress line, cut to the line's
// width with all of it in the tooltip, and the window keeps its size.
TEST(GtkDialog, ShowsTheSummaryWhenAJobEnds) {
    if (std::getenv("DISPLAY") == nullptr) {
        if (!HaveProgram("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
        return RunUnderXvfb("ShowsTheSummaryWhenAJobEnds");
    }
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    MemoryFileSystem fs;
    // Only an empty executable exists, so the job can start but finds none of the archives.
    fs.Bytes("\\games\\LG\\LucentGrove.exe") = {};  // a game with none of its archives
    NoLog log;
    {
        GtkDialogView view;
        view.WarnOnStandardError();
        DialogServices services{fs, log, [] { return std::string("/games/LG"); }, [] { return std::string("3.100"); },
                                "/out"};
        ConverterDialog dialog(view, services);
        view.Attach(dialog);
        gtk_widget_show_all(view.Window());
        while (gtk_events_pending()) gtk_main_iteration();
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(view.Window()), &width, &height);

        ASSERT_EQ(dialog.OnStart(), StartResult::Started);
        // Polls up to 500 rounds of 10 ms, about five seconds, until the job is gone and the
        // progress line has text.
        for (int i = 0; i < 500 && (dialog.Job() != nullptr || view.Text(kIdProgress).empty()); ++i) {
            g_usleep(10000);
            while (gtk_events_pending()) gtk_main_iteration();
        }
        const std::string summary = OutcomeSummary(dialog.LastOutcome());
        EXPECT_NE(summary.find("archives not converted"), std::string::npos) << summary;
        EXPECT_EQ(view.Text(kIdProgress), summary);
        gchar* tooltip = gtk_widget_get_tooltip_text(view.Widget(kIdProgress));
        EXPECT_STREQ(tooltip, summary.c_str());
        g_free(tooltip);
        EXPECT_EQ(view.Text(kIdOutput), "/out/data");
        EXPECT_TRUE(view.Sensitive(kIdStart));
        while (gtk_events_pending()) gtk_main_iteration();
        int after = 0;
        gtk_window_get_size(GTK_WINDOW(view.Window()), &after, &height);
        // The ellipsized progress label keeps the non-resizable window from widening to fit the
        // summary.
        EXPECT_EQ(after, width);
    }
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace
}  // namespace vn
