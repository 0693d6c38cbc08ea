#pragma once
// Helpers for the engine core's tests: memory functions that count and can be
// made to fail, and an engine brought up on the null driver.

#include <cstdlib>
#include <set>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine::testing {

// Memory functions over the C library that track every live block.
struct CountingMemory {
    static inline std::set<void*> live;
    static inline int allocations = 0;
    static inline int failAfter = -1;  // allocations (and resizes) still allowed; -1 never fails
    static inline bool failResize = false;

    static void Reset() {
        live.clear();
        allocations = 0;
        failAfter = -1;
        failResize = false;
    }
    static bool ShouldFail() {
        if (failAfter == 0) {
            return true;
        }
        if (failAfter > 0) {
            --failAfter;
        }
        return false;
    }
    static void* Allocate(std::size_t size, std::uint32_t) {
        if (ShouldFail()) {
            return nullptr;
        }
        void* p = std::malloc(size ? size : 1);
        live.insert(p);
        ++allocations;
        return p;
    }
    static void Free(void* p) {
        if (p) {
            live.erase(p);
            std::free(p);
        }
    }
    static void* Resize(void* p, std::size_t size, std::uint32_t) {
        if (failResize || ShouldFail()) {
            return nullptr;
        }
        void* q = std::realloc(p, size ? size : 1);
        if (q) {
            live.erase(p);
            live.insert(q);
            ++allocations;
        }
        return q;
    }
    static void* AllocateZeroed(std::size_t count, std::size_t size, std::uint32_t) {
        if (ShouldFail()) {
            return nullptr;
        }
        void* p = std::calloc(count ? count : 1, size ? size : 1);
        live.insert(p);
        ++allocations;
        return p;
    }
    static const EngineMemoryFunctions* Functions() {
        static const EngineMemoryFunctions functions{Allocate, Free, Resize, AllocateZeroed};
        return &functions;
    }
};

// The window word the engine's open passes to the driver.
inline void* g_testWindow = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234));

// Brings the engine down from whatever state a test left it in.
inline void TearDownEngine() {
    EngineInstance* instance = GetEngineInstance();
    if (instance->status == kEngineStarted) {
        EngineStop();
    }
    if (GetEngineInstance()->status == kEngineOpened) {
        EngineClose();
    }
    EngineShutdown();
    EngineSetDriver(nullptr);
}

// An engine initialised with counting memory; Open() and Start() bring it up.
class EngineSession {
public:
    explicit EngineSession(std::uint32_t flags = 0, std::uint32_t arenaSize = 0x10000) {
        CountingMemory::Reset();
        initialised_ = EngineInit(CountingMemory::Functions(), flags, arenaSize) != 0;
    }
    ~EngineSession() { TearDownEngine(); }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    bool initialised() const { return initialised_; }
    bool Open() { return EngineOpen(&g_testWindow) != 0; }
    bool Start() { return Open() && EngineStart() != 0; }

private:
    bool initialised_ = false;
};

// Entries of a free list still in use.
inline int UsedEntries(EngineFreeList* list) {
    int count = 0;
    FreeListForEachUsed(
        list, [](void*, void* data) { ++*static_cast<int*>(data); }, &count);
    return count;
}

inline EngineError TakeError() {
    EngineError e{};
    ErrorGet(&e);
    return e;
}

}  // namespace varnok::engine::testing
