#pragma once
// cUI_ReleaseQueue: elements that own engine objects (model clumps of object
// elements, widgets and lists; the rasters of the camera element) hand them
// here when they are destroyed or replaced. Release is immediate: the
// three lists are kept for their layout but never filled, and Flush has
// nothing to do. The queue is a member of the UI system object and is
// reached through Instance() while it exists.

#include <array>
#include <cstdint>

namespace varnok::engine {
struct Clump;
struct EngineRaster;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_ReleaseQueue {
public:
    static constexpr std::size_t kListCapacity = 10;

    cUI_ReleaseQueue();
    ~cUI_ReleaseQueue();
    cUI_ReleaseQueue(const cUI_ReleaseQueue&) = delete;
    cUI_ReleaseQueue& operator=(const cUI_ReleaseQueue&) = delete;

    // The live queue, or null.
    static cUI_ReleaseQueue* Instance();

    // Takes the clump out of the world that holds it, if any, and destroys
    // it at once (nothing for null). 1.
    std::int32_t ReleaseClump(engine::Clump* clump);
    // Destroys the raster at once (nothing for null). 1.
    std::int32_t ReleaseRaster(engine::EngineRaster* raster);
    // Nothing is ever queued. 1.
    std::int32_t Flush() { return 1; }

    struct List {
        std::array<void*, kListCapacity> items{};
        std::int32_t count = 0;
    };
    const List& Pending(std::size_t list) const { return lists_[list % lists_.size()]; }

private:
    std::array<List, 3> lists_{};
};

// Takes the clump out of the world that holds it, if any, and destroys it
// (its atomics, frames, lights and cameras). 1 (0 for null).
std::int32_t DestroyEngineClump(engine::Clump* clump);
// Hands the clump to the live release queue, else destroys it at once. 1
// (0 for null).
std::int32_t ReleaseEngineClump(engine::Clump* clump);

}  // namespace varnok::ui
