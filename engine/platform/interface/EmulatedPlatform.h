#pragma once
// What the SDL and headless drivers share: the emulated frame buffer, the
// program folder and its files, text conversion, screenshots, host output
// and the device status. The drivers add the window, events and time.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/font/GlyphRenderer.h"
#include "engine/platform/interface/EmulatedDisplay.h"
#include "engine/platform/interface/HostPlatformFiles.h"
#include "engine/platform/interface/Platform.h"
#include "engine/platform/interface/PlayerOptions.h"

namespace vn {

class EmulatedPlatform : public Platform {
public:
    EmulatedPlatform(const BuildProfile& profile, std::string programFolder);

    // The folder that stands for the program's folder: --root DIR, else the
    // executable's own when it holds data, else the per-user folder (made
    // when missing; host/DataRoot.h has the rules); Shift-JIS with a
    // trailing backslash, or nullopt with a reason.
    static std::optional<std::string> FindProgramFolder(const std::optional<std::string>& root, std::string& error);
    // A host folder as the engine names it: Shift-JIS, trailing backslash.
    static std::optional<std::string> ToInternalFolder(const std::string& hostFolder, std::string& error);

    const BuildProfile& Profile() const override { return profile_; }
    DisplayProperties GetDisplayProperties() const override { return display_.Properties(); }
    void CloseDisplay() override;
    void SetFrameBufferRefresh(std::function<void(uint8_t* origin)> refresh) override { refresh_ = std::move(refresh); }
    bool SaveScreenshot(const std::string& hostPath) const override;
    PlatformFiles& Files() override { return files_; }
    std::string ProgramFolder() const override { return programFolder_; }
    // The program folder, then the program's own library folders.
    std::vector<std::string> LibraryFolders() const override;
    std::string ToUtf8(std::string_view shiftJis) const override;
    bool WriteHostFile(const std::string& hostPath, std::string_view bytes) const override;
    bool AppendHostFile(const std::string& hostPath, std::string_view bytes) const override;
    void Log(std::string_view line) override;  // standard error, as UTF-8
    DeviceStatus GetDeviceStatus() override;
    std::vector<std::string> FontFamilies() override;  // fontconfig
    void* LoadLibrary(const char* path) override;      // dlopen
    void* FindExport(void* library, const char* name) override;
    void FreeLibrary(void* library) override;
    bool DrawGlyph(std::string_view face, int pixelHeight, std::string_view character, uint8_t* cell, int cellWidth,
                   int cellHeight, int weight = kNormalWeight) override;

    // What F12 does in both drivers: the logical screen as a PNG file in
    // the folder "screenshots" of the program folder, named by the local
    // date and time ("2024-05-01_21-30-05.png", "-2" and on within one
    // second). Says on standard error where it went, or why it did not.
    void SaveUserScreenshot();

    // The frame buffer, brought up to date first.
    const EmulatedDisplay& Display() const {
        RefreshFrameBuffer();
        return display_;
    }
    static int BatteryPercent();

protected:
    // Has the engine convert what it presented on demand. Const: a reader
    // sees the frame buffer as if every frame had been presented at once.
    void RefreshFrameBuffer() const;

    const BuildProfile& profile_;
    EmulatedDisplay display_;
    HostPlatformFiles files_;
    std::string programFolder_;
    std::unique_ptr<GlyphRenderer> glyphs_;  // opened at the first glyph
    std::function<void(uint8_t* origin)> refresh_;
};

}  // namespace vn
