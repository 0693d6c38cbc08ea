// World membership of cameras, atomics, clumps and lights; sector ties; the
// frame-sync and camera-update hooks that keep them current.
#include "engine3d/world/world_object_extensions.h"

#include <cstddef>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/light.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/native_data_stream.h"
#include "engine3d/world/object_list.h"
#include "engine3d/world/pipeline_owner.h"

namespace varnok::engine {

namespace {

// Records which world each camera, atomic, clump and light belongs to, and keeps atomics and
// lights tied to the sector they reach. The camera, atomic and light constructors save the
// handlers they find on the object and install hooks that chain to them. On a frame sync the hook
// calls the saved handler first, then rebuilds the ties or the camera's visible list. A tie sits
// in two lists at once, the object's and the sector's, so either end can free it. Ties come from
// free lists that exist only between ModuleOpen and ModuleClose, and the object accessors need the
// offsets stored by AttachWorldObjectExtensions.
constexpr std::uint32_t kAtomicTiesPerBlock = 256;
constexpr std::uint32_t kLightTiesPerBlock = 32;
constexpr std::uint32_t kHintTieFreeList = 0x40509;
constexpr std::int32_t kVisibleGrowth = 50;
// A SectorTie is reached through either of its two links, and each link has its own offset back to
// the tie. Using the wrong one yields a pointer into the middle of a tie.
constexpr std::size_t kSectorLinkOffset = offsetof(SectorTie, sectorLink);
constexpr std::size_t kObjectLinkOffset = offsetof(SectorTie, objectLink);

struct WorldObjectModuleBlock {
    EngineFreeList* atomicTies;
    EngineFreeList* lightTies;
    std::int32_t openCount;
};

// -1 means not registered. WorldObjectExtensionsAttached tests the four object offsets against it.
std::int32_t g_moduleOffset = -1;
std::int32_t g_moduleOpenCount = 0;
std::int32_t g_cameraOffset = -1;
std::int32_t g_atomicOffset = -1;
std::int32_t g_clumpOffset = -1;
std::int32_t g_lightOffset = -1;

// A function-local static is built on first use, so the list does not depend on the initialisation
// order of other globals.
std::vector<SceneWorld*>& Worlds() {
    static std::vector<SceneWorld*> worlds;
    return worlds;
}

// Null while the module is not open. Callers then pass on a null free list: Tie reports failure,
// and the freeing functions only unlink.
WorldObjectModuleBlock* Block() {
    if (g_moduleOpenCount <= 0) return nullptr;
    return static_cast<WorldObjectModuleBlock*>(EngineModuleBlock(g_moduleOffset));
}

SectorTie* TieOfObjectLink(EngineListLink* link) {
    return ListOwner<SectorTie>(link, kObjectLinkOffset);
}
SectorTie* TieOfSectorLink(EngineListLink* link) {
    return ListOwner<SectorTie>(link, kSectorLinkOffset);
}

// Empties an object's tie list. It reads head->next afresh on each pass, so a freed tie is not
// touched again, and it unlinks both ends before the memory goes back. Otherwise the sector's list
// would still run through the freed tie.
void FreeTieList(EngineListLink* head, EngineFreeList* list) {
    while (!ListIsEmpty(head)) {
        EngineListLink* link = head->next;
        SectorTie* tie = TieOfObjectLink(link);
        ListRemove(&tie->sectorLink);
        ListRemove(link);
        if (list) FreeListFree(list, tie);
    }
}

// Links one new tie between an object and a sector. A null list takes the same path as a failed
// allocation: an error is raised, false is returned and neither list has changed.
bool Tie(EngineFreeList* list, void* object, EngineListLink* objectTies, WorldSector* sector,
         EngineListLink* sectorTies) {
    auto* tie = static_cast<SectorTie*>(list ? FreeListAlloc(list, kHintTieFreeList) : nullptr);
    if (!tie) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, sizeof(SectorTie));
        return false;
    }
    tie->object = object;
    tie->sector = sector;
    ListAddHead(sectorTies, &tie->sectorLink);
    ListAddHead(objectTies, &tie->objectLink);
    return true;
}

// Every atomic sector the box reaches. With no plane sectors the root sector
// is reached whatever the box.
template <typename Visit>
void WalkSectors(SceneWorld* world, Visit visit) {
    if (world->rootSector && world->rootSector->type == kAtomicSectorType) visit(world->rootSector);
}

