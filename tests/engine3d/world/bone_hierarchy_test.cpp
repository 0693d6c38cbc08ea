// Bone hierarchies: the matrix update by node flags, the frame extension in
// model files and clones, and a sample animation against a double-precision
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine3d/core/frame.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/bone_animation_source.h"
#include "engine3d/world/clump.h"
#include "tests/engine3d/world/animation_fixture.h"
#include "tests/support/fuzz_regression.h"
#include "tests/support/sample_data.h"
#include "tools/tool_file_io.h"

namespace varnok::engine {
namespace {

using testing::AnimationTest;
using testing::BoneAnimationBody;
using testing::BoneKey;
using testing::Bytes;
using testing::ReadAnimation;
using testing::SampleKeys;

// Node i's interpolated value: no rotation, translation t.
void Pose(BoneHierarchy* h, int i, EngineVector t) {
    // Writes straight into the interpolator's output for the node, where the matrix update picks
    // it up, so no animation has to be set.
    auto* k = static_cast<BoneInterpolatedKeyframe*>(InterpolatorNode(h->interpolator, i));
    k->q = {0, 0, 0, 1};
    k->t = t;
}

// Each offset has an axis or a size of its own, so a position shows which ancestors went into it:
// with the root at x = 5, (6, 10, 0) is root, node 0 and node 1, and x = 1005 is root and node 3
// without node 0.
const EngineVector kTranslations[4] = {{1, 0, 0}, {0, 10, 0}, {0, 0, 100}, {1000, 0, 0}};

// Compares positions alone; the poses used with it have no rotation.
void ExpectAt(const EngineMatrix& m, EngineVector p, const char* what) {
    EXPECT_FLOAT_EQ(m.position.x, p.x) << what;
    EXPECT_FLOAT_EQ(m.position.y, p.y) << what;
    EXPECT_FLOAT_EQ(m.position.z, p.z) << what;
}

// The hierarchy's parent frame hangs from a root moved to (5, 0, 0).
struct Rig {
    EngineFrame* root = FrameCreate();
    EngineFrame* holder = FrameCreate();
    Rig() {
        FrameAddChild(root, holder);
        const EngineVector at{5, 0, 0};
        FrameTranslate(root, &at, kCombineReplace);
        // Works out the world matrices before the bones use them and clears the dirty marks, so
        // that marks seen after a bone update were set by that update.
        SyncDirtyFrames();
    }
    // Takes the holder along. Tests that hang a hierarchy on the holder leave it to the frame and
    // do not destroy it themselves.
    ~Rig() { FrameDestroyTree(root); }
};

// The nodes form a flat list, parents before children, and the flags steer which parent the next
// node gets. 2 saves the present parent and makes the node the new one, 1 returns to the saved
// parent after the node, and 3 does both, which suits a childless node with siblings still to
// come.
TEST_F(AnimationTest, NodeFlagsHangBonesFromTheRightParents) {
    const struct {
        const char* name;
        std::vector<std::int32_t> flags;
        std::int32_t hierarchyFlags;
        std::vector<EngineVector> expected;
    } cases[] = {
        // A 2, B 1, C 0: B hangs from A, C from A's parent (the root at x = 5).
        {"push_pop", {2, 1, 0}, 0, {{6, 0, 0}, {6, 10, 0}, {5, 0, 100}}},
        // A 2, B 3, C 1, D 0: B and C hang from A, D from A's parent.
        {"push_keep_pop", {2, 3, 1, 0}, 0, {{6, 0, 0}, {6, 10, 0}, {6, 0, 100}, {1005, 0, 0}}},
        // In local space the parent frame's place is left out.
        {"local_space", {2, 1, 0}, kBoneLocalSpace, {{1, 0, 0}, {1, 10, 0}, {0, 0, 100}}},
    };
    for (const auto& c : cases) {
        Rig rig;
        const auto n = static_cast<std::int32_t>(c.flags.size());
        // 36 is the size of one bone keyframe in bytes: time 4, rotation 16, translation 12 and
        // the link to the previous key 4.
        BoneHierarchy* h = CreateBoneHierarchy(n, c.flags.data(), nullptr, c.hierarchyFlags, 36);
        ASSERT_NE(h, nullptr) << c.name;
        ASSERT_EQ(SetFrameBoneHierarchy(rig.holder, h), rig.holder);
        for (int i = 0; i < n; ++i) Pose(h, i, kTranslations[i]);
        EXPECT_EQ(UpdateBoneHierarchyMatrices(h), 1);
        for (int i = 0; i < n; ++i) ExpectAt(h->matrices[i], c.expected[static_cast<std::size_t>(i)], c.name);
        // The skin view points at the hierarchy's own array, so it sees each update without a
        // copy.
        EXPECT_EQ(h->skinView.matrices, h->matrices) << c.name;
        EXPECT_EQ(h->skinView.boneCount, static_cast<std::uint32_t>(n)) << c.name;
    }
}

TEST_F(AnimationTest, BonesWriteTheirFramesWithAndWithoutAMatrixArray) {
    const std::int32_t flags[3] = {2, 1, 0};
    // The three sets cover world writing without a matrix array, world writing with an array kept
    // in local space, and modelling matrices alone.
    for (std::int32_t hierarchyFlags :
         {kBoneNoMatrices | kBoneWriteModelling | kBoneWriteWorld,
          kBoneWriteModelling | kBoneWriteWorld | kBoneLocalSpace, kBoneWriteModelling}) {
        Rig rig;
        BoneHierarchy* h = CreateBoneHierarchy(3, flags, nullptr, hierarchyFlags, 36);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->matrices == nullptr, (hierarchyFlags & kBoneNoMatrices) != 0);
        SetFrameBoneHierarchy(rig.holder, h);
        EngineFrame* bones[3] = {FrameCreate(), FrameCreate(), FrameCreate()};
        for (int i = 0; i < 3; ++i) {
            // A node refers to a frame the test made. These frames are not linked to each other,
            // so their places can come only from the hierarchy.
            h->nodes[i].frame = bones[i];
            Pose(h, i, kTranslations[i]);
        }
        UpdateBoneHierarchyMatrices(h);
        for (int i = 0; i < 3; ++i) {
            // The modelling matrix is relative to the parent bone, so it holds the node's own
            // translation in all three forms.
            ExpectAt(bones[i]->modelling, kTranslations[i], "modelling");
        }
        // Local space leaves the parent frame out of the matrix array, but not out of the world
        // matrices written to the frames.
        if (hierarchyFlags & kBoneWriteWorld) {
            // World places under the root at x = 5, in both forms.
            ExpectAt(bones[0]->world, {6, 0, 0}, "world");
            ExpectAt(bones[1]->world, {6, 10, 0}, "world");
            ExpectAt(bones[2]->world, {5, 0, 100}, "world");
            // Compared with the whole mask, not with zero, so that each bit in it has to be set.
            EXPECT_EQ(bones[1]->privateFlags & kFrameObjectsChanged, kFrameObjectsChanged);
            EXPECT_NE(rig.root->privateFlags & kFrameHierarchyObjects, 0) << "the root is queued";
        } else {
            // Without world writing the frame's world matrix is out of date, so its root must wait
            // in the queue for the next sync.
            EXPECT_NE(bones[0]->root->privateFlags & kFrameQueued, 0) << "marked dirty";
        }
        for (EngineFrame* f : bones) FrameDestroy(f);
    }
}

TEST_F(AnimationTest, PushesPastThirtyOneAreIgnoredAndAnEmptyPopKeepsTheParent) {
    // Nodes 0-31 push, node 32 pops, node 33 hangs from what the pop gave.
    std::vector<std::int32_t> flags(34, kBonePushParent);
    flags[32] = kBonePopParent;
    flags[33] = 0;
    BoneHierarchy* h = CreateBoneHierarchy(34, flags.data(), nullptr, kBoneLocalSpace, 36);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 33; ++i) Pose(h, i, {1, 0, 0});
    Pose(h, 33, {0, 10, 0});
    UpdateBoneHierarchyMatrices(h);
    // Node i sits at x = i + 1; the stack holds x = 0 .. 30 and the 32nd push is
    // dropped, so the pop after node 32 gives x = 30.
    ExpectAt(h->matrices[32], {33, 0, 0}, "node 32");
    // The dropped push loses only the saved copy: node 31 still becomes the parent, which puts
    // node 32 at x = 33. The pop then returns to the last parent that was saved, at x = 30, not
    // 31.
    ExpectAt(h->matrices[33], {30, 10, 0}, "node 33");
    DestroyBoneHierarchy(h);

