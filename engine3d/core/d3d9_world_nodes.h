#pragma once
// The Direct3D 9 all-in-one rendering nodes of world sectors and atomics,
// their instance callbacks, and the fixed-function drawing of instanced
// meshes that both use as their render callback.
//
// Each node keeps an object's vertex data instanced (d3d9_instance.h) while
// its mesh serial stays the same, relights it (d3d9_lights.h), sets its
// world transform and draws its meshes. Objects are read through the world
// interface (d3d9_world_access.h). Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/pipeline.h"

namespace varnok::engine {

// Owner plug-in id of pipelines whose atomics always use one vertex stream.
inline constexpr std::int32_t kSingleStreamPipelineOwner = 0x12E;

// "nodeD3D9WorldSectorAllInOne.csl": instance InstanceWorldSector, lighting
// LightWorldSector, render RenderInstancedMeshes.
EnginePipelineNodeDefinition* GetWorldSectorAllInOneNode();
// 1 when the sector was drawn (or had nothing to draw), 0 when its instance
// data could not be made.
std::int32_t WorldSectorAllInOneNodeBody(EnginePipelineNode* node, WorldSector* sector);
// One shared stream of the sector's positions, normals, prelit colours,
// texture sets 0 and 1 and tangents. 1, or 0 when no declaration, vertex
// space or lock can be had.
std::int32_t InstanceWorldSector(void* sector, D3D9InstanceData* data, std::int32_t reinstance);

// "nodeD3D9AtomicAllInOne.csl": instance InstanceAtomic, reinstance
// ReinstanceAtomic, lighting LightAtomic, render RenderInstancedMeshes.
EnginePipelineNodeDefinition* GetAtomicAllInOneNode();
std::int32_t AtomicAllInOneNodeBody(EnginePipelineNode* node, Atomic* atomic);
// First build (reinstance 0): one or two streams as the device and the
// geometry call for, every component written. Rewrite (1): the streams
// holding what the geometry's lock flags name are rewritten.
std::int32_t InstanceAtomic(void* atomic, D3D9InstanceData* data, std::int32_t reinstance);
std::int32_t ReinstanceAtomic(void* atomic, EngineResourceEntry* entry, D3D9InstanceCallback instance);

// The callback record of a node of these definitions (null for another node).
D3D9NodeCallbacks* GetNodeCallbacks(EnginePipelineNode* node);
void SetNodeInstanceCallback(EnginePipelineNode* node, D3D9InstanceCallback callback);
D3D9InstanceCallback GetNodeInstanceCallback(EnginePipelineNode* node);
void SetNodeRenderCallback(EnginePipelineNode* node, D3D9RenderCallback callback);

// Draws every mesh of an atomic (kind 1) or world sector (kind 255) from its
// instance data with the fixed-function pipeline; `flags` are the
// geometry's (atomic) or the current world's (sector) format flags.
void RenderInstancedMeshes(EngineResourceEntry* entry, void* object, std::uint8_t kind, std::uint32_t flags);
// Binds the instance data's index buffer, streams and declaration.
void BindInstanceStreams(const D3D9InstanceData* data);
// Draws one mesh from the bound streams, declaration and indices.
void DrawInstancedMesh(const D3D9InstanceData* data, const D3D9InstanceMesh& mesh);
// D3DRS_CLIPPING off when the object's bounds lie wholly inside the current
// camera's frustum, on otherwise.
void SetClippingForObject(void* object, std::uint8_t kind);

}  // namespace varnok::engine
