// Reads frame lists whose frames may carry the bone-hierarchy extension,
// from arbitrary bytes on an engine with the world, keyframe-animation and
// bone-hierarchy plug-ins. Every hierarchy read has its matrices updated;
// each tree is cloned and both copies destroyed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/frame.h"
#include "engine3d/world/bone_hierarchy.h"
#include "fuzz/animation_fuzz.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::AnimationEngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    EngineFrameList list{};
    if (!FrameListStreamRead(input.get(), &list)) return 0;
    for (std::int32_t i = 0; i < list.count; ++i) {
        if (BoneHierarchy* h = GetFrameBoneHierarchy(list.frames[i])) UpdateBoneHierarchyMatrices(h);
    }
    SyncDirtyFrames();
    std::vector<EngineFrame*> roots;
    for (std::int32_t i = 0; i < list.count; ++i) {
        if (!list.frames[i]->parent) roots.push_back(list.frames[i]);
    }
    for (EngineFrame* root : roots) {
        if (EngineFrame* copy = FrameCloneHierarchy(root)) FrameDestroyTree(copy);
        FrameDestroyTree(root);
    }
    FrameListDestroy(&list);
    SyncDirtyFrames();
    return 0;
}
