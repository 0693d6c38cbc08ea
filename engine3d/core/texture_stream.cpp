// The texture chunk: a texture stored by name in model files. Reading finds
// the named texture or loads it; only a texture that was just loaded takes
// the stored filter word and extension data.
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {

namespace {

// The struct chunk holds a single 32-bit word, built by StructWord.
constexpr std::uint32_t kStructBytes = 4;

// Packs the low 16 bits of the filter word with one flag that is set when the raster exists and
// does not generate its own mip levels. A texture without a raster leaves the flag clear, which
// the reader takes as automatic mip levels if the filter is a mipmapped one.
std::uint32_t StructWord(const EngineTexture* texture) {
    std::uint32_t word = texture->filterAddressing & 0xFFFF;
    if (texture->raster && !(RasterFormatWord(texture->raster) & kRasterFormatAutoMipmap)) {
        word |= kTextureStructNoAutoMipmap;
    }
    return word;
}

}  // namespace

// TextureStreamWrite stores this value as the length of the texture chunk, so a change to what is
// written there needs the same change here.
std::int32_t TextureStreamGetSize(const EngineTexture* texture) {
    return static_cast<std::int32_t>(4 * kChunkHeaderBytes + kStructBytes +
                                     StreamGetStringSize(texture->name) +
                                     StreamGetStringSize(texture->maskName)) +
           PluginRegistryGetExtensionsSize(&g_textureRegistry, texture);
}

// The pieces go out in the order the reader expects them: struct word, name, mask name,
// extensions. The first failed write ends the chain, and whatever was already written stays in the
// stream.
EngineTexture* TextureStreamWrite(const EngineTexture* texture, EngineStream* stream) {
    const std::uint32_t word = StructWord(texture);
    const auto size = static_cast<std::uint32_t>(TextureStreamGetSize(texture));
    if (!StreamWriteChunkHeader(stream, kChunkTexture, size, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kStructBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteInt32s(stream, &word, kStructBytes) || !StreamWriteString(texture->name, stream) ||
        !StreamWriteString(texture->maskName, stream) ||
        !PluginRegistryWriteExtensions(&g_textureRegistry, stream, texture)) {
        return nullptr;
    }
    return const_cast<EngineTexture*>(texture);
}

std::int32_t TextureReadStreamHeader(EngineStream* stream, std::uint32_t* word, char* name, char* maskName) {
    std::uint32_t length = 0;
    // An unreadable library stamp records 0x80000004 in the search.
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return 0;
    }
    // A longer struct is accepted and its tail skipped, while a shorter one cannot supply the word
    // and is an error.
    if (length < kStructBytes) {
        EngineRaiseError(kEngineCorePluginId, kErrRead);
        return 0;
    }
    std::uint32_t value = 0;
    if (!StreamReadWords(stream, &value, kStructBytes) ||
        (length > kStructBytes && !StreamSkip(stream, length - kStructBytes))) {
        return 0;
    }
    // A zero V address mode takes over the U mode: U 3 with V 0 ORs in 0x3000.
    if (TextureAddressV(value) == 0) {
        value |= TextureAddressU(value) << 12;
    }
    if (!StreamReadString(name, kTextureStreamNameBytes, stream) ||
        !StreamReadString(maskName, kTextureStreamNameBytes, stream)) {
        return 0;
    }
    *word = value;
    return 1;
}

EngineTexture* TextureReadFromStream(EngineStream* stream) {
    std::uint32_t word = 0;
    char name[kTextureStreamNameBytes];
    char maskName[kTextureStreamNameBytes];
    if (!TextureReadStreamHeader(stream, &word, name, maskName)) {
        return nullptr;
    }
    // The load below depends on the module-wide mipmapping settings, so they are set from the
    // stored word for this one call and put back straight after it, even when it returns null.
    const std::int32_t savedMipmapping = TextureGetMipmapping();
    const std::int32_t savedAutoMipmapping = TextureGetAutoMipmapping();
    if (TextureFilterIsMipmapped(word)) {
        TextureSetMipmapping(1);
        TextureSetAutoMipmapping((word & kTextureStructNoAutoMipmap) ? 0 : 1);
    } else {
        TextureSetMipmapping(0);
        TextureSetAutoMipmapping(0);
    }
    EngineTexture* texture = TextureFindOrLoad(name, maskName);
    TextureSetMipmapping(savedMipmapping);
    TextureSetAutoMipmapping(savedAutoMipmapping);

    // A count of 1 is taken to mean a texture just loaded. Others are already shared, so their
    // filter word and extension data stay as they are.
    if (texture && texture->referenceCount == 1) {
        texture->filterAddressing = word & 0xFFFF;
        if (!PluginRegistryReadExtensions(&g_textureRegistry, stream, texture)) {
            // The texture was made for this chunk alone: it goes with the failed read.
            TextureDestroy(texture);
            return nullptr;
        }
        return texture;
    }
    // The extension data is passed over even when no texture was obtained, so the stream ends up
    // behind this chunk.
    if (!PluginRegistrySkipExtensions(&g_textureRegistry, stream)) {
        if (texture) {
            TextureDestroy(texture);
        }
        return nullptr;
    }
    return texture;
}

}  // namespace varnok::engine
