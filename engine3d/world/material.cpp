// Materials, material lists and their chunks.
#include "engine3d/world/material.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/pipeline_owner.h"

namespace varnok::engine {

// Creates, shares, frees and streams materials and the lists that hold them. Materials are counted
// by reference: CreateMaterial hands out the first reference, every list entry holds one of its
// own, and ReleaseMaterial frees the material with the last. Memory comes from a free list made
// when the material module opens, with entries of g_materialRegistry's size, so plug-ins have to
// register before that. On a stream a list is a row of indices followed by material chunks: a
// negative index announces a new material, any other shares an earlier entry.
EnginePluginRegistry g_materialRegistry = MakePluginRegistry(sizeof(Material));
std::int32_t g_materialModuleOffset = -1;

namespace {

inline constexpr std::uint32_t kHintMaterialFreeList = 0x40501;
inline constexpr std::uint32_t kHintMaterialList = 0x1030501;
inline constexpr std::uint32_t kMaterialsPerBlock = 256;

EngineFreeList g_materialListSpace{};
std::int32_t g_materialModuleOpenCount = 0;

MaterialModuleBlock* Block() {
    if (g_materialModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<MaterialModuleBlock*>(EngineModuleBlock(g_materialModuleOffset));
}

void* MaterialModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<MaterialModuleBlock*>(PluginData(instance, offset));
    block->freeList =
        FreeListCreatePreallocated(static_cast<std::uint32_t>(g_materialRegistry.size), kMaterialsPerBlock,
                                   kFreeListDefaultAlignment, 1, &g_materialListSpace, kHintMaterialFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    ++g_materialModuleOpenCount;
    return instance;
}

void* MaterialModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<MaterialModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        // Entries still in use are not visited: a material has to be released before this for its
        // plug-in destructors to run and its texture reference to be dropped.
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    --g_materialModuleOpenCount;
    return instance;
}

void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

// Grows the array to `capacity` entries; false (error 0x80000013) on failure.
bool Reserve(MaterialList* list, std::int32_t capacity) {
    const std::size_t bytes = sizeof(Material*) * static_cast<std::size_t>(capacity);
    void* grown = list->materials ? EngineRealloc(list->materials, bytes, kHintMaterialList)
                                  : EngineMalloc(bytes, kHintMaterialList);
    if (!grown) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, static_cast<std::int32_t>(bytes));
        return false;
    }
    // The fields change only after the allocation has succeeded, so on failure the list keeps its
    // old array and capacity.
    list->materials = static_cast<Material**>(grown);
    list->capacity = capacity;
    return true;
}

Material* FailMaterial(Material* material) {
    ReleaseMaterial(material);
    return nullptr;
}

}  // namespace

Material* CreateMaterial() {
    MaterialModuleBlock* block = Block();
    if (!block || !block->freeList) {
        return nullptr;
    }
    auto* material = static_cast<Material*>(FreeListAlloc(block->freeList, kHintMaterialFreeList));
    if (!material) {
        return nullptr;
    }
    material->texture = nullptr;
    // Opaque white. All fields are set before the constructors run, so these do not see leftovers
    // from an earlier use of the entry.
    material->colour[0] = material->colour[1] = material->colour[2] = material->colour[3] = 255;
    material->pipeline = nullptr;
    material->ambient = 1.0f;
    material->specular = 1.0f;
    material->diffuse = 1.0f;
    material->referenceCount = 1;
    if (!PluginRegistryConstructExtensions(&g_materialRegistry, material)) {
        FreeListFree(block->freeList, material);
        return nullptr;
    }
    return material;
}

std::int32_t ReleaseMaterial(Material* material) {
    // While other holders remain, only the count drops. The last release runs the plug-in
    // destructors first, with the texture still set, and then gives up the texture.
    if (material->referenceCount > 1) {
        --material->referenceCount;
        return 1;
    }
    PluginRegistryDestructExtensions(&g_materialRegistry, material);
    if (material->texture) {
        TextureDestroy(material->texture);
        material->texture = nullptr;
    }
    if (MaterialModuleBlock* block = Block()) {
        FreeListFree(block->freeList, material);
    }
    return 1;
}

Material* AddMaterialReference(Material* material) {
    ++material->referenceCount;
    return material;
}

