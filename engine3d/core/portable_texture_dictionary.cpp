// Portable texture dictionaries: stored textures as image chunks, one per
// mip level, turned into rasters of the running device.
#include "engine3d/core/portable_texture_dictionary.h"

#include <cstring>
#include <string>

#include "base/byte_io.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/image_resample.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// The raster keeps its format flags in a single byte, so the flag is moved down by 8 bits to serve
// as a mask on raster->format.
constexpr std::uint8_t kAutoMipmapByteBit = static_cast<std::uint8_t>(kRasterFormatAutoMipmap >> 8);
// Both bits together ask for levels made automatically; the mipmap bit alone announces stored
// levels.
constexpr std::uint32_t kMipBits = kRasterFormatMipmap | kRasterFormatAutoMipmap;

void RaiseBadData() {
    EngineRaiseError(kPortableTexturePluginId, kErrRead);
}

// The count is checked before it is used, because ReadImages does not compare it with the size of
// the entry's image array.
bool ReadImageCount(EngineStream* stream, std::int32_t* count) {
    std::int32_t value = 0;
    if (!StreamReadWords(stream, &value, 4)) {
        return false;
    }
    if (value < 1 || value > kPortableMaxImages) {
        RaiseBadData();
        return false;
    }
    *count = value;
    return true;
}

// Needs an entry whose imageCount starts at 0 and a count already checked against
// kPortableMaxImages. On failure the images read so far stay in the entry, and
// PortableTextureReadEntry releases them.
bool ReadImages(EngineStream* stream, PortableTextureEntry* entry, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (!StreamFindChunk(stream, kChunkImageData, nullptr, nullptr)) {
            return false;
        }
        EngineImage* image = ImageStreamRead(stream);
        if (!image) {
            return false;
        }
        // The image is counted as soon as it exists, so the entry owns it whatever happens next.
        entry->images[entry->imageCount++] = image;
        // The flag marks pixels that are already corrected; correcting them a second time would
        // change the colours again.
        if (!(image->flags & kImageGammaCorrected)) {
            ImageApplyGammaCorrection(image);
        }
    }
    return true;
}

// The 72-byte header of the header layout: names of 32 bytes need not be
// terminated, so each is read up to its first zero within its field.
bool ReadHeader(EngineStream* stream, PortableTextureEntry* entry, std::int32_t* count) {
    // The fields take 32 + 32 + 4 + 4 = 72 bytes. The image count comes after the names here,
    // whereas the chunk layout starts with it.
    std::uint8_t header[kPortableHeaderBytes];
    if (StreamRead(stream, header, kPortableHeaderBytes) != kPortableHeaderBytes) {
        return false;
    }
    ByteReader reader(header, sizeof(header));
    const std::string name = reader.fixedString(kTextureNameBytes);
    const std::string mask = reader.fixedString(kTextureNameBytes);
    const std::int32_t stored = reader.i32();
    entry->word = reader.u32();
    StringCopyBounded(entry->name, sizeof(entry->name), name.c_str());
    StringCopyBounded(entry->maskName, sizeof(entry->maskName), mask.c_str());
    // The same range as in ReadImageCount, needed here because this layout gets its count from the
    // header. No image has been read yet when it fails.
    if (stored < 1 || stored > kPortableMaxImages) {
        RaiseBadData();
        return false;
    }
    *count = stored;
    return true;
}

// The header layout's addressing: each axis falls back on the other, then on wrap.
std::uint32_t HeaderLayoutWord(std::uint32_t stored) {
    const std::uint32_t u = TextureAddressU(stored);
    const std::uint32_t v = TextureAddressV(stored);
    // An address of 0 counts as not set. With U 0 and V 3 both axes become 3 and the addressing
    // bits are 0x3300; with both 0 they both become wrap. The filter is carried over unchanged.
    const std::uint32_t finalU = u ? u : (v ? v : kTextureAddressWrap);
    const std::uint32_t finalV = v ? v : (u ? u : kTextureAddressWrap);
    return TextureFilterMode(stored) | finalU << 8 | finalV << 12;
}

