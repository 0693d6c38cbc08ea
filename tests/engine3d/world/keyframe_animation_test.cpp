// Keyframe animation: the scheme registry, animation chunks and the
// interpolator's stepping, with the bone scheme as the scheme in use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "tests/engine3d/world/animation_fixture.h"

namespace varnok::engine {
namespace {

using testing::AnimationTest;
using testing::BoneAnimationBody;
using testing::BoneKey;
using testing::ReadAnimation;
using testing::TakeError;

// Builds small bone animations as raw bytes, reads them, and checks what comes out of stepping
// them through an interpolator and what the bone scheme's maths gives for quaternions worked out
// by hand. The stepping tests share one fixture, which reads an animation, binds it to a one-node
// interpolator and counts loops; the other tests build and destroy their own objects. An animation
// must be bound before time is moved, and it stays alive until its interpolator is gone. Refused
// input must come back as null or 0, and most of those tests also check the error left behind.
constexpr float kS = 0.70710678f;  // sin 45 degrees = cos 45 degrees

// One node moving along x at one unit a second: keyframes at 0, 1 and 2 with x = time.
std::vector<BoneKey> Walk() {
    // The last value is the index of the node's previous keyframe, with -1 for none. Since x
    // equals time, a test can read the sampled time straight from the translation.
    return {
        {0, {0, 0, 0, 1}, {0, 0, 0}, -1}, {1, {0, 0, 0, 1}, {1, 0, 0}, 0}, {2, {0, 0, 0, 1}, {2, 0, 0}, 1}};
}

// The cast holds only for interpolators created with nodes of sizeof(BoneInterpolatedKeyframe), as
// a smaller node would be read past its end.
BoneInterpolatedKeyframe* Node(AnimInterpolator* in, int i) {
    return static_cast<BoneInterpolatedKeyframe*>(InterpolatorNode(in, i));
}

// Binds the walk, with duration 2, to a single node and counts loop callbacks in loops_, so a test
// can tell a wrap from a plain step.
class Interpolation : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        animation_ = ReadAnimation(BoneAnimationBody(Walk(), 2.0f));
        ASSERT_NE(animation_, nullptr);
        in_ = CreateAnimInterpolator(1, sizeof(BoneInterpolatedKeyframe));
        ASSERT_NE(in_, nullptr);
        ASSERT_EQ(SetInterpolatorAnimation(in_, animation_), 1);
        // The lambda captures nothing, so it converts to a plain function pointer, and the counter
        // has to travel through loopData.
        in_->loopCallback = [](AnimInterpolator* in, void* data) {
            ++*static_cast<int*>(data);
            return in;
        };
        in_->loopData = &loops_;
    }
    // The interpolator refers to the animation through currentAnimation, so it is destroyed first.
    void TearDown() override {
        DestroyAnimInterpolator(in_);
        DestroyAnimation(animation_);
    }
    float X() { return Node(in_, 0)->t.x; }
    KeyframeAnimation* animation_ = nullptr;
    AnimInterpolator* in_ = nullptr;
    int loops_ = 0;
};

TEST_F(AnimationTest, AVersionOtherThan0x100IsNullWithoutAnError) {
    // A wrong version gives null like other refusals but leaves the error empty, so a caller
    // cannot rely on the error alone to notice it.
    EXPECT_EQ(ReadAnimation(BoneAnimationBody(Walk(), 2.0f, 0x101)), nullptr);
    const EngineError e = TakeError();
    EXPECT_EQ(e.pluginId, 0);
    EXPECT_EQ(e.code, kErrNone);
}

TEST_F(AnimationTest, AnUnknownSchemeFailsWithCode2) {
    testing::Bytes bytes = BoneAnimationBody(Walk(), 2.0f);
    // This is the low byte of the little-endian scheme word that follows the four version bytes.
    bytes[4] = 9;  // scheme 9
    EXPECT_EQ(ReadAnimation(bytes), nullptr);
    const EngineError e = TakeError();
    EXPECT_EQ(e.pluginId, kKeyframeAnimationPluginId);
    EXPECT_EQ(e.code, kAnimErrUnknownScheme);
}

