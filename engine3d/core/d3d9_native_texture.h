#pragma once
// Native textures of the Direct3D 9 driver: a texture's raster stored level
// by level exactly as the device holds it (block-compressed and cube-map
// textures included), behind the driver's standard functions 25-27.
//
// The stored form is one struct chunk: a 72-byte header (platform id 9, the
// filter and addressing word, 32-byte name and mask fields), a 16-byte
// raster description (format word, Direct3D format, width, height, depth,
// level count, raster type, flags), the palette of a palettised raster, then
// for each face (6 for a cube map, face 0 first) and each stored level a
// uint32 size followed by the level's pitch x rows bytes. A stored level
// must be exactly the size of the level the device makes for it.

#include <cstdint>

namespace varnok::engine {

struct EngineRaster;
struct EngineStream;
struct EngineTexture;

inline constexpr std::uint32_t kNativePlatformD3D9 = 9;
inline constexpr std::uint32_t kNativeHeaderBytes = 72;
inline constexpr std::uint32_t kNativeDescriptionBytes = 16;
// Flags of the raster description.
inline constexpr std::uint8_t kNativeHasAlpha = 0x1;
inline constexpr std::uint8_t kNativeCubeMap = 0x2;
inline constexpr std::uint8_t kNativeDeviceMipmaps = 0x4;
inline constexpr std::uint8_t kNativeCompressed = 0x8;

// Standard function 25: (out int32 size, texture) -> 1. The struct chunk's
// size with its header; 84 for a texture without a raster.
std::int32_t NativeTextureGetSize(void* sizeOut, void* texture, std::int32_t unused);
// Standard function 26: (stream, out texture) -> 1 or 0. Nothing is kept on failure.
std::int32_t NativeTextureRead(void* stream, void* textureOut, std::int32_t unused);
// Standard function 27: (stream, texture) -> 1 or 0. 0 for a texture without a raster.
std::int32_t NativeTextureWrite(void* stream, void* texture, std::int32_t unused);

// True when the raster's format is block-compressed.
bool RasterIsCompressed(EngineRaster* raster);

// Fills standard functions 25-27 of the driver.
void InstallD3D9NativeTextures();

}  // namespace varnok::engine