// When the device changed the size, an 8-bit raster becomes true colour (the
// palette cannot be resampled) and each level's image is resampled.
EngineRaster* FitImagesToRaster(EngineRaster* raster, PortableTextureEntry* entry, std::uint32_t word) {
    // The size of level 0 decides for the whole chain: if it equals the raster's, the images are
    // used as they are.
    const EngineImage* first = entry->images[0];
    if (raster->width == first->width && raster->height == first->height) {
        return raster;
    }
    if (raster->depth == 8) {
        // The size is saved before the raster is destroyed, so the replacement is asked for with
        // the dimensions the device chose and not with those of the image.
        const std::int32_t width = raster->width;
        const std::int32_t height = raster->height;
        RasterDestroy(raster);
        raster = RasterCreate(width, height, 32, (word & (kMipBits | kRasterTypeMask)) | kRasterFormat8888);
        // If no 32-bit raster can be had, a 16-bit one is tried. When both fail the old raster is
        // already gone, so null leaves the caller nothing to destroy.
        if (!raster) {
            raster = RasterCreate(width, height, 16, word | kRasterFormat1555);
        }
        if (!raster) {
            return nullptr;
        }
    }
    const std::int32_t levels = RasterCountMipLevels(raster);
    // Raster and entry may differ in their number of levels. With 4 raster levels and 6 images
    // only the first 4 are resampled; the other two stay as they are until the entry is released,
    // and FillLevels uses the same limit.
    const std::int32_t fitted = levels < entry->imageCount ? levels : entry->imageCount;
    std::int32_t width = raster->width;
    std::int32_t height = raster->height;
    for (std::int32_t i = 0; i < fitted; ++i) {
        // The new image is made before the old one is destroyed, so on failure each slot still
        // holds a valid image for the caller to release. The raster is destroyed here because the
        // caller gets only null back.
        EngineImage* resampled = ImageResample(entry->images[i], width, height);
        if (!resampled) {
            RasterDestroy(raster);
            return nullptr;
        }
        ImageDestroy(entry->images[i]);
        entry->images[i] = resampled;
        // Each side halves and stops at 1, so a 64 x 16 raster takes images of 64 x 16, 32 x 8, 16
        // x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return raster;
}

// Copies one image into each raster level, locking the levels one at a time. It expects images
// that already have the sizes of their levels, which is why FitImagesToRaster runs first. On false
// the raster may be partly filled, and the caller destroys it.
bool FillLevels(EngineRaster* raster, PortableTextureEntry* entry) {
    const std::int32_t levels = RasterCountMipLevels(raster);
    if (levels < 1) {
        return false;
    }
    const std::int32_t count = levels < entry->imageCount ? levels : entry->imageCount;
    const std::uint8_t savedFormat = raster->format;
    // With stored levels the automatic flag is taken off while they are copied, so the raster is
    // not treated as one that makes its own levels during the locks. A single image leaves the
    // flag alone.
    if (entry->imageCount > 1) {
        raster->format = static_cast<std::uint8_t>(raster->format & ~kAutoMipmapByteBit);
    }
    bool ok = true;
    for (std::int32_t j = 0; ok && j < count; ++j) {
        ok = RasterLock(raster, static_cast<std::uint8_t>(j), kRasterLockWrite | kRasterLockNoFetch) !=
             nullptr;
        // The unlock is paired with a successful lock and also happens when the copy fails.
        if (ok) {
            ok = RasterCopyFromImage(raster, entry->images[j]) != nullptr;
            RasterUnlock(raster);
        }
    }
    // A failure ends the loop through ok and not by an early return, so the saved format is put
    // back in that case too.
    raster->format = savedFormat;
    return ok;
}

// One texture of the chunk layout, added to `dictionary`; null on failure
// with nothing kept.
EngineTexture* ReadChunkLayoutTexture(EngineStream* stream, EngineTextureDictionary* dictionary) {
    PortableTextureEntry entry{};
    if (!PortableTextureReadEntry(stream, kPortableChunkLayout, &entry)) {
        return nullptr;
    }
    EngineTexture* texture = TextureCreate(nullptr);
    if (!texture) {
        // The images still belong to the entry at this point. Later failures need no such call,
        // because PortableTextureBuildRaster releases them whether it succeeds or not.
        PortableTextureReleaseEntry(&entry);
        return nullptr;
    }
    TextureSetName(texture, entry.name);
    TextureSetMaskName(texture, entry.maskName);
    // Only the low 16 bits are kept, which hold the filter and the two addressing values.
    texture->filterAddressing = entry.word & 0xFFFF;
    EngineRaster* raster = PortableTextureBuildRaster(&entry);
    if (!raster) {
        TextureDestroy(texture);
        return nullptr;
    }
    // Until it is attached the raster has no other owner, so this failure has to destroy both
    // objects.
    if (!TextureSetRaster(texture, raster)) {
        RasterDestroy(raster);
        TextureDestroy(texture);
        return nullptr;
    }
    // The stream was left just before the extension chunk. It is read after the raster is
    // attached, so the plug-in routines get a texture that is already complete.
    if (!PluginRegistryReadExtensions(&g_textureRegistry, stream, texture)) {
        TextureDestroy(texture);
        return nullptr;
    }
    return TextureDictionaryAddTexture(dictionary, texture);
}

// Builds the raster first and creates the texture around it. This layout has no extension chunk,
// so no plug-in data is read.
EngineTexture* ReadHeaderLayoutTexture(EngineStream* stream, EngineTextureDictionary* dictionary) {
    PortableTextureEntry entry{};
    if (!PortableTextureReadEntry(stream, kPortableHeaderLayout, &entry)) {
        return nullptr;
    }
    const std::uint32_t word = HeaderLayoutWord(entry.word);
    // The resolved word replaces the stored one before the raster is built, so raster and texture
    // work from the same filter value.
    entry.word = word;
    const std::string name = entry.name;
    const std::string mask = entry.maskName;
    EngineRaster* raster = PortableTextureBuildRaster(&entry);
    if (!raster) {
        return nullptr;
    }
    EngineTexture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return nullptr;
    }
    TextureSetName(texture, name.c_str());
    TextureSetMaskName(texture, mask.c_str());
    texture->filterAddressing = word;
    return TextureDictionaryAddTexture(dictionary, texture);
}

}  // namespace

