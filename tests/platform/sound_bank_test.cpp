/*
 * Checks the sound bank format in both directions: sounds written to bytes have to read back
 * unchanged, and damaged bytes have to give a specific error with no sounds returned. The fault
 * tests start from a small valid bank built by hand, byte by byte, and then cut it short or
 * overwrite part of it. Their offsets depend on the exact field order of that builder, so the two
 * have to change together.
 */
#include "platform/sound_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/byte_io.h"

namespace varnok::platform {
namespace {

// A bank of one 8-bit mono entry with `frames` frames and its data bytes.
std::vector<std::uint8_t> EightBitBank(std::uint32_t frames, const std::vector<std::uint8_t>& data) {
    ByteWriter w;
    w.bytes("VSND", 4);
    // The version is at offset 4 and the entry count at offset 6, both little-endian.
    w.u16(1);
    w.u16(1);
    w.fixedString("click", 32);
    w.u32(11025);
    w.u8(1);
    w.u8(8);
    // These two bytes fill offsets 46 and 47, so the frame count starts at 48.
    w.u16(0);
    w.u32(frames);
    // The data starts right after the 8-byte header and the single 48-byte entry: 8 + 48 = 56.
    w.u32(56);
    w.bytes(data.data(), data.size());
    return w.take();
}

TEST(SoundBank, WrittenBankReadsBackSampleForSample) {
    SoundData a;
    a.name = "kick";
    a.rate = 22050;
    a.channels = 1;
    a.samples = {0, 32767, -32768, 5};
    SoundData b;
    b.name = "crowd";
    b.rate = 44100;
    b.channels = 2;
    b.samples = {1, -1, 2, -2};
    const std::vector<std::uint8_t> bytes = WriteSoundBank({a, b});
    // 8 header bytes, two 48-byte entries, 4 + 4 samples of 2 bytes.
    EXPECT_EQ(bytes.size(), 8u + 96u + 16u);
    std::vector<SoundData> read;
    ASSERT_EQ(ReadSoundBank(bytes, read), SoundBankError::kNone);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "kick");
    EXPECT_EQ(read[0].rate, 22050u);
    EXPECT_EQ(read[0].samples, a.samples);
    EXPECT_EQ(read[1].name, "crowd");
    EXPECT_EQ(read[1].channels, 2);
    // Four interleaved samples over two channels make two frames.
    EXPECT_EQ(read[1].Frames(), 2u);
    EXPECT_EQ(read[1].samples, b.samples);
}

TEST(SoundBank, EightBitDataWidensAroundTheMidpoint) {
    std::vector<SoundData> read;
    ASSERT_EQ(ReadSoundBank(EightBitBank(3, {0, 128, 255}), read), SoundBankError::kNone);
    ASSERT_EQ(read.size(), 1u);
    // Each byte becomes (value - 128) * 256, so 255 gives 127 * 256 = 32512 and the positive end
    // stops short of 32767.
    EXPECT_EQ(read[0].samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

// One changed byte is enough because fields are little-endian. Clearing byte 41 leaves a rate of
// 17, setting byte 48 to 4 asks for one frame more than the data holds, and 0x40 in byte 51 asks
// for over a billion frames, which has to be reported as too many rather than as outside the file.
struct BadBank {
    const char* name;
    std::size_t offset;  // byte to change in a good one-entry bank (or cut at)
    std::uint8_t value;
    // When set, the bank is shortened to offset bytes and value is ignored.
    bool cut;
    SoundBankError error;
};

// Offsets into EightBitBank(3, ...): header 0..7, name 8..39, rate 40..43,
// channels 44, bits 45, frames 48..51, data offset 52..55, data 56..58.
const BadBank kBadBanks[] = {
    {"truncated_header", 6, 0, true, SoundBankError::kTruncatedHeader},
    {"truncated_entry_table", 50, 0, true, SoundBankError::kTruncatedHeader},
    {"bad_magic", 0, 'X', false, SoundBankError::kBadMagic},
    {"bad_version", 4, 2, false, SoundBankError::kBadVersion},
    {"too_many_entries", 7, 0xFF, false, SoundBankError::kTooManyEntries},
    {"empty_name", 8, 0, false, SoundBankError::kBadName},
    {"rate_too_low", 41, 0, false, SoundBankError::kBadRate},
    {"three_channels", 44, 3, false, SoundBankError::kBadChannels},
    {"twelve_bits", 45, 12, false, SoundBankError::kBadBits},
    {"frames_past_end", 48, 4, false, SoundBankError::kDataOutsideFile},
    {"frames_too_many", 51, 0x40, false, SoundBankError::kTooManyFrames},
    {"data_offset_past_end", 55, 0x80, false, SoundBankError::kDataOutsideFile},
    {"truncated_data", 58, 0, true, SoundBankError::kDataOutsideFile},
};

class SoundBankFaults : public ::testing::TestWithParam<BadBank> {};

TEST_P(SoundBankFaults, AreNamedAndLeaveNothingRead) {
    const BadBank& c = GetParam();
    std::vector<std::uint8_t> bytes = EightBitBank(3, {1, 2, 3});
    if (c.cut) {
        bytes.resize(c.offset);
    } else {
        bytes[c.offset] = c.value;
    }
    // Starts with one element, so the empty check below proves that a failed read clears the
    // caller's vector.
    std::vector<SoundData> read(1);
    EXPECT_EQ(ReadSoundBank(bytes, read), c.error);
    EXPECT_TRUE(read.empty());
    EXPECT_STRNE(SoundBankErrorText(c.error), "unknown error");
}

// The case name becomes part of the test name, so it has to be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SoundBankFaults, ::testing::ValuesIn(kBadBanks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundBank, UnterminatedNameIsRefused) {
    std::vector<std::uint8_t> bytes = EightBitBank(3, {1, 2, 3});
    // Fills the whole name field, bytes 8 to 39, leaving no terminating zero inside it, while the
    // other fields stay valid.
    std::memset(bytes.data() + 8, 'a', 32);
    std::vector<SoundData> read;
    EXPECT_EQ(ReadSoundBank(bytes, read), SoundBankError::kBadName);
}

}  // namespace
}  // namespace varnok::platform
