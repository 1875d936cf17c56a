/*
 * Binds the MP3 overlay's five exports, either by loading the library from the platform's folders
 * or from functions passed in directly. Each call is wrapped so that, with nothing bound, it fails
 * instead of calling a null pointer. LoadDecoder keeps the platform it loaded through, because
 * UnloadDecoder frees the library through that same platform, and both LoadDecoder and Bind unload
 * first. The four field readers copy raw bytes out of the overlay's record at fixed offsets.
 */
#include "engine/sound/Mp3Decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/platform/interface/Platform.h"

namespace vn {

namespace {

// memcpy reads the field at any alignment without breaking aliasing rules. The record must be
// non-null and at least offset plus the field's size long.
template <typename T>
T FieldAt(const Mp3DecoderState* decoder, size_t offset) {
    T value{};
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(decoder) + offset, sizeof value);
    return value;
}

// Looked up in this order; all five must be there.
constexpr const char* kExportNames[] = {"__mp3_getdecver", "__mp3_create", "__mp3_destroy", "__mp3_predecode",
                                        "__mp3_decode"};

template <typename F>
void Cast(void* symbol, F& function) {
    // The target function pointer type is deduced from the exports_ field being set.
    function = reinterpret_cast<F>(symbol);
}

}  // namespace

int Mp3Decoder::LoadDecoder(Platform& platform) {
    UnloadDecoder();
    const char* program = platform.Profile().executable;
    // Each place in turn: a file there that does not load (a handheld's own
    // overlay copied with the data) or lacks an export gives way to the next.
    // When none binds, the first library without an export is told, else the
    // first place that had none to load.
    std::string cannotLoad, lacks;
    // Set once any library loads, even if it then lacks an export; this flag alone decides whether
    // 0 or 1 is returned.
    bool loaded = false;
    for (const std::string& folder : platform.LibraryFolders()) {
        const std::string path = folder + kLibraryName;
        // The user reads the path as the host writes it.
        std::string shown = platform.ToUtf8(path);
        std::replace(shown.begin(), shown.end(), '\\', '/');
        void* library = platform.LoadLibrary(path.c_str());
        if (library == nullptr) {
            if (cannotLoad.empty()) cannotLoad = "cannot load " + shown;
            continue;
        }
        loaded = true;
        // Indices follow kExportNames, which the Cast calls below rely on: index 0 is getDecVer
        // and index 4 is decode.
        void* found[std::size(kExportNames)] = {};
        const char* missing = nullptr;
        // The lookup stops at the first missing export, which is the one named in the message.
        for (size_t i = 0; i < std::size(kExportNames) && missing == nullptr; ++i) {
            found[i] = platform.FindExport(library, kExportNames[i]);
            if (found[i] == nullptr) missing = kExportNames[i];
        }
        if (missing != nullptr) {
            if (lacks.empty()) lacks = shown + " has no " + missing;
            // A library lacking an export is released before the next folder is tried.
            platform.FreeLibrary(library);
            continue;
        }
        platform_ = &platform;
        library_ = library;
        Cast(found[0], exports_.getDecVer);
        Cast(found[1], exports_.create);
        Cast(found[2], exports_.destroy);
        Cast(found[3], exports_.predecode);
        Cast(found[4], exports_.decode);
        // A complete binding returns here, so success prints nothing.
        return 0;
    }
    // If one folder fails to load and a second lacks __mp3_decode, the message names the second.
    // With no folders at all, both strings stay empty and only the bare library name is reported.
    const std::string said = !lacks.empty()        ? lacks
                             : !cannotLoad.empty() ? cannotLoad
                                                   : std::string("cannot load ") + kLibraryName;
    std::fprintf(stderr, "%s: %s; the game runs without sound\n", program, said.c_str());
    // When a library loaded but lacked an export, the 0 returned here still leaves nothing bound,
    // so callers check Bound.
    return loaded ? 0 : 1;
}

void Mp3Decoder::UnloadDecoder() {
    // Freed through the platform kept at load time; a binding made by Bind has no library, so
    // nothing is freed.
    if (library_ != nullptr) platform_->FreeLibrary(library_);
    library_ = nullptr;
    platform_ = nullptr;
    exports_ = {};
}

void Mp3Decoder::Bind(const Mp3Exports& exports) {
    UnloadDecoder();
    // platform_ stays null here, so a later unload only clears the pointers.
    exports_ = exports;
}

Mp3DecoderState* Mp3Decoder::Create(const uint8_t* header) const { return Bound() ? exports_.create(header) : nullptr; }

void Mp3Decoder::Destroy(Mp3DecoderState* decoder) const {
    if (Bound() && decoder != nullptr) exports_.destroy(decoder);
}

bool Mp3Decoder::Predecode(Mp3DecoderState* decoder, const uint8_t* header) const {
    // Success means the export returned 0.
    return Bound() && decoder != nullptr && exports_.predecode(decoder, header) == 0;
}

int Mp3Decoder::Decode(Mp3DecoderState* decoder, int16_t* pcmOut, const uint8_t* frame, uint32_t frameLength) const {
    // Yields 0 when nothing is bound or no state is given.
    return Bound() && decoder != nullptr ? exports_.decode(decoder, pcmOut, frame, frameLength) : 0;
}

uint16_t Mp3Decoder::Channels(const Mp3DecoderState* decoder) { return FieldAt<uint16_t>(decoder, 12); }
uint32_t Mp3Decoder::FrameLength(const Mp3DecoderState* decoder) { return FieldAt<uint32_t>(decoder, 48); }
uint32_t Mp3Decoder::BitrateKbps(const Mp3DecoderState* decoder) { return FieldAt<uint32_t>(decoder, 60); }
uint32_t Mp3Decoder::SampleRate(const Mp3DecoderState* decoder) { return FieldAt<uint32_t>(decoder, 64); }

}  // namespace vn
