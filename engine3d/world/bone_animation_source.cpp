// Ordering readable bone keyframes into an animation.
#include "engine3d/world/bone_animation_source.h"

#include <cmath>

#include "base/stable_sort.h"

namespace varnok::engine {

// Checks a list of bone keys and turns it into one linked keyframe animation. The checks come
// first, so a bad list is refused before anything is created, and the caller's error text is
// written only on failure. The keys are grouped by node, given a play order as (node, rank) slots,
// and copied into the animation in that order. A second table maps each node and rank back to its
// place so that the links can be set.
KeyframeAnimation* BuildBoneAnimation(const std::vector<BoneKeySource>& keys, float duration,
                                      std::string* error) {
    auto fail = [error](const std::string& what) -> KeyframeAnimation* {
        if (error) *error = what;
        return nullptr;
    };
    if (!std::isfinite(duration) || duration <= 0.0f) return fail("the duration must be above 0");
    std::int32_t nodes = 0;
    for (const BoneKeySource& k : keys) {
        if (k.node < 0 || k.node > 255) return fail("key nodes run from 0 to 255");
        if (k.node + 1 > nodes) nodes = k.node + 1;
    }
    // Each node's keys in listed order.
    std::vector<std::vector<std::size_t>> perNode(static_cast<std::size_t>(nodes));
    for (std::size_t i = 0; i < keys.size(); ++i)
        perNode[static_cast<std::size_t>(keys[i].node)].push_back(i);
    for (std::int32_t n = 0; n < nodes; ++n) {
        const std::vector<std::size_t>& list = perNode[static_cast<std::size_t>(n)];
        // A gap in the node numbers fails here too: keys for nodes 0 and 2 alone leave node 1 with
        // an empty list.
        if (list.size() < 2) return fail("node " + std::to_string(n) + " needs two keys or more");
        if (keys[list[0]].time != 0.0f) return fail("node " + std::to_string(n) + " must start at time 0");
        for (std::size_t k = 1; k < list.size(); ++k) {
            // The negated comparison also refuses a NaN time, while equal neighbouring times pass.
            if (!(keys[list[k]].time >= keys[list[k - 1]].time) || keys[list[k]].time > duration) {
                return fail("node " + std::to_string(n) + "'s keys must rise in time up to the duration");
            }
        }
    }
    // (node, rank within the node) in file order.
    struct Slot {
        std::int32_t node;
        std::size_t rank;
        float startsAt;  // the time of the node's previous key
    };
    std::vector<Slot> order;
    // Rank is the outer loop, so three nodes give (0,0), (1,0), (2,0), (0,1), (1,1), (2,1).
    for (std::size_t rank = 0; rank < 2; ++rank) {
        for (std::int32_t n = 0; n < nodes; ++n) order.push_back({n, rank, 0.0f});
    }
    std::vector<Slot> rest;
    for (std::int32_t n = 0; n < nodes; ++n) {
        const std::vector<std::size_t>& list = perNode[static_cast<std::size_t>(n)];
        for (std::size_t rank = 2; rank < list.size(); ++rank)
            rest.push_back({n, rank, keys[list[rank - 1]].time});
    }
    // With node 0 keyed at 0, 1, 2 and node 1 at 0, 0.5, 3, node 1's third key goes first because
    // 0.5 is below 1. The sort must be stable: equal starts keep rank order within a node, so a
    // key's predecessor stays at a lower index, as BoneKeyframeStreamRead requires.
    StableSort(rest, [](const Slot& a, const Slot& b) { return a.startsAt < b.startsAt; });
    order.insert(order.end(), rest.begin(), rest.end());

    KeyframeAnimation* animation =
        CreateAnimation(kBoneSchemeId, static_cast<std::int32_t>(order.size()), 0, duration);
    if (!animation) return fail("the bone scheme is not registered or memory ran out");
    // Where each node's keys landed, to link them.
    std::vector<std::vector<std::int32_t>> placed(static_cast<std::size_t>(nodes));
    for (std::int32_t n = 0; n < nodes; ++n)
        placed[static_cast<std::size_t>(n)].resize(perNode[static_cast<std::size_t>(n)].size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        placed[static_cast<std::size_t>(order[i].node)][order[i].rank] = static_cast<std::int32_t>(i);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Slot& slot = order[i];
        const BoneKeySource& source = keys[perNode[static_cast<std::size_t>(slot.node)][slot.rank]];
        BoneKeyframe* k = BoneAnimationKeyframe(animation, static_cast<std::int32_t>(i));
        k->header.time = source.time;
        k->q = source.q;
        k->t = source.t;
        k->header.previous = slot.rank == 0
                                 ? nullptr
                                 : &BoneAnimationKeyframe(
                                        animation, placed[static_cast<std::size_t>(slot.node)][slot.rank - 1])
                                        ->header;
    }
    return animation;
}

}  // namespace varnok::engine
