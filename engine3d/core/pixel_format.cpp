// Pixel readers and writers by Direct3D format, the colour conversion
// standard functions, texture size limits and the choice of a raster format
// for an image.
#include "engine3d/core/pixel_format.h"

#include <algorithm>
#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"

namespace varnok::engine {

namespace {

// Format numbers the Direct3D stand-in does not name.
constexpr std::uint32_t kFormatV8U8 = 60;
constexpr std::uint32_t kFormatL6V5U5 = 61;
constexpr std::uint32_t kFormatX8L8V8U8 = 62;
constexpr std::uint32_t kFormatQ8W8V8U8 = 63;
constexpr std::uint32_t kFormatL16 = 81;
constexpr std::uint32_t kFormatCxV8U8 = 117;

// Keeps the low eight bits and drops the rest. The readers below rely on this: they pass shifted
// pixels without masking off the bits that belong to higher channels.
std::uint8_t B(std::uint32_t v) {
    return static_cast<std::uint8_t>(v);
}

void Set(std::uint8_t rgba[4], std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    rgba[0] = B(r);
    rgba[1] = B(g);
    rgba[2] = B(b);
    rgba[3] = B(a);
}

// The weights add up to 100, so dividing the result by 100 brings it back to 0..255.
std::uint32_t Luminance(const std::uint8_t rgba[4]) {
    return 30u * rgba[0] + 59u * rgba[1] + 11u * rgba[2];
}

// Rounds down to a power of two: 600 gives 512, 1 gives 1 and 0 stays 0. Comparing with v / 2
// instead of doubling p first keeps p from overflowing for large values.
std::uint32_t FloorPowerOfTwo(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p <= v / 2) {
        p *= 2;
    }
    return v == 0 ? 0 : p;
}

// The engine colour codes whose pixels the standard colour functions convert
// through the reader and writer of their device format.
bool IsColourCode(std::uint32_t code) {
    // Luminance is left out because both conversion functions handle it before asking. The depth
    // codes 16, 24 and 32 are left out too, although D3DFormatOfEngineCode maps them, so they end
    // in RefuseCode.
    switch (code) {
        case kRasterFormat1555:
        case kRasterFormat565:
        case kRasterFormat4444:
        case kRasterFormat8888:
        case kRasterFormat888:
        case kRasterFormat555:
            return true;
        default:
            return false;
    }
}

bool RefuseCode() {
    EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
    return false;
}

}  // namespace

