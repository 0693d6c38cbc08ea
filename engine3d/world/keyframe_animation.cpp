// Interpolation schemes, animation chunks and interpolators.
#include "engine3d/world/keyframe_animation.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kHintAnimation = 0x3001b;

// Animations keep pointers into this table. Schemes are only appended, so an entry does not move
// when another one is registered.
InterpolationScheme g_schemes[kMaxInterpolationSchemes];
std::int32_t g_schemeCount = 0;

void Raise(std::int32_t code) {
    EngineRaiseError(kKeyframeAnimationPluginId, code);
}

void* OpenPlugin(void* instance, std::int32_t, std::int32_t) {
    return instance;
}
// Empties the registry by resetting the count. The entries are not cleared, but lookups stop at
// the count and no longer find them.
void* ClosePlugin(void* instance, std::int32_t, std::int32_t) {
    g_schemeCount = 0;
    return instance;
}

std::uint8_t* KeyframeBytes(const KeyframeAnimation* animation) {
    return static_cast<std::uint8_t*>(animation->keyframes);
}

std::size_t KeyframeSize(const KeyframeAnimation* animation) {
    return static_cast<std::size_t>(animation->scheme->animationKeyframeSize);
}

// Time is wrapped with fmod by the duration, so zero, negative, infinite and NaN values are all
// turned away here before they reach it.
bool UsableDuration(float duration) {
    return std::isfinite(duration) && duration > 0.0f;
}

// Nodes to the first two keyframes of each, the value at `time`, the next
// keyframe the one after them.
void ResetNodes(AnimInterpolator* in, float time) {
    KeyframeAnimation* animation = in->currentAnimation;
    const std::int32_t n = in->nodeCount;
    for (std::int32_t i = 0; i < n; ++i) {
        auto* node = static_cast<InterpolatedKeyframeHeader*>(InterpolatorNode(in, i));
        KeyframeHeader* a = AnimationKeyframe(animation, i);
        KeyframeHeader* b = AnimationKeyframe(animation, n + i);
        in->interpolate(node, a, b, 0.0f, animation->customData);
        node->a = a;
        node->b = b;
    }
    // With exactly 2n keyframes this points just past the array, which the forward walk takes as
    // having nothing left to do.
    in->nextKeyframe = AnimationKeyframe(animation, 2 * n);
    in->currentTime = time;
}

// Tells by address alone: the first n keyframes of the array, one for each node, lie below first +
// n * size.
bool IsNodesFirstKeyframe(const AnimInterpolator* in, const KeyframeHeader* keyframe) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(keyframe);
    const std::uint8_t* first = KeyframeBytes(in->currentAnimation);
    return bytes < first + static_cast<std::size_t>(in->nodeCount) * KeyframeSize(in->currentAnimation);
}

void InterpolateAll(AnimInterpolator* in) {
    for (std::int32_t i = 0; i < in->nodeCount; ++i) {
        auto* node = static_cast<InterpolatedKeyframeHeader*>(InterpolatorNode(in, i));
        in->interpolate(node, node->a, node->b, in->currentTime, in->currentAnimation->customData);
    }
}

// The bytes of one node's interpolated keyframe: the size asked for, rounded
// up so that every node's keyframe (which starts with pointers) stays aligned
// whatever size a stream gave.
std::int64_t SlotSize(std::int64_t size) {
    constexpr std::int64_t kAlign = alignof(InterpolatedKeyframeHeader);
    static_assert(sizeof(AnimInterpolator) % kAlign == 0, "the first node follows the header aligned");
    // With an alignment of 8, a size of 20 becomes 24 and a size of 24 stays 24. The sum is made
    // in 64 bits so that a size near the 32-bit limit cannot overflow.
    return (size + kAlign - 1) / kAlign * kAlign;
}

void RunCallbacks(AnimInterpolator* in, bool fire, bool looped) {
    // A callback that returns false is removed and not called again. When one step crosses the
    // event and also loops, the event callback runs first.
    if (fire && in->eventCallback && !in->eventCallback(in, in->eventData)) in->eventCallback = nullptr;
    if (looped && in->loopCallback && !in->loopCallback(in, in->loopData)) in->loopCallback = nullptr;
}

}  // namespace

