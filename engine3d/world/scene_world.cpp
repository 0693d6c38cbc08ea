// Scene worlds: creation, destruction, membership of clumps, lights and
// cameras, the sector modules and the world module with its default pipelines.
#include "engine3d/world/scene_world.h"

#include <cstddef>
#include <cstring>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_lights.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/world/light.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/object_list.h"
#include "engine3d/world/world_object_access.h"
#include "engine3d/world/world_object_extensions.h"

namespace varnok::engine {

// Creates worlds with a single root sector, moves clumps, lights and cameras in and out of them,
// and sets up the default pipelines that draw atomics and sectors. Clump and light membership is
// kept twice, as a link in a list of the world and as a world pointer in the object's extension,
// and both must change together; atomics and cameras have the pointer alone. Opening the world
// module fills the pipeline slots, and closing it destroys leftover worlds before the pipelines.
// The two registries hold the full object sizes, extensions included, which creation uses for its
// allocations.
EnginePluginRegistry g_worldRegistry = MakePluginRegistry(sizeof(SceneWorld));
EnginePluginRegistry g_sectorRegistry = MakePluginRegistry(sizeof(WorldSector));

namespace {

constexpr std::uint32_t kHintWorld = 0x30507;
constexpr std::int32_t kErrNotInWorld = 4;

// Pipeline slots in the pipeline module's world slots.
constexpr int kSlotCurrentAtomic = 0;
constexpr int kSlotCurrentSector = 1;
// The open slots keep the pipelines this module made and must destroy. The current slots may
// instead point to a pipeline set by the application, which is not destroyed here.
constexpr int kSlotOpenAtomic = 6;
constexpr int kSlotOpenSector = 7;

std::int32_t g_worldModuleOffset = -1;
// True from the world module's open to its close.
bool g_worldModuleOpen = false;
std::int32_t g_sectorModuleOffset = -1;
std::int32_t g_extraModuleOffset = -1;

Atomic* AtomicOfClumpLink(EngineListLink* link) {
    return ListOwner<Atomic>(link, offsetof(Atomic, clumpLink));
}

template <typename F>
void ForEachLightLink(Clump* clump, F f) {
    // The clump link sits in the light's extension data, so its distance from the start of the
    // light is known only at run time: the extension's offset plus the field's offset within
    // ClumpLink. With 160 and 8, for example, the light starts 168 bytes before the link.
    for (EngineListLink* link = clump->lights.next; link != &clump->lights;) {
        EngineListLink* next = link->next;
        f(ListOwner<Light>(link,
                           static_cast<std::size_t>(g_lightClumpLinkOffset) + offsetof(ClumpLink, link)));
        link = next;
    }
}

template <typename F>
void ForEachCameraLink(Clump* clump, F f) {
    for (EngineListLink* link = clump->cameras.next; link != &clump->cameras;) {
        EngineListLink* next = link->next;
        f(ListOwner<EngineCamera>(
            link, static_cast<std::size_t>(g_cameraClumpLinkOffset) + offsetof(ClumpLink, link)));
        link = next;
    }
}

void DestroySector(WorldSector* sector) {
    // Null is accepted because CreateSceneWorld clears the root sector on one failure path before
    // it calls DestroySceneWorld.
    if (!sector) return;
    if (sector->instanceData) {
        ResourceArenaFreeEntry(sector->instanceData);
        sector->instanceData = nullptr;
    }
    // Ties are linked into the sector's own lists, so they have to go while the sector's memory
    // still exists.
    FreeSectorTies(sector);
    PluginRegistryDestructExtensions(&g_sectorRegistry, sector);
    if (sector->mesh) DestroyMeshHeader(sector->mesh);
    EngineFree(sector);
}

EnginePipeline** Slots() {
    PipelineModuleBlock* block = PipelineGetModuleBlock();
    return block ? block->worldSlots : nullptr;
}

// Returning null reports that the module could not open; by then both default pipelines have been
// taken down again.
void* WorldModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    static_cast<std::int32_t*>(PluginData(instance, offset))[0] = 1;
    EnginePipeline** slots = Slots();
    if (!slots) return nullptr;
    // The slots must be null before creation starts, because the cleanup below destroys whatever
    // the open slots hold. If the atomic pipeline fails, the sector one is never tried and its
    // slot is still null.
    for (int i = 0; i < 9; ++i) slots[i] = nullptr;
    if (!CreateDefaultAtomicPipeline() || !CreateDefaultWorldSectorPipeline()) {
        DestroyDefaultWorldSectorPipeline();
        DestroyDefaultAtomicPipeline();
        return nullptr;
    }
    g_worldModuleOpen = true;
    return instance;
}

void* WorldModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    // Worlds the application left behind go with the engine.
    while (WorldListCount() > 0) DestroySceneWorld(WorldListAt(0));
    DestroyDefaultWorldSectorPipeline();
    DestroyDefaultAtomicPipeline();
    static_cast<std::int32_t*>(PluginData(instance, offset))[0] = 0;
    // Cleared last, so code that runs while the leftover worlds are destroyed still sees the
    // module as open.
    g_worldModuleOpen = false;
    return instance;
}