// Narrow channels are moved to the top of their byte and the low bits stay zero, so full intensity
// does not reach 255: 0xFFFF in R5G6B5 reads as 248, 252, 248. Formats without alpha read as 255.
// For an unlisted format rgba is left untouched.
bool ReadPixelOfFormat(std::uint32_t format, std::uint32_t v, std::uint8_t rgba[4]) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            Set(rgba, v >> 16, v >> 8, v, v >> 24);
            return true;
        case D3DFMT_X8R8G8B8:
            Set(rgba, v >> 16, v >> 8, v, 255);
            return true;
        case D3DFMT_R5G6B5:
            // Blue needs no mask: after the shift the green bits lie above bit 7 and B drops them.
            Set(rgba, (v >> 8) & 0xF8, (v >> 3) & 0xFC, v << 3, 255);
            return true;
        case D3DFMT_X1R5G5B5:
            Set(rgba, (v >> 7) & 0xF8, (v >> 2) & 0xF8, v << 3, 255);
            return true;
        case D3DFMT_A1R5G5B5:
            Set(rgba, (v >> 7) & 0xF8, (v >> 2) & 0xF8, v << 3, (v & 0x8000) ? 255 : 0);
            return true;
        case D3DFMT_A4R4G4B4:
            // Alpha 15 is widened to 255 so that an opaque pixel stays fully opaque; 14 gives 224.
            // The colour channels get no such treatment, and 15 reads as 240 there.
            Set(rgba, (v >> 4) & 0xF0, v & 0xF0, v << 4, ((v >> 12) & 0xF) == 15 ? 255 : (v >> 8) & 0xF0);
            return true;
        case D3DFMT_R3G3B2:
            Set(rgba, v & 0xE0, (v << 3) & 0xE0, v << 6, 255);
            return true;
        case D3DFMT_A8:
            // The format holds alpha alone, so the colour is reported as white.
            Set(rgba, 255, 255, 255, v);
            return true;
        case D3DFMT_A8R3G3B2:
            Set(rgba, v & 0xE0, (v << 3) & 0xE0, v << 6, v >> 8);
            return true;
        case D3DFMT_X4R4G4B4:
            Set(rgba, (v >> 4) & 0xF0, v & 0xF0, v << 4, 255);
            return true;
        case D3DFMT_A8B8G8R8:
        case kFormatQ8W8V8U8:
            Set(rgba, v, v >> 8, v >> 16, v >> 24);
            return true;
        case D3DFMT_X8B8G8R8:
        case kFormatX8L8V8U8:
            Set(rgba, v, v >> 8, v >> 16, 255);
            return true;
        case D3DFMT_L8:
            Set(rgba, v, v, v, 255);
            return true;
        case D3DFMT_A8L8:
            Set(rgba, v, v, v, v >> 8);
            return true;
        case D3DFMT_A4L4:
            // The low four bits are the luminance and the high four the alpha. A byte of 240 or
            // more means alpha 15, which becomes 255: 0xF8 reads as luminance 128 with alpha 255,
            // 0xE8 as luminance 128 with alpha 224.
            Set(rgba, v << 4, v << 4, v << 4, B(v) >= 240 ? 255 : v & 0xF0);
            return true;
        case kFormatV8U8:
        case kFormatCxV8U8:
            Set(rgba, v, v >> 8, 0, 255);
            return true;
        case kFormatL6V5U5:
            // Bits 0-4 go to red, 5-9 to green and 10-15 to blue, the same layout the writer
            // packs.
            Set(rgba, v << 3, (v >> 2) & 0xF8, (v >> 8) & 0xFC, 255);
            return true;
        case kFormatL16:
            // The low byte of the 16-bit value is lost.
            Set(rgba, v >> 8, v >> 8, v >> 8, 255);
            return true;
        default:
            return false;
    }
}

// Channels are cut to their width, not rounded, and sit in the low bits of the 32-bit result.
// R3G3B2, A8 and A4L4 can be read but have no writer; for those, as for unknown formats, *pixel is
// left unchanged.
bool WritePixelOfFormat(std::uint32_t format, const std::uint8_t rgba[4], std::uint32_t* pixel) {
    const std::uint32_t r = rgba[0];
    const std::uint32_t g = rgba[1];
    const std::uint32_t b = rgba[2];
    const std::uint32_t a = rgba[3];
    switch (format) {
        case D3DFMT_A8R8G8B8:
            *pixel = (a << 24) | (r << 16) | (g << 8) | b;
            return true;
        case D3DFMT_X8R8G8B8:
            *pixel = 0xFF000000u | (r << 16) | (g << 8) | b;
            return true;
        // RGB 200, 100, 50 becomes 25, 25, 6 and packs to 0xCB26. Reading that back gives 200,
        // 100, 48.
        case D3DFMT_R5G6B5:
            *pixel = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            return true;
        case D3DFMT_X1R5G5B5:
            *pixel = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            return true;
        // One bit of alpha is left: 128 and above set it, 127 and below clear it.
        case D3DFMT_A1R5G5B5:
            *pixel = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            return true;
        case D3DFMT_A4R4G4B4:
            *pixel = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            return true;
        case D3DFMT_A8R3G3B2:
            *pixel = (a << 8) | (r & 0xE0) | ((g >> 5) << 2) | (b >> 6);
            return true;
        // The four unused bits are written as ones, as in the X8 formats here; X1R5G5B5 leaves its
        // spare bit zero.
        case D3DFMT_X4R4G4B4:
            *pixel = 0xF000u | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            return true;
        case D3DFMT_A8B8G8R8:
        case kFormatQ8W8V8U8:
            *pixel = (a << 24) | (b << 16) | (g << 8) | r;
            return true;
        case D3DFMT_X8B8G8R8:
        case kFormatX8L8V8U8:
            *pixel = 0xFF000000u | (b << 16) | (g << 8) | r;
            return true;
        // There is no room for alpha, so it scales the luminance instead. RGB 200, 100, 50 with
        // alpha 128 gives 12450, then 124, then 124 * 128 / 255 = 62. A8L8 stores alpha in its own
        // byte and leaves the luminance unscaled.
        case D3DFMT_L8:
            *pixel = Luminance(rgba) / 100 * a / 255;
            return true;
        case D3DFMT_A8L8:
            *pixel = (a << 8) | (Luminance(rgba) / 100);
            return true;
        case kFormatV8U8:
        case kFormatCxV8U8:
            *pixel = (g << 8) | r;
            return true;
        case kFormatL6V5U5:
            *pixel = ((b >> 2) << 10) | ((g >> 3) << 5) | (r >> 3);
            return true;
        case kFormatL16:
            *pixel = Luminance(rgba) * a / 25500 * 255;
            return true;
        default:
            return false;
    }
}

