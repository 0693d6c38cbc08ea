// Reads a PNG from arbitrary bytes on a started engine. An image that reads
// must have every row and its palette inside its own buffer: expanding it to
// 32 bits touches them all.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/image.h"
#include "engine3d/world/image_readers.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::EngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    EngineImage* image = ReadPngImageFromStream(input.get());
    if (!image) return 0;
    EngineImage* wide = ImageCreate(image->width, image->height, 32);
    if (wide && ImageAllocatePixelBuffer(wide)) ImageCopy(wide, image);
    if (wide) ImageDestroy(wide);
    ImageDestroy(image);
    return 0;
}
