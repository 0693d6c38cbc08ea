// Reads animation chunk bodies from arbitrary bytes on an engine with the
// keyframe-animation and bone-hierarchy plug-ins. An animation that reads is
// put on an interpolator of one and of two nodes, stepped forward and back
// past its ends and written again.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/bone_hierarchy.h"
#include "fuzz/animation_fuzz.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::AnimationEngineStarted()) return 0;
    fuzz::InputStream input(data, size);
    if (!input.get()) return 0;
    KeyframeAnimation* animation = ReadAnimationStream(input.get());
    if (!animation) return 0;
    for (std::int32_t nodes : {1, 2}) {
        BoneHierarchy* h = CreateBoneHierarchy(nodes, nullptr, nullptr, kBoneLocalSpace, 36);
        if (!h) continue;
        if (SetInterpolatorAnimation(h->interpolator, animation)) {
            const float d = animation->duration;
            for (float step : {0.3f * d, 0.9f * d, 2.5f * d}) {
                AddInterpolatorTime(h->interpolator, step);
                UpdateBoneHierarchyMatrices(h);
            }
            SubInterpolatorTime(h->interpolator, 0.4f * d);
            SubInterpolatorTime(h->interpolator, 3.0f * d);
            AddInterpolatorTime(h->interpolator, 0.1f * d);
            UpdateBoneHierarchyMatrices(h);
        }
        DestroyBoneHierarchy(h);
    }
    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    if (out) {
        WriteAnimationStream(animation, out);
        EngineMemoryBlock block{};
        StreamClose(out, &block);
        EngineFree(block.start);
    }
    DestroyAnimation(animation);
    return 0;
}
