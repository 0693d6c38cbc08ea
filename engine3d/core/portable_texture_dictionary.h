#pragma once
// Portable texture dictionaries: the texture dictionary chunk (type 0x23)
// of model and dictionary files. Textures are stored as image chunks, one
// per mip level (level 0 first), from which rasters are built for whatever
// device is running: the device may change the raster's size (powers of
// two, square, its maximum) and the images are then resampled to fit.
//
// Body: uint16 texture count, uint16 layout (0 header layout, 1 or more chunk
// layout), then per texture
//   chunk layout:  int32 image count N, N image chunks, a texture chunk
//                  (type 6) whose extension is read once the raster is set;
//   header layout: name char[32], mask name char[32], int32 N, uint32 filter
//                  and addressing word, then N image chunks.
// Errors carry the toolkit's plug-in id 0x1B3 and its allocations the
// memory hint 0x101B3.

#include <cstdint>

namespace varnok::engine {

struct EngineImage;
struct EngineRaster;
struct EngineStream;
struct EngineTexture;
struct EngineTextureDictionary;

inline constexpr std::uint32_t kChunkTextureDictionary = 0x23;
inline constexpr std::int32_t kPortableTexturePluginId = 0x1B3;
inline constexpr std::uint16_t kPortableHeaderLayout = 0;
inline constexpr std::uint16_t kPortableChunkLayout = 1;
inline constexpr std::uint32_t kPortableHeaderBytes = 72;
// The most images (mip levels) one stored texture may have: a chain from
// the largest image size down to 1 x 1 has 15.
inline constexpr std::int32_t kPortableMaxImages = 16;

// One stored texture before its raster exists.
struct PortableTextureEntry {
    std::int32_t imageCount;
    EngineImage* images[kPortableMaxImages];
    char name[128];      // terminated
    char maskName[128];  // terminated
    std::uint32_t word;  // filter and addressing as stored (V takes U when 0)
};

// Reads one texture's images (gamma-corrected unless already so), names and
// word. In the chunk layout the stream is left before the texture chunk's
// extension. 0 on a short read, a bad stamp or an image count outside
// 1..kPortableMaxImages; the entry then holds no images.
std::int32_t PortableTextureReadEntry(EngineStream* stream, std::uint16_t layout,
                                      PortableTextureEntry* entry);
// Destroys the images an entry still holds.
void PortableTextureReleaseEntry(PortableTextureEntry* entry);

// A raster for the entry's images: without mip levels for one image with
// filter 1 or 2, with levels made automatically for one image with another
// filter, with the stored levels otherwise. The images are released.
EngineRaster* PortableTextureBuildRaster(PortableTextureEntry* entry);

// Writing the chunk layout (what the dictionary tool makes): the chunk
// header and head for `count` textures whose written sizes add up to
// `texturesBytes`, then each texture's image count, images (level 0 first)
// and texture chunk. Null / 0 when a write fails.
std::uint32_t PortableTextureGetSize(EngineImage* const* images, std::int32_t count,
                                     const EngineTexture* texture);
EngineStream* PortableTextureDictionaryWriteHead(EngineStream* stream, std::uint16_t count,
                                                 std::uint32_t texturesBytes);
EngineStream* PortableTextureWrite(EngineStream* stream, EngineImage* const* images, std::int32_t count,
                                   const EngineTexture* texture);

// The stream at the body of a dictionary chunk. A new dictionary holding
// every texture, or null (nothing made is kept, and the current dictionary is
// what it was).
EngineTextureDictionary* PortableTextureDictionaryRead(EngineStream* stream);

}  // namespace varnok::engine
