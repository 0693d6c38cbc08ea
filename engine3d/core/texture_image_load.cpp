// Texture loading from image files: one image per texture, or one per mip
// level, fitted to the raster the device makes, and the software generator
// of lower mip levels.
#include "engine3d/core/texture_image_load.h"

#include <cstring>
#include <initializer_list>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/image_quantise.h"
#include "engine3d/core/image_resample.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// Every raster this loader asks for carries this type; the mipmapped path adds its mipmap bits on
// top of it.
constexpr std::uint32_t kTextureWord = kRasterTypeTexture;
// Size of the per-level image arrays. A raster that reports fewer than 1 or more than 32 levels is
// refused before an array is indexed.
constexpr std::int32_t kMaxLevels = 32;
// `raster->format` is one byte holding bits 8 to 15 of the format word, so the word's flag is
// shifted down by 8 to be cleared there.
constexpr std::uint8_t kAutoMipmapByteBit = static_cast<std::uint8_t>(kRasterFormatAutoMipmap >> 8);
constexpr char kHexDigits[] = "0123456789abcdef";

struct NameBuffers {
    char name[kTextureFileNameBytes];
    char mask[kTextureFileNameBytes];
};

// A null text becomes an empty string, so an absent mask name can be passed straight through. A
// text that leaves no room for the terminator raises an error, but the cut copy is still made and
// loading goes on with it.
void CopyName(char* buffer, const char* text) {
    const char* source = text ? text : "";
    if (std::strlen(source) >= static_cast<std::size_t>(kTextureFileNameBytes)) {
        EngineRaiseError(kEngineCorePluginId, kErrNameTruncated, source);
    }
    StringCopyBounded(buffer, kTextureFileNameBytes, source);
}

void FillBuffers(NameBuffers* buffers, const char* name, const char* mask) {
    CopyName(buffers->name, name);
    CopyName(buffers->mask, mask);
}

// Without a callback the names stay as they are, so every level would then be looked up under the
// base name.
void CallMipLevelName(NameBuffers* buffers, std::uint8_t level, std::uint32_t word) {
    if (TextureMipLevelNameCallback callback = TextureGetMipLevelNameCallback()) {
        callback(buffers->name, buffers->mask, level, word);
    }
}

// Appends the extension under which the file exists, when one is found and fits.
void AppendFoundExtension(char* buffer) {
    if (const char* extension = ImageFindFileExtension(buffer)) {
        const std::size_t used = std::strlen(buffer);
        if (used + std::strlen(extension) < static_cast<std::size_t>(kTextureFileNameBytes)) {
            std::strcat(buffer, extension);
        }
    }
}

