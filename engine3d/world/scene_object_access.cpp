// The world, sector, atomic and light share of the driver's world interface.
#include "engine3d/world/scene_object_access.h"

#include <cstddef>

#include "engine3d/world/clump.h"
#include "engine3d/world/light.h"
#include "engine3d/world/object_list.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Answers the driver's questions about scene objects by copying fields into plain info structs, or
// by handing back the address of a slot inside the object. Pointers in a returned struct still
// refer to the queried object's own arrays, so they last no longer than those do. The list walks
// stop as soon as the visitor returns false. SectorWalk packs the driver's visitor and its data
// together, because ForEachAtomicTie passes on a single data pointer and VisitSector has to
// recover both from it.
struct SectorWalk {
    D3D9SectorVisitor visit;
    void* data;
};

bool VisitSector(WorldSector* sector, void* data) {
    auto* walk = static_cast<SectorWalk*>(data);
    return walk->visit(sector, walk->data);
}

}  // namespace

std::uint32_t SceneObjectAccess::WorldFormatFlags(const SceneWorld* world) const {
    return world->worldFlags;
}

void SceneObjectAccess::ForEachGlobalLight(SceneWorld* world, D3D9LightVisitor visit, void* data) const {
    // The list is circular with its head inside the world, so an empty list ends the loop at once.
    // The next link is read before the visit, so the visitor may unlink the light it is given, but
    // not the one after it.
    for (EngineListLink* link = world->globalLights.next; link != &world->globalLights;) {
        EngineListLink* next = link->next;
        if (!visit(ListOwner<Light>(link, offsetof(Light, worldLink)), data)) return;
        link = next;
    }
}

D3D9SectorInfo SceneObjectAccess::GetSector(const WorldSector* sector) const {
    D3D9SectorInfo info{};
    info.vertexCount = sector->vertexCount;
    info.triangleCount = sector->polygonCount;
    info.positions = sector->positions;
    // The cast reads the colours in place without converting them, so both types must have the
    // same layout. The texture coordinates below depend on the same rule.
    info.prelit = reinterpret_cast<const EngineRgba*>(sector->preLitColours);
    for (int i = 0; i < 2; ++i)
        info.texCoords[i] = reinterpret_cast<const EngineTexCoords*>(sector->texCoords[i]);
    info.mesh = sector->mesh;
    info.box = sector->box;
    return info;
}

EngineResourceEntry** SceneObjectAccess::SectorInstanceSlot(WorldSector* sector) const {
    return &sector->instanceData;
}

std::uint32_t* SceneObjectAccess::SectorInstanceFlags(WorldSector* sector) const {
    // A negative offset means there is no extension data to point to, so callers have to be ready
    // for null.
    if (g_sectorInstanceFlagsOffset < 0) return nullptr;
    return static_cast<std::uint32_t*>(PluginData(sector, g_sectorInstanceFlagsOffset));
}

void SceneObjectAccess::ForEachSectorLight(WorldSector* sector, D3D9LightVisitor visit, void* data) const {
    for (EngineListLink* link = sector->lightTies.next; link != &sector->lightTies;) {
        EngineListLink* next = link->next;
        // The sector links ties rather than lights, since one light can touch several sectors. The
        // tie's object is cast unchecked, so only light ties may be in this list.
        auto* tie = ListOwner<SectorTie>(link, offsetof(SectorTie, sectorLink));
        if (!visit(static_cast<Light*>(tie->object), data)) return;
        link = next;
    }
}

D3D9AtomicInfo SceneObjectAccess::GetAtomic(const Atomic* atomic) const {
    // Negative morph target indices become 0 before the unsigned cast: a start of -1 with an end
    // of 2 is reported as 0 and 2, not as a huge index.
    const AtomicInterpolator& i = atomic->interpolator;
    return D3D9AtomicInfo{atomic->object.frame,
                          atomic->geometry,
                          static_cast<std::uint32_t>(i.startMorphTarget < 0 ? 0 : i.startMorphTarget),
                          static_cast<std::uint32_t>(i.endMorphTarget < 0 ? 0 : i.endMorphTarget),
                          i.position,
                          i.recipTime,
                          atomic->pipeline};
}

EngineResourceEntry** SceneObjectAccess::AtomicInstanceSlot(Atomic* atomic) const {
    return &atomic->instanceData;
}

bool SceneObjectAccess::AtomicInterpolationChanged(const Atomic* atomic) const {
    return (atomic->interpolator.flags & kInterpolatorInstanceDirty) != 0;
}

void SceneObjectAccess::ClearAtomicInterpolationChanged(Atomic* atomic) const {
    // Only this bit is cleared. Reading it above does not reset it, so the change stays reported
    // until this call.
    atomic->interpolator.flags &= ~kInterpolatorInstanceDirty;
}

void SceneObjectAccess::ForEachAtomicSector(Atomic* atomic, D3D9SectorVisitor visit, void* data) const {
    // The pair can live on the stack because the walk finishes before this method returns.
    SectorWalk walk{visit, data};
    ForEachAtomicTie(atomic, VisitSector, &walk);
}

EngineSphere SceneObjectAccess::AtomicWorldBoundingSphere(Atomic* atomic) const {
    return *GetAtomicWorldBoundingSphere(atomic);
}

D3D9LightInfo SceneObjectAccess::GetLight(const Light* light) const {
    return D3D9LightInfo{light->object.subtype, light->object.flags, light->object.frame, light->radius,
                         light->colour[0],      light->colour[1],    light->colour[2]};
}

float SceneObjectAccess::LightConeAngle(const Light* light) const {
    return GetLightConeAngle(light);
}

std::uint16_t SceneObjectAccess::LightPassNumber(const Light* light) const {
    return light->lightFrame;
}

void SceneObjectAccess::SetLightPassNumber(Light* light, std::uint16_t pass) const {
    light->lightFrame = pass;
}

std::int32_t SceneObjectAccess::RegisterLightPlugin(std::int32_t size, std::int32_t pluginId,
                                                    PluginConstructor constructor,
                                                    PluginDestructor destructor, PluginCopy copy) const {
    return LightRegisterPlugin(size, pluginId, constructor, destructor, copy);
}

const SceneObjectAccess* GetSceneObjectAccess() {
    // Built on the first call and shared from then on; the object adds no fields of its own.
    static const SceneObjectAccess access;
    return &access;
}

}  // namespace varnok::engine
