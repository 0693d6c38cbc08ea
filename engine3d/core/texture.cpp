// Textures and texture dictionaries: records, reference counts, names,
// dictionary lists, lookups and the texture module.
#include "engine3d/core/texture.h"

#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture_image_load.h"

namespace varnok::engine {

// Manages reference-counted textures and the dictionaries that group them, with records taken from
// two free lists owned by the texture module. Links embedded in the records form circular lists:
// each dictionary heads a list of its textures, and the module block heads a list of dictionaries.
// TextureFindOrLoad asks the block's find callback first, then its load callback, and files a
// loaded texture in the current dictionary. Outside module open and close, the block is reached
// through Block, which gives null while the module is closed, so creation and module-wide lookup
// fail then.
EnginePluginRegistry g_textureRegistry = MakePluginRegistry(sizeof(EngineTexture));
EnginePluginRegistry g_textureDictionaryRegistry = MakePluginRegistry(sizeof(EngineTextureDictionary));
std::int32_t g_textureModuleOffset = -1;

namespace {

constexpr std::uint32_t kHintTexture = 0x30006;
constexpr std::uint32_t kHintTextureFreeList = 0x40006;
constexpr std::uint32_t kHintDictionary = 0x30016;
constexpr std::uint32_t kHintDictionaryFreeList = 0x40408;
constexpr std::uint32_t kTexturesPerBlock = 128;
constexpr std::uint32_t kDictionariesPerBlock = 5;

std::int32_t g_textureModuleOpenCount = 0;
EngineFreeList g_textureFreeListSpace{};
EngineFreeList g_dictionaryFreeListSpace{};

TextureModuleBlock* Block() {
    if (g_textureModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<TextureModuleBlock*>(EngineModuleBlock(g_textureModuleOffset));
}

void LinkInit(EngineTextureLink* head) {
    // A link that points to itself is an empty list when it is a head, and a detached entry
    // otherwise.
    head->next = head->prev = head;
}

void LinkFront(EngineTextureLink* head, EngineTextureLink* link) {
    // The link takes over head->next before that is overwritten. It has to be detached beforehand,
    // since its old neighbours are not updated. Inserting at the front makes later walks meet the
    // newest entry first.
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
}

void Unlink(EngineTextureLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = link;
}

EngineTexture* TextureOfLink(EngineTextureLink* link) {
    // Steps back from the embedded link to the record that holds it. This works for entries only:
    // a list head is not a texture's link, so loops stop before converting it.
    return reinterpret_cast<EngineTexture*>(reinterpret_cast<unsigned char*>(link) -
                                            offsetof(EngineTexture, dictionaryLink));
}

EngineTextureDictionary* DictionaryOfLink(EngineTextureLink* link) {
    return reinterpret_cast<EngineTextureDictionary*>(reinterpret_cast<unsigned char*>(link) -
                                                      offsetof(EngineTextureDictionary, engineLink));
}

// Equal ignoring the case of A-Z only: other bytes must match exactly.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
        // When one name is shorter, its zero byte differs from the other's character here, so the
        // loop never reads past either terminator. 'Q' (81) becomes 113 and equals 'q'.
        if (x != y) return false;
        if (x == 0) return true;
    }
}

void SetBoundedName(char* field, const char* text) {
    const char* source = text ? text : "";
    // A text of exactly kTextureNameBytes characters is already too long, as the terminator needs
    // a byte. Raising the error does not stop the bounded copy, and the setters still return the
    // texture. Null clears the name.
    if (std::strlen(source) >= static_cast<std::size_t>(kTextureNameBytes)) {
        EngineRaiseError(kEngineCorePluginId, kErrNameTruncated, source);
    }
    StringCopyBounded(field, kTextureNameBytes, source);
}

}  // namespace

