#pragma once
// The Direct3D 9 skinned-atomic node ("nodeD3D9SkinAtomicAllInOne.csl"):
// atomics whose geometry has a skin and whose atomic has a bone hierarchy
// are skinned either by a generated vertex shader reading a bone palette
// from the constant registers, or on the processor into a vertex stream of
// their own that is then drawn like an ordinary atomic. Skins and
// hierarchies are read through `D3D9SkinAccess` (d3d9_skin.h). Rendering
// thread only.

#include <cstdint>

#include "engine3d/core/d3d9_skin.h"
#include "engine3d/core/d3d9_world_nodes.h"

namespace varnok::engine {

// The vertex-shader callbacks of the node (null when vertex-shader skinning
// is off when the node is made).
using D3D9ShaderKeyCallback = void (*)(Atomic* atomic, std::uint8_t kind, VertexShaderKey* key);
using D3D9LightConstantsCallback = float* (*)(void* object, std::uint8_t kind, float* buffer,
                                              VertexShaderKey* key);
using D3D9ShaderLookupCallback = IDirect3DVertexShader9* (*)(void* unused, const VertexShaderKey& key,
                                                             VertexShaderRegisters* registers);
using D3D9ShaderDrawCallback = void (*)(D3D9InstanceData* data, D3D9InstanceMesh* mesh);
using D3D9ShaderEndCallback = void (*)(void* object);

// The node's private record: the all-in-one callbacks (render
// RenderInstancedMeshes, lighting LightAtomic; the node instances by itself),
// then the five vertex-shader callbacks.
struct D3D9SkinNodeCallbacks {
    D3D9NodeCallbacks base;
    D3D9ShaderKeyCallback buildKey;
    D3D9LightConstantsCallback writeLightConstants;
    D3D9ShaderLookupCallback lookupShader;
    D3D9ShaderDrawCallback drawMesh;
    D3D9ShaderEndCallback end;
};

EnginePipelineNodeDefinition* GetSkinAtomicAllInOneNode();
// The record of a node of this definition (null for another node).
D3D9SkinNodeCallbacks* GetSkinNodeCallbacks(EnginePipelineNode* node);

// Draws one atomic: 1, or 0 when its instance data cannot be made or written.
std::int32_t SkinAtomicAllInOneNodeBody(EnginePipelineNode* node, Atomic* atomic);

// The atomic's instance data kept in `slot` for `owner` (always indexed,
// strips kept, lists sorted), its layout built and every component written;
// the skin's used-bone count and vertex-shader flag set. Null on failure.
EngineResourceEntry* InstanceSkinnedAtomic(Atomic* atomic, void* owner, EngineResourceEntry** slot,
                                           const MeshHeader* header);
// The streams and declaration for the atomic as it stands: shader skinning
// (blend weights and indices added, normals and coordinates in compact
// types, a tangent when the geometry's instance flags ask for one),
// processor skinning with `ownStream` (positions and normals in a buffer of
// their own, the rest in a second stream) or a plain layout. The components
// of the geometry's dynamic mask go to a first stream of their own; without
// a mask (and without `ownStream`) everything is in one shared stream, from
// which processor skinning copies each draw into the dynamic vertex ring.
// 1, or 0 when space or a declaration cannot be had.
std::int32_t BuildSkinnedVertexLayout(Atomic* atomic, D3D9InstanceData* data, bool ownStream);
// Writes the components `rewrite` names (kLockAll: everything, blend weights
// and indices included) from morph target 0. 1, or 0 when a lock fails.
std::int32_t WriteSkinnedVertices(Atomic* atomic, D3D9InstanceData* data, const D3D9BoneHierarchy* hierarchy,
                                  std::uint32_t rewrite);

// The two ways of drawing a skinned atomic's instance data.
void RenderSkinnedWithVertexShader(const D3D9SkinNodeCallbacks& callbacks, D3D9InstanceData* data,
                                   Atomic* atomic, const D3D9Skin& skin, const D3D9BoneHierarchy& hierarchy);
void RenderSkinnedFixedFunction(const D3D9SkinNodeCallbacks& callbacks, EngineResourceEntry* entry,
                                Atomic* atomic, std::uint32_t flags);

// The palette slot (bone x 3 registers) of each bone index a vertex may
// hold: bones at or past the skin's count use bone 0; with per-mesh subsets
// the indices are the subset's own.
void BuildBlendIndexRemap(const D3D9Skin& skin, std::uint8_t remap[256]);

// Forgets the processor palette built last (tests; the engine's render
// counter and the atomic's frame normally decide).
void ForgetSkinPalette();

}  // namespace varnok::engine