// Nodes lie directly behind the interpolator's header, one slot apart. The slot size is that of
// the current animation's scheme, so node pointers taken before SetInterpolatorAnimation may be
// out of place after it. The index is not checked.
void* InterpolatorNode(AnimInterpolator* interpolator, std::int32_t index) {
    return reinterpret_cast<std::uint8_t*>(interpolator + 1) +
           static_cast<std::size_t>(index) *
               static_cast<std::size_t>(interpolator->currentInterpolatedKeyframeSize);
}

KeyframeHeader* AnimationKeyframe(const KeyframeAnimation* animation, std::int32_t index) {
    return reinterpret_cast<KeyframeHeader*>(KeyframeBytes(animation) +
                                             static_cast<std::size_t>(index) * KeyframeSize(animation));
}

bool AttachKeyframeAnimationPlugin() {
    // Asks for no bytes of its own; the registration serves to have ClosePlugin empty the scheme
    // table when the engine closes.
    return EngineRegisterPlugin(0, kKeyframeAnimationPluginId, OpenPlugin, ClosePlugin) > 0;
}

// Copies the scheme into the table, so the caller's struct need not outlive the call, though the
// functions it points to must. A full table or an id already present raises an error and changes
// nothing; a null scheme just returns false.
bool RegisterInterpolationScheme(const InterpolationScheme* scheme) {
    if (!scheme) return false;
    if (g_schemeCount >= kMaxInterpolationSchemes) {
        Raise(kAnimErrRegistryFull);
        return false;
    }
    if (FindInterpolationScheme(scheme->id)) {
        Raise(kAnimErrSchemeTaken);
        return false;
    }
    g_schemes[g_schemeCount++] = *scheme;
    return true;
}

// Returns a pointer into the table, not a copy, or null when no registered scheme has the id.
InterpolationScheme* FindInterpolationScheme(std::int32_t id) {
    for (std::int32_t i = 0; i < g_schemeCount; ++i) {
        if (g_schemes[i].id == id) return &g_schemes[i];
    }
    return nullptr;
}

// Puts the header, the keyframes and the scheme's custom data into one zeroed block, in that
// order. The keyframes therefore start with null predecessors, which the caller must fill in
// before SetInterpolatorAnimation accepts the animation. Returns null without raising an error of
// its own.
KeyframeAnimation* CreateAnimation(std::int32_t schemeId, std::int32_t keyframeCount, std::int32_t flags,
                                   float duration) {
    InterpolationScheme* scheme = FindInterpolationScheme(schemeId);
    if (!scheme || keyframeCount < 0) return nullptr;
    const std::uint64_t keyframeBytes =
        static_cast<std::uint64_t>(keyframeCount) * static_cast<std::uint64_t>(scheme->animationKeyframeSize);
    const std::uint64_t custom =
        scheme->customDataSize > 0 ? static_cast<std::uint64_t>(scheme->customDataSize) : 0;
    const std::uint64_t total = sizeof(KeyframeAnimation) + keyframeBytes + custom;
    // Sizes are summed in 64 bits and capped at 2^31 - 1, so a large keyframe count is refused
    // before the total is narrowed for the allocation.
    if (total > 0x7FFFFFFFu) return nullptr;
    auto* animation =
        static_cast<KeyframeAnimation*>(EngineMalloc(static_cast<std::size_t>(total), kHintAnimation));
    if (!animation) return nullptr;
    std::memset(static_cast<void*>(animation), 0, static_cast<std::size_t>(total));
    animation->scheme = scheme;
    animation->keyframeCount = keyframeCount;
    animation->flags = flags;
    animation->duration = duration;
    animation->keyframes = animation + 1;
    // The custom data starts right behind the last keyframe: ten keyframes of 36 bytes put it 360
    // bytes after the first. A scheme without custom data leaves the pointer null.
    animation->customData = custom > 0 ? KeyframeBytes(animation) + keyframeBytes : nullptr;
    return animation;
}