EngineFrameObject* AtomicWorldSync(EngineFrameObject* object) {
    auto* atomic = reinterpret_cast<Atomic*>(object);
    AtomicWorldData* data = AtomicWorld(atomic);
    // If the saved handler fails, the atomic keeps the ties it had.
    if (data->savedSync && !data->savedSync(object)) return nullptr;
    if (data->world) {
        WorldObjectModuleBlock* block = Block();
        // The old ties go first. Without this, each sync would add another tie to the same sector.
        FreeAtomicTies(atomic);
        GetAtomicWorldBoundingSphere(atomic);
        WalkSectors(data->world, [&](WorldSector* sector) {
            Tie(block ? block->atomicTies : nullptr, atomic, &atomic->sectorTies, sector,
                &sector->atomicTies);
        });
    }
    return object;
}

// Unlike the atomic hook, this one raises an error when the saved handler fails but still returns
// the object. Ties are rebuilt only for a local light that has both a world and a frame. In the
// other cases the existing ties are left alone.
EngineFrameObject* LightWorldSync(EngineFrameObject* object) {
    auto* light = reinterpret_cast<Light*>(object);
    LightWorldData* data = LightWorld(light);
    if (data->savedSync && !data->savedSync(object)) {
        EngineRaiseError(kWorldPluginId, kErrInvalidArgument);
        return object;
    }
    if (LightIsLocal(light) && data->world && light->object.frame) {
        WorldObjectModuleBlock* block = Block();
        FreeLightTies(light);
        FrameGetWorldMatrix(light->object.frame);
        WalkSectors(data->world, [&](WorldSector* sector) {
            Tie(block ? block->lightTies : nullptr, light, &light->sectorTies, sector, &sector->lightTies);
        });
    }
    return object;
}

// The sectors of the camera's world inside its frustum: a sector is outside
// when the corner of its box nearest inside a plane is still outside it.
bool SectorInsideFrustum(const EngineCamera* camera, const WorldSector* sector) {
    for (const FrustumPlane& plane : camera->planes) {
        const EngineVector& mx = sector->box.maximum;
        const EngineVector& mn = sector->box.minimum;
        const EngineVector corner{plane.positive[0] ? mn.x : mx.x, plane.positive[1] ? mn.y : mx.y,
                                  plane.positive[2] ? mn.z : mx.z};
        const float d = plane.normal.x * corner.x + plane.normal.y * corner.y + plane.normal.z * corner.z;
        // With normal (1,0,0), distance 10 and positive[0] set, a box from x = 12 to 20 tests its
        // minimum: 12 - 10 = 2, so it is outside. A box from 8 to 20 gives -2 and goes on to the
        // next plane. As the planes are tested one by one, a box near a frustum corner can pass
        // them all without touching the frustum.
        if (d - plane.distance > 0.0f) return false;
    }
    return true;
}

EngineFrameObject* CameraWorldSync(EngineFrameObject* object) {
    auto* camera = reinterpret_cast<EngineCamera*>(object);
    CameraWorldData* data = CameraWorld(camera);
    if (data->savedSync && !data->savedSync(object)) return nullptr;
    if (!data->world) return object;
    // Only the count is reset. The buffer and its capacity carry over to the next sync, so the
    // list is not reallocated each time.
    data->count = 0;
    WalkSectors(data->world, [&](WorldSector* sector) {
        if (!SectorInsideFrustum(camera, sector)) return;
        // Capacity starts at 0, so the first visible sector takes it to 50, and a further growth
        // to 100 would come only with the 51st.
        if (data->count == data->capacity) {
            const std::int32_t capacity = data->capacity + kVisibleGrowth;
            auto* grown = static_cast<WorldSector**>(
                EngineRealloc(data->visible, sizeof(WorldSector*) * static_cast<std::size_t>(capacity), 0));
            // The result stays in a local until it is known to be good, so a failure leaves
            // visible and capacity matching each other. The sector is then left out of the list.
            if (!grown) {
                EngineRaiseError(kWorldPluginId, kErrOutOfMemory, capacity);
                return;
            }
            data->visible = grown;
            data->capacity = capacity;
        }
        data->visible[data->count++] = sector;
    });
    return object;
}