// Returns an image that already has its pixel buffer, or null; a half-made image never reaches the
// caller, who owns the result.
EngineImage* NewImage(std::int32_t width, std::int32_t height, std::int32_t depth) {
    EngineImage* image = ImageCreate(width, height, depth);
    if (image && !ImageAllocatePixelBuffer(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

// A 32-bit copy of a palettised image.
EngineImage* ExpandTo32(const EngineImage* image) {
    EngineImage* wide = NewImage(image->width, image->height, 32);
    if (wide && !ImageCopy(wide, image)) {
        ImageDestroy(wide);
        return nullptr;
    }
    return wide;
}

// Quantises a 32-bit image back to 2^depth colours; the image itself when
// the quantiser or the new image cannot be made.
EngineImage* QuantiseTo(EngineImage* image, std::int32_t depth) {
    // Ownership passes through this function: on success the 32-bit input is destroyed and
    // replaced, otherwise it comes back unchanged. Either way the caller holds exactly one image,
    // though its depth may still be 32.
    ImageQuantiser quantiser;
    if (!QuantiserCreate(&quantiser)) {
        return image;
    }
    EngineImage* indexed = NewImage(image->width, image->height, depth);
    if (!indexed) {
        QuantiserDestroy(&quantiser);
        return image;
    }
    QuantiserAddImage(&quantiser, image, 1.0f);
    // The palette size follows from the depth: 1 << 4 gives 16 colours, 1 << 8 gives 256.
    QuantiserMakePalette(&quantiser, indexed->palette, 1 << depth);
    QuantiserMapImage(indexed->pixels, indexed->stride, &quantiser, image);
    QuantiserDestroy(&quantiser);
    // The palette was built from the input's colours, so the mark telling whether those are
    // already gamma-corrected has to go with them.
    indexed->flags |= image->flags & kImageGammaCorrected;
    ImageDestroy(image);
    return indexed;
}

// Covers `from` up to but not including `to`. `keep` is an image owned by someone else: its slot
// is cleared like the others but the image survives. With a null `keep` every image in the range
// is destroyed.
void DestroyImages(EngineImage** images, std::int32_t from, std::int32_t to, const EngineImage* keep) {
    for (std::int32_t i = from; i < to; ++i) {
        if (images[i] && images[i] != keep) {
            ImageDestroy(images[i]);
        }
        images[i] = nullptr;
    }
}

bool IsPalettisedWord(std::uint32_t word) {
    return (word & (kRasterFormatPal8 | kRasterFormatPal4)) != 0;
}

// Meaningful only once `IsPalettisedWord` has answered true, since any word without the 4-bit flag
// yields 8.
std::int32_t PaletteDepthOf(std::uint32_t word) {
    return (word & kRasterFormatPal4) ? 4 : 8;
}

// Gamma-corrects and copies one image into the raster's level 0.
bool FillLevel0(EngineRaster* raster, EngineImage* image, bool gamma) {
    if (gamma) {
        ImageApplyGammaCorrection(image);
    }
    return RasterCopyFromImage(raster, image) != nullptr;
}

// Gives every level the one palette (palettised rasters) and gamma-corrects
// what must be, then writes each level. Destroys every image but `keep`.
bool WriteLevels(EngineRaster* raster, EngineImage** images, std::int32_t count, const EngineImage* keep) {
    std::uint8_t palette[1024];
    const std::uint32_t word = RasterFormatWord(raster);
    if (IsPalettisedWord(word)) {
        if (!ImageQuantiseShared(palette, const_cast<EngineImage*>(keep), images, count,
                                 PaletteDepthOf(word))) {
            DestroyImages(images, 0, count, keep);
            return false;
        }
        // The palette all levels share is image 0's.
        ImageApplyGammaCorrection(images[0]);
    } else {
        // Without a shared palette each level holds its own colours, so each image is corrected
        // separately.
        for (std::int32_t i = 0; i < count; ++i) {
            ImageApplyGammaCorrection(images[i]);
        }
    }
    for (std::int32_t j = 0; j < count; ++j) {
        if (RasterLock(raster, static_cast<std::uint8_t>(j), kRasterLockWrite | kRasterLockNoFetch)) {
            const bool copied = RasterCopyFromImage(raster, images[j]) != nullptr;
            RasterUnlock(raster);
            if (!copied) {
                // Levels before `j` were released as soon as they were written, so only `j` and
                // later remain. On success and on failure alike, the array ends up holding nothing
                // for the caller to free.
                DestroyImages(images, j, count, keep);
                return false;
            }
        }
        DestroyImages(images, j, j + 1, keep);
    }
    return true;
}

// Takes over the raster: if no texture can be made the raster is destroyed here, so callers return
// the result directly. The texture gets the name that was asked for, not the file name with its
// level suffix or extension, so a later lookup by that name can match.
EngineTexture* MakeTexture(EngineRaster* raster, const char* name, const char* maskName) {
    EngineTexture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return nullptr;
    }
    TextureSetName(texture, name);
    TextureSetMaskName(texture, maskName ? maskName : "");
    return texture;
}

// Level 0's image and the raster made for it.
EngineRaster* CreateLevel0(NameBuffers* buffers, std::uint32_t word, EngineImage** image) {
    // Zero sizes tell `TextureLoadImage` to derive the size, depth and format from the image
    // itself.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint32_t format = 0;
    *image = TextureLoadImage(buffers->name, buffers->mask, word, &width, &height, &depth, &format);
    if (!*image) {
        return nullptr;
    }
    EngineRaster* raster = RasterCreate(width, height, depth, format);
    if (!raster) {
        // The image is released and the pointer cleared when the raster fails, so callers need to
        // check only the returned raster.
        ImageDestroy(*image);
        *image = nullptr;
    }
    return raster;
}

EngineTexture* LoadWithoutMipLevels(const char* name, const char* maskName) {
    NameBuffers buffers;
    FillBuffers(&buffers, name, maskName);
    CallMipLevelName(&buffers, 0, kTextureWord);
    EngineImage* image = nullptr;
    EngineRaster* raster = CreateLevel0(&buffers, kTextureWord, &image);
    if (!raster) {
        return nullptr;
    }
    std::uint8_t palette[1024];
    const std::uint32_t word = RasterFormatWord(raster);
    // A palettised raster needs its image reduced to the raster's own palette depth first; gamma
    // correction follows in `FillLevel0`, after the colours are chosen.
    if (IsPalettisedWord(word) && !ImageQuantiseShared(palette, nullptr, &image, 1, PaletteDepthOf(word))) {
        ImageDestroy(image);
        RasterDestroy(raster);
        return nullptr;
    }
    const bool filled = FillLevel0(raster, image, true);
    ImageDestroy(image);
    if (!filled) {
        RasterDestroy(raster);
        return nullptr;
    }
    return MakeTexture(raster, name, maskName);
}

EngineTexture* LoadWithMipLevels(const char* name, const char* maskName) {
    // This is only a request. The word read back from the created raster decides below whether one
    // level, automatic levels or one file per level is used.
    const std::uint32_t levelWord =
        kRasterFormatMipmap | kTextureWord | (TextureGetAutoMipmapping() ? kRasterFormatAutoMipmap : 0);
    NameBuffers buffers;
    FillBuffers(&buffers, name, maskName);
    CallMipLevelName(&buffers, 0, levelWord);
    EngineImage* image = nullptr;
    EngineRaster* raster = CreateLevel0(&buffers, levelWord, &image);
    if (!raster) {
        return nullptr;
    }
    const std::uint32_t word = RasterFormatWord(raster);
    // Gamma is applied here only to a raster without the mipmap bit. An automatic raster receives
    // level 0 uncorrected, because `TextureBuildMipLevels` corrects the levels when it writes them
    // through `WriteLevels`.
    if (!(word & kRasterFormatMipmap) || (word & kRasterFormatAutoMipmap)) {
        // One level, or the raster's unlock makes the others from level 0.
        const bool filled = FillLevel0(raster, image, !(word & kRasterFormatMipmap));
        ImageDestroy(image);
        if (!filled) {
            RasterDestroy(raster);
            return nullptr;
        }
        return MakeTexture(raster, name, maskName);
    }
    const std::int32_t count = RasterCountMipLevels(raster);
    if (count < 1 || count > kMaxLevels) {
        ImageDestroy(image);
        RasterDestroy(raster);
        return nullptr;
    }
    EngineImage* images[kMaxLevels] = {};
    images[0] = image;
    for (std::int32_t i = 1; i < count; ++i) {
        // The callback edits the buffers in place, so they are refilled for each level. Otherwise
        // the default naming would turn "wallm1" into "wallm1m2" at level 2.
        FillBuffers(&buffers, name, maskName);
        CallMipLevelName(&buffers, static_cast<std::uint8_t>(i), levelWord);
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t depth = 0;
        std::uint32_t format = 0;
        // While a level is locked the raster's width and height describe that level, so the lock
        // serves just to read them. If it fails the sizes stay 0, no image is loaded and the whole
        // load is given up.
        if (RasterLock(raster, static_cast<std::uint8_t>(i), kRasterLockWrite | kRasterLockNoFetch)) {
            width = raster->width;
            height = raster->height;
            depth = raster->depth;
            format = RasterFormatWord(raster);
            RasterUnlock(raster);
        }
        // With non-zero sizes passed in, the file's image is resampled whenever it differs from
        // the level, so level files need not have exact dimensions.
        images[i] = width > 0 && height > 0 ? TextureLoadImage(buffers.name, buffers.mask, format, &width,
                                                               &height, &depth, &format)
                                            : nullptr;
        // One missing level fails the whole texture. Slot `i` is null, so only the images before
        // it need destroying.
        if (!images[i]) {
            DestroyImages(images, 0, i, nullptr);
            RasterDestroy(raster);
            return nullptr;
        }
    }
    // `WriteLevels` has already disposed of the images when it fails, which leaves only the raster
    // to release.
    if (!WriteLevels(raster, images, count, nullptr)) {
        RasterDestroy(raster);
        return nullptr;
    }
    return MakeTexture(raster, name, maskName);
}

}  // namespace

// Appends "m" and one hex digit: "wall" becomes "wallm3" for level 3 and "wallma" for level 10.
// Level 0 and levels above 15 keep the plain name, as one digit cannot express more.
void TextureMipLevelName(char* nameBuffer, char* maskBuffer, std::uint8_t level, std::uint32_t) {
    if (level < 1 || level > 15) {
        return;
    }
    const char suffix[3] = {'m', kHexDigits[level], '\0'};
    for (char* buffer : {nameBuffer, maskBuffer}) {
        // An empty mask name means no mask; a suffix would turn it into the name of a mask file to
        // be read.
        if (!buffer || (buffer == maskBuffer && buffer[0] == '\0')) {
            continue;
        }
        // The two suffix characters and the terminator must all fit; otherwise the name stays
        // without its suffix and an error is raised.
        if (std::strlen(buffer) + 2 < static_cast<std::size_t>(kTextureFileNameBytes)) {
            std::strcat(buffer, suffix);
        } else {
            EngineRaiseError(kEngineCorePluginId, kErrNameTruncated, buffer);
        }
    }
}

// The sizes work both ways: if either is 0, size, depth and format are chosen from the image and
// returned; if both are set, they are the size the image must be fitted to, and `depth` and
// `format` are left alone. The caller owns the returned image, which has exactly the final size.
EngineImage* TextureLoadImage(const char* name, const char* maskName, std::uint32_t formatWord,
                              std::int32_t* width, std::int32_t* height, std::int32_t* depth,
                              std::uint32_t* format) {
    NameBuffers buffers;
    FillBuffers(&buffers, name, maskName);
    // Extensions are added to local copies, so the caller's buffers keep their bare names.
    AppendFoundExtension(buffers.name);
    if (buffers.mask[0] != '\0') {
        AppendFoundExtension(buffers.mask);
    }
    EngineImage* image = ImageReadMasked(buffers.name, buffers.mask[0] != '\0' ? buffers.mask : nullptr);
    if (!image) {
        return nullptr;
    }
    if (*width == 0 || *height == 0) {
        if (!ImageFindRasterFormat(image, formatWord, width, height, depth, format)) {
            ImageDestroy(image);
            EngineRaiseError(kEngineCorePluginId, kErrImageFormat);
            return nullptr;
        }
    }
    if (image->width == *width && image->height == *height) {
        return image;
    }
    const std::int32_t sourceDepth = image->depth;
    // Pixels of a palettised image are indices, which cannot be blended, so resampling works on
    // 32-bit colours. A 4- or 8-bit source is quantised back afterwards; other depths stay at 32
    // bits.
    if (sourceDepth != 32) {
        EngineImage* wide = ExpandTo32(image);
        ImageDestroy(image);
        if (!wide) {
            return nullptr;
        }
        image = wide;
    }
    EngineImage* fitted = *width > 0 && *height > 0 ? NewImage(*width, *height, 32) : nullptr;
    if (!fitted) {
        ImageDestroy(image);
        return nullptr;
    }
    ImageResampleInto(fitted, image);
    ImageDestroy(image);
    if (sourceDepth == 4 || sourceDepth == 8) {
        return QuantiseTo(fitted, sourceDepth);
    }
    return fitted;
}

// Both paths return a texture holding one reference, or null with their image and raster already
// released.
EngineTexture* TextureLoadFromImageFiles(const char* name, const char* maskName) {
    if (TextureGetMipmapping()) {
        return LoadWithMipLevels(name, maskName);
    }
    return LoadWithoutMipLevels(name, maskName);
}

// Returns the raster once its levels are written, or null on failure. A null `image` means level 0
// is read back from the raster. A given image stays the caller's: a 32-bit one is used directly,
// another depth is expanded into a private copy.
EngineRaster* TextureBuildMipLevels(EngineRaster* raster, EngineImage* image) {
    EngineImage* level0 = nullptr;
    if (!image) {
        level0 = NewImage(raster->width, raster->height, 32);
        if (level0 && !ImageCopyFromRaster(level0, raster)) {
            ImageDestroy(level0);
            level0 = nullptr;
        }
    } else if (image->depth == 32) {
        level0 = image;
    } else {
        level0 = ExpandTo32(image);
    }
    if (!level0) {
        return nullptr;
    }
    const std::uint8_t savedFormat = raster->format;
    // With the automatic bit set, unlocking the raster makes the lower levels from level 0. The
    // bit is therefore off while this function locks and writes levels itself, and every exit from
    // here on must restore the saved byte.
    raster->format = static_cast<std::uint8_t>(raster->format & ~kAutoMipmapByteBit);
    const std::int32_t count = RasterCountMipLevels(raster);
    if (count < 1 || count > kMaxLevels) {
        if (level0 != image) ImageDestroy(level0);
        raster->format = savedFormat;
        return nullptr;
    }
    EngineImage* images[kMaxLevels] = {};
    images[0] = level0;
    for (std::int32_t i = 1; i < count; ++i) {
        if (RasterLock(raster, static_cast<std::uint8_t>(i), kRasterLockRead)) {
            const std::int32_t width = raster->width;
            const std::int32_t height = raster->height;
            RasterUnlock(raster);
            // Each level is made from the one above it rather than from level 0, so for a 64x64
            // raster the 16x16 level comes from the 32x32 one. The order of the loop matters for
            // that reason.
            images[i] = ImageResample(images[i - 1], width, height);
        }
        // Catches both a failed lock and a failed resample. Passing `image` as the one to keep
        // spares the caller's image, while a private level 0 copy is destroyed with the rest.
        if (!images[i]) {
            DestroyImages(images, 0, i, image);
            raster->format = savedFormat;
            return nullptr;
        }
    }
    const bool written = WriteLevels(raster, images, count, image);
    raster->format = savedFormat;
    return written ? raster : nullptr;
}

}  // namespace varnok::engine
