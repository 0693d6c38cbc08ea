// Lights: creation, setters, the light module and the light chunk.
#include "engine3d/world/light.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/object_list.h"

namespace varnok::engine {

// Creates, changes, frees and streams lights. Memory comes from a free list that the light module
// makes when it opens, with entries of g_lightRegistry's size, so plug-ins have to register and
// LightModuleAttach has to run before that. CreateLight and FreeLight reach the list through
// Block(), and lights left over at close are unlinked and freed by the module itself.
// LightStreamRead starts from CreateLight and fills the fields directly; LightStreamWrite packs
// the same 24-byte record.
EnginePluginRegistry g_lightRegistry = MakePluginRegistry(sizeof(Light));
std::int32_t g_lightModuleOffset = -1;

namespace {

constexpr std::uint32_t kLightsPerBlock = 32;
constexpr std::uint32_t kHintLightFreeList = 0x40506;
constexpr float kMaxConeAngle = 1.5707964f;

std::int32_t g_lightModuleOpenCount = 0;

// The offset alone does not tell whether the module is open, so the open count guards the block.
LightModuleBlock* Block() {
    if (g_lightModuleOpenCount <= 0) return nullptr;
    return static_cast<LightModuleBlock*>(EngineModuleBlock(g_lightModuleOffset));
}

EngineFrameObject* LightPassThrough(EngineFrameObject* object) {
    return object;
}

// Keeps kLightGrey in step with the colour; alpha is not compared. Code that writes colour[]
// directly has to call this afterwards, as LightStreamRead does.
void UpdateGrey(Light* light) {
    if (light->colour[0] == light->colour[1] && light->colour[0] == light->colour[2]) {
        light->object.privateFlags |= kLightGrey;
    } else {
        light->object.privateFlags &= static_cast<std::uint8_t>(~kLightGrey);
    }
}

// Plug-in destructors run first, while the light is still attached to its frame. Clump and world
// links are not touched here; CloseLight removes them beforehand.
void FreeLight(Light* light) {
    PluginRegistryDestructExtensions(&g_lightRegistry, light);
    DetachObjectFromFrame(&light->object);
    if (LightModuleBlock* block = Block()) FreeListFree(block->freeList, light);
}

void CloseLight(void* entry, void*) {
    auto* light = static_cast<Light*>(entry);
    // A leftover light leaves its clump's and world's lists before it goes,
    // so the clumps closed after it do not reach it.
    if (g_lightClumpLinkOffset >= 0) ListRemove(&LightClumpLink(light)->link);
    ListRemove(&light->worldLink);
    FreeLight(light);
}

void* LightModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<LightModuleBlock*>(PluginData(instance, offset));
    block->freeList = FreeListCreate(static_cast<std::uint32_t>(g_lightRegistry.size), kLightsPerBlock,
                                     kFreeListDefaultAlignment, kHintLightFreeList);
    if (!block->freeList) return nullptr;
    ++g_lightModuleOpenCount;
    return instance;
}

void* LightModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<LightModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        // The open count is still above zero during this walk, so Block() answers and FreeLight
        // can return each light to the list.
        FreeListForEachUsed(block->freeList, CloseLight, nullptr);
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    --g_lightModuleOpenCount;
    return instance;
}

}  // namespace

Light* CreateLight(std::uint8_t kind) {
    LightModuleBlock* block = Block();
    if (!block) return nullptr;
    auto* light = static_cast<Light*>(FreeListAlloc(block->freeList, kHintLightFreeList));
    if (!light) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, g_lightRegistry.size);
        return nullptr;
    }
    // Clears only the Light fields; plug-in bytes are left to the constructors run below.
    std::memset(static_cast<void*>(light), 0, sizeof(Light));
    FrameObjectInit(&light->object, kLightObjectType, LightPassThrough);
    light->object.subtype = kind;
    light->object.flags = kLightLightsAtomics | kLightLightsSectors;
    light->object.privateFlags = kLightGrey;
    light->colour[0] = light->colour[1] = light->colour[2] = light->colour[3] = 1.0f;
    ListInit(&light->sectorTies);
    // One behind the current pass, so the new light does not count as visited yet. The cast wraps:
    // a counter of 0 gives 65535.
    light->lightFrame = static_cast<std::uint16_t>(GetEngineInstance()->lightPassCounter - 1);
    if (!PluginRegistryConstructExtensions(&g_lightRegistry, light)) {
        FreeListFree(block->freeList, light);
        return nullptr;
    }
    return light;
}

std::int32_t DestroyLight(Light* light) {
    FreeLight(light);
    return 1;
}