TEST_F(AnimationTest, ASeventeenthSchemeAndADuplicateIdFail) {
    // A copy of the bone scheme with its id unchanged collides while the registry still has room,
    // so the first failure can only come from the duplicate id.
    InterpolationScheme scheme = *FindInterpolationScheme(kBoneSchemeId);
    EXPECT_FALSE(RegisterInterpolationScheme(&scheme));
    EngineError e = TakeError();
    EXPECT_EQ(e.pluginId, kKeyframeAnimationPluginId);
    EXPECT_EQ(e.code, kAnimErrSchemeTaken);
    for (int id = 100; id < 115; ++id) {  // the bone scheme and 15 more fill the registry
        scheme.id = id;
        EXPECT_TRUE(RegisterInterpolationScheme(&scheme)) << id;
    }
    // Id 200 has not been used, so this refusal comes from the full registry and not from a
    // duplicate.
    scheme.id = 200;
    EXPECT_FALSE(RegisterInterpolationScheme(&scheme));
    e = TakeError();
    EXPECT_EQ(e.pluginId, kKeyframeAnimationPluginId);
    EXPECT_EQ(e.code, kAnimErrRegistryFull);
}

TEST_F(Interpolation, AddingExactlyTheDurationDoesNotWrapAndMoreWrapsOncePerCall) {
    // The range includes its end: time 2.0 stays 2.0 and samples the last keyframe instead of
    // going back to 0.
    AddInterpolatorTime(in_, 2.0f);
    EXPECT_FLOAT_EQ(in_->currentTime, 2.0f);
    EXPECT_FLOAT_EQ(X(), 2.0f);
    EXPECT_EQ(loops_, 0);
    // 2.0 + 0.5 = 2.5 passes the duration, and 2.5 - 2.0 leaves 0.5 with one loop counted.
    AddInterpolatorTime(in_, 0.5f);
    EXPECT_FLOAT_EQ(in_->currentTime, 0.5f);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    EXPECT_EQ(loops_, 1);
    // Two durations come off in this one call, yet the callback runs once, taking loops_ from 1 to
    // 2 and not to 3.
    AddInterpolatorTime(in_, 4.75f);  // 5.25 less two durations
    EXPECT_FLOAT_EQ(in_->currentTime, 1.25f);
    EXPECT_FLOAT_EQ(X(), 1.25f);
    EXPECT_EQ(loops_, 2);
}

TEST_F(Interpolation, ZeroAndNegativeDeltasChangeNothing) {
    AddInterpolatorTime(in_, 0.75f);
    // NaN is in the list because it compares false with everything: a guard that only rejects
    // delta <= 0 would let it through and spoil the current time.
    for (float delta : {0.0f, -0.5f, -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        AddInterpolatorTime(in_, delta);
        EXPECT_FLOAT_EQ(in_->currentTime, 0.75f) << delta;
        EXPECT_FLOAT_EQ(X(), 0.75f) << delta;
    }
}

TEST_F(Interpolation, ABackwardStepMakesTheNextForwardStepResetFirst) {
    AddInterpolatorTime(in_, 1.5f);
    // At 1.5 the node lies between the keyframes at 1 and 2.
    EXPECT_EQ(Node(in_, 0)->header.b->time, 2.0f);
    SubInterpolatorTime(in_, 1.0f);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    // After a backward step there is no next keyframe to continue from. The null marks that, and
    // the next forward step starts again from the beginning.
    EXPECT_EQ(in_->nextKeyframe, nullptr);
    EXPECT_EQ(Node(in_, 0)->header.a->time, 0.0f);
    // 0.5 + 1.0 = 1.5. Without the reset the node would keep the pair starting at 0, which the
    // check on a->time would show.
    AddInterpolatorTime(in_, 1.0f);
    EXPECT_FLOAT_EQ(X(), 1.5f);
    EXPECT_EQ(Node(in_, 0)->header.a->time, 1.0f);
    // Below zero the time wraps to the end and counts as a loop.
    SubInterpolatorTime(in_, 2.0f);
    // 1.5 - 2.0 = -0.5, and adding the duration of 2 gives 1.5 again.
    EXPECT_FLOAT_EQ(in_->currentTime, 1.5f);
    EXPECT_FLOAT_EQ(X(), 1.5f);
    EXPECT_EQ(loops_, 1);
    SetInterpolatorTime(in_, 0.25f);
    EXPECT_FLOAT_EQ(X(), 0.25f);
}

TEST_F(Interpolation, TheEventTimeMinusOneNeverFires) {
    int events = 0;
    in_->eventCallback = [](AnimInterpolator* in, void* data) {
        ++*static_cast<int*>(data);
        return in;
    };
    in_->eventData = &events;
    // Ten steps of 0.7 add up to 7.0 and pass the end three times, so wrapping is shown not to
    // fire the event either.
    for (int i = 0; i < 10; ++i) AddInterpolatorTime(in_, 0.7f);
    SubInterpolatorTime(in_, 0.3f);
    EXPECT_EQ(events, 0);
    // A later event time fires when the time crosses it.
    in_->eventTime = 1.0f;
    // Time was near 0.7 and moves to 0.5, both below the event time, so only the following step to
    // 1.1 crosses 1.0.
    SetInterpolatorTime(in_, 0.5f);
    AddInterpolatorTime(in_, 0.6f);
    EXPECT_EQ(events, 1);
}

// ---- Faults ----

TEST_F(AnimationTest, AShortKeyframeBlockIsNullAndLeavesNothing) {
    testing::Bytes bytes = BoneAnimationBody(Walk(), 2.0f);
    // Blocks already live before the reads are remembered, so that only blocks added by a failed
    // read count as leaks.
    const std::set<void*> before = testing::CountingMemory::live;
    // The full body is 128 bytes: a 20-byte header and three keyframes of 36. The cuts leave 127
    // (one byte missing), 92 (one keyframe missing) and 21 (one byte of keyframe data), while the
    // header still promises three.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 36, std::size_t{21}}) {
        EXPECT_EQ(
            ReadAnimation(testing::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))),
            nullptr)
            << cut;
        TakeError();
    }
    for (void* block : testing::CountingMemory::live)
        EXPECT_EQ(before.count(block), 1u) << "a block was left behind";
}

