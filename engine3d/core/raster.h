#pragma once
// Rasters: pixel surfaces (textures, camera frame and Z buffers, off-screen
// surfaces).
//
// The engine side owns the record, its type and format codes and its lock
// state; everything that touches pixels goes to the device's standard
// functions (creation, destruction, locking, palettes, mip levels, showing).
// A sub-raster lies inside a top-level raster and shares its pixels. Rasters
// come from the raster module's free list (module id 0x407) and carry plug-in
// data of `g_rasterRegistry` (the device keeps its own objects there).
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineRaster {
    EngineRaster* parent;   // itself for a top-level raster
    std::uint8_t* pixels;   // the locked level's pixels, while locked
    std::uint8_t* palette;  // the locked palette, while locked
    std::int32_t width;     // of the locked level while one is locked
    std::int32_t height;
    std::int32_t depth;    // bits per pixel
    std::int32_t stride;   // bytes per row of the locked level
    std::int16_t xOffset;  // position of a sub-raster in its top-level raster
    std::int16_t yOffset;
    std::uint8_t type;           // kRasterType... in the low three bits
    std::uint8_t creationFlags;  // kRasterDontAllocate
    std::uint8_t privateFlags;   // kRasterGammaCorrected and the lock bits
    std::uint8_t format;         // the format word's high byte
    std::int32_t savedWidth;     // level 0's size while a lower level is locked
    std::int32_t savedHeight;
};

// Raster types (format word bits 0-2).
inline constexpr std::uint8_t kRasterTypeNormal = 0;
inline constexpr std::uint8_t kRasterTypeZBuffer = 1;
inline constexpr std::uint8_t kRasterTypeCamera = 2;
inline constexpr std::uint8_t kRasterTypeTexture = 4;
inline constexpr std::uint8_t kRasterTypeCameraTexture = 5;
inline constexpr std::uint8_t kRasterTypeMask = 0x07;

// Format word bits.
inline constexpr std::uint32_t kRasterDontAllocate = 0x0080;
inline constexpr std::uint32_t kRasterFormatDefault = 0x0000;
inline constexpr std::uint32_t kRasterFormat1555 = 0x0100;
inline constexpr std::uint32_t kRasterFormat565 = 0x0200;
inline constexpr std::uint32_t kRasterFormat4444 = 0x0300;
inline constexpr std::uint32_t kRasterFormatLum8 = 0x0400;
inline constexpr std::uint32_t kRasterFormat8888 = 0x0500;
inline constexpr std::uint32_t kRasterFormat888 = 0x0600;
inline constexpr std::uint32_t kRasterFormat16 = 0x0700;  // 16-bit depth
inline constexpr std::uint32_t kRasterFormat24 = 0x0800;  // 24-bit depth
inline constexpr std::uint32_t kRasterFormat32 = 0x0900;  // 32-bit depth
inline constexpr std::uint32_t kRasterFormat555 = 0x0A00;
inline constexpr std::uint32_t kRasterFormatCodeMask = 0x0F00;
inline constexpr std::uint32_t kRasterFormatAutoMipmap = 0x1000;
inline constexpr std::uint32_t kRasterFormatPal8 = 0x2000;
inline constexpr std::uint32_t kRasterFormatPal4 = 0x4000;
inline constexpr std::uint32_t kRasterFormatMipmap = 0x8000;

// Private flags.
inline constexpr std::uint8_t kRasterGammaCorrected = 0x01;
inline constexpr std::uint8_t kRasterPixelsLockedRead = 0x02;
inline constexpr std::uint8_t kRasterPixelsLockedWrite = 0x04;
inline constexpr std::uint8_t kRasterPaletteLockedRead = 0x08;
inline constexpr std::uint8_t kRasterPaletteLockedWrite = 0x10;

// Lock modes.
inline constexpr std::int32_t kRasterLockWrite = 1;
inline constexpr std::int32_t kRasterLockRead = 2;
inline constexpr std::int32_t kRasterLockNoFetch = 4;

// The raster's full format word (format byte << 8 | type).
inline std::uint32_t RasterFormatWord(const EngineRaster* raster) {
    return (static_cast<std::uint32_t>(raster->format) << 8) | raster->type;
}

