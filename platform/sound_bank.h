#pragma once
// Sound banks: the file format the sound library loads its samples and
// streams from ("Samples.fsb" holds every sound effect; a stream file holds
// one sound, the first entry being the one played).
//
// Layout, all values little-endian:
//   0   4  magic "VSND"
//   4   2  version, 1
//   6   2  entry count N (at most kSoundBankMaxEntries)
//   8      N entries of 48 bytes:
//            32  name, NUL-padded (at most 31 characters)
//             4  sample rate in Hz (kSoundMinRate..kSoundMaxRate)
//             1  channels, 1 (mono) or 2 (stereo, frames interleaved left, right)
//             1  bits per sample: 8 (unsigned) or 16 (signed)
//             2  reserved, 0
//             4  frame count (at most kSoundMaxFrames)
//             4  offset of the entry's data from the start of the file
//   ...    the sample data the entries point at (entries may share data).
//
// Readers accept nothing that lies outside the file; data is converted to
// signed 16-bit frames when read.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnok::platform {

inline constexpr std::uint16_t kSoundBankVersion = 1;
inline constexpr std::size_t kSoundBankHeaderBytes = 8;
inline constexpr std::size_t kSoundBankEntryBytes = 48;
inline constexpr std::size_t kSoundBankNameBytes = 32;
inline constexpr std::uint16_t kSoundBankMaxEntries = 4096;
inline constexpr std::uint32_t kSoundMinRate = 1000;
inline constexpr std::uint32_t kSoundMaxRate = 192000;
inline constexpr std::uint32_t kSoundMaxFrames = 1u << 26;

// One sound: signed 16-bit samples, `channels` per frame.
struct SoundData {
    std::string name;
    std::uint32_t rate = 22050;
    std::uint16_t channels = 1;
    std::vector<std::int16_t> samples;

    std::uint32_t Frames() const {
        return channels ? static_cast<std::uint32_t>(samples.size() / channels) : 0;
    }
};

enum class SoundBankError : std::uint32_t {
    kNone,
    kTruncatedHeader,  // fewer bytes than the header or the entry table
    kBadMagic,
    kBadVersion,
    kTooManyEntries,
    kBadName,  // no terminating NUL in the 32 bytes, or an empty name
    kBadRate,
    kBadChannels,
    kBadBits,
    kTooManyFrames,
    kDataOutsideFile,  // an entry's data runs past the end of the file
};

// A sentence naming the fault, for logs and the tools.
const char* SoundBankErrorText(SoundBankError error);

// Reads every entry of a bank image into `out` (cleared first). On any error
// `out` is left empty.
SoundBankError ReadSoundBank(std::span<const std::uint8_t> bytes, std::vector<SoundData>& out);

// The bank image of `sounds`, data as 16-bit samples. Names longer than 31
// characters are cut.
std::vector<std::uint8_t> WriteSoundBank(const std::vector<SoundData>& sounds);

// Reads a whole file through the platform path function; false when it
// cannot be opened or read, or is larger than `limit` bytes (refused by its
// size unread, and named: ReadWholeMeasured).
bool ReadWholeFile(const char* gamePath, std::vector<std::uint8_t>& out, std::size_t limit);

}  // namespace varnok::platform