EngineCamera* CameraWorldBegin(EngineCamera* camera) {
    CameraWorldData* data = CameraWorld(camera);
    EngineInstance* engine = GetEngineInstance();
    // The world and the new counter value are set before the saved handler runs, so it already
    // sees both. Without a world, currentWorld becomes null.
    engine->currentWorld = data->world;
    ++engine->renderCounter;
    return data->savedBegin ? data->savedBegin(camera) : camera;
}

EngineCamera* CameraWorldEnd(EngineCamera* camera) {
    CameraWorldData* data = CameraWorld(camera);
    GetEngineInstance()->currentWorld = nullptr;
    return data->savedEnd ? data->savedEnd(camera) : camera;
}

// Uses the offset it is passed, because g_cameraOffset is assigned only after the registration
// call returns. The handlers must be saved before they are replaced, or the hooks would call
// themselves without end.
void* CameraConstruct(void* object, std::int32_t offset, std::int32_t) {
    auto* camera = static_cast<EngineCamera*>(object);
    auto* data = static_cast<CameraWorldData*>(PluginData(object, offset));
    *data = CameraWorldData{};
    data->savedBegin = camera->beginUpdate;
    data->savedEnd = camera->endUpdate;
    data->savedSync = camera->object.sync;
    camera->beginUpdate = CameraWorldBegin;
    camera->endUpdate = CameraWorldEnd;
    camera->object.sync = CameraWorldSync;
    return object;
}

// Frees the visible list, which belongs to this camera alone, and puts back the handlers
// CameraConstruct saved, so that no hook runs on extension data that is gone.
void* CameraDestruct(void* object, std::int32_t offset, std::int32_t) {
    auto* camera = static_cast<EngineCamera*>(object);
    auto* data = static_cast<CameraWorldData*>(PluginData(object, offset));
    EngineFree(data->visible);
    data->visible = nullptr;
    data->capacity = data->count = 0;
    camera->beginUpdate = data->savedBegin;
    camera->endUpdate = data->savedEnd;
    camera->object.sync = data->savedSync;
    return object;
}

// Only the world is taken over. Copying the visible pointer would make two cameras free one
// buffer. The copy starts with an empty list, and its frame is marked dirty so that a sync can
// fill it. A source without a world leaves the destination's world as it was.
void* CameraCopy(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    auto* to = static_cast<EngineCamera*>(destination);
    const CameraWorldData* from = CameraWorld(static_cast<const EngineCamera*>(source));
    auto* data = static_cast<CameraWorldData*>(PluginData(destination, offset));
    data->count = 0;
    if (from->world) {
        if (to->object.frame) FrameMarkDirty(to->object.frame);
        data->world = from->world;
    }
    return destination;
}

void* AtomicConstruct(void* object, std::int32_t offset, std::int32_t) {
    auto* atomic = static_cast<Atomic*>(object);
    auto* data = static_cast<AtomicWorldData*>(PluginData(object, offset));
    data->world = nullptr;
    // One behind the counter, so a new atomic does not carry the current value. A counter of 1
    // gives 0, and a counter of 0 wraps to 65535 in 16 bits.
    atomic->renderFrame = static_cast<std::uint16_t>(GetEngineInstance()->renderCounter - 1);
    data->savedSync = atomic->object.sync;
    atomic->object.sync = AtomicWorldSync;
    return object;
}

void* AtomicDestruct(void* object, std::int32_t offset, std::int32_t) {
    auto* atomic = static_cast<Atomic*>(object);
    auto* data = static_cast<AtomicWorldData*>(PluginData(object, offset));
    // Must happen while the atomic still exists, since its sectorTies head is part of the list
    // being unlinked.
    FreeAtomicTies(atomic);
    atomic->object.sync = data->savedSync;
    return object;
}

void* ClumpConstruct(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<ClumpWorldData*>(PluginData(object, offset)) = ClumpWorldData{};
    return object;
}

// Joins the world through AddClumpToSceneWorld instead of copying the pointer in the extension
// data. LightCopy does the same for lights.
void* ClumpCopy(void* destination, const void* source, std::int32_t, std::int32_t) {
    if (SceneWorld* world = ClumpWorld(static_cast<const Clump*>(source))->world) {
        AddClumpToSceneWorld(world, static_cast<Clump*>(destination));
    }
    return destination;
}

