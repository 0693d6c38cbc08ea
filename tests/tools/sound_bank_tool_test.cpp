/*
 * Checks the wave reader directly on byte images built in memory, then runs the sound bank tool on
 * files in a temporary folder. The reader tests take their input from one builder, whose output
 * some cases damage at offsets counted back from its end, so a change to its layout means going
 * over those offsets. The tool tests pack a bank, load it through ReadSoundBank and compare single
 * samples with values worked out from rate, frequency and length. Refusals are matched on exit
 * status and a piece of the message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "platform/sound_bank.h"
#include "platform/sound_wave.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

namespace varnok {
namespace {

using test::RunTool;

// A PCM wave file: "fmt " then "data", with an odd-length chunk between
// them that readers must skip with its pad byte.
std::vector<std::uint8_t> Wave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                               const std::vector<std::uint8_t>& data, std::uint16_t format = 1) {
    // The result is 56 bytes of headers followed by `data`, with the data chunk's tag and size in
    // the last 8 of those 56. FaultsAreNamedAndLeaveTheSoundAlone counts back from the end by
    // these sizes.
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);  // not trusted
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(format);
    w.u16(channels);
    w.u32(rate);
    // Bytes per second, then bytes per frame: 2 channels of 16 bits at 11025 Hz give 44100 and 4.
    w.u32(rate * channels * bits / 8);
    w.u16(static_cast<std::uint16_t>(channels * bits / 8));
    w.u16(bits);
    w.bytes("note", 4);
    // The size counts 3 bytes while 4 are written: RIFF pads an odd chunk to an even length
    // without counting the pad. A reader that steps by the size alone lands on the zero byte and
    // misses the "data" tag.
    w.u32(3);
    w.bytes("abc\0", 4);
    w.bytes("data", 4);
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.bytes(data.data(), data.size());
    return w.take();
}

TEST(SoundWave, ReadsSixteenBitStereoAfterAPaddedChunk) {
    platform::SoundData sound;
    // The eight bytes are two stereo frames of little-endian samples, left and right in turn: F0
    // FF is 0xFFF0, so -16, and 00 80 is 0x8000, the lowest value a sample can have.
    ASSERT_EQ(platform::ReadWave(Wave(2, 16, 11025, {0x10, 0x00, 0xF0, 0xFF, 0x00, 0x80, 0xFF, 0x7F}), sound),
              platform::WaveError::kNone);
    EXPECT_EQ(sound.rate, 11025u);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{16, -16, -32768, 32767}));
}

TEST(SoundWave, FaultsAreNamedAndLeaveTheSoundAlone) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        platform::WaveError error;
    };
    std::vector<std::uint8_t> dataPastEnd = Wave(1, 16, 8000, {1, 2});
    // Two sample bytes and the 4-byte size end the image, so the sixth byte from the end is the
    // low byte of that size: 2 becomes 255.
    dataPastEnd[dataPastEnd.size() - 6] = 0xFF;  // the data chunk claims 255 bytes, 2 follow
    std::vector<std::uint8_t> noData = Wave(1, 16, 8000, {});
    // With no samples, the last 8 bytes are the data chunk's tag and size. Cutting them leaves an
    // image whose chunks are whole but which has no data chunk.
    noData.resize(noData.size() - 8);
    const Case cases[] = {
        {"not_riff", {'R', 'I', 'F'}, platform::WaveError::kNotRiff},
        {"compressed_format", Wave(1, 16, 8000, {0, 0}, 2), platform::WaveError::kNotPcm},
        {"twenty_four_bits", Wave(1, 24, 8000, {0, 0, 0}), platform::WaveError::kBadLayout},
        {"six_channels", Wave(6, 16, 8000, {}), platform::WaveError::kBadLayout},
        {"data_past_end", dataPastEnd, platform::WaveError::kChunkPastEnd},
        {"no_data_chunk", noData, platform::WaveError::kNoData},
    };
    for (const Case& c : cases) {
        platform::SoundData sound;
        // A marker value: a reader that clears or partly fills its output before it finds the
        // fault would lose the 5.
        sound.samples = {5};
        EXPECT_EQ(platform::ReadWave(c.bytes, sound), c.error) << c.name;
        EXPECT_EQ(sound.samples, std::vector<std::int16_t>{5}) << c.name;
    }
}

TEST(SoundBankTool, PacksWavesAndSquareWavesAndListsThem) {
    test::TempDir dir;
    // Eight-bit wave samples are unsigned around 128, so each becomes (byte - 128) * 256: 0 gives
    // -32768, 255 gives 127 * 256 = 32512 and 128 gives 0.
    const std::vector<std::uint8_t> wave = Wave(1, 8, 8000, {0, 255, 128});
    dir.write("sounds/Click.wav", std::string(wave.begin(), wave.end()));
    auto run = RunTool(dir, "sound-bank-tool", "pack bank.fsb sounds/Click.wav square:beep:441:10");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<platform::SoundData> sounds;
    const std::string bytes = test::ReadHostFile(dir.path() / "bank.fsb");
    ASSERT_EQ(platform::ReadSoundBank(
                  std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), sounds),
              platform::SoundBankError::kNone);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].samples, (std::vector<std::int16_t>{-32768, 32512, 0}));
    // 441 Hz at 22050 Hz: 50 frames a period, 25 high then 25 low; 10 ms is 220 frames.
    ASSERT_EQ(sounds[1].Frames(), 220u);
    // Frames 24 and 25 lie on either side of the fall from high to low, and frame 50 opens the
    // second period, so a half period one frame too long or too short fails here.
    EXPECT_EQ(sounds[1].samples[24], 8000);
    EXPECT_EQ(sounds[1].samples[25], -8000);
    EXPECT_EQ(sounds[1].samples[50], 8000);
    run = RunTool(dir, "sound-bank-tool", "list bank.fsb");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A packed file is listed by its name without folder or extension, a made wave by the name in
    // its argument, and both keep the order of the command line.
    EXPECT_EQ(run.out, "0 Click 8000 Hz 1 ch 3 frames\n1 beep 22050 Hz 1 ch 220 frames\n");
}

TEST(SoundBankTool, TrillAndNoiseAreMadeToTheirLengthAndShape) {
    test::TempDir dir;
    auto run = RunTool(dir, "sound-bank-tool", "pack bank.fsb trill:whistle:2205:100 noise:crowd:300:200");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<platform::SoundData> sounds;
    const std::string bytes = test::ReadHostFile(dir.path() / "bank.fsb");
    ASSERT_EQ(platform::ReadSoundBank(
                  std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), sounds),
              platform::SoundBankError::kNone);
    ASSERT_EQ(sounds.size(), 2u);
    // The trill: 2205 Hz is 10 frames a period; it sounds for 24 ms (529.2
    // frames) of every 40 ms (882 frames), silent in between.
    const platform::SoundData& trill = sounds[0];
    ASSERT_EQ(trill.Frames(), 2205u);
    EXPECT_EQ(trill.samples[0], 8000);
    EXPECT_EQ(trill.samples[5], -8000);
    // Frame 529 still sounds because 529 is below 529.2, and it is low because 529 % 10 = 9 falls
    // in the second half of the period. Frame 530 is the first silent one.
    EXPECT_EQ(trill.samples[529], -8000);
    EXPECT_EQ(trill.samples[530], 0);
    EXPECT_EQ(trill.samples[881], 0);
    EXPECT_EQ(trill.samples[882], 8000);
    // The noise: 200 ms, silent-started and -ended, its loudest frame 8000,
    // and smoothed: neighbouring frames lie close, unlike a square wave's.
    const platform::SoundData& noise = sounds[1];
    ASSERT_EQ(noise.Frames(), 4410u);
    std::int32_t peak = 0, largestStep = 0, signChanges = 0;
    for (std::size_t i = 0; i < noise.samples.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(noise.samples[i])));
        // The first frame has no neighbour before it, so it counts towards the peak only.
        if (i == 0) continue;
        largestStep = std::max(largestStep, std::abs(noise.samples[i] - noise.samples[i - 1]));
        if ((noise.samples[i] < 0) != (noise.samples[i - 1] < 0)) ++signChanges;
    }
    EXPECT_EQ(peak, 8000);
    EXPECT_LT(std::abs(static_cast<std::int32_t>(noise.samples.front())), 200);
    EXPECT_LT(std::abs(static_cast<std::int32_t>(noise.samples.back())), 200);
    EXPECT_LT(largestStep, 4000);  // unsmoothed noise or a square wave jumps up to 16000
    EXPECT_GT(signChanges, 20);    // it wanders, rather than holding one level
}

TEST(SoundBankTool, RefusesBadInputsNamingThem) {
    test::TempDir dir;
    dir.write("bad.fsb", "VSND\x02");
    dir.write("bad.wav", "RIFF");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"list bad.fsb", "ends inside its header"},
        {"list missing.fsb", "cannot read missing.fsb"},
        {"pack out.fsb bad.wav", "not a RIFF wave file"},
        {"pack out.fsb square:beep:0:10", "bad square wave"},
        {"pack out.fsb square:a-name-that-is-far-too-long-for-a-bank:440:10", "bad square wave"},
        {"pack out.fsb noise:crowd:300", "bad noise wave"},
        {"pack out.fsb trill:whistle:20000:10", "bad trill wave"},
    };
    for (const Case& c : cases) {
        const auto run = RunTool(dir, "sound-bank-tool", c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << " -> " << run.err;
    }
    // Checked once after the loop, which is enough because the pack rows all name the same output
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.fsb"));
}

}  // namespace
}  // namespace varnok