// Each && chain follows the order of the data in the stream and stops at the first failure. A
// layout value other than 0 is read as the chunk layout.
std::int32_t PortableTextureReadEntry(EngineStream* stream, std::uint16_t layout,
                                      PortableTextureEntry* entry) {
    *entry = PortableTextureEntry{};
    std::int32_t count = 0;
    bool ok;
    if (layout == kPortableHeaderLayout) {
        ok = ReadHeader(stream, entry, &count) && ReadImages(stream, entry, count);
    } else {
        ok = ReadImageCount(stream, &count) && ReadImages(stream, entry, count) &&
             StreamFindChunk(stream, kChunkTexture, nullptr, nullptr) &&
             TextureReadStreamHeader(stream, &entry->word, entry->name, entry->maskName);
    }
    // Both layouts fail through this one place, which releases the images read before the failure,
    // so callers have nothing to clean up.
    if (!ok) {
        PortableTextureReleaseEntry(entry);
        return 0;
    }
    return 1;
}

// Clears the slots and the count as it goes, so releasing the same entry again does nothing.
void PortableTextureReleaseEntry(PortableTextureEntry* entry) {
    for (std::int32_t i = 0; i < entry->imageCount; ++i) {
        if (entry->images[i]) {
            ImageDestroy(entry->images[i]);
        }
        entry->images[i] = nullptr;
    }
    entry->imageCount = 0;
}

