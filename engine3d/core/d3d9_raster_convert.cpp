// The Direct3D 9 driver's conversions between images and rasters: raster to
// image, image to raster, the raster format an image is loaded into, rasters
// for a given device format and the true-colour conversion of palettised
// textures.
#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_raster_internal.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/image_quantise.h"
#include "engine3d/core/image_resample.h"
#include "engine3d/core/pixel_format.h"

namespace varnok::engine {

using namespace d3d9_raster;

namespace {

// Moves pixels between EngineImage and EngineRaster in both directions and settles which engine
// format code a raster gets on the current device. Both conversions read the device format from
// the top-level raster's extension, take only the locks the caller does not already hold, run a
// per-pixel routine, and give their own locks back in reverse order. Format choice flows from the
// image's own preference through ChooseRasterFormat, which bends it to what the device accepts,
// into RasterSetFormatD3D9. RasterConvertToTrueColour chains these parts: it reads a palettised
// raster into images, rebuilds its device objects and writes the images back.
constexpr std::uint32_t kCodeMask = kRasterFormatCodeMask;

D3D9RasterExt* Ext(EngineRaster* raster) {
    return D3D9RasterExtOf(raster);
}

// Goes through the device format, so the depth of a code is the depth of the D3DFORMAT it maps to.
std::uint32_t CodeBits(std::uint32_t code) {
    return D3D9FormatInfo(D3D9FormatOfEngineCode(code)).bits;
}

// Lets a failing path raise and return in one statement; in the functions that return std::int32_t
// the false becomes their failure value 0.
bool RaiseFalse(std::int32_t code) {
    EngineRaiseError(kEngineCorePluginId, code);
    return false;
}

// Replaces the code and keeps the other bits, such as type and palette flags. The new code has to
// lie inside kCodeMask, as it is not masked here.
std::uint32_t SetCode(std::uint32_t word, std::uint32_t code) {
    return (word & ~kCodeMask) | code;
}

// Pixels of 1 to 4 bytes, little-endian, at column x of a row.
std::uint32_t LoadPixel(const std::uint8_t* row, std::int32_t x, std::int32_t bytes) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
    std::uint32_t v = 0;
    // Runs from the last byte to the first so that p[0] ends up lowest: the bytes 30 20 10 (hex)
    // load as 0x102030.
    for (std::int32_t i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Drops the bits above the pixel size, so a 32-bit value with a filled top byte can be stored in a
// 24-bit pixel unchanged in its colours.
void StorePixel(std::uint8_t* row, std::int32_t x, std::int32_t bytes, std::uint32_t v) {
    std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
    for (std::int32_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t* RowOf(std::uint8_t* base, std::int32_t stride, std::int32_t y) {
    return base + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
}

// Reads one pixel of a raster's device format. Besides the reader table it
// knows the two formats rasters are read from directly: A2R10G10B10 and the
// 24-bit R8G8B8.
bool ReadRasterPixel(D3DFORMAT format, std::uint32_t v, std::uint8_t rgba[4]) {
    if (format == D3DFMT_A2R10G10B10) {
        // Each colour has 10 bits and only its top 8 are kept: red sits in bits 20 to 29, hence
        // the shift by 22, and the cast cuts off whatever lies above.
        rgba[0] = static_cast<std::uint8_t>(v >> 22);
        rgba[1] = static_cast<std::uint8_t>(v >> 12);
        rgba[2] = static_cast<std::uint8_t>(v >> 2);
        // Spreads the 2-bit alpha over the full byte: 0, 1, 2 and 3 become 0, 85, 170 and 255.
        rgba[3] = static_cast<std::uint8_t>((v >> 30) * 85);
        return true;
    }
    // The low 24 bits are laid out alike in both formats, and LoadPixel leaves the missing top
    // byte zero, so the X8R8G8B8 reader serves for 24-bit pixels.
    if (format == D3DFMT_R8G8B8) format = D3DFMT_X8R8G8B8;
    return ReadPixelOfFormat(format, v, rgba);
}

// The counterpart of ReadRasterPixel for 24-bit pixels: the value is built as X8R8G8B8 and
// StorePixel later writes just its low three bytes.
bool WriteRasterPixel(D3DFORMAT format, const std::uint8_t rgba[4], std::uint32_t* pixel) {
    if (format == D3DFMT_R8G8B8) {
        return WritePixelOfFormat(D3DFMT_X8R8G8B8, rgba, pixel);
    }
    return WritePixelOfFormat(format, rgba, pixel);
}

// Bytes per pixel of a raster whose depth agrees with its device format;
// 0 when they disagree or the depth is not 8, 16, 24 or 32 bits.
std::int32_t PixelBytes(const EngineRaster* raster, D3DFORMAT format) {
    const std::int32_t depth = raster->depth;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return 0;
    // P8 is taken as 8 bits without asking the format table. A format for which the table gives 0
    // bits cannot be compared, so there the raster's depth is believed.
    const std::uint32_t bits = format == D3DFMT_P8 ? 8u : D3D9FormatInfo(format).bits;
    if (bits != 0 && static_cast<std::int32_t>(bits) != depth) return 0;
    return depth / 8;
}

// A 4- or 8-bit image holds indices, so it is refused without a palette just as an image without
// pixels is; both raise kErrInvalidArgument.
bool ImageHasPixels(const EngineImage* image) {
    if (!image->pixels || ((image->depth == 4 || image->depth == 8) && !image->palette)) {
        return RaiseFalse(kErrInvalidArgument);
    }
    return true;
}

// What the device accepts, for choosing a raster format for an image.
RasterFormatSupport DeviceFormatSupport() {
    RasterFormatSupport support{};
    support.displayDepth = GetD3D9ModeDepth();
    support.a8r8g8b8 = CheckTextureFormat(D3DFMT_A8R8G8B8);
    support.a4r4g4b4 = CheckTextureFormat(D3DFMT_A4R4G4B4);
    support.x8r8g8b8 = CheckTextureFormat(D3DFMT_X8R8G8B8);
    return support;
}

// ---- Raster to image ----

bool RasterToImage32(EngineImage* image, EngineRaster* raster, D3DFORMAT format) {
    const std::uint32_t word = RasterFormatWord(raster);
    const std::int32_t bytes = PixelBytes(raster, format);
    if (bytes == 0) return RaiseFalse(kErrConversion);
    // One-byte pixels count as palette indices or grey levels if the raster is palettised or has a
    // format code. With neither, the byte is decoded by its device format instead.
    const bool indexed = bytes == 1 && (IsPalettised(word) || (word & kCodeMask) != 0);
    for (std::int32_t y = 0; y < raster->height; ++y) {
        const std::uint8_t* from = RowOf(raster->pixels, raster->stride, y);
        std::uint8_t* to = RowOf(image->pixels, image->stride, y);
        for (std::int32_t x = 0; x < raster->width; ++x) {
            const std::uint32_t v = LoadPixel(from, x, bytes);
            std::uint8_t* rgba = to + 4 * x;
            if (indexed) {
                if (raster->palette) {
                    // Palette entries are four bytes in the image's own RGBA order, so index 3
                    // copies bytes 12 to 15 as they are.
                    std::memcpy(rgba, raster->palette + 4 * v, 4);
                } else {
                    // With no palette to look in, the byte itself becomes an opaque grey.
                    rgba[0] = rgba[1] = rgba[2] = static_cast<std::uint8_t>(v);
                    rgba[3] = 255;
                }
            } else if (!ReadRasterPixel(format, v, rgba)) {
                return RaiseFalse(kErrConversion);
            }
        }
    }
    return true;
}

// Copies indices without translating them, so the image needs a palette of 256 entries to receive
// the raster's colours. True-colour rasters are turned away, since reducing them to 8 bits would
// need a quantiser.
bool RasterToImage8(EngineImage* image, EngineRaster* raster) {
    const std::uint32_t word = RasterFormatWord(raster);
    if (raster->depth != 8 || (!IsPalettised(word) && (word & kCodeMask) == 0)) {
        RaiseMessage("Conversion from non palettised rasters to 8bit images is not supported");
        return false;
    }
    for (std::int32_t y = 0; y < raster->height; ++y) {
        // Goes row by row because the two strides may differ; only width bytes are copied and any
        // row padding stays untouched.
        std::memcpy(RowOf(image->pixels, image->stride, y), RowOf(raster->pixels, raster->stride, y),
                    static_cast<std::size_t>(raster->width));
    }
    if (raster->palette) {
        std::memcpy(image->palette, raster->palette, 256 * 4);
    } else {
        // Builds a grey ramp in which entry i has the level i, so the copied bytes keep their
        // meaning as brightness.
        for (std::int32_t i = 0; i < 256; ++i) {
            std::uint8_t* entry = image->palette + 4 * i;
            entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
            entry[3] = 255;
        }
    }
    return true;
}

// ---- Image to raster ----

// The pixel value of a colour in a true-colour raster (24, 32 or 16 bits).
bool ColourPixel(D3DFORMAT format, std::uint32_t code, std::int32_t bytes, const std::uint8_t rgba[4],
                 std::uint32_t* pixel) {
    // Red goes highest and blue lowest: the colour 16, 32, 48 gives 0x102030.
    const std::uint32_t rgb =
        (static_cast<std::uint32_t>(rgba[0]) << 16) | (static_cast<std::uint32_t>(rgba[1]) << 8) | rgba[2];
    // The format code takes precedence over the device format here: a raster coded 888 gets a full
    // top byte whatever alpha the source has, so it stays opaque even if its texture has an alpha
    // channel.
    if (bytes >= 3 && code == kRasterFormat888) {
        *pixel = 0xFF000000u | rgb;
        return true;
    }
    if (bytes >= 3 && code == kRasterFormat8888) {
        *pixel = (static_cast<std::uint32_t>(rgba[3]) << 24) | rgb;
        return true;
    }
    return WriteRasterPixel(format, rgba, pixel);
}

// The luminance-family value of an 8-bit raster that has no palette.
std::uint32_t LuminancePixel(D3DFORMAT format, const std::uint8_t rgba[4]) {
    // The weights add up to 100, so lum runs from 0 to 25500 and is a hundred times the
    // brightness.
    const std::uint32_t lum = 30u * rgba[0] + 59u * rgba[1] + 11u * rgba[2];
    switch (format) {
        case D3DFMT_R3G3B2:
            // Packs the top 3, 3 and 2 bits. The colour 255, 128, 64 gives 0xE0 | 0x10 | 0x01,
            // that is 0xF1.
            return (rgba[0] & 0xE0u) | ((static_cast<std::uint32_t>(rgba[1]) >> 5) << 2) |
                   (static_cast<std::uint32_t>(rgba[2]) >> 6);
        case D3DFMT_A4L4:
            // Alpha fills the high four bits. The brightness must fit the low four: 25500 / 1600
            // is 15, so white cannot spill into alpha.
            return (rgba[3] & 0xF0u) | (lum / 1600);
        case D3DFMT_A8:
            return rgba[3];
        default:
            // The pixel has no room for alpha, so alpha darkens the brightness instead. A grey of
            // 200 at alpha 128 gives 200 * 128 / 255 = 100. Evaluation runs left to right, with
            // the division by 100 first.
            return lum / 100 * rgba[3] / 255;
    }
}

// Writes every pixel of a palettised or 32-bit image through `convert`
// (RGBA -> pixel); a palettised image is converted once per palette entry.
template <typename Convert>
bool WriteConverted(EngineRaster* raster, const EngineImage* image, std::int32_t bytes, Convert convert) {
    // Filled only as far as the image's depth reaches, 16 or 256 entries. The index mask below
    // keeps every lookup inside the filled part.
    std::uint32_t table[256];
    const bool indexed = image->depth == 4 || image->depth == 8;
    if (indexed) {
        const std::int32_t entries = 1 << image->depth;
        for (std::int32_t i = 0; i < entries; ++i) {
            if (!convert(image->palette + 4 * i, &table[i])) return RaiseFalse(kErrConversion);
        }
    }
    // A 4-bit image still spends a whole byte on each pixel, with the index in the low four bits;
    // the mask removes the rest.
    const std::uint32_t indexMask = image->depth == 4 ? 0x0Fu : 0xFFu;
    // The loops follow the raster's size, so the image must be at least that large;
    // ImageToRasterD3D9 compares the two sizes before it gets here.
    for (std::int32_t y = 0; y < raster->height; ++y) {
        const std::uint8_t* from = RowOf(image->pixels, image->stride, y);
        std::uint8_t* to = RowOf(raster->pixels, raster->stride, y);
        for (std::int32_t x = 0; x < raster->width; ++x) {
            std::uint32_t pixel = 0;
            if (indexed) {
                pixel = table[from[x] & indexMask];
            } else if (!convert(from + 4 * x, &pixel)) {
                return RaiseFalse(kErrConversion);
            }
            StorePixel(to, x, bytes, pixel);
        }
    }
    return true;
}

// A palettised image into a palettised raster: the indices, and the palette
// when level 0 is written.
void WriteIndexed(EngineRaster* raster, D3D9RasterExt* own, const EngineImage* image) {
    const std::uint8_t mask = image->depth == 4 ? 0x0F : 0xFF;
    for (std::int32_t y = 0; y < raster->height; ++y) {
        const std::uint8_t* from = RowOf(image->pixels, image->stride, y);
        std::uint8_t* to = RowOf(raster->pixels, raster->stride, y);
        for (std::int32_t x = 0; x < raster->width; ++x) to[x] = from[x] & mask;
    }
    // The levels of a raster share one palette, so writing a lower level brings its indices but
    // leaves the colours alone.
    if (own->lockedLevel == 0 && raster->palette) {
        // Four bytes per entry: 4 << 4 is 64 bytes for 16 entries, 4 << 8 is 1024 bytes for 256.
        // After a 4-bit image, the entries from 16 up keep their old contents.
        std::memcpy(raster->palette, image->palette, static_cast<std::size_t>(4 << image->depth));
    }
}

// A 32-bit image into a palettised raster through a quantised palette.
bool WriteQuantised(EngineRaster* raster, D3D9RasterExt* own, D3D9RasterExt* top, const EngineImage* image) {
    EngineImage* indexed = ImageCreate(image->width, image->height, 8);
    if (!indexed || !ImageAllocatePixelBuffer(indexed)) {
        if (indexed) ImageDestroy(indexed);
        return false;
    }
    ImageQuantiser* quantiser = static_cast<ImageQuantiser*>(EngineMalloc(sizeof(ImageQuantiser), 0x30411));
    if (!quantiser || !QuantiserCreate(quantiser)) {
        EngineFree(quantiser);
        ImageDestroy(indexed);
        return RaiseFalse(kErrOutOfMemory);
    }
    QuantiserAddImage(quantiser, image, 1.0f);
    QuantiserMakePalette(quantiser, indexed->palette, 256);
    QuantiserMapImage(indexed->pixels, indexed->stride, quantiser, image);
    // Two steps: QuantiserDestroy ends the quantiser's own state, EngineFree returns the block
    // that holds it, so destroying has to come first.
    QuantiserDestroy(quantiser);
    EngineFree(quantiser);
    // If the quantised palette turns out to need no alpha, the raster gives up its claim to it:
    // code 8888 becomes 888 and both alpha marks are cleared.
    if (top->alpha &&
        (ImageChooseRasterFormat(indexed, DeviceFormatSupport()) & kCodeMask) == kRasterFormat888) {
        EngineRaster* parent = TopLevel(raster);
        // The level and its top-level raster must agree on the code. When both are the same raster
        // the second pass changes nothing, as the code is no longer 8888.
        for (EngineRaster* r : {raster, parent}) {
            // The raster keeps only bits 8 to 15 of the format word, so they are shifted up to
            // compare with the codes and down again to store.
            const std::uint32_t rasterWord = static_cast<std::uint32_t>(r->format) << 8;
            if ((rasterWord & kCodeMask) == kRasterFormat8888) {
                r->format = static_cast<std::uint8_t>(SetCode(rasterWord, kRasterFormat888) >> 8);
            }
        }
        own->alpha = 0;
        top->alpha = 0;
    }
    WriteIndexed(raster, own, indexed);
    ImageDestroy(indexed);
    return true;
}

// Picks the way to write from the raster's pixel size and the image's depth. Raster and palette
// must already be locked and the image must have the raster's size. The device format comes from
// the top level, the code from the raster itself.
bool WriteImage(EngineRaster* raster, D3D9RasterExt* own, D3D9RasterExt* top, const EngineImage* image) {
    const std::uint32_t word = RasterFormatWord(raster);
    const std::uint32_t code = word & kCodeMask;
    const D3DFORMAT format = top->format;
    const std::int32_t depth = raster->depth;
    // Rasters of 64 or 128 bits per pixel report success with nothing written, before PixelBytes
    // would refuse their depth.
    if (depth == 64 || depth == 128) return true;
    const std::int32_t bytes = PixelBytes(raster, format);
    if (bytes == 0) return RaiseFalse(kErrConversion);
    if (bytes == 1) {
        if (IsPalettised(word) || format == D3DFMT_P8) {
            if (image->depth == 32) return WriteQuantised(raster, own, top, image);
            WriteIndexed(raster, own, image);
            return true;
        }
        // An 8-bit raster without a palette takes brightness or alpha values, and LuminancePixel
        // has a result for any format, so this conversion cannot fail.
        return WriteConverted(raster, image, 1, [format](const std::uint8_t* rgba, std::uint32_t* pixel) {
            *pixel = LuminancePixel(format, rgba);
            return true;
        });
    }
    const bool written =
        WriteConverted(raster, image, bytes, [&](const std::uint8_t* rgba, std::uint32_t* pixel) {
            return ColourPixel(format, code, bytes, rgba, pixel);
        });
    // A 16-bit raster keeps the alpha mark ImageToRasterD3D9 set before the call.
    if (!written || bytes == 2) return written;
    // True-colour rasters learn whether they carry alpha from their format.
    std::uint8_t alpha = D3D9FormatInfo(format).alpha;
    // The code overrules the table because ColourPixel follows the code too: 888 was written
    // opaque, 8888 with the image's alpha.
    if (code == kRasterFormat888) alpha = 0;
    if (code == kRasterFormat8888) alpha = 1;
    own->alpha = alpha;
    // The top level's mark is raised but not cleared here, so a level without alpha cannot hide
    // that another one has it.
    if (alpha) top->alpha = 1;
    return true;
}

// The fall-backs of a 16-bit code for a camera texture whose render-target
// checks fail.
std::uint32_t CameraTexture16(std::uint32_t code) {
    // The two tests form a chain: a refused 4444 turns into 1555, which the next line tests in its
    // turn. 565 is the last resort and is not tested.
    if (code == kRasterFormat4444 && !CheckRenderTargetFormat(D3DFMT_A4R4G4B4)) code = kRasterFormat1555;
    if (code == kRasterFormat1555 && !CheckRenderTargetFormat(D3DFMT_A1R5G5B5)) code = kRasterFormat565;
    return code;
}

// Code 8888 needs both a display deeper than 16 bits and a device that takes A8R8G8B8. Otherwise a
// 16-bit code with alpha is chosen, with 1555 as the untested last resort.
std::uint32_t AlphaCode(bool deep, bool argb) {
    if (deep && argb) return kRasterFormat8888;
    return CheckTextureFormat(D3DFMT_A4R4G4B4) ? kRasterFormat4444 : kRasterFormat1555;
}

}  // namespace

// Maps the wanted format word to one the device can serve. A code of 0 means the caller leaves the
// choice open. Type and flags pass through, except for the palette flags, which change when the
// device cannot keep them. On an error the word comes back as it stands at that point.
std::uint32_t ChooseRasterFormat(std::uint32_t type, std::uint32_t word) {
    const std::uint32_t code = word & kCodeMask;
    const bool deep = GetD3D9ModeDepth() > 16;
    const std::uint32_t depthBits = GetD3D9DepthBits();
    switch (type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture: {
            // Four-bit palettes become eight-bit ones, as P8 is the one palettised device format
            // tested below.
            if (word & kRasterFormatPal4) word = (word & ~kRasterFormatPal4) | kRasterFormatPal8;
            const bool argb = CheckTextureFormat(D3DFMT_A8R8G8B8);
            const bool xrgb = CheckTextureFormat(D3DFMT_X8R8G8B8);
            const bool p8 = CheckTextureFormat(D3DFMT_P8);
            const bool alphaPalette = (GetD3D9DeviceCaps()->TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
            if (code == 0) {
                // On a palettised raster the code describes the palette entries, so 8888 is
                // offered only where the device honours alpha in palettes.
                if ((word & kRasterFormatPal8) && p8) {
                    return SetCode(word, alphaPalette ? kRasterFormat8888 : kRasterFormat888);
                }
                word &= ~kRasterFormatPal8;
                return SetCode(word, argb ? kRasterFormat8888 : AlphaCode(false, false));
            }
            if (word & kRasterFormatPal8) {
                // The palette stays if P8 is accepted, unless the entries need alpha the device
                // would ignore. Otherwise the flag is dropped and a true-colour code replaces it:
                // 888 becomes 565 on a 16-bit display.
                if (p8 && (code != kRasterFormat8888 || alphaPalette)) return word;
                word &= ~kRasterFormatPal8;
                if (code == kRasterFormat888)
                    return SetCode(word, deep && xrgb ? kRasterFormat888 : kRasterFormat565);
                if (code == kRasterFormat8888) return SetCode(word, AlphaCode(deep, argb));
                return word;
            }
            switch (code) {
                case kRasterFormat8888:
                    // Unlike the palettised case, the display depth plays no part: an accepted
                    // A8R8G8B8 is enough.
                    return SetCode(word, argb ? kRasterFormat8888 : AlphaCode(false, false));
                case kRasterFormat888:
                    return SetCode(word, xrgb ? kRasterFormat888 : kRasterFormat565);
                case kRasterFormat4444:
                    return SetCode(
                        word, CheckTextureFormat(D3DFMT_A4R4G4B4) ? kRasterFormat4444 : kRasterFormat1555);
                case kRasterFormatLum8:
                    if (CheckTextureFormat(D3DFMT_L8)) return word;
                    return SetCode(word, xrgb ? kRasterFormat888 : kRasterFormat565);
                default:
                    return word;
            }
        }
        case kRasterTypeZBuffer:
        case kRasterTypeCamera:
            // Depth buffers and cameras take their format from the device, so a code asked for by
            // the caller is an error and the word is handed back unchanged.
            if (code != 0) {
                EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
                return word;
            }
            if (type == kRasterTypeZBuffer) {
                return SetCode(word, depthBits == 16 ? kRasterFormat16 : kRasterFormat32);
            }
            // A camera raster has to match the back buffer, whose device format is translated back
            // to an engine code.
            return SetCode(word, D3D9FormatInfo(GetD3D9PresentParameters()->BackBufferFormat).engineFormat);
        case kRasterTypeCameraTexture: {
            if (code == 0) {
                if (depthBits == 16) return SetCode(word, kRasterFormat565);
                return SetCode(
                    word, CheckRenderTargetFormat(D3DFMT_X8R8G8B8) ? kRasterFormat888 : kRasterFormat565);
            }
            // Brings the colour depth in line with the depth buffer. With 16 depth bits 8888 falls
            // to 4444 and other 32-bit codes to 565; with 32 depth bits 4444 and 1555 rise to 8888
            // and other 16-bit codes to 888. Other depth-buffer sizes leave the code as asked.
            const std::uint32_t bits = CodeBits(code);
            std::uint32_t chosen = code;
            if (depthBits == 16) {
                if (bits == 32) chosen = code == kRasterFormat8888 ? kRasterFormat4444 : kRasterFormat565;
                chosen = CameraTexture16(chosen);
            } else if (depthBits == 32) {
                if (bits == 16) {
                    chosen = (code == kRasterFormat4444 || code == kRasterFormat1555) ? kRasterFormat8888
                                                                                      : kRasterFormat888;
                }
                if (chosen == kRasterFormat8888 && !CheckRenderTargetFormat(D3DFMT_A8R8G8B8)) {
                    chosen = kRasterFormat888;
                }
            }
            return SetCode(word, chosen);
        }
        default:
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return word;
    }
}

// Splits the word over the raster's byte-sized fields: type and flags come from the low byte, the
// format from bits 8 to 15. A palette flag decides the depth before the code does, because the
// code then describes palette entries and not pixels.
void RasterSetFormatD3D9(EngineRaster* raster, std::uint32_t word) {
    raster->type = static_cast<std::uint8_t>(word & kRasterTypeMask);
    raster->creationFlags = static_cast<std::uint8_t>(word & 0xF8);
    raster->format = static_cast<std::uint8_t>(word >> 8);
    if (word & kRasterFormatPal8) {
        raster->depth = 8;
    } else if (word & kRasterFormatPal4) {
        raster->depth = 4;
    } else {
        raster->depth = static_cast<std::int32_t>(CodeBits(word & kCodeMask));
    }
}

// Fills in the size, type, flags, format and depth a raster needs to take the image, and creates
// nothing. Returns 1, or 0 for a null argument or an unknown type.
std::int32_t ImageFindRasterFormatD3D9(void* descriptionIn, void* imageIn, std::int32_t formatWord) {
    auto* description = static_cast<EngineRaster*>(descriptionIn);
    auto* image = static_cast<EngineImage*>(imageIn);
    if (!description || !image) return 0;
    const auto word = static_cast<std::uint32_t>(formatWord);
    const std::uint32_t type = word & kRasterTypeMask;
    std::int32_t width = image->width;
    std::int32_t height = image->height;
    std::uint32_t chosen = word;
    switch (type) {
        case kRasterTypeNormal:
            RasterAdjustSize(&width, &height, word);
            // A normal raster keeps the caller's bits under 0x6FFF, whereas the texture types
            // below keep only those under 0x9000 and so must have their type added again.
            chosen = ImageChooseRasterFormat(image, DeviceFormatSupport()) | (word & 0x6FFF);
            break;
        case kRasterTypeZBuffer:
        case kRasterTypeCamera:
            // A word that already has a code is left alone, since ChooseRasterFormat raises an
            // error for such a word with these types.
            if ((word & kCodeMask) == 0) chosen = ChooseRasterFormat(type, word);
            break;
        case kRasterTypeTexture:
        case kRasterTypeCameraTexture:
            RasterAdjustSize(&width, &height, word);
            chosen = ImageChooseRasterFormat(image, DeviceFormatSupport()) | (word & 0x9000) | type;
            break;
        default:
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return 0;
    }
    // The image's preference still has to pass the device rules. Depth buffers and cameras had
    // their turn above.
    if (type != kRasterTypeZBuffer && type != kRasterTypeCamera) chosen = ChooseRasterFormat(type, chosen);
    description->width = width;
    description->height = height;
    RasterSetFormatD3D9(description, chosen);
    return 1;
}

// Reads the raster's current level into an image of the same size with 8 or 32 bits. The caller
// provides the image's pixels, and its palette at 8 bits. After the locks are taken there is a
// single way out, so that they are released on failure as well.
std::int32_t RasterToImageD3D9(void* imageIn, void* rasterIn, std::int32_t) {
    auto* image = static_cast<EngineImage*>(imageIn);
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    D3D9RasterExt* top = raster ? Ext(TopLevel(raster)) : nullptr;
    if (!image || !top) return 0;
    if (top->textureFlags & kD3D9TextureCompressed) {
        RaiseMessage("Conversion from compressed rasters is not supported.");
        return 0;
    }
    if (!ImageHasPixels(image)) return 0;
    bool lockedPixels = false;
    // A raster the caller has already locked is used as it is and stays locked afterwards;
    // lockedPixels records who has to unlock.
    if (!(raster->privateFlags & kRasterPixelsLockedRead)) {
        std::uint8_t* pixels = nullptr;
        if (!RasterLockD3D9(&pixels, raster, kRasterLockRead)) return 0;
        lockedPixels = true;
    }
    bool lockedPalette = false;
    if (IsPalettised(RasterFormatWord(raster)) && top->palette &&
        !(raster->privateFlags & kRasterPaletteLockedRead)) {
        std::uint8_t* palette = nullptr;
        // A palette lock that fails does not end the read; the flag only makes sure that no
        // palette is unlocked that was not locked here.
        lockedPalette = PaletteLockD3D9(&palette, raster, kRasterLockRead) != 0;
    }
    bool ok = false;
    // Compared after locking, so it is the size of the level in hand that counts.
    if (image->width != raster->width || image->height != raster->height) {
        EngineRaiseError(kEngineCorePluginId, kErrImageSizeMismatch);
    } else if (image->depth == 32) {
        ok = RasterToImage32(image, raster, top->format);
    } else if (image->depth == 8) {
        ok = RasterToImage8(image, raster);
    } else {
        RaiseMessage("Conversion from rasters to 4bit images is not supported");
    }
    if (lockedPalette) PaletteUnlockD3D9(nullptr, raster, 0);
    if (lockedPixels) RasterUnlockD3D9(nullptr, raster, 0);
    return ok ? 1 : 0;
}

// Writes the image to the raster's current level, resampling it first if the sizes differ. The
// source is not altered: a resampled copy is owned here and destroyed at the end, also after a
// failure.
std::int32_t ImageToRasterD3D9(void* rasterIn, void* imageIn, std::int32_t) {
    auto* raster = static_cast<EngineRaster*>(rasterIn);
    auto* source = static_cast<EngineImage*>(imageIn);
    D3D9RasterExt* top = raster ? Ext(TopLevel(raster)) : nullptr;
    D3D9RasterExt* own = raster ? Ext(raster) : nullptr;
    if (!source || !top || !own) return 0;
    if (top->textureFlags & kD3D9TextureCompressed) {
        RaiseMessage("Conversion to compressed rasters is not supported.");
        return 0;
    }
    if (!ImageHasPixels(source)) return 0;
    if (source->depth != 4 && source->depth != 8 && source->depth != 32) return RaiseFalse(kErrImageDepth);

    // Whether the raster carries alpha.
    const std::uint32_t word = RasterFormatWord(raster);
    std::uint8_t alpha;
    // A normal raster takes its alpha mark from what the image calls for. A P8 texture takes it
    // from the code of its palette entries, since the device format says nothing about them, and
    // other rasters from the device format.
    if (raster->type == kRasterTypeNormal) {
        const std::uint32_t chosen = ImageChooseRasterFormat(source, DeviceFormatSupport());
        alpha = D3D9FormatInfo(D3D9FormatOfEngineCode(chosen & kCodeMask)).alpha;
    } else if (top->format == D3DFMT_P8) {
        alpha = (word & kCodeMask) == kRasterFormat8888 ? 1 : 0;
    } else {
        alpha = D3D9FormatInfo(top->format).alpha;
    }
    // Set ahead of the writing because WriteImage may correct it: quantising can clear the mark
    // and a true-colour write sets it anew.
    own->alpha = alpha;
    if (alpha) top->alpha = 1;

    // The image at the raster's size.
    EngineImage* resampled = nullptr;
    const EngineImage* image = source;
    if (source->width != raster->width || source->height != raster->height) {
        resampled = ImageResample(source, raster->width, raster->height);
        if (!resampled) return 0;
        image = resampled;
    }

    bool lockedPixels = false;
    bool lockedPalette = false;
    bool ok = true;
    if (!(raster->privateFlags & kRasterPixelsLockedWrite)) {
        std::uint8_t* pixels = nullptr;
        // The old pixels need not be fetched, as each pixel of the level is overwritten.
        ok = RasterLockD3D9(&pixels, raster, kRasterLockWrite | kRasterLockNoFetch) != 0;
        lockedPixels = ok;
    }
    // The palette must be locked before WriteImage runs, because WriteIndexed stores colours
    // through raster->palette and skips them if that is null.
    if (ok && top->palette && !(raster->privateFlags & kRasterPaletteLockedWrite)) {
        std::uint8_t* palette = nullptr;
        ok = PaletteLockD3D9(&palette, raster, kRasterLockWrite | kRasterLockNoFetch) != 0;
        lockedPalette = ok;
    }
    if (ok && (image->width != raster->width || image->height != raster->height)) {
        // A raster already locked at a lower level than the image was made for.
        ok = RaiseFalse(kErrImageSizeMismatch);
    }
    if (ok) ok = WriteImage(raster, own, top, image);
    if (lockedPalette) PaletteUnlockD3D9(nullptr, raster, 0);
    if (lockedPixels) RasterUnlockD3D9(nullptr, raster, 0);
    if (resampled) ImageDestroy(resampled);
    return ok ? 1 : 0;
}

// Starts from a device format and derives the engine's code, depth and alpha from it, the reverse
// of the usual direction. Returns null if the device refuses the format or the texture or palette
// cannot be had; a raster begun by then is destroyed.
EngineRaster* CreateRasterForD3DFormat(std::int32_t width, std::int32_t height, D3DFORMAT format,
                                       std::uint32_t word) {
    const std::uint32_t type = word & kRasterTypeMask;
    // Normal rasters and depth buffers get a single level, so the mip flags are removed before
    // anything below looks at them.
    if (type == kRasterTypeNormal || type == kRasterTypeZBuffer) {
        word &= ~(kRasterFormatAutoMipmap | kRasterFormatMipmap);
    }
    // Creates the raster without device objects, because the texture has to be made below in
    // exactly the given format.
    EngineRaster* raster = RasterCreate(width, height, 0, word | kRasterDontAllocate);
    if (!raster) return nullptr;
    D3D9RasterExt* ext = Ext(raster);
    raster->width = width;
    raster->height = height;
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    const bool autoMip = (word & kRasterFormatMipmap) && (word & kRasterFormatAutoMipmap);
    // Needs the general device capability as well as support for this format; without both, the
    // raster is made without automatic levels.
    if (autoMip && (caps->Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) &&
        FormatAccepted(D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, format)) {
        ext->textureFlags |= kD3D9TextureAutoMipmap;
    }
    bool accepted;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    // Compares against the full type value, since testing for a non-zero result would also match
    // types that share some of its bits.
    if ((word & kRasterTypeCameraTexture) == kRasterTypeCameraTexture) {
        accepted = CheckRenderTargetFormat(format);
        usage = D3DUSAGE_RENDERTARGET;
        // Direct3D 9 allows render targets and depth surfaces only in the default pool; ordinary
        // textures use the managed pool, which survives a device reset.
        pool = D3DPOOL_DEFAULT;
    } else if (IsDepthFormat(format)) {
        accepted = CheckDepthFormat(format);
        usage = D3DUSAGE_DEPTHSTENCIL;
        pool = D3DPOOL_DEFAULT;
    } else {
        accepted = CheckTextureFormat(format);
    }
    if (!accepted) {
        RasterDestroy(raster);
        return nullptr;
    }
    if (ext->textureFlags & kD3D9TextureAutoMipmap) usage |= D3DUSAGE_AUTOGENMIPMAP;
    // Zero asks Direct3D for the whole chain down to 1x1.
    const UINT levels = (word & kRasterFormatMipmap) ? 0 : 1;
    if (d3d9::State().device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), levels,
                                            usage, format, pool, &ext->texture) != D3D_OK) {
        // Cleared so that RasterDestroy finds no texture to release.
        ext->texture = nullptr;
        RasterDestroy(raster);
        return nullptr;
    }
    raster->creationFlags &= static_cast<std::uint8_t>(~kRasterDontAllocate);
    // Removes the code chosen at creation before the one that fits the device format is put in
    // below; the palette and mip bits stay.
    raster->format = static_cast<std::uint8_t>(raster->format & ~(kCodeMask >> 8));
    ext->format = format;
    std::uint32_t code = 0;
    if (IsBlockFormat(format)) {
        ext->textureFlags |= kD3D9TextureCompressed;
        // Block formats have no engine code of their own, so a 16-bit one stands in: 565 for DXT1,
        // 4444 for the others. The true format stays in ext->format, and the compressed flag makes
        // both conversions refuse the raster.
        ext->alpha = format == D3DFMT_DXT1 ? 0 : 1;
        code = format == D3DFMT_DXT1 ? kRasterFormat565 : kRasterFormat4444;
        raster->depth = 16;
    } else {
        const D3D9FormatInfoEntry info = D3D9FormatInfo(format);
        ext->alpha = info.alpha;
        code = info.engineFormat;
        raster->depth = info.bits;
        if (format == D3DFMT_P8) {
            ext->palette = TakePalette();
            if (!ext->palette) {
                RasterDestroy(raster);
                return nullptr;
            }
        }
    }
    raster->format = static_cast<std::uint8_t>(raster->format | (code >> 8));
    // Default-pool textures are lost when the device is reset, so their rasters are put on the
    // video raster list, along with those that hold a palette.
    if (pool == D3DPOOL_DEFAULT || ext->palette) AddVideoRaster(raster);
    return raster;
}

// Replaces the texture of a palettised raster in place, so pointers to the raster stay valid.
// Accepts only a top-level raster of normal or texture type. One that is not palettised is already
// as wanted and gives true.
bool RasterConvertToTrueColour(EngineRaster* raster) {
    if (!raster || raster->parent != raster ||
        (raster->type != kRasterTypeNormal && raster->type != kRasterTypeTexture)) {
        return RaiseFalse(kErrRasterFormat);
    }
    D3D9RasterExt* ext = Ext(raster);
    if (!ext || !IsPalettised(RasterFormatWord(raster))) return true;
    // Level 0 of every face (six for a cube map) is read before the device
    // objects go.
    const std::uint8_t cube = ext->cube;
    const std::int32_t faces = (cube & kD3D9CubeMap) ? 6 : 1;
    // Starts out all null, so the clean-up at the end can go over the six slots however far the
    // reading got.
    EngineImage* images[6] = {};
    bool ok = true;
    for (std::int32_t face = 0; ok && face < faces; ++face) {
        images[face] = ImageCreate(raster->width, raster->height, 32);
        ok = images[face] && ImageAllocatePixelBuffer(images[face]);
        if (ok && faces > 1) D3D9RasterSetCubeFace(raster, static_cast<std::uint32_t>(face));
        ok = ok && RasterToImageD3D9(images[face], raster, 0);
    }
    if (ok) {
        const D3DRESOURCETYPE resource = faces > 1 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
        auto supported = [resource](D3DFORMAT format) { return FormatAccepted(0, resource, format); };
        std::uint32_t code;
        // Picks the code much as AlphaCode does, but tests the formats for the resource in
        // question, as a device may take a format for plain textures and not for cube maps.
        if (ext->alpha) {
            if (GetD3D9ModeDepth() > 16 && supported(D3DFMT_A8R8G8B8)) {
                code = kRasterFormat8888;
            } else {
                code = supported(D3DFMT_A4R4G4B4) ? kRasterFormat4444 : kRasterFormat1555;
            }
        } else {
            code =
                GetD3D9ModeDepth() > 16 && supported(D3DFMT_X8R8G8B8) ? kRasterFormat888 : kRasterFormat565;
        }
        // Mip levels made by the device, where it can mip-map this kind of texture.
        const DWORD mipCap = faces > 1 ? D3DPTEXTURECAPS_MIPCUBEMAP : D3DPTEXTURECAPS_MIPMAP;
        const bool mipped = (GetD3D9DeviceCaps()->TextureCaps & mipCap) != 0;
        // Built from the type and the new code alone, so the palette flag and the old code are
        // left behind.
        const std::uint32_t word =
            raster->type | code | (mipped ? kRasterFormatMipmap | kRasterFormatAutoMipmap : 0u);
        // From here on the old texture is gone and the images hold the only copy of the pixels. A
        // failure further down returns false without bringing the old texture back.
        RasterDestroyD3D9(nullptr, raster, 0);
        ok = CreateRasterObjects(raster, word, static_cast<std::uint8_t>(cube & kD3D9CubeMap));
        for (std::int32_t face = 0; ok && face < faces; ++face) {
            if (faces > 1) D3D9RasterSetCubeFace(raster, static_cast<std::uint32_t>(face));
            // The images were made at the raster's size, so no resampling takes place.
            ok = ImageToRasterD3D9(raster, images[face], 0) != 0;
        }
        // The loop leaves the last face selected; this puts back the one selected before the call.
        if (faces > 1) ext->cube = cube;
    }
    for (EngineImage* image : images) {
        if (image) ImageDestroy(image);
    }
    return ok;
}

}  // namespace varnok::engine
