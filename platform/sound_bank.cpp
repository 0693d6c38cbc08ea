/*
 * Turns the bytes of a sound bank into 16-bit sounds and back, and loads a whole file into memory.
 * A bank is a short header, a table of fixed-size entries and the sample data the entries point to
 * by offset. Reading checks the header, then takes one entry at a time, checks its fields and its
 * data range, and only then decodes its samples. The first fault ends the read with an error code,
 * which can be turned into text for a message. Writing lays out the same table, with the data
 * packed behind it.
 */
#include "platform/sound_bank.h"

#include <cstdio>
#include <cstring>

#include "base/byte_io.h"
#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok::platform {

namespace {

constexpr char kMagic[4] = {'V', 'S', 'N', 'D'};

// One table entry as stored. The offset counts from the first byte of the bank, not from the end
// of the table.
struct EntryHeader {
    std::string name;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    std::uint8_t bits = 0;
    std::uint32_t frames = 0;
    std::uint32_t offset = 0;
};

// Takes one entry from the reader's current position and leaves the reader at the next one when it
// succeeds.
SoundBankError ReadEntry(ByteReader& in, EntryHeader& entry) {
    const std::span<const std::uint8_t> name = in.view(kSoundBankNameBytes);
    if (!in.ok()) return SoundBankError::kTruncatedHeader;
    // The name ends at the first zero in its fixed field, and bytes after that are ignored. A
    // field without a zero is refused, so the name cannot run into the rate.
    const void* end = std::memchr(name.data(), 0, name.size());
    if (end == nullptr || end == name.data()) return SoundBankError::kBadName;
    entry.name.assign(reinterpret_cast<const char*>(name.data()),
                      static_cast<const std::uint8_t*>(end) - name.data());
    entry.rate = in.u32();
    entry.channels = in.u8();
    entry.bits = in.u8();
    in.u16();  // reserved
    entry.frames = in.u32();
    entry.offset = in.u32();
    if (!in.ok()) return SoundBankError::kTruncatedHeader;
    // The caller's size arithmetic rests on these checks: with bits either 8 or 16, bits / 8 is
    // exactly 1 or 2.
    if (entry.rate < kSoundMinRate || entry.rate > kSoundMaxRate) return SoundBankError::kBadRate;
    if (entry.channels != 1 && entry.channels != 2) return SoundBankError::kBadChannels;
    if (entry.bits != 8 && entry.bits != 16) return SoundBankError::kBadBits;
    if (entry.frames > kSoundMaxFrames) return SoundBankError::kTooManyFrames;
    return SoundBankError::kNone;
}

}  // namespace

// The texts are string literals, so the caller frees nothing. The last return serves values
// outside the enum.
const char* SoundBankErrorText(SoundBankError error) {
    switch (error) {
        case SoundBankError::kNone:
            return "no error";
        case SoundBankError::kTruncatedHeader:
            return "the bank ends inside its header or entry table";
        case SoundBankError::kBadMagic:
            return "not a sound bank (bad magic)";
        case SoundBankError::kBadVersion:
            return "unsupported sound bank version";
        case SoundBankError::kTooManyEntries:
            return "too many entries";
        case SoundBankError::kBadName:
            return "an entry name is empty or not terminated";
        case SoundBankError::kBadRate:
            return "an entry's sample rate is out of range";
        case SoundBankError::kBadChannels:
            return "an entry has other than 1 or 2 channels";
        case SoundBankError::kBadBits:
            return "an entry has other than 8 or 16 bits per sample";
        case SoundBankError::kTooManyFrames:
            return "an entry has too many frames";
        case SoundBankError::kDataOutsideFile:
            return "an entry's data runs past the end of the bank";
    }
    return "unknown error";
}

