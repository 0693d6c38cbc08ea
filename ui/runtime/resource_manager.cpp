/*
 * Loads models, pictures, animations and samples by name, keeps them in one list with reference
 * counts, and builds engine textures from PNG and BMP data. AddResource finds or loads a
 * cUI_Resource and gives it an id word; a picture holds just its file bytes until
 * EnsureTextureLoaded decodes them. File lookups go through the UI system's archive and come back
 * empty without one. While a model is read, the engine's texture callback is switched so that its
 * textures are found by name. cUI_TextureFrames separately holds the undecoded PNG frames of
 * animated pictures.
 */
#include "ui/runtime/resource_manager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/file_util.h"
#include "base/wad_archive.h"
#include "engine3d/core/image.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/image_readers.h"
#include "engine3d/world/scene_world.h"
#include "platform/fsound.h"
#include "platform/sound_constants.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

using engine::EngineImage;
using engine::EngineTexture;
using engine::EngineTextureDictionary;

// Path slots of the UI system this file reads.
constexpr std::int32_t kSystemPathSlot = 0;
constexpr std::int32_t kTexturePathSlot = 1;
constexpr std::int32_t kMeshPathSlot = 2;
constexpr std::int32_t kAutoTexturePathSlot = 8;

// Sound library mode of samples the UI loads (software, not streamed).
constexpr std::uint32_t kSampleLoadMode = 0x80000;

// Searched in this order after the two texture folders, so the first folder that holds a file name
// wins.
constexpr const char* kSystemFolders[] = {"BADGES", "FACES", "SHIRTS", "FACTEX", "FONTS"};

cUI_ModelLoader* g_modelLoader = nullptr;

WadArchive* Archive() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Archive() : nullptr;
}

// Without a UI system this is an empty string and not null, so the result can go straight into a
// format call.
const char* PathSlot(std::int32_t slot) {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Path(slot) : "";
}

// Cuts at the last dot only: "a.b.png" becomes "a.b", and a name without a dot is unchanged. The
// name must not be null.
std::string WithoutExtension(const char* name) {
    std::string base = name;
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    return base;
}

// A missing archive also gives 0, so the callers' test for a size above 0 covers both cases.
std::int32_t ArchiveSize(const char* path) {
    WadArchive* archive = Archive();
    return archive ? archive->GetFileSize(path) : 0;
}

// The whole file, or empty when it is absent or empty.
std::vector<std::uint8_t> LoadWhole(const char* path) {
    std::vector<std::uint8_t> bytes;
    WadArchive* archive = Archive();
    if (!archive) return bytes;
    std::int32_t size = 0;
    std::uint8_t* block = archive->LoadFile(path, size);
    if (block && size > 0) bytes.assign(block, block + size);
    // The bytes were copied into the vector, so the archive's array is freed here. It may be null,
    // which delete[] accepts.
    delete[] block;
    return bytes;
}

// The first path of the texture-file search the archive knows, or empty.
std::string FindTextureFile(const char* fileName) {
    char path[600];
    // The slot 8 folder comes before the slot 1 folder, so a file there hides one of the same name
    // in the other.
    for (std::int32_t slot : {kAutoTexturePathSlot, kTexturePathSlot}) {
        std::snprintf(path, sizeof path, "%s\\%s", PathSlot(slot), fileName);
        if (ArchiveSize(path) > 0) return path;
    }
    const char* systemPath = PathSlot(kSystemPathSlot);
    for (const char* folder : kSystemFolders) {
        // The path ".\" already ends in a separator, and the general format would double it. This
        // case leaves the prefix out and asks for "BADGES\X.PNG".
        if (std::strcmp(systemPath, ".\\") == 0) {
            std::snprintf(path, sizeof path, "%s\\%s", folder, fileName);
        } else {
            std::snprintf(path, sizeof path, "%s\\%s\\%s", systemPath, folder, fileName);
        }
        if (ArchiveSize(path) > 0) return path;
    }
    return {};
}

