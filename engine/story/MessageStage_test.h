#pragma once
// What the message and choice tests share: a headless platform on its
// virtual clock, the graphics and archives over a folder (empty unless
// given), a message window with a voice channel, saves and a story that
// record what they are asked, and the keys of one frame.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SceneShots_test.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/story/Backlog.h"
#include "engine/story/ChoiceMenu.h"
#include "engine/story/MessageWindow.h"
#include "formats/io/MemoryFileSystem.h"
#include "host/HostFileSystem.h"

namespace vn::test {

class FakeVoice : public VoiceChannel {
public:
    void Play(const std::string& file, int volume) override {
        played.push_back(file);
        lastVolume = volume;
        playing = true;
    }
    bool Playing() override { return playing; }
    void Stop() override {
        ++stops;
        playing = false;
    }
    void FadeOut(int ms) override { fades.push_back(ms); }
    std::vector<std::string> played;
    int lastVolume = 0;
    bool playing = false;
    int stops = 0;
    std::vector<int> fades;
};

class RecordingSaves : public SaveRequests {
public:
    void SaveToSlot(int slot) override { saved.push_back(slot); }
    bool LoadSlot(int slot) override {
        loaded.push_back(slot);
        return true;
    }
    std::vector<int> saved, loaded;
};

class FakeHost : public MessageHost {
public:
    TextOrigin ShowFace(int face, uint32_t&) override {
        faces.push_back(face);
        // As the pictures place the text: beside a face, or from the left.
        return face >= 0 ? TextOrigin{162, 56, 21, 4} : TextOrigin{64, 56, 25, 4};
    }
    bool IsRead(int32_t identity) override { return read.count(identity) != 0; }
    void MarkRead(int32_t identity) override { read.insert(identity); }
    bool VisualMasked() override { return masked; }
    void OpenBacklog() override { ++backlogOpened; }
    std::vector<int> faces;
    std::set<int32_t> read;
    bool masked = false;
    int backlogOpened = 0;
};

// The input of one frame, as the frame's latch leaves it.
struct FrameInput {
    int32_t up = 0, down = 0, left = 0, right = 0, start = 0, c = 0, a = 0, tapped = 0;
    bool skipping = false;
    MessageKeys Keys(int x = 0, int y = 0) { return {up, down, left, right, start, c, a, tapped, x, y, skipping}; }
};

struct MessageStage {
    // dataRoot: a folder holding a converted data tree (host path), or
    // empty for no data at all.
    MessageStage(int width, int height, const std::string& dataRoot = {})
        : platform(width == 640 ? PocketPcProfile() : Sigmarion3Profile(), "\\nowhere\\", {}),
          tick(platform),
          graphics((screen.Init(width, height), platform), screen, tick),
          archives(dataRoot.empty() ? static_cast<FileSystem&>(memoryFiles) : hostFiles,
                   dataRoot.empty() ? std::string("\\nowhere\\") : *InternalPath(dataRoot) + "\\", width),
          backlog(settings),
          window(graphics, archives, settings, platform, tick, voice, backlog, saves, host),
          choices(graphics, archives, platform, screen, tick, saves) {
        // The pinned pictures use the face packages.txt installs.
        settings.messageFontName = "IPAGothic";
    }
    // One story frame's worth of time.
    void Advance(uint32_t ms) { platform.Sleep(ms); }
    // The sprites and the text, composed as a frame does.
    void Compose() {
        graphics.BeginFrame();
        graphics.Update();
        graphics.Compose();
        window.DrawGlyphs();
        graphics.EndFrame();
    }

    HeadlessPlatform platform;
    GameTick tick;
    Screen screen;
    Graphics graphics;
    MemoryFileSystem memoryFiles;
    HostFileSystem hostFiles;
    ArchiveSet archives;
    Settings settings;
    FakeVoice voice;
    RecordingSaves saves;
    FakeHost host;
    Backlog backlog;
    MessageWindow window;
    ChoiceMenu choices;
    uint32_t fatal = 0;
};

}  // namespace vn::test
