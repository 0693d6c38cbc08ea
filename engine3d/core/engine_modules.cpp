// The modules of the engine core, in registration (and open) order, and the
// two small modules that live nowhere else: colours and chunk groups.
#include "engine3d/core/engine_modules.h"

#include <iterator>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/image.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/core/vector.h"

namespace varnok::engine {

// Both offsets stay -1 until registration writes through the pointers stored in the last column of
// kCoreModules.
std::int32_t g_colourModuleOffset = -1;
std::int32_t g_chunkGroupModuleOffset = -1;

namespace {

std::int32_t g_colourModuleOpenCount = 0;
std::int32_t g_chunkGroupModuleOpenCount = 0;

// Storage passed to FreeListCreatePreallocated on every open. There is one of it, so two
// chunk-group lists cannot be live at once.
EngineFreeList g_chunkGroupListSpace{};

// The table gives this module a block of 0 bytes, so the offset is ignored and nothing can fail;
// returning the instance reports success.
void* ColourModuleOpen(void* instance, std::int32_t, std::int32_t) {
    ++g_colourModuleOpenCount;
    return instance;
}

void* ColourModuleClose(void* instance, std::int32_t, std::int32_t) {
    --g_colourModuleOpenCount;
    return instance;
}

// Finds the module's block at its offset in the instance and puts a new free list there. A null
// return reports failure.
void* ChunkGroupModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<ChunkGroupModuleBlock*>(PluginData(instance, offset));
    // Blocks hold 16 entries with 4-byte alignment, so one block carries at least 16 * 33 = 528
    // bytes of entries.
    block->freeList = FreeListCreatePreallocated(kChunkGroupEntryBytes, 16, 4, 1, &g_chunkGroupListSpace,
                                                 kHintChunkGroupFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    // Counted after the list exists, so a failed open leaves the count unchanged and needs no
    // matching close.
    ++g_chunkGroupModuleOpenCount;
    return instance;
}

// Undoes a successful open. The pointer is cleared after the list is destroyed, so the block does
// not keep the address of a dead list.
void* ChunkGroupModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<ChunkGroupModuleBlock*>(PluginData(instance, offset));
    FreeListDestroy(block->freeList);
    block->freeList = nullptr;
    --g_chunkGroupModuleOpenCount;
    return instance;
}

// Registration order is open order; modules close in reverse.
const EngineModule kCoreModules[] = {
    {kErrorModuleId, sizeof(ErrorModuleBlock), ErrorModuleOpen, ErrorModuleClose, &g_errorModuleOffset},
    {kVectorModuleId, sizeof(VectorModuleBlock), VectorModuleOpen, VectorModuleClose, &g_vectorModuleOffset},
    {kColourModuleId, 0, ColourModuleOpen, ColourModuleClose, &g_colourModuleOffset},
    {kMatrixModuleId, sizeof(MatrixModuleBlock), MatrixModuleOpen, MatrixModuleClose, &g_matrixModuleOffset},
    {kFrameModuleId, sizeof(FrameModuleBlock), FrameModuleOpen, FrameModuleClose, &g_frameModuleOffset},
    {kStreamModuleId, sizeof(StreamModuleBlock), StreamModuleOpen, StreamModuleClose, &g_streamModuleOffset},
    {kCameraModuleId, sizeof(CameraModuleBlock), CameraModuleOpen, CameraModuleClose, &g_cameraModuleOffset},
    {kImageModuleId, sizeof(ImageModuleBlock), ImageModuleOpen, ImageModuleClose, &g_imageModuleOffset},
    {kRasterModuleId, sizeof(RasterModuleBlock), RasterModuleOpen, RasterModuleClose, &g_rasterModuleOffset},
    {kTextureModuleId, sizeof(TextureModuleBlock), TextureModuleOpen, TextureModuleClose,
     &g_textureModuleOffset},
    {kPipelineModuleId, sizeof(PipelineModuleBlock), PipelineModuleOpen, PipelineModuleClose,
     &g_pipelineModuleOffset},
    {kChunkGroupModuleId, sizeof(ChunkGroupModuleBlock), ChunkGroupModuleOpen, ChunkGroupModuleClose,
     &g_chunkGroupModuleOffset},
    {kIm3DModuleId, sizeof(Im3DModuleBlock), Im3DModuleOpen, Im3DModuleClose, &g_im3dModuleOffset},
    {kResourceArenaModuleId, sizeof(ResourceArenaBlock), ResourceArenaModuleOpen, ResourceArenaModuleClose,
     &g_resourceArenaModuleOffset},
};

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run. Its
// length comes from the array, so a new row needs no count edited elsewhere, but its position
// decides when it opens.
std::span<const EngineModule> CoreModules() {
    return std::span<const EngineModule>(kCoreModules);
}

// Opens not yet matched by a close: two opens and one close give 1.
std::int32_t ColourModuleOpenCount() {
    return g_colourModuleOpenCount;
}

}  // namespace varnok::engine
