// The PNG reader: libpng decodes, this file chooses the transformations that
// give the engine's image depths and fills the palette.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/image_readers.h"

namespace varnok::engine {

namespace {

// Decodes a PNG from an engine stream into a new engine image that the caller owns. ReadPngImage
// opens a file and passes it to ReadPngImageFromStream, which creates the libpng state, runs
// Decode and then releases everything but a finished image. Decode picks the transformations,
// allocates the image and lets libpng write straight into its rows. Errors inside libpng jump back
// to Decode, so whatever must be released afterwards is kept in PngRead and not in locals.
constexpr std::uint32_t kHintPng = 0x10406;

// Everything a failed read must release. Its address is handed to libpng as
// the read callback's data, so it lives in memory across the long jump.
struct PngRead {
    EngineStream* stream = nullptr;
    EngineImage* image = nullptr;
    png_bytep* rows = nullptr;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (read == nullptr || read->stream == nullptr) png_error(png, "no input");
    // StreamRead takes a 32-bit count. png_error does not return, so a short read ends the decode
    // and a partly filled buffer is not used.
    if (length > 0xFFFFFFFFu ||
        StreamRead(read->stream, data, static_cast<std::uint32_t>(length)) != length) {
        png_error(png, "short read");
    }
}

// libpng's own messages are not shown: a failed read is reported by its
// result and the engine error.
void OnError(png_structp png, png_const_charp) {
    // Lands at the setjmp in Decode. libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}
// An empty handler is passed because libpng would use its own printing one for null.
void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp, png_alloc_size_t size) {
    return EngineMalloc(size, kHintPng);
}
void Release(png_structp, png_voidp pointer) {
    EngineFree(pointer);
}

void FillPalette(png_structp png, png_infop info, EngineImage* image) {
    const std::int32_t entries = 1 << image->depth;
    // Start with an opaque grey ramp. Greyscale images carry pixel values as indices, so entry 200
    // must be grey 200; for palette images the ramp remains only in entries past the end of a
    // short PLTE.
    for (std::int32_t j = 0; j < entries; ++j) {
        std::uint8_t* p = image->palette + 4 * j;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(j);
        p[3] = 255;
    }
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        for (int i = 0; i < count && i < entries; ++i) {
            std::uint8_t* p = image->palette + 4 * i;
            p[0] = colours[i].red;
            p[1] = colours[i].green;
            p[2] = colours[i].blue;
        }
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    // Only palette images have an alpha array here; for other types libpng gives a single
    // transparent colour and a null array. The array may be shorter than the palette, and the
    // remaining entries stay opaque.
    if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr) {
        for (int i = 0; i < alphaCount && i < entries; ++i) image->palette[4 * i + 3] = alphas[i];
    }
}

// The image depth for the colour type and bit depth, with libpng's
// transformations set; 0 for a colour type the reader does not know.
std::int32_t ChooseTransforms(png_structp png, int colourType, int bitDepth) {
    // With 16-bit channels cut to 8, the depth below depends on the colour type and on small bit
    // depths only.
    png_set_strip_16(png);
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
            // Scales as well as unpacks: 2-bit values 0 to 3 become 0, 85, 170 and 255, which
            // match the grey ramp of FillPalette.
            if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
            return 8;
        case PNG_COLOR_TYPE_RGB:
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            return 32;
        case PNG_COLOR_TYPE_PALETTE:
            if (bitDepth < 8) {
                // Gives each 1-, 2- or 4-bit index its own byte without scaling it, so it still
                // selects the same palette entry.
                png_set_packing(png);
                return 4;
            }
            return 8;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);
            return 32;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 32;
        default:
            return 0;
    }
}

// Decodes into read->image; false on a libpng error or a bad header.
bool Decode(png_structp png, png_infop info, PngRead* read) {
    // Every libpng error below returns here a second time. Locals changed since then may be lost,
    // so the image and the row table are stored through `read` as soon as they exist.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, read, ReadBytes);
    png_set_user_limits(png, kImageMaxDimension, kImageMaxDimension);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    // The product is formed in 64 bits because two 32-bit sizes can overflow 32.
    if (static_cast<std::int64_t>(width) * height > kImageMaxPixels) return false;
    const std::int32_t depth = ChooseTransforms(png, colourType, bitDepth);
    if (depth == 0) return false;
    png_set_interlace_handling(png);
    // Must follow the transformation calls and precede png_get_rowbytes, which then reports the
    // size of a converted row.
    png_read_update_info(png, info);
    read->image = ImageCreate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), depth);
    if (!read->image || !ImageAllocatePixelBuffer(read->image)) return false;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // libpng writes whole rows directly into the pixel buffer, so a row longer than the stride
    // would run into the next one or past the end.
    if (rowBytes > static_cast<std::size_t>(read->image->stride)) return false;
    read->rows = static_cast<png_bytep*>(EngineMalloc(sizeof(png_bytep) * height, kHintPng));
    if (!read->rows) {
        EngineRaiseError(kPngReaderPluginId, kErrOutOfMemory);
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        read->rows[y] =
            read->image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(read->image->stride);
    }
    if (read->image->palette) FillPalette(png, info, read->image);
    png_read_image(png, read->rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

EngineImage* ReadPngImageFromStream(EngineStream* stream) {
    PngRead read;
    read.stream = stream;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr,
                                               Allocate, Release);
    if (!png) {
        EngineRaiseError(kPngReaderPluginId, kErrOutOfMemory);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info != nullptr && Decode(png, info, &read);
    // Runs on success and failure alike; without an info structure only the read structure is
    // released.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (read.rows) EngineFree(read.rows);
    if (ok) return read.image;
    if (read.image) ImageDestroy(read.image);
    EngineRaiseError(kPngReaderPluginId, kErrImageFormat);
    return nullptr;
}

EngineImage* ReadPngImage(const char* fileName) {
    if (fileName == nullptr) {
        EngineRaiseError(kPngReaderPluginId, kErrInvalidArgument);
        return nullptr;
    }
    EngineStream* stream = StreamOpen(kStreamNamedFile, kStreamRead, fileName);
    if (!stream) return nullptr;
    EngineImage* image = ReadPngImageFromStream(stream);
    StreamClose(stream, nullptr);
    return image;
}

}  // namespace varnok::engine