TEST_F(AnimationTest, UnusableCountsAndDurationsAreRefused) {
    const struct {
        const char* name;
        float duration;
        // Four keyframes need 144 bytes where 108 follow. 0x7FFFFFFF times 36 does not fit in 32
        // bits, so a size worked out in 32 bits would wrap and could look small enough.
        std::int32_t count;
    } cases[] = {{"count_beyond_the_bytes", 2.0f, 4},
                 {"count_huge", 2.0f, 0x7FFFFFFF},
                 {"count_negative", 2.0f, -2},
                 {"duration_zero", 0.0f, -1},
                 {"duration_negative", -1.0f, -1},
                 {"duration_nan", std::nanf(""), -1},
                 {"duration_infinite", std::numeric_limits<float>::infinity(), -1}};
    for (const auto& c : cases) {
        testing::Bytes bytes = BoneAnimationBody(Walk(), c.duration, 0x100, c.count);
        // The count of -2 is written straight into the little-endian count word as FE FF FF FF, so
        // the reader sees it whatever the builder does with a negative argument.
        if (c.count == -2) bytes[8] = 0xFE, bytes[9] = bytes[10] = bytes[11] = 0xFF;
        EXPECT_EQ(ReadAnimation(bytes), nullptr) << c.name;
        const EngineError e = TakeError();
        EXPECT_EQ(e.pluginId, kKeyframeAnimationPluginId) << c.name;
        EXPECT_EQ(e.code, kAnimErrBadAnimation) << c.name;
    }
}

// A keyframe's stored predecessor must be an earlier keyframe; a later
// keyframe naming itself or one after it has none, and an animation with such
// a keyframe past the nodes' first cannot be played.
TEST_F(AnimationTest, APreviousKeyframeMustComeEarlier) {
    for (std::int32_t previous : {2, 3}) {  // itself, a later one
        std::vector<BoneKey> keys = Walk();
        // A fourth keyframe makes index 3 a real keyframe, so the second case tests a link to a
        // later one and not a link out of range.
        keys.push_back({3, {0, 0, 0, 1}, {3, 0, 0}, 2});
        keys[2].previous = previous;
        KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(keys, 3.0f));
        ASSERT_NE(animation, nullptr) << previous;
        EXPECT_EQ(AnimationKeyframe(animation, 2)->previous, nullptr) << previous;
        AnimInterpolator* in = CreateAnimInterpolator(1, sizeof(BoneInterpolatedKeyframe));
        // Reading succeeds and binding fails: the broken link only matters once the keyframes are
        // to be played.
        EXPECT_EQ(SetInterpolatorAnimation(in, animation), 0) << previous;
        EXPECT_EQ(in->currentAnimation, nullptr) << previous;
        DestroyAnimInterpolator(in);
        DestroyAnimation(animation);
    }
    KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(Walk(), 2.0f));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(AnimationKeyframe(animation, 0)->previous, nullptr) << "a node's first keyframe has none";
    EXPECT_EQ(AnimationKeyframe(animation, 2)->previous, AnimationKeyframe(animation, 1));
    DestroyAnimation(animation);
}