void* LightConstruct(void* object, std::int32_t offset, std::int32_t) {
    auto* light = static_cast<Light*>(object);
    auto* data = static_cast<LightWorldData*>(PluginData(object, offset));
    data->world = nullptr;
    data->savedSync = light->object.sync;
    light->object.sync = LightWorldSync;
    return object;
}

void* LightDestruct(void* object, std::int32_t, std::int32_t) {
    FreeLightTies(static_cast<Light*>(object));
    return object;
}

void* LightCopy(void* destination, const void* source, std::int32_t, std::int32_t) {
    if (SceneWorld* world = LightWorld(static_cast<const Light*>(source))->world) {
        AddLightToSceneWorld(world, static_cast<Light*>(destination));
    }
    return destination;
}

// Resets the head without visiting the ties, which is enough because ModuleClose destroys their
// free list as a whole.
void ResetAtomicTies(void* entry, void*) {
    ListInit(&static_cast<Atomic*>(entry)->sectorTies);
}
void ResetLightTies(void* entry, void*) {
    ListInit(&static_cast<Light*>(entry)->sectorTies);
}

void* ModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<WorldObjectModuleBlock*>(PluginData(instance, offset));
    block->atomicTies =
        FreeListCreate(sizeof(SectorTie), kAtomicTiesPerBlock, kFreeListDefaultAlignment, kHintTieFreeList);
    block->lightTies =
        FreeListCreate(sizeof(SectorTie), kLightTiesPerBlock, kFreeListDefaultAlignment, kHintTieFreeList);
    // Both lists or neither: if one could not be made, the other is destroyed and null reports the
    // failure.
    if (!block->atomicTies || !block->lightTies) {
        if (block->atomicTies) FreeListDestroy(block->atomicTies);
        if (block->lightTies) FreeListDestroy(block->lightTies);
        return nullptr;
    }
    block->openCount = 1;
    static_cast<EngineInstance*>(instance)->renderCounter = 1;
    // Raised last, so Block() gives out the module block only once both free lists exist.
    ++g_moduleOpenCount;
    return instance;
}

// The tie heads are reset before the free lists are destroyed. An object destroyed later then
// finds an empty list in FreeTieList instead of walking released memory.
void* ModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<WorldObjectModuleBlock*>(PluginData(instance, offset));
    // The ties go with their free lists: objects and sectors still alive
    // (closed after this module) are left with empty tie lists.
    if (g_clumpModuleOffset >= 0) {
        if (auto* clumps = static_cast<ClumpModuleBlock*>(EngineModuleBlock(g_clumpModuleOffset));
            clumps && clumps->atomicFreeList) {
            FreeListForEachUsed(clumps->atomicFreeList, ResetAtomicTies, nullptr);
        }
    }
    if (g_lightModuleOffset >= 0) {
        if (auto* lights = static_cast<LightModuleBlock*>(EngineModuleBlock(g_lightModuleOffset));
            lights && lights->freeList) {
            FreeListForEachUsed(lights->freeList, ResetLightTies, nullptr);
        }
    }
    // Resetting the root sector alone is enough, because WalkSectors visits no other sector and so
    // ties are made only there.
    for (SceneWorld* world : Worlds()) {
        if (world->rootSector) {
            ListInit(&world->rootSector->atomicTies);
            ListInit(&world->rootSector->lightTies);
        }
    }
    FreeListDestroy(block->atomicTies);
    FreeListDestroy(block->lightTies);
    block->atomicTies = block->lightTies = nullptr;
    // At zero, Block() returns null and the destroyed lists can no longer be reached through it.
    --g_moduleOpenCount;
    return instance;
}

}  // namespace

