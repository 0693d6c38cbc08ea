/*
 * Keeps one map from window handle to present sink, and implements the sink that stores frames in
 * memory. Registering, unregistering and looking up share the map under a single mutex. The map
 * holds plain pointers and does not own them, and the lock ends with the lookup, so a sink must
 * outlive both its entry and any use of a pointer already handed out.
 */
#include "platform/d3d9/d3d9_present.h"

#include <map>
#include <mutex>

namespace varnok {

namespace {

struct SinkRegistry {
    std::mutex mutex;
    std::map<HWND, PresentSink*> sinks;
};

SinkRegistry& Registry() {
    // Built on the first call, so a sink can be registered even while other globals are still
    // being initialised.
    static SinkRegistry registry;
    return registry;
}

}  // namespace

void RegisterPresentSink(HWND window, PresentSink* sink) {
    SinkRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (sink) {
        registry.sinks[window] = sink;
    } else {
        registry.sinks.erase(window);
    }
}

void UnregisterPresentSink(HWND window) {
    RegisterPresentSink(window, nullptr);
}

PresentSink* FindPresentSink(HWND window) {
    SinkRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.sinks.find(window);
    return found == registry.sinks.end() ? nullptr : found->second;
}

void MemoryPresentSink::SetClientSize(UINT width, UINT height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

bool MemoryPresentSink::GetClientSize(UINT* width, UINT* height) {
    *width = clientWidth_;
    *height = clientHeight_;
    return true;
}

void MemoryPresentSink::PresentFrame(const std::uint32_t* pixels, UINT pitch, UINT width, UINT height) {
    pixels_.resize(static_cast<std::size_t>(width) * height);
    for (UINT y = 0; y < height; ++y) {
        // The pitch counts bytes, so the step is taken on a byte pointer. The stored copy has no
        // padding between rows, which Pixel relies on.
        const auto* row = reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch;
        const auto* source = reinterpret_cast<const std::uint32_t*>(row);
        std::copy(source, source + width, pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    frameWidth_ = width;
    frameHeight_ = height;
    ++frameCount_;
}

std::uint32_t MemoryPresentSink::Pixel(UINT x, UINT y) const {
    if (x >= frameWidth_ || y >= frameHeight_) return 0;
    return pixels_[static_cast<std::size_t>(y) * frameWidth_ + x];
}

}  // namespace varnok
