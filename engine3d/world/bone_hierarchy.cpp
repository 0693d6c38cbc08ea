// Bone hierarchies: the frame extension, the bone scheme and the matrix update.
#include "engine3d/world/bone_hierarchy.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

namespace {

// Keeps a bone hierarchy and a node id on frames, and turns interpolated keyframes into bone
// matrices. AttachBoneHierarchyPlugin comes first: it registers the engine and frame callbacks,
// and the open callback registers the keyframe scheme and makes the free list that hierarchy
// records come from. On an update, each node's keyframe becomes a local matrix, is multiplied by
// its parent's matrix, and goes to the matrix array, to a linked frame, or to both. The frame
// callbacks copy, stream and free the same records, and the scheme operations at the end
// interpolate, combine and stream the keyframes.
constexpr std::uint32_t kHintFreeList = 0x4011e;
constexpr std::uint32_t kHintHierarchy = 0x3011e;

// An id of -1 with no hierarchy is the empty state, which takes no bytes in a stream. The frame
// owns the hierarchy only while the hierarchy's parentFrame points back at it.
struct FrameBoneData {
    std::int32_t nodeId;
    BoneHierarchy* hierarchy;
};

// Stays negative until the frame extension is registered, and BoneData answers null for as long as
// it is.
std::int32_t g_frameOffset = -1;
// Exists between OpenPlugin and ClosePlugin; without it TakeRecord hands out no records.
EngineFreeList* g_hierarchies = nullptr;

FrameBoneData* BoneData(const EngineFrame* frame) {
    if (!frame || g_frameOffset < 0) return nullptr;
    return static_cast<FrameBoneData*>(PluginData(const_cast<EngineFrame*>(frame), g_frameOffset));
}

EngineMatrix Identity() {
    EngineMatrix m = MatrixIdentity();
    m.flags = kMatrixFlagsAll;
    return m;
}

// The result is built in a separate matrix, so a caller may assign it back to one of its own
// operands, as ParentWorld does.
EngineMatrix Product(const EngineMatrix& a, const EngineMatrix& b) {
    EngineMatrix out;
    MatrixMultiply(&out, &a, &b);
    return out;
}

// Frees what the record points to and gives it back. Every record's matrix
// block and nodes are its own (a sub-hierarchy read from a file included),
// so they are always freed.
void FreeHierarchy(BoneHierarchy* h) {
    // The block is freed rather than matrices, which is an aligned pointer that may lie up to 15
    // bytes inside it.
    EngineFree(h->matrixBlock);
    EngineFree(h->nodes);
    h->matrices = nullptr;
    h->matrixBlock = nullptr;
    h->nodes = nullptr;
    DestroyAnimInterpolator(h->interpolator);
    h->interpolator = nullptr;
    if (g_hierarchies) FreeListFree(g_hierarchies, h);
}

// The matrices (unless kBoneNoMatrices), the nodes and the interpolator of a
// zeroed record; false (everything freed) when memory runs out.
bool Furnish(BoneHierarchy* h, std::int32_t nodeCount, std::int32_t flags, std::int32_t maxKeyframeSize) {
    h->flags = flags;
    h->nodeCount = nodeCount;
    // Pointing at itself with an offset of -1 means that no other hierarchy supplies the starting
    // matrix.
    h->parentHierarchy = h;
    h->rootParentOffset = -1;
    h->maxKeyframeSize = maxKeyframeSize;
    // The in-memory interpolated keyframe holds pointers: never smaller than the scheme's.
    const std::int32_t size = maxKeyframeSize > static_cast<std::int32_t>(sizeof(BoneInterpolatedKeyframe))
                                  ? maxKeyframeSize
                                  : static_cast<std::int32_t>(sizeof(BoneInterpolatedKeyframe));
    h->interpolator = CreateAnimInterpolator(nodeCount, size);
    const auto n = static_cast<std::size_t>(nodeCount);
    // At least one node is allocated, so that a hierarchy of no nodes does not look like a failed
    // allocation in the check below.
    h->nodes = static_cast<BoneNode*>(EngineCalloc(n > 0 ? n : 1, sizeof(BoneNode), kHintHierarchy));
    if (!(flags & kBoneNoMatrices)) {
        // The 15 spare bytes leave room to round the start up to a multiple of 16: a block at
        // 0x1004 gives matrices at 0x1010.
        h->matrixBlock = EngineMalloc(n * sizeof(EngineMatrix) + 15, kHintHierarchy);
        if (h->matrixBlock) {
            const auto at =
                (reinterpret_cast<std::uintptr_t>(h->matrixBlock) + 15) & ~static_cast<std::uintptr_t>(15);
            h->matrices = reinterpret_cast<EngineMatrix*>(at);
            for (std::size_t i = 0; i < n; ++i) h->matrices[i] = Identity();
        }
    }
    // All three allocations are judged together, so a partial failure is undone in one place. The
    // record itself is given back as well, so callers must not touch or free it after false.
    if (!h->interpolator || !h->nodes || (!(flags & kBoneNoMatrices) && !h->matrices)) {
        FreeHierarchy(h);
        return false;
    }
    for (std::int32_t i = 0; i < nodeCount; ++i) h->nodes[i] = BoneNode{-1, i, 0, nullptr};
    // The view shares the matrix array instead of copying it, so it is filled only once that
    // pointer is final. It holds null under kBoneNoMatrices.
    h->skinView = D3D9BoneHierarchy{static_cast<std::uint32_t>(flags), static_cast<std::uint32_t>(nodeCount),
                                    h->matrices, nullptr};
    return true;
}

BoneHierarchy* TakeRecord() {
    if (!g_hierarchies) return nullptr;
    auto* h = static_cast<BoneHierarchy*>(FreeListAlloc(g_hierarchies, kHintHierarchy));
    // Furnish leaves the matrix pointers alone under kBoneNoMatrices and FreeHierarchy frees
    // whatever they hold, so a reused record must start with them null.
    if (h) std::memset(static_cast<void*>(h), 0, sizeof(BoneHierarchy));
    return h;
}

// ---- Engine plug-in ----

void* OpenPlugin(void* instance, std::int32_t, std::int32_t) {
    const InterpolationScheme scheme{kBoneSchemeId,
                                     static_cast<std::int32_t>(sizeof(BoneInterpolatedKeyframe)),
                                     static_cast<std::int32_t>(sizeof(BoneKeyframe)),
                                     BoneKeyframeApply,
                                     BoneKeyframeBlend,
                                     BoneKeyframeInterpolate,
                                     BoneKeyframeAdd,
                                     BoneKeyframeMultiplyByReciprocal,
                                     BoneKeyframeStreamRead,
                                     BoneKeyframeStreamWrite,
                                     BoneKeyframeStreamSize,
                                     0};
    RegisterInterpolationScheme(&scheme);
    g_hierarchies = FreeListCreate(sizeof(BoneHierarchy), 128, alignof(BoneHierarchy), kHintFreeList);
    return g_hierarchies ? instance : nullptr;
}

void* ClosePlugin(void* instance, std::int32_t, std::int32_t) {
    if (g_hierarchies) FreeListDestroy(g_hierarchies);
    // Cleared so that a hierarchy freed after this point does not hand its record to a destroyed
    // list.
    g_hierarchies = nullptr;
    return instance;
}

// ---- Frame extension ----

void* ConstructBoneData(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<FrameBoneData*>(PluginData(object, offset)) = FrameBoneData{-1, nullptr};
    return object;
}

void* DestructBoneData(void* object, std::int32_t offset, std::int32_t) {
    auto* data = static_cast<FrameBoneData*>(PluginData(object, offset));
    BoneHierarchy* h = data->hierarchy;
    if (h) {
        // The node links are dropped whichever frame goes away, so a later update does not write
        // through them. The hierarchy itself is freed only by the frame that owns it.
        for (std::int32_t i = 0; h->nodes && i < h->nodeCount; ++i) h->nodes[i].frame = nullptr;
        if (h->parentFrame == object) FreeHierarchy(h);
    }
    *data = FrameBoneData{-1, nullptr};
    return object;
}

void* CopyBoneData(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    const auto* from = static_cast<const FrameBoneData*>(PluginData(const_cast<void*>(source), offset));
    auto* to = static_cast<FrameBoneData*>(PluginData(destination, offset));
    to->nodeId = from->nodeId;
    const BoneHierarchy* h = from->hierarchy;
    // A sub-hierarchy is not copied; the new frame then receives the node id alone.
    if (h && !(h->flags & kBoneSubHierarchy)) {
        BoneHierarchy* copy =
            CreateBoneHierarchy(h->nodeCount, nullptr, nullptr, h->flags, h->maxKeyframeSize);
        if (!copy) return nullptr;
        for (std::int32_t i = 0; i < h->nodeCount; ++i) {
            // Ids, indices and flags carry over, but the frame links are null because the source's
            // links lead to the source's frames. The copy's matrices start as identity and its
            // interpolator is a new one, so the caller has to link the nodes and set an animation.
            copy->nodes[i] = BoneNode{h->nodes[i].id, h->nodes[i].index, h->nodes[i].flags, nullptr};
        }
        copy->parentFrame = static_cast<EngineFrame*>(destination);
        to->hierarchy = copy;
    }
    return destination;
}

std::int32_t BoneDataSize(const void* object, std::int32_t offset, std::int32_t) {
    const auto* data = static_cast<const FrameBoneData*>(PluginData(const_cast<void*>(object), offset));
    if (data->nodeId == -1 && !data->hierarchy) return 0;
    if (!data->hierarchy || (data->hierarchy->flags & kBoneSubHierarchy)) return 12;
    // Three head words take 12 bytes, the flags and keyframe size 8 more, and each node 12, so
    // three nodes need 56. This must agree with what WriteBoneData writes.
    return 20 + 12 * data->hierarchy->nodeCount;
}

EngineStream* WriteBoneData(EngineStream* stream, std::int32_t, const void* object, std::int32_t offset,
                            std::int32_t) {
    const auto* data = static_cast<const FrameBoneData*>(PluginData(const_cast<void*>(object), offset));
    const BoneHierarchy* h =
        data->hierarchy && !(data->hierarchy->flags & kBoneSubHierarchy) ? data->hierarchy : nullptr;
    // A node count of 0 stands for both no hierarchy and a sub-hierarchy, and tells ReadBoneData
    // to stop after these 12 bytes.
    const std::int32_t head[3] = {kBoneHierarchyVersion, data->nodeId, h ? h->nodeCount : 0};
    if (!StreamWriteInt32s(stream, head, sizeof(head))) return nullptr;
    if (!h) return stream;
    const std::int32_t more[2] = {h->flags, h->maxKeyframeSize};
    if (!StreamWriteInt32s(stream, more, sizeof(more))) return nullptr;
    for (std::int32_t i = 0; i < h->nodeCount; ++i) {
        const std::int32_t node[3] = {h->nodes[i].id, h->nodes[i].index, h->nodes[i].flags};
        if (!StreamWriteInt32s(stream, node, sizeof(node))) return nullptr;
    }
    return stream;
}

EngineStream* ReadBoneData(EngineStream* stream, std::int32_t length, void* object, std::int32_t offset,
                           std::int32_t) {
    auto* data = static_cast<FrameBoneData*>(PluginData(object, offset));
    std::int32_t head[3];
    if (!StreamReadWords(stream, head, sizeof(head)) || head[0] != kBoneHierarchyVersion) return nullptr;
    data->nodeId = head[1];
    const std::int32_t count = head[2];
    if (count <= 0) return stream;
    // The node records must fit in the entry's bytes before anything is sized by their count.
    if (length < 20 || static_cast<std::int64_t>(count) > (static_cast<std::int64_t>(length) - 20) / 12) {
        // A length of 56 has room for (56 - 20) / 12 = 3 nodes, so a count of 4 is refused. The
        // division keeps a huge count from overflowing a product.
        return nullptr;
    }
    std::int32_t more[2];
    if (!StreamReadWords(stream, more, sizeof(more))) return nullptr;
    // An interpolated keyframe holds a few words: a size past this is damage,
    // not something to allocate for every node.
    if (more[1] < 0 || more[1] > kBoneMaxKeyframeSize) return nullptr;
    BoneHierarchy* h = TakeRecord();
    // No cleanup is needed here, as Furnish has already released the record when it fails.
    if (!h || !Furnish(h, count, more[0], more[1])) return nullptr;
    h->parentFrame = static_cast<EngineFrame*>(object);
    h->rootParentOffset = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t node[3];
        if (!StreamReadWords(stream, node, sizeof(node))) {
            FreeHierarchy(h);
            return nullptr;
        }
        h->nodes[i] = BoneNode{node[0], node[1], node[2], nullptr};
    }
    // Attached only after the last node is read, so a short stream does not leave the frame
    // pointing at a freed record.
    data->hierarchy = h;
    return stream;
}

