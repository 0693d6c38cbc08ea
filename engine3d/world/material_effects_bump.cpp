// Bump textures and the bumped textures made from them: the material's base
// colour with the bump texture's height (its largest channel) as alpha.
#include <algorithm>
#include <cstdint>

#include "engine3d/core/image.h"
#include "engine3d/core/image_resample.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects_internal.h"

namespace varnok::engine {

namespace {

// Combines a base texture and a bump texture into the single texture kept in a bump slot. Pixels
// go from the rasters into 32-bit images, where the alpha is replaced, and then into a new raster
// of a format the engine picks. SetMaterialBumpTexture drives this: it computes the combined name,
// looks it up in the current texture dictionary and builds only when nothing is found.
// BuildBumpedTexture names its result by the same rule, which is what lets later lookups succeed.
inline constexpr std::size_t kInterleaveStop = 30;

std::int32_t RasterWidth(const EngineTexture* texture) {
    // A missing texture and one without a raster both count as width 0, which
    // SetMaterialBumpTexture takes to mean there is nothing to build from.
    return texture && texture->raster ? texture->raster->width : 0;
}

float InverseWidth(const EngineTexture* texture) {
    const std::int32_t width = RasterWidth(texture);
    // A raster 256 wide gives 0.00390625; width 0 gives 0 instead of a division by zero.
    return width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
}

void ReleaseTexture(EngineTexture*& texture) {
    if (texture) TextureDestroy(texture);
    texture = nullptr;
}

// A 32-bit copy of the raster's pixels, or null when it cannot be read back.
EngineImage* ReadBack(EngineRaster* raster) {
    if (!raster || raster->width <= 0 || raster->height <= 0) return nullptr;
    EngineImage* image = ImageCreate(raster->width, raster->height, 32);
    if (!image) return nullptr;
    // The order matters: the buffer must exist before the raster is copied into it.
    if (!ImageAllocatePixelBuffer(image) || !ImageCopyFromRaster(image, raster)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

EngineImage* OpaqueWhite(std::int32_t width, std::int32_t height) {
    EngineImage* image = ImageCreate(width, height, 32);
    if (!image) return nullptr;
    if (!ImageAllocatePixelBuffer(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        // Filled row by row through the stride, since a row may take more than width * 4 bytes.
        std::fill_n(image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride),
                    static_cast<std::size_t>(width) * 4, std::uint8_t{0xFF});
    }
    return image;
}

// Copies each bump pixel's largest channel into the colour image's alpha.
void CopyHeights(EngineImage* colour, const EngineImage* bump) {
    // Both images must be 32-bit, and the bump at least as large as the colour image, so the
    // caller resamples first. A bump pixel of (10, 200, 30) gives alpha 200; the colour image's
    // former alpha is lost.
    for (std::int32_t y = 0; y < colour->height; ++y) {
        std::uint8_t* c =
            colour->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(colour->stride);
        const std::uint8_t* b =
            bump->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(bump->stride);
        for (std::int32_t x = 0; x < colour->width; ++x, c += 4, b += 4) {
            c[3] = std::max({b[0], b[1], b[2]});
        }
    }
}

// A texture on a raster of the engine's format for the image, filled from it.
EngineTexture* TextureFromImage(EngineImage* image, const EngineRaster* source) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint32_t format = 0;
    std::uint32_t wanted = kRasterTypeTexture;
    // Mipmaps are requested only when the source raster has them, and as automatic ones, because a
    // single image is copied in.
    if (RasterFormatWord(source) & kRasterFormatMipmap)
        wanted |= kRasterFormatMipmap | kRasterFormatAutoMipmap;
    if (!ImageFindRasterFormat(image, wanted, &width, &height, &depth, &format)) return nullptr;
    EngineImage* fitted = image;
    // The engine may choose a size other than the image's, and the raster is then filled from a
    // resampled copy.
    if (width != image->width || height != image->height) {
        fitted = ImageResample(image, width, height);
        if (!fitted) return nullptr;
    }
    EngineRaster* raster = RasterCreate(width, height, depth, format | (wanted & 0xFF00));
    EngineTexture* texture = nullptr;
    if (raster && RasterCopyFromImage(raster, fitted)) texture = TextureCreate(raster);
    // Without a texture to hold it, the raster would have no owner.
    if (!texture && raster) RasterDestroy(raster);
    // The original image belongs to the caller, so only a resampled copy is destroyed.
    if (fitted != image) ImageDestroy(fitted);
    return texture;
}

}  // namespace

void BumpedTextureName(const char* baseName, const char* bumpName, char* out) {
    std::size_t written = 0;
    const char* a = baseName;
    const char* b = bumpName;
    // A pass writes up to two characters, so one begun at 29 ends at 31 and the terminator lands
    // at index 31. Once one name runs out, the rest of the other follows: "wall" and "bmp" give
    // "wbamlpl".
    while ((*a || *b) && written < kInterleaveStop) {
        if (*a) out[written++] = *a++;
        if (*b && written < kTextureNameBytes - 1) out[written++] = *b++;
    }
    out[written] = '\0';
}

EngineTexture* BuildBumpedTexture(EngineTexture* base, EngineTexture* bump) {
    if (!bump) return base ? TextureAddReference(base) : nullptr;
    EngineImage* heights = ReadBack(bump->raster);
    if (!heights) return nullptr;
    EngineImage* colour = base ? ReadBack(base->raster) : OpaqueWhite(heights->width, heights->height);
    if (!colour) {
        ImageDestroy(heights);
        return nullptr;
    }
    // The heights are fitted to the colour image, never the reverse, so the base keeps its
    // resolution.
    if (heights->width != colour->width || heights->height != colour->height) {
        EngineImage* resized = ImageResample(heights, colour->width, colour->height);
        ImageDestroy(heights);
        heights = resized;
        if (!heights) {
            ImageDestroy(colour);
            return nullptr;
        }
    }
    CopyHeights(colour, heights);
    ImageDestroy(heights);
    // Whichever texture is chosen has already been read back, so its raster is not null.
    const EngineTexture* source = base ? base : bump;
    EngineTexture* texture = TextureFromImage(colour, source->raster);
    ImageDestroy(colour);
    if (!texture) return nullptr;
    const std::uint32_t word = source->filterAddressing;
    // The addressing mode is kept only when U and V agree, otherwise both become 0. Mode 1 in both
    // directions adds 0x1100 to the filter bits.
    const std::uint32_t addressing =
        TextureAddressU(word) == TextureAddressV(word) ? TextureAddressU(word) : 0;
    texture->filterAddressing = TextureFilterMode(word) | (addressing << 8) | (addressing << 12);
    char name[kTextureNameBytes];
    BumpedTextureName(base ? base->name : bump->name, bump->name, name);
    TextureSetName(texture, name);
    return texture;
}

Material* SetMaterialBumpTexture(Material* material, EngineTexture* bumpTexture) {
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotBump);
    if (!slot) return nullptr;
    BumpEffect& bump = slot->bump;
    ReleaseTexture(bump.bumpTexture);
    ReleaseTexture(bump.bumpedTexture);
    bump.inverseWidth = 0.0f;
    // The result is made from the texture the material has now. Nothing here follows a later
    // change of it, so set the base texture before the bump texture.
    EngineTexture* base = material->texture;
    if (!bumpTexture) {
        // The base texture's own alpha serves as the height map.
        bump.inverseWidth = InverseWidth(base);
        return material;
    }
    bump.bumpTexture = TextureAddReference(bumpTexture);
    // This still counts as success: the slot keeps the bump texture, with no bumped texture and an
    // inverse width of 0.
    if (RasterWidth(bumpTexture) == 0 || (base && RasterWidth(base) == 0)) return material;
    char name[kTextureNameBytes];
    BumpedTextureName(base ? base->name : bumpTexture->name, bumpTexture->name, name);
    EngineTextureDictionary* dictionary = GetCurrentTextureDictionary();
    EngineTexture* bumped = dictionary ? TextureDictionaryFindByName(dictionary, name) : nullptr;
    if (bumped) {
        // The slot needs a reference of its own, because releasing the slot drops one.
        TextureAddReference(bumped);
    } else {
        bumped = BuildBumpedTexture(base, bumpTexture);
        // On this failure the old textures are already gone, and the slot holds the new bump
        // texture without a bumped one.
        if (!bumped) return nullptr;
        if (dictionary) TextureDictionaryAddTexture(dictionary, bumped);
    }
    bump.bumpedTexture = bumped;
    // Measured on the bumped texture, whose width can differ from the base's when the engine chose
    // another size.
    bump.inverseWidth = InverseWidth(bumped);
    return material;
}

}  // namespace varnok::engine
