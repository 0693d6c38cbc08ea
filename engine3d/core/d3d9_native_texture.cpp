// Native textures of the Direct3D 9 driver: writing a texture's raster
// level by level as the device holds it, and reading it back into a raster
// made with the same format, size and levels.
#include "engine3d/core/d3d9_native_texture.h"

#include <cstring>
#include <string>

#include "base/byte_io.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// Saves a texture's raster to a stream in the device's own layout and rebuilds it from there. The
// size, write and read functions are installed as driver standard functions and share
// ForEachLevel, so all three walk faces and levels in the same order. Writing measures first,
// because the chunk header with its length goes ahead of the data, then sends header, description,
// palette and levels. Reading parses the same fields, makes a raster from the description and
// fills it only if it matches what was stored. When a read fails, that raster is destroyed and the
// caller's texture pointer stays null.
constexpr std::uint32_t kStandardNativeGetSize = 25;
constexpr std::uint32_t kStandardNativeRead = 26;
constexpr std::uint32_t kStandardNativeWrite = 27;
constexpr std::uint32_t kNoRasterSize = kChunkHeaderBytes + kNativeHeaderBytes;
constexpr std::uint32_t kWritePiece = 1024;
// The raster keeps bits 8 to 15 of the format word in its one-byte format field, so the flag is
// shifted down by 8 to be cleared there during a read.
constexpr std::uint8_t kAutoMipmapByteBit = static_cast<std::uint8_t>(kRasterFormatAutoMipmap >> 8);

void RaiseBadData() {
    EngineRaiseError(kEngineCorePluginId, kErrRead);
}

// The stream holds no palette length, so size count, writer and reader must all take it from here.
// 128 bytes are 32 four-byte entries and 1024 bytes are 256.
std::uint32_t PaletteBytes(std::uint32_t word) {
    if (word & kRasterFormatPal4) return 128;
    if (word & kRasterFormatPal8) return 1024;
    return 0;
}

// The low four bits of textureFlags mark mip levels made by the device; RasterIsCompressed tests
// the next four bits of the same field.
bool DeviceMakesLevels(EngineRaster* raster) {
    D3D9RasterExt* ext = D3D9RasterExtOf(raster);
    return ext && (ext->textureFlags & 0x0F) != 0;
}

std::int32_t FaceCount(EngineRaster* raster) {
    return RasterIsCubeMap(raster) ? 6 : 1;
}

// With device-made levels only level 0 is stored, because the device derives the others from it. A
// count of zero or less gives 0, and the walk then visits no level.
std::int32_t StoredLevels(EngineRaster* raster) {
    if (DeviceMakesLevels(raster)) return 1;
    const std::int32_t levels = RasterCountMipLevels(raster);
    return levels > 0 ? levels : 0;
}

// Bytes of the locked level: pitch x rows (rows of 4 x 4 blocks when compressed).
std::uint32_t LockedLevelBytes(EngineRaster* raster) {
    // Call this only while the level is locked: the lock sets stride to the pitch and height to
    // the level's own height, and unlocking puts stride back to 0. A compressed level 10 rows high
    // has (10 + 3) / 4 = 3 block rows, and one 2 rows high still has 1.
    const std::int32_t rows = RasterIsCompressed(raster) ? (raster->height + 3) / 4 : raster->height;
    return static_cast<std::uint32_t>(raster->stride) * static_cast<std::uint32_t>(rows > 0 ? rows : 1);
}

// Calls visit(face, level, locked bytes) for every stored level, locked with `mode`.
template <typename Visit>
bool ForEachLevel(EngineRaster* raster, std::int32_t mode, Visit visit) {
    const std::int32_t levels = StoredLevels(raster);
    for (std::int32_t face = 0; face < FaceCount(raster); ++face) {
        // The selected face decides which surface the next lock takes, so it has to be set before
        // the face's levels are visited.
        if (RasterIsCubeMap(raster) && !D3D9RasterSetCubeFace(raster, static_cast<std::uint32_t>(face))) {
            return false;
        }
        for (std::int32_t level = 0; level < levels; ++level) {
            std::uint8_t* pixels = RasterLock(raster, static_cast<std::uint8_t>(level), mode);
            if (!pixels) return false;
            const bool ok = visit(pixels, LockedLevelBytes(raster));
            // Unlocking comes before the result is tested, so a visit that fails does not leave
            // the level locked.
            RasterUnlock(raster);
            if (!ok) return false;
        }
    }
    // After a full walk the cube map is back on face 0, so later locks do not land on the last
    // face visited.
    if (RasterIsCubeMap(raster)) D3D9RasterSetCubeFace(raster, 0);
    return true;
}

