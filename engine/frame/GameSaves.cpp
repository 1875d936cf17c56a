// The save slots as the game uses them: saving the last save point with
// the screen's picture and the backlog, loading a slot back into the
// story, the slot menus, the return to the last choice, and the system
// data at start-up, after each save and at shut-down.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/frame/GameSystem.h"
#include "engine/graphics/Thumbnail.h"

namespace vn {
namespace {

constexpr int kFirstLoadCommand = 40017;
constexpr int kFirstSaveCommand = 40032;
constexpr int kReturnCommand = 40215;

}  // namespace

// What the message window and the choice menu ask of the slots.
class GameSaveRequests : public SaveRequests {
public:
    explicit GameSaveRequests(GameSystem& game) : game_(game) {}
    void SaveToSlot(int slot) override { game_.SaveToSlot(slot); }
    bool LoadSlot(int slot) override { return game_.LoadFromSlot(slot); }

private:
    GameSystem& game_;
};

std::unique_ptr<SaveRequests> GameSystem::MakeSaveRequests() { return std::make_unique<GameSaveRequests>(*this); }

void GameSystem::SaveToSlot(int index) {
    const bool listed = index >= 0 && index < SaveFiles::kSlots;
    if (!listed && index != SaveFiles::kChoiceSlot) return;
    systemVoice.Play(21, true);  // the mascot's "saved"
    const DeviceStatus now = platform.GetDeviceStatus();
    SaveRecord& r = story.saveRecord;
    r.magic[3] = static_cast<uint8_t>(kSaveVersionWritten);
    r.time = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    const std::string text = SlotTimeText(r.time);
    std::snprintf(r.timeText, sizeof r.timeText, "%s", text.c_str());
    const auto picture = WriteSlotPicture(MakeThumbnail(screen));
    const bool written = saves.WriteSlot(index, WriteSlotFile(r, picture, story.saveBacklog));
    if (listed) RefreshSlotMenus();
    if (index == SaveFiles::kChoiceSlot && written) menu.SetEnabled(kReturnCommand, true);
    SaveSystemData();
}

bool GameSystem::LoadFromSlot(int index) {
    const auto slot = saves.ReadSlot(index);
    if (!slot) return false;  // the story goes on as it was; the reason is in the log
    if (movie.IsPlaying()) movie.Stop();
    if (!story.RestoreSlot(*slot)) return false;
    systemVoice.Play(22, true);  // the mascot's "loaded", after the story's sounds were stopped
    menu.SetStoryState(storyAvailable, true);
    return true;
}

void GameSystem::RefreshSlotMenus() {
    saves.RefreshSlots();
    for (int i = 0; i < SaveFiles::kSlots; ++i) {
        const SaveFiles::SlotState& s = saves.Slots()[i];
        for (int id : {kFirstLoadCommand + i, kFirstSaveCommand + i}) {
            menu.SetText(id, s.label);
            menu.SetChecked(id, false);
            menu.SetPicture(id, s.picture ? &*s.picture : nullptr);
        }
        menu.SetEnabled(kFirstLoadCommand + i, s.used);
        menu.SetEnabled(kFirstSaveCommand + i, true);
    }
    if (const int newest = saves.NewestSlot(); newest >= 0) {
        menu.SetChecked(kFirstLoadCommand + newest, true);
        menu.SetChecked(kFirstSaveCommand + newest, true);
    }
}

void GameSystem::ReturnToLastChoice() {
    if (!story.Choice().ReturnAvailable()) return;
    menu.SetEnabled(kReturnCommand, false);
    story.Choice().ReturnToLastChoice();
}

nlohmann::json GameSystem::DumpSaves() const {
    nlohmann::json out = saves.Dump();
    out["choiceSaveReady"] = story.Choice().ReturnAvailable();
    return out;
}

void GameSystem::LoadSystemData() { story.ApplySystemData(saves.LoadSystemData()); }

void GameSystem::SaveSystemData() { saves.SaveSystemData(story.CollectSystemData()); }

}  // namespace vn
