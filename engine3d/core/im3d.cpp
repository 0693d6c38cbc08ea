// Immediate-mode 3D: the batch record, its transform and render pipelines,
// and the module that builds and destroys them.
#include "engine3d/core/im3d.h"

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"

namespace varnok::engine {

std::int32_t g_im3dModuleOffset = -1;

namespace {

// Im3DGetModuleBlock answers null while this is 0, so the offset above is not used before the
// module has opened.
std::int32_t g_im3dModuleOpenCount = 0;
// A pointer to the batch record, not a copy: what a later draw writes into that record is visible
// through it.
Im3DBatch* g_rememberedBatch = nullptr;

// The transform node: it only remembers the batch for the render nodes.
std::int32_t RememberBatch(EnginePipelineNode*, const EnginePipelineExecuteParams* params) {
    g_rememberedBatch = static_cast<Im3DBatch*>(params->data);
    return 1;
}

EnginePipelineNodeDefinition g_transformNode{
    "ImmInstance.csl", RememberBatch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
    nullptr,           nullptr,       0,       nullptr, 0,       0,       0};

// A one-node pipeline of the engine core; null (nothing left) on failure.
EnginePipeline* OneNodePipeline(EnginePipelineNodeDefinition* definition) {
    EnginePipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->owner = kEngineCorePluginId;
    // The chain is an array ended by a null entry, hence two slots for one node.
    EnginePipelineNodeDefinition* chain[2] = {definition, nullptr};
    // The steps run in this order and stop at the first failure; the half-built pipeline is then
    // destroyed, so the caller has nothing to undo.
    if (!PipelineBeginEdit(pipeline) || !PipelineAddNodeChain(pipeline, nullptr, chain) ||
        !PipelineEndEdit(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

// Slots 0 (transform) and 6 (spare) exist in the pipeline tables but are not primitive types, so
// they are refused here.
bool ValidType(std::int32_t type) {
    return type >= kIm3DLineList && type <= kIm3DTriangleFan;
}

// Runs the render pipeline of the batch's type on it.
std::int32_t Render(Im3DModuleBlock* block, std::int32_t type) {
    // This must come before the type is used as a table index. Im3DDraw passes its type on
    // unchecked and relies on this test.
    if (!ValidType(type)) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrPrimitiveType, type);
        return 0;
    }
    EnginePipeline* pipeline = block->current[type];
    if (!pipeline) {
        // The driver has no way of drawing immediate-mode batches.
        EngineRaiseError(kEngineCorePluginId, kErrWrongState);
        return 0;
    }
    // Stored before the run so that the nodes can read from the batch which pipeline is drawing
    // it.
    block->batch.renderPipeline = pipeline;
    return PipelineExecute(pipeline, &block->batch, 0) ? 1 : 0;
}

Im3DModuleBlock* OpenBatch() {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    if (!block) {
        EngineRaiseError(kEngineCorePluginId, kErrWrongState);
        return nullptr;
    }
    // A non-null vertex pointer is what marks a batch as open; Im3DFinish clears it along with the
    // rest of the record.
    if (!block->batch.vertices) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrIm3DNoBatch);
        return nullptr;
    }
    return block;
}

// Puts the defaults back first, so a pipeline installed through a setter is dropped from the table
// but not destroyed: it still belongs to whoever made it.
void DestroyPipelines(Im3DModuleBlock* block) {
    for (std::int32_t kind = 1; kind < kIm3DRenderKinds; ++kind) block->current[kind] = block->defaults[kind];
    // Im3DModuleOpen stores the same pointer in slots 1 to 5. Taking it from one slot and
    // destroying it once avoids a double destroy.
    EnginePipeline* render = block->defaults[kIm3DLineList];
    for (std::int32_t kind = 1; kind < kIm3DRenderKinds; ++kind) block->defaults[kind] = nullptr;
    PipelineDestroy(render);  // one pipeline serves every type
    for (std::int32_t kind = 1; kind < kIm3DRenderKinds; ++kind) block->current[kind] = nullptr;
    block->current[0] = block->defaults[0];
    PipelineDestroy(block->defaults[0]);
    block->current[0] = nullptr;
    block->defaults[0] = nullptr;
}

}  // namespace

Im3DModuleBlock* Im3DGetModuleBlock() {
    if (g_im3dModuleOpenCount <= 0) return nullptr;
    return static_cast<Im3DModuleBlock*>(EngineModuleBlock(g_im3dModuleOffset));
}

Im3DBatch* Im3DGetRememberedBatch() {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    // Tests the open batch as well as the module, so a render node gets null rather than a pointer
    // to an emptied record.
    return block && block->batch.vertices ? g_rememberedBatch : nullptr;
}

Im3DVertex* Im3DTransformVertices(Im3DVertex* vertices, std::int32_t count, const EngineMatrix* matrix,
                                  std::uint32_t flags) {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    if (!block) {
        EngineRaiseError(kEngineCorePluginId, kErrWrongState);
        return nullptr;
    }
    // Exactly 65,536 vertices pass, which matches 16-bit indices: the highest, 65535, names the
    // last vertex.
    if (count > static_cast<std::int32_t>(kIm3DMaxVertices)) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrIm3DTooManyVertices, count);
        return nullptr;
    }
    if (count < 0 || !vertices || !block->current[0]) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    // Clears what the previous batch left, including its indices and render pipeline. A batch that
    // was not finished is simply replaced.
    block->batch = Im3DBatch{};
    block->batch.vertexCount = static_cast<std::uint32_t>(count);
    // Only the pointers to the vertices and the matrix are kept, so the caller's matrix, like the
    // vertices, must stay valid while the batch is drawn.
    block->batch.vertices = vertices;
    block->batch.stride = sizeof(Im3DVertex);
    block->batch.matrix = matrix;
    block->batch.flags = flags | kIm3DAlwaysSet;
    if (!PipelineExecute(block->current[0], &block->batch, 1)) return nullptr;
    return vertices;
}

