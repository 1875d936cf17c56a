#include <cstdio>

#include "converter/gtk/GtkDialogView.h"

namespace vn {
namespace {

struct Snapshot {
    GtkWidget* window;
    const char* path;
    const ConverterDialog* dialog;
    bool saved = false;
};

// Runs once the window has been drawn: copy it out, save, and close.
gboolean TakeSnapshot(gpointer data) {
    auto* shot = static_cast<Snapshot*>(data);
    GdkWindow* window = gtk_widget_get_window(shot->window);
    const int w = gdk_window_get_width(window), h = gdk_window_get_height(window);
    if (GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, 0, 0, w, h)) {
        shot->saved = gdk_pixbuf_save(pixels, shot->path, "png", nullptr, nullptr);
        g_object_unref(pixels);
    }
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// Polls until the job has ended and its outcome is shown, then leaves the
// window a moment to redraw before the snapshot.
gboolean SnapshotWhenJobEnds(gpointer data) {
    auto* shot = static_cast<Snapshot*>(data);
    if (shot->dialog->Job() != nullptr) return G_SOURCE_CONTINUE;
    g_timeout_add(500, TakeSnapshot, shot);
    return G_SOURCE_REMOVE;
}

// The conversion the snapshot shows; false (and one line) when it cannot start.
bool StartConversion(ConverterDialog& dialog, const char* folder) {
    if (!dialog.SetGameFolder(folder)) {
        std::fprintf(stderr, "convVarnek: --dialog-convert %s: the folder has no Shift-JIS name\n", folder);
        return false;
    }
    if (dialog.CheckStart() != StartResult::Ready) {
        std::fprintf(stderr, "convVarnek: --dialog-convert %s: no LucentGrove.exe there, or no MP3 encoder\n", folder);
        return false;
    }
    return dialog.OnStart() == StartResult::Started;
}

}  // namespace

int RunGtkDialog(DialogServices services, const char* snapshotPng, const char* convertFolder) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "convVarnek: no display for the dialog (see --help for the command line)\n");
        return 1;
    }
    GtkDialogView view;
    ConverterDialog dialog(view, std::move(services));
    view.Attach(dialog);
    g_signal_connect(view.Window(), "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                         gtk_main_quit();
                         return TRUE;  // the view destroys its window itself
                     }),
                     nullptr);
    gtk_widget_show_all(view.Window());
    Snapshot shot{view.Window(), snapshotPng, &dialog};
    if (convertFolder) {
        view.WarnOnStandardError();
        if (!StartConversion(dialog, convertFolder)) return 1;
        g_timeout_add(100, SnapshotWhenJobEnds, &shot);
    } else if (snapshotPng) {
        g_timeout_add(700, TakeSnapshot, &shot);
    }
    gtk_main();
    gtk_widget_hide(view.Window());
    // Leaving while a job runs: the dialog waits for it before it goes.
    if (snapshotPng && !shot.saved) {
        std::fprintf(stderr, "convVarnek: cannot save %s\n", snapshotPng);
        return 1;
    }
    return 0;
}

}  // namespace vn
