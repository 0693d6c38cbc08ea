// sound-bank-tool: packs sounds into a sound bank and lists a bank.
//
//   sound-bank-tool pack <out.fsb> <sound>...
//   sound-bank-tool list <bank.fsb>
//
// A <sound> is a wave file (PCM, 8 or 16 bits, mono or stereo), stored under
// its file name without folder and extension, or a generated sound of
// 22050 Hz mono, so banks for the sample data need no recorded files:
// "square:<name>:<hz>:<ms>" a square wave (amplitude 8000),
// "trill:<name>:<hz>:<ms>" the same square wave sounding for the first 24 ms
// of every 40 (a whistle's trill), "noise:<name>:<hz>:<ms>" noise with its
// highs above about <hz> cut away (a crowd), rising over its first tenth and
// falling over its last, its loudest at 8000.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_limit.h"
#include "platform/sound_bank.h"
#include "platform/sound_wave.h"
#include "tools/tool_file_io.h"

using namespace varnok;

namespace {

const char kHelp[] =
    "usage:\n"
    "  sound-bank-tool pack <out.fsb> <sound>...\n"
    "      Write a sound bank of the sounds, numbered from 0 in the order given.\n"
    "      A sound is a PCM wave file (8 or 16 bits, mono or stereo), named after\n"
    "      its file, or square:<name>:<hz>:<ms>, a square wave of 22050 Hz mono,\n"
    "      trill:<name>:<hz>:<ms>, the square wave trilled (24 ms of every 40), or\n"
    "      noise:<name>:<hz>:<ms>, noise cut above about <hz>, faded in and out.\n"
    "  sound-bank-tool list <bank.fsb>\n"
    "      Print one line per sound: number, name, rate, channels, frames.\n"
    "  sound-bank-tool --help\n";

constexpr std::uint32_t kSquareRate = 22050;
constexpr std::int16_t kSquareAmplitude = 8000;

int Fail(const std::string& message) {
    std::fprintf(stderr, "sound-bank-tool: %s\n", message.c_str());
    return 1;
}

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "<kind>:<name>:<hz>:<ms>" (square, trill or noise); false with a message
// for a bad form.
bool MakeGenerated(std::string_view wave, platform::SoundData& out, std::string& message) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = wave.find(':', start);
        parts.push_back(wave.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    const std::string kind(parts[0]);
    std::uint32_t hz = 0, ms = 0;
    if (parts.size() != 4 || parts[1].empty() || parts[1].size() >= platform::kSoundBankNameBytes ||
        !ParseNumber(parts[2], hz) || !ParseNumber(parts[3], ms) || hz == 0 || hz > kSquareRate / 2 ||
        ms == 0 || ms > 60000) {
        message = "bad " + kind + " wave \"" + std::string(wave) + "\": " + kind +
                  ":<name of 1-31 characters>:<1-11025 hz>:<1-60000 ms>";
        return false;
    }
    out.name = std::string(parts[1]);
    out.rate = kSquareRate;
    out.channels = 1;
    const std::uint32_t frames =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(kSquareRate) * ms / 1000);
    out.samples.resize(frames);
    if (kind == "noise") {
        // A fixed linear congruential sequence through a one-pole low-pass,
        // then scaled so that its loudest frame is 8000 after the fades.
        std::vector<float> level(frames);
        const float a = 1.0f - std::exp(-2.0f * 3.14159265f * static_cast<float>(hz) / kSquareRate);
        std::uint32_t seed = 12345u;
        float y = 0.0f, peak = 0.0f;
        const std::uint32_t fade = std::max(1u, frames / 10);
        for (std::uint32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float x = static_cast<float>(seed >> 16) / 32768.0f - 1.0f;
            y += a * (x - y);
            const float envelope =
                std::min({1.0f, static_cast<float>(i + 1) / fade, static_cast<float>(frames - i) / fade});
            level[i] = y * envelope;
            peak = std::max(peak, std::fabs(level[i]));
        }
        for (std::uint32_t i = 0; i < frames; ++i)
            out.samples[i] =
                static_cast<std::int16_t>(peak > 0.0f ? level[i] / peak * kSquareAmplitude : 0.0f);
        return true;
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        // High for the first half of each period, low for the second; a
        // trill sounds for the first 24 ms of every 40 and is silent after.
        const bool high = (static_cast<std::uint64_t>(i) * hz * 2 / kSquareRate) % 2 == 0;
        const bool sounding =
            kind != "trill" || (static_cast<std::uint64_t>(i) * 1000 / kSquareRate) % 40 < 24;
        out.samples[i] = !sounding ? std::int16_t{0}
                         : high    ? kSquareAmplitude
                                   : static_cast<std::int16_t>(-kSquareAmplitude);
    }
    return true;
}

bool LoadWave(const std::string& path, platform::SoundData& out, std::string& message) {
    std::vector<std::uint8_t> bytes;
    if (!tools::ReadFile(path, bytes)) {
        message = "cannot read " + path;
        return false;
    }
    const platform::WaveError error = platform::ReadWave(bytes, out);
    if (error != platform::WaveError::kNone) {
        message = path + ": " + platform::WaveErrorText(error);
        return false;
    }
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    name = name.substr(0, name.find_last_of('.'));
    if (name.empty() || name.size() >= platform::kSoundBankNameBytes) {
        message = path + ": the file name must give a sound name of 1 to 31 characters";
        return false;
    }
    out.name = name;
    return true;
}

int Pack(int argc, char** argv) {
    std::vector<platform::SoundData> sounds;
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        platform::SoundData sound;
        std::string message;
        const bool generated =
            arg.starts_with("square:") || arg.starts_with("trill:") || arg.starts_with("noise:");
        const bool ok = generated ? MakeGenerated(arg, sound, message) : LoadWave(argv[i], sound, message);
        if (!ok) return Fail(message);
        sounds.push_back(std::move(sound));
    }
    if (sounds.size() > platform::kSoundBankMaxEntries) return Fail("too many sounds for one bank");
    if (!tools::WriteFile(argv[2], platform::WriteSoundBank(sounds)))
        return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}

int List(const char* path) {
    std::vector<std::uint8_t> bytes;
    if (!tools::ReadFile(path, bytes)) return Fail(std::string("cannot read ") + path);
    std::vector<platform::SoundData> sounds;
    const platform::SoundBankError error = platform::ReadSoundBank(bytes, sounds);
    if (error != platform::SoundBankError::kNone) {
        return Fail(std::string(path) + ": " + platform::SoundBankErrorText(error));
    }
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        std::printf("%zu %s %u Hz %u ch %u frames\n", i, sounds[i].name.c_str(), sounds[i].rate,
                    static_cast<unsigned>(sounds[i].channels), sounds[i].Frames());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    std::fputs(kHelp, stderr);
    return 2;
}
