// Reading and writing an image chunk's struct: a 16-byte header (width, height, depth,
// stored stride), the pixel rows at the stored stride, then the palette of
// a 4- or 8-bit image. Every size is checked against the chunk before any
// memory is allocated.
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

namespace {

// Four 32-bit words, the same size as the header arrays in the reader and the writer.
constexpr std::uint32_t kHeaderBytes = 16;

void RaiseBadData() {
    EngineRaiseError(kEngineCorePluginId, kErrRead);
}

// Copies rows when the stored stride may differ from the one ImageCreate chose. Equal strides
// allow a single read of the whole block.
bool ReadRows(EngineStream* stream, EngineImage* image, std::int32_t storedStride) {
    if (storedStride == image->stride) {
        const auto bytes =
            static_cast<std::uint32_t>(image->stride) * static_cast<std::uint32_t>(image->height);
        return StreamRead(stream, image->pixels, bytes) == bytes;
    }
    // Stored 12 against an image stride of 16 keeps 12 bytes and clears 4; stored 20 against 16
    // keeps 16 and skips 4.
    const auto kept = static_cast<std::uint32_t>(storedStride < image->stride ? storedStride : image->stride);
    const auto skipped = static_cast<std::uint32_t>(storedStride) - kept;
    for (std::int32_t y = 0; y < image->height; ++y) {
        std::uint8_t* row =
            image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride);
        // Clears the tail of the row that the stream doesn't supply, so no uninitialised bytes
        // stay in the image.
        std::memset(row + kept, 0, static_cast<std::size_t>(image->stride) - kept);
        if (StreamRead(stream, row, kept) != kept || (skipped != 0 && !StreamSkip(stream, skipped))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Looks straight for the struct chunk, so the outer image-data chunk header that ImageStreamWrite
// emits is left to the caller. On success the caller owns the image.
EngineImage* ImageStreamRead(EngineStream* stream) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    std::int32_t header[4] = {};
    // This check must come before the size test below, where length - kHeaderBytes is unsigned and
    // would wrap for a shorter chunk.
    if (length < kHeaderBytes) {
        RaiseBadData();
        return nullptr;
    }
    if (!StreamReadWords(stream, header, kHeaderBytes)) {
        return nullptr;
    }
    const std::int32_t width = header[0];
    const std::int32_t height = header[1];
    const std::int32_t depth = header[2];
    const std::int32_t storedStride = header[3];
    // Four bytes for each entry: 4 << 4 is 64 bytes for 16 colours, 4 << 8 is 1024 for 256.
    const std::int64_t paletteBytes = (depth == 4 || depth == 8) ? 4LL << depth : 0;
    const bool sane = (depth == 4 || depth == 8 || depth == 32) && width >= 1 &&
                      width <= kImageMaxDimension && height >= 1 && height <= kImageMaxDimension &&
                      storedStride >= 0 && static_cast<std::int64_t>(width) * height <= kImageMaxPixels;
    // 64-bit products cannot overflow: both factors are below 2^31.
    if (!sane || static_cast<std::int64_t>(storedStride) * height + paletteBytes > length - kHeaderBytes) {
        RaiseBadData();
        return nullptr;
    }
    EngineImage* image = ImageCreate(width, height, depth);
    if (!image) {
        return nullptr;
    }
    // The order matters: the pixel buffer must exist before ReadRows fills it, and the palette
    // follows the rows in the stream.
    if (!ImageAllocatePixelBuffer(image) || !ReadRows(stream, image, storedStride) ||
        (paletteBytes != 0 &&
         StreamRead(stream, image->palette, static_cast<std::uint32_t>(paletteBytes)) != paletteBytes)) {
        ImageDestroy(image);
        return nullptr;
    }
    // Leaves the stream at the end of the chunk even if the chunk holds extra data. A 2 x 2 image
    // with stride 8 and no palette uses 16 + 16 = 32 bytes, so a length of 40 skips 8. The earlier
    // size check keeps used from exceeding length.
    const std::uint64_t used =
        kHeaderBytes + static_cast<std::uint64_t>(storedStride) * height + paletteBytes;
    if (used < length && !StreamSkip(stream, static_cast<std::uint32_t>(length - used))) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

// Counts the struct chunk with its own header but not the outer image-data chunk header. An 8-bit
// image of 4 rows with stride 4 has 16 + 16 + 1024 bytes after the chunk header.
std::uint32_t ImageStreamGetSize(const EngineImage* image) {
    const std::uint32_t paletteBytes = (image->depth == 4 || image->depth == 8) ? 4u << image->depth : 0;
    return kChunkHeaderBytes + kHeaderBytes +
           static_cast<std::uint32_t>(image->stride) * static_cast<std::uint32_t>(image->height) +
           paletteBytes;
}

// Returns the image itself as the success value. A failure part way through leaves what was
// already written in the stream.
EngineImage* ImageStreamWrite(const EngineImage* image, EngineStream* stream) {
    if (!image->pixels || ((image->depth == 4 || image->depth == 8) && !image->palette)) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    const std::uint32_t structBytes = ImageStreamGetSize(image) - kChunkHeaderBytes;
    const std::int32_t header[4] = {image->width, image->height, image->depth, image->stride};
    const std::uint32_t rowBytes =
        static_cast<std::uint32_t>(image->stride) * static_cast<std::uint32_t>(image->height);
    // Derived from the size function, so the chunk length and the bytes written can't disagree
    // about the palette.
    const std::uint32_t paletteBytes = structBytes - kHeaderBytes - rowBytes;
    // The outer length includes the inner chunk's header as well as its body, because the struct
    // chunk is nested inside.
    if (!StreamWriteChunkHeader(stream, kChunkImageData, structBytes + kChunkHeaderBytes, kLibraryVersion,
                                kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, structBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteInt32s(stream, header, kHeaderBytes) || !StreamWrite(stream, image->pixels, rowBytes) ||
        (paletteBytes != 0 && !StreamWrite(stream, image->palette, paletteBytes))) {
        return nullptr;
    }
    return const_cast<EngineImage*>(image);
}

}  // namespace varnok::engine