// Decodes an image held in memory through a read-only memory stream: every
// read is bounded by the block's length, so a cut-off file ends in a
// decoding error rather than a read past the block.
EngineImage* ReadImageFromMemory(const std::uint8_t* data, std::size_t size,
                                 EngineImage* (*reader)(engine::EngineStream*)) {
    // The memory block stores its length in 32 bits; a larger size is refused because it would be
    // cut short by the cast below.
    if (!data || size == 0 || size > 0xFFFFFFFFu) return nullptr;
    // The reader's stream is opened for reading only, which is why the const can be cast away. The
    // block and the data must both last until StreamClose.
    engine::EngineMemoryBlock block{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
    engine::EngineStream* stream = engine::StreamOpen(engine::kStreamMemory, engine::kStreamRead, &block);
    if (!stream) return nullptr;
    EngineImage* image = reader(stream);
    engine::StreamClose(stream, nullptr);
    return image;
}

}  // namespace

// ---------------------------------------------------------------- resource

cUI_Resource::~cUI_Resource() {
    Clear();
}

// Frees the object in the way its kind needs, then wipes the fields so that the resource can be
// loaded again. The switch has to run first, because the kind is part of the id word that is
// cleared below.
void cUI_Resource::Clear() {
    switch (Kind()) {
        case kResourceModel:
            ReleaseClump();
            break;
        case kResourceTexture:
        case kResourceBackground:
            // Only the manager's own reference goes: a texture another
            // holder still uses stays alive with that holder.
            if (object_) engine::TextureDestroy(static_cast<EngineTexture*>(object_));
            break;
        case kResourceAnimation:
            if (object_ && g_modelLoader) g_modelLoader->ReleaseAnimation(object_);
            break;
        case kResourceSample:
            if (object_) FSOUND_Sample_Free(static_cast<FSOUND_SAMPLE*>(object_));
            break;
        default:
            break;
    }
    object_ = nullptr;
    fileDictionary_ = nullptr;
    keptData_.clear();
    // clear() alone keeps the vector's memory; shrink_to_fit asks for it to be given back.
    keptData_.shrink_to_fit();
    name_.clear();
    idWord_ = 0;
    refCount_ = 0;
    flags_ = 0;
}

// Keeps the undecoded PNG bytes. Any extension is replaced, so "HBTN.bmp" and "HBTN" both look for
// "HBTN.PNG".
bool cUI_Resource::LoadTextureData(const char* name) {
    const std::string file = WithoutExtension(name) + ".PNG";
    const std::string path = FindTextureFile(file.c_str());
    if (path.empty()) return false;
    keptData_ = LoadWhole(path.c_str());
    return !keptData_.empty();
}

bool cUI_Resource::LoadBackground(const char* name) {
    char path[600];
    std::snprintf(path, sizeof path, ".\\BG\\%s.PNG", FileNamePart(name));
    if (ArchiveSize(path) <= 0) return false;
    keptData_ = LoadWhole(path);
    return !keptData_.empty();
}