// What the 16-byte raster description holds.
struct NativeDescription {
    std::uint32_t formatWord;
    std::uint32_t d3dFormat;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t depth;
    std::uint8_t levels;
    std::uint8_t type;
    std::uint8_t flags;
};

NativeDescription Describe(EngineRaster* raster) {
    D3D9RasterExt* ext = D3D9RasterExtOf(raster);
    NativeDescription d{};
    d.formatWord = static_cast<std::uint32_t>(raster->format) << 8;
    d.d3dFormat = ext ? static_cast<std::uint32_t>(ext->format) : 0;
    d.width = static_cast<std::uint16_t>(raster->width);
    d.height = static_cast<std::uint16_t>(raster->height);
    d.depth = static_cast<std::uint8_t>(raster->depth);
    const std::int32_t levels = RasterCountMipLevels(raster);
    // At least 1 is written, because the reader rejects a description with 0 levels.
    d.levels = static_cast<std::uint8_t>(levels > 0 ? levels : 1);
    d.type = raster->type;
    d.flags = static_cast<std::uint8_t>((TextureRasterHasAlpha(raster) ? kNativeHasAlpha : 0) |
                                        (RasterIsCubeMap(raster) ? kNativeCubeMap : 0) |
                                        (DeviceMakesLevels(raster) ? kNativeDeviceMipmaps : 0) |
                                        (RasterIsCompressed(raster) ? kNativeCompressed : 0));
    return d;
}

// The raster the description asks for, or null.
EngineRaster* CreateStoredRaster(const NativeDescription& d) {
    const std::uint32_t type = d.type & kRasterTypeMask;
    const auto format = static_cast<D3DFORMAT>(d.d3dFormat);
    if (d.flags & kNativeCubeMap) {
        if (d.flags & kNativeCompressed) {
            // Compressed cube maps have no raster of this driver.
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return nullptr;
        }
        if (d.levels > 1 && !(GetD3D9DeviceCaps()->TextureCaps &
                              (D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2))) {
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return nullptr;
        }
        return CreateCubeRasterD3D9(d.width, type | d.formatWord);
    }
    // A format word with bits besides the two mipmap flags names an engine format, which is all
    // RasterCreate needs. Compressed textures, and words holding nothing but those flags, are made
    // from the stored Direct3D format instead.
    if (!(d.flags & kNativeCompressed) && (d.formatWord & ~(kRasterFormatMipmap | kRasterFormatAutoMipmap))) {
        return RasterCreate(d.width, d.height, d.depth, type | d.formatWord);
    }
    return CreateRasterForD3DFormat(d.width, d.height, format,
                                    (d.formatWord & (kRasterFormatMipmap | kRasterFormatAutoMipmap)) | type);
}

// The made raster must be what was stored: same format, size, levels and
// the device making the levels when the stored texture says it did.
bool MatchesDescription(EngineRaster* raster, const NativeDescription& d) {
    D3D9RasterExt* ext = D3D9RasterExtOf(raster);
    // Such a texture was stored with level 0 alone, so a raster whose levels the device does not
    // make would have nothing to fill the others from.
    if ((d.flags & kNativeDeviceMipmaps) && !DeviceMakesLevels(raster)) return false;
    if (!ext || (static_cast<std::uint32_t>(raster->format) << 8) != d.formatWord ||
        static_cast<std::uint32_t>(ext->format) != d.d3dFormat || raster->width != d.width ||
        raster->height != d.height) {
        return false;
    }
    // Device-made levels count as 1 here, matching StoredLevels. The count is compared only when
    // the stored flag is absent: a description without the flag and with 4 levels fails against a
    // raster whose levels the device makes.
    const std::int32_t levels = DeviceMakesLevels(raster) ? 1 : RasterCountMipLevels(raster);
    return (d.flags & kNativeDeviceMipmaps) || levels == d.levels;
}

