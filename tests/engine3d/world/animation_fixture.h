#pragma once
// An engine on the null driver with the world, keyframe-animation and
// bone-hierarchy plug-ins, and builders of bone animation chunk bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/keyframe_animation.h"
#include "engine3d/world/world_plugin.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine::testing {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.initialised());
        ASSERT_EQ(AttachWorldPlugin(), 1);
        ASSERT_TRUE(AttachKeyframeAnimationPlugin());
        ASSERT_TRUE(AttachBoneHierarchyPlugin());
        ASSERT_TRUE(session_.Start());
        TakeError();
    }
    EngineSession session_;
};

// One keyframe of a bone animation source: `previous` is the index of the
// node's previous keyframe, -1 for a node's first.
struct BoneKey {
    float time;
    float q[4];
    float t[3];
    std::int32_t previous;
};

// The body of an animation chunk (behind its header) of scheme 1.
inline Bytes BoneAnimationBody(const std::vector<BoneKey>& keys, float duration, std::int32_t version = 0x100,
                               std::int32_t count = -1) {
    Bytes bytes;
    Append32(bytes, static_cast<std::uint32_t>(version));
    Append32(bytes, 1);
    Append32(bytes, static_cast<std::uint32_t>(count < 0 ? static_cast<std::int32_t>(keys.size()) : count));
    Append32(bytes, 0);
    AppendFloat(bytes, duration);
    for (const BoneKey& k : keys) {
        AppendFloat(bytes, k.time);
        for (float v : k.q) AppendFloat(bytes, v);
        for (float v : k.t) AppendFloat(bytes, v);
        Append32(bytes, k.previous < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(k.previous) * 36u);
    }
    return bytes;
}

inline constexpr double kSamplePi = 3.14159265358979323846;

// Two nodes, the second hanging from the first; one second long. Node 0
// turns about z and rises; node 1, 1.5 along x, nods about x and back.
inline std::vector<BoneKey> SampleKeys() {
    const float s8 = static_cast<float>(std::sin(kSamplePi / 8)),
                c8 = static_cast<float>(std::cos(kSamplePi / 8));
    const float s6 = static_cast<float>(std::sin(kSamplePi / 6)),
                c6 = static_cast<float>(std::cos(kSamplePi / 6));
    const float s12 = static_cast<float>(std::sin(kSamplePi / 12)),
                c12 = static_cast<float>(std::cos(kSamplePi / 12));
    return {
        {0.0f, {0, 0, 0, 1}, {0, 0, 0}, -1},          // node 0
        {0.0f, {0, 0, 0, 1}, {1.5f, 0, 0}, -1},       // node 1
        {0.5f, {0, 0, s8, c8}, {0, 1, 0}, 0},         // node 0
        {0.4f, {s6, 0, 0, c6}, {1.5f, 0.2f, 0}, 1},   // node 1
        {1.0f, {0, 0, -s12, -c12}, {1.5f, 0, 0}, 3},  // node 1 (needed from 0.4)
        {1.0f, {0, 0, 0, 1}, {0, 0, 0}, 2},           // node 0 (needed from 0.5)
    };
}

inline KeyframeAnimation* ReadAnimation(const Bytes& bytes) {
    MemoryReader reader(bytes);
    return ReadAnimationStream(reader.get());
}

}  // namespace varnok::engine::testing