// Reads the model file from the archive into memory and walks its top-level chunks, taking clumps
// and texture dictionaries. The returned clump belongs to the caller, while a dictionary found in
// the file is kept in fileDictionary_. Null when no clump could be read.
engine::Clump* cUI_Resource::LoadClump(const char* path) {
    // Textures named by the model are looked for in the texture folder.
    std::string search = PathSlot(kTexturePathSlot);
    // The search path has to end in a separator, so "tex" becomes "tex/"; an empty path becomes
    // "/".
    if (search.empty() || (search.back() != '\\' && search.back() != '/')) search += '/';
    engine::ImageSetSearchPath(search.c_str());
    char entry[600];
    std::snprintf(entry, sizeof entry, "Objects\\%s", FileNamePart(path));
    std::vector<std::uint8_t> bytes = LoadWhole(entry);
    if (bytes.empty()) return nullptr;
    // The block only points at `bytes`, so the vector must stay alive and unchanged until the
    // stream is closed.
    engine::EngineMemoryBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    engine::EngineStream* stream = engine::StreamOpen(engine::kStreamMemory, engine::kStreamRead, &block);
    if (!stream) stream = engine::StreamOpen(engine::kStreamNamedFile, engine::kStreamRead, path);
    if (!stream) return nullptr;
    cUI_ResourceManager* manager = cUI_System::Instance() ? cUI_System::Instance()->Resources() : nullptr;
    engine::Clump* clump = nullptr;
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    bool reading = true;
    // Each branch must use up exactly its own chunk, or the next header would be read from the
    // wrong place. A branch that fails clears `reading`, which ends the walk but keeps what was
    // read before.
    while (reading && engine::StreamBytesLeft(stream) > 0 &&
           engine::StreamReadChunkHeader(stream, &type, &length, nullptr, nullptr)) {
        if (type == engine::kChunkClump) {
            EngineTextureDictionary* previous = engine::GetCurrentTextureDictionary();
            // The manager's dictionary is current only while the clump is read; the previous one
            // is put back even when the read fails.
            if (manager && manager->Dictionary()) engine::SetCurrentTextureDictionary(manager->Dictionary());
            engine::Clump* read = engine::ClumpStreamRead(stream);
            engine::SetCurrentTextureDictionary(previous);
            // A failed clump leaves the stream inside it: nothing after it is read.
            reading = read != nullptr;
            if (read) {
                // The last clump of the file is the model; an earlier one is not kept.
                if (clump) engine::DestroyClump(clump);
                clump = read;
            }
        } else if (type == engine::kChunkTextureDictionary) {
            EngineTextureDictionary* dictionary = engine::PortableTextureDictionaryRead(stream);
            reading = dictionary != nullptr;
            if (dictionary) {
                // As with clumps, the last dictionary in the file replaces an earlier one, which
                // is destroyed here.
                if (fileDictionary_) engine::TextureDictionaryDestroy(fileDictionary_);
                fileDictionary_ = dictionary;
            }
        } else {
            // A chunk of another type is passed over by the length in its header.
            reading = engine::StreamSkip(stream, length) != nullptr;
        }
    }
    engine::StreamClose(stream, nullptr);
    return clump;
}

// The clump leaves its world before it is destroyed, and the dictionary from the same file goes
// last, since the clump may still use its textures.
void cUI_Resource::ReleaseClump() {
    if (auto* clump = static_cast<engine::Clump*>(object_)) {
        if (engine::SceneWorld* world = engine::GetClumpSceneWorld(clump)) {
            engine::RemoveClumpFromSceneWorld(world, clump);
        }
        engine::DestroyClump(clump);
    }
    object_ = nullptr;
    if (fileDictionary_) engine::TextureDictionaryDestroy(fileDictionary_);
    fileDictionary_ = nullptr;
}

// Fills an empty resource. Pictures answer false when no data is found, and AddResource then drops
// them. An animation or sample that fails to load still answers true and has a null object, so
// users must check for it.
bool cUI_Resource::Load(const char* name, std::uint8_t kind) {
    // A resource that already holds an object refuses a second load, which would otherwise
    // overwrite the pointer and leak the first object.
    if (!name || name[0] == '\0' || std::strlen(name) > kMaxNameChars || object_) return false;
    char path[600];
    switch (kind) {
        case kResourceModel:
            std::snprintf(path, sizeof path, "%s\\%s", PathSlot(kMeshPathSlot), FileNamePart(name));
            {
                // While a model is read its textures are searched for by name.
                engine::TextureLoadCallback previous = engine::TextureGetLoadCallback();
                engine::TextureSetLoadCallback(&LoadTextureBySearch);
                object_ = LoadClump(path);
                // The callback must be put back after the read. If none was set before,
                // LoadTextureThroughResources is installed, so a model load leaves a callback in
                // place in either case.
                engine::TextureSetLoadCallback(previous ? previous : &LoadTextureThroughResources);
            }
            // A missing or unreadable model leaves the resource without a clump.
            return true;
        case kResourceTexture:
            return LoadTextureData(name);
        case kResourceEmitter:
            return true;
        case kResourceAnimation:
            if (g_modelLoader) object_ = g_modelLoader->LoadAnimation(name);
            return true;
        case kResourceSample:
            object_ = FSOUND_Sample_Load(platform::kSoundFreeChannel, name, kSampleLoadMode, 0, 0);
            return true;
        case kResourceBackground:
            return LoadBackground(name);
        default:
            return false;
    }
}