// Fault: the stored offset of a node's first keyframe means nothing, yet a
// file storing 0 there (keyframe 0 naming itself) was refused. Any value
// reads, and the animation plays exactly as the writer's own form
// (0xFFFFFFFF), backward steps included: node 1's first keyframe, at 0.1 and
// storing 0, would otherwise walk back into node 0's keyframe.
TEST_F(AnimationTest, AnyStoredOffsetOfANodesFirstKeyframeReadsAndPlaysTheSame) {
    std::vector<BoneKey> keys = testing::SampleKeys();
    keys[1].time = 0.1f;
    const testing::Bytes reference = BoneAnimationBody(keys, 1.0f);
    // The offset is the last word of a 36-byte keyframe after the 20-byte header; for keyframe 1
    // that is 20 + 36 + 32 = byte 88.
    const auto offset_word = [](std::size_t keyframe) { return 20 + keyframe * 36 + 32; };
    // Links are stored as byte offsets, so 0, 36 and 72 name keyframes 0, 1 and 2. The last value
    // is not a multiple of 36 and names no keyframe at all.
    const std::uint32_t stored[] = {0u, 36u, 72u, 5u * 36u, 6u * 36u, 0x7FFFFFFFu};
    for (std::uint32_t value : stored) {
        testing::Bytes bytes = reference;
        for (std::size_t k : {std::size_t{0}, std::size_t{1}}) {
            for (int b = 0; b < 4; ++b)
                bytes[offset_word(k) + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
        KeyframeAnimation* animation = ReadAnimation(bytes);
        // The reference is read afresh for each value, because interpolation may negate
        // quaternions stored in the animation and a reused one would carry signs over from the
        // previous round.
        KeyframeAnimation* expected = ReadAnimation(reference);
        ASSERT_NE(animation, nullptr) << value;
        ASSERT_NE(expected, nullptr);
        AnimInterpolator* in = CreateAnimInterpolator(2, sizeof(BoneInterpolatedKeyframe));
        AnimInterpolator* want = CreateAnimInterpolator(2, sizeof(BoneInterpolatedKeyframe));
        ASSERT_EQ(SetInterpolatorAnimation(in, animation), 1) << value;
        ASSERT_EQ(SetInterpolatorAnimation(want, expected), 1);
        // With duration 1 the time runs 0.3, 0.75, 0.05, 0.25, 0.7 (wrapped back from -0.3) and
        // 0.6 (wrapped from 1.6). The stop at 0.05 lies before node 1's first keyframe at 0.1.
        const struct {
            float delta;
            bool back;
        } steps[] = {{0.3f, false}, {0.45f, false}, {0.7f, true},
                     {0.2f, false}, {0.55f, true},  {0.9f, false}};
        for (const auto& step : steps) {
            if (step.back) {
                SubInterpolatorTime(in, step.delta);
                SubInterpolatorTime(want, step.delta);
            } else {
                AddInterpolatorTime(in, step.delta);
                AddInterpolatorTime(want, step.delta);
            }
            for (int node = 0; node < 2; ++node) {
                const BoneInterpolatedKeyframe* got = Node(in, node);
                const BoneInterpolatedKeyframe* ref = Node(want, node);
                // Exact equality is meant: both sides run the same arithmetic on the same keys, so
                // any difference comes from the stored offset.
                EXPECT_EQ(got->header.a->time, ref->header.a->time) << value << " node " << node;
                EXPECT_EQ(got->q.w, ref->q.w) << value << " node " << node;
                EXPECT_EQ(got->t.x, ref->t.x) << value << " node " << node;
                EXPECT_EQ(got->t.y, ref->t.y) << value << " node " << node;
            }
        }
        DestroyAnimInterpolator(in);
        DestroyAnimInterpolator(want);
        DestroyAnimation(animation);
        DestroyAnimation(expected);
    }
}

TEST_F(AnimationTest, FewerThanTwoKeyframesANodeIsRefused) {
    KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(Walk(), 2.0f));
    ASSERT_NE(animation, nullptr);
    // Two nodes need at least four keyframes and the walk has three.
    AnimInterpolator* two = CreateAnimInterpolator(2, sizeof(BoneInterpolatedKeyframe));
    EXPECT_EQ(SetInterpolatorAnimation(two, animation), 0);
    EXPECT_EQ(two->currentAnimation, nullptr);
    // One node has enough keyframes here, so the refusal can only come from the node size.
    AnimInterpolator* small = CreateAnimInterpolator(1, sizeof(InterpolatedKeyframeHeader));
    EXPECT_EQ(SetInterpolatorAnimation(small, animation), 0) << "its nodes are too small for the scheme";
    DestroyAnimInterpolator(two);
    DestroyAnimInterpolator(small);
    DestroyAnimation(animation);
}

TEST_F(AnimationTest, AnimationsRoundTripThroughTheWriter) {
    KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(Walk(), 2.0f));
    ASSERT_NE(animation, nullptr);
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(WriteAnimationStream(animation, stream), nullptr);
    EngineMemoryBlock block{};
    StreamClose(stream, &block);
    // The closed stream hands its memory to the caller, so the bytes are copied out before the
    // block is freed.
    testing::Bytes written(block.start, block.start + block.length);
    EngineFree(block.start);
    const testing::Bytes body = BoneAnimationBody(Walk(), 2.0f);
    // The writer puts a 12-byte chunk header before the body, giving 12 + 128 = 140 bytes.
    ASSERT_EQ(written.size(), 12 + body.size());
    EXPECT_EQ(written[0], kChunkAnimation);
    EXPECT_EQ(testing::Bytes(written.begin() + 12, written.end()), body);
    DestroyAnimation(animation);
}