    const std::int32_t popFirst[2] = {kBonePopParent, 0};
    h = CreateBoneHierarchy(2, popFirst, nullptr, kBoneLocalSpace, 36);
    Pose(h, 0, {1, 0, 0});
    Pose(h, 1, {0, 10, 0});
    UpdateBoneHierarchyMatrices(h);
    // Node 1 hangs from the parent in force before node 0. Had node 0 become the parent, x would
    // be 1.
    ExpectAt(h->matrices[1], {0, 10, 0}, "a pop on an empty stack keeps the parent");
    DestroyBoneHierarchy(h);
}

// ---- The frame extension ----

Bytes WriteFrames(EngineFrame* const* frames, std::int32_t count) {
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    const bool ok = FrameListStreamWrite(frames, count, stream) != nullptr;
    // The closed stream hands over its block whether or not the write succeeded, so it is freed on
    // both paths, and a failed write is reported as empty bytes.
    EngineMemoryBlock block{};
    StreamClose(stream, &block);
    Bytes bytes(block.start, block.start + block.length);
    EngineFree(block.start);
    return ok ? bytes : Bytes{};
}

bool ReadFrames(const Bytes& bytes, EngineFrameList* list) {
    testing::MemoryReader reader(bytes);
    // The frame list reader starts at the chunk's body, so the header is consumed first; a bad
    // header already counts as a failure.
    return StreamReadChunkHeader(reader.get(), nullptr, nullptr, nullptr, nullptr) &&
           FrameListStreamRead(reader.get(), list) != nullptr;
}

