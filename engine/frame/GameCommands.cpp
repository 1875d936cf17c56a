// The popup menu's commands and the marks that show the settings: one row
// per command range and one per setting's items.
#include "engine/frame/GameSystem.h"
#include "engine/frame/MenuTree.h"

namespace vn {
namespace {

using S = Setting;

// How a setting shows in its items.
enum class Marks {
    OnOff,       // enabled; checked when not 0
    ThreeState,  // 0 disabled, 1 enabled, 2 enabled and checked; negative ignored
    Radio,       // the item base + value checked, the others not
    Volume,      // a radio group of 100, 90 … 10
};

// Ties one setting to its menu items, which start at firstId and run for count ids. For Radio the
// item firstId + i stands for value i, and for Volume it stands for 100 - 10 i.
struct SettingMarks {
    Setting setting;
    Marks kind;
    int firstId;
    int count = 1;
};

// ShowAllSettings walks this table, so a setting missing from it never has its marks set. Each
// row's ids match its command range in kCommands, for example MUSIC_VOL's 40069 to 40078.
constexpr SettingMarks kMarks[] = {
    {S::EFFECT_USE, Marks::OnOff, 40049},           {S::TRANS_MODE, Marks::Radio, 40051, 4},
    {S::MESSAGE_SPEED, Marks::Radio, 40055, 3},     {S::READ_SKIP, Marks::OnOff, 40059},
    {S::VOICE_PLAY, Marks::ThreeState, 40067},      {S::PCM, Marks::ThreeState, 40068},
    {S::MUSIC_VOL, Marks::Volume, 40069, 10},       {S::VOICE_VOL, Marks::Volume, 40079, 10},
    {S::VOICE_AUTOLOCK, Marks::OnOff, 40098},       {S::SE_PLAY, Marks::ThreeState, 40108},
    {S::SE_VOL, Marks::Volume, 40109, 10},          {S::KET_CUR_MODE, Marks::Radio, 40120, 5},
    {S::MESSAGE_SADOW, Marks::OnOff, 40125},        {S::MASTER_VOL, Marks::Volume, 40126, 10},
    {S::MOV_VOL, Marks::Volume, 40136, 10},         {S::LOCK_SKIP, Marks::OnOff, 40146},
    {S::KET_DOUBLE_CLICK, Marks::OnOff, 40158},     {S::DISP_FREE_MODE, Marks::Radio, 40160, 3},
    {S::KEY_CEN_CTRL, Marks::Radio, 40163, 6},      {S::MANA_VOICE_CUT, Marks::OnOff, 40177},
    {S::MASCOT_CHAR_MODE, Marks::Radio, 40178, 13}, {S::MES_COLOR_USE, Marks::OnOff, 40191},
    {S::MES_LOG_COUNT, Marks::Radio, 40192, 4},     {S::MES_LOG_START, Marks::Radio, 40196, 2},
    {S::VOICE_CUT_MODE, Marks::Radio, 40212, 3},    {S::MESSAGE_AUTO_BASE, Marks::Radio, 40216, 10},
    {S::MESSAGE_AUTO_ONE, Marks::Radio, 40226, 10}, {S::MESSAGE_AUTO, Marks::OnOff, 40236},
    {S::VGA_QUALITY, Marks::OnOff, 40237},
};

// What a command does to its setting.
enum class Change {
    None,       // the command's own code does everything
    Toggle,     // not 0 becomes 0, 0 becomes 1
    OneToZero,  // 1 becomes 0, anything else 1
    OneToTwo,   // 1 becomes 2, anything else 1
    Offset,     // the item's offset in its range
    Changed,    // the offset, only when different (the after step runs only then)
    Volume,     // 100 - 10 x the offset
};

// A range of count command ids from firstId, the setting it changes (S::Count for none) and the
// step to run afterwards. The after step receives the id's offset within the range.
struct CommandRow {
    int firstId;
    int count;
    Setting setting;
    Change change;
    void (*after)(GameSystem& game, int offset);
};

// Marks the whole logical screen dirty so that the next frame redraws everything.
void RedrawAll(GameSystem& g, int) { g.graphics.MarkDirty({0, 0, g.screen.logicalWidth, g.screen.logicalHeight}); }
// Pushes the setting's stored value to one volume category; the callers run it after the value is
// set.
void ApplyCategory(GameSystem& g, SoundVolumes::Category c, Setting s) { g.volumes.ApplyVolume(c, g.settings.Get(s)); }

// OnCommand takes the first row whose range holds the id, so the ranges must not overlap. Loads
// are 40017 to 40031 and saves 40032 to 40046. The return command 40215 sits between
// VOICE_CUT_MODE's 40212 to 40214 and MESSAGE_AUTO_BASE's range from 40216.
constexpr CommandRow kCommands[] = {
    {40007, 1, S::Count, Change::None, [](GameSystem& g, int) { g.RequestClose(); }},
    {40008, 1, S::Count, Change::None,
     [](GameSystem& g, int) {
         g.story.ResetStory();
         g.systemVoice.Play(7, true);
     }},
    {40017, 15, S::Count, Change::None, [](GameSystem& g, int i) { g.LoadFromSlot(i); }},
    {40032, 15, S::Count, Change::None, [](GameSystem& g, int i) { g.SaveToSlot(i); }},
    {40049, 1, S::EFFECT_USE, Change::OneToZero, nullptr},
    {40051, 4, S::TRANS_MODE, Change::Changed, RedrawAll},
    {40055, 3, S::MESSAGE_SPEED, Change::Offset, nullptr},
    {40059, 1, S::READ_SKIP, Change::Toggle, nullptr},
    {40067, 1, S::VOICE_PLAY, Change::OneToTwo, nullptr},
    {40068, 1, S::PCM, Change::OneToTwo, [](GameSystem& g, int) { g.volumes.SetMusicMode(g.settings.Get(S::PCM)); }},
    {40069, 10, S::MUSIC_VOL, Change::Volume,
     [](GameSystem& g, int) { ApplyCategory(g, SoundVolumes::Music, S::MUSIC_VOL); }},
    {40079, 10, S::VOICE_VOL, Change::Volume,
     [](GameSystem& g, int) { ApplyCategory(g, SoundVolumes::Voice, S::VOICE_VOL); }},
    {40098, 1, S::VOICE_AUTOLOCK, Change::Toggle, nullptr},
    {40108, 1, S::SE_PLAY, Change::OneToTwo, nullptr},
    {40109, 10, S::SE_VOL, Change::Volume,
     [](GameSystem& g, int) { ApplyCategory(g, SoundVolumes::Effect, S::SE_VOL); }},
    {40120, 5, S::KET_CUR_MODE, Change::Changed,
     [](GameSystem& g, int) { g.input.latchUp = g.input.latchDown = g.input.latchLeft = g.input.latchRight = 0; }},
    {40125, 1, S::MESSAGE_SADOW, Change::Toggle, RedrawAll},
    {40126, 10, S::MASTER_VOL, Change::Volume,
     [](GameSystem& g, int) { ApplyCategory(g, SoundVolumes::Master, S::MASTER_VOL); }},
    {40136, 10, S::MOV_VOL, Change::Volume,
     [](GameSystem& g, int) { ApplyCategory(g, SoundVolumes::MovieSound, S::MOV_VOL); }},
    {40146, 1, S::LOCK_SKIP, Change::Toggle, nullptr},
    {40158, 1, S::KET_DOUBLE_CLICK, Change::Toggle, nullptr},
    {40160, 3, S::DISP_FREE_MODE, Change::Changed, [](GameSystem& g, int) { g.story.FreeDisplayChanged(); }},
    {40163, 6, S::KEY_CEN_CTRL, Change::Changed, nullptr},
    {40177, 1, S::MANA_VOICE_CUT, Change::Toggle, nullptr},
    {40178, 13, S::MASCOT_CHAR_MODE, Change::Offset, nullptr},
    {40191, 1, S::MES_COLOR_USE, Change::Toggle, nullptr},
    {40192, 4, S::MES_LOG_COUNT, Change::Offset, nullptr},
    {40196, 2, S::MES_LOG_START, Change::Offset, nullptr},
    {40212, 3, S::VOICE_CUT_MODE, Change::Offset, nullptr},
    {40215, 1, S::Count, Change::None, [](GameSystem& g, int) { g.ReturnToLastChoice(); }},
    {40216, 10, S::MESSAGE_AUTO_BASE, Change::Offset, nullptr},
    {40226, 10, S::MESSAGE_AUTO_ONE, Change::Offset, nullptr},
    {40236, 1, S::MESSAGE_AUTO, Change::Toggle, nullptr},
    {40237, 1, S::VGA_QUALITY, Change::Toggle, nullptr},
    {kFirstFontCommand, static_cast<int>(kMaxFonts), S::Count, Change::None,
     [](GameSystem& g, int i) { g.SelectFont(i); }},
};

// The new value, or none when the command leaves the setting as it is.
std::optional<int> NewValue(Change change, int old, int offset) {
    // Example: a Volume item at offset 3 gives 100 - 30 = 70, which matches the Volume marks,
    // where item i shows 100 - 10 i. Choosing Changed at the current value gives nullopt, so
    // neither the setting nor its after step is touched.
    switch (change) {
        case Change::None: return std::nullopt;
        case Change::Toggle: return old != 0 ? 0 : 1;
        case Change::OneToZero: return old == 1 ? 0 : 1;
        case Change::OneToTwo: return old == 1 ? 2 : 1;
        case Change::Offset: return offset;
        case Change::Changed: return old != offset ? std::optional<int>(offset) : std::nullopt;
        case Change::Volume: return 100 - 10 * offset;
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

}  // namespace

// An id outside every range falls through the loop and does nothing. For a row with a setting, a
// nullopt value returns before the after step; this is how Changed skips its after step when the
// item is already chosen.
void GameSystem::OnCommand(int id) {
    for (const CommandRow& row : kCommands) {
        if (id < row.firstId || id >= row.firstId + row.count) continue;
        const int offset = id - row.firstId;
        if (row.setting != S::Count) {
            const auto value = NewValue(row.change, settings.Get(row.setting), offset);
            if (!value) return;
            settings.Set(row.setting, *value);
            // The marks are refreshed before the after step runs, and the new value is already in
            // settings by then.
            ShowSetting(row.setting);
        }
        if (row.after != nullptr) row.after(*this, offset);
        return;
    }
}

// Every kMarks row for the setting is applied, and the value is read fresh from settings each
// time.
void GameSystem::ShowSetting(Setting setting) {
    for (const SettingMarks& m : kMarks) {
        if (m.setting != setting) continue;
        const int value = settings.Get(setting);
        switch (m.kind) {
            case Marks::OnOff:
                menu.SetEnabled(m.firstId, true);
                menu.SetChecked(m.firstId, value != 0);
                break;
            case Marks::ThreeState:
                // A negative value leaves the item's enabled and checked marks as they were.
                if (value < 0) break;
                menu.SetEnabled(m.firstId, value != 0);
                menu.SetChecked(m.firstId, value == 2);
                break;
            case Marks::Radio:
            case Marks::Volume:
                for (int i = 0; i < m.count; ++i) {
                    // With MUSIC_VOL at 70, items i = 0 to 9 carry 100 down to 10, and only i = 3
                    // (40072) is checked. A value that is not on the scale, such as 75, checks
                    // none.
                    const int itemValue = m.kind == Marks::Volume ? 100 - 10 * i : i;
                    menu.SetChecked(m.firstId + i, itemValue == value);
                }
                break;
        }
    }
}

void GameSystem::ShowAllSettings() {
    for (const SettingMarks& m : kMarks) ShowSetting(m.setting);
}

void GameSystem::SelectFont(int index) {
    // An index outside the list is ignored. An empty name keeps the current font name but still
    // moves the check mark to that item.
    if (index < 0 || static_cast<size_t>(index) >= fontList.size()) return;
    if (!fontList[index].empty()) settings.messageFontName = fontList[index];
    for (size_t i = 0; i < fontList.size(); ++i)
        menu.SetChecked(kFirstFontCommand + static_cast<int>(i), i == static_cast<size_t>(index));
}

// Order matters here: the font list must exist before the tree is built from it, and marks are set
// only once the tree holds the items.
void GameSystem::BuildMenu() {
    fontList = BuildFontList(platform.FontFamilies(), settings.fontList);
    BuildMenuTree(menu, fontList);
    // A menu pick comes back as a posted MsgCommand with the id in wParam, and WindowProc passes
    // it to OnCommand.
    menu.post = [this](int id) { platform.PostMessage({MsgCommand, static_cast<uint32_t>(id), 0}); };
    menu.status = [this] { return platform.GetDeviceStatus(); };
    ShowAllSettings();
    // The configured font, or the first of the list.
    size_t selected = 0;
    // The last matching name wins, and with no match item 0 stays checked. Unlike SelectFont, this
    // leaves messageFontName unchanged.
    for (size_t i = 0; i < fontList.size(); ++i)
        if (fontList[i] == settings.messageFontName) selected = i;
    for (size_t i = 0; i < fontList.size(); ++i)
        menu.SetChecked(kFirstFontCommand + static_cast<int>(i), i == selected);
    // Return to the last choice stays off until a save to the choice slot succeeds.
    menu.SetEnabled(40215, false);
    menu.SetStoryState(storyAvailable, false);
    // Fills the slot items' labels and pictures and checks the newest slot.
    RefreshSlotMenus();
}

}  // namespace vn
