#pragma once
// Textures and texture dictionaries.
//
// An `EngineTexture` is a named, reference-counted wrapper around a raster
// with a filter and addressing word; an `EngineTextureDictionary` is a named
// collection of textures. Models and fonts refer to textures by name: a
// lookup first searches the dictionaries (the find callback) and otherwise
// creates the texture through the load callback (by default from image
// files), adding a newly loaded texture to the current dictionary. Names are
// compared ignoring the case of the ASCII letters A-Z only.
//
// The texture module (id 0x408) owns the texture and dictionary free lists,
// the list of every dictionary (newest first), the current dictionary, the
// callbacks and the two mipmap switches the image-file loader reads.
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineRaster;
struct EngineImage;
struct EngineStream;
struct EngineTextureDictionary;

struct EngineTextureLink {
    EngineTextureLink* next;
    EngineTextureLink* prev;
};

inline constexpr std::int32_t kTextureNameBytes = 32;

struct EngineTexture {
    EngineRaster* raster;                 // may be null
    EngineTextureDictionary* dictionary;  // null when in none
    EngineTextureLink dictionaryLink;     // in the dictionary's texture list
    char name[kTextureNameBytes];         // terminated, at most 31 characters
    char maskName[kTextureNameBytes];     // empty without a mask
    std::uint32_t filterAddressing;       // filter bits 0-7, U 8-11, V 12-15
    std::int32_t referenceCount;          // 1 at creation
};

struct EngineTextureDictionary {
    std::uint8_t type;  // 6
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* parent;                  // null
    EngineTextureLink textures;    // circular, newest first
    EngineTextureLink engineLink;  // in the engine's dictionary list
};

inline constexpr std::uint8_t kTextureDictionaryObjectType = 6;

// Filter modes (bits 0-7 of the filter and addressing word).
inline constexpr std::uint32_t kTextureFilterNone = 0;
inline constexpr std::uint32_t kTextureFilterNearest = 1;
inline constexpr std::uint32_t kTextureFilterLinear = 2;
inline constexpr std::uint32_t kTextureFilterMipNearest = 3;
inline constexpr std::uint32_t kTextureFilterMipLinear = 4;
inline constexpr std::uint32_t kTextureFilterLinearMipNearest = 5;
inline constexpr std::uint32_t kTextureFilterLinearMipLinear = 6;
// Addressing modes (bits 8-11 U, 12-15 V).
inline constexpr std::uint32_t kTextureAddressWrap = 1;
inline constexpr std::uint32_t kTextureAddressMirror = 2;
inline constexpr std::uint32_t kTextureAddressClamp = 3;
inline constexpr std::uint32_t kTextureAddressBorder = 4;
// A new texture: nearest filtering, wrap in U and V.
inline constexpr std::uint32_t kTextureDefaultFilterAddressing = 0x1101;

inline std::uint32_t TextureFilterMode(std::uint32_t word) {
    return word & 0xFF;
}
inline std::uint32_t TextureAddressU(std::uint32_t word) {
    return (word >> 8) & 0x0F;
}
inline std::uint32_t TextureAddressV(std::uint32_t word) {
    return (word >> 12) & 0x0F;
}
// Filter modes 3 to 6 use mip levels.
inline bool TextureFilterIsMipmapped(std::uint32_t word) {
    const std::uint32_t mode = TextureFilterMode(word);
    return mode >= kTextureFilterMipNearest && mode <= kTextureFilterLinearMipLinear;
}

// Callback signatures.
using TextureFindCallback = EngineTexture* (*)(const char* name);
using TextureLoadCallback = EngineTexture* (*)(const char* name, const char* maskName);
using TextureMipLevelNameCallback = void (*)(char* nameBuffer, char* maskBuffer, std::uint8_t level,
                                             std::uint32_t formatWord);
using TextureMipLevelGenerateCallback = EngineRaster* (*)(EngineRaster* raster, EngineImage* image);

extern EnginePluginRegistry g_textureRegistry;
extern EnginePluginRegistry g_textureDictionaryRegistry;

// A texture with one reference, word 0x1101 and empty names; null when the
// module is closed or out of memory.
EngineTexture* TextureCreate(EngineRaster* raster);
// Drops one reference; the last destroys the texture and its raster. Returns 1.
std::int32_t TextureDestroy(EngineTexture* texture);
// Keep at most 31 characters; a longer text records 0x8000001E and is cut.
EngineTexture* TextureSetName(EngineTexture* texture, const char* text);
EngineTexture* TextureSetMaskName(EngineTexture* texture, const char* text);
// Null clears the raster; otherwise the device stores it.
EngineTexture* TextureSetRaster(EngineTexture* texture, EngineRaster* raster);
EngineTexture* TextureAddReference(EngineTexture* texture);