TEST_F(AnimationTest, TheFrameExtensionWritesZeroTwelveOrTwentyPlusTwelveAFrame) {
    EngineFrame* frame = FrameCreate();
    // Measured with neither id nor hierarchy set, so the sizes below count the extension alone.
    const std::int32_t plain = FrameListStreamGetSize(&frame, 1);
    SetFrameBoneId(frame, 7);
    // A chunk header of 12, then version, id and a node count of 0, 4 bytes each.
    EXPECT_EQ(FrameListStreamGetSize(&frame, 1), plain + 12 + 12);
    const std::int32_t flags[3] = {2, 1, 0}, ids[3] = {10, 11, 12};
    SetFrameBoneHierarchy(frame, CreateBoneHierarchy(3, flags, ids, kBoneLocalSpace, 36));
    // The fixed part grows from 12 to 20 bytes and each node adds 12, so three nodes give 12 + 20
    // + 36 = 68 bytes over the plain frame.
    EXPECT_EQ(FrameListStreamGetSize(&frame, 1), plain + 12 + 20 + 12 * 3);

    EngineFrameList list{};
    ASSERT_TRUE(ReadFrames(WriteFrames(&frame, 1), &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(GetFrameBoneId(list.frames[0]), 7);
    BoneHierarchy* read = GetFrameBoneHierarchy(list.frames[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->nodeCount, 3);
    EXPECT_EQ(read->flags, kBoneLocalSpace);
    EXPECT_EQ(read->maxKeyframeSize, 36);
    // The file cannot hold this pointer; the read has to tie the hierarchy to the frame it was
    // attached to.
    EXPECT_EQ(read->parentFrame, list.frames[0]);
    EXPECT_EQ(read->nodes[1].id, 11);
    EXPECT_EQ(read->nodes[1].index, 1);
    EXPECT_EQ(read->nodes[0].flags, 2);
    // Writing the frames just read must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(WriteFrames(list.frames, 1), WriteFrames(&frame, 1));

    // A clone gets a hierarchy of its own, with no animation.
    EngineFrame* clone = FrameCloneHierarchy(frame);
    ASSERT_NE(clone, nullptr);
    BoneHierarchy* copied = GetFrameBoneHierarchy(clone);
    ASSERT_NE(copied, nullptr);
    // A shared hierarchy would be released twice, as the clone and the original are destroyed
    // separately.
    EXPECT_NE(copied, GetFrameBoneHierarchy(frame));
    EXPECT_EQ(copied->parentFrame, clone);
    EXPECT_EQ(copied->nodes[2].id, 12);
    EXPECT_EQ(copied->interpolator->currentAnimation, nullptr);
    EXPECT_EQ(GetFrameBoneId(clone), 7);
    FrameDestroyTree(clone);
    // The frames are destroyed on their own; destroying the list afterwards gives up only the
    // list.
    FrameDestroyTree(list.frames[0]);
    FrameListDestroy(&list);
    FrameDestroy(frame);
}

TEST_F(AnimationTest, ANodeCountBeyondTheExtensionsBytesFailsTheRead) {
    EngineFrame* frame = FrameCreate();
    SetFrameBoneId(frame, 7);
    SetFrameBoneHierarchy(frame, CreateBoneHierarchy(2, nullptr, nullptr, 0, 36));
    Bytes bytes = WriteFrames(&frame, 1);
    FrameDestroy(frame);
    // The extension body: version 0x100, id 7, count 2.
    const std::uint8_t pattern[12] = {0, 1, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0};
    // Searching for the bytes, least significant first, finds the extension without fixing how
    // long the frame data before it is.
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 12);
    ASSERT_NE(at, bytes.end());
    // The node count is the third 4-byte word of the body, 8 bytes in.
    const std::size_t count = static_cast<std::size_t>(at - bytes.begin()) + 8;
    // 3 is one node more than the bytes hold, and 1000 is far beyond them. 0x7FFFFFFF times 12
    // bytes a node no longer fits in 32 bits, so a check that multiplies carelessly would let it
    // through.
    for (std::uint32_t bad : {3u, 1000u, 0x7FFFFFFFu}) {
        Bytes patched = bytes;
        for (int i = 0; i < 4; ++i)
            patched[count + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bad >> (8 * i));
        EngineFrameList list{};
        EXPECT_FALSE(ReadFrames(patched, &list)) << bad;
    }
    // A wrong version fails too.
    Bytes wrong = bytes;
    // Seven bytes before the count is the second byte of the version, so 0x100 becomes 0x200.
    wrong[count - 7] = 2;
    EngineFrameList list{};
    EXPECT_FALSE(ReadFrames(wrong, &list));
}

TEST_F(AnimationTest, AKeyframeSizeOfAnyByteCountKeepsEveryNodesKeyframeAligned) {
    // The kept fuzz case: the sample model's frame list with the hierarchy's
    // keyframe size patched to 53 bytes.
    const Bytes bytes = test::FuzzRegression("bone_hierarchy_frames", "keyframe_size_unaligned");
    testing::MemoryReader reader(bytes);
    EngineFrameList list{};
    // The kept bytes begin at the list's body, so no chunk header is read first here.
    ASSERT_NE(FrameListStreamRead(reader.get(), &list), nullptr);
    BoneHierarchy* h = nullptr;
    for (std::int32_t i = 0; i < list.count && !h; ++i) h = GetFrameBoneHierarchy(list.frames[i]);
    ASSERT_NE(h, nullptr);
    // The odd size is kept as read; just the spacing of the nodes in memory may be rounded up.
    EXPECT_EQ(h->maxKeyframeSize, 53);
    // Node 0 would be aligned with any spacing. It takes a second node to show the rounding, since
    // a plain step of 53 bytes from an even address ends on an odd one.
    ASSERT_GE(h->nodeCount, 2);
    for (std::int32_t i = 0; i < h->nodeCount; ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(InterpolatorNode(h->interpolator, i));
        EXPECT_EQ(at % alignof(BoneInterpolatedKeyframe), 0u) << "node " << i;
    }
    // There are four sample translations, so at most four nodes are posed.
    for (std::int32_t i = 0; i < std::min(h->nodeCount, 4); ++i) Pose(h, i, kTranslations[i]);
    EXPECT_EQ(UpdateBoneHierarchyMatrices(h), 1);
    // The size read is the size written back: the same bytes under the
    // list's chunk header.
    const Bytes written = WriteFrames(list.frames, list.count);
    ASSERT_EQ(written.size(), bytes.size() + 12);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin() + 12));
    for (std::int32_t i = 0; i < list.count; ++i) {
        if (!list.frames[i]->parent) FrameDestroyTree(list.frames[i]);
    }
    FrameListDestroy(&list);
}