// The sector module and the extra module share this pair of callbacks; each counts in its own
// block, found through the offset passed in.
void* CountOpen(void* instance, std::int32_t offset, std::int32_t) {
    ++*static_cast<std::int32_t*>(PluginData(instance, offset));
    return instance;
}

void* CountClose(void* instance, std::int32_t offset, std::int32_t) {
    --*static_cast<std::int32_t*>(PluginData(instance, offset));
    return instance;
}

}  // namespace

EnginePipeline* CreateAllInOnePipeline(EnginePipelineNodeDefinition* node) {
    EnginePipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->owner = kWorldPluginId;
    // The chain ends with a null entry, which marks where the single node stops.
    EnginePipelineNodeDefinition* chain[] = {node, nullptr};
    // The three steps have to run in this order, and the first failure skips the rest. The
    // half-edited pipeline is then destroyed, so the caller gets either a finished pipeline or
    // null.
    if (!PipelineBeginEdit(pipeline) || !PipelineAddNodeChain(pipeline, nullptr, chain) ||
        !PipelineEndEdit(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

bool SceneWorldsOpen() {
    // The module's open flag, not its block: an engine started later without
    // the world plug-in has no block at the old offset.
    const EngineInstance* instance = GetEngineInstance();
    return g_worldModuleOpen && instance && instance->status == kEngineStarted;
}

// Compares addresses without reading through the pointer, so a pointer to a destroyed world may be
// passed. A new world allocated at the same address would match too.
bool SceneWorldIsLive(const SceneWorld* world) {
    if (!world) return false;
    for (std::int32_t i = 0; i < WorldListCount(); ++i) {
        if (WorldListAt(i) == world) return true;
    }
    return false;
}

SceneWorld* CreateSceneWorld(const EngineBoundingBox* box) {
    auto* world =
        static_cast<SceneWorld*>(EngineMalloc(static_cast<std::size_t>(g_worldRegistry.size), kHintWorld));
    if (!world) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, g_worldRegistry.size);
        return nullptr;
    }
    // Clears the extension area along with the world itself, so plug-in constructors start from
    // zeroed data.
    std::memset(static_cast<void*>(world), 0, static_cast<std::size_t>(g_worldRegistry.size));
    world->type = kWorldObjectType;
    world->renderOrder = 2;
    MaterialListInit(&world->materialList);
    // Pointing the cursor at the list head means that it stands on no clump.
    world->clumpCursor = &world->clumps;
    ListInit(&world->clumps);
    ListInit(&world->localLights);
    ListInit(&world->globalLights);
    world->box = *box;
    world->renderSector = DefaultWorldSectorRender;
    auto* sector =
        static_cast<WorldSector*>(EngineMalloc(static_cast<std::size_t>(g_sectorRegistry.size), kHintWorld));
    if (!sector) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, g_sectorRegistry.size);
        EngineFree(world);
        return nullptr;
    }
    std::memset(static_cast<void*>(sector), 0, static_cast<std::size_t>(g_sectorRegistry.size));
    sector->type = kAtomicSectorType;
    ListInit(&sector->atomicTies);
    ListInit(&sector->lightTies);
    // The one sector covers the whole world, so both of its boxes equal the world's box.
    sector->box = sector->secondBox = *box;
    world->rootSector = sector;
    // The world is listed before its extensions are constructed, so each later failure has to take
    // it off the list again: by hand just below, and through DestroySceneWorld after that.
    WorldListAdd(world);
    if (!PluginRegistryConstructExtensions(&g_worldRegistry, world)) {
        WorldListRemove(world);
        EngineFree(sector);
        EngineFree(world);
        return nullptr;
    }
    if (!PluginRegistryConstructExtensions(&g_sectorRegistry, sector)) {
        // The sector's extensions were not fully constructed, so they must not be destructed.
        // Clearing the root keeps DestroySceneWorld away from the sector, which is freed directly.
        world->rootSector = nullptr;
        EngineFree(sector);
        DestroySceneWorld(world);
        return nullptr;
    }
    if (!BuildWorldSectorMeshes(world)) {
        DestroySceneWorld(world);
        return nullptr;
    }
    return world;
}

