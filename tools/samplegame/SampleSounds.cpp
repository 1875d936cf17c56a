/*
 * Builds the sound archives (music, effects, system voices and numbered voices) by rendering each
 * clip with Synth and encoding it through WaveWriter in one of the WAVE forms of kForms. Each
 * builder picks a form by cycling through kForms or by a rule on the clip's index. It then
 * constructs a Synth with that form's rate and channel count, so the samples match the header, and
 * adds the encoded file to a SampleArchive under the given method. Seeds come only from indices
 * and constants, so every run yields the same bytes. The track table also supplies the titles and
 * file names that other builders use.
 */
#include "tools/samplegame/SampleSounds.h"

#include <algorithm>
#include <cstdio>

#include "tools/samplegame/SampleCast.h"
#include "tools/samplegame/Synth.h"
#include "tools/samplegame/WaveWriter.h"

namespace vn {
namespace {

// The WAVE forms a PC game mixes, cycled over the files of each archive.
constexpr WaveOptions kForms[] = {
    {44100, 2, WaveEncoding::Pcm16, false, false},
    {22050, 1, WaveEncoding::Pcm16, false, false},
    {22050, 1, WaveEncoding::Pcm8, false, false},
    {44100, 2, WaveEncoding::ImaAdpcm, false, false},
    {22050, 1, WaveEncoding::MsAdpcm, false, false},
    {22050, 2, WaveEncoding::Pcm16, true, false},     // "data" before "fmt "
    {22050, 1, WaveEncoding::ImaAdpcm, false, true},  // with an odd-length chunk
    {11025, 1, WaveEncoding::Pcm8, false, false},
};

// Only reorders the arguments so that callers can name the form first.
std::vector<uint8_t> Encode(const WaveOptions& form, const std::vector<int16_t>& samples) {
    return WaveWriter::Encode(samples, form);
}

// A track's position here picks its form, seed, mood and tempo in Music, and gives its record
// index in BgmInfo.
const std::vector<MusicTrack> kTracks = {
    {"bgm01.wav", "光る森のテーマ"}, {"bgm02.wav", "春の門"},       {"bgm03.wav", "森の奥へ"},
    {"bgm04.wav", "湖のほとり"},     {"bgm05.wav", "番人"},         {"bgm06.wav", "また明日"},
    {"bgm07.wav", "届かない声"},     {"bgm08.wav", "放課後"},       {"bgm09.wav", "花びらの道"},
    {"bgm10.wav", "月の影"},         {"bgm11.wav", "ささやき"},     {"bgm12.wav", "木漏れ日"},
    {"bgm13.wav", "夜の森"},         {"bgm14.wav", "ふたりの約束"}, {"bgm15.wav", "光の記憶"},
    {"bgm16.wav", "エンディング"},
};

// Line numbers made for every cast member; each becomes the two-digit suffix of the file name.
constexpr int kVoiceNumbers[] = {1, 2, 7, 10, 11, 12, 17, 18, 19, 21, 22};

}  // namespace

const std::vector<MusicTrack>& SampleSounds::Tracks() { return kTracks; }

std::vector<std::string> SampleSounds::TrackTitles() {
    std::vector<std::string> titles;
    for (const MusicTrack& t : kTracks) titles.push_back(t.title);
    return titles;
}

// Track i uses form i mod 8, mood i mod 4 and tempo 90 + 12 * (i mod 5). For example, i = 6
// (bgm07) gets kForms[6] (mono IMA ADPCM with an odd-length chunk), mood 2 (minor scale) and 102
// bpm, six seconds long.
SampleArchive SampleSounds::Music(uint32_t method) {
    SampleArchive a{"BGM.pac", method, {}};
    for (size_t i = 0; i < kTracks.size(); ++i) {
        const WaveOptions& form = kForms[i % std::size(kForms)];
        const Synth synth(form.rate, form.channels);
        a.Add(kTracks[i].file, Encode(form, synth.Music(static_cast<uint32_t>(i), static_cast<int>(i % 4),
                                                        90 + static_cast<int>(i % 5) * 12, 6.0)));
    }
    // 22050 Hz stereo matches kForms[5]. A Synth of another rate or channel count would write
    // samples the header misdescribes.
    const Synth title(22050, 2);
    a.Add("オープニング.wav", Encode(kForms[5], title.Music(100, 0, 100, 8.0)));
    return a;
}

SampleArchive SampleSounds::Effects(uint32_t method) {
    struct Row {
        const char* name;
        EffectKind kind;
        double seconds;
    };
    const Row rows[] = {{"se01.wav", EffectKind::Chime, 1.2}, {"se02.wav", EffectKind::Knock, 1.2},
                        {"se03.wav", EffectKind::Wind, 3.0},  {"se04.wav", EffectKind::Rain, 3.0},
                        {"se05.wav", EffectKind::Bell, 2.0},  {"se06.wav", EffectKind::Whoosh, 1.0},
                        {"se07.wav", EffectKind::Heart, 1.6}};
    SampleArchive a{"SE.pac", method, {}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Effects start one form after music, so se01 takes kForms[1] and se07 takes kForms[7].
        const WaveOptions& form = kForms[(i + 1) % std::size(kForms)];
        a.Add(rows[i].name, Encode(form, Synth(form.rate, form.channels).Effect(rows[i].kind, rows[i].seconds)));
    }
    // The eye catch's jingle is played from the effects' folder, so it
    // travels with the effects.
    a.Add("EyeCatch1.wav", Encode(kForms[1], Synth(22050, 1).Music(101, 0, 140, 3.0)));
    return a;
}

SampleArchive SampleSounds::SystemVoices(uint32_t method) {
    SampleArchive a{"SystemVoice.pac", method, {}};
    for (size_t c = 0; c < kCast.size(); ++c) {
        for (int n : kVoiceNumbers) {
            const WaveOptions& form = kForms[(c + n) % 2 ? 6 : 1];
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.wav", kCast[c].key, n);
            const Synth synth(form.rate, form.channels);
            // The seed c * 100 + n stays distinct for each file as long as line numbers stay below
            // 100.
            a.Add(name, Encode(form, synth.Voice(static_cast<uint32_t>(c * 100 + n), kCast[c].voicePitch, 0.8)));
        }
    }
    a.Add("all_lucent.wav", Encode(kForms[1], Synth(22050, 1).Voice(7777, 280, 1.5)));
    return a;
}

SampleArchive SampleSounds::Voices(uint32_t method, const std::set<int>& numbers) {
    SampleArchive a{"Voice.pac", method, {}};
    for (int n : numbers) {
        // The hundreds picks the speaker. Numbers below 200 all map to cast 0 and 1200 and above
        // to cast 11, so 512 gives 5 and then cast 4.
        const int who = std::clamp(n / 100, 1, 12) - 1;
        // Multiples of three use mono MS ADPCM and all others mono 16-bit PCM. Length steps from
        // 1.6 s to 2.4 s with n mod 5.
        const WaveOptions& form = kForms[n % 3 == 0 ? 4 : 1];
        char name[16];
        std::snprintf(name, sizeof name, "%04d.wav", n);
        const Synth synth(form.rate, form.channels);
        a.Add(name, Encode(form, synth.Voice(static_cast<uint32_t>(n), kCast[who].voicePitch, 1.6 + (n % 5) * 0.2)));
    }
    return a;
}

// Returns raw 44100 Hz stereo samples rather than an archive entry, with the length set by the
// caller.
std::vector<int16_t> SampleSounds::OpeningTrack(double seconds) { return Synth(44100, 2).Music(200, 1, 96, seconds); }

}  // namespace vn