Material* SetMaterialTexture(Material* material, EngineTexture* texture) {
    // The new texture gains its reference before the old one loses its own. Setting the same
    // texture again then takes a count of 1 to 2 and back to 1; the other order would pass through
    // 0 and free it.
    if (texture) {
        TextureAddReference(texture);
    }
    if (material->texture) {
        TextureDestroy(material->texture);
    }
    material->texture = texture;
    return material;
}

bool MaterialIsTransparent(const Material* material) {
    if (material->colour[3] != 255) {
        return true;
    }
    const EngineRaster* raster = material->texture ? material->texture->raster : nullptr;
    if (!raster) {
        return false;
    }
    // The raster keeps the format's upper byte, so it is shifted by 8 to compare with the full
    // codes. The format alone decides: a texture in one of these formats counts as transparent
    // even if all its texels are opaque.
    const std::uint32_t code = (static_cast<std::uint32_t>(raster->format) << 8) & kRasterFormatCodeMask;
    return code == kRasterFormat1555 || code == kRasterFormat4444 || code == kRasterFormat8888;
}

std::int32_t MaterialRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                    PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_materialRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t MaterialRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read,
                                          PluginStreamWrite write, PluginStreamSize size) {
    return PluginRegistryAddStream(&g_materialRegistry, pluginId, read, write, size);
}

MaterialList* MaterialListInit(MaterialList* list) {
    list->materials = nullptr;
    list->count = 0;
    list->capacity = 0;
    return list;
}

MaterialList* MaterialListDestroy(MaterialList* list) {
    // Entries that share a material each hold a reference, so releasing once per entry is right
    // for duplicates too. The list ends up empty and can be filled again.
    for (std::int32_t i = 0; i < list->count; ++i) {
        ReleaseMaterial(list->materials[i]);
    }
    if (list->materials) {
        EngineFree(list->materials);
    }
    return MaterialListInit(list);
}

MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source) {
    MaterialListInit(destination);
    if (source->materials && source->capacity > 0) {
        if (!Reserve(destination, source->capacity)) {
            return nullptr;
        }
        // The copy shares the materials and keeps the spare room: with count 3 and capacity 20,
        // three entries gain a reference and seventeen become null.
        for (std::int32_t i = 0; i < source->capacity; ++i) {
            destination->materials[i] =
                i < source->count ? AddMaterialReference(source->materials[i]) : nullptr;
        }
    }
    destination->count = source->count;
    destination->capacity = source->capacity;
    return destination;
}

std::int32_t MaterialListAppend(MaterialList* list, Material* material) {
    // On failure -1 comes back before any reference is taken. Otherwise the result is the new
    // entry's index, and the caller still owns its own reference.
    if (list->count >= list->capacity && !Reserve(list, list->capacity + kMaterialListGrowth)) {
        return -1;
    }
    list->materials[list->count] = AddMaterialReference(material);
    return list->count++;
}

std::int32_t MaterialListFind(const MaterialList* list, const Material* material) {
    // Searched from the end, so a material listed twice gives its highest index: in A, B, A the
    // answer for A is 2.
    for (std::int32_t i = list->count - 1; i >= 0; --i) {
        if (list->materials[i] == material) {
            return i;
        }
    }
    return -1;
}

