// Reads an image struct from arbitrary bytes on a started engine. An image
// that reads must have every row and its palette inside its own buffer:
// expanding it to 32 bits, masking and gamma-correcting it touch them all.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/image.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::EngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    EngineImage* image = ImageStreamRead(input.get());
    if (!image) return 0;
    EngineImage* wide = ImageCreate(image->width, image->height, 32);
    if (wide && ImageAllocatePixelBuffer(wide)) {
        ImageCopy(wide, image);
        ImageMakeMask(image);
        ImageApplyMask(wide, image);
        ImageApplyGammaCorrection(wide);
    }
    if (wide) ImageDestroy(wide);
    ImageDestroy(image);
    return 0;
}
