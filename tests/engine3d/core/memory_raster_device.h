/*
 * Keeps raster pixels and palettes in a static map keyed by raster address and hands the engine
 * pointers into it. The engine reaches it through Driver, which supplies Block, whose Request
 * handler gives out the function table and passes other requests to the null device. Create adds a
 * map entry, Lock and PaletteLock look it up through the raster's parent, and Destroy removes it.
 * All state is static and outlives a test, so Reset has to be called between tests that look at
 * the storage or the counters.
 */
#pragma once
// A test device whose rasters live in plain memory: the null driver with the
// raster standard functions (create, destroy, sub-raster, lock, unlock,
// palette lock and unlock, mip-level count) filled in, for testing the engine
// side of rasters, images and cameras without a Direct3D device. Camera
// begin- and end-update only count their calls and succeed.
//
// Rasters of the default format get 8888 (32 bits); a width below 0 makes
// creation fail; only level 0 has storage. Its palette unlock leaves the lock
// bits set on purpose, so tests see the engine clear them.

#include <cstdint>
#include <map>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/null_driver.h"
#include "engine3d/core/raster.h"

namespace varnok::engine::testing {

struct MemoryRasterDevice {
    // An empty palette marks a raster without one, and PaletteLock refuses it. The pitch is in
    // bytes per row.
    struct Storage {
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> palette;
        std::int32_t pitch = 0;
    };
    // Map nodes do not move, so pixel pointers given out by a lock stay valid while other rasters
    // are created or destroyed.
    static inline std::map<const EngineRaster*, Storage> storage;
    // Recorded before Lock checks anything, so it also shows the word of a lock that failed. -1
    // means no lock since the last Reset.
    static inline std::int32_t lastLockWord = -1;
    static inline int mipCountCalls = 0;
    static inline int cameraUpdates = 0;

    // A palette flag turns a 32-bit format into 8-bit indices, for 4-bit palettes too. Formats not
    // listed count as 16 bits.
    static std::int32_t DepthOf(std::uint32_t word) {
        switch (word & kRasterFormatCodeMask) {
            case kRasterFormat8888:
            case kRasterFormat888:
            case kRasterFormat32:
                return (word & (kRasterFormatPal8 | kRasterFormatPal4)) ? 8 : 32;
            case kRasterFormatLum8:
                return 8;
            default:
                return 16;
        }
    }

    // The low byte of the word carries type and creation flags, the next byte the format. For
    // example, a word of 0 with a width of 64 becomes 8888 at depth 32, with a pitch of 64 * 4 =
    // 256 bytes.
    static std::int32_t Create(void*, void* source, std::int32_t number) {
        auto* raster = static_cast<EngineRaster*>(source);
        std::uint32_t word = static_cast<std::uint32_t>(number);
        if (raster->width < 0 || raster->height < 0) {
            return 0;
        }
        // Done before the fields are filled, so the raster reports the format it really got.
        if ((word & kRasterFormatCodeMask) == 0) {
            word |= kRasterFormat8888;
        }
        raster->type = static_cast<std::uint8_t>(word & kRasterTypeMask);
        raster->creationFlags = static_cast<std::uint8_t>(word & 0xF8);
        raster->format = static_cast<std::uint8_t>(word >> 8);
        raster->depth = DepthOf(word);
        // An empty or don't-allocate raster still succeeds but gets no entry, so locking it later
        // fails.
        if (!(word & kRasterDontAllocate) && raster->width > 0 && raster->height > 0) {
            Storage& s = storage[raster];
            s.pitch = raster->width * (raster->depth / 8);
            s.pixels.assign(static_cast<std::size_t>(s.pitch) * static_cast<std::size_t>(raster->height), 0);
            if (word & (kRasterFormatPal8 | kRasterFormatPal4)) {
                // Room for 256 entries of 4 bytes, even when the palette is a 4-bit one.
                s.palette.assign(256 * 4, 0);
            }
        }
        return 1;
    }
    static std::int32_t Destroy(void*, void* source, std::int32_t) {
        // Erasing a raster that has no entry does nothing, so rasters without storage can be
        // destroyed as well.
        storage.erase(static_cast<EngineRaster*>(source));
        return 1;
    }
    // Copies the parent's layout but adds no storage; pixels stays null until a lock works out the
    // address.
    static std::int32_t SubRaster(void* target, void* source, std::int32_t) {
        auto* sub = static_cast<EngineRaster*>(target);
        auto* parent = static_cast<EngineRaster*>(source);
        sub->stride = parent->stride;
        sub->depth = parent->depth;
        sub->type = parent->type;
        sub->format = parent->format;
        sub->pixels = nullptr;
        return 1;
    }
    static std::int32_t Lock(void* target, void* source, std::int32_t number) {
        auto* raster = static_cast<EngineRaster*>(source);
        lastLockWord = number;
        const std::int32_t level = (number >> 8) & 0xFF;
        // Storage is found through the parent, so a raster that owns its pixels must have itself
        // as parent, and a sub-raster the owner.
        auto found = storage.find(raster->parent);
        if (found == storage.end() || level != 0 ||
            (raster->privateFlags & (kRasterPixelsLockedRead | kRasterPixelsLockedWrite))) {
            return 0;
        }
        Storage& s = found->second;
        // With offsets x 2 and y 3, a pitch of 256 and depth 32, the address is 3 * 256 + 2 * 4 =
        // 776 bytes in.
        raster->pixels = s.pixels.data() + static_cast<std::size_t>(raster->yOffset) * s.pitch +
                         static_cast<std::size_t>(raster->xOffset) * (raster->depth / 8);
        raster->stride = s.pitch;
        raster->savedWidth = raster->width;
        raster->savedHeight = raster->height;
        // At least one of the two lock flags is needed, because Unlock returns 0 when neither
        // private bit is set.
        if (number & kRasterLockRead) raster->privateFlags |= kRasterPixelsLockedRead;
        if (number & kRasterLockWrite) raster->privateFlags |= kRasterPixelsLockedWrite;
        *static_cast<std::uint8_t**>(target) = raster->pixels;
        return 1;
    }
    static std::int32_t Unlock(void*, void* source, std::int32_t) {
        auto* raster = static_cast<EngineRaster*>(source);
        if (!(raster->privateFlags & (kRasterPixelsLockedRead | kRasterPixelsLockedWrite))) {
            return 0;
        }
        raster->pixels = nullptr;
        raster->stride = 0;
        raster->privateFlags &=
            static_cast<std::uint8_t>(~(kRasterPixelsLockedRead | kRasterPixelsLockedWrite));
        return 1;
    }
    static std::int32_t PaletteLock(void* target, void* source, std::int32_t number) {
        auto* raster = static_cast<EngineRaster*>(source);
        auto found = storage.find(raster->parent);
        if (found == storage.end() || found->second.palette.empty()) {
            return 0;
        }
        raster->palette = found->second.palette.data();
        // A write lock sets both bits of 0x18, any other lock just 0x08.
        raster->privateFlags |= (number & kRasterLockWrite) ? 0x18 : 0x08;
        *static_cast<std::uint8_t**>(target) = raster->palette;
        return 1;
    }
    static std::int32_t PaletteUnlock(void*, void* source, std::int32_t) {
        static_cast<EngineRaster*>(source)->palette = nullptr;
        return 1;  // the lock bits are the engine's to clear
    }
    // Answers 3 for any raster, although Lock accepts level 0 alone. The counter shows how often
    // the engine asks.
    static std::int32_t MipCount(void* target, void*, std::int32_t) {
        ++mipCountCalls;
        *static_cast<std::int32_t*>(target) = 3;
        return 1;
    }

