#pragma once
// The "TIME" chunk: the current world's clock as one 72-byte record.

#include <cstdint>

namespace varnok {

class SaveImage;

inline constexpr const char* kTimeChunkName = "TIME";

// Writes the chunk: 0 or the image's error code; kSaveNoWorld without a
// current world.
std::int32_t SaveTimeChunk(SaveImage& image);
// Reads the chunk and replaces the whole clock with it: 0 or the image's
// error code; kSaveNoWorld without a current world.
std::int32_t LoadTimeChunk(SaveImage& image);

}  // namespace varnok