// Chooses the mip flags, lets level 0 determine the raster format, then creates, fits and fills
// the raster. Null when one of these steps fails; the entry is empty afterwards in either case, so
// it cannot be used for a second raster.
EngineRaster* PortableTextureBuildRaster(PortableTextureEntry* entry) {
    std::uint32_t word = kRasterTypeTexture;
    if (entry->imageCount > 1) {
        word |= kRasterFormatMipmap;
    } else if (const std::uint32_t filter = TextureFilterMode(entry->word);
               filter != kTextureFilterNearest && filter != kTextureFilterLinear) {
        // A filter other than nearest and linear needs smaller levels, but a single image supplies
        // only level 0, so the raster is asked to make the rest.
        word |= kMipBits;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint32_t format = 0;
    EngineRaster* raster = nullptr;
    // The count is tested first, so an entry without images gives null and images[0] is not looked
    // at.
    if (entry->imageCount >= 1 &&
        ImageFindRasterFormat(entry->images[0], word, &width, &height, &depth, &format)) {
        raster = RasterCreate(width, height, depth, word | format);
    }
    if (raster) {
        // The result must replace the pointer: the raster passed in may have been destroyed and
        // exchanged for another, or for null.
        raster = FitImagesToRaster(raster, entry, word);
    }
    if (raster && !FillLevels(raster, entry)) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    PortableTextureReleaseEntry(entry);
    return raster;
}

// Reads the 4-byte head and then that many textures. A count of 0 gives an empty dictionary, while
// one failed texture gives up the whole dictionary.
EngineTextureDictionary* PortableTextureDictionaryRead(EngineStream* stream) {
    std::uint8_t head[4];
    if (StreamRead(stream, head, 4) != 4) {
        return nullptr;
    }
    ByteReader reader(head, sizeof(head));
    const std::uint16_t count = reader.u16();
    const std::uint16_t layout = reader.u16();
    // Remembered before the new dictionary is made, because both exits after the loop's start put
    // it back.
    EngineTextureDictionary* previous = GetCurrentTextureDictionary();
    EngineTextureDictionary* dictionary = TextureDictionaryCreate();
    if (!dictionary) {
        EngineRaiseError(kPortableTexturePluginId, kErrOutOfMemory);
        return nullptr;
    }
    if (layout != kPortableHeaderLayout) {
        SetCurrentTextureDictionary(dictionary);
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        EngineTexture* texture = layout == kPortableHeaderLayout ? ReadHeaderLayoutTexture(stream, dictionary)
                                                                 : ReadChunkLayoutTexture(stream, dictionary);
        if (!texture) {
            // The previous dictionary is made current again before the new one is destroyed, so
            // the current one is not left pointing at freed memory.
            SetCurrentTextureDictionary(previous);
            TextureDictionaryDestroy(dictionary);  // with the textures read so far
            return nullptr;
        }
    }
    SetCurrentTextureDictionary(previous);
    return dictionary;
}

// The bytes PortableTextureWrite produces for one texture: 4 for the image count, then a chunk
// header for the texture and for each image. Two images of 100 and 40 bytes with a texture of 60
// give 204 plus three headers.
std::uint32_t PortableTextureGetSize(EngineImage* const* images, std::int32_t count,
                                     const EngineTexture* texture) {
    std::uint32_t bytes = 4 + kChunkHeaderBytes + static_cast<std::uint32_t>(TextureStreamGetSize(texture));
    for (std::int32_t i = 0; i < count; ++i) {
        bytes += kChunkHeaderBytes + ImageStreamGetSize(images[i]);
    }
    return bytes;
}

EngineStream* PortableTextureDictionaryWriteHead(EngineStream* stream, std::uint16_t count,
                                                 std::uint32_t texturesBytes) {
    ByteWriter head;
    head.u16(count);
    head.u16(kPortableChunkLayout);
    // The length covers the 4 bytes of count and layout as well as the textures, but not this
    // header. It is written first, so the caller must have added up the texture sizes beforehand.
    if (!StreamWriteChunkHeader(stream, kChunkTextureDictionary, 4 + texturesBytes, kLibraryVersion,
                                kLibraryBuild)) {
        return nullptr;
    }
    return StreamWrite(stream, head.data().data(), static_cast<std::uint32_t>(head.size()));
}

EngineStream* PortableTextureWrite(EngineStream* stream, EngineImage* const* images, std::int32_t count,
                                   const EngineTexture* texture) {
    // Checked before the first write, so a bad count leaves the stream untouched. The limits are
    // those the reader enforces.
    if (count < 1 || count > kPortableMaxImages) {
        EngineRaiseError(kPortableTexturePluginId, kErrInvalidArgument);
        return nullptr;
    }
    if (!StreamWriteInt32s(stream, &count, 4)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ImageStreamWrite(images[i], stream)) {
            return nullptr;
        }
    }
    // The texture chunk goes last because PortableTextureReadEntry looks for it after the images.
    return TextureStreamWrite(texture, stream) ? stream : nullptr;
}

}  // namespace varnok::engine