// The mask removes everything but the code, so palette, mipmap and type bits in the word do not
// change the answer.
D3DFORMAT D3DFormatOfEngineCode(std::uint32_t formatWord) {
    switch (formatWord & kRasterFormatCodeMask) {
        case kRasterFormat1555:
            return D3DFMT_A1R5G5B5;
        case kRasterFormat565:
            return D3DFMT_R5G6B5;
        case kRasterFormat4444:
            return D3DFMT_A4R4G4B4;
        case kRasterFormatLum8:
            return D3DFMT_L8;
        case kRasterFormat8888:
            return D3DFMT_A8R8G8B8;
        case kRasterFormat888:
            return D3DFMT_X8R8G8B8;
        case kRasterFormat16:
            return D3DFMT_D16;
        case kRasterFormat24:
            return D3DFMT_D24X8;
        case kRasterFormat32:
            return D3DFMT_D32;
        case kRasterFormat555:
            return D3DFMT_X1R5G5B5;
        default:
            return D3DFMT_UNKNOWN;
    }
}

// Writes a full 32-bit value even for 16-bit and 8-bit formats, so pixelOut must have room for
// four bytes.
std::int32_t RGBAToPixelD3D9(void* pixelOut, void* rgbaIn, std::int32_t formatWord) {
    const auto* rgba = static_cast<const std::uint8_t*>(rgbaIn);
    auto* pixel = static_cast<std::uint32_t*>(pixelOut);
    std::uint32_t code = static_cast<std::uint32_t>(formatWord) & kRasterFormatCodeMask;
    if (code == 0) {
        code = kRasterFormat8888;
    }
    // Has to come before the IsColourCode test, which would refuse luminance.
    if (code == kRasterFormatLum8) {
        *pixel = Luminance(rgba) / 100 * rgba[3] / 255;
        return 1;
    }
    if (!IsColourCode(code)) {
        return RefuseCode();
    }
    // Each code that passes IsColourCode maps to a format that has both a reader and a writer.
    return WritePixelOfFormat(D3DFormatOfEngineCode(code), rgba, pixel) ? 1 : 0;
}

std::int32_t PixelToRGBAD3D9(void* rgbaOut, void* pixelIn, std::int32_t formatWord) {
    auto* rgba = static_cast<std::uint8_t*>(rgbaOut);
    // Four bytes are read whatever the format, so a caller with a 16-bit pixel must widen it
    // first.
    const std::uint32_t v = *static_cast<const std::uint32_t*>(pixelIn);
    const auto word = static_cast<std::uint32_t>(formatWord);
    // The palette bit is tested first, so the colour code in the same word plays no part. Without
    // that bit, code 0 is refused here, whereas RGBAToPixelD3D9 takes it as 8888.
    if (word & kRasterFormatPal8) {
        Set(rgba, v, v >> 8, v >> 16, v >> 24);
        return 1;
    }
    const std::uint32_t code = word & kRasterFormatCodeMask;
    if (code == kRasterFormatLum8) {
        Set(rgba, v, v, v, 255);
        return 1;
    }
    if (!IsColourCode(code)) {
        return RefuseCode();
    }
    return ReadPixelOfFormat(D3DFormatOfEngineCode(code), v, rgba) ? 1 : 0;
}