EngineTextureDictionary* TextureDictionaryCreate();
// Releases one reference of every texture; textures still referenced leave
// the dictionary alive. Returns 1.
std::int32_t TextureDictionaryDestroy(EngineTextureDictionary* dictionary);
// Moves the texture from its previous dictionary, if any, to the front of this one.
EngineTexture* TextureDictionaryAddTexture(EngineTextureDictionary* dictionary, EngineTexture* texture);
EngineTexture* TextureRemoveFromDictionary(EngineTexture* texture);
// First match, newest first; no reference is added.
EngineTexture* TextureDictionaryFindByName(EngineTextureDictionary* dictionary, const char* name);
// Calls `callback` for each texture, newest first, while it answers non-zero;
// the next link is taken before each call, so the callback may remove the texture.
using TextureCallback = std::int32_t (*)(EngineTexture* texture, void* data);
std::int32_t TextureDictionaryCount(const EngineTextureDictionary* dictionary);

EngineTextureDictionary* SetCurrentTextureDictionary(EngineTextureDictionary* dictionary);
EngineTextureDictionary* GetCurrentTextureDictionary();

// The default find callback: the current dictionary only when one is set,
// else every dictionary newest first.
EngineTexture* TextureFindInDictionaries(const char* name);
// Found: one more reference. Else loaded (error 22 with the name and the
// mask name, "(null)" for none, when that fails) and moved into the current
// dictionary when one is set.
EngineTexture* TextureFindOrLoad(const char* name, const char* maskName);

std::int32_t TextureSetLoadCallback(TextureLoadCallback callback);
TextureLoadCallback TextureGetLoadCallback();
std::int32_t TextureSetMipmapping(std::int32_t flag);
std::int32_t TextureGetMipmapping();
std::int32_t TextureSetAutoMipmapping(std::int32_t flag);
std::int32_t TextureGetAutoMipmapping();
TextureMipLevelNameCallback TextureGetMipLevelNameCallback();
// True when the mip-level generation callback succeeded for the raster.
bool TextureGenerateMipLevels(EngineRaster* raster, EngineImage* image);

// The texture chunk (type 6): a 4-byte struct (the word's low 16 bits, bit
// 16 set when the raster lacks automatic mip levels), the name and mask
// strings, the extension chunk.
inline constexpr std::uint32_t kChunkTexture = 6;
// Strings of a texture chunk are read into buffers of this many bytes.
inline constexpr std::uint32_t kTextureStreamNameBytes = 128;
inline constexpr std::uint32_t kTextureStructNoAutoMipmap = 0x10000;
// Bytes of the chunk after its own header.
std::int32_t TextureStreamGetSize(const EngineTexture* texture);
EngineTexture* TextureStreamWrite(const EngineTexture* texture, EngineStream* stream);
// At the body of a texture chunk: finds or loads the named texture.
EngineTexture* TextureReadFromStream(EngineStream* stream);
// Reads the struct word and the two strings of a texture chunk body without
// loading anything (V addressing takes U when its nibble is 0). The buffers
// hold kTextureStreamNameBytes bytes; longer strings are cut. 0 on failure
// (error 0x80000004 for a bad library stamp, 0x8000001A for a short struct).
std::int32_t TextureReadStreamHeader(EngineStream* stream, std::uint32_t* word, char* name, char* maskName);

// The texture module (id 0x408) and its block in the engine instance.
inline constexpr std::int32_t kTextureModuleId = 0x408;
struct EngineFreeList;
struct TextureModuleBlock {
    EngineTextureLink dictionaries;  // newest first
    EngineFreeList* textureFreeList;
    EngineFreeList* dictionaryFreeList;
    EngineTextureDictionary* current;
    TextureLoadCallback load;
    TextureFindCallback find;
    std::int32_t mipmapping;
    std::int32_t autoMipmapping;
    TextureMipLevelGenerateCallback generateMipLevels;
    TextureMipLevelNameCallback mipLevelName;
    EngineTextureDictionary* defaultDictionary;
};
void* TextureModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* TextureModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_textureModuleOffset;

}  // namespace varnok::engine
