#pragma once
// The Direct3D 9 driver's raster helpers shared by its raster source files
// (creation and locking, conversions, clearing and rendering) only.

#include <cstdint>

#include "engine3d/core/d3d9_raster.h"

namespace varnok::engine::d3d9_raster {

inline EngineRaster* TopLevel(EngineRaster* raster) {
    return raster->parent ? raster->parent : raster;
}
inline bool IsPalettised(std::uint32_t word) {
    return (word & (kRasterFormatPal8 | kRasterFormatPal4)) != 0;
}
inline bool IsDepthFormat(D3DFORMAT format) {
    return format >= D3DFMT_D16_LOCKABLE && format <= D3DFMT_D16;
}
inline bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Error {1, 2} with the text.
void RaiseMessage(const char* text);

void AddVideoRaster(EngineRaster* raster);
void RemoveVideoRaster(EngineRaster* raster);
// A palette record with its number, or null.
D3D9PaletteRecord* TakePalette();
void GivePaletteBack(D3D9PaletteRecord* record);

// CheckDeviceFormat in the current mode's format answers D3D_OK.
bool FormatAccepted(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

// The surface of level `level` of a texture raster (the cube face in the
// extension for a cube map), with a reference; null without one.
IDirect3DSurface9* TextureSurface(D3D9RasterExt* ext, UINT level);
// A camera raster's back buffer: its window's, or the device's (no reference).
IDirect3DSurface9* CameraSurface(D3D9RasterExt* ext);

// The viewport at a raster's offsets with its size, depth 0 to 1.
void SetViewportOf(const EngineRaster* raster);
// The StretchRect filter for a copy: linear for scaled copies, point for
// unscaled ones, each when the device offers it, else none.
D3DTEXTUREFILTERTYPE CopyFilter(bool scaled);

// Raster creation after the extension is cleared and its cube byte set.
bool CreateRasterObjects(EngineRaster* raster, std::uint32_t formatWord, std::uint8_t cube);

}  // namespace varnok::engine::d3d9_raster