// A duration far below the steps: the wraps are taken at once, not one by one.
TEST_F(AnimationTest, ATinyDurationWrapsInOneStep) {
    KeyframeAnimation* animation = ReadAnimation(BoneAnimationBody(Walk(), 1e-30f));
    ASSERT_NE(animation, nullptr);
    AnimInterpolator* in = CreateAnimInterpolator(1, sizeof(BoneInterpolatedKeyframe));
    ASSERT_EQ(SetInterpolatorAnimation(in, animation), 1);
    // Taking 1e-30 from 1e10 leaves a float unchanged, so a loop of subtractions would never end.
    // The quotient, 1e40, is beyond the float range too.
    AddInterpolatorTime(in, 1e10f);
    // A forward wrap lands above 0 and at most on the duration, while the backward one below may
    // also land on 0.
    EXPECT_GT(in->currentTime, 0.0f);
    EXPECT_LE(in->currentTime, 1e-30f);
    SubInterpolatorTime(in, 3e9f);
    EXPECT_GE(in->currentTime, 0.0f);
    EXPECT_LE(in->currentTime, 1e-30f);
    DestroyAnimInterpolator(in);
    DestroyAnimation(animation);
}

// ---- The bone scheme's maths against hand-built quaternions ----

TEST_F(AnimationTest, ApplyBuildsTheRotationAndTranslation) {
    BoneInterpolatedKeyframe k{};
    k.q = {0, 0, kS, kS};  // 90 degrees about z
    k.t = {1, 2, 3};
    EngineMatrix m{};
    BoneKeyframeApply(&m, &k);
    // The rows are the images of the axes: a quarter turn about z takes x to y and y to -x. The
    // last row is the translation unchanged.
    const float expected[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}};
    const EngineVector rows[4] = {m.right, m.up, m.at, m.position};
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(rows[r].x, expected[r][0], 1e-6) << r;
        EXPECT_NEAR(rows[r].y, expected[r][1], 1e-6) << r;
        EXPECT_NEAR(rows[r].z, expected[r][2], 1e-6) << r;
    }
    // The matrix started zeroed, so these flags were set by the apply call.
    EXPECT_EQ(m.flags, 3u);
}