Material* MaterialStreamRead(EngineStream* stream) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    // A shorter record leaves its missing fields 0; a longer one has its tail skipped.
    std::array<std::uint8_t, kMaterialStructBytes> record{};
    const std::uint32_t taken = length < kMaterialStructBytes ? length : kMaterialStructBytes;
    if (StreamRead(stream, record.data(), taken) != taken ||
        (length > taken && !StreamSkip(stream, length - taken))) {
        return nullptr;
    }
    ByteReader reader(record.data(), record.size());
    reader.u32();  // flags, not interpreted
    std::uint8_t colour[4];
    reader.bytes(colour, sizeof colour);
    reader.u32();  // not interpreted
    const std::uint32_t textured = reader.u32();
    const float ambient = reader.f32();
    const float specular = reader.f32();
    const float diffuse = reader.f32();

    Material* material = CreateMaterial();
    if (!material) {
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        material->colour[i] = colour[i];
    }
    material->ambient = ambient;
    material->specular = specular;
    material->diffuse = diffuse;

    if (textured) {
        if (!StreamFindChunk(stream, kChunkTexture, nullptr, nullptr)) {
            return FailMaterial(material);
        }
        // A texture that no dictionary holds and no loader makes is no failure:
        // the chunk is consumed and the material stays untextured.
        EngineError pending{};
        // Sets aside an error raised earlier, so that the one fetched after the texture read can
        // be judged as that read's own.
        ErrorGet(&pending);
        // The reader's reference passes to the material, so none is added here.
        material->texture = TextureReadFromStream(stream);
        EngineError after{};
        ErrorGet(&after);
        // A null texture with no error, or with kCoreErrTextureNotFound, lets the material go on.
        // Any other error is set again for the caller and ends the read.
        if (!material->texture && after.code != kErrNone && after.code != kCoreErrTextureNotFound) {
            ErrorSet(&after);
            return FailMaterial(material);
        }
        if (pending.code != kErrNone) {
            ErrorSet(&pending);
        }
    }
    // The record is not tied to one material, so it is cleared before the extensions are read;
    // otherwise an owner noted for an earlier material could be applied to this one.
    PipelineOwnerRecord* owner = MaterialPipelineOwnerRecord();
    *owner = PipelineOwnerRecord{};
    if (!PluginRegistryReadExtensions(&g_materialRegistry, stream, material)) {
        return FailMaterial(material);
    }
    // The plug-in that owned the material's pipeline gives it back.
    if (owner->pluginId != 0) {
        PluginRegistryApplyRenderRight(&g_materialRegistry, owner->pluginId, material, owner->data);
    }
    return material;
}

MaterialList* MaterialListStreamRead(EngineStream* stream, MaterialList* list) {
    MaterialListInit(list);
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    std::int32_t count = 0;
    // Testing the length first also keeps the later length - 4 from wrapping round. A length of 16
    // leaves 12 bytes, room for 3 indices, so a count of 4 is refused below.
    if (length < 4 || !StreamReadWords(stream, &count, 4)) {
        if (length < 4) RaiseRead();
        return nullptr;
    }
    // The indices must lie inside the struct chunk.
    if (count < 0 || static_cast<std::uint32_t>(count) > (length - 4) / 4) {
        RaiseRead();
        return nullptr;
    }
    if (count == 0) {
        // An empty list allocates no array, but the rest of the struct is still skipped so that
        // the stream stands behind it.
        return StreamSkip(stream, length - 4) ? list : nullptr;
    }
    // The indices are read in pieces, so that a count the stream does not
    // hold fails on the missing bytes before it sizes anything.
    const std::size_t indexBytes = sizeof(std::int32_t) * static_cast<std::size_t>(count);
    std::vector<std::int32_t> indices;
    constexpr std::size_t kPiece = 1024;
    bool ok = true;
    while (ok && indices.size() < static_cast<std::size_t>(count)) {
        // A count of 2500 is read as 1024, 1024 and 452 indices.
        const std::size_t take = std::min(kPiece, static_cast<std::size_t>(count) - indices.size());
        const std::size_t at = indices.size();
        indices.resize(at + take);
        ok = StreamReadWords(stream, indices.data() + at,
                             static_cast<std::uint32_t>(take * sizeof(std::int32_t))) != nullptr;
    }
    // The list's array is allocated only once all indices have arrived. Struct bytes beyond them
    // are skipped, so the stream stands behind the struct chunk, ready for the first material.
    ok =
        ok && Reserve(list, count) &&
        (length - 4 == indexBytes || StreamSkip(stream, static_cast<std::uint32_t>(length - 4 - indexBytes)));
    for (std::int32_t i = 0; ok && i < count; ++i) {
        const std::int32_t index = indices[i];
        // A negative index takes the next material chunk from the stream. For -1, -1, 0 two
        // materials are read and the third entry shares the first, which then has two references.
        if (index < 0) {
            Material* material = StreamFindChunk(stream, kChunkMaterial, nullptr, nullptr)
                                     ? MaterialStreamRead(stream)
                                     : nullptr;
            ok = material != nullptr;
            if (ok) {
                MaterialListAppend(list, material);  // capacity reserved: cannot fail
                // The list holds its own reference now, so the reader's is dropped and one
                // remains.
                ReleaseMaterial(material);
            }
        } else if (index < list->count) {
            MaterialListAppend(list, list->materials[index]);
        } else {
            // Names an entry not read yet (or beyond the list).
            RaiseRead();
            ok = false;
        }
    }
    if (!ok) {
        // Releases the materials appended so far and leaves the list empty, so the caller has
        // nothing to undo.
        MaterialListDestroy(list);
        return nullptr;
    }
    return list;
}