EngineTexture* TextureCreate(EngineRaster* raster) {
    TextureModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    auto* texture = static_cast<EngineTexture*>(FreeListAlloc(block->textureFreeList, kHintTexture));
    if (!texture) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_textureRegistry.size);
        return nullptr;
    }
    // Clears just the base record, leaving the names empty and the dictionary null. A zeroed link
    // is not a valid detached one, so it is initialised separately, and the extensions are
    // constructed last so that they see a finished texture.
    std::memset(static_cast<void*>(texture), 0, sizeof(EngineTexture));
    texture->raster = raster;
    LinkInit(&texture->dictionaryLink);
    texture->filterAddressing = kTextureDefaultFilterAddressing;
    texture->referenceCount = 1;
    PluginRegistryConstructExtensions(&g_textureRegistry, texture);
    return texture;
}

std::int32_t TextureDestroy(EngineTexture* texture) {
    if (!texture) {
        return 1;
    }
    // Each call gives up one reference: a count of 2 drops to 1 and the texture lives on, and the
    // next call tears it down together with its raster.
    if (--texture->referenceCount > 0) {
        return 1;
    }
    PluginRegistryDestructExtensions(&g_textureRegistry, texture);
    // This has to happen before the record goes back to the free list, or the dictionary would
    // keep a link into a freed record. The extensions are destructed earlier, while raster and
    // dictionary are still set.
    TextureRemoveFromDictionary(texture);
    if (texture->raster) {
        RasterDestroy(texture->raster);
        texture->raster = nullptr;
    }
    if (TextureModuleBlock* block = Block()) {
        FreeListFree(block->textureFreeList, texture);
    }
    return 1;
}

EngineTexture* TextureSetName(EngineTexture* texture, const char* text) {
    SetBoundedName(texture->name, text);
    return texture;
}

EngineTexture* TextureSetMaskName(EngineTexture* texture, const char* text) {
    SetBoundedName(texture->maskName, text);
    return texture;
}

EngineTexture* TextureSetRaster(EngineTexture* texture, EngineRaster* raster) {
    if (!raster) {
        texture->raster = nullptr;
        return texture;
    }
    // The device stores the raster in the texture's first field.
    if (!CallStandardFunction(kStandardTextureSetRaster, texture, raster, 0)) {
        return nullptr;
    }
    return texture;
}

EngineTexture* TextureAddReference(EngineTexture* texture) {
    ++texture->referenceCount;
    return texture;
}

EngineTextureDictionary* TextureDictionaryCreate() {
    TextureModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    auto* dictionary =
        static_cast<EngineTextureDictionary*>(FreeListAlloc(block->dictionaryFreeList, kHintDictionary));
    if (!dictionary) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_textureDictionaryRegistry.size);
        return nullptr;
    }
    std::memset(static_cast<void*>(dictionary), 0, sizeof(EngineTextureDictionary));
    dictionary->type = kTextureDictionaryObjectType;
    LinkInit(&dictionary->textures);
    LinkFront(&block->dictionaries, &dictionary->engineLink);
    PluginRegistryConstructExtensions(&g_textureDictionaryRegistry, dictionary);
    return dictionary;
}

std::int32_t TextureDictionaryDestroy(EngineTextureDictionary* dictionary) {
    TextureModuleBlock* block = Block();
    if (!dictionary) {
        return 1;
    }
    // The block must not keep a pointer to a record about to be freed. With current cleared,
    // TextureFindInDictionaries searches the remaining dictionaries.
    if (block && block->current == dictionary) {
        block->current = nullptr;
    }
    if (block && block->defaultDictionary == dictionary) {
        block->defaultDictionary = nullptr;
    }
    EngineTextureLink* head = &dictionary->textures;
    for (EngineTextureLink* link = head->next; link != head;) {
        // The next link and the count are read before TextureDestroy, which may free the texture.
        // The dictionary gives up one reference per entry: a texture with count 1 is destroyed and
        // unlinks itself, while one with count 3 drops to 2, is detached and lives on.
        EngineTextureLink* next = link->next;
        EngineTexture* texture = TextureOfLink(link);
        const bool lastReference = texture->referenceCount <= 1;
        TextureDestroy(texture);
        if (!lastReference) {
            TextureRemoveFromDictionary(texture);
        }
        link = next;
    }
    PluginRegistryDestructExtensions(&g_textureDictionaryRegistry, dictionary);
    Unlink(&dictionary->engineLink);
    if (block) {
        FreeListFree(block->dictionaryFreeList, dictionary);
    }
    return 1;
}

