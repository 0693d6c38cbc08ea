#pragma once
// The image module's block, shared by the image source files only.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/image.h"

namespace varnok::engine {

// The block while the module is open, else null.
ImageModuleBlock* ImageBlock();
// Grows a module buffer to at least `needed` bytes (contents kept); false
// (error 0x80000013) when that fails.
bool GrowImageBuffer(char** buffer, std::int32_t* capacity, std::size_t needed, std::uint32_t hint);

}  // namespace varnok::engine
