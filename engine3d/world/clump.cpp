// Clumps and atomics: creation, destruction, copying, rendering and walks.
#include "engine3d/world/clump.h"

#include <cstddef>
#include <cstring>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/light.h"
#include "engine3d/world/object_list.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

// Builds, links, copies, draws and frees clumps and atomics, both taken from free lists in a block
// of the engine instance. Plug-in data lies inside the objects, so the lists take their entry
// sizes from the two registries when the module opens. Attach the module and register plug-ins
// before that; creation returns null until the module is open. A clump reaches its atomics through
// a link member, and its lights and cameras through a ClumpLink extension at a registered offset.
// Bounding spheres are refreshed lazily: setters and frame syncs raise dirty flags, and
// GetAtomicWorldBoundingSphere recomputes on request.
EnginePluginRegistry g_atomicRegistry = MakePluginRegistry(sizeof(Atomic));
EnginePluginRegistry g_clumpRegistry = MakePluginRegistry(sizeof(Clump));
// Where this module's block sits in the engine instance; -1 until ClumpModuleAttach stores the
// registration result.
std::int32_t g_clumpModuleOffset = -1;
// FreeClump tests this offset and the light one for >= 0 before it empties the matching list,
// because a link cannot be turned back into its owner without the offset.
std::int32_t g_cameraClumpLinkOffset = -1;
std::int32_t g_lightClumpLinkOffset = -1;

namespace {

constexpr std::uint32_t kAtomicsPerBlock = 128;
constexpr std::uint32_t kClumpsPerBlock = 128;
constexpr std::uint32_t kHintAtomicFreeList = 0x40504;
constexpr std::uint32_t kHintClumpFreeList = 0x40505;
// Raised both by RenderClump, which carries on with the next atomic, and by CloneClump, which
// gives up the whole copy.
constexpr std::int32_t kErrAtomicWithoutFrame = 5;

// Number of successful opens not yet closed. While it is zero Block() returns null, so creation
// fails and the free functions do not touch a free list.
std::int32_t g_clumpModuleOpenCount = 0;

ClumpModuleBlock* Block() {
    if (g_clumpModuleOpenCount <= 0) return nullptr;
    return static_cast<ClumpModuleBlock*>(EngineModuleBlock(g_clumpModuleOffset));
}

Atomic* AtomicOfClumpLink(EngineListLink* link) {
    return ListOwner<Atomic>(link, offsetof(Atomic, clumpLink));
}

// The link lies inside the extension, so the owner is found by going back over two distances: the
// extension's offset in the light and the link's offset in ClumpLink. With 8-byte pointers and an
// extension at 96, the light starts 96 + 8 = 104 bytes before the link.
Light* LightOfClumpLink(EngineListLink* link) {
    return ListOwner<Light>(link,
                            static_cast<std::size_t>(g_lightClumpLinkOffset) + offsetof(ClumpLink, link));
}

EngineCamera* CameraOfClumpLink(EngineListLink* link) {
    return ListOwner<EngineCamera>(
        link, static_cast<std::size_t>(g_cameraClumpLinkOffset) + offsetof(ClumpLink, link));
}

// Installed by CreateClump so that a new clump's callback is not null.
Clump* ClumpPassThrough(Clump* clump, void*) {
    return clump;
}

// Extension constructor for cameras and lights. The null neighbours mean "in no list"; they do not
// form an empty ring, so the object must be added to a clump before it is removed from one.
void* ClearClumpLink(void* object, std::int32_t offset, std::int32_t) {
    auto* link = static_cast<ClumpLink*>(PluginData(object, offset));
    link->clump = nullptr;
    link->link.next = link->link.prev = nullptr;
    return object;
}

// Marks the atomic's frame dirty when the atomic is in a world, so its ties follow.
void MarkFrameDirtyInWorld(Atomic* atomic) {
    if (atomic->object.frame && GetAtomicSceneWorld(atomic)) FrameMarkDirty(atomic->object.frame);
}

// Extensions are destructed first, while the geometry and the frame are still attached for their
// destructors to read. The frame is marked dirty before the detach, since MarkFrameDirtyInWorld
// needs the frame pointer. The clump link is not touched, so a linked atomic must be unlinked by
// the caller first, as FreeClump does.
void FreeAtomic(Atomic* atomic) {
    PluginRegistryDestructExtensions(&g_atomicRegistry, atomic);
    if (atomic->instanceData) {
        ResourceArenaFreeEntry(atomic->instanceData);
        atomic->instanceData = nullptr;
    }
    if (atomic->geometry) {
        MarkFrameDirtyInWorld(atomic);
        DestroyGeometry(atomic->geometry);
        atomic->geometry = nullptr;
    }
    DetachObjectFromFrame(&atomic->object);
    if (ClumpModuleBlock* block = Block()) FreeListFree(block->atomicFreeList, atomic);
}

void FreeClump(Clump* clump) {
    PluginRegistryDestructExtensions(&g_clumpRegistry, clump);
    while (!ListIsEmpty(&clump->atomics)) {
        EngineListLink* link = clump->atomics.next;
        // Unlinked before the free, because the link is part of the memory handed back. Taking the
        // head each time keeps the loop valid while the list shrinks.
        ListRemove(link);
        FreeAtomic(AtomicOfClumpLink(link));
    }
    // DestroyClumpLight unlinks the light it is given, so the head moves on and the loop ends. The
    // camera loop below works the same way.
    while (g_lightClumpLinkOffset >= 0 && !ListIsEmpty(&clump->lights)) {
        DestroyClumpLight(LightOfClumpLink(clump->lights.next));
    }
    while (g_cameraClumpLinkOffset >= 0 && !ListIsEmpty(&clump->cameras)) {
        DestroyClumpCamera(CameraOfClumpLink(clump->cameras.next));
    }
    // The frame tree goes after the members, as FreeAtomic still detaches each atomic from its
    // frame.
    FrameDestroyTree(clump->frame);
    clump->frame = nullptr;
    if (ClumpModuleBlock* block = Block()) FreeListFree(block->clumpFreeList, clump);
}

void CloseClump(void* entry, void*) {
    FreeClump(static_cast<Clump*>(entry));
}
void CloseAtomic(void* entry, void*) {
    FreeAtomic(static_cast<Atomic*>(entry));
}

void* ClumpModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<ClumpModuleBlock*>(PluginData(instance, offset));
    // The entry size is fixed here, so a plug-in registered on atomics or clumps after this point
    // would have no room in the entries.
    block->atomicFreeList = FreeListCreate(static_cast<std::uint32_t>(g_atomicRegistry.size),
                                           kAtomicsPerBlock, kFreeListDefaultAlignment, kHintAtomicFreeList);
    block->clumpFreeList = FreeListCreate(static_cast<std::uint32_t>(g_clumpRegistry.size), kClumpsPerBlock,
                                          kFreeListDefaultAlignment, kHintClumpFreeList);
    // Both lists or neither: whichever was created is destroyed again, and the open count is left
    // alone so Block() does not hand out an unusable block.
    if (!block->atomicFreeList || !block->clumpFreeList) {
        if (block->atomicFreeList) FreeListDestroy(block->atomicFreeList);
        if (block->clumpFreeList) FreeListDestroy(block->clumpFreeList);
        block->atomicFreeList = block->clumpFreeList = nullptr;
        return nullptr;
    }
    ++g_clumpModuleOpenCount;
    return instance;
}

void* ClumpModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<ClumpModuleBlock*>(PluginData(instance, offset));
    // Whatever the application left behind goes with the engine.
    if (block->clumpFreeList) FreeListForEachUsed(block->clumpFreeList, CloseClump, nullptr);
    // Clumps were closed first and took their own atomics with them, so this walk meets just the
    // atomics that belong to no clump. In the other order a clump would still link to freed
    // atomics.
    if (block->atomicFreeList) FreeListForEachUsed(block->atomicFreeList, CloseAtomic, nullptr);
    if (block->clumpFreeList) FreeListDestroy(block->clumpFreeList);
    if (block->atomicFreeList) FreeListDestroy(block->atomicFreeList);
    block->atomicFreeList = block->clumpFreeList = nullptr;
    // Lowered last: FreeClump and FreeAtomic, called by the walks above, reach the free lists
    // through Block(), which returns null once the count is zero.
    --g_clumpModuleOpenCount;
    return instance;
}

// Adapts AtomicFrameSync to the frame object callback type. The cast holds because `object` is the
// first member of Atomic and so shares its address; it must stay first.
EngineFrameObject* AtomicSyncThunk(EngineFrameObject* object) {
    return &AtomicFrameSync(reinterpret_cast<Atomic*>(object))->object;
}

}  // namespace

ClumpLink* CameraClumpLink(EngineCamera* camera) {
    return static_cast<ClumpLink*>(PluginData(camera, g_cameraClumpLinkOffset));
}

