// Rasters: the engine-side record, its module and the operations that hand
// pixel work to the device's standard functions.
#include "engine3d/core/raster.h"

#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

// RasterModuleOpen reads the size of this registry once to fix the entry size of the free list, so
// plug-in data has to be registered before the module opens to get room in the records.
EnginePluginRegistry g_rasterRegistry = MakePluginRegistry(sizeof(EngineRaster));
std::int32_t g_rasterModuleOffset = -1;

namespace {

constexpr std::uint32_t kRastersPerBlock = 128;
constexpr std::uint32_t kHintRasterFreeList = 0x40407;
constexpr std::uint32_t kHintRaster = 0x30407;

std::int32_t g_rasterModuleOpenCount = 0;
// There is one static space for the list, so a second open before the close would hand out the
// same space again.
EngineFreeList g_rasterFreeListSpace{};

// The open count rises only after a complete open, so callers get null before that and after the
// close, and must check for it.
RasterModuleBlock* Block() {
    if (g_rasterModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<RasterModuleBlock*>(EngineModuleBlock(g_rasterModuleOffset));
}

// One step up is enough, because RasterSubRaster stores the top-level raster as parent even when
// the view is made from another sub-raster. A null parent counts as top-level too.
EngineRaster* TopLevel(EngineRaster* raster) {
    return raster->parent ? raster->parent : raster;
}

}  // namespace

// Device failure and a call that never reached the device both come back as 0, so callers need
// just one test. The index is checked first because it selects directly from the function table.
std::int32_t CallStandardFunction(std::int32_t index, void* target, void* source, std::int32_t number) {
    EngineInstance* instance = GetEngineInstance();
    if (instance->status < kEngineOpened || index < 0 || index >= kStandardFunctionCount) {
        return 0;
    }
    return instance->standardFunctions.function[index](target, source, number);
}

EngineRaster* RasterCreate(std::int32_t width, std::int32_t height, std::int32_t depth,
                           std::uint32_t formatWord) {
    RasterModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    auto* raster = static_cast<EngineRaster*>(FreeListAlloc(block->freeList, kHintRaster));
    if (!raster) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_rasterRegistry.size);
        return nullptr;
    }
    // This clears the engine's own part of the record; the plug-in data behind it is left to the
    // device function and the constructors below.
    std::memset(static_cast<void*>(raster), 0, sizeof(EngineRaster));
    raster->parent = raster;
    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    // The size and depth reach the device through the record, the format word through the number
    // argument. On failure the entry goes straight back to the list: no constructor has run yet,
    // so there is nothing to destruct.
    if (!CallStandardFunction(kStandardRasterCreate, nullptr, raster,
                              static_cast<std::int32_t>(formatWord))) {
        FreeListFree(block->freeList, raster);
        return nullptr;
    }
    PluginRegistryConstructExtensions(&g_rasterRegistry, raster);
    return raster;
}

// Undoes RasterCreate in reverse order: plug-in destructors run while the device's storage still
// exists, then the device releases it, and the record goes last because both steps still read it.
std::int32_t RasterDestroy(EngineRaster* raster) {
    PluginRegistryDestructExtensions(&g_rasterRegistry, raster);
    CallStandardFunction(kStandardRasterDestroy, nullptr, raster, 0);
    if (RasterModuleBlock* block = Block()) {
        FreeListFree(block->freeList, raster);
    }
    return 1;
}

EngineRaster* RasterSubRaster(EngineRaster* raster, EngineRaster* parent, const EngineRect* area) {
    // Subtracting the area's size from the parent's avoids an overflow that x + width could cause.
    // With a parent 256 wide, x 200 and width 56 pass (200 > 200 is false), while width 57 fails
    // (200 > 199). An empty area is accepted.
    if (!raster || !parent || !area || area->x < 0 || area->y < 0 || area->width < 0 || area->height < 0 ||
        area->x > parent->width - area->width || area->y > parent->height - area->height) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    EngineRaster* top = TopLevel(parent);
    raster->parent = top;
    // Offsets add up through nested views: a parent at x 32 and an area at x 8 give 40 in the
    // top-level raster. A top-level parent counts as 0.
    raster->xOffset = static_cast<std::int16_t>((parent == top ? 0 : parent->xOffset) + area->x);
    raster->yOffset = static_cast<std::int16_t>((parent == top ? 0 : parent->yOffset) + area->y);
    raster->width = area->width;
    raster->height = area->height;
    // The view's own fields are filled in before this call, so the device can read them. They stay
    // changed when it refuses, and the raster is then not usable as a view.
    if (!CallStandardFunction(kStandardSubRaster, raster, parent,
                              static_cast<std::int32_t>(RasterFormatWord(parent)))) {
        return nullptr;
    }
    return raster;
}

