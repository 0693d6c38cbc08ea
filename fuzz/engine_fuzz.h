#pragma once
// What the engine reader fuzz targets share: one started engine for the whole
// run and a memory read stream over a copy of the input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/stream.h"

namespace varnok::engine::fuzz {

// Starts the engine on the null driver once; false when that failed.
inline bool EngineStarted() {
    static void* window = &window;
    static const bool started = EngineInit(nullptr, 0, 0x10000) && EngineOpen(&window) && EngineStart();
    return started;
}

// A memory read stream over its own copy of the input; closed (and any
// pending engine error dropped) when it goes.
class InputStream {
public:
    InputStream(const std::uint8_t* data, std::size_t size) : copy_(data, data + size) {
        if (size <= 0xFFFFFFFFu) {
            const EngineMemoryBlock block{copy_.data(), static_cast<std::uint32_t>(size)};
            stream_ = StreamOpen(kStreamMemory, kStreamRead, &block);
        }
    }
    ~InputStream() {
        if (stream_) StreamClose(stream_, nullptr);
        EngineError error{};
        ErrorGet(&error);
    }
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    EngineStream* get() const { return stream_; }

private:
    std::vector<std::uint8_t> copy_;
    EngineStream* stream_ = nullptr;
};

}  // namespace varnok::engine::fuzz
