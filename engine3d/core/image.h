#pragma once
// Images: pictures in main memory, 4-bit or 8-bit palettised (one index per
// byte) or 32-bit RGBA (bytes R, G, B, A).
//
// Images are what file readers produce and what rasters are filled from or
// copied into (the conversions are the device's). The image module (id
// 0x406) keeps the image free list, the registry of file formats keyed by
// extension, the search path of directory prefixes, the gamma table and the
// name buffer in which candidate file names are built.

#include <cstdint>

#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineRaster;
struct EngineStream;

struct EngineImage {
    std::int32_t flags;  // kImageOwnsPixels, kImageGammaCorrected
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;   // 4, 8 or 32
    std::int32_t stride;  // bytes per row
    std::uint8_t* pixels;
    std::uint8_t* palette;  // 4- and 8-bit images: 2^depth entries R, G, B, A
};

inline constexpr std::int32_t kImageOwnsPixels = 0x1;
inline constexpr std::int32_t kImageGammaCorrected = 0x2;

// The largest width or height, and the most pixels (64 MB at 32 bits), an
// image read from a stream may have: a short stored stride lets a few bytes
// describe a large image, so the size itself is bounded too.
inline constexpr std::int32_t kImageMaxDimension = 16384;
inline constexpr std::int64_t kImageMaxPixels = 1LL << 24;

using ImageReader = EngineImage* (*)(const char* fileName);
using ImageWriter = EngineImage* (*)(EngineImage* image, const char* fileName);

// One entry of the format registry.
struct ImageFormat {
    char lowerExtension[20];  // ".png"
    char upperExtension[20];  // ".PNG"
    ImageReader reader;
    ImageWriter writer;
    ImageFormat* next;
};

extern EnginePluginRegistry g_imageRegistry;

// A header only (no pixels); null when the module is closed or out of memory.
EngineImage* ImageCreate(std::int32_t width, std::int32_t height, std::int32_t depth);
std::int32_t ImageDestroy(EngineImage* image);
// Allocates stride x height bytes (plus the palette for depth 4 or 8). Null
// (error 0x80000013) when out of memory or the size does not fit.
EngineImage* ImageAllocatePixelBuffer(EngineImage* image);
EngineImage* ImageFreePixelBuffer(EngineImage* image);
// Both with pixels of the same size. Null (error 0x80000009) for a depth pair
// other than same-same, 4 -> 8, 4 or 8 -> 32; null (0x8000000A) for sizes that differ.
EngineImage* ImageCopy(EngineImage* destination, const EngineImage* source);
// Every alpha becomes the largest of R, G and B.
EngineImage* ImageMakeMask(EngineImage* image);
// Every alpha from the mask; a palettised image becomes 32-bit first.
EngineImage* ImageApplyMask(EngineImage* image, const EngineImage* mask);
std::int32_t ImageSetGamma(float gamma);
EngineImage* ImageApplyGammaCorrection(EngineImage* image);

// The search path: directory prefixes separated by ";", each used exactly as
// written with the file name appended.
const char* ImageSetSearchPath(const char* path);
const char* ImageGetSearchPath();
// Absolute names (a backslash or slash first, or a drive letter and ':')
// are tried unchanged, as are all names while the path is empty.
std::int32_t ImagePathIsAbsolute(const char* name);
// Builds each candidate in the name buffer (with `extraRoom` bytes to spare)
// and calls callback(candidate, data) until it returns 0. Returns 1, or 0
// (error 0x80000013) when the buffer cannot grow.
using ImagePathCallback = std::int32_t (*)(char* candidate, void* data);
std::int32_t ImageForEachPathCandidate(const char* name, std::int32_t extraRoom, ImagePathCallback callback,
                                       void* data);

// Adds or updates a format; 1, or 0 when no entry can be had.
std::int32_t ImageRegisterFormat(const char* extension, ImageReader reader, ImageWriter writer);
EngineImage* ImageRead(const char* fileName);
EngineImage* ImageReadMasked(const char* fileName, const char* maskFileName);
EngineImage* ImageWrite(EngineImage* image, const char* fileName);
// The registered extension under which the name exists along the path, or null.
const char* ImageFindFileExtension(const char* name);

// Reads an image chunk's struct (the stream is at the image chunk's body).
// The depth must be 4, 8 or 32, width and height 1..kImageMaxDimension with
// at most kImageMaxPixels pixels, and the rows and palette must fit the
// struct chunk; otherwise null (error 0x8000001A).
EngineImage* ImageStreamRead(EngineStream* stream);
// The image chunk (type 24) holding one struct chunk in the layout above.
inline constexpr std::uint32_t kChunkImageData = 24;
// Bytes of the image chunk's body (its struct chunk with header).
std::uint32_t ImageStreamGetSize(const EngineImage* image);
// Writes the whole image chunk, rows at the image's own stride; null when a
// write fails or the image lacks pixels (or a palette at depth 4 or 8).
EngineImage* ImageStreamWrite(const EngineImage* image, EngineStream* stream);

// Through the device's conversion functions.
EngineImage* ImageCopyFromRaster(EngineImage* image, EngineRaster* raster);
EngineRaster* RasterCopyFromImage(EngineRaster* raster, EngineImage* image);
// A raster description the device would make for the image: width, height,
// depth and format word (format byte << 8 | type byte).
EngineImage* ImageFindRasterFormat(EngineImage* image, std::uint32_t typeAndFormat, std::int32_t* width,
                                   std::int32_t* height, std::int32_t* depth, std::uint32_t* formatWord);

// The image module (id 0x406) and its block in the engine instance.
inline constexpr std::int32_t kImageModuleId = 0x406;
struct EngineFreeList;
struct ImageModuleBlock {
    EngineFreeList* imageFreeList;
    char* path;
    std::int32_t pathCapacity;
    std::uint8_t gammaTable[256];
    float gamma;
    char* nameBuffer;
    std::int32_t nameCapacity;
    EngineFreeList* formatFreeList;
    ImageFormat* firstFormat;
};
void* ImageModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ImageModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_imageModuleOffset;

}  // namespace varnok::engine
