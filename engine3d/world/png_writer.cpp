// The PNG writer of the engine's image format registry: a 32-bit image is
// written as an 8-bit RGBA PNG; a palettised one is expanded to 32 bits first.
#include <string>

#include "engine3d/core/image.h"
#include "engine3d/world/image_readers.h"
#include "platform/d3d9/png_save.h"

namespace varnok::engine {

namespace {

bool WriteRgba(const EngineImage& image, const char* fileName, platform::TargetLinks links,
               std::string* why) {
    // Bytes R, G, B, A in memory are the little-endian word 0xAABBGGRR.
    const platform::raster::RasterSurface surface{image.pixels, image.stride, image.width, image.height,
                                                  D3DFMT_A8B8G8R8};
    return platform::SaveSurfacePng(fileName, surface, true, why, links);
}

EngineImage* WritePng(EngineImage* image, const char* fileName, platform::TargetLinks links,
                      std::string* why) {
    if (!image || !fileName || !image->pixels || image->width <= 0 || image->height <= 0) return nullptr;
    if (image->depth == 32) return WriteRgba(*image, fileName, links, why) ? image : nullptr;
    if (image->depth != 4 && image->depth != 8) return nullptr;
    EngineImage* expanded = ImageCreate(image->width, image->height, 32);
    if (!expanded) return nullptr;
    const bool written = ImageAllocatePixelBuffer(expanded) && ImageCopy(expanded, image) &&
                         WriteRgba(*expanded, fileName, links, why);
    ImageDestroy(expanded);
    return written ? image : nullptr;
}

}  // namespace

EngineImage* WritePngImage(EngineImage* image, const char* fileName) {
    return WritePng(image, fileName, platform::TargetLinks::kFollow, nullptr);
}

EngineImage* WriteNewPngImage(EngineImage* image, const char* fileName, std::string* why) {
    return WritePng(image, fileName, platform::TargetLinks::kRefuse, why);
}

}  // namespace varnok::engine