// Reads a 20-byte header of version, scheme id, keyframe count, flags and duration, then leaves
// the rest to the scheme's own reader. The scheme must be registered beforehand, and the chunk
// header must already be consumed. A different version returns null without raising an error here.
KeyframeAnimation* ReadAnimationStream(EngineStream* stream) {
    std::int32_t version = 0;
    if (!StreamReadWords(stream, &version, 4)) return nullptr;
    if (version != kAnimationVersion) return nullptr;
    std::uint32_t words[4];
    if (!StreamReadWords(stream, words, sizeof(words))) return nullptr;
    const auto schemeId = static_cast<std::int32_t>(words[0]);
    const auto count = static_cast<std::int32_t>(words[1]);
    const auto flags = static_cast<std::int32_t>(words[2]);
    const float duration = std::bit_cast<float>(words[3]);
    InterpolationScheme* scheme = FindInterpolationScheme(schemeId);
    if (!scheme) {
        Raise(kAnimErrUnknownScheme);
        return nullptr;
    }
    // A duration that is not a positive number would make the wrapping endless.
    if (count < 0 || !UsableDuration(duration)) {
        Raise(kAnimErrBadAnimation);
        return nullptr;
    }
    if (scheme->streamSize) {
        // The scheme's size function takes an animation, so a temporary one carries the header
        // values to it before anything is allocated. Its last two pointers are null, so a size
        // function must work from the counts and not follow them.
        const KeyframeAnimation probe{scheme, count, flags, duration, nullptr, nullptr};
        const std::int32_t bytes = scheme->streamSize(&probe);
        if (bytes < 0 || static_cast<std::uint32_t>(bytes) > StreamBytesLeft(stream)) {
            Raise(kAnimErrBadAnimation);
            return nullptr;
        }
    }
    KeyframeAnimation* animation = CreateAnimation(schemeId, count, flags, duration);
    // The scheme and the count have been checked by now, so what remains is a size beyond the
    // limit or a failed allocation; both are reported as out of memory.
    if (!animation) {
        EngineRaiseError(0, kErrOutOfMemory);
        return nullptr;
    }
    if (!scheme->streamRead || !scheme->streamRead(stream, animation)) {
        DestroyAnimation(animation);
        return nullptr;
    }
    return animation;
}

std::int32_t AnimationStreamSize(const KeyframeAnimation* animation) {
    if (!animation || !animation->scheme || !animation->scheme->streamSize) return -1;
    // The 20 bytes are the five header words that WriteAnimationStream puts before the scheme's
    // data.
    return 20 + animation->scheme->streamSize(animation);
}

EngineStream* WriteAnimationStream(const KeyframeAnimation* animation, EngineStream* stream) {
    const std::int32_t size = AnimationStreamSize(animation);
    // A size of zero or more also proves that the animation and its scheme are not null, so the
    // scheme can be used here. Testing for the writer first keeps a chunk header from going out
    // with no data to follow.
    if (size < 0 || !animation->scheme->streamWrite) return nullptr;
    const std::uint32_t header[5] = {
        static_cast<std::uint32_t>(kAnimationVersion), static_cast<std::uint32_t>(animation->scheme->id),
        static_cast<std::uint32_t>(animation->keyframeCount), static_cast<std::uint32_t>(animation->flags),
        std::bit_cast<std::uint32_t>(animation->duration)};
    if (!StreamWriteChunkHeader(stream, kChunkAnimation, static_cast<std::uint32_t>(size), kLibraryVersion,
                                kLibraryBuild) ||
        !StreamWriteInt32s(stream, header, sizeof(header)) ||
        !animation->scheme->streamWrite(animation, stream)) {
        return nullptr;
    }
    return stream;
}

std::int32_t DestroyAnimation(KeyframeAnimation* animation) {
    // Keyframes and custom data share the animation's block, so this one call releases them too.
    // The scheme belongs to the registry and stays.
    EngineFree(animation);
    return 1;
}

// Allocates the interpolator and its node slots as one zeroed block, each slot large enough for
// the biggest interpolated keyframe asked for. A size below the keyframe header is refused,
// because the code here reads and writes that header in every node. It cannot be advanced until
// SetInterpolatorAnimation gives it an animation.
AnimInterpolator* CreateAnimInterpolator(std::int32_t nodeCount, std::int32_t maxInterpolatedKeyframeSize) {
    if (nodeCount < 0 ||
        maxInterpolatedKeyframeSize < static_cast<std::int32_t>(sizeof(InterpolatedKeyframeHeader))) {
        return nullptr;
    }
    const std::int64_t slot = SlotSize(maxInterpolatedKeyframeSize);
    const std::uint64_t total =
        sizeof(AnimInterpolator) + static_cast<std::uint64_t>(nodeCount) * static_cast<std::uint64_t>(slot);
    if (total > 0x7FFFFFFFu) return nullptr;
    // The rounded size is the one kept, so the later comparison with a scheme's size reflects the
    // room a slot really has.
    maxInterpolatedKeyframeSize = static_cast<std::int32_t>(slot);
    auto* in = static_cast<AnimInterpolator*>(EngineMalloc(static_cast<std::size_t>(total), kHintAnimation));
    if (!in) return nullptr;
    std::memset(static_cast<void*>(in), 0, static_cast<std::size_t>(total));
    // A negative event time stands for no event; zero would be a real moment in the animation.
    in->eventTime = -1.0f;
    in->maxInterpolatedKeyframeSize = maxInterpolatedKeyframeSize;
    in->currentInterpolatedKeyframeSize = maxInterpolatedKeyframeSize;
    in->currentAnimationKeyframeSize = -1;
    in->nodeCount = nodeCount;
    in->parent = in;
    return in;
}