std::int32_t Im3DDrawIndexed(std::int32_t primitiveType, const std::uint16_t* indices,
                             std::int32_t indexCount) {
    Im3DModuleBlock* block = OpenBatch();
    if (!block) return 0;
    if (!ValidType(primitiveType)) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrPrimitiveType, primitiveType);
        return 0;
    }
    if (!indices || indexCount <= 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return 0;
    }
    auto count = static_cast<std::uint32_t>(indexCount);
    // Drops an incomplete last primitive: 7 line indices become 6, and 8 triangle indices also
    // become 6. Polylines, strips and fans keep their count. The dropped tail is not range-checked
    // below.
    if (primitiveType == kIm3DLineList) count -= count % 2;
    if (primitiveType == kIm3DTriangleList) count -= count % 3;
    // An index past the batch would make the device read outside the caller's vertices.
    for (std::uint32_t k = 0; k < count; ++k) {
        if (indices[k] >= block->batch.vertexCount) {
            // The error carries the position k in the index array, not the offending index value.
            EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument, k);
            return 0;
        }
    }
    // The batch is changed only after the checks above pass, so a refused call leaves the values
    // of the previous draw in place.
    block->batch.indices = indices;
    block->batch.indexCount = count;
    block->batch.primitiveType = primitiveType;
    return Render(block, primitiveType);
}

std::int32_t Im3DDraw(std::int32_t primitiveType) {
    Im3DModuleBlock* block = OpenBatch();
    if (!block) return 0;
    // An earlier Im3DDrawIndexed on the same batch leaves its index pointer behind; without this
    // reset the draw would still look indexed.
    block->batch.indices = nullptr;
    block->batch.indexCount = block->batch.vertexCount;
    block->batch.primitiveType = primitiveType;
    return Render(block, primitiveType);
}

std::int32_t Im3DFinish() {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    if (!block || !block->batch.vertices) return 0;
    // Nothing is freed, since the vertices, matrix and indices belong to the caller.
    block->batch = Im3DBatch{};
    g_rememberedBatch = nullptr;
    return 1;
}

EnginePipeline* Im3DSetTransformPipeline(EnginePipeline* pipeline) {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    if (!block) return nullptr;
    block->current[0] = pipeline ? pipeline : block->defaults[0];
    return block->current[0];
}

EnginePipeline* Im3DSetRenderPipeline(EnginePipeline* pipeline, std::int32_t kind) {
    if (kind < 1 || kind >= kIm3DRenderKinds) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrPrimitiveType, kind);
        return nullptr;
    }
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    if (!block) return nullptr;
    // The module does not take ownership: DestroyPipelines destroys only the defaults. Kind 6 has
    // no default, so null there leaves the slot empty and answers null.
    block->current[kind] = pipeline ? pipeline : block->defaults[kind];
    return block->current[kind];
}

EnginePipeline* Im3DGetRenderPipeline(std::int32_t kind) {
    Im3DModuleBlock* block = Im3DGetModuleBlock();
    // Kind 0 is accepted here and answers the transform pipeline, although Im3DSetRenderPipeline
    // refuses it.
    if (!block || kind < 0 || kind >= kIm3DRenderKinds) return nullptr;
    return block->current[kind];
}

void* Im3DModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<Im3DModuleBlock*>(PluginData(instance, offset));
    *block = Im3DModuleBlock{};
    g_rememberedBatch = nullptr;
    block->defaults[0] = OneNodePipeline(&g_transformNode);
    if (!block->defaults[0]) return nullptr;
    block->current[0] = block->defaults[0];
    const EngineIm3DDriverSupport* support = EngineDriverIm3DSupport();
    // A driver without a submit node does not stop the module from opening. The render slots stay
    // null, and Render then reports kErrWrongState for a draw.
    if (support && support->submitNode) {
        EnginePipeline* render = OneNodePipeline(support->submitNode);
        if (render) {
            for (std::int32_t kind = kIm3DLineList; kind <= kIm3DTriangleFan; ++kind) {
                block->defaults[kind] = render;
                block->current[kind] = render;
            }
        }
        // The driver's open hook runs only once the render pipeline exists; if either fails, the
        // pipelines made so far are taken down again.
        if (!render || (support->open && !support->open())) {
            DestroyPipelines(block);
            return nullptr;
        }
    }
    // Counted last, so a failed open leaves the count as it was and Im3DModuleClose must not be
    // called for it.
    ++g_im3dModuleOpenCount;
    return instance;
}

void* Im3DModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<Im3DModuleBlock*>(PluginData(instance, offset));
    const EngineIm3DDriverSupport* support = EngineDriverIm3DSupport();
    // Mirrors the open order: the driver's hook runs before its pipeline is destroyed. The count
    // is still up here, so Im3DGetModuleBlock keeps working during the hook.
    if (support && support->submitNode && support->close) support->close();
    DestroyPipelines(block);
    *block = Im3DModuleBlock{};
    g_rememberedBatch = nullptr;
    --g_im3dModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
