#pragma once
// Drawing material effects on the Direct3D 9 driver: the plug-in's atomic
// and world-sector pipelines, built from the driver's all-in-one nodes with
// their own instance wrapper and render callback. Rendering thread only.

#include <cstdint>

namespace varnok::engine {

struct Atomic;
struct EngineResourceEntry;
struct WorldSector;

// Called by the plug-in's open and close callbacks. 1, or 0 when a pipeline
// cannot be made (nothing is left behind).
std::int32_t CreateMaterialEffectPipelines();
std::int32_t DestroyMaterialEffectPipelines();

// Store the effects pipeline in the object's pipeline field.
Atomic* SetAtomicEffectsPipeline(Atomic* atomic);
WorldSector* SetSectorEffectsPipeline(WorldSector* sector);

// The render callback of both pipelines: every mesh with the passes its
// material's effect kind needs.
void RenderMaterialEffectMeshes(EngineResourceEntry* entry, void* object, std::uint8_t kind,
                                std::uint32_t flags);

}  // namespace varnok::engine