void DestroyAnimInterpolator(AnimInterpolator* interpolator) {
    EngineFree(interpolator);
}

// All checks come before the first assignment, so a result of 0 leaves the interpolator as it was.
// On success the scheme's functions are copied in and the nodes start at time 0. The animation is
// only pointed to, so it must outlive its use here.
std::int32_t SetInterpolatorAnimation(AnimInterpolator* interpolator, KeyframeAnimation* animation) {
    if (!interpolator || !animation || !animation->scheme || !animation->scheme->interpolate) return 0;
    const InterpolationScheme* scheme = animation->scheme;
    const std::int32_t n = interpolator->nodeCount;
    // Two keyframes a node are read at once; fewer would read past the array.
    if (animation->keyframeCount < 2 * n ||
        scheme->interpolatedKeyframeSize > interpolator->maxInterpolatedKeyframeSize ||
        scheme->interpolatedKeyframeSize < static_cast<std::int32_t>(sizeof(InterpolatedKeyframeHeader)) ||
        !UsableDuration(animation->duration)) {
        return 0;
    }
    for (std::int32_t i = n; i < animation->keyframeCount; ++i) {
        // Only the first n keyframes may lack a predecessor. Every later one is matched to its
        // node through that link when time moves forward.
        if (!AnimationKeyframe(animation, i)->previous) return 0;
    }
    interpolator->currentAnimation = animation;
    // Rounding cannot outgrow the slot, because the maximum is already a multiple of the
    // alignment: where the maximum is 24, a scheme size of 20 is rounded to 24 and still fits.
    interpolator->currentInterpolatedKeyframeSize =
        static_cast<std::int32_t>(SlotSize(scheme->interpolatedKeyframeSize));
    interpolator->currentAnimationKeyframeSize = scheme->animationKeyframeSize;
    interpolator->apply = scheme->apply;
    interpolator->blend = scheme->blend;
    interpolator->interpolate = scheme->interpolate;
    interpolator->add = scheme->add;
    ResetNodes(interpolator, 0.0f);
    return 1;
}

// Moves time forward, wraps it at the duration, hands newly reached keyframes to their nodes,
// interpolates them all and only then runs the callbacks. Written as !(delta > 0), the test also
// turns away NaN. The result is 1 in every case, so it does not tell whether anything moved.
std::int32_t AddInterpolatorTime(AnimInterpolator* in, float delta) {
    if (!in || !in->currentAnimation || !(delta > 0.0f)) return 1;
    KeyframeAnimation* animation = in->currentAnimation;
    // Counts an event after the old time and up to and including the new one. A step from 1.0 to
    // 1.5 fires an event at 1.5, and the next step, starting at 1.5, does not fire it again.
    bool fire = in->currentTime < in->eventTime && in->currentTime + delta >= in->eventTime;
    float time = in->currentTime + delta;
    bool looped = false;
    if (time > animation->duration) {
        looped = true;
        // Durations are taken off until the time is within one: the remainder,
        // found at once (a short duration would take ages one at a time), a
        // whole duration where it divides exactly. The wrapped passes cross an
        // event time from 0 up to the time less one duration; a negative one
        // (the -1 of "no event") is never crossed.
        fire = fire || (in->eventTime >= 0.0f && in->eventTime <= time - animation->duration);
        // With a duration of 2, a time of 2.5 wraps to 0.5, and a time of 4 leaves no remainder
        // and becomes 2, the end of the animation rather than its start.
        const float rest = std::fmod(time, animation->duration);
        time = rest > 0.0f ? rest : animation->duration;
        ResetNodes(in, time);
    }
    // SubInterpolatorTime clears this pointer after stepping back, since the place in the keyframe
    // array no longer matches the nodes. The walk then starts over from the first keyframes.
    if (!in->nextKeyframe) ResetNodes(in, time);
    in->currentTime = time;
    const std::int32_t n = in->nodeCount;
    auto* next = static_cast<std::uint8_t*>(in->nextKeyframe);
    std::uint8_t* end = KeyframeBytes(animation) +
                        static_cast<std::size_t>(animation->keyframeCount) * KeyframeSize(animation);
    std::int32_t last = n - 1;
    while (next < end) {
        auto* keyframe = reinterpret_cast<KeyframeHeader*>(next);
        KeyframeHeader* previous = keyframe->previous;
        // A keyframe is taken up as soon as its predecessor's time is reached. For one node with
        // keyframes at 0, 1 and 2, a time of 0.9 stops here and keeps the pair 0 and 1, while 1.0
        // goes on to the pair 1 and 2. Stopping at the first one not yet due needs the array
        // sorted by the predecessors' times.
        if (previous && previous->time > time) break;
        // The node whose keyframe B the new keyframe follows, searched from the
        // node after the one found last; a keyframe no node waits for is passed over.
        for (std::int32_t k = 1; k <= n && previous; ++k) {
            // Since last begins at n - 1, the first search starts at node 0. When keyframes are
            // stored in node order, each search ends at its first try. With no nodes the loop does
            // not run, so there is no division by zero.
            const std::int32_t j = (last + k) % n;
            auto* node = static_cast<InterpolatedKeyframeHeader*>(InterpolatorNode(in, j));
            if (node->b == previous) {
                node->a = node->b;
                node->b = keyframe;
                last = j;
                break;
            }
        }
        next += KeyframeSize(animation);
    }
    // Keeps the place for the next call, which goes on from here instead of walking the whole
    // array again.
    in->nextKeyframe = next;
    InterpolateAll(in);
    // Comes last so that the callbacks find the new time and freshly interpolated nodes.
    RunCallbacks(in, fire, looped);
    return 1;
}