ClumpLink* LightClumpLink(Light* light) {
    return static_cast<ClumpLink*>(PluginData(light, g_lightClumpLinkOffset));
}

// Both registrations are attempted even if the camera one fails.
std::int32_t AttachClumpLinkExtensions() {
    g_cameraClumpLinkOffset =
        CameraRegisterPlugin(sizeof(ClumpLink), kClumpLinkPluginId, ClearClumpLink, nullptr, nullptr);
    g_lightClumpLinkOffset =
        LightRegisterPlugin(sizeof(ClumpLink), kClumpLinkPluginId, ClearClumpLink, nullptr, nullptr);
    return g_cameraClumpLinkOffset >= 0 && g_lightClumpLinkOffset >= 0 ? 1 : 0;
}

Clump* CreateClump() {
    ClumpModuleBlock* block = Block();
    if (!block) return nullptr;
    auto* clump = static_cast<Clump*>(FreeListAlloc(block->clumpFreeList, kHintClumpFreeList));
    if (!clump) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, g_clumpRegistry.size);
        return nullptr;
    }
    // Clears the base structure only; the plug-in bytes behind it are left to the extension
    // constructors below.
    std::memset(static_cast<void*>(clump), 0, sizeof(Clump));
    clump->type = kClumpObjectType;
    ListInit(&clump->atomics);
    ListInit(&clump->lights);
    ListInit(&clump->cameras);
    clump->callback = ClumpPassThrough;
    if (!PluginRegistryConstructExtensions(&g_clumpRegistry, clump)) {
        FreeListFree(block->clumpFreeList, clump);
        return nullptr;
    }
    return clump;
}

std::int32_t DestroyClump(Clump* clump) {
    FreeClump(clump);
    return 1;
}

// A null from the callback ends the walk early, yet the clump is returned either way. The next
// link is read before the call, so the callback may unlink or destroy the atomic it is given, but
// not the one after it.
Clump* ForEachClumpAtomic(Clump* clump, AtomicCallback callback, void* data) {
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics;) {
        EngineListLink* next = link->next;
        if (!callback(AtomicOfClumpLink(link), data)) break;
        link = next;
    }
    return clump;
}

// Follows the same rules as the atomic walk: null stops it, and the current light may be removed
// by the callback.
Clump* ForEachClumpLight(Clump* clump, LightCallback callback, void* data) {
    for (EngineListLink* link = clump->lights.next; link != &clump->lights;) {
        EngineListLink* next = link->next;
        if (!callback(LightOfClumpLink(link), data)) break;
        link = next;
    }
    return clump;
}

Clump* ForEachClumpCamera(Clump* clump, CameraCallback callback, void* data) {
    for (EngineListLink* link = clump->cameras.next; link != &clump->cameras;) {
        EngineListLink* next = link->next;
        if (!callback(CameraOfClumpLink(link), data)) break;
        link = next;
    }
    return clump;
}

// Counts by walking the ring, so the cost grows with the list. An empty list gives 0, as its head
// points to itself.
std::int32_t ClumpAtomicCount(Clump* clump) {
    std::int32_t count = 0;
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics; link = link->next) ++count;
    return count;
}

// The atomic must not be in a clump's list already, since its single link is overwritten without
// being taken out first. The frame is not set here; see SetAtomicFrame.
Clump* AddAtomicToClump(Clump* clump, Atomic* atomic) {
    ListAddHead(&clump->atomics, &atomic->clumpLink);
    atomic->clump = clump;
    return clump;
}

Clump* AddLightToClump(Clump* clump, Light* light) {
    ClumpLink* link = LightClumpLink(light);
    ListAddHead(&clump->lights, &link->link);
    link->clump = clump;
    return clump;
}

// The light is unlinked through its own extension; `clump` is just passed back. The light stays
// alive and belongs to the caller again.
Clump* RemoveLightFromClump(Clump* clump, Light* light) {
    ClumpLink* link = LightClumpLink(light);
    ListRemove(&link->link);
    link->clump = nullptr;
    return clump;
}

Clump* AddCameraToClump(Clump* clump, EngineCamera* camera) {
    ClumpLink* link = CameraClumpLink(camera);
    ListAddHead(&clump->cameras, &link->link);
    link->clump = clump;
    return clump;
}

// The link lives in the light's extension data, so it leaves the list before the light is
// destroyed. The returned pointer names a destroyed light and must not be dereferenced.
Light* DestroyClumpLight(Light* light) {
    ClumpLink* link = LightClumpLink(light);
    ListRemove(&link->link);
    link->clump = nullptr;
    DestroyLight(light);
    return light;
}