// The standard-function table slots, for the engine's callers and the
// device's drivers alike.
inline constexpr std::int32_t kStandardCameraBeginUpdate = 1;
inline constexpr std::int32_t kStandardRGBAToPixel = 2;
inline constexpr std::int32_t kStandardPixelToRGBA = 3;
inline constexpr std::int32_t kStandardRasterCreate = 4;
inline constexpr std::int32_t kStandardRasterDestroy = 5;
inline constexpr std::int32_t kStandardRasterToImage = 6;
inline constexpr std::int32_t kStandardImageToRaster = 7;
inline constexpr std::int32_t kStandardTextureSetRaster = 8;
inline constexpr std::int32_t kStandardImageFindRasterFormat = 9;
inline constexpr std::int32_t kStandardCameraEndUpdate = 10;
inline constexpr std::int32_t kStandardSetRasterContext = 11;
inline constexpr std::int32_t kStandardSubRaster = 12;
inline constexpr std::int32_t kStandardRasterClearRect = 13;
inline constexpr std::int32_t kStandardRasterClear = 14;
inline constexpr std::int32_t kStandardRasterLock = 15;
inline constexpr std::int32_t kStandardRasterUnlock = 16;
inline constexpr std::int32_t kStandardRasterRender = 17;
inline constexpr std::int32_t kStandardRasterRenderScaled = 18;
inline constexpr std::int32_t kStandardRasterRenderFast = 19;
inline constexpr std::int32_t kStandardRasterShow = 20;
inline constexpr std::int32_t kStandardCameraClear = 21;
inline constexpr std::int32_t kStandardPaletteLock = 23;
inline constexpr std::int32_t kStandardPaletteUnlock = 24;
inline constexpr std::int32_t kStandardRasterMipLevels = 28;

// Calls standard function `index` of the open engine (0 when no engine is open).
std::int32_t CallStandardFunction(std::int32_t index, void* target, void* source, std::int32_t number);

extern EnginePluginRegistry g_rasterRegistry;

// A new raster described by the arguments; the device sets its type, format
// and depth and makes its pixel storage. Null when the free list or the
// device fails (the record is freed).
EngineRaster* RasterCreate(std::int32_t width, std::int32_t height, std::int32_t depth,
                           std::uint32_t formatWord);
// Destroys the device's objects and frees the record. Returns 1.
std::int32_t RasterDestroy(EngineRaster* raster);

// Makes `raster` a view of the area {x, y, width, height} of `parent` (a
// top-level raster or itself a sub-raster): it takes the parent's top-level
// raster as its parent, offsets relative to that one, the area's size and the
// parent's stride, depth, type and format. Null (error 0x80000016) for an
// area that does not lie wholly inside the parent.
struct EngineRect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};
EngineRaster* RasterSubRaster(EngineRaster* raster, EngineRaster* parent, const EngineRect* area);

// Locks mip level `level` (mode: kRasterLock... bits); the pixels or null.
std::uint8_t* RasterLock(EngineRaster* raster, std::uint8_t level, std::int32_t mode);
EngineRaster* RasterUnlock(EngineRaster* raster);
// The 16 or 256 palette entries of 4 bytes, or null.
std::uint8_t* RasterLockPalette(EngineRaster* raster, std::int32_t mode);
// Always clears the palette lock bits.
EngineRaster* RasterUnlockPalette(EngineRaster* raster);
// 1 without mip levels (the device is not asked); -1 when the device fails.
std::int32_t RasterCountMipLevels(EngineRaster* raster);
// Starts a new frame of the resource arena, then presents the raster.
EngineRaster* RasterShowRaster(EngineRaster* raster, void* deviceWindow, std::int32_t flags);
// The raster at the top of the context stack: the placeholder (0 x 0, no
// storage) unless something was pushed. Null while the module is closed.
EngineRaster* RasterGetCurrentContext();

std::int32_t RasterRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy);

// The raster module (id 0x407) and its block in the engine instance.
inline constexpr std::int32_t kRasterModuleId = 0x407;
inline constexpr std::int32_t kRasterContextDepth = 10;
struct EngineFreeList;
struct RasterModuleBlock {
    EngineRaster* contextStack[kRasterContextDepth];
    std::int32_t contextTop;
    EngineRaster* placeholder;  // a full raster record from the free list
    EngineFreeList* freeList;
};
void* RasterModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* RasterModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_rasterModuleOffset;

}  // namespace varnok::engine
