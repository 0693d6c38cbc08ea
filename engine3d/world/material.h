#pragma once
// Materials and material lists.
//
// A `Material` says how the triangles naming it are drawn: a texture, an RGBA
// colour, an optional pipeline of its own and three surface coefficients.
// Materials are reference counted; geometries and worlds keep theirs in a
// `MaterialList`, whose every entry holds one reference, and a triangle names
// a material by its index in that list.
//
// The material module (id 0x501) owns the material free list. Rendering
// thread only.

#include <cstdint>

#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineTexture;
struct EnginePipeline;
struct EngineStream;
struct EngineFreeList;

struct Material {
    EngineTexture* texture;    // the material holds one reference; may be null
    std::uint8_t colour[4];    // red, green, blue, alpha
    EnginePipeline* pipeline;  // null: drawn with the owner's pipeline
    float ambient;
    float specular;
    float diffuse;
    std::int16_t referenceCount;
};

struct MaterialList {
    Material** materials;  // null while the capacity is 0
    std::int32_t count;
    std::int32_t capacity;
};

extern EnginePluginRegistry g_materialRegistry;

// A material with colour (255, 255, 255, 255), coefficients 1 and no texture;
// null when the module is closed or out of memory.
Material* CreateMaterial();
// Drops one reference; the last destructs the plug-in data, releases the
// texture and frees the material. Returns 1.
std::int32_t ReleaseMaterial(Material* material);
Material* AddMaterialReference(Material* material);
// References the new texture (may be null) before releasing the old one.
Material* SetMaterialTexture(Material* material, EngineTexture* texture);
// True when drawing must wait for the opaque triangles: alpha below 255 or a
// texture whose raster has an alpha channel.
bool MaterialIsTransparent(const Material* material);

std::int32_t MaterialRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                    PluginDestructor destructor, PluginCopy copy);
std::int32_t MaterialRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read,
                                          PluginStreamWrite write, PluginStreamSize size);

MaterialList* MaterialListInit(MaterialList* list);
// Releases every entry, frees the array, clears count and capacity.
MaterialList* MaterialListDestroy(MaterialList* list);
// Same count and capacity, the same materials with one more reference each;
// null (error 0x80000013) when the array cannot be allocated.
MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source);
// No range check: callers pass an index below the count.
inline Material* MaterialListGet(const MaterialList* list, std::int32_t index) {
    return list->materials[index];
}
// Stores the material with one more reference, growing by 20 entries when
// full; its index, or -1 (error 0x80000013).
std::int32_t MaterialListAppend(MaterialList* list, Material* material);
// The highest index holding the material, else -1.
std::int32_t MaterialListFind(const MaterialList* list, const Material* material);

// Chunk types.
inline constexpr std::uint32_t kChunkMaterial = 7;
inline constexpr std::uint32_t kChunkMaterialList = 8;
// The material record of a material chunk's struct.
inline constexpr std::uint32_t kMaterialStructBytes = 28;
// Entries added when a full list grows.
inline constexpr std::int32_t kMaterialListGrowth = 20;

// At a material chunk's body: the material, or null (error 0x80000004 for a
// bad version, 0x8000001A for a short or malformed chunk). A texture that
// cannot be found leaves the material untextured.
Material* MaterialStreamRead(EngineStream* stream);
// At a material list chunk's body, into an empty list. Every index must be
// negative (a material chunk follows) or name an entry already read. On
// failure the list is left empty and null returned.
MaterialList* MaterialListStreamRead(EngineStream* stream, MaterialList* list);

// Bytes of the chunks after their own headers, and the writers of the whole
// chunks (header included). A list writes each material once, repeats as
// indices of the first entry holding it.
std::int32_t MaterialStreamGetSize(const Material* material);
const Material* MaterialStreamWrite(const Material* material, EngineStream* stream);
std::int32_t MaterialListStreamGetSize(const MaterialList* list);
const MaterialList* MaterialListStreamWrite(const MaterialList* list, EngineStream* stream);

// The material module (id 0x501).
inline constexpr std::int32_t kMaterialModuleId = 0x501;
struct MaterialModuleBlock {
    EngineFreeList* freeList;
};
extern std::int32_t g_materialModuleOffset;
// Registers the module with the engine (between EngineInit and EngineOpen);
// the module block's offset, or -1.
std::int32_t MaterialModuleAttach();

}  // namespace varnok::engine
