#pragma once
// The driver's read interface over the world layer's own objects: scene
// worlds, sectors, atomics and lights, on top of the geometry, mesh-header and
// material share. `AttachWorldPlugin` installs it.

#include "engine3d/world/world_object_access.h"

namespace varnok::engine {

class SceneObjectAccess final : public WorldObjectAccess {
public:
    std::uint32_t WorldFormatFlags(const SceneWorld* world) const override;
    void ForEachGlobalLight(SceneWorld* world, D3D9LightVisitor visit, void* data) const override;
    D3D9SectorInfo GetSector(const WorldSector* sector) const override;
    EngineResourceEntry** SectorInstanceSlot(WorldSector* sector) const override;
    std::uint32_t* SectorInstanceFlags(WorldSector* sector) const override;
    void ForEachSectorLight(WorldSector* sector, D3D9LightVisitor visit, void* data) const override;
    D3D9AtomicInfo GetAtomic(const Atomic* atomic) const override;
    EngineResourceEntry** AtomicInstanceSlot(Atomic* atomic) const override;
    bool AtomicInterpolationChanged(const Atomic* atomic) const override;
    void ClearAtomicInterpolationChanged(Atomic* atomic) const override;
    void ForEachAtomicSector(Atomic* atomic, D3D9SectorVisitor visit, void* data) const override;
    EngineSphere AtomicWorldBoundingSphere(Atomic* atomic) const override;
    D3D9LightInfo GetLight(const Light* light) const override;
    float LightConeAngle(const Light* light) const override;
    std::uint16_t LightPassNumber(const Light* light) const override;
    void SetLightPassNumber(Light* light, std::uint16_t pass) const override;
    std::int32_t RegisterLightPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                     PluginDestructor destructor, PluginCopy copy) const override;
};

// The one instance the world plug-in installs.
const SceneObjectAccess* GetSceneObjectAccess();

}  // namespace varnok::engine