// ---- Quaternion helpers ----

float Dot(const BoneQuaternion& a, const BoneQuaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// wA a + wB b with b negated in place when the dot product is negative.
void Slerp(BoneInterpolatedKeyframe* out, const BoneQuaternion& a, BoneQuaternion& b, const EngineVector& ta,
           const EngineVector& tb, float f) {
    out->t = EngineVector{ta.x + f * (tb.x - ta.x), ta.y + f * (tb.y - ta.y), ta.z + f * (tb.z - ta.z)};
    float dot = Dot(a, b);
    // q and -q are the same rotation, so flipping b makes the blend take the shorter arc. The flip
    // is written to the caller's quaternion and stays there after the call.
    if (dot < 0.0f) {
        b = BoneQuaternion{-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa = 1.0f - f, wb = f;
    // Close to a dot of 1 the sine nears 0 and the division would lose its precision, so the plain
    // weights 1 - f and f are kept. Otherwise a dot of 0.5 is an angle of 60 degrees, and f = 0.5
    // gives both weights sin 30 / sin 60, about 0.577, which keeps the result at unit length.
    if (dot < 0.999f) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    out->q =
        BoneQuaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// The Hamilton product p q.
BoneQuaternion Hamilton(const BoneQuaternion& p, const BoneQuaternion& q) {
    return BoneQuaternion{
        p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y), p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
        p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x), p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
}

// The parent world matrix of a frame: its parent's world matrix, or the
// product of the modelling matrices up to the root while the root waits for
// its update; the identity without a parent.
EngineMatrix ParentWorld(EngineFrame* frame) {
    if (!frame || !frame->parent) return Identity();
    EngineFrame* q = frame->parent;
    // The flag is read from the root, since a pending update there means that world matrices
    // further down may be out of date.
    if (!(q->root->privateFlags & kFrameHierarchyMatrices)) return q->world;
    EngineMatrix m = q->modelling;
    // Each ancestor is multiplied on the right, so a parent P below a grandparent G gives P x G.
    for (EngineFrame* a = q->parent; a; a = a->parent) m = Product(m, a->modelling);
    return m;
}

void QueueRoot(const BoneHierarchy* h) {
    if (!h->parentFrame) return;
    EngineFrame* root = h->parentFrame->root;
    // A root that is already queued is left alone, so several hierarchies under one root do not
    // queue it twice.
    if ((root->privateFlags & kFrameQueued) == 0) FrameQueueRoot(root, kFrameHierarchyObjects);
}

void WriteFrameWorld(EngineFrame* frame, const EngineMatrix& world) {
    frame->world = world;
    // The changed-matrix bit is cleared because the world matrix has just been set directly and
    // must not be rebuilt from modelling. The other bit records that the frame's objects still
    // have to follow.
    frame->privateFlags =
        static_cast<std::uint8_t>((frame->privateFlags & ~kFrameMatrixChanged) | kFrameObjectsChanged);
}

// Node i's local matrix from the interpolator.
EngineMatrix LocalMatrix(const BoneHierarchy* h, std::int32_t i) {
    // Starting from the identity gives defined values to fields that a custom apply function does
    // not write.
    EngineMatrix local = Identity();
    AnimInterpolator* in = h->interpolator;
    KeyframeApply apply = in->apply ? in->apply : BoneKeyframeApply;
    apply(&local, InterpolatorNode(in, i));
    return local;
}

// A stack of at most kBoneStackDepth parent matrices: further pushes are
// ignored and a pop on an empty stack keeps the parent.
struct ParentStack {
    EngineMatrix items[kBoneStackDepth];
    int depth = 0;
    void Apply(std::int32_t nodeFlags, EngineMatrix* parent, const EngineMatrix& mine) {
        // The flags say which matrix the next node in the list hangs from. Take node 0 with flags
        // 0, node 1 pushing, node 2 popping, then node 3: node 1 uses matrix 0 and saves it, node
        // 2 uses matrix 1 and restores matrix 0, and node 3 uses matrix 0 again. The remaining
        // value keeps the parent, which makes the next node a sibling.
        switch (nodeFlags & 3) {
            case 0:
                *parent = mine;
                break;
            case kBonePopParent:
                if (depth > 0) *parent = items[--depth];
                break;
            case kBonePushParent:
                if (depth < kBoneStackDepth) items[depth++] = *parent;
                *parent = mine;
                break;
            default:
                break;
        }
    }
};

}  // namespace

bool AttachBoneHierarchyPlugin() {
    if (EngineRegisterPlugin(0, kBoneHierarchyPluginId, OpenPlugin, ClosePlugin) <= 0) return false;
    // BoneData depends on this offset, and the stream callbacks below are registered under the
    // same id as this extension.
    g_frameOffset = FrameRegisterPlugin(sizeof(FrameBoneData), kBoneHierarchyPluginId, ConstructBoneData,
                                        DestructBoneData, CopyBoneData);
    if (g_frameOffset < 0) return false;
    return FrameRegisterPluginStream(kBoneHierarchyPluginId, ReadBoneData, WriteBoneData, BoneDataSize) >= 0;
}

BoneHierarchy* GetFrameBoneHierarchy(EngineFrame* frame) {
    FrameBoneData* data = BoneData(frame);
    return data ? data->hierarchy : nullptr;
}

std::int32_t GetFrameBoneId(const EngineFrame* frame) {
    FrameBoneData* data = BoneData(frame);
    return data ? data->nodeId : -1;
}

EngineFrame* SetFrameBoneId(EngineFrame* frame, std::int32_t id) {
    FrameBoneData* data = BoneData(frame);
    if (!data) return nullptr;
    data->nodeId = id;
    return frame;
}

EngineFrame* SetFrameBoneHierarchy(EngineFrame* frame, BoneHierarchy* hierarchy) {
    FrameBoneData* data = BoneData(frame);
    if (!data) return nullptr;
    // Only a different hierarchy that this frame owns is freed. Setting the same one again keeps
    // it, and one owned by another frame is merely let go.
    if (data->hierarchy && data->hierarchy != hierarchy && data->hierarchy->parentFrame == frame) {
        FreeHierarchy(data->hierarchy);
    }
    data->hierarchy = hierarchy;
    // This hands ownership to the frame: DestructBoneData will free the hierarchy along with it.
    if (hierarchy) hierarchy->parentFrame = frame;
    return frame;
}

// Either array may be null, and the nodes then keep Furnish's defaults of id -1 and flags 0. The
// caller owns the result until SetFrameBoneHierarchy gives it to a frame.
BoneHierarchy* CreateBoneHierarchy(std::int32_t nodeCount, const std::int32_t* nodeFlags,
                                   const std::int32_t* nodeIds, std::int32_t flags,
                                   std::int32_t maxKeyframeSize) {
    if (nodeCount < 0) return nullptr;
    BoneHierarchy* h = TakeRecord();
    if (!h) return nullptr;
    if (!Furnish(h, nodeCount, flags, maxKeyframeSize)) return nullptr;
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        if (nodeIds) h->nodes[i].id = nodeIds[i];
        if (nodeFlags) h->nodes[i].flags = nodeFlags[i];
    }
    return h;
}

// Does not clear a frame's pointer to the hierarchy. For one attached to a frame,
// SetFrameBoneHierarchy with null both frees it and clears the pointer.
void DestroyBoneHierarchy(BoneHierarchy* hierarchy) {
    if (hierarchy) FreeHierarchy(hierarchy);
}

// Works from the keyframes now in the interpolator, so the animation has to be advanced
// beforehand. Nodes are taken once in list order, so a parent must come before its children. The
// result is 1 in all cases, including a null hierarchy.
std::int32_t UpdateBoneHierarchyMatrices(BoneHierarchy* h) {
    if (!h || !h->interpolator || !h->nodes) return 1;
    const bool writeWorld = (h->flags & kBoneWriteWorld) != 0;
    const bool writeModelling = (h->flags & kBoneWriteModelling) != 0;
    const bool local = (h->flags & kBoneLocalSpace) != 0;
    ParentStack stack;
    // With no array to fill, the matrices go straight to the linked frames. The parents are world
    // matrices throughout, and kBoneLocalSpace plays no part in this branch.
    if ((h->flags & kBoneNoMatrices) || !h->matrices) {
        EngineMatrix parent = ParentWorld(h->parentFrame);
        if (writeWorld) QueueRoot(h);
        for (std::int32_t i = 0; i < h->nodeCount; ++i) {
            const EngineMatrix mine = LocalMatrix(h, i);
            const EngineMatrix world = Product(mine, parent);
            if (EngineFrame* frame = h->nodes[i].frame) {
                if (writeModelling) frame->modelling = mine;
                // A world matrix written here is already final. If only modelling changed, the
                // frame is marked dirty so that its world matrix is worked out later.
                if (writeWorld)
                    WriteFrameWorld(frame, world);
                else if (writeModelling)
                    FrameMarkDirty(frame);
            }
            stack.Apply(h->nodes[i].flags, &parent, world);
        }
        return 1;
    }
    // The base is what the first node is multiplied by, and so sets the space of the stored
    // matrices. The reference takes a local-space matrix on to world space for the linked frames.
    EngineMatrix base = Identity(), reference = Identity();
    const BoneHierarchy* up = h->parentHierarchy;
    if ((h->flags & kBoneSubHierarchy) && h->rootParentOffset != -1 && up && up->matrices &&
        h->rootParentOffset >= 0 && h->rootParentOffset < up->nodeCount) {
        // The matrix is read as it stands, so the parent hierarchy must be updated before its
        // sub-hierarchies or they trail behind it.
        base = up->matrices[h->rootParentOffset];
        if (writeWorld && local) reference = ParentWorld(up->parentFrame);
    } else if (local) {
        // In local space the base stays the identity, and the parent's world matrix is fetched
        // only if frames will need it.
        if (writeWorld) reference = ParentWorld(h->parentFrame);
    } else {
        reference = ParentWorld(h->parentFrame);
        base = reference;
    }
    if (writeWorld) QueueRoot(h);
    for (std::int32_t i = 0; i < h->nodeCount; ++i) {
        const EngineMatrix mine = LocalMatrix(h, i);
        h->matrices[i] = Product(mine, base);
        if (EngineFrame* frame = h->nodes[i].frame) {
            if (writeModelling) frame->modelling = mine;
            // For a first node moved 2 along x under a parent at x = 10, local space stores 2 and
            // multiplies by the reference to give the frame 12. Otherwise the base already holds
            // the 10, so the stored matrix is 12 and is used unchanged.
            if (writeWorld)
                WriteFrameWorld(frame, local ? Product(h->matrices[i], reference) : h->matrices[i]);
            else
                FrameMarkDirty(frame);
        }
        // Children follow the stored matrix and not the frame's world matrix, so that the array
        // stays in one space.
        stack.Apply(h->nodes[i].flags, &base, h->matrices[i]);
    }
    return 1;
}

Atomic* SetAtomicBoneHierarchy(Atomic* atomic, BoneHierarchy* hierarchy) {
    // The argument type selects the overload for the skin view. That view lives inside the
    // hierarchy record, so the hierarchy must outlive the atomic's use of it.
    return SetAtomicBoneHierarchy(
        atomic, hierarchy ? &hierarchy->skinView : static_cast<D3D9BoneHierarchy*>(nullptr));
}

// ---- Scheme operations ----

void BoneKeyframeApply(EngineMatrix* out, const void* interpolated) {
    // Copied out: the keyframe may come from any caller's bytes, aligned or not.
    BoneInterpolatedKeyframe frame;
    std::memcpy(&frame, interpolated, sizeof frame);
    const BoneInterpolatedKeyframe* k = &frame;
    const float x = k->q.x, y = k->q.y, z = k->q.z, w = k->q.w;
    // The formula expects a unit quaternion and does not normalise it. A quarter turn about z,
    // with z = w = 0.7071, gives right (0, 1, 0), up (-1, 0, 0) and at (0, 0, 1).
    out->right = EngineVector{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)};
    out->up = EngineVector{2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)};
    out->at = EngineVector{2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)};
    out->position = k->t;
    out->flags = kMatrixOrthonormal;
    out->pad1 = out->pad2 = out->pad3 = 0;
}