// Each listed clump must still have its world pointer set: RemoveClumpFromSceneWorld refuses a
// clump without one and leaves it linked, and the first loop would then never end.
std::int32_t DestroySceneWorld(SceneWorld* world) {
    // Clumps and lights still in the world leave it first: each keeps links
    // into the world's lists and a pointer to it, which would otherwise
    // point into freed memory (and be written through when they go).
    while (!ListIsEmpty(&world->clumps))
        RemoveClumpFromSceneWorld(world, ListOwner<Clump>(world->clumps.next, offsetof(Clump, worldLink)));
    // Lights belonging to the clumps have normally left with them, so this mostly finds lights
    // that were added on their own.
    for (EngineListLink* lights : {&world->localLights, &world->globalLights}) {
        while (!ListIsEmpty(lights))
            RemoveLightFromSceneWorld(world, ListOwner<Light>(lights->next, offsetof(Light, worldLink)));
    }
    // Off the list before anything is freed, so SceneWorldIsLive no longer accepts a world that is
    // being taken apart.
    WorldListRemove(world);
    MaterialListDestroy(&world->materialList);
    DestroySector(world->rootSector);
    world->rootSector = nullptr;
    // World plug-in destructors run after the sector is gone and find a null root sector, but the
    // world's own fields can still be read.
    PluginRegistryDestructExtensions(&g_worldRegistry, world);
    EngineFree(world);
    return 1;
}

SceneWorld* BuildWorldSectorMeshes(SceneWorld* world) {
    WorldSector* sector = world->rootSector;
    // Having nothing to build counts as success, and a sector that already has a mesh keeps it, so
    // calling this twice is harmless.
    if (!sector || sector->type != kAtomicSectorType || sector->mesh) return world;
    if (sector->polygonCount == 0 || !sector->polygons) {
        // An empty sector gets the shared header, so its mesh pointer is set like that of a sector
        // with triangles.
        sector->mesh = SharedEmptyMeshHeader();
        return world;
    }
    BuildMesh* build = GatherBuildTriangles(sector->polygons, sector->polygonCount, &world->materialList);
    if (!build) return nullptr;
    sector->mesh = BuildMeshHeader(build, static_cast<std::int32_t>(world->worldFlags & 1));
    // The gathered triangles are only input for the header and are released whether or not
    // building it worked. Failure shows as a null mesh in the next line.
    DestroyBuildMesh(build);
    return sector->mesh ? world : nullptr;
}

