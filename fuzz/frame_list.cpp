// Reads a frame list from arbitrary bytes on a started engine. A list that
// reads must form proper hierarchies: synchronising them and destroying
// every root must leave no frame behind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/frame.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::EngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    EngineFrameList list{};
    if (FrameListStreamRead(input.get(), &list)) {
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
    return 0;
}
