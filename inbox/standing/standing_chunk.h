#pragma once
// The save image's "STANDINGS" pair (registry position 24).

#include <cstdint>

namespace varnok {

class SaveImage;

std::int32_t SaveStandingsChunk(SaveImage& image);
std::int32_t LoadStandingsChunk(SaveImage& image);

}  // namespace varnok