// The objects are compared by address, not by content; reference counts and flags play no part.
bool cUI_Resource::Equals(const cUI_Resource& other) const {
    return name_ == other.name_ && idWord_ == other.idWord_ && object_ == other.object_;
}

// Decodes the kept bytes on first use; later calls find the object and return at once. True means
// that the kind is a picture, not that decoding worked, so callers also test Texture().
bool cUI_Resource::EnsureTextureLoaded(std::int32_t dictionaryMode) {
    if (Kind() != kResourceTexture && Kind() != kResourceBackground) return false;
    if (object_) return true;
    object_ = CreateTextureFromPngMemory(keptData_.data(), keptData_.size(), name_.c_str(), dictionaryMode);
    // Resources added with the keep flag hold on to their PNG bytes after decoding; the others
    // give the memory back.
    if (!Kept()) {
        keptData_.clear();
        keptData_.shrink_to_fit();
    }
    return true;
}

// ---------------------------------------------------------------- manager

cUI_ResourceManager::cUI_ResourceManager() = default;

cUI_ResourceManager::~cUI_ResourceManager() {
    cUI_ResourceManager::Reset();
}

// Created on first use and owned by the manager, which destroys it in Reset.
EngineTextureDictionary* cUI_ResourceManager::Dictionary() {
    if (!dictionary_) dictionary_ = engine::TextureDictionaryCreate();
    return dictionary_;
}

// Returns the id word of the resource with this file name, loading it first if needed; 0 on
// failure. The folder is not part of the stored name, so the same file name in two folders counts
// as one resource.
std::uint32_t cUI_ResourceManager::AddResource(const char* name, std::uint8_t kind, bool keep) {
    if (!name || kind < 1 || kind > kResourceKindLast) return 0;
    const char* file = FileNamePart(name);
    if (file[0] == '\0') return 0;
    // The existing entry is returned whatever its kind; its reference count and keep flag are left
    // as they are.
    if (cUI_Resource* existing = FindByName(file)) return existing->idWord_;
    auto* resource = new cUI_Resource();
    if (!resource->Load(name, kind)) {
        delete resource;
        return 0;
    }
    ++lastSerial_;
    // The serial fills the upper 24 bits and the kind the low byte: serial 5 with kind 2 gives 5 x
    // 256 + 2 = 1282. The serial is raised only after a successful load, so a failed one uses up
    // no number.
    resource->idWord_ = lastSerial_ << 8 | kind;
    resource->name_ = file;
    resource->flags_ = keep ? kResourceKeep : 0;
    // A model starts with one reference, so a single Release can remove it; the other kinds start
    // at 0.
    resource->refCount_ = kind == kResourceModel ? 1 : 0;
    resources_.Append(resource);
    return resource->idWord_;
}

cUI_Resource* cUI_ResourceManager::FindByName(const char* name) const {
    if (!name) return nullptr;
    for (auto* node = resources_.First(); node; node = node->next) {
        // The whole stored name is compared, extension included: "HBTN" does not find "HBTN.PNG".
        // This is why textures are added and looked up by base name.
        if (strcasecmp(node->item->name_.c_str(), name) == 0) return node->item;
    }
    return nullptr;
}

cUI_Resource* cUI_ResourceManager::FindById(std::uint32_t idWord) const {
    for (auto* node = resources_.First(); node; node = node->next) {
        if (node->item->idWord_ == idWord) return node->item;
    }
    return nullptr;
}

bool cUI_ResourceManager::Unlink(cUI_Resource* resource) {
    for (auto* node = resources_.First(); node; node = node->next) {
        if (node->item != resource) continue;
        // Page slots only borrow their resource, so a slot that points to this one is cleared
        // before the node goes.
        for (cUI_Resource*& page : pages_) {
            if (page == resource) page = nullptr;
        }
        resources_.DeleteNode(node);
        // The loop must end here, because the node it would step on from no longer exists.
        return true;
    }
    return false;
}