SceneWorld* AddClumpToSceneWorld(SceneWorld* world, Clump* clump) {
    ClumpWorldData* data = ClumpWorld(clump);
    // Linking a member of a world into a second list would corrupt both.
    if (data->world) return nullptr;
    ListAddHead(&world->clumps, &clump->worldLink);
    ++world->clumpCount;
    data->world = world;
    // Atomics get a world pointer and a dirty frame here, but no sector ties.
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics; link = link->next) {
        Atomic* atomic = AtomicOfClumpLink(link);
        if (atomic->object.frame) FrameMarkDirty(atomic->object.frame);
        AtomicWorld(atomic)->world = world;
    }
    // A light that is already in a world is refused and stays where it was; the result is not
    // checked. Removal therefore compares each light's world before taking it out.
    ForEachLightLink(clump, [&](Light* light) { AddLightToSceneWorld(world, light); });
    ForEachCameraLink(clump, [&](EngineCamera* camera) {
        if (camera->object.frame) FrameMarkDirty(camera->object.frame);
        CameraWorld(camera)->world = world;
    });
    if (clump->frame) {
        MatrixOptimise(&clump->frame->modelling, nullptr);
        FrameMarkDirty(clump->frame);
    }
    return world;
}

SceneWorld* RemoveClumpFromSceneWorld(SceneWorld* world, Clump* clump) {
    ClumpWorldData* data = ClumpWorld(clump);
    // The count and cursor are those of the clump's own world, while the members below are
    // compared with the argument. The two must be the same world, or the members would keep their
    // pointers.
    SceneWorld* own = data->world;
    if (!own) {
        EngineRaiseError(kWorldPluginId, kErrNotInWorld);
        return nullptr;
    }
    --own->clumpCount;
    // Must happen before the clump is unlinked, while its next link is still valid. With clumps A
    // and B, a cursor on A moves to B, and a cursor on B moves to the list head.
    if (own->clumpCursor == &clump->worldLink) own->clumpCursor = clump->worldLink.next;
    ListRemove(&clump->worldLink);
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics; link = link->next) {
        Atomic* atomic = AtomicOfClumpLink(link);
        AtomicWorldData* atomicData = AtomicWorld(atomic);
        // An atomic that points to another world, or to none, is left untouched.
        if (atomicData->world != world) continue;
        if (atomic->instanceData) {
            ResourceArenaFreeEntry(atomic->instanceData);
            // Cleared so that the freed entry cannot be released a second time when the atomic
            // itself goes.
            atomic->instanceData = nullptr;
        }
        FreeAtomicTies(atomic);
        atomicData->world = nullptr;
    }
    ForEachLightLink(clump, [&](Light* light) {
        // RemoveLightFromSceneWorld does not check membership itself, so lights outside this world
        // have to be filtered out first.
        if (LightWorld(light)->world == world) RemoveLightFromSceneWorld(world, light);
    });
    ForEachCameraLink(clump, [&](EngineCamera* camera) {
        CameraWorldData* cameraData = CameraWorld(camera);
        if (cameraData->world != world) return;
        cameraData->world = nullptr;
        cameraData->count = 0;
    });
    data->world = nullptr;
    return world;
}

SceneWorld* GetClumpSceneWorld(const Clump* clump) {
    return ClumpWorld(clump)->world;
}
SceneWorld* GetAtomicSceneWorld(const Atomic* atomic) {
    // Without the attached extensions there is no atomic data to read, so the answer is null. The
    // clump, light and camera versions make no such test and need the extensions in place.
    return WorldObjectExtensionsAttached() ? AtomicWorld(atomic)->world : nullptr;
}

SceneWorld* AddLightToSceneWorld(SceneWorld* world, Light* light) {
    LightWorldData* data = LightWorld(light);
    if (data->world) return nullptr;
    data->world = world;
    // The kind of light decides the list: local lights are reached through sector ties, so their
    // frame is marked dirty, while global lights are only linked.
    if (LightIsLocal(light)) {
        if (light->object.frame) FrameMarkDirty(light->object.frame);
        ListAddHead(&world->localLights, &light->worldLink);
    } else {
        ListAddHead(&world->globalLights, &light->worldLink);
    }
    return world;
}

SceneWorld* RemoveLightFromSceneWorld(SceneWorld* world, Light* light) {
    // The light must be in a world, since its link is removed unconditionally. The list need not
    // be known: unlinking works the same for local and global lights.
    LightWorld(light)->world = nullptr;
    FreeLightTies(light);
    ListRemove(&light->worldLink);
    return world;
}