TEST_F(AnimationTest, SlerpNegatesTheStoredQuaternionAndMixesCloseOnesPlainly) {
    BoneKeyframe a{{nullptr, 0.0f}, {0, 0, 0, 1}, {0, 0, 0}};
    BoneKeyframe b{{nullptr, 2.0f}, {0, 0, -kS, -kS}, {2, 4, -6}};
    BoneInterpolatedKeyframe out{};
    // Time 1 between 0 and 2 is the half-way point. The stored b has a negative dot product with
    // a, so without the turn the path would go the long way round.
    BoneKeyframeInterpolate(&out, &a, &b, 1.0f, nullptr);
    // The stored keyframe is turned to the near side.
    EXPECT_FLOAT_EQ(b.q.z, kS);
    EXPECT_FLOAT_EQ(b.q.w, kS);
    // Half way from 0 to 90 degrees about z: (0, 0, sin 22.5, cos 22.5).
    EXPECT_NEAR(out.q.z, 0.38268343, 1e-6);
    EXPECT_NEAR(out.q.w, 0.92387953, 1e-6);
    EXPECT_FLOAT_EQ(out.t.y, 2.0f);
    // dot 0.9998: 0.75 a + 0.25 b, not renormalised.
    BoneKeyframe near{{nullptr, 2.0f}, {0, 0, 0.02f, 0.9998f}, {0, 0, 0}};
    // 0.5 of 2 is a weight of 0.25: z = 0.25 x 0.02 = 0.005 and w = 0.75 + 0.25 x 0.9998 =
    // 0.99995.
    BoneKeyframeInterpolate(&out, &a, &near, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(out.q.z, 0.005f);
    EXPECT_FLOAT_EQ(out.q.w, 0.99995f);
    // Equal times give the first keyframe.
    BoneKeyframe same{{nullptr, 0.0f}, {0, 0, kS, kS}, {8, 8, 8}};
    // With both times 0 the weight would be 0 / 0, so this case must not reach the division.
    BoneKeyframeInterpolate(&out, &a, &same, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(out.q.w, 1.0f);
    EXPECT_FLOAT_EQ(out.t.x, 0.0f);
    // Blend works on interpolated keyframes the same way.
    BoneInterpolatedKeyframe in1{{nullptr, nullptr}, {0, 0, 0, 1}, {0, 0, 0}};
    BoneInterpolatedKeyframe in2{{nullptr, nullptr}, {0, 0, -kS, -kS}, {4, 0, 0}};
    // Blend takes the weight itself instead of a time, and it also negates its second input in
    // place.
    BoneKeyframeBlend(&out, &in1, &in2, 0.5f);
    EXPECT_FLOAT_EQ(in2.q.w, kS);
    EXPECT_NEAR(out.q.z, 0.38268343, 1e-6);
    EXPECT_FLOAT_EQ(out.t.x, 2.0f);
}

TEST_F(AnimationTest, AddAndMultiplyByReciprocal) {
    BoneInterpolatedKeyframe quarter{{nullptr, nullptr}, {0, 0, kS, kS}, {1, 2, 3}};
    BoneInterpolatedKeyframe out{};
    BoneKeyframeAdd(&out, &quarter, &quarter);
    // Two quarter turns about z: a half turn (0, 0, 1, 0).
    EXPECT_NEAR(out.q.x, 0, 1e-7);
    EXPECT_NEAR(out.q.z, 1, 1e-6);
    EXPECT_NEAR(out.q.w, 0, 1e-7);
    EXPECT_FLOAT_EQ(out.t.z, 6.0f);
    // A quarter turn taken back off the half turn leaves a quarter turn.
    BoneKeyframeMultiplyByReciprocal(&out, &quarter);
    EXPECT_NEAR(out.q.z, kS, 1e-6);
    EXPECT_NEAR(out.q.w, kS, 1e-6);
    EXPECT_FLOAT_EQ(out.t.x, 1.0f);
    // (1, 2, 3, 4) x (5, 6, 7, 8): w = 32 - 38, v = 4 (5, 6, 7) + 8 (1, 2, 3) + (1, 2, 3) x (5, 6, 7).
    BoneInterpolatedKeyframe p{{nullptr, nullptr}, {1, 2, 3, 4}, {0, 0, 0}};
    BoneInterpolatedKeyframe q{{nullptr, nullptr}, {5, 6, 7, 8}, {0, 0, 0}};
    // Turns about one axis commute and would hide swapped operands. These values do not: the cross
    // product is (-4, 8, -4), so x = 20 + 8 - 4 = 24, where the other order would give 32.
    BoneKeyframeAdd(&out, &p, &q);
    EXPECT_FLOAT_EQ(out.q.x, 24.0f);
    EXPECT_FLOAT_EQ(out.q.y, 48.0f);
    EXPECT_FLOAT_EQ(out.q.z, 48.0f);
    EXPECT_FLOAT_EQ(out.q.w, -6.0f);
}

}  // namespace
}  // namespace varnok::engine
