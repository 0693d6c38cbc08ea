/*
 * Turns the bytes of a RIFF wave file into signed 16-bit samples. After the two header tags
 * ReadWave walks the chunks in file order, remembers the layout from "fmt ", passes over chunks it
 * does not know and finishes at the first "data" chunk. The layout has to come first, since the
 * size of a frame depends on it.
 */
#include "platform/sound_wave.h"

#include <cstring>

#include "base/byte_io.h"

namespace varnok::platform {

namespace {

bool Tag(ByteReader& in, const char* expected) {
    char tag[4] = {};
    return in.bytes(tag, 4) && std::memcmp(tag, expected, 4) == 0;
}

}  // namespace

const char* WaveErrorText(WaveError error) {
    switch (error) {
        case WaveError::kNone:
            return "no error";
        case WaveError::kNotRiff:
            return "not a RIFF wave file";
        case WaveError::kNoFormat:
            return "no usable format chunk before the data";
        case WaveError::kNotPcm:
            return "not uncompressed PCM";
        case WaveError::kBadLayout:
            return "unsupported channels, bits or rate";
        case WaveError::kNoData:
            return "no data chunk";
        case WaveError::kChunkPastEnd:
            return "a chunk runs past the end of the file";
        case WaveError::kTooLong:
            return "too many frames";
    }
    return "unknown error";
}

WaveError ReadWave(std::span<const std::uint8_t> bytes, SoundData& out) {
    ByteReader in(bytes);
    if (!Tag(in, "RIFF")) return WaveError::kNotRiff;
    in.u32();  // RIFF length: the chunks are checked against the real size instead
    if (!Tag(in, "WAVE")) return WaveError::kNotRiff;
    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    while (in.remaining() >= 8) {
        char id[4];
        in.bytes(id, 4);
        const std::uint32_t length = in.u32();
        if (length > in.remaining()) return WaveError::kChunkPastEnd;
        // The chunk gets a reader of its own, so a "fmt " chunk longer than the 16 bytes read
        // below does not shift where the next chunk starts.
        ByteReader chunk(in.view(length));
        if (length & 1u) in.skip(in.remaining() ? 1 : 0);  // chunks are padded to even lengths
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16) return WaveError::kNoFormat;
            if (chunk.u16() != 1) return WaveError::kNotPcm;
            channels = chunk.u16();
            rate = chunk.u32();
            chunk.u32();  // bytes per second
            chunk.u16();  // block alignment
            bits = chunk.u16();
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < kSoundMinRate ||
                rate > kSoundMaxRate) {
                return WaveError::kBadLayout;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return WaveError::kNoFormat;
            // The layout check has already made this at least 1, so the division is defined. A
            // partial last frame is dropped: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2
            // frames.
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8u);
            const std::size_t frames = length / frameBytes;
            if (frames > kSoundMaxFrames) return WaveError::kTooLong;
            std::vector<std::int16_t> samples(frames * channels);
            for (std::int16_t& s : samples) {
                // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and
                // 255 becomes 32512.
                s = bits == 8 ? static_cast<std::int16_t>((chunk.u8() - 128) * 256) : chunk.i16();
            }
            // The last check that can refuse the file is behind us, so out is first written here.
            out.rate = rate;
            out.channels = channels;
            out.samples = std::move(samples);
            return WaveError::kNone;
        }
    }
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
    return haveFormat ? WaveError::kNoData : WaveError::kNoFormat;
}

}  // namespace varnok::platform