SceneWorld* GetLightSceneWorld(const Light* light) {
    return LightWorld(light)->world;
}

SceneWorld* AddCameraToSceneWorld(SceneWorld* world, EngineCamera* camera) {
    if (camera->object.frame) FrameMarkDirty(camera->object.frame);
    // The world keeps no list of cameras, so adding one that belongs to another world simply
    // replaces the pointer.
    CameraWorld(camera)->world = world;
    return world;
}

SceneWorld* RemoveCameraFromSceneWorld(SceneWorld* world, EngineCamera* camera) {
    CameraWorldData* data = CameraWorld(camera);
    // Only a camera without any world is refused; its world is not compared with the argument.
    if (!data->world) return nullptr;
    data->world = nullptr;
    data->count = 0;
    return world;
}

SceneWorld* GetCameraSceneWorld(const EngineCamera* camera) {
    return CameraWorld(camera)->world;
}

void ForEachAtomicTie(Atomic* atomic, SectorVisitor visit, void* data) {
    for (EngineListLink* link = atomic->sectorTies.next; link != &atomic->sectorTies;) {
        // Read before the visit, so the visitor may free the current tie. A false result ends the
        // walk early.
        EngineListLink* next = link->next;
        if (!visit(ListOwner<SectorTie>(link, offsetof(SectorTie, objectLink))->sector, data)) return;
        link = next;
    }
}

namespace {
std::int32_t CountList(const EngineListLink* head) {
    std::int32_t count = 0;
    // Walks the whole list on each call, so the cost grows with the number of ties; an empty list
    // gives 0.
    for (const EngineListLink* link = head->next; link != head; link = link->next) ++count;
    return count;
}
}  // namespace

std::int32_t CountSectorLightTies(const WorldSector* sector) {
    return CountList(&sector->lightTies);
}
std::int32_t CountSectorAtomicTies(const WorldSector* sector) {
    return CountList(&sector->atomicTies);
}

SceneWorld* FindSectorWorld(const WorldSector* sector) {
    for (std::int32_t i = 0; i < WorldListCount(); ++i) {
        SceneWorld* world = WorldListAt(i);
        // Comparing the root is enough for worlds made here, because each has just that one
        // sector.
        if (world->rootSector == sector) return world;
    }
    return nullptr;
}

WorldSector* DefaultWorldSectorRender(WorldSector* sector) {
    // An empty sector counts as drawn, so null is left to mean a missing pipeline or a failed
    // execution.
    if (sector->polygonCount == 0) return sector;
    // The sector's own pipeline wins, then that of the engine's current world, then the default. A
    // sector without one in a world that has one uses the world's, even if the application has set
    // another default.
    EnginePipeline* pipeline = sector->pipeline;
    if (!pipeline) {
        if (auto* world = static_cast<SceneWorld*>(GetEngineInstance()->currentWorld))
            pipeline = world->pipeline;
    }
    if (!pipeline) pipeline = GetDefaultWorldSectorPipeline();
    return pipeline && PipelineExecute(pipeline, sector, 1) ? sector : nullptr;
}

// Register before the first world is created: worlds allocated earlier have the smaller size and
// no room for the new data. The same holds for sectors below.
std::int32_t WorldRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_worldRegistry, size, pluginId, constructor, destructor, copy);
}
std::int32_t SectorRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_sectorRegistry, size, pluginId, constructor, destructor, copy);
}
std::int32_t WorldRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                       PluginStreamSize size) {
    return PluginRegistryAddStream(&g_worldRegistry, pluginId, read, write, size);
}
std::int32_t SectorRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                        PluginStreamSize size) {
    return PluginRegistryAddStream(&g_sectorRegistry, pluginId, read, write, size);
}