// Drops one reference and removes the resource when none is left. The caller must not use the
// pointer afterwards, since the resource may be gone.
std::int32_t cUI_ResourceManager::Release(cUI_Resource* resource) {
    if (!resource) return 0;
    --resource->refCount_;
    // A picture added with no references goes to -1 on its first release, so the test covers
    // negative counts too. A kept picture stays in the list even then and can be found again by
    // name.
    if (resource->refCount_ <= 0) {
        const bool keptPicture = resource->Kept() && (resource->Kind() == kResourceTexture ||
                                                      resource->Kind() == kResourceBackground);
        if (!keptPicture) Unlink(resource);
    }
    return 1;
}

std::int32_t cUI_ResourceManager::ReleaseByName(const char* name) {
    return name ? Release(FindByName(name)) : 0;
}

std::int32_t cUI_ResourceManager::ReleaseById(std::uint32_t idWord) {
    // An id word below 256 would have serial 0, which AddResource does not give out after a Reset,
    // so no search is needed.
    return idWord < 256 ? 0 : Release(FindById(idWord));
}

// Removes the resource at once, whatever its reference count or keep flag say.
std::int32_t cUI_ResourceManager::RemoveByName(const char* name) {
    cUI_Resource* resource = FindByName(name);
    return resource && Unlink(resource) ? 1 : 0;
}

cUI_Resource* cUI_ResourceManager::GetTexturePage(std::int32_t n) const {
    // Pages are numbered from 1 to 9 and index the array directly, so element 0 is not reachable
    // here.
    return n >= 1 && n <= 9 ? pages_[static_cast<std::size_t>(n)] : nullptr;
}

// Fills a free page slot; null when the number is out of range, the slot is taken or the texture
// cannot be added.
cUI_Resource* cUI_ResourceManager::SetTexturePage(std::int32_t n, const char* name) {
    if (n < 1 || n > 9 || pages_[static_cast<std::size_t>(n)]) return nullptr;
    // A failed add gives id 0, which no added resource carries, so the lookup then answers null.
    cUI_Resource* resource = FindById(AddResource(name, kResourceTexture, true));
    if (!resource) return nullptr;
    pages_[static_cast<std::size_t>(n)] = resource;
    resource->flags_ |= kResourcePage;
    return resource;
}

std::int32_t cUI_ResourceManager::LoadTexturePages() {
    const char* names[] = {"PROGCTRL", "KVPAGE2", "FLAGPAGE"};
    for (std::int32_t n = 1; n <= 3; ++n) {
        // Pages count from 1 and the names from 0, so page 1 is "PROGCTRL". They are decoded right
        // away instead of on first use.
        if (cUI_Resource* page = SetTexturePage(n, names[n - 1])) page->EnsureTextureLoaded(1);
    }
    return 1;
}

std::int32_t cUI_ResourceManager::RegisterBadges() {
    WadArchive* archive = Archive();
    if (!archive) return 0;
    char name[WadArchive::kNameBufferSize] = {};
    // As in a plain folder listing, the last name found is handed back to get the next one. An
    // empty name ends the walk too.
    while (archive->NextEntryName("BADGES", name) == WadArchive::kDone && name[0] != '\0') {
        const std::string base = WithoutExtension(name);
        if (FindByName(base.c_str())) break;
        AddResource(base.c_str(), kResourceTexture, true);
    }
    return 1;
}

