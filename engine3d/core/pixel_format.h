#pragma once
// Pixel formats: single pixels between Direct3D formats and RGBA bytes, the
// device's colour conversion standard functions, the texture size limits of
// the device and the raster format an image is best loaded into.
//
// Conversions are table-driven: each Direct3D format number has a reader
// (pixel -> RGBA) and, where supported, a writer (RGBA -> pixel). RGBA is
// always four bytes R, G, B, A. Luminance is 30 R + 59 G + 11 B (0..25500).

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

struct EngineImage;

// Reads a pixel of Direct3D format number `format`; false when the format has no reader.
bool ReadPixelOfFormat(std::uint32_t format, std::uint32_t pixel, std::uint8_t rgba[4]);
// Writes a pixel; false when the format has no writer.
bool WritePixelOfFormat(std::uint32_t format, const std::uint8_t rgba[4], std::uint32_t* pixel);

// The Direct3D format behind an engine format code (format word bits 8-11),
// or D3DFMT_UNKNOWN for code 0 and codes without one.
D3DFORMAT D3DFormatOfEngineCode(std::uint32_t formatWord);

// Standard function 2: (out 32-bit pixel, RGBA bytes, format word) -> 1 or 0.
// Code 0 counts as 8888; luminance is (lum / 100) x A / 255; codes without a
// writer record error 0x8000000D.
std::int32_t RGBAToPixelD3D9(void* pixelOut, void* rgba, std::int32_t formatWord);
// Standard function 3: (out RGBA bytes, 32-bit pixel, format word) -> 1 or 0.
// With the palette bit the pixel's four bytes are copied unchanged.
std::int32_t PixelToRGBAD3D9(void* rgbaOut, void* pixel, std::int32_t formatWord);

// Fits a raster size to the device's texture limits: the maximum size, powers
// of two for mip-mapped textures where the device needs them, square where it
// needs that. The second form uses the started device's capabilities.
void RasterAdjustSizeForCaps(const D3DCAPS9& caps, std::int32_t* width, std::int32_t* height,
                             std::uint32_t formatWord);
void RasterAdjustSize(std::int32_t* width, std::int32_t* height, std::uint32_t formatWord);

// What the display and the device accept, for choosing a raster format.
struct RasterFormatSupport {
    std::uint32_t displayDepth;  // colour bits of the display mode
    bool a8r8g8b8;               // the device accepts these as textures
    bool a4r4g4b4;
    bool x8r8g8b8;
};
// The format word an image is best loaded into (palettised images keep a
// palette: 0x2500/0x2600 for 8 bits, 0x4500/0x4600 for 4 bits).
std::uint32_t ImageChooseRasterFormat(const EngineImage* image, const RasterFormatSupport& support);

}  // namespace varnok::engine