std::uint8_t* RasterLock(EngineRaster* raster, std::uint8_t level, std::int32_t mode) {
    std::uint8_t* pixels = nullptr;
    // Level and mode share one number, with the level in bits 8 to 15 and the mode in the low
    // byte. Level 2 with kRasterLockRead gives 0x202.
    const std::int32_t word = (static_cast<std::int32_t>(level) << 8) | (mode & 0xFF);
    if (!CallStandardFunction(kStandardRasterLock, &pixels, raster, word)) {
        return nullptr;
    }
    return pixels;
}

// The device's answer is ignored, so a non-null return does not prove that the unlock worked.
EngineRaster* RasterUnlock(EngineRaster* raster) {
    CallStandardFunction(kStandardRasterUnlock, nullptr, raster, 0);
    return raster;
}

std::uint8_t* RasterLockPalette(EngineRaster* raster, std::int32_t mode) {
    std::uint8_t* palette = nullptr;
    if (!CallStandardFunction(kStandardPaletteLock, &palette, raster, mode)) {
        return nullptr;
    }
    return palette;
}

EngineRaster* RasterUnlockPalette(EngineRaster* raster) {
    CallStandardFunction(kStandardPaletteUnlock, nullptr, raster, 0);
    // The mask is 0xE7, which drops bits 0x08 and 0x10 and leaves the pixel lock bits and the
    // gamma flag alone.
    raster->privateFlags &=
        static_cast<std::uint8_t>(~(kRasterPaletteLockedRead | kRasterPaletteLockedWrite));
    return raster;
}

std::int32_t RasterCountMipLevels(EngineRaster* raster) {
    // The mipmap bit 0x8000 is stored as the top bit of the record's format byte, so the full word
    // has to be rebuilt to test it.
    if (!(RasterFormatWord(raster) & kRasterFormatMipmap)) {
        return 1;
    }
    std::int32_t count = 0;
    if (!CallStandardFunction(kStandardRasterMipLevels, &count, raster, 0)) {
        return -1;
    }
    return count;
}

EngineRaster* RasterShowRaster(EngineRaster* raster, void* deviceWindow, std::int32_t flags) {
    // The frame ends before the device is asked, and so also when showing fails. Entries used for
    // this picture then become the older ones, which are evicted first.
    ResourceArenaNextFrame();
    if (!CallStandardFunction(kStandardRasterShow, raster, deviceWindow, flags)) {
        return nullptr;
    }
    return raster;
}

EngineRaster* RasterGetCurrentContext() {
    RasterModuleBlock* block = Block();
    // contextTop is the index of the top entry itself, not a count, so 0 is valid and means the
    // placeholder.
    return block ? block->contextStack[block->contextTop] : nullptr;
}

std::int32_t RasterRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_rasterRegistry, size, pluginId, constructor, destructor, copy);
}

void* RasterModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<RasterModuleBlock*>(PluginData(instance, offset));
    // Entries hold pointers, so they take the pointer alignment.
    block->freeList =
        FreeListCreatePreallocated(static_cast<std::uint32_t>(g_rasterRegistry.size), kRastersPerBlock,
                                   kFreeListDefaultAlignment, 1, &g_rasterFreeListSpace, kHintRasterFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    // The placeholder is a whole record with room for every plug-in's data,
    // all zero, so code that reads the current context's data reads zeros.
    block->placeholder = static_cast<EngineRaster*>(FreeListAlloc(block->freeList, kHintRasterFreeList));
    if (!block->placeholder) {
        // A failed open is not counted, so the list is taken down here and the pointer cleared.
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
        return nullptr;
    }
    std::memset(static_cast<void*>(block->placeholder), 0, static_cast<std::size_t>(g_rasterRegistry.size));
    // No device function has run for this record, and the flag marks it as having no storage.
    block->placeholder->creationFlags = kRasterDontAllocate;
    block->contextStack[0] = block->placeholder;
    block->contextTop = 0;
    // Raised last, so Block() cannot return a half-built block.
    ++g_rasterModuleOpenCount;
    return instance;
}

void* RasterModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<RasterModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        // The placeholder goes back to its list before the list is destroyed. RasterDestroy would
        // be wrong here, since neither the device nor the plug-in constructors ever set this
        // record up.
        FreeListFree(block->freeList, block->placeholder);
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    block->placeholder = nullptr;
    block->contextStack[0] = nullptr;
    --g_rasterModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