EngineTexture* TextureDictionaryAddTexture(EngineTextureDictionary* dictionary, EngineTexture* texture) {
    // A texture has a single link and so sits in at most one dictionary; relinking it without this
    // step would corrupt the old list. No reference is added, although TextureDictionaryDestroy
    // will give one up.
    TextureRemoveFromDictionary(texture);
    texture->dictionary = dictionary;
    LinkFront(&dictionary->textures, &texture->dictionaryLink);
    return texture;
}

EngineTexture* TextureRemoveFromDictionary(EngineTexture* texture) {
    if (texture->dictionary) {
        Unlink(&texture->dictionaryLink);
        texture->dictionary = nullptr;
    }
    return texture;
}

EngineTexture* TextureDictionaryFindByName(EngineTextureDictionary* dictionary, const char* name) {
    if (!dictionary || !name) {
        return nullptr;
    }
    EngineTextureLink* head = &dictionary->textures;
    for (EngineTextureLink* link = head->next; link != head; link = link->next) {
        EngineTexture* texture = TextureOfLink(link);
        // The returned texture gets no extra reference. Of several textures with equal names, the
        // one added last wins.
        if (SameName(texture->name, name)) {
            return texture;
        }
    }
    return nullptr;
}

std::int32_t TextureDictionaryCount(const EngineTextureDictionary* dictionary) {
    std::int32_t count = 0;
    const EngineTextureLink* head = &dictionary->textures;
    for (const EngineTextureLink* link = head->next; link != head; link = link->next) {
        ++count;
    }
    return count;
}

EngineTextureDictionary* SetCurrentTextureDictionary(EngineTextureDictionary* dictionary) {
    if (TextureModuleBlock* block = Block()) {
        block->current = dictionary;
    }
    return dictionary;
}

EngineTextureDictionary* GetCurrentTextureDictionary() {
    TextureModuleBlock* block = Block();
    return block ? block->current : nullptr;
}

EngineTexture* TextureFindInDictionaries(const char* name) {
    TextureModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    // A current dictionary limits the search to itself, with no fallback to the others. Only when
    // none is current are they all walked, newest first.
    if (block->current) {
        return TextureDictionaryFindByName(block->current, name);
    }
    EngineTextureLink* head = &block->dictionaries;
    for (EngineTextureLink* link = head->next; link != head; link = link->next) {
        if (EngineTexture* texture = TextureDictionaryFindByName(DictionaryOfLink(link), name)) {
            return texture;
        }
    }
    return nullptr;
}

EngineTexture* TextureFindOrLoad(const char* name, const char* maskName) {
    TextureModuleBlock* block = Block();
    if (!block || !name) {
        return nullptr;
    }
    // The lookup is given the name alone, so maskName has no influence on a texture that is found.
    // That texture gains a reference for the caller to release. A null callback counts as nothing
    // found.
    if (EngineTexture* found = block->find ? block->find(name) : nullptr) {
        return TextureAddReference(found);
    }
    EngineTexture* loaded = block->load ? block->load(name, maskName) : nullptr;
    if (!loaded) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrTextureNotFound, name, maskName ? maskName : "(null)");
        return nullptr;
    }
    if (block->current) {
        TextureDictionaryAddTexture(block->current, loaded);
    }
    return loaded;
}

