// The material-effects pipelines: the driver's all-in-one nodes with an
// instance wrapper that asks for tangents where bump maps are drawn with
// pixel shaders, and the effects render callback.
#include "engine3d/world/material_effects_render.h"

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material_effects_internal.h"
#include "engine3d/world/material_effects_state.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Builds one pipeline for atomics and one for world sectors, each from a single driver node whose
// instance callback is wrapped and whose render callback is replaced. When an object is instanced,
// the wrapper may add the tangent flag, refreshes the device capabilities and then hands over to
// the driver's own callback, saved here. Drawing goes to RenderMaterialEffectMeshes. The pipelines
// must be created before the two setters attach them to objects, since until then the setters
// store null.
EnginePipeline* g_atomicPipeline = nullptr;
EnginePipeline* g_sectorPipeline = nullptr;
D3D9InstanceCallback g_atomicInstance = nullptr;
D3D9InstanceCallback g_sectorInstance = nullptr;

// Stops at the first bump material; a missing header gives false, and a mesh without a material
// counts as having no effect.
bool HasBumpMaterial(const MeshHeader* header) {
    if (!header) return false;
    const Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint32_t m = 0; m < header->meshCount; ++m) {
        const std::int32_t kind =
            meshes[m].material ? GetMaterialEffectKind(meshes[m].material) : kEffectNone;
        if (kind == kEffectBumpMap || kind == kEffectBumpEnvMap) return true;
    }
    return false;
}

std::int32_t InstanceAtomicWithEffects(void* object, D3D9InstanceData* data, std::int32_t reinstance) {
    Geometry* geometry = static_cast<Atomic*>(object)->geometry;
    // The flag is ORed in before the driver's callback runs, so the geometry's other flags stay; a
    // reinstance leaves the flags as they are.
    if (!reinstance && geometry && MaterialEffectsHavePixelShaders() && HasBumpMaterial(geometry->mesh)) {
        SetGeometryInstanceFlags(geometry, GetGeometryInstanceFlags(geometry) | kInstanceFlagTangents);
    }
    ReadMaterialEffectCaps();
    return g_atomicInstance ? g_atomicInstance(object, data, reinstance) : 0;
}

std::int32_t InstanceSectorWithEffects(void* object, D3D9InstanceData* data, std::int32_t reinstance) {
    auto* sector = static_cast<WorldSector*>(object);
    if (MaterialEffectsHavePixelShaders() && HasBumpMaterial(sector->mesh)) {
        SetWorldSectorInstanceFlags(sector, GetWorldSectorInstanceFlags(sector) | kInstanceFlagTangents);
    }
    ReadMaterialEffectCaps();
    return g_sectorInstance ? g_sectorInstance(object, data, reinstance) : 0;
}

EnginePipeline* MakePipeline(EnginePipelineNodeDefinition* definition, D3D9InstanceCallback wrapper,
                             D3D9InstanceCallback* replaced) {
    EnginePipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->owner = kMaterialEffectsPluginId;
    EnginePipelineNodeDefinition* chain[] = {definition, nullptr};
    // The node count is tested before the first node is looked at. A failed edit, or a node
    // without callbacks, destroys the pipeline, so the caller gets a finished one or null.
    if (!PipelineBeginEdit(pipeline) || !PipelineAddNodeChain(pipeline, nullptr, chain) ||
        !PipelineEndEdit(pipeline) || pipeline->nodeCount == 0 || !GetNodeCallbacks(&pipeline->nodes[0])) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    // The driver's callback must be saved before the wrapper goes in; read afterwards it would be
    // the wrapper itself, which would then call itself without end.
    EnginePipelineNode* node = &pipeline->nodes[0];
    *replaced = GetNodeInstanceCallback(node);
    SetNodeInstanceCallback(node, wrapper);
    SetNodeRenderCallback(node, RenderMaterialEffectMeshes);
    return pipeline;
}

}  // namespace

std::int32_t CreateMaterialEffectPipelines() {
    ResetMaterialEffectState();
    g_atomicPipeline = MakePipeline(GetAtomicAllInOneNode(), InstanceAtomicWithEffects, &g_atomicInstance);
    g_sectorPipeline =
        MakePipeline(GetWorldSectorAllInOneNode(), InstanceSectorWithEffects, &g_sectorInstance);
    // Both are needed: if either is null, the other is torn down as well.
    if (!g_atomicPipeline || !g_sectorPipeline) {
        DestroyMaterialEffectPipelines();
        return 0;
    }
    return 1;
}

std::int32_t DestroyMaterialEffectPipelines() {
    PipelineDestroy(g_atomicPipeline);
    PipelineDestroy(g_sectorPipeline);
    g_atomicPipeline = nullptr;
    g_sectorPipeline = nullptr;
    ReleaseMaterialEffectShaders();
    return 1;
}

Atomic* SetAtomicEffectsPipeline(Atomic* atomic) {
    atomic->pipeline = g_atomicPipeline;
    return atomic;
}

WorldSector* SetSectorEffectsPipeline(WorldSector* sector) {
    sector->pipeline = g_sectorPipeline;
    return sector;
}

}  // namespace varnok::engine
