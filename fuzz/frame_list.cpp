// Reads a frame list from arbitrary bytes on a started engine. A list that
// reads must form proper hierarchies: synchronising them and destroying
// every root must leave no frame behind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/stream.h"

namespace {

using namespace varnok::engine;

bool StartEngine() {
    static void* window = &window;
    return EngineInit(nullptr, 0, 0x10000) && EngineOpen(&window) && EngineStart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngine();
    if (!started || size > 0xFFFFFFFFu) return 0;
    std::vector<std::uint8_t> copy(data, data + size);
    const EngineMemoryBlock block{copy.data(), static_cast<std::uint32_t>(size)};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream) return 0;
    EngineFrameList list{};
    if (FrameListStreamRead(stream, &list)) {
        SyncDirtyFrames();
        for (std::int32_t i = 0; i < list.count; ++i) {
            FrameGetWorldMatrix(list.frames[i]);
        }
        // Collect the roots first: destroying a tree frees later frames of the list.
        std::vector<EngineFrame*> roots;
        for (std::int32_t i = 0; i < list.count; ++i) {
            if (!list.frames[i]->parent) roots.push_back(list.frames[i]);
        }
        for (EngineFrame* root : roots) FrameDestroyTree(root);
        FrameListDestroy(&list);
    }
    StreamClose(stream, nullptr);
    EngineError error{};
    ErrorGet(&error);
    return 0;
}