// Registers the fixed system textures with the texture graph, then adds the badges, then what the
// graph lists for preloading, and in mode 2 also the archive's preload models. The textures must
// reach the graph before its list is asked for. 0 without an archive.
std::int32_t cUI_ResourceManager::LoadSystemResources(std::int32_t mode) {
    WadArchive* archive = Archive();
    if (!archive) return 0;
    cUI_System* system = cUI_System::Instance();
    static constexpr const char* kSystemTextures[] = {
        "Verdan12.png", "FOLIO_BTBC_22.png", "FOLIO_BTBC_30.png", "HBTN.PNG",     "HBTN_E.PNG",
        "HBTN_FFW.PNG", "HBTN_I.PNG",        "FFCLOSE.PNG",       "HBTNGLOW.PNG", "HBTN_ND.PNG",
        "HBTN_MD.PNG",  "HICON1.PNG",        "HICON2.PNG",        "HICON3.PNG",   "HICONCLK.PNG",
        "HICONEUR.PNG", "HICONPND.PNG",      "TMPNEWS.PNG",       "MATCHDAY.PNG", "TEMP.PNG",
        "BLANK.PNG"};
    if (system) {
        TexGraph& graph = system->TextureGraph();
        for (const char* name : kSystemTextures) graph.AddSystemTexture(name, kResourceTexture);
        graph.Report();
    }
    RegisterBadges();
    if (system) {
        TexGraph& graph = system->TextureGraph();
        IndexList list;
        graph.GetPreloadList(&list);
        for (std::int32_t slot : list) {
            const cUI_TexGraph* entry = graph.GetItem(slot);
            if (!entry) continue;
            const std::string base = WithoutExtension(FileNamePart(entry->name));
            // The extension is removed so that LoadTextureThroughResources, which looks up base
            // names, can find the entry. A name already added, for instance as a badge, is left as
            // it is.
            AddResource(base.c_str(), static_cast<std::uint8_t>(entry->kind), true);
        }
    }
    if (mode == 2) {
        char name[WadArchive::kNameBufferSize] = {};
        while (archive->NextEntryName("Objects", name) == WadArchive::kDone && name[0] != '\0') {
            if (archive->IsPreload("Objects", name) != 0 && !FindByName(name)) {
                // Models are stored with their extension, unlike the textures above, and without
                // the keep flag, so they go when their last reference is released.
                AddResource(name, kResourceModel, false);
            }
        }
    }
    return 1;
}

std::int32_t cUI_ResourceManager::CountExtraTextureRefs() const {
    std::int32_t sum = 0;
    for (auto* node = resources_.First(); node; node = node->next) {
        const cUI_Resource* r = node->item;
        if (r->Kind() != kResourceTexture && r->Kind() != kResourceBackground) continue;
        // The reference held by the resource itself is left out: a texture with a count of 3 adds
        // 2. Pictures not yet decoded add nothing.
        if (r->Texture() && r->Texture()->referenceCount > 0) sum += r->Texture()->referenceCount - 1;
    }
    return sum;
}

// Adds up the resources' own counts, not those of the engine textures, so undecoded pictures are
// included.
std::int32_t cUI_ResourceManager::SumTextureRefCounts() const {
    std::int32_t sum = 0;
    for (auto* node = resources_.First(); node; node = node->next) {
        const cUI_Resource* r = node->item;
        if (r->Kind() == kResourceTexture || r->Kind() == kResourceBackground) sum += r->refCount_;
    }
    return sum;
}

// Picks a number above the last serial, every resource's serial and every element id of the
// current scene. With 10, 12 and 20 as the highest of each, the answer is 21, and AddResource
// carries on from there with 22.
std::uint32_t cUI_ResourceManager::NextUniqueSerial() {
    std::uint32_t highest = lastSerial_;
    for (auto* node = resources_.First(); node; node = node->next)
        highest = std::max(highest, node->item->idWord_ >> 8);
    cUI_System* system = cUI_System::Instance();
    if (system && system->CurrentScene()) {
        highest = std::max(highest, MaxElementId(system->CurrentScene()->Elements()));
    }
    lastSerial_ = highest + 1;
    return lastSerial_;
}

void cUI_ResourceManager::Reset() {
    // The resources go before the dictionary, so each can still drop its own texture reference.
    // The page slots only pointed into the list and are cleared with it.
    resources_.Clear();
    lastSerial_ = 0;
    ready_ = false;
    pages_.fill(nullptr);
    if (dictionary_) engine::TextureDictionaryDestroy(dictionary_);
    dictionary_ = nullptr;
}

std::uint32_t TakeCopySerial() {
    cUI_System* system = cUI_System::Instance();
    if (!system || !system->Resources()) return 0;
    return system->Resources()->TakeSerial();
}

// ---------------------------------------------------------------- textures

EngineImage* ReadPngImageFromMemory(const std::uint8_t* data, std::size_t size) {
    return ReadImageFromMemory(data, size, engine::ReadPngImageFromStream);
}