// Steps time back. While it stays at or above 0, each node follows the links to earlier keyframes;
// below 0 the time is wrapped to the end of the animation and reached by a forward step from the
// start. A negative or NaN delta changes nothing.
std::int32_t SubInterpolatorTime(AnimInterpolator* in, float delta) {
    if (!in || !in->currentAnimation || !(delta >= 0.0f)) return 1;
    KeyframeAnimation* animation = in->currentAnimation;
    bool fire = in->currentTime > in->eventTime && in->currentTime - delta <= in->eventTime;
    float time = in->currentTime - delta;
    bool looped = false;
    if (time >= 0.0f) {
        in->currentTime = time;
        for (std::int32_t i = 0; i < in->nodeCount; ++i) {
            auto* node = static_cast<InterpolatedKeyframeHeader*>(InterpolatorNode(in, i));
            // The first n keyframes are the nodes' first: whatever their
            // stored predecessor says, the walk back ends there.
            while (time < node->a->time && node->a->previous && !IsNodesFirstKeyframe(in, node->a)) {
                node->b = node->a;
                node->a = node->a->previous;
            }
            in->interpolate(node, node->a, node->b, time, animation->customData);
        }
        // The next forward step starts again from the first keyframes.
        in->nextKeyframe = nullptr;
    } else {
        // The remainder keeps its minus sign, so the duration is added once: with a duration of 2,
        // a time of -0.5 becomes 1.5 and -4.5 becomes -0.5 and then 1.5.
        time = std::fmod(time, animation->duration);
        if (time < 0.0f) time += animation->duration;
        // Adding the duration to a tiny negative remainder can round to the duration itself, which
        // is taken as 0 here.
        if (!(time >= 0.0f && time < animation->duration)) time = 0.0f;
        // Sets the current time to 0 first, so that the forward step by `time` lands on `time`
        // itself. A step of 0 returns at once and leaves the nodes at the start, where this call
        // has put them.
        ResetNodes(in, 0.0f);
        AddInterpolatorTime(in, time);
        looped = true;
        fire = fire || time < in->eventTime;
    }
    RunCallbacks(in, fire, looped);
    return 1;
}

// Turns an absolute time into a step from the current one and passes it on with a positive size.
// Asking for the time already set gives a step of 0, which neither interpolates the nodes again
// nor runs a callback.
std::int32_t SetInterpolatorTime(AnimInterpolator* interpolator, float time) {
    if (!interpolator) return 1;
    const float delta = time - interpolator->currentTime;
    if (delta < 0.0f) return SubInterpolatorTime(interpolator, -delta);
    return AddInterpolatorTime(interpolator, delta);
}

}  // namespace varnok::engine