// This and the three accessors below are valid only once the matching offset has been registered.
// They take const objects so that copy callbacks can read their source, yet the data returned is
// writable.
CameraWorldData* CameraWorld(const EngineCamera* camera) {
    return static_cast<CameraWorldData*>(PluginData(const_cast<EngineCamera*>(camera), g_cameraOffset));
}
AtomicWorldData* AtomicWorld(const Atomic* atomic) {
    return static_cast<AtomicWorldData*>(PluginData(const_cast<Atomic*>(atomic), g_atomicOffset));
}
ClumpWorldData* ClumpWorld(const Clump* clump) {
    return static_cast<ClumpWorldData*>(PluginData(const_cast<Clump*>(clump), g_clumpOffset));
}
LightWorldData* LightWorld(const Light* light) {
    return static_cast<LightWorldData*>(PluginData(const_cast<Light*>(light), g_lightOffset));
}
bool WorldObjectExtensionsAttached() {
    return g_cameraOffset >= 0 && g_atomicOffset >= 0 && g_clumpOffset >= 0 && g_lightOffset >= 0;
}

void FreeAtomicTies(Atomic* atomic) {
    WorldObjectModuleBlock* block = Block();
    FreeTieList(&atomic->sectorTies, block ? block->atomicTies : nullptr);
}

void FreeLightTies(Light* light) {
    WorldObjectModuleBlock* block = Block();
    FreeTieList(&light->sectorTies, block ? block->lightTies : nullptr);
}

// Works from the sector's side, so it finds each tie by its sector link and also takes it out of
// the object's list. Heads and free lists share an index (0 for atomics, 1 for lights), which
// returns each tie to the list it was allocated from.
void FreeSectorTies(WorldSector* sector) {
    WorldObjectModuleBlock* block = Block();
    EngineListLink* heads[2] = {&sector->atomicTies, &sector->lightTies};
    EngineFreeList* lists[2] = {block ? block->atomicTies : nullptr, block ? block->lightTies : nullptr};
    for (int i = 0; i < 2; ++i) {
        while (!ListIsEmpty(heads[i])) {
            SectorTie* tie = TieOfSectorLink(heads[i]->next);
            ListRemove(&tie->sectorLink);
            ListRemove(&tie->objectLink);
            if (lists[i]) FreeListFree(lists[i], tie);
        }
    }
}

// Inserting at the front moves the existing worlds up by one, so an index held across this call
// then names a different world.
void WorldListAdd(SceneWorld* world) {
    Worlds().insert(Worlds().begin(), world);
}
// Removes the first match and returns at once, as erase invalidates the iterator. A world that is
// not listed changes nothing.
void WorldListRemove(SceneWorld* world) {
    std::vector<SceneWorld*>& worlds = Worlds();
    for (auto it = worlds.begin(); it != worlds.end(); ++it) {
        if (*it == world) {
            worlds.erase(it);
            return;
        }
    }
}
std::int32_t WorldListCount() {
    return static_cast<std::int32_t>(Worlds().size());
}
// The index is not checked: it must lie between 0 and WorldListCount() - 1.
SceneWorld* WorldListAt(std::int32_t index) {
    return Worlds()[static_cast<std::size_t>(index)];
}

std::int32_t AttachWorldObjectExtensions() {
    g_moduleOffset =
        EngineRegisterPlugin(sizeof(WorldObjectModuleBlock), kWorldObjectModuleId, ModuleOpen, ModuleClose);
    if (g_moduleOffset < 0) return 0;
    g_cameraOffset = CameraRegisterPlugin(sizeof(CameraWorldData), kWorldObjectModuleId, CameraConstruct,
                                          CameraDestruct, CameraCopy);
    // Atomics have no copy callback, so no world is passed on to a copied atomic here.
    g_atomicOffset = AtomicRegisterPlugin(sizeof(AtomicWorldData), kWorldObjectModuleId, AtomicConstruct,
                                          AtomicDestruct, nullptr);
    g_clumpOffset =
        ClumpRegisterPlugin(sizeof(ClumpWorldData), kWorldObjectModuleId, ClumpConstruct, nullptr, ClumpCopy);
    g_lightOffset = LightRegisterPlugin(sizeof(LightWorldData), kWorldObjectModuleId, LightConstruct,
                                        LightDestruct, LightCopy);
    // The four registrations above are all tried before this single test. The stream extensions
    // below stop at the first failure.
    if (!WorldObjectExtensionsAttached()) return 0;
    // The stream extensions in their write order: meshes, native data, pipeline owners.
    return AttachGeometryMeshExtension() && AttachNativeDataExtension() && AttachPipelineOwnerExtension() ? 1
                                                                                                          : 0;
}

}  // namespace varnok::engine