bool ReadPalette(EngineStream* stream, EngineRaster* raster, std::uint32_t bytes) {
    if (bytes == 0) return true;
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    if (!palette) return false;
    // A 4-bit palette fills only the first 128 of these 1024 bytes, so clearing first leaves the
    // remaining entries at 0.
    std::memset(palette, 0, 1024);
    const bool ok = StreamRead(stream, palette, bytes) == bytes;
    RasterUnlockPalette(raster);
    return ok;
}

bool ReadLevels(EngineStream* stream, EngineRaster* raster, std::uint32_t* remaining) {
    return ForEachLevel(raster, kRasterLockWrite | kRasterLockNoFetch,
                        [&](std::uint8_t* pixels, std::uint32_t bytes) {
                            std::uint32_t size = 0;
                            // The four size bytes are checked against what is left of the chunk
                            // before they are consumed, and so is the level itself below, which
                            // keeps the unsigned remainder from wrapping.
                            if (*remaining < 4 || !StreamReadWords(stream, &size, 4)) return false;
                            *remaining -= 4;
                            // The stored level must fill exactly the level the device made.
                            if (size != bytes || size > *remaining) {
                                RaiseBadData();
                                return false;
                            }
                            *remaining -= size;
                            return StreamRead(stream, pixels, size) == size;
                        });
}

}  // namespace

bool RasterIsCompressed(EngineRaster* raster) {
    // The flags are read from the parent when there is one, since the device format belongs to the
    // raster that owns the texture. A null raster gives false.
    D3D9RasterExt* ext = raster ? D3D9RasterExtOf(raster->parent ? raster->parent : raster) : nullptr;
    return ext && (ext->textureFlags & 0xF0) != 0;
}

std::int32_t NativeTextureGetSize(void* sizeOut, void* textureIn, std::int32_t) {
    auto* texture = static_cast<EngineTexture*>(textureIn);
    EngineRaster* raster = texture->raster;
    std::uint32_t size = kNoRasterSize;
    if (raster) {
        size += kNativeDescriptionBytes + PaletteBytes(RasterFormatWord(raster));
        // Each level is locked only to learn its pitch and rows. A one-level 64 x 64 raster with
        // an 8-bit palette and a pitch of 64 gives 84 + 16 + 1024 + 4 + 4096 = 5224 bytes.
        ForEachLevel(raster, kRasterLockRead, [&](std::uint8_t*, std::uint32_t bytes) {
            size += 4 + bytes;
            return true;
        });
    }
    *static_cast<std::int32_t*>(sizeOut) = static_cast<std::int32_t>(size);
    return 1;
}

std::int32_t NativeTextureWrite(void* streamIn, void* textureIn, std::int32_t) {
    auto* stream = static_cast<EngineStream*>(streamIn);
    auto* texture = static_cast<EngineTexture*>(textureIn);
    EngineRaster* raster = texture->raster;
    if (!raster) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return 0;
    }
    std::int32_t size = 0;
    NativeTextureGetSize(&size, texture, 0);
    const NativeDescription d = Describe(raster);
    ByteWriter head;
    head.u32(kNativePlatformD3D9);
    head.u32(texture->filterAddressing & 0xFFFF);
    head.fixedString(texture->name, kTextureNameBytes);
    head.fixedString(texture->maskName, kTextureNameBytes);
    head.u32(d.formatWord);
    head.u32(d.d3dFormat);
    head.u16(d.width);
    head.u16(d.height);
    head.u8(d.depth);
    head.u8(d.levels);
    head.u8(d.type);
    head.u8(d.flags);
    // The measured size includes the chunk's own header, but the length field counts only what
    // follows it, so the header's bytes are taken off.
    if (!StreamWriteChunkHeader(stream, kChunkStruct, static_cast<std::uint32_t>(size) - kChunkHeaderBytes,
                                kLibraryVersion, kLibraryBuild) ||
        !StreamWrite(stream, head.data().data(), static_cast<std::uint32_t>(head.size()))) {
        return 0;
    }
    if (const std::uint32_t paletteBytes = PaletteBytes(d.formatWord)) {
        std::uint8_t* palette = RasterLockPalette(raster, kRasterLockRead);
        const bool ok = palette && StreamWrite(stream, palette, paletteBytes);
        if (palette) RasterUnlockPalette(raster);
        if (!ok) return 0;
    }
    const bool written =
        ForEachLevel(raster, kRasterLockRead, [&](std::uint8_t* pixels, std::uint32_t bytes) {
            if (!StreamWriteInt32s(stream, &bytes, 4)) return false;
            // The level goes out in pieces of at most 1024 bytes: 5000 bytes make four full pieces
            // and a last one of 904.
            for (std::uint32_t done = 0; done < bytes; done += kWritePiece) {
                const std::uint32_t piece = bytes - done < kWritePiece ? bytes - done : kWritePiece;
                if (!StreamWrite(stream, pixels + done, piece)) return false;
            }
            return true;
        });
    return written ? 1 : 0;
}