namespace {

std::uint32_t StructSize() {
    return kChunkHeaderBytes + kMaterialStructBytes;
}

// The index of the first entry holding the same material as entry i.
std::int32_t FirstHolder(const MaterialList* list, std::int32_t i) {
    // Only earlier entries are looked at, so the first holder itself gets -1: A, B, A gives -1,
    // -1, 0. MaterialListStreamRead takes that -1 as the sign to read a new material.
    for (std::int32_t j = 0; j < i; ++j) {
        if (list->materials[j] == list->materials[i]) {
            return j;
        }
    }
    return -1;
}

bool WriteHeader(EngineStream* stream, std::uint32_t type, std::uint32_t length) {
    return StreamWriteChunkHeader(stream, type, length, kLibraryVersion, kLibraryBuild) != nullptr;
}

}  // namespace

std::int32_t MaterialStreamGetSize(const Material* material) {
    // Counts the struct, texture and extension chunks with their headers. The material chunk's own
    // header is left out; MaterialListStreamGetSize adds it.
    std::int32_t size = static_cast<std::int32_t>(StructSize());
    if (material->texture) {
        size += static_cast<std::int32_t>(kChunkHeaderBytes) + TextureStreamGetSize(material->texture);
    }
    return size + static_cast<std::int32_t>(kChunkHeaderBytes) +
           PluginRegistryGetExtensionsSize(&g_materialRegistry, material);
}

const Material* MaterialStreamWrite(const Material* material, EngineStream* stream) {
    // Seven four-byte fields, 28 bytes, in the order in which MaterialStreamRead takes them. The
    // zeros fill the two words that the reader ignores.
    ByteWriter record;
    record.u32(0);
    record.bytes(material->colour, 4);
    record.u32(0);
    record.u32(material->texture ? 1 : 0);
    record.f32(material->ambient);
    record.f32(material->specular);
    record.f32(material->diffuse);
    if (!WriteHeader(stream, kChunkMaterial, static_cast<std::uint32_t>(MaterialStreamGetSize(material))) ||
        !WriteHeader(stream, kChunkStruct, kMaterialStructBytes) ||
        !StreamWrite(stream, record.data().data(), static_cast<std::uint32_t>(record.size())) ||
        (material->texture && !TextureStreamWrite(material->texture, stream)) ||
        !PluginRegistryWriteExtensions(&g_materialRegistry, stream, material)) {
        return nullptr;
    }
    return material;
}

std::int32_t MaterialListStreamGetSize(const MaterialList* list) {
    // The struct holds the count and one index per entry, but a shared material is counted once:
    // A, B, A takes 4 + 12 bytes of struct data and two material chunks.
    std::int32_t size = static_cast<std::int32_t>(kChunkHeaderBytes) + 4 + 4 * list->count;
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (FirstHolder(list, i) < 0) {
            size += static_cast<std::int32_t>(kChunkHeaderBytes) + MaterialStreamGetSize(list->materials[i]);
        }
    }
    return size;
}

const MaterialList* MaterialListStreamWrite(const MaterialList* list, EngineStream* stream) {
    ByteWriter indices;
    indices.i32(list->count);
    for (std::int32_t i = 0; i < list->count; ++i) {
        indices.i32(FirstHolder(list, i));
    }
    if (!WriteHeader(stream, kChunkMaterialList,
                     static_cast<std::uint32_t>(MaterialListStreamGetSize(list))) ||
        !WriteHeader(stream, kChunkStruct, static_cast<std::uint32_t>(indices.size())) ||
        !StreamWrite(stream, indices.data().data(), static_cast<std::uint32_t>(indices.size()))) {
        return nullptr;
    }
    // Chunks go out in list order, because the reader takes the next one for each -1 and nothing
    // in a chunk names its entry.
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (FirstHolder(list, i) < 0 && !MaterialStreamWrite(list->materials[i], stream)) {
            return nullptr;
        }
    }
    return list;
}

std::int32_t MaterialModuleAttach() {
    // Block() finds the free list through this offset once the module is open.
    g_materialModuleOffset = EngineRegisterPlugin(sizeof(MaterialModuleBlock), kMaterialModuleId,
                                                  MaterialModuleOpen, MaterialModuleClose);
    return g_materialModuleOffset;
}

}  // namespace varnok::engine