Light* SetLightRadius(Light* light, float radius) {
    light->radius = radius;
    if (light->object.frame) FrameMarkDirty(light->object.frame);
    return light;
}

Light* SetLightColour(Light* light, const float colour[4]) {
    for (int i = 0; i < 4; ++i) light->colour[i] = colour[i];
    UpdateGrey(light);
    return light;
}

Light* SetLightConeAngle(Light* light, float angle) {
    // The negated test refuses a NaN angle too. Angle 0 is stored as -1 and pi/2 as about 0.
    if (!(angle >= 0.0f) || angle > kMaxConeAngle) return nullptr;
    light->cone = -std::cos(angle);
    return light;
}

float GetLightConeAngle(const Light* light) {
    // The clamps keep acos inside its domain, since LightStreamRead stores the cone unchecked. A
    // new light has cone 0 and reads as pi/2; a streamed cone of 0.5 gives acos(-0.5), about 2.09.
    const float c = -light->cone;
    if (c >= 1.0f) return 0.0f;
    if (c <= -1.0f) return 3.1415927f;
    return std::acos(c);
}

Light* SetLightFrame(Light* light, EngineFrame* frame) {
    AttachObjectToFrame(&light->object, frame);
    return light;
}

std::int32_t LightRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy) {
    // The module takes the registry's size when it opens, so a plug-in added later would have no
    // room in the list's entries.
    return PluginRegistryAdd(&g_lightRegistry, size, pluginId, constructor, destructor, copy);
}

Light* LightStreamRead(EngineStream* stream) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) return nullptr;
    // A shorter record reads zeros for what it lacks; a longer one's rest is skipped.
    std::uint8_t record[kLightStructBytes] = {};
    const std::uint32_t take = length < kLightStructBytes ? length : kLightStructBytes;
    if (StreamRead(stream, record, take) != take || (length > take && !StreamSkip(stream, length - take))) {
        EngineRaiseError(kWorldPluginId, kErrRead);
        return nullptr;
    }
    const auto word = [&](int i) {
        return static_cast<std::uint32_t>(record[4 * i]) |
               static_cast<std::uint32_t>(record[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(record[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(record[4 * i + 3]) << 24;
    };
    const auto asFloat = [&](int i) { return std::bit_cast<float>(word(i)); };
    const std::uint32_t last = word(5);
    // Bits 16 to 23 hold the kind and the low byte the flags: 0x00800003 makes a local light of
    // kind 0x80 with flags 3. Alpha is not in the record and stays at CreateLight's 1.0.
    Light* light = CreateLight(static_cast<std::uint8_t>(last >> 16));
    if (!light) return nullptr;
    light->radius = asFloat(0);
    light->colour[0] = asFloat(1);
    light->colour[1] = asFloat(2);
    light->colour[2] = asFloat(3);
    light->cone = asFloat(4);
    light->object.flags = static_cast<std::uint8_t>(last);
    UpdateGrey(light);
    if (!PluginRegistryReadExtensions(&g_lightRegistry, stream, light)) {
        DestroyLight(light);
        return nullptr;
    }
    return light;
}

std::int32_t LightStreamGetSize(const Light* light) {
    // Two headers, for the struct and the extension chunk; the light chunk's own header is not
    // counted.
    return static_cast<std::int32_t>(2 * kChunkHeaderBytes + kLightStructBytes) +
           PluginRegistryGetExtensionsSize(&g_lightRegistry, light);
}

const Light* LightStreamWrite(const Light* light, EngineStream* stream) {
    const float floats[5] = {light->radius, light->colour[0], light->colour[1], light->colour[2],
                             light->cone};
    const std::uint32_t last = static_cast<std::uint32_t>(light->object.flags) |
                               static_cast<std::uint32_t>(light->object.subtype) << 16;
    // The steps run in stream order and stop at the first failure, so a null result can leave part
    // of the chunk written.
    if (!StreamWriteChunkHeader(stream, kChunkLight, static_cast<std::uint32_t>(LightStreamGetSize(light)),
                                kLibraryVersion, kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kLightStructBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteFloats(stream, floats, sizeof floats) || !StreamWriteInt32s(stream, &last, sizeof last) ||
        !PluginRegistryWriteExtensions(&g_lightRegistry, stream, light)) {
        return nullptr;
    }
    return light;
}

std::int32_t LightModuleAttach() {
    g_lightModuleOffset =
        EngineRegisterPlugin(sizeof(LightModuleBlock), kLightModuleId, LightModuleOpen, LightModuleClose);
    return g_lightModuleOffset;
}

}  // namespace varnok::engine