// ---- A sample animation against a double-precision reference ----

struct Q {
    double x, y, z, w;
};

// The bone matrices at time `t`, worked out in double precision from the keys.
void Reference(const std::vector<BoneKey>& keys, double t, double out[2][4][3]) {
    // Starts from the identity, which matches a hierarchy in local space: the parent frame's place
    // is left out.
    double parent[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    for (int node = 0; node < 2; ++node) {
        // This node's keys in time order; the pair around t.
        std::vector<const BoneKey*> mine;
        // Adds just one key: the first two in the list are the first keys of nodes 0 and 1, in
        // that order.
        for (std::size_t i = static_cast<std::size_t>(node); i < keys.size(); ++i) {
            if (i < 2 ? static_cast<int>(i) == node : false) mine.push_back(&keys[i]);
        }
        // Follows the links forward by looking for the key that names the present one as its
        // predecessor. In the sample keys node 0 gives 0, 2, 5 and node 1 gives 1, 3, 4, although
        // the two are interleaved in the list.
        for (const BoneKey* k = mine[0];;) {
            const BoneKey* next = nullptr;
            for (const BoneKey& c : keys) {
                if (c.previous >= 0 && &keys[static_cast<std::size_t>(c.previous)] == k) next = &c;
            }
            if (!next) break;
            mine.push_back(next);
            k = next;
        }
        // Ends on the last key at or before t that still has a successor. Node 1 has keys at 0,
        // 0.4 and 1, so t = 0.5 takes the second pair, and so does t = 1, with a fraction of 1.
        std::size_t a = 0;
        while (a + 2 < mine.size() && mine[a + 1]->time <= t) ++a;
        const BoneKey& A = *mine[a];
        const BoneKey& B = *mine[a + 1];
        // The fraction of the way between the two keys: at t = 0.7 node 1 is (0.7 - 0.4) / 0.6 =
        // 0.5 along. The two times must differ.
        const double f = (t - A.time) / (B.time - A.time);
        Q qa{A.q[0], A.q[1], A.q[2], A.q[3]}, qb{B.q[0], B.q[1], B.q[2], B.q[3]};
        double dot = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
        // A quaternion and its negative are the same rotation, and turning one over selects the
        // shorter way round. The sample's last key for node 1 is stored negated: its product with
        // the key before is about -0.84, so it is flipped here.
        if (dot < 0) {
            qb = {-qb.x, -qb.y, -qb.z, -qb.w};
            dot = -dot;
        }
        double wa = 1 - f, wb = f;
        // For nearly equal rotations the sine of the angle comes close to zero and the division
        // would lose its meaning, so the plain linear weights stay.
        if (dot < 0.999) {
            const double th = std::acos(dot);
            wa = std::sin((1 - f) * th) / std::sin(th);
            wb = std::sin(f * th) / std::sin(th);
        }
        const double x = wa * qa.x + wb * qb.x, y = wa * qa.y + wb * qb.y, z = wa * qa.z + wb * qb.z,
                     w = wa * qa.w + wb * qb.w;
        // The first three rows are the rotation and the fourth is the translation, which is
        // interpolated linearly whatever weights the rotation got.
        const double local[4][3] = {
            {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
            {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
            {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
            {A.t[0] + f * (B.t[0] - A.t[0]), A.t[1] + f * (B.t[1] - A.t[1]), A.t[2] + f * (B.t[2] - A.t[2])}};
        // local x parent, rows as row vectors (the last row a point).
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Only the translation row adds the parent's position; the other rows are
                // directions and are just turned.
                out[node][r][c] = local[r][0] * parent[0][c] + local[r][1] * parent[1][c] +
                                  local[r][2] * parent[2][c] + (r == 3 ? parent[3][c] : 0.0);
            }
        }
        for (int r = 0; r < 4; ++r) {
            // The result becomes the parent of the next node, so node 1 hangs from node 0, as the
            // push and pop flags of the tested hierarchies say.
            for (int c = 0; c < 3; ++c) parent[r][c] = out[node][r][c];
        }
    }
}

// The keys of a bone animation as the reference reads them.
std::vector<BoneKey> KeysOf(const KeyframeAnimation* animation) {
    std::vector<BoneKey> keys;
    // The base from which a link is counted: pointer minus base gives an index in whole keyframes.
    const BoneKeyframe* first = BoneAnimationKeyframe(animation, 0);
    for (std::int32_t i = 0; i < animation->keyframeCount; ++i) {
        const BoneKeyframe* k = BoneAnimationKeyframe(animation, i);
        // In memory the link is a pointer, null for a node's first key; BoneKey wants an index,
        // with -1 for none.
        const auto* previous = reinterpret_cast<const BoneKeyframe*>(k->header.previous);
        keys.push_back({k->header.time,
                        {k->q.x, k->q.y, k->q.z, k->q.w},
                        {k->t.x, k->t.y, k->t.z},
                        previous ? static_cast<std::int32_t>(previous - first) : -1});
    }
    return keys;
}

// Steps the hierarchy's animation by 20 ms over two loops of one second and
// checks every bone matrix against the reference.
void StepTwoLoopsAgainstTheReference(BoneHierarchy* h, const std::vector<BoneKey>& keys) {
    // Step 0 checks the starting pose before any time is added, so there are 101 checks for 100
    // moves.
    for (int step = 0; step <= 100; ++step) {
        if (step > 0) AddInterpolatorTime(h->interpolator, 0.02f);
        UpdateBoneHierarchyMatrices(h);
        // The time is read back from the interpolator, not computed as step * 0.02, so wrapping at
        // the loop's end and rounding affect both sides alike.
        const double t = h->interpolator->currentTime;
        double expected[2][4][3];
        Reference(keys, t, expected);
        for (int node = 0; node < 2; ++node) {
            const EngineMatrix& m = h->matrices[node];
            // The engine matrix names its rows; listed in this order they line up with the four
            // rows of the reference.
            const EngineVector rows[4] = {m.right, m.up, m.at, m.position};
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(rows[r].x, expected[node][r][0], 1e-5) << step << " " << node << " " << r;
                EXPECT_NEAR(rows[r].y, expected[node][r][1], 1e-5) << step << " " << node << " " << r;
                EXPECT_NEAR(rows[r].z, expected[node][r][2], 1e-5) << step << " " << node << " " << r;
            }
        }
    }
    // Two loops of 50 steps end at a loop's end or start (single-precision sums).
    const double end = h->interpolator->currentTime;
    // 100 steps of 0.02 make 2 seconds, but rounding may stop just short of the wrap or just past
    // it. Both 0.99999 and 0.00001 are a distance of 0.00001 from the loop point.
    EXPECT_NEAR(end < 0.5 ? end : 1.0 - end, 0.0, 1e-4);
}

TEST_F(AnimationTest, TheSampleAnimationOverTwoLoopsMatchesTheReference) {
    const std::vector<BoneKey> keys = SampleKeys();
    KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(keys, 1.0f));
    ASSERT_NE(animation, nullptr);
    const std::int32_t flags[2] = {kBonePushParent, kBonePopParent};
    BoneHierarchy* h = CreateBoneHierarchy(2, flags, nullptr, kBoneLocalSpace, 36);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SetInterpolatorAnimation(h->interpolator, animation), 1);
    StepTwoLoopsAgainstTheReference(h, keys);
    // The hierarchy goes first, because its interpolator still refers to the animation.
    DestroyBoneHierarchy(h);
    DestroyAnimation(animation);
}

