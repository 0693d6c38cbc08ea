// Reads an image struct from arbitrary bytes on a started engine. An image
// that reads must have every row and its palette inside its own buffer:
// expanding it to 32 bits, masking and gamma-correcting it touch them all.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/stream.h"

namespace {

using namespace varnok::engine;

bool StartEngine() {
    static void* window = &window;
    return EngineInit(nullptr, 0, 0x10000) && EngineOpen(&window) && EngineStart();
}

void Exercise(EngineImage* image) {
    EngineImage* wide = ImageCreate(image->width, image->height, 32);
    if (wide && ImageAllocatePixelBuffer(wide)) {
        ImageCopy(wide, image);
        ImageMakeMask(image);
        ImageApplyMask(wide, image);
        ImageApplyGammaCorrection(wide);
    }
    if (wide) ImageDestroy(wide);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngine();
    if (!started || size > 0xFFFFFFFFu) return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    const EngineMemoryBlock block{copy.data(), static_cast<std::uint32_t>(size)};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream) return 0;
    if (EngineImage* image = ImageStreamRead(stream)) {
        Exercise(image);
        ImageDestroy(image);
    }
    StreamClose(stream, nullptr);
    EngineError error{};
    ErrorGet(&error);
    return 0;
}