// The fraction is not clamped, so a time outside the two keyframes extrapolates. For keyframes at
// 1 and 3, a time of 1.5 gives (1.5 - 1) / 2 = 0.25. Slerp may flip the sign of the second
// keyframe's quaternion, and that change stays in the animation.
void BoneKeyframeInterpolate(void* out, void* a, void* b, float time, void*) {
    auto* o = static_cast<BoneInterpolatedKeyframe*>(out);
    auto* ka = static_cast<BoneKeyframe*>(a);
    auto* kb = static_cast<BoneKeyframe*>(b);
    const float span = kb->header.time - ka->header.time;
    // Keyframes of equal times give the first one.
    const float f = span != 0.0f ? (time - ka->header.time) / span : 0.0f;
    Slerp(o, ka->q, kb->q, ka->t, kb->t, f);
}

void BoneKeyframeBlend(void* out, void* in1, void* in2, float factor) {
    auto* o = static_cast<BoneInterpolatedKeyframe*>(out);
    auto* a = static_cast<BoneInterpolatedKeyframe*>(in1);
    auto* b = static_cast<BoneInterpolatedKeyframe*>(in2);
    // The inputs are copied before anything is written, so out may be one of them. Only the second
    // input's quaternion is passed by reference, and it may come back negated.
    const BoneQuaternion qa = a->q;
    const EngineVector ta = a->t, tb = b->t;
    Slerp(o, qa, b->q, ta, tb, factor);
}