void RasterAdjustSizeForCaps(const D3DCAPS9& caps, std::int32_t* width, std::int32_t* height,
                             std::uint32_t formatWord) {
    // Negative sizes become 0 before the cast; otherwise they would turn into huge unsigned values
    // and be clipped to the maximum size.
    std::uint32_t w = static_cast<std::uint32_t>(std::max(*width, 0));
    std::uint32_t h = static_cast<std::uint32_t>(std::max(*height, 0));
    w = std::min<std::uint32_t>(w, caps.MaxTextureWidth);
    h = std::min<std::uint32_t>(h, caps.MaxTextureHeight);
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    const bool mipTexture = (formatWord & kRasterTypeMask) != 0 && (formatWord & kRasterFormatMipmap) != 0;
    // The conditional capability lifts the power-of-two rule just for textures without mipmaps, so
    // a mip-mapped one is rounded whenever POW2 is set. The mipmap flag counts only when the type
    // bits are not zero.
    if (mipTexture ? pow2 : (pow2 && !conditional)) {
        w = FloorPowerOfTwo(w);
        h = FloorPowerOfTwo(h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
        // Squaring comes last and takes the smaller side, so the size stays within both limits and
        // keeps any power of two. With a 2048 maximum and both rules in force, 3000 x 700 becomes
        // 2048 x 700, then 2048 x 512, then 512 x 512.
        w = h = std::min(w, h);
    }
    *width = static_cast<std::int32_t>(w);
    *height = static_cast<std::int32_t>(h);
}

void RasterAdjustSize(std::int32_t* width, std::int32_t* height, std::uint32_t formatWord) {
    // Before the device starts there are no limits to apply.
    if (D3D9DeviceStarted()) {
        RasterAdjustSizeForCaps(*GetD3D9DeviceCaps(), width, height, formatWord);
    }
}

// Picks the smallest alpha capability the pixels really use: none, one bit or several levels.
// Palettised images are judged by the palette entries their pixels refer to, others by the alpha
// byte of each pixel.
std::uint32_t ImageChooseRasterFormat(const EngineImage* image, const RasterFormatSupport& support) {
    const bool deep = support.displayDepth > 16;
    if (image->depth == 4 || image->depth == 8) {
        const std::uint32_t palette = image->depth == 4 ? kRasterFormatPal4 : kRasterFormatPal8;
        const std::int32_t entries = 1 << image->depth;
        bool allOpaque = true;
        for (std::int32_t i = 0; i < entries && image->palette; ++i) {
            allOpaque = allOpaque && image->palette[4 * i + 3] == 255;
        }
        // With no palette or no pixels there is nothing to scan, and the image counts as opaque.
        // This test also guards the pointers used in the loops below.
        if (allOpaque || !image->palette || !image->pixels) {
            return palette | kRasterFormat888;
        }
        for (std::int32_t y = 0; y < image->height; ++y) {
            const std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
            for (std::int32_t x = 0; x < image->width; ++x) {
                // A 4-bit image still stores one index per byte; the mask keeps the index inside
                // the 16 entries.
                const std::uint8_t index = image->depth == 4 ? (row[x] & 0x0F) : row[x];
                // A translucent entry matters only if some pixel uses it, so the scan stops at the
                // first such pixel.
                if (image->palette[4 * index + 3] != 255) {
                    return palette | kRasterFormat8888;
                }
            }
        }
        return palette | kRasterFormat888;
    }
    // Any other depth is read as four bytes per pixel with alpha last.
    bool sawClear = false;
    for (std::int32_t y = 0; image->pixels && y < image->height; ++y) {
        const std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        for (std::int32_t x = 0; x < image->width; ++x) {
            const std::uint8_t alpha = row[4 * x + 3];
            // One pixel of intermediate alpha settles the choice. Values below 16 count as clear,
            // which matches 4444: 15 >> 4 is 0, while 16 >> 4 is 1.
            if (alpha >= 16 && alpha <= 254) {
                if (deep && support.a8r8g8b8) return kRasterFormat8888;
                return support.a4r4g4b4 ? kRasterFormat4444 : kRasterFormat1555;
            }
            sawClear = sawClear || alpha < 16;
        }
    }
    // Here each alpha is either clear or 255, so one bit is enough when 8888 is not available or
    // the display is not deep.
    if (sawClear) {
        return (!deep || !support.a8r8g8b8) ? kRasterFormat1555 : kRasterFormat8888;
    }
    // Reached by opaque images and by those without pixels.
    return (!deep || !support.x8r8g8b8) ? kRasterFormat565 : kRasterFormat888;
}

}  // namespace varnok::engine