// The image stays with the caller, but gamma correction changes it in place, so it should not be
// used for a second texture. The caller owns the new texture.
EngineTexture* CreateTextureFromImage(EngineImage* image, const char* name) {
    if (!image) return nullptr;
    engine::EngineRaster* raster =
        engine::RasterCreate(image->width, image->height, image->depth, engine::kRasterTypeTexture);
    if (!raster) return nullptr;
    engine::ImageApplyGammaCorrection(image);
    if (!engine::RasterCopyFromImage(raster, image)) {
        engine::RasterDestroy(raster);
        return nullptr;
    }
    EngineTexture* texture = engine::TextureCreate(raster);
    if (!texture) {
        // Until a texture has been made from it, the raster belongs to this function, so each
        // failure after its creation has to destroy it.
        engine::RasterDestroy(raster);
        return nullptr;
    }
    engine::TextureSetName(texture, name ? name : "");
    engine::TextureSetMaskName(texture, "");
    return texture;
}

// Looks in the current dictionary first: if a texture of that name is there, the image is not used
// at all. Without a current dictionary it only creates the texture.
EngineTexture* CreateDictionaryTextureFromImage(EngineImage* image, const char* name) {
    EngineTextureDictionary* current = engine::GetCurrentTextureDictionary();
    if (current) {
        if (EngineTexture* found = engine::TextureDictionaryFindByName(current, name ? name : "")) {
            // The added reference is the caller's own, so releasing it leaves the dictionary's
            // texture alive.
            return engine::TextureAddReference(found);
        }
    }
    EngineTexture* texture = CreateTextureFromImage(image, name);
    if (texture && current) engine::TextureDictionaryAddTexture(current, texture);
    return texture;
}

EngineTexture* CreateTextureFromPngMemory(const std::uint8_t* data, std::size_t size, const char* name,
                                          std::int32_t dictionaryMode) {
    EngineImage* image = ReadPngImageFromMemory(data, size);
    if (!image) return nullptr;
    EngineTexture* texture =
        dictionaryMode ? CreateDictionaryTextureFromImage(image, name) : CreateTextureFromImage(image, name);
    // The pixels were copied into the raster, so the image is destroyed whether or not a texture
    // came out.
    engine::ImageDestroy(image);
    return texture;
}

EngineImage* LoadTextureImageByName(const char* name) {
    if (!name || name[0] == '\0') return nullptr;
    const char* file = FileNamePart(name);
    static constexpr const char* kFolders[] = {"animtest", "texture force", "textures", "badges",
                                               "faces",    "shirts",        "factex"};
    char path[600];
    for (const char* folder : kFolders) {
        // In each folder PNG is tried before BMP, so "animtest\x.bmp" wins over "textures\x.png".
        // The first file found settles it: if it cannot be decoded the answer is null, and later
        // folders are not tried.
        for (const char* extension : {"png", "bmp"}) {
            std::snprintf(path, sizeof path, "%s\\%s.%s", folder, file, extension);
            if (ArchiveSize(path) <= 0) continue;
            const std::vector<std::uint8_t> bytes = LoadWhole(path);
            return ReadImageFromMemory(
                bytes.data(), bytes.size(),
                extension[0] == 'p' ? engine::ReadPngImageFromStream : engine::ReadBmpImageFromStream);
        }
    }
    return nullptr;
}

// Makes a new texture on every call without looking in a dictionary; the caller owns it.
EngineTexture* LoadTextureByName(const char* name) {
    EngineImage* image = LoadTextureImageByName(name);
    if (!image) return nullptr;
    EngineTexture* texture = CreateTextureFromImage(image, FileNamePart(name));
    engine::ImageDestroy(image);
    return texture;
}

EngineTexture* LoadTextureThroughResources(const char* name, const char* /*maskName*/) {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    if (!manager) return nullptr;
    const std::string base = WithoutExtension(name && name[0] ? name : "temp");
    cUI_Resource* resource = manager->FindByName(base.c_str());
    if (!resource || !resource->EnsureTextureLoaded(1) || !resource->Texture()) return nullptr;
    EngineTexture* texture = resource->Texture();
    // The filter mode sits in the low byte. Only that byte is replaced, and the remaining bits of
    // the field are kept.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | engine::kTextureFilterLinearMipLinear;
    return texture;
}

