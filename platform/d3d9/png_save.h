// Saving a drawn frame (or any colour surface) as a PNG file.
#pragma once

#include <string>
#include <string_view>

#include "platform/d3d9/soft_raster.h"

namespace varnok::platform {

// Writes the surface as an 8-bit RGB PNG, or RGBA when `keepAlpha` is set,
// at the game path `path`. The file is written beside the target under a
// temporary name and renamed into place, so a failed save leaves an earlier
// file intact. Answers false (and writes `error` when given) on an unusable
// surface, an unsupported format or a file-system failure.
bool SaveSurfacePng(std::string_view path, const raster::RasterSurface& surface, bool keepAlpha = false,
                    std::string* error = nullptr);

}  // namespace varnok::platform
