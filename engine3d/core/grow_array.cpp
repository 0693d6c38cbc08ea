/*
 * Keeps equal-sized entries in one heap buffer behind a small record and hands out raw pointers
 * into it. An append that finds too little room goes through Regrow, and the buffer may then move,
 * so entry pointers taken earlier can be stale after an append. Code that must hold on to an entry
 * should keep its index and ask GrowArrayGetEntry again. Record and buffer are two allocations:
 * GrowArrayDestroy frees both, while GrowArrayDetachEntries can let the buffer outlive the record.
 */
#include "engine3d/core/grow_array.h"

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

constexpr std::int32_t kInitialCapacity = 20;

std::size_t Bytes(const EngineGrowArray* array, std::int64_t entries) {
    return static_cast<std::size_t>(entries) * static_cast<std::size_t>(array->entrySize);
}

// Resizes the buffer to `capacity` entries; false (array unchanged, error
// recorded) when that fails or the capacity does not fit.
bool Regrow(EngineGrowArray* array, std::int64_t capacity, std::uint32_t hint) {
    // The capacity arrives in 64 bits so that a sum past INT32_MAX is caught here, before it is
    // narrowed into the 32-bit field.
    if (capacity > INT32_MAX) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, capacity);
        return false;
    }
    void* grown = EngineRealloc(array->entries, Bytes(array, capacity), hint | kHintResized);
    if (!grown) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, Bytes(array, capacity));
        return false;
    }
    array->entries = grown;
    array->capacity = static_cast<std::int32_t>(capacity);
    return true;
}

}  // namespace

EngineGrowArray* GrowArrayCreate(std::int32_t entrySize, std::uint32_t hint) {
    if (entrySize <= 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    auto* array = static_cast<EngineGrowArray*>(EngineMalloc(sizeof(EngineGrowArray), kHintGrowArray));
    if (!array) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(EngineGrowArray));
        return nullptr;
    }
    array->entrySize = entrySize;
    array->count = 0;
    array->capacity = kInitialCapacity;
    array->entries = EngineMalloc(Bytes(array, kInitialCapacity), hint | kHintResized);
    if (!array->entries) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, Bytes(array, kInitialCapacity));
        EngineFree(array);
        return nullptr;
    }
    return array;
}

void GrowArrayEmpty(EngineGrowArray* array) {
    array->count = 0;
}

void* GrowArrayNewEntry(EngineGrowArray* array, std::uint32_t hint) {
    if (array->count >= array->capacity) {
        const std::int64_t grown = static_cast<std::int64_t>(array->capacity) + array->capacity / 4;
        // A quarter of a capacity below 4 is 0, so count + 1 guarantees progress there. From 20
        // the steps are 25, 31, 38.
        if (!Regrow(array, grown > array->count ? grown : array->count + 1, hint)) {
            return nullptr;
        }
    }
    void* entry = static_cast<unsigned char*>(array->entries) + Bytes(array, array->count);
    ++array->count;
    return entry;
}

void* GrowArrayNewEntries(EngineGrowArray* array, std::int32_t n, std::uint32_t hint) {
    if (n < 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    // Grows also when the entries would exactly fill the buffer.
    if (static_cast<std::int64_t>(array->count) + n >= array->capacity) {
        // The count never exceeds the capacity, so adding n to the capacity leaves room for all n.
        // With 15 of 20 used and n = 5, the sum 20 meets the test and the buffer grows to 20 + 5 +
        // 5 = 30.
        const std::int64_t grown = static_cast<std::int64_t>(array->capacity) + array->capacity / 4 + n;
        if (!Regrow(array, grown, hint)) {
            return nullptr;
        }
    }
    void* first = static_cast<unsigned char*>(array->entries) + Bytes(array, array->count);
    array->count += n;
    return first;
}

void* GrowArrayFirstEntry(EngineGrowArray* array) {
    return array->count == 0 ? nullptr : array->entries;
}

void* GrowArrayGetEntry(EngineGrowArray* array, std::int32_t index) {
    return static_cast<unsigned char*>(array->entries) + Bytes(array, index);
}

std::int32_t GrowArrayCount(const EngineGrowArray* array) {
    return array->count;
}

std::int32_t GrowArrayDestroy(EngineGrowArray* array) {
    if (!array) {
        return 1;
    }
    if (array->entries && array->capacity != 0) {
        EngineFree(array->entries);
    }
    EngineFree(array);
    return 1;
}

void* GrowArrayDetachEntries(EngineGrowArray* array) {
    // The count is lost with the record, so a caller that needs it must read GrowArrayCount before
    // detaching.
    void* entries = array->count == 0 ? nullptr : array->entries;
    if (!entries && array->entries) {
        EngineFree(array->entries);
    }
    EngineFree(array);
    return entries;
}

}  // namespace varnok::engine