void BoneKeyframeAdd(void* out, const void* in1, const void* in2) {
    auto* o = static_cast<BoneInterpolatedKeyframe*>(out);
    const auto* a = static_cast<const BoneInterpolatedKeyframe*>(in1);
    const auto* b = static_cast<const BoneInterpolatedKeyframe*>(in2);
    // The order matters: b's quaternion is the right-hand factor. Both results are complete before
    // out is written, so out may be either input.
    const BoneQuaternion q = Hamilton(a->q, b->q);
    const EngineVector t{a->t.x + b->t.x, a->t.y + b->t.y, a->t.z + b->t.z};
    o->q = q;
    o->t = t;
}

void BoneKeyframeMultiplyByReciprocal(void* inOut, const void* in) {
    auto* a = static_cast<BoneInterpolatedKeyframe*>(inOut);
    const auto* b = static_cast<const BoneInterpolatedKeyframe*>(in);
    // This is the squared length, and dividing the conjugate by it gives a true inverse even if
    // the quaternion is not of unit length.
    const float n = Dot(b->q, b->q);
    // The test is also false for NaN, and the early return leaves the translation untouched as
    // well.
    if (!(n > 0.0f)) return;  // a zero quaternion has no reciprocal: left unchanged
    const BoneQuaternion inverse{-b->q.x / n, -b->q.y / n, -b->q.z / n, b->q.w / n};
    // The inverse goes on the left so that BoneKeyframeAdd(b, result) gives the first keyframe
    // back: b times (inverse of b times a) is a, and the translations cancel in the same way.
    a->q = Hamilton(inverse, a->q);
    a->t = EngineVector{a->t.x - b->t.x, a->t.y - b->t.y, a->t.z - b->t.z};
}

