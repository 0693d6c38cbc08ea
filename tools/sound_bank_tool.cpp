// sound-bank-tool: packs sounds into a sound bank and lists a bank.
//
//   sound-bank-tool pack <out.fsb> <sound>...
//   sound-bank-tool list <bank.fsb>
//
// A <sound> is a wave file (PCM, 8 or 16 bits, mono or stereo), stored under
// its file name without folder and extension, or a generated square wave
// "square:<name>:<hz>:<ms>" (22050 Hz mono, amplitude 8000), so banks for the
// sample data need no recorded files.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    "      its file, or square:<name>:<hz>:<ms>, a square wave of 22050 Hz mono.\n"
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

// "square:<name>:<hz>:<ms>"; false with a message for a bad form.
bool MakeSquare(std::string_view spec, platform::SoundData& out, std::string& message) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = spec.find(':', start);
        parts.push_back(spec.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    std::uint32_t hz = 0, ms = 0;
    if (parts.size() != 4 || parts[1].empty() || parts[1].size() >= platform::kSoundBankNameBytes ||
        !ParseNumber(parts[2], hz) || !ParseNumber(parts[3], ms) || hz == 0 || hz > kSquareRate / 2 ||
        ms == 0 || ms > 60000) {
        message = "bad square wave \"" + std::string(spec) +
                  "\": square:<name of 1-31 characters>:<1-11025 hz>:<1-60000 ms>";
        return false;
    }
    out.name = std::string(parts[1]);
    out.rate = kSquareRate;
    out.channels = 1;
    const std::uint32_t frames =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(kSquareRate) * ms / 1000);
    out.samples.resize(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // High for the first half of each period, low for the second.
        const bool high = (static_cast<std::uint64_t>(i) * hz * 2 / kSquareRate) % 2 == 0;
        out.samples[i] = high ? kSquareAmplitude : static_cast<std::int16_t>(-kSquareAmplitude);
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
        const bool ok =
            arg.starts_with("square:") ? MakeSquare(arg, sound, message) : LoadWave(argv[i], sound, message);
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
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    std::fputs(kHelp, stderr);
    return 2;
}