std::int32_t TextureSetLoadCallback(TextureLoadCallback callback) {
    // The callback is stored only while the module is open, yet the result is 1 either way.
    // Opening the module puts the default loader back.
    if (TextureModuleBlock* block = Block()) {
        block->load = callback;
    }
    return 1;
}

TextureLoadCallback TextureGetLoadCallback() {
    TextureModuleBlock* block = Block();
    return block ? block->load : nullptr;
}

std::int32_t TextureSetMipmapping(std::int32_t flag) {
    if (TextureModuleBlock* block = Block()) {
        block->mipmapping = flag;
    }
    return 1;
}

std::int32_t TextureGetMipmapping() {
    TextureModuleBlock* block = Block();
    return block ? block->mipmapping : 0;
}

std::int32_t TextureSetAutoMipmapping(std::int32_t flag) {
    if (TextureModuleBlock* block = Block()) {
        block->autoMipmapping = flag;
    }
    return 1;
}

std::int32_t TextureGetAutoMipmapping() {
    TextureModuleBlock* block = Block();
    return block ? block->autoMipmapping : 0;
}

TextureMipLevelNameCallback TextureGetMipLevelNameCallback() {
    TextureModuleBlock* block = Block();
    return block ? block->mipLevelName : nullptr;
}

bool TextureGenerateMipLevels(EngineRaster* raster, EngineImage* image) {
    TextureModuleBlock* block = Block();
    return block && block->generateMipLevels && block->generateMipLevels(raster, image) != nullptr;
}

void* TextureModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<TextureModuleBlock*>(PluginData(instance, offset));
    // The registry size read here fixes the slot size of the list, so any growth of the registry
    // has to come before the module opens.
    block->textureFreeList = FreeListCreatePreallocated(static_cast<std::uint32_t>(g_textureRegistry.size),
                                                        kTexturesPerBlock, kFreeListDefaultAlignment, 1,
                                                        &g_textureFreeListSpace, kHintTextureFreeList);
    if (!block->textureFreeList) {
        return nullptr;
    }
    block->dictionaryFreeList = FreeListCreatePreallocated(
        static_cast<std::uint32_t>(g_textureDictionaryRegistry.size), kDictionariesPerBlock,
        kFreeListDefaultAlignment, 1, &g_dictionaryFreeListSpace, kHintDictionaryFreeList);
    if (!block->dictionaryFreeList) {
        FreeListDestroy(block->textureFreeList);
        block->textureFreeList = nullptr;
        return nullptr;
    }
    LinkInit(&block->dictionaries);
    // The list head and the count both have to be ready by now: TextureDictionaryCreate gets the
    // block through Block and links the new dictionary into the list.
    ++g_textureModuleOpenCount;
    block->defaultDictionary = TextureDictionaryCreate();
    if (!block->defaultDictionary) {
        --g_textureModuleOpenCount;
        FreeListDestroy(block->dictionaryFreeList);
        FreeListDestroy(block->textureFreeList);
        block->dictionaryFreeList = nullptr;
        block->textureFreeList = nullptr;
        return nullptr;
    }
    block->current = block->defaultDictionary;
    block->mipmapping = 0;
    block->autoMipmapping = 0;
    block->load = TextureLoadFromImageFiles;
    block->find = TextureFindInDictionaries;
    block->generateMipLevels = TextureBuildMipLevels;
    block->mipLevelName = TextureMipLevelName;
    return instance;
}

void* TextureModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<TextureModuleBlock*>(PluginData(instance, offset));
    // Null when the default dictionary was destroyed earlier. This step comes before the free
    // lists and the count go, because the destroy functions return their records through Block.
    if (block->defaultDictionary) {
        TextureDictionaryDestroy(block->defaultDictionary);
    }
    block->current = nullptr;
    FreeListDestroy(block->dictionaryFreeList);
    FreeListDestroy(block->textureFreeList);
    block->dictionaryFreeList = nullptr;
    block->textureFreeList = nullptr;
    --g_textureModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