BoneKeyframe* BoneAnimationKeyframe(const KeyframeAnimation* animation, std::int32_t index) {
    return reinterpret_cast<BoneKeyframe*>(AnimationKeyframe(animation, index));
}

// Reads nine words for each keyframe. A short stream gives null with the animation partly filled
// and not freed, so releasing it is left to the caller.
KeyframeAnimation* BoneKeyframeStreamRead(EngineStream* stream, KeyframeAnimation* animation) {
    const auto count = static_cast<std::uint32_t>(animation->keyframeCount);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t words[9];
        if (!StreamReadWords(stream, words, sizeof(words))) return nullptr;
        BoneKeyframe* k = BoneAnimationKeyframe(animation, static_cast<std::int32_t>(i));
        k->header.time = std::bit_cast<float>(words[0]);
        k->q = BoneQuaternion{std::bit_cast<float>(words[1]), std::bit_cast<float>(words[2]),
                              std::bit_cast<float>(words[3]), std::bit_cast<float>(words[4])};
        k->t = EngineVector{std::bit_cast<float>(words[5]), std::bit_cast<float>(words[6]),
                            std::bit_cast<float>(words[7])};
        // The stored offset is the previous keyframe's index x 36. Only an
        // earlier keyframe can be a predecessor; any other value is what a
        // node's first keyframe may store (its offset means nothing), so it
        // reads as none. A later keyframe left without one is refused when the
        // animation is put on an interpolator, which knows the node count.
        const std::uint32_t previous = words[8] / kBoneKeyframeFileBytes;
        // A stored 72 is index 2, which keyframe 5 accepts. The writer's 0xFFFFFFFF divides to
        // 119304647, which is not below i and so reads as none. The same test keeps the pointer
        // inside the keyframes already read.
        k->header.previous =
            previous < i ? &BoneAnimationKeyframe(animation, static_cast<std::int32_t>(previous))->header
                         : nullptr;
    }
    return animation;
}

