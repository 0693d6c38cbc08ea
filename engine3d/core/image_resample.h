#pragma once
// Image resampling: an area-averaging scaler for 32-bit images, stepping in
// 16.16 fixed point and accumulating in single precision. Every channel,
// alpha included, is averaged over the source area each destination pixel
// covers.

#include <cstdint>

#include "engine3d/core/image.h"

namespace varnok::engine {

// A new 32-bit image of the given size; a source of another depth is
// expanded through its palette first. Null on any allocation failure or a
// size below 1.
EngineImage* ImageResample(const EngineImage* image, std::int32_t width, std::int32_t height);
// Both 32-bit with pixels. The destination takes the source's gamma flag.
EngineImage* ImageResampleInto(EngineImage* destination, const EngineImage* source);

}  // namespace varnok::engine
