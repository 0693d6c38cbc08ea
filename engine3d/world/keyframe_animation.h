#pragma once
// Keyframe animation (engine plug-in 0x1b7): a registry of interpolation
// schemes, animations read from model-file chunks (type 0x1b), and
// interpolators that hold, for each animated node, the two keyframes around
// the current time and the value between them, stepped forward and backward
// with looping.
//
// The framework does not know what a keyframe holds: a scheme gives the
// keyframe sizes and the maths. Every keyframe begins with `KeyframeHeader`
// and every interpolated keyframe with `InterpolatedKeyframeHeader`.
//
// Keyframe order inside an animation: the first N keyframes are the first
// keyframes of nodes 0..N-1, the next N their second keyframes, and the rest
// ordered by the time of their node's previous keyframe.
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/matrix.h"

namespace varnok::engine {

struct EngineStream;
struct KeyframeAnimation;
struct AnimInterpolator;

inline constexpr std::int32_t kKeyframeAnimationPluginId = 0x1b7;
inline constexpr std::uint32_t kChunkAnimation = 0x1b;
inline constexpr std::int32_t kAnimationVersion = 0x100;
inline constexpr std::int32_t kMaxInterpolationSchemes = 16;

// Error codes raised with kKeyframeAnimationPluginId.
inline constexpr std::int32_t kAnimErrSchemeTaken = 0;    // a scheme with that id is registered
inline constexpr std::int32_t kAnimErrRegistryFull = 1;   // 16 schemes are registered
inline constexpr std::int32_t kAnimErrUnknownScheme = 2;  // an animation names an unknown scheme
inline constexpr std::int32_t kAnimErrBadAnimation = 3;   // duration or keyframes unusable

struct KeyframeHeader {
    KeyframeHeader* previous;  // the previous keyframe of the same node; null for a node's first
    float time;
};

struct InterpolatedKeyframeHeader {
    KeyframeHeader* a;  // at or before the current time
    KeyframeHeader* b;  // the node's following keyframe
};

using KeyframeApply = void (*)(EngineMatrix* out, const void* interpolated);
using KeyframeBlend = void (*)(void* out, void* in1, void* in2, float factor);
using KeyframeInterpolate = void (*)(void* out, void* a, void* b, float time, void* customData);
using KeyframeAdd = void (*)(void* out, const void* in1, const void* in2);
using KeyframeMultiplyByReciprocal = void (*)(void* inOut, const void* in);
// Reads the animation's keyframes; null when they cannot be read whole or are malformed.
using KeyframeStreamRead = KeyframeAnimation* (*)(EngineStream* stream, KeyframeAnimation* animation);
using KeyframeStreamWrite = const KeyframeAnimation* (*)(const KeyframeAnimation* animation,
                                                         EngineStream* stream);
using KeyframeStreamSize = std::int32_t (*)(const KeyframeAnimation* animation);

struct InterpolationScheme {
    std::int32_t id;
    std::int32_t interpolatedKeyframeSize;
    std::int32_t animationKeyframeSize;
    KeyframeApply apply;
    KeyframeBlend blend;
    KeyframeInterpolate interpolate;
    KeyframeAdd add;
    KeyframeMultiplyByReciprocal multiplyByReciprocal;
    KeyframeStreamRead streamRead;
    KeyframeStreamWrite streamWrite;
    KeyframeStreamSize streamSize;
    std::int32_t customDataSize;
};

// One block: this header, keyframeCount keyframes, then the custom data.
struct KeyframeAnimation {
    InterpolationScheme* scheme;
    std::int32_t keyframeCount;
    std::int32_t flags;
    float duration;
    void* keyframes;
    void* customData;  // null when the scheme has none
};

// Called when the time crosses the event time, or when the animation wraps;
// a null answer clears the callback.
using AnimCallback = AnimInterpolator* (*)(AnimInterpolator* interpolator, void* data);

// One block: this header, then nodeCount interpolated keyframes of
// currentInterpolatedKeyframeSize bytes (room for maxInterpolatedKeyframeSize).
// Both sizes are rounded up to the keyframes' alignment, so every node's
// keyframe is aligned.
struct AnimInterpolator {
    KeyframeAnimation* currentAnimation;
    float currentTime;
    void* nextKeyframe;
    AnimCallback eventCallback;
    void* eventData;
    float eventTime;
    AnimCallback loopCallback;
    void* loopData;
    std::int32_t maxInterpolatedKeyframeSize;
    std::int32_t currentInterpolatedKeyframeSize;
    std::int32_t currentAnimationKeyframeSize;
    std::int32_t nodeCount;
    std::int32_t isSubInterpolator;
    std::int32_t offsetInParent;
    AnimInterpolator* parent;
    KeyframeApply apply;
    KeyframeBlend blend;
    KeyframeInterpolate interpolate;
    KeyframeAdd add;
};

// Node i's interpolated keyframe.
void* InterpolatorNode(AnimInterpolator* interpolator, std::int32_t index);
// Keyframe i of an animation.
KeyframeHeader* AnimationKeyframe(const KeyframeAnimation* animation, std::int32_t index);

// Registers engine plug-in 0x1b7 (no data; its close empties the registry).
// Between EngineInit and EngineOpen, before the bone-hierarchy plug-in.
bool AttachKeyframeAnimationPlugin();

// Copies the scheme into the registry: false with error code 1 when 16 are
// registered, code 0 when its id is taken.
bool RegisterInterpolationScheme(const InterpolationScheme* scheme);
InterpolationScheme* FindInterpolationScheme(std::int32_t id);

// Reads an animation chunk's body. Null: version other than 0x100 (no
// error), unknown scheme (code 2), a header word missing (the stream's read
// error), a duration not above 0 or not finite, a keyframe count below 0 or
// more than the bytes left hold (code 3), keyframes the scheme cannot read.
KeyframeAnimation* ReadAnimationStream(EngineStream* stream);
// Writes an animation chunk (header and body); null when a write fails.
EngineStream* WriteAnimationStream(const KeyframeAnimation* animation, EngineStream* stream);
// Bytes of the chunk body WriteAnimationStream writes.
std::int32_t AnimationStreamSize(const KeyframeAnimation* animation);
// An animation of `keyframeCount` zeroed keyframes of the scheme; null on an
// unknown scheme, a count below 0 or no memory.
KeyframeAnimation* CreateAnimation(std::int32_t schemeId, std::int32_t keyframeCount, std::int32_t flags,
                                   float duration);
std::int32_t DestroyAnimation(KeyframeAnimation* animation);

AnimInterpolator* CreateAnimInterpolator(std::int32_t nodeCount, std::int32_t maxInterpolatedKeyframeSize);
void DestroyAnimInterpolator(AnimInterpolator* interpolator);

// Puts the animation on the interpolator at time 0: 1, or 0 (nothing
// changed) when it has fewer than two keyframes per node, a keyframe past
// the first N without a predecessor, or interpolated keyframes larger than
// the interpolator holds.
std::int32_t SetInterpolatorAnimation(AnimInterpolator* interpolator, KeyframeAnimation* animation);
// Forward by delta > 0 (other deltas change nothing), wrapping past the duration.
std::int32_t AddInterpolatorTime(AnimInterpolator* interpolator, float delta);
// Backward by delta >= 0, wrapping below 0.
std::int32_t SubInterpolatorTime(AnimInterpolator* interpolator, float delta);
std::int32_t SetInterpolatorTime(AnimInterpolator* interpolator, float time);

}  // namespace varnok::engine
