#pragma once
// The movie file the start-up movie stand-in plays: a RIFF "AVI " file whose
// first video stream holds uncompressed frames (BI_RGB, 24 or 32 bits per
// pixel, bottom-up rows unless the height is negative), one "##db" (or
// "##dc") chunk per frame in the "movi" list. Anything else (a compressed
// stream, no video stream) cannot be rendered here and is refused.
//
// The reader checks every chunk size against the bytes it has and every
// frame against the size the format gives; a refused file gets a short
// reason. The writer makes the same layout (used by the logo tool and tests).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnok::platform {

inline constexpr std::int32_t kMaxAviSide = 4096;
inline constexpr std::size_t kMaxAviFrames = 100000;

struct AviMovie {
    std::int32_t width = 0;
    std::int32_t height = 0;  // always positive; `topDown` keeps the row order
    bool topDown = false;
    std::int32_t bitsPerPixel = 0;           // 24 or 32
    std::uint32_t microsecondsPerFrame = 0;  // 0 in the file is read as 40,000 (25 frames a second)
    std::vector<std::size_t> frameOffsets;   // where each frame's bytes begin in the file
    std::size_t frameBytes = 0;              // bytes of one frame (rows padded to 4 bytes)
};

// Reads the layout of `file`. False, with `error` set, for a file that is not
// a playable uncompressed AVI or whose chunks run past its end.
bool ReadAviMovie(std::span<const std::uint8_t> file, AviMovie* movie, std::string* error);

// Frame `index` of a movie read from the same bytes as 0xAARRGGBB pixels,
// top row first (width x height, alpha 0xFF). False for an index out of range.
bool DecodeAviFrame(std::span<const std::uint8_t> file, const AviMovie& movie, std::size_t index,
                    std::vector<std::uint32_t>* pixels);

// An uncompressed 24-bit movie of the given frames (each width x height
// 0xAARRGGBB pixels, top row first). Empty for unusable sizes.
std::vector<std::uint8_t> WriteAviMovie(std::int32_t width, std::int32_t height,
                                        std::uint32_t microsecondsPerFrame,
                                        const std::vector<std::vector<std::uint32_t>>& frames);

}  // namespace varnok::platform
