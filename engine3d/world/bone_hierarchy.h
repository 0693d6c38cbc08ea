#pragma once
// Bone hierarchies (engine plug-in 0x11e): a frame of a model carries an
// ordered list of bones with one matrix each, posed by a keyframe animation
// through an interpolator (keyframe_animation.h). The plug-in registers the
// bone interpolation scheme (id 1: a rotation quaternion and a translation a
// keyframe), extends every frame with a bone id and an optional hierarchy
// (written in model files as frame extension 0x11e), and rebuilds the bone
// matrices from the interpolator's current values. Skinned atomics read a
// hierarchy through its `skinView` (d3d9_skin.h). Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_skin.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/keyframe_animation.h"

namespace varnok::engine {

struct EngineFrame;
struct Atomic;

inline constexpr std::int32_t kBoneHierarchyPluginId = 0x11e;
inline constexpr std::int32_t kBoneSchemeId = 1;
inline constexpr std::int32_t kBoneHierarchyVersion = 0x100;
// Bytes of one bone keyframe in a file (8 floats and the previous keyframe's offset).
inline constexpr std::uint32_t kBoneKeyframeFileBytes = 36;

// The largest maximum interpolated keyframe size a file may give.
inline constexpr std::int32_t kBoneMaxKeyframeSize = 1024;

// Hierarchy flags.
inline constexpr std::int32_t kBoneSubHierarchy = 0x1;
inline constexpr std::int32_t kBoneNoMatrices = 0x2;
inline constexpr std::int32_t kBoneWriteModelling = 0x1000;
inline constexpr std::int32_t kBoneWriteWorld = 0x2000;
inline constexpr std::int32_t kBoneLocalSpace = 0x4000;
// Node flags.
inline constexpr std::int32_t kBonePopParent = 0x1;
inline constexpr std::int32_t kBonePushParent = 0x2;
// Most parent matrices the update keeps (further pushes are ignored).
inline constexpr int kBoneStackDepth = 31;

struct BoneQuaternion {
    float x, y, z, w;
};

struct BoneKeyframe {
    KeyframeHeader header;  // previous keyframe of the node, time
    BoneQuaternion q;
    EngineVector t;
};

struct BoneInterpolatedKeyframe {
    InterpolatedKeyframeHeader header;  // keyframes A and B
    BoneQuaternion q;
    EngineVector t;
};

struct BoneNode {
    std::int32_t id;
    std::int32_t index;
    std::int32_t flags;  // kBonePopParent, kBonePushParent
    EngineFrame* frame;  // null unless a caller attaches one
};

struct BoneHierarchy {
    std::int32_t flags;
    std::int32_t nodeCount;
    EngineMatrix* matrices;  // 16-byte aligned; null with kBoneNoMatrices
    void* matrixBlock;
    BoneNode* nodes;
    EngineFrame* parentFrame;
    BoneHierarchy* parentHierarchy;
    std::int32_t rootParentOffset;
    AnimInterpolator* interpolator;
    std::int32_t maxKeyframeSize;  // the maximum interpolated keyframe size asked for (and written)
    D3D9BoneHierarchy skinView;    // what skinned atomics read
};

// Registers plug-in 0x11e, the frame extension and its stream callbacks;
// true when all three succeed. After AttachKeyframeAnimationPlugin.
bool AttachBoneHierarchyPlugin();

BoneHierarchy* GetFrameBoneHierarchy(EngineFrame* frame);
std::int32_t GetFrameBoneId(const EngineFrame* frame);
EngineFrame* SetFrameBoneId(EngineFrame* frame, std::int32_t id);
// Gives the frame the hierarchy (which becomes its parent frame's); a
// hierarchy the frame held before is destroyed. Null when the plug-in is not attached.
EngineFrame* SetFrameBoneHierarchy(EngineFrame* frame, BoneHierarchy* hierarchy);

// A hierarchy of `nodeCount` nodes (ids and flags from the arrays when
// given), its interpolator and, unless kBoneNoMatrices, its matrices
// (identities). Null when memory runs out or the plug-in is not open.
BoneHierarchy* CreateBoneHierarchy(std::int32_t nodeCount, const std::int32_t* nodeFlags,
                                   const std::int32_t* nodeIds, std::int32_t flags,
                                   std::int32_t maxKeyframeSize);
// Frees a hierarchy that no frame holds.
void DestroyBoneHierarchy(BoneHierarchy* hierarchy);

// Rebuilds the matrices (and the attached frames' matrices) from the
// interpolator's current values. Returns 1.
std::int32_t UpdateBoneHierarchyMatrices(BoneHierarchy* hierarchy);

// Poses the atomic's skin by the hierarchy (nothing without a skin).
Atomic* SetAtomicBoneHierarchy(Atomic* atomic, BoneHierarchy* hierarchy);

// ---- The bone scheme's operations ----
void BoneKeyframeApply(EngineMatrix* out, const void* interpolated);
void BoneKeyframeInterpolate(void* out, void* a, void* b, float time, void* customData);
void BoneKeyframeBlend(void* out, void* in1, void* in2, float factor);
void BoneKeyframeAdd(void* out, const void* in1, const void* in2);
void BoneKeyframeMultiplyByReciprocal(void* inOut, const void* in);
KeyframeAnimation* BoneKeyframeStreamRead(EngineStream* stream, KeyframeAnimation* animation);
const KeyframeAnimation* BoneKeyframeStreamWrite(const KeyframeAnimation* animation, EngineStream* stream);
std::int32_t BoneKeyframeStreamSize(const KeyframeAnimation* animation);
// Keyframe i of a bone animation.
BoneKeyframe* BoneAnimationKeyframe(const KeyframeAnimation* animation, std::int32_t index);

}  // namespace varnok::engine