std::int32_t NativeTextureRead(void* streamIn, void* textureOut, std::int32_t) {
    auto* stream = static_cast<EngineStream*>(streamIn);
    *static_cast<EngineTexture**>(textureOut) = nullptr;
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) return 0;
    std::uint8_t head[kNativeHeaderBytes + kNativeDescriptionBytes];
    // Header and description take 72 + 16 = 88 bytes. Testing this first means the subtraction
    // that sets the remaining length cannot wrap.
    if (length < sizeof(head)) {
        RaiseBadData();
        return 0;
    }
    if (StreamRead(stream, head, sizeof(head)) != sizeof(head)) return 0;
    std::uint32_t remaining = length - static_cast<std::uint32_t>(sizeof(head));
    ByteReader reader(head, sizeof(head));
    const std::uint32_t platform = reader.u32();
    const std::uint32_t word = reader.u32();
    // 32-byte fields that need not be terminated.
    const std::string name = reader.fixedString(kTextureNameBytes);
    const std::string mask = reader.fixedString(kTextureNameBytes);
    NativeDescription d{};
    d.formatWord = reader.u32();
    d.d3dFormat = reader.u32();
    d.width = reader.u16();
    d.height = reader.u16();
    d.depth = reader.u8();
    d.levels = reader.u8();
    d.type = reader.u8();
    d.flags = reader.u8();
    // Only textures are stored this way: other raster types own other device objects.
    const std::uint8_t type = d.type & kRasterTypeMask;
    if (platform != kNativePlatformD3D9 || d.width == 0 || d.height == 0 || d.levels == 0 ||
        (type != kRasterTypeNormal && type != kRasterTypeTexture)) {
        RaiseBadData();
        return 0;
    }
    EngineRaster* raster = CreateStoredRaster(d);
    if (!raster) return 0;
    const std::uint32_t paletteBytes = PaletteBytes(d.formatWord);
    bool ok = MatchesDescription(raster, d) && paletteBytes <= remaining;
    if (ok) {
        // Writing level 0 must not make the other levels while they are read.
        const std::uint8_t savedFormat = raster->format;
        raster->format = static_cast<std::uint8_t>(raster->format & ~kAutoMipmapByteBit);
        remaining -= paletteBytes;
        ok = ReadPalette(stream, raster, paletteBytes) && ReadLevels(stream, raster, &remaining);
        // The flag comes back whether or not the read worked, and before the texture is created
        // around the raster.
        raster->format = savedFormat;
    } else {
        EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
    }
    // Until TextureCreate succeeds the raster belongs to this function, so a failed read and a
    // failed creation both end in destroying it here.
    EngineTexture* texture = ok ? TextureCreate(raster) : nullptr;
    if (!texture) {
        RasterDestroy(raster);
        return 0;
    }
    // Bytes left over after the last level are skipped, so the stream stands at the end of the
    // chunk.
    if (remaining != 0) StreamSkip(stream, remaining);
    texture->filterAddressing = word & 0xFFFF;
    TextureSetName(texture, name.c_str());
    TextureSetMaskName(texture, mask.c_str());
    *static_cast<EngineTexture**>(textureOut) = texture;
    return 1;
}

void InstallD3D9NativeTextures() {
    SetD3D9StandardFunction(kStandardNativeGetSize, NativeTextureGetSize);
    SetD3D9StandardFunction(kStandardNativeRead, NativeTextureRead);
    SetD3D9StandardFunction(kStandardNativeWrite, NativeTextureWrite);
}

}  // namespace varnok::engine