    // Serves both begin and end, so one matched pair adds 2 to the counter.
    static std::int32_t CameraUpdate(void*, void*, std::int32_t) {
        ++cameraUpdates;
        return 1;
    }

    // Every slot is filled with the not-supported function first, so the ones not replaced below
    // can still be called.
    static const EngineStandardFunctions& Table() {
        static const EngineStandardFunctions table = [] {
            EngineStandardFunctions t{};
            for (EngineStandardFunction& f : t.function) {
                f = StandardFunctionNotSupported;
            }
            t.function[kStandardRasterCreate] = Create;
            t.function[kStandardRasterDestroy] = Destroy;
            t.function[kStandardSubRaster] = SubRaster;
            t.function[kStandardRasterLock] = Lock;
            t.function[kStandardRasterUnlock] = Unlock;
            t.function[kStandardPaletteLock] = PaletteLock;
            t.function[kStandardPaletteUnlock] = PaletteUnlock;
            t.function[kStandardRasterMipLevels] = MipCount;
            t.function[1] = CameraUpdate;   // camera begin-update
            t.function[10] = CameraUpdate;  // camera end-update
            return t;
        }();
        return table;
    }
    // The table request is answered here and never reaches the null device. Registration runs
    // there first, because its result must be known before the block is overwritten.
    static std::int32_t Request(std::int32_t request, void* out, void* in, std::int32_t number) {
        if (request == kDeviceStandardFunctions) {
            return CopyStandardFunctions(out, number, &Table());
        }
        const std::int32_t result = HandleNullDeviceRequest(request, out, in, number);
        if (request == kDeviceRegister && result) {
            *static_cast<EngineDevice*>(out) = *Block();  // keep this handler, not the null one
        }
        return result;
    }
    // Copies the null device's block and replaces just the request handler, so the other fields
    // keep their null-device values.
    static const EngineDevice* Block() {
        static const EngineDevice block = [] {
            EngineDevice d = *NullDeviceBlock();
            d.request = Request;
            return d;
        }();
        return &block;
    }
    static std::int32_t RegisterNothing() { return 1; }
    static const EngineDriver* Driver() {
        static const EngineDriver driver{Block, RegisterNothing};
        return &driver;
    }
    // Frees the storage, so pixel and palette pointers from earlier locks are invalid afterwards.
    static void Reset() {
        storage.clear();
        lastLockWord = -1;
        mipCountCalls = 0;
        cameraUpdates = 0;
    }
};

}  // namespace varnok::engine::testing
