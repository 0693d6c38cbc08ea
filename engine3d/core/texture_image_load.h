#pragma once
// Texture loading from image files: the texture module's default load,
// mip-level name and mip-level generation callbacks.
//
// A texture named N with mask M is made from the image file N plus a
// registered extension, with M's intensity as its alpha. With mipmapping on
// and automatic mip levels off, level i (1..15) is read from the file N
// followed by "m" and the lower-case hexadecimal digit of i ("Tm1".."Tmf").

#include <cstdint>

namespace varnok::engine {

struct EngineImage;
struct EngineRaster;
struct EngineTexture;

// Name buffers of the loader; longer names record 0x8000001E and are cut to 255 characters.
inline constexpr std::int32_t kTextureFileNameBytes = 256;

// The default load callback; null when an image cannot be read or a raster made.
EngineTexture* TextureLoadFromImageFiles(const char* name, const char* maskName);
// Appends "m" and the level's hexadecimal digit to the name (and to the mask
// when it is not empty) for levels 1..15; other levels change nothing.
// Both buffers hold kTextureFileNameBytes bytes.
void TextureMipLevelName(char* nameBuffer, char* maskBuffer, std::uint8_t level, std::uint32_t formatWord);
// Fills the lower levels of the raster from level 0 (the given image, or the
// raster's own level 0 when null); the caller's image is never destroyed.
EngineRaster* TextureBuildMipLevels(EngineRaster* raster, EngineImage* image);
// Reads one image (with its mask) and fits it to w x h. With w or h 0 the
// device's format for the image fills w, h, depth and format (error
// 0x80000009 and null when it has none).
EngineImage* TextureLoadImage(const char* name, const char* maskName, std::uint32_t formatWord,
                              std::int32_t* width, std::int32_t* height, std::int32_t* depth,
                              std::uint32_t* format);

}  // namespace varnok::engine