// The sample data's animated model: its root frame's hierarchy and its
// animation chunk, written by the model tool from data/objects/waving.txt.
TEST_F(AnimationTest, TheSampleModelsHierarchyAndAnimationMatchTheReference) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(varnok::tools::ReadFile(test::SampleDataFolder() + "/Objects/waving.mdl", bytes));
    testing::MemoryReader reader(bytes);
    Clump* clump = nullptr;
    KeyframeAnimation* animation = nullptr;
    std::uint32_t type = 0, length = 0;
    // Walks the chunks at the top level of the file. Each reader is called with the header already
    // consumed and takes the body; other chunks are stepped over by their length, so their order
    // does not matter.
    while (StreamBytesLeft(reader.get()) > 0 &&
           StreamReadChunkHeader(reader.get(), &type, &length, nullptr, nullptr)) {
        if (type == kChunkClump) {
            clump = ClumpStreamRead(reader.get());
        } else if (type == kChunkAnimation) {
            animation = ReadAnimationStream(reader.get());
        } else {
            StreamSkip(reader.get(), length);
        }
    }
    ASSERT_NE(clump, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyframeCount, 6);
    EXPECT_FLOAT_EQ(animation->duration, 1.0f);
    BoneHierarchy* h = GetFrameBoneHierarchy(clump->frame);
    ASSERT_NE(h, nullptr);
    // The reference leaves out the parent frame, so the comparison below holds just for a
    // hierarchy in local space.
    EXPECT_EQ(h->flags, kBoneLocalSpace);
    ASSERT_EQ(h->nodeCount, 2);
    EXPECT_EQ(h->nodes[0].flags, kBonePushParent);
    EXPECT_EQ(h->nodes[1].id, 1);
    EXPECT_EQ(GetFrameBoneId(clump->frame), 0);
    // The keys were listed by node; the file holds them in walking order:
    // both first keys, both second keys, then node 1's third (needed from 0.4 s)
    // before node 0's (needed from 0.5 s).
    const std::vector<BoneKey> keys = KeysOf(animation);
    // Entry i is the index of key i's predecessor. Key 4 follows key 3 and so belongs to node 1,
    // while key 5 follows key 2 and belongs to node 0.
    const std::int32_t previous[6] = {-1, -1, 0, 1, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(i)].previous, previous[i]) << i;
    ASSERT_EQ(SetInterpolatorAnimation(h->interpolator, animation), 1);
    StepTwoLoopsAgainstTheReference(h, keys);
    // The clump takes its frame and the hierarchy on it along, so the animation is destroyed after
    // its user.
    DestroyClump(clump);
    DestroyAnimation(animation);
}

