/*
 * Shows the converter dialog as a GTK 3 window built from the shared control table and passes user
 * actions to a ConverterDialog, which drives the widgets back through the DialogView setters.
 * Build scales each control's dialog units onto a fixed container and keeps the identified widgets
 * in controls_. Attach then connects the signals and runs the dialog's initialisation. updating_
 * is raised while the program sets a control so that the handlers do not echo the change back. A
 * repeating timer polls the job and shows its outcome once it ends.
 */
#include "converter/gtk/GtkDialogView.h"

#include <cstdio>

#include "converter/dialog/DialogLayout.h"

namespace vn {
namespace {

// Dialog units to pixels for a 9-point face.
constexpr double kUnitX = 2.0;
constexpr double kUnitY = 2.1;

// Rounds to the nearest pixel, so the 211 x 181 dialog becomes Px(211, 2.0) = 422 by Px(181, 2.1)
// = 380 (380.1 + 0.5, truncated).
int Px(int units, double scale) { return static_cast<int>(units * scale + 0.5); }

// "開始(&S)" as GTK spells a mnemonic: "開始(_S)".
std::string Mnemonic(const char* text) {
    // Every '&' becomes '_'. UTF-8 multibyte sequences never contain the byte '&', so the Japanese
    // text passes through byte by byte unchanged.
    std::string s = text;
    for (char& c : s) {
        if (c == '&') c = '_';
    }
    return s;
}

GtkWidget* MakeControl(const ControlSpec& spec) {
    switch (spec.kind) {
        case ControlKind::Edit: {
            GtkWidget* entry = gtk_entry_new();
            // Both edits, the folder and the output, are read-only: their text is set by the
            // program, not typed.
            gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
            return entry;
        }
        case ControlKind::Button: return gtk_button_new_with_mnemonic(Mnemonic(spec.text).c_str());
        case ControlKind::DropDown: {
            GtkWidget* combo = gtk_combo_box_text_new();
            for (const char* item : spec.items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item);
            return combo;
        }
        case ControlKind::CheckBox: return gtk_check_button_new_with_label(spec.text);
        case ControlKind::Label: {
            GtkWidget* label = gtk_label_new(spec.text);
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            // A long line (a job's summary) stays in its place; the tooltip holds all of it.
            // (a small natural width too, or the window grows to the text).
            if (spec.id != kIdNone) {
                gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
                // With a one-character natural width, the table's size request alone decides the
                // label's width. Only the progress and encoder labels carry identifiers and get
                // this.
                gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
            }
            return label;
        }
        case ControlKind::GroupBox: return gtk_frame_new(spec.text);
    }
    return nullptr;
}

void ApplyFont(GtkWidget* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    const std::string rule =
        std::string("* { font-family: \"") + std::string(DialogTexts::kFont) +
        "\", \"IPAPGothic\", \"IPAGothic\", sans-serif; font-size: " + std::to_string(DialogTexts::kFontPoints) +
        "pt; }";
    // The rule names the table's face first, with fallbacks, at kFontPoints size. It is added for
    // the whole screen, so it also styles the chooser and the message boxes opened later.
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

GtkDialogView::GtkDialogView() { Build(); }

GtkDialogView::~GtkDialogView() {
    // The timer is removed first so that no tick reaches a view being destroyed. Destroy and unref
    // then balance the reference sink taken in Build.
    if (timer_) g_source_remove(timer_);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

void GtkDialogView::Build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);  // the view owns the window until its destructor
    gtk_window_set_title(GTK_WINDOW(window_), std::string(DialogTexts::kCaption).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_icon_name(GTK_WINDOW(window_), "media-optical");
    ApplyFont(window_);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, Px(kDialogWidth, kUnitX), Px(kDialogHeight, kUnitY));
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    // Group boxes go first so that the controls they frame lie above them.
    for (bool groups : {true, false}) {
        for (const ControlSpec& spec : DialogControls()) {
            // There are two passes over the table: frames on the first, everything else on the
            // second, each keeping table order within its pass.
            if ((spec.kind == ControlKind::GroupBox) != groups) continue;
            GtkWidget* widget = MakeControl(spec);
            gtk_widget_set_size_request(widget, Px(spec.width, kUnitX), Px(spec.height, kUnitY));
            gtk_fixed_put(GTK_FIXED(fixed), widget, Px(spec.x, kUnitX), Px(spec.y, kUnitY));
            if (spec.id != kIdNone) controls_[spec.id] = widget;
        }
    }
}

void GtkDialogView::Attach(ConverterDialog& dialog) {
    dialog_ = &dialog;
    Connect();
    // updating_ is held for the whole of OnInitDialog, so no selection or toggle handler runs
    // while the dialog fills the controls.
    updating_ = true;
    dialog.OnInitDialog();
    updating_ = false;
}

void GtkDialogView::Connect() {
    // The unary + turns each captureless lambda into a plain function pointer for G_CALLBACK, with
    // the view passed as user data. One click handler serves both buttons and picks the action by
    // comparing widgets.
    auto clicked = +[](GtkButton* button, gpointer data) {
        auto* self = static_cast<GtkDialogView*>(data);
        if (GTK_WIDGET(button) == self->Control(kIdStart)) self->dialog_->OnStart();
        if (GTK_WIDGET(button) == self->Control(kIdBrowse)) self->dialog_->OnBrowse();
    };
    g_signal_connect(Control(kIdStart), "clicked", G_CALLBACK(clicked), this);
    g_signal_connect(Control(kIdBrowse), "clicked", G_CALLBACK(clicked), this);
    auto changed = +[](GtkComboBox* combo, gpointer data) {
        auto* self = static_cast<GtkDialogView*>(data);
        if (self->updating_) return;
        // controls_ maps identifiers to widgets, so the changed list's identifier is found by
        // scanning it for the widget.
        for (const auto& [id, widget] : self->controls_) {
            if (widget == GTK_WIDGET(combo)) self->dialog_->OnSelectionChange(id, gtk_combo_box_get_active(combo));
        }
    };
    for (const ControlSpec& spec : DialogControls()) {
        if (spec.kind == ControlKind::DropDown)
            g_signal_connect(Control(spec.id), "changed", G_CALLBACK(changed), this);
    }
    auto toggled = +[](GtkToggleButton*, gpointer data) {
        auto* self = static_cast<GtkDialogView*>(data);
        // Only the stereo box is wired here; the other check boxes have no toggle handler and are
        // read through IsChecked.
        if (!self->updating_) self->dialog_->OnStereoToggled();
    };
    g_signal_connect(Control(kIdStereo), "toggled", G_CALLBACK(toggled), this);
}

GtkWidget* GtkDialogView::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void GtkDialogView::SetText(int id, const std::string& text) {
    GtkWidget* w = Control(id);
    if (GTK_IS_ENTRY(w)) {
        gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
    } else if (GTK_IS_LABEL(w)) {
        gtk_label_set_text(GTK_LABEL(w), text.c_str());
        // A label's tooltip mirrors its text, so an ellipsized line can still be read whole. An
        // empty text removes the tooltip.
        gtk_widget_set_tooltip_text(w, text.empty() ? nullptr : text.c_str());
    } else if (GTK_IS_BUTTON(w)) {
        gtk_button_set_label(GTK_BUTTON(w), text.c_str());
    }
}

void GtkDialogView::SetSelection(int id, int index) {
    // Saving and restoring the flag, rather than clearing it, keeps a call made while updating_ is
    // already set, as during Attach, from lowering it early.
    const bool was = updating_;
    updating_ = true;
    if (GtkWidget* w = Control(id); GTK_IS_COMBO_BOX(w)) gtk_combo_box_set_active(GTK_COMBO_BOX(w), index);
    updating_ = was;
}

void GtkDialogView::SetCheck(int id, bool on) {
    const bool was = updating_;
    updating_ = true;
    if (GtkWidget* w = Control(id); GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on);
    updating_ = was;
}

bool GtkDialogView::IsChecked(int id) {
    GtkWidget* w = Control(id);
    return GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void GtkDialogView::Enable(int id, bool on) {
    if (GtkWidget* w = Control(id)) gtk_widget_set_sensitive(w, on);
}

void GtkDialogView::Redraw() { gtk_widget_queue_draw(window_); }

gboolean GtkDialogView::OnTimerTick(gpointer data) {
    auto* self = static_cast<GtkDialogView*>(data);
    // Whether a job ran is taken before OnTimer, so the tick on which the job disappears is the
    // one that shows its outcome. Later ticks find none running and show nothing.
    const bool running = self->dialog_->Job() != nullptr;
    self->dialog_->OnTimer();
    if (running && self->dialog_->Job() == nullptr) self->ShowOutcome();
    return G_SOURCE_CONTINUE;
}

// Beyond the dialog's design, which clears the line: the end of a job is
// summed up there, and its problems are listed in a box.
void GtkDialogView::ShowOutcome() {
    const JobOutcome& outcome = dialog_->LastOutcome();
    SetText(kIdProgress, OutcomeSummary(outcome));
    const std::vector<std::string> problems = OutcomeProblems(outcome, kProblemsShown);
    // At most kProblemsShown (20) lines are joined, each ending in a newline. No box appears when
    // there are none.
    if (problems.empty()) return;
    std::string text;
    for (const std::string& line : problems) text += line + "\n";
    Warn(text, "convVarnek");
}

void GtkDialogView::StartTimer(int, int periodMs) {
    // The id is not used. A second call replaces the running timer, so only one ticks.
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(static_cast<guint>(periodMs), &GtkDialogView::OnTimerTick, this);
}

std::optional<std::string> GtkDialogView::BrowseFolder(const std::string& title) {
    GtkWidget* chooser =
        gtk_file_chooser_dialog_new(title.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);  // file-system folders only
    // Opens at the folder shown, or at home when that is not one.
    const std::string shown = Text(kIdFolder);
    const bool folder = !shown.empty() && g_file_test(shown.c_str(), G_FILE_TEST_IS_DIR);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder ? shown.c_str() : g_get_home_dir());
    std::optional<std::string> picked;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // Cancel, closing, or an accepted choice with no local file name all give an empty
        // optional. The name is freed once copied.
        if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            picked = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(chooser);
    return picked;
}

void GtkDialogView::Warn(const std::string& text, const std::string& caption) {
    if (!warningBoxes_) {
        // A newline is added only when the text lacks one, so ShowOutcome's list, which ends in
        // one, gets no blank line.
        std::fprintf(stderr, "%s: %s%s", caption.c_str(), text.c_str(), text.ends_with('\n') ? "" : "\n");
        return;
    }
    // The text goes through "%s", so any percent signs in it print as they are. The modal run
    // blocks until the box is dismissed.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                            "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

std::string GtkDialogView::Text(int id) const {
    GtkWidget* w = Control(id);
    if (GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
    if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_BUTTON(w)) return gtk_button_get_label(GTK_BUTTON(w));
    return {};
}

int GtkDialogView::Selection(int id) const {
    GtkWidget* w = Control(id);
    // Returns -1 for an unknown identifier or a control that is not a list, the same value GTK
    // gives a list with nothing selected.
    return GTK_IS_COMBO_BOX(w) ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
}

bool GtkDialogView::Sensitive(int id) const {
    GtkWidget* w = Control(id);
    return w && gtk_widget_get_sensitive(w);
}

}  // namespace vn