const KeyframeAnimation* BoneKeyframeStreamWrite(const KeyframeAnimation* animation, EngineStream* stream) {
    const BoneKeyframe* first = BoneAnimationKeyframe(animation, 0);
    for (std::int32_t i = 0; i < animation->keyframeCount; ++i) {
        const BoneKeyframe* k = BoneAnimationKeyframe(animation, i);
        const float values[8] = {k->header.time, k->q.x, k->q.y, k->q.z, k->q.w, k->t.x, k->t.y, k->t.z};
        std::uint32_t offset = 0xFFFFFFFFu;  // no predecessor
        if (k->header.previous) {
            const auto* previous = reinterpret_cast<const BoneKeyframe*>(k->header.previous);
            // Counted in file bytes and not in memory bytes, because the in-memory keyframe holds
            // a pointer and its size depends on the platform. A predecessor at index 2 is stored
            // as 72.
            offset = static_cast<std::uint32_t>(previous - first) * kBoneKeyframeFileBytes;
        }
        if (!StreamWriteFloats(stream, values, sizeof(values)) || !StreamWriteInt32s(stream, &offset, 4)) {
            return nullptr;
        }
    }
    return animation;
}

std::int32_t BoneKeyframeStreamSize(const KeyframeAnimation* animation) {
    // The product is taken in 64 bits so that it cannot wrap. At 36 bytes each, 59652323 keyframes
    // still fit, and one more gives -1.
    const std::int64_t bytes = static_cast<std::int64_t>(animation->keyframeCount) * kBoneKeyframeFileBytes;
    return bytes > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(bytes);
}

}  // namespace varnok::engine
