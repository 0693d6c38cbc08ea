#pragma once
// Bone animations from readable keyframe lists (the model tool's sources):
// each keyframe names its node, time, rotation quaternion and translation;
// the builder puts them in the order the interpolator walks (every node's
// first keyframe, then every node's second, then the rest by the time their
// node starts to need them) and links each to its node's previous keyframe.

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/world/bone_hierarchy.h"

namespace varnok::engine {

struct BoneKeySource {
    std::int32_t node;
    float time;
    BoneQuaternion q;
    EngineVector t;
};

// A bone-scheme animation of the keys (nodes 0..N-1, each with at least two
// keys, a node's keys in rising time order as listed, the first at time 0)
// lasting `duration`; null with `error` set when the list breaks those rules,
// the duration is not above 0, or the bone scheme is not registered.
KeyframeAnimation* BuildBoneAnimation(const std::vector<BoneKeySource>& keys, float duration,
                                      std::string* error);

}  // namespace varnok::engine