EngineCamera* DestroyClumpCamera(EngineCamera* camera) {
    ClumpLink* link = CameraClumpLink(camera);
    ListRemove(&link->link);
    link->clump = nullptr;
    CameraDestroy(camera);
    return camera;
}

// Stores the pointer without destroying an earlier frame or moving the atomics. From then on
// FreeClump destroys the frame with its tree.
Clump* SetClumpFrame(Clump* clump, EngineFrame* frame) {
    clump->frame = frame;
    return clump;
}

// One failure makes the final result null while the loop goes on. The next link is read after the
// render callback returns, so a callback must not unlink or destroy its atomic.
Clump* RenderClump(Clump* clump) {
    Clump* result = clump;
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics; link = link->next) {
        Atomic* atomic = AtomicOfClumpLink(link);
        if (!(atomic->object.flags & kAtomicRender)) continue;
        // An atomic without a frame cannot be placed: it fails alone.
        if (!atomic->object.frame) {
            EngineRaiseError(kWorldPluginId, kErrAtomicWithoutFrame);
            result = nullptr;
            continue;
        }
        // The returned matrix is dropped; the call is made so that the frame's world matrix is up
        // to date before the callback draws.
        FrameGetWorldMatrix(atomic->object.frame);
        if (!atomic->render(atomic)) result = nullptr;
    }
    return result;
}

// Works in three stages: copy the frame tree, clone each atomic onto the matching copied frame,
// then restore the source's root fields. Since atomics are added at the head, a source list A, B,
// C becomes C, B, A.
Clump* CloneClump(Clump* clump) {
    Clump* copy = CreateClump();
    if (!copy) return nullptr;
    if (clump->frame) {
        EngineFrame* root = FrameCloneHierarchyMapped(clump->frame);
        if (!root) {
            FreeClump(copy);
            return nullptr;
        }
        copy->frame = root;
    }
    bool failed = false;
    // The mapped clone leaves each source frame's root field naming its copy.
    for (EngineListLink* link = clump->atomics.next; link != &clump->atomics && !failed; link = link->next) {
        Atomic* source = AtomicOfClumpLink(link);
        Atomic* atomic = CloneAtomic(source);
        if (!atomic) {
            failed = true;
            break;
        }
        if (!source->object.frame || !clump->frame) {
            // This clone is not yet in the copy's list, so the FreeClump below would miss it.
            FreeAtomic(atomic);
            EngineRaiseError(kWorldPluginId, kErrAtomicWithoutFrame);
            failed = true;
            break;
        }
        // For the length of this loop the source frame's `root` is the matching frame in the copy,
        // not the top of its tree.
        SetAtomicFrame(atomic, source->object.frame->root);
        AddAtomicToClump(copy, atomic);
    }
    // Runs on failure too, and before FreeClump(copy): otherwise the source frames would keep root
    // pointers into a destroyed tree.
    if (clump->frame) FrameRestoreRoots(clump->frame);
    if (failed) {
        FreeClump(copy);
        return nullptr;
    }
    copy->callback = clump->callback;
    PluginRegistryCopyExtensions(&g_clumpRegistry, copy, clump);
    return copy;
}

// The new atomic has no geometry, frame or clump. Both sphere flags start dirty, so the first
// request for the world sphere computes it from whatever is attached by then.
Atomic* CreateAtomic() {
    ClumpModuleBlock* block = Block();
    if (!block) return nullptr;
    auto* atomic = static_cast<Atomic*>(FreeListAlloc(block->atomicFreeList, kHintAtomicFreeList));
    if (!atomic) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, g_atomicRegistry.size);
        return nullptr;
    }
    std::memset(static_cast<void*>(atomic), 0, sizeof(Atomic));
    FrameObjectInit(&atomic->object, kAtomicObjectType, AtomicSyncThunk);
    atomic->object.flags = kAtomicCollisionTest | kAtomicRender;
    atomic->object.privateFlags = kAtomicWorldSphereDirty;
    atomic->render = DefaultAtomicRender;
    atomic->interpolator.flags = kInterpolatorInstanceDirty | kInterpolatorSphereDirty;
    // A time of 1 with its reciprocal 1 makes the blend factor equal to `position`, which the
    // memset left at 0.
    atomic->interpolator.time = 1.0f;
    atomic->interpolator.recipTime = 1.0f;
    ListInit(&atomic->sectorTies);
    if (!PluginRegistryConstructExtensions(&g_atomicRegistry, atomic)) {
        FreeListFree(block->atomicFreeList, atomic);
        return nullptr;
    }
    return atomic;
}

