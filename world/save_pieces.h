#pragma once
// A chunk's byte run written or read in pieces: one Write or Read of the
// save image must stay below its block buffer, and a chunk counted in bytes
// (records of 1 byte) may be longer than that.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "world/save_image.h"

namespace varnok {

// The bytes one write or read moves.
inline constexpr std::size_t kSavePiece = 4096;

// 0 or the first error code.
inline std::int32_t WriteInPieces(SaveImage& image, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kSavePiece) {
        const std::int32_t result =
            image.Write(bytes + at, static_cast<std::int32_t>(std::min(kSavePiece, size - at)));
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

inline std::int32_t ReadInPieces(SaveImage& image, std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kSavePiece) {
        const std::int32_t result =
            image.Read(bytes + at, static_cast<std::int32_t>(std::min(kSavePiece, size - at)));
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

}  // namespace varnok
