// Fuzzes the start-up movie's AVI reader and frame decoder.
//
// Input: the bytes of a movie file. Reading must answer yes or no (with a
// reason), never crash or read outside the bytes; for a file it accepts,
// every frame must decode to exactly width x height opaque pixels, and the
// frame count and sizes must keep to the reader's limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/avi_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    varnok::platform::AviMovie movie;
    std::string error;
    if (!varnok::platform::ReadAviMovie(file, &movie, &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(movie.width > 0 && movie.width <= varnok::platform::kMaxAviSide);
    Check(movie.height > 0 && movie.height <= varnok::platform::kMaxAviSide);
    Check(!movie.frameOffsets.empty() && movie.frameOffsets.size() <= varnok::platform::kMaxAviFrames);
    Check(movie.microsecondsPerFrame > 0);
    // A few frames are enough: each is checked the same way.
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i < movie.frameOffsets.size() && i < 4; ++i) {
        Check(varnok::platform::DecodeAviFrame(file, movie, i, &pixels));
        Check(pixels.size() ==
              static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height));
        for (std::uint32_t p : pixels) Check((p >> 24) == 0xFF);
    }
    Check(!varnok::platform::DecodeAviFrame(file, movie, movie.frameOffsets.size(), &pixels));
    return 0;
}
