#pragma once
// What the message and choice tests share: a headless platform on its
// virtual clock, the graphics and archives over a converted data tree (or
// none), the message window and the choice menu with a voice channel,
// saves and a story that record what they are asked, and the keys of the
// frame.

#include <gtest/gtest.h>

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
    bool IsRead(int32_t identity) override { return read.count(identity) != 0; }
    bool VisualMasked() override { return masked; }
    void RemoveFace() override { ++facesRemoved; }
    void OpenBacklog() override { ++backlogOpened; }
    std::set<int32_t> read;
    bool masked = false;
    int facesRemoved = 0;
    int backlogOpened = 0;
};

// The input of one frame, as the frame's latch leaves it.
struct FrameInput {
    int32_t up = 0, down = 0, left = 0, right = 0, start = 0, c = 0, a = 0, tapped = 0;
    int32_t penX = 0, penY = 0;
    bool skipping = false;
    MessageKeys Keys() { return {up, down, left, right, start, c, a, tapped, penX, penY, skipping}; }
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
          window({platform, graphics, archives, settings, tick, voice, backlog, saves, host, flags, fatal,
                  [this] { return in.Keys(); }}),
          choices({platform, graphics, archives, tick, saves, fatal, [this] { return in.Keys(); },
                   [this](const TextOrigin& o) { window.SetTextOrigin(o); }}) {
        // The pinned pictures use the face packages.txt installs.
        settings.messageFontName = "IPAGothic";
    }

    // What the story's message commands do at the start of a message:
    // the window shown, the message filled in, the text placed beside the
    // face (or not), the first reveal frame.
    void StartMessage(const std::string& text, int32_t face = -1, int32_t identity = 600, int32_t speaker = 13) {
        if (!flags.shown) window.ShowWindow(true, flags);
        message = {};
        message.active = true;
        message.identity = identity;
        message.speaker = speaker;
        message.face = face;
        message.text = text;
        window.SetTextOrigin(face >= 0 ? TextOrigin{162, 56, 21, 4} : TextOrigin{64, 56, 25, 4});
        window.RevealFrame(message);
    }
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
    WindowFlags flags;
    MessageState message;
    FrameInput in;
    uint32_t fatal = 0;
    MessageWindow window;
    ChoiceMenu choices;
};

}  // namespace vn::test