std::int32_t CreateDefaultAtomicPipeline() {
    EnginePipeline** slots = Slots();
    if (!slots) return 0;
    EnginePipeline* pipeline = CreateAllInOnePipeline(GetAtomicAllInOneNode());
    if (!pipeline) return 0;
    // Stored before the lighting is opened, because the failure path below finds the pipeline to
    // destroy through the open slot.
    slots[kSlotOpenAtomic] = slots[kSlotCurrentAtomic] = pipeline;
    // The driver's atomic lighting must be ready before any atomic is drawn.
    if (!OpenD3D9Lighting()) {
        DestroyDefaultAtomicPipeline();
        return 0;
    }
    // Skinned atomics may draw with generated vertex shaders: their cache
    // follows the started device's capabilities.
    InitVertexShaderCache();
    return 1;
}

std::int32_t CreateDefaultWorldSectorPipeline() {
    EnginePipeline** slots = Slots();
    if (!slots) return 0;
    EnginePipeline* pipeline = CreateAllInOnePipeline(GetWorldSectorAllInOneNode());
    if (!pipeline) return 0;
    // Both slots start out equal; SetDefaultWorldSectorPipeline later changes only the current
    // one.
    slots[kSlotOpenSector] = slots[kSlotCurrentSector] = pipeline;
    return 1;
}

void DestroyDefaultAtomicPipeline() {
    EnginePipeline** slots = Slots();
    if (!slots) return;
    UntrackAllGeometries();
    ReleaseVertexShaderCache();
    CloseD3D9Lighting();
    // Drops an application pipeline from the current slot without destroying it; only the one in
    // the open slot is destroyed.
    slots[kSlotCurrentAtomic] = slots[kSlotOpenAtomic];
    // The test lets this function run twice. When lighting fails, CreateDefaultAtomicPipeline has
    // already called it, and WorldModuleOpen then calls it again.
    if (slots[kSlotOpenAtomic]) PipelineDestroy(slots[kSlotOpenAtomic]);
    slots[kSlotOpenAtomic] = slots[kSlotCurrentAtomic] = nullptr;
}

void DestroyDefaultWorldSectorPipeline() {
    EnginePipeline** slots = Slots();
    if (!slots) return;
    if (slots[kSlotOpenSector]) PipelineDestroy(slots[kSlotOpenSector]);
    slots[kSlotOpenSector] = slots[kSlotCurrentSector] = nullptr;
}

void SetDefaultAtomicPipeline(EnginePipeline* pipeline) {
    // Null restores the pipeline made at open. The previous current pipeline is not destroyed, so
    // its owner still has to do that.
    if (EnginePipeline** slots = Slots())
        slots[kSlotCurrentAtomic] = pipeline ? pipeline : slots[kSlotOpenAtomic];
}

void SetDefaultWorldSectorPipeline(EnginePipeline* pipeline) {
    if (EnginePipeline** slots = Slots())
        slots[kSlotCurrentSector] = pipeline ? pipeline : slots[kSlotOpenSector];
}

EnginePipeline* GetDefaultAtomicPipeline() {
    EnginePipeline** slots = Slots();
    // Null both when the pipeline module has no block and when the slot is empty, as before the
    // world module opens.
    return slots ? slots[kSlotCurrentAtomic] : nullptr;
}

EnginePipeline* GetDefaultWorldSectorPipeline() {
    EnginePipeline** slots = Slots();
    return slots ? slots[kSlotCurrentSector] : nullptr;
}

std::int32_t WorldModuleAttach() {
    // This only registers the callbacks; the pipelines are created when WorldModuleOpen runs.
    g_worldModuleOffset =
        EngineRegisterPlugin(3 * sizeof(std::int32_t), kWorldModuleId, WorldModuleOpen, WorldModuleClose);
    return g_worldModuleOffset;
}

std::int32_t SectorModulesAttach() {
    g_sectorModuleOffset = EngineRegisterPlugin(sizeof(std::int32_t), kSectorModuleId, CountOpen, CountClose);
    return g_sectorModuleOffset;
}

std::int32_t WorldExtraModuleAttach() {
    g_extraModuleOffset =
        EngineRegisterPlugin(sizeof(std::int32_t), kWorldExtraModuleId, CountOpen, CountClose);
    return g_extraModuleOffset;
}

}  // namespace varnok::engine