std::int32_t DestroyAtomic(Atomic* atomic) {
    FreeAtomic(atomic);
    return 1;
}

// The geometry is shared through an added reference, not duplicated. Frame, clump link, sector
// ties and instance data are not carried over; the caller places the copy, as CloneClump does with
// SetAtomicFrame.
Atomic* CloneAtomic(Atomic* source) {
    Atomic* atomic = CreateAtomic();
    if (!atomic) return nullptr;
    atomic->object.type = source->object.type;
    atomic->object.subtype = source->object.subtype;
    atomic->object.flags = source->object.flags;
    atomic->object.privateFlags = source->object.privateFlags;
    if (source->geometry) atomic->geometry = AddGeometryReference(source->geometry);
    atomic->boundingSphere = source->boundingSphere;
    atomic->render = source->render;
    atomic->pipeline = source->pipeline;
    atomic->interpolator = source->interpolator;
    PluginRegistryCopyExtensions(&g_atomicRegistry, atomic, source);
    return atomic;
}

// The atomic takes its own reference, so the caller keeps the one it holds. Setting the same
// geometry again returns early and leaves the counts unchanged; null just releases the old one.
Atomic* SetAtomicGeometry(Atomic* atomic, Geometry* geometry, std::uint32_t flags) {
    if (atomic->geometry == geometry) return atomic;
    if (geometry) AddGeometryReference(geometry);
    if (atomic->geometry) DestroyGeometry(atomic->geometry);
    atomic->geometry = geometry;
    // The first morph target's sphere stands for the geometry. With no geometry or no morph
    // targets the previous sphere stays.
    if (geometry && !(flags & 1) && geometry->morphTargetCount > 0) {
        atomic->boundingSphere = geometry->morphTargets[0].boundingSphere;
    }
    MarkFrameDirtyInWorld(atomic);
    return atomic;
}

Atomic* SetAtomicFrame(Atomic* atomic, EngineFrame* frame) {
    AttachObjectToFrame(&atomic->object, frame);
    atomic->object.privateFlags |= kAtomicWorldSphereDirty;
    return atomic;
}

// Blends the two morph targets' spheres linearly. With time 2 and position 0.5, t = 0.5 * 0.5 =
// 0.25, so radii 4 and 8 give 4 + 0.25 * 4 = 5. t is not clamped. Equal indices take that target's
// sphere, and an index out of range falls back to target 0. Without a geometry the dirty flag
// stays set, so the work is tried again later.
Atomic* InterpolateAtomicBoundingSphere(Atomic* atomic) {
    const Geometry* geometry = atomic->geometry;
    if (!geometry) return atomic;
    const std::int32_t s = atomic->interpolator.startMorphTarget;
    const std::int32_t e = atomic->interpolator.endMorphTarget;
    const std::int32_t count = geometry->morphTargetCount;
    const bool inRange = s >= 0 && e >= 0 && s < count && e < count;
    if (inRange && s != e) {
        const float t = atomic->interpolator.position * atomic->interpolator.recipTime;
        const EngineSphere& a = geometry->morphTargets[s].boundingSphere;
        const EngineSphere& b = geometry->morphTargets[e].boundingSphere;
        atomic->boundingSphere.x = a.x + t * (b.x - a.x);
        atomic->boundingSphere.y = a.y + t * (b.y - a.y);
        atomic->boundingSphere.z = a.z + t * (b.z - a.z);
        atomic->boundingSphere.radius = a.radius + t * (b.radius - a.radius);
    } else if (count > 0) {
        atomic->boundingSphere = geometry->morphTargets[inRange ? s : 0].boundingSphere;
    }
    atomic->interpolator.flags &= ~kInterpolatorSphereDirty;
    // The world sphere derives from the model sphere, so it is now stale as well.
    atomic->object.privateFlags |= kAtomicWorldSphereDirty;
    return atomic;
}