// On an error `out` stays empty, since it is cleared first and filled only after the last entry
// has passed.
SoundBankError ReadSoundBank(std::span<const std::uint8_t> bytes, std::vector<SoundData>& out) {
    out.clear();
    ByteReader in(bytes);
    char magic[4] = {};
    if (!in.bytes(magic, sizeof magic)) return SoundBankError::kTruncatedHeader;
    if (std::memcmp(magic, kMagic, sizeof magic) != 0) return SoundBankError::kBadMagic;
    const std::uint16_t version = in.u16();
    const std::uint16_t count = in.u16();
    if (!in.ok()) return SoundBankError::kTruncatedHeader;
    if (version != kSoundBankVersion) return SoundBankError::kBadVersion;
    if (count > kSoundBankMaxEntries) return SoundBankError::kTooManyEntries;
    // The whole table must be present before room is made for its entries.
    if (!in.has(static_cast<std::size_t>(count) * kSoundBankEntryBytes))
        return SoundBankError::kTruncatedHeader;

    std::vector<SoundData> sounds(count);
    for (SoundData& sound : sounds) {
        EntryHeader entry;
        const SoundBankError error = ReadEntry(in, entry);
        if (error != SoundBankError::kNone) return error;
        const std::uint64_t bytesPerSample = entry.bits / 8u;
        const std::uint64_t length =
            static_cast<std::uint64_t>(entry.frames) * entry.channels * bytesPerSample;
        // Subtracting after the offset test avoids a sum that could wrap. In a bank of 5000 bytes,
        // 1000 stereo 16-bit frames (4000 bytes) fit at offset 1000 but not at 1001, where 3999
        // bytes remain.
        if (entry.offset > bytes.size() || length > bytes.size() - entry.offset) {
            return SoundBankError::kDataOutsideFile;
        }
        sound.name = std::move(entry.name);
        sound.rate = entry.rate;
        sound.channels = entry.channels;
        const std::size_t count16 = static_cast<std::size_t>(entry.frames) * entry.channels;
        sound.samples.resize(count16);
        ByteReader data(bytes.subspan(entry.offset, static_cast<std::size_t>(length)));
        for (std::int16_t& sample : sound.samples) {
            // 8-bit data is unsigned around 128; widen it to the 16-bit range.
            sample = entry.bits == 8 ? static_cast<std::int16_t>((data.u8() - 128) * 256) : data.i16();
        }
    }
    out = std::move(sounds);
    return SoundBankError::kNone;
}

// Samples are written as 16 bits, so a sound read from 8-bit data takes twice the space when
// written back.
std::vector<std::uint8_t> WriteSoundBank(const std::vector<SoundData>& sounds) {
    ByteWriter out;
    out.bytes(kMagic, sizeof kMagic);
    out.u16(kSoundBankVersion);
    out.u16(static_cast<std::uint16_t>(sounds.size()));
    // The first sound's data starts right behind the table.
    std::uint32_t offset =
        static_cast<std::uint32_t>(kSoundBankHeaderBytes + sounds.size() * kSoundBankEntryBytes);
    for (const SoundData& sound : sounds) {
        // Cutting the name one byte short leaves room for the closing zero that the reader
        // demands.
        out.fixedString(sound.name.substr(0, kSoundBankNameBytes - 1), kSoundBankNameBytes);
        out.u32(sound.rate);
        out.u8(static_cast<std::uint8_t>(sound.channels));
        out.u8(16);
        out.u16(0);
        out.u32(sound.Frames());
        out.u32(offset);
        // Two bytes per sample: 100 stereo frames move the next offset on by 400.
        offset += sound.Frames() * sound.channels * 2u;
    }
    // The data must follow in table order, because the offsets above were summed in that order.
    for (const SoundData& sound : sounds) {
        // Samples beyond the whole frames are left out, which keeps the data as long as the
        // offsets assume.
        const std::size_t used = static_cast<std::size_t>(sound.Frames()) * sound.channels;
        for (std::size_t i = 0; i < used; ++i) out.i16(sound.samples[i]);
    }
    return out.take();
}

// A null path or a file that does not open gives false with `out` empty. Any outcome of the read
// other than kRead is also false, and the file is closed either way.
bool ReadWholeFile(const char* gamePath, std::vector<std::uint8_t>& out, std::size_t limit) {
    out.clear();
    if (gamePath == nullptr) return false;
    std::FILE* file = OpenFile(gamePath, "rb");
    if (file == nullptr) return false;
    const WholeRead read = ReadWholeMeasured(file, ResolvePath(gamePath), limit, "a sound file", out);
    std::fclose(file);
    return read == WholeRead::kRead;
}

}  // namespace varnok::platform
