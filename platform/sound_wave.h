#pragma once
// Reading RIFF wave files (uncompressed PCM, 8 or 16 bits, mono or stereo)
// into a sound, for the tool that packs sound banks.

#include <cstdint>
#include <span>

#include "platform/sound_bank.h"

namespace varnok::platform {

enum class WaveError : std::uint32_t {
    kNone,
    kNotRiff,       // no "RIFF" ... "WAVE" header
    kNoFormat,      // no "fmt " chunk before the data, or one too short
    kNotPcm,        // a format other than uncompressed PCM
    kBadLayout,     // channels other than 1 or 2, bits other than 8 or 16, a bad rate
    kNoData,        // no "data" chunk
    kChunkPastEnd,  // a chunk longer than the bytes left
    kTooLong,
};

const char* WaveErrorText(WaveError error);

// Reads `bytes` into `out` (name left as it is). On error `out` is untouched.
WaveError ReadWave(std::span<const std::uint8_t> bytes, SoundData& out);

}  // namespace varnok::platform