// The indices are stored in 16 bits and are not checked against the geometry here;
// InterpolateAtomicBoundingSphere does that when the sphere is next needed.
Atomic* SetAtomicMorphTargets(Atomic* atomic, std::int32_t start, std::int32_t end, float time,
                              float position) {
    atomic->interpolator.startMorphTarget = static_cast<std::int16_t>(start);
    atomic->interpolator.endMorphTarget = static_cast<std::int16_t>(end);
    atomic->interpolator.time = time;
    // A zero time would divide by zero; using 1 instead makes the blend factor equal to
    // `position`.
    atomic->interpolator.recipTime = time != 0.0f ? 1.0f / time : 1.0f;
    atomic->interpolator.position = position;
    atomic->interpolator.flags |= kInterpolatorInstanceDirty | kInterpolatorSphereDirty;
    atomic->object.privateFlags |= kAtomicWorldSphereDirty;
    return atomic;
}

// The model sphere is refreshed first, as that may raise the world flag tested next. With a frame,
// the cached sphere is returned unless the hierarchy awaits a sync or the flag is set. The result
// points into the atomic, so later calls can change it.
const EngineSphere* GetAtomicWorldBoundingSphere(Atomic* atomic) {
    if (atomic->interpolator.flags & kInterpolatorSphereDirty) InterpolateAtomicBoundingSphere(atomic);
    EngineFrame* frame = atomic->object.frame;
    if (frame &&
        (FrameHierarchyNeedsSync(frame) || (atomic->object.privateFlags & kAtomicWorldSphereDirty))) {
        const EngineMatrix* matrix = FrameGetWorldMatrix(frame);
        const EngineVector centre{atomic->boundingSphere.x, atomic->boundingSphere.y,
                                  atomic->boundingSphere.z};
        EngineVector world{};
        TransformPointByMatrix(&world, &centre, matrix);
        float radius = atomic->boundingSphere.radius;
        // A matrix not marked orthonormal may scale, so the radius grows by the longest axis to
        // keep the sphere around the geometry. Squared axis lengths 1, 4 and 9 give about 3,
        // turning a radius of 2 into about 6. Comparing squares leaves a single square root.
        if ((matrix->flags & kMatrixOrthonormal) != kMatrixOrthonormal) {
            const auto lengthSquared = [](const EngineVector& v) {
                return v.x * v.x + v.y * v.y + v.z * v.z;
            };
            float largest = lengthSquared(matrix->right);
            const float up = lengthSquared(matrix->up);
            const float at = lengthSquared(matrix->at);
            if (up > largest) largest = up;
            if (at > largest) largest = at;
            radius *= ApproxSqrt(largest);
        }
        atomic->worldBoundingSphere = EngineSphere{world.x, world.y, world.z, radius};
        // Cleared after FrameGetWorldMatrix, because a frame sync may run AtomicFrameSync, which
        // sets this flag again.
        atomic->object.privateFlags &= static_cast<std::uint8_t>(~kAtomicWorldSphereDirty);
    } else if (!frame) {
        // Without a frame, model space serves as world space. The copy is made on each call and
        // the dirty flag is left as it was, so attaching a frame later still triggers the
        // transform.
        atomic->worldBoundingSphere = atomic->boundingSphere;
    }
    return &atomic->worldBoundingSphere;
}

// Only marks the world sphere stale; the transform waits until GetAtomicWorldBoundingSphere is
// called, so several frame changes cost one recomputation.
Atomic* AtomicFrameSync(Atomic* atomic) {
    if (atomic->interpolator.flags & kInterpolatorSphereDirty) InterpolateAtomicBoundingSphere(atomic);
    atomic->object.privateFlags |= kAtomicWorldSphereDirty;
    return atomic;
}

Atomic* DefaultAtomicRender(Atomic* atomic) {
    // The default is looked up at each render, so atomics without their own pipeline follow a
    // change of default.
    EnginePipeline* pipeline = atomic->pipeline ? atomic->pipeline : GetDefaultAtomicPipeline();
    if (!pipeline || !PipelineExecute(pipeline, atomic, 1)) return nullptr;
    return atomic;
}

// Register before the clump module opens, since ClumpModuleOpen sizes the atomic entries from this
// registry. ClumpRegisterPlugin has the same rule for clumps.
std::int32_t AtomicRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_atomicRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t ClumpRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_clumpRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t AtomicRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                        PluginStreamSize size) {
    return PluginRegistryAddStream(&g_atomicRegistry, pluginId, read, write, size);
}

// Registers the block and the open and close callbacks; the free lists do not exist until
// ClumpModuleOpen runs.
std::int32_t ClumpModuleAttach() {
    g_clumpModuleOffset =
        EngineRegisterPlugin(sizeof(ClumpModuleBlock), kClumpModuleId, ClumpModuleOpen, ClumpModuleClose);
    return g_clumpModuleOffset;
}

}  // namespace varnok::engine