EngineTexture* LoadTextureBySearch(const char* name, const char* /*maskName*/) {
    // An empty name skips the search and goes straight to the "temp" resource, as does a name for
    // which no texture could be made. Null is left only when that resource is missing or cannot be
    // decoded.
    EngineTexture* texture = name && name[0] ? LoadTextureByName(name) : nullptr;
    if (!texture) {
        cUI_System* system = cUI_System::Instance();
        cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
        cUI_Resource* temp = manager ? manager->FindByName("temp") : nullptr;
        if (temp && temp->EnsureTextureLoaded(1) && temp->Texture()) {
            texture = temp->Texture();
            // The caller owns what it gets, as with a texture found by the search.
            engine::TextureAddReference(texture);
        }
    }
    if (texture)
        texture->filterAddressing =
            (texture->filterAddressing & ~0xFFu) | engine::kTextureFilterLinearMipLinear;
    return texture;
}

// ---------------------------------------------------------------- frames

std::vector<std::uint8_t> LoadAnimFrameData(const char* frameName) {
    char path[600];
    std::snprintf(path, sizeof path, "animtest\\%s.png", frameName ? frameName : "");
    return LoadWhole(path);
}

// The speed arrives in tenths, so a byte of 25 gives 2.5. A non-zero noLoop turns looping off.
cUI_TextureFrames::cUI_TextureFrames(cUI_Element* /*owner*/, std::int32_t frameCount, const char* baseName,
                                     std::uint8_t speedByte, std::int32_t noLoop)
    : loop_(noLoop == 0 ? 1 : 0), speed_(static_cast<float>(speedByte) * 0.1f) {
    Init(baseName, frameCount);
}

void cUI_TextureFrames::Init(const char* baseName, std::int32_t frameCount) {
    baseName_.assign(baseName ? baseName : "");
    // One character is left for the terminator, which also ensures that the base name and its
    // number fit the buffer in FrameName.
    if (baseName_.size() >= kBaseNameChars) baseName_.resize(kBaseNameChars - 1);
    // The frame table has 200 entries whatever count the scene file gives.
    frameCount_ = std::clamp(frameCount, 0, kMaxFrames);
    currentFrame_ = 0;
    frameTimer_ = 0;
    totalBytes_ = 0;
    cUI_System* system = cUI_System::Instance();
    startTime_ = system ? system->Clock().time : 0.0f;
    // Every slot is emptied, not just the first frameCount_, so no frame of a longer earlier
    // sequence remains.
    for (std::vector<std::uint8_t>& frame : frames_) {
        frame.clear();
        frame.shrink_to_fit();
    }
}

std::string cUI_TextureFrames::FrameName(std::int32_t i) const {
    char name[kBaseNameChars + 16];
    // The digits are a minimum width chosen by the frame count: frame 7 of 100 ends in "07", frame
    // 7 of 150 in "007". Frame 100 of 100 still prints all three digits.
    std::snprintf(name, sizeof name, frameCount_ <= 100 ? "%s%2.2d" : "%s%3.3d", baseName_.c_str(), i);
    return name;
}

void cUI_TextureFrames::LoadFrames() {
    totalBytes_ = 0;
    for (std::int32_t i = 1; i <= frameCount_; ++i) {
        // Frame names count from 1 and the table from 0. A slot that is already filled is not read
        // again, while a missing file leaves its slot empty.
        std::vector<std::uint8_t>& frame = frames_[static_cast<std::size_t>(i - 1)];
        if (!frame.empty()) continue;
        frame = LoadAnimFrameData(FrameName(i).c_str());
        totalBytes_ += static_cast<std::int32_t>(frame.size());
    }
}

// Drops the picture data but keeps the base name and frame count, so LoadFrames can fill the table
// again.
void cUI_TextureFrames::FreeFrames() {
    for (std::vector<std::uint8_t>& frame : frames_) {
        frame.clear();
        frame.shrink_to_fit();
    }
    totalBytes_ = 0;
}

}  // namespace varnok::ui
