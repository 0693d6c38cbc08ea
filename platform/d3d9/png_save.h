// Saving a drawn frame (or any colour surface) as a PNG file.
#pragma once

#include <string>
#include <string_view>

#include "platform/d3d9/soft_raster.h"
#include "platform/file_replace.h"

namespace varnok::platform {

// Writes the surface as an 8-bit RGB PNG, or RGBA when `keepAlpha` is set,
// at the game path `path`, through the file replacement (file_replace.h):
// the file is written beside the target under a temporary name, never
// through a link, and moved into place, so a failed save leaves an earlier
// file intact; `links` says what a link at the target means. Answers false
// (and writes `error` when given, naming what stood in the way) on an
// unusable surface, an unsupported format or a file-system failure.
bool SaveSurfacePng(std::string_view path, const raster::RasterSurface& surface, bool keepAlpha = false,
                    std::string* error = nullptr, TargetLinks links = TargetLinks::kFollow);

}  // namespace varnok::platform
