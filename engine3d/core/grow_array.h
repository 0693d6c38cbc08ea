#pragma once
// Growable arrays of fixed-size entries, grown by a quarter when full.

#include <cstdint>

namespace varnok::engine {

struct EngineGrowArray {
    void* entries;
    std::int32_t count;
    std::int32_t capacity;  // 20 at creation
    std::int32_t entrySize;
};

// An empty array with room for 20 entries; null (error kErrOutOfMemory) on failure.
EngineGrowArray* GrowArrayCreate(std::int32_t entrySize, std::uint32_t hint);
// Sets the count to 0 and keeps the buffer.
void GrowArrayEmpty(EngineGrowArray* array);
// Appends one uninitialised entry and returns it; null (error
// kErrOutOfMemory, array unchanged) when the buffer cannot grow.
void* GrowArrayNewEntry(EngineGrowArray* array, std::uint32_t hint);
// Appends n entries and returns the first; null as above.
void* GrowArrayNewEntries(EngineGrowArray* array, std::int32_t n, std::uint32_t hint);
// The entries, or null when the count is 0.
void* GrowArrayFirstEntry(EngineGrowArray* array);
// Entry `index` with no bounds check: an index below the count is the caller's duty.
void* GrowArrayGetEntry(EngineGrowArray* array, std::int32_t index);
std::int32_t GrowArrayCount(const EngineGrowArray* array);
// Frees the buffer and the record. Returns 1.
std::int32_t GrowArrayDestroy(EngineGrowArray* array);
// Frees the record and hands the buffer to the caller (free it with
// `EngineFree`); null when the array was empty (the buffer is freed then).
void* GrowArrayDetachEntries(EngineGrowArray* array);

}  // namespace varnok::engine