TEST_F(AnimationTest, ReadableKeyListsThatBreakTheRulesAreRefused) {
    const BoneQuaternion none{0, 0, 0, 1};
    const struct {
        const char* name;
        // Each key lists node, time, rotation and translation. A list breaks the rule its name
        // tells: with a duration of zero, for instance, the two equal times would be allowed by
        // themselves.
        std::vector<BoneKeySource> keys;
        float duration;
    } cases[] = {
        {"one_key_for_a_node", {{0, 0, none, {}}, {0, 1, none, {}}, {1, 0, none, {}}}, 1.0f},
        {"first_key_after_zero", {{0, 0.5f, none, {}}, {0, 1, none, {}}}, 1.0f},
        {"times_going_back", {{0, 0, none, {}}, {0, 0.8f, none, {}}, {0, 0.4f, none, {}}}, 1.0f},
        {"key_past_the_duration", {{0, 0, none, {}}, {0, 2, none, {}}}, 1.0f},
        {"duration_zero", {{0, 0, none, {}}, {0, 0, none, {}}}, 0.0f},
        {"negative_node", {{-1, 0, none, {}}, {-1, 1, none, {}}}, 1.0f},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refusal has to give both null and a message, as the message is how the caller learns
        // which rule was broken.
        EXPECT_EQ(BuildBoneAnimation(c.keys, c.duration, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Equal times are allowed (the interpolation then takes the first).
    std::string error;
    KeyframeAnimation* animation =
        BuildBoneAnimation({{0, 0, none, {}}, {0, 0, none, {1, 0, 0}}, {0, 1, none, {}}}, 1.0f, &error);
    ASSERT_NE(animation, nullptr) << error;
    EXPECT_EQ(animation->keyframeCount, 3);
    DestroyAnimation(animation);
}

}  // namespace
}  // namespace varnok::engine
