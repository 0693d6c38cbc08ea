// Frames: hierarchy editing, dirty flags and synchronisation.
#include "engine3d/core/frame.h"

#include <bit>
#include <cstddef>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

// The registry's size sets the entry size of the free list when FrameModuleOpen runs, so a size
// that changes later does not reach the entries.
EnginePluginRegistry g_frameRegistry = MakePluginRegistry(sizeof(EngineFrame));
std::int32_t g_frameModuleOffset = -1;

namespace {

constexpr std::uint32_t kFramesPerBlock = 50;
// Both hints carry data kind 0x0E in the low bits; the free list adds the engine lifetime 0x40000,
// a single frame the object lifetime 0x30000.
constexpr std::uint32_t kHintFrameFreeList = 0x4000E;
constexpr std::uint32_t kHintFrame = 0x3000E;

std::int32_t g_frameModuleOpenCount = 0;
EngineFreeList g_frameFreeListSpace{};

// Null while the module is closed, when the offset may still be -1. AllocateFrame turns that null
// into a failed allocation, and the freeing paths skip the list.
FrameModuleBlock* Block() {
    if (g_frameModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<FrameModuleBlock*>(EngineModuleBlock(g_frameModuleOffset));
}

// ---- circular lists ----

void LinkSelf(EngineListLink* link) {
    // An empty list is a head pointing at itself, which spares LinkFront and Unlink any null
    // tests.
    link->next = link->prev = link;
}

void LinkFront(EngineListLink* head, EngineListLink* link) {
    link->next = head->next;
    link->prev = head;
    // The old first link is reached through head->next, so that field must be overwritten last.
    head->next->prev = link;
    head->next = link;
}

// Unlinks and leaves the link pointing at itself, so unlinking twice is harmless.
void Unlink(EngineListLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    LinkSelf(link);
}

// The link is embedded in the frame, so subtracting its offset gives the frame's address. A list
// head has no frame around it and must not be passed.
EngineFrame* FrameOfDirtyLink(EngineListLink* link) {
    return reinterpret_cast<EngineFrame*>(reinterpret_cast<unsigned char*>(link) -
                                          offsetof(EngineFrame, dirtyLink));
}

EngineFrameObject* ObjectOfLink(EngineListLink* link) {
    return reinterpret_cast<EngineFrameObject*>(reinterpret_cast<unsigned char*>(link) -
                                                offsetof(EngineFrameObject, objectLink));
}

EngineListLink* DirtyHead() {
    return &GetEngineInstance()->dirtyFrames;
}

// The queued bits and the list membership change together. If the bits stayed set after the
// unlink, FrameQueueRoot would take the frame for queued and not link it again.
void TakeOffDirtyList(EngineFrame* frame) {
    if (frame->privateFlags & kFrameQueued) {
        Unlink(&frame->dirtyLink);
        frame->privateFlags &= static_cast<std::uint8_t>(~kFrameQueued);
    }
}

// ---- walking a hierarchy without recursion (file hierarchies may be deep) ----

// Visits the descendants of `top` depth first in child order: enter(node) on
// the way down, leave(node) once its subtree is done. leave may free the node.
template <typename Enter, typename Leave>
void WalkDescendants(EngineFrame* top, Enter enter, Leave leave) {
    // The top itself is neither entered nor left. For a top with children A and C, where A has a
    // child B, the order is enter A, enter B, leave B, leave A, enter C, leave C.
    EngineFrame* node = top->child;
    while (node) {
        enter(node);
        if (node->child) {
            node = node->child;
            continue;
        }
        for (;;) {
            // Both fields are read before leave runs, because leave may free the node that holds
            // them.
            EngineFrame* next = node->next;
            EngineFrame* parent = node->parent;
            leave(node);
            if (next) {
                node = next;
                break;
            }
            // With no sibling left, the parent's subtree is finished as well, so the inner loop
            // goes round again to leave the parent.
            node = parent;
            if (node == top) {
                return;
            }
        }
    }
}

// Every frame stores its root directly, so a change of hierarchy has to rewrite the whole subtree.
// The top is set separately because the walk leaves it out.
void SetRootBelow(EngineFrame* top, EngineFrame* root) {
    top->root = root;
    WalkDescendants(
        top, [root](EngineFrame* f) { f->root = root; }, [](EngineFrame*) {});
}

// The frame must have a parent. The slot is the pointer that leads to the frame, either the
// parent's child field or a sibling's next, so one assignment covers both. Removing B from A, B, C
// stops at A's next and sets it to C.
void UnlinkFromParent(EngineFrame* frame) {
    EngineFrame* parent = frame->parent;
    EngineFrame** slot = &parent->child;
    while (*slot && *slot != frame) {
        slot = &(*slot)->next;
    }
    if (*slot) {
        *slot = frame->next;
    }
    frame->parent = nullptr;
    frame->next = nullptr;
    SetRootBelow(frame, frame);
}

// Fills the base fields only; plug-in data is left to the registry's constructors. The frame
// starts as its own root, with identity matrices and on no dirty list.
void FrameInit(EngineFrame* frame) {
    frame->type = 0;
    frame->subtype = 0;
    frame->flags = 0;
    frame->privateFlags = 0;
    frame->parent = nullptr;
    LinkSelf(&frame->dirtyLink);
    frame->modelling = MatrixIdentity();
    frame->world = MatrixIdentity();
    LinkSelf(&frame->objects);
    frame->child = nullptr;
    frame->next = nullptr;
    frame->root = frame;
}

void SyncObjects(EngineFrame* frame) {
    EngineListLink* head = &frame->objects;
    for (EngineListLink* link = head->next; link != head;) {
        // Read before the callback, which may detach its own object. Unlink would then leave the
        // link pointing at itself, and following it would not lead back to the head.
        EngineListLink* next = link->next;
        EngineFrameObject* object = ObjectOfLink(link);
        if (object->sync) {
            object->sync(object);
        }
        link = next;
    }
}

// Recomputes the world matrices of the hierarchy below `root` where the
// frame's own or an ancestor's "matrix changed" bit asks for it (`rootChanged`
// for the root's), clearing those bits; `withObjects` also runs every
// object's sync callback and clears the "objects changed" bits.
void UpdateBelow(EngineFrame* root, bool rootChanged, bool withObjects) {
    const EngineFrame* changedTop = nullptr;  // highest frame on the path whose bit 0x04 was set
    WalkDescendants(
        root,
        [&](EngineFrame* f) {
            // A changed frame affects everything below it, so the topmost one is remembered until
            // its subtree is done. If A changed and has a child B, while its sibling C did not
            // change, A and B are recomputed and C keeps its world matrix.
            if (!changedTop && (f->privateFlags & kFrameMatrixChanged)) {
                changedTop = f;
            }
            if (rootChanged || changedTop) {
                // Parents are entered before their children, so the parent's world matrix is
                // already up to date here.
                MatrixMultiply(&f->world, &f->modelling, &f->parent->world);
            }
            std::uint8_t cleared = kFrameMatrixChanged;
            if (withObjects) {
                SyncObjects(f);
                cleared |= kFrameObjectsChanged;
            }
            // Clearing the bit does not cut off the descendants, because they go by changedTop and
            // not by this flag.
            f->privateFlags &= static_cast<std::uint8_t>(~cleared);
        },
        [&](EngineFrame* f) {
            // The changed branch ends here; without the reset, later siblings would be recomputed
            // needlessly.
            if (changedTop == f) {
                changedTop = nullptr;
            }
        });
}

void SyncObjectsBelow(EngineFrame* root) {
    WalkDescendants(
        root,
        [](EngineFrame* f) {
            SyncObjects(f);
            f->privateFlags &= static_cast<std::uint8_t>(~kFrameObjectsChanged);
        },
        [](EngineFrame*) {});
}

void FrameUpdateHierarchyMatrices(EngineFrame* root) {
    const std::uint8_t f = root->privateFlags;
    // A root has no parent to combine with, so its world matrix is its modelling matrix.
    if (f & kFrameMatrixChanged) {
        root->world = root->modelling;
    }
    UpdateBelow(root, (f & kFrameMatrixChanged) != 0, false);
    // The mask 0xFA clears bits 0x01 and 0x04 and keeps the others. The root is not unlinked from
    // the dirty list, so its object callbacks still run in the next SyncDirtyFrames.
    root->privateFlags = static_cast<std::uint8_t>(f & 0xFA);
}

// Plug-in destructors run while the entry is still valid, and the dirty link is removed before the
// memory goes back. Parent and sibling links are not repaired, which suits whole trees;
// FrameDestroy handles a single frame.
void FreeFrame(EngineFrame* frame) {
    PluginRegistryDestructExtensions(&g_frameRegistry, frame);
    TakeOffDirtyList(frame);
    if (FrameModuleBlock* block = Block()) {
        FreeListFree(block->freeList, frame);
    }
}

// Null has two causes: a closed module, where no error is raised here, and an exhausted allocator,
// which raises kErrOutOfMemory.
EngineFrame* AllocateFrame() {
    FrameModuleBlock* block = Block();
    if (!block) {
        return nullptr;
    }
    auto* frame = static_cast<EngineFrame*>(FreeListAlloc(block->freeList, kHintFrame));
    if (!frame) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_frameRegistry.size);
    }
    return frame;
}

// A copy of one frame (header bytes and modelling matrix) with its plug-in data.
EngineFrame* CopyOneFrame(const EngineFrame* source, EngineFrame* topCopy) {
    EngineFrame* copy = AllocateFrame();
    if (!copy) {
        return nullptr;
    }
    // Runs before the source's fields are laid over the copy, so the copy has self-pointing links
    // of its own and no parent, children or attached objects.
    FrameInit(copy);
    copy->type = source->type;
    copy->subtype = source->subtype;
    copy->flags = source->flags;
    copy->privateFlags = source->privateFlags;
    copy->modelling = source->modelling;
    copy->root = topCopy ? topCopy : copy;
    if (!PluginRegistryConstructExtensions(&g_frameRegistry, copy)) {
        // The entry goes straight back to the free list, without running the plug-in destructors.
        FreeListFree(Block()->freeList, copy);
        return nullptr;
    }
    PluginRegistryCopyExtensions(&g_frameRegistry, copy, source);
    return copy;
}

// Copies the hierarchy; each source frame's root field points at its copy.
// On failure the partial copy is freed, the source's roots are restored and
// null is returned.
EngineFrame* CloneInto(EngineFrame* top) {
    EngineFrame* topCopy = CopyOneFrame(top, nullptr);
    if (!topCopy) {
        return nullptr;
    }
    // The copied bits may say the frame is queued although its own link is on no list. Left set,
    // they would make FrameQueueRoot skip linking the copy.
    topCopy->privateFlags &= static_cast<std::uint8_t>(~kFrameQueued);
    top->root = topCopy;
    bool failed = false;
    EngineFrame* node = top->child;
    // Same walk as WalkDescendants, stopping early on failure.
    while (node && !failed) {
        EngineFrame* copy = CopyOneFrame(node, topCopy);
        if (!copy) {
            failed = true;
            break;
        }
        EngineFrame* parentCopy = node->parent->root;  // already mapped to its copy
        copy->parent = parentCopy;
        // Copies are added at the front, so siblings end up in reverse order: A, B, C becomes C,
        // B, A.
        copy->next = parentCopy->child;
        parentCopy->child = copy;
        node->root = copy;
        if (node->child) {
            node = node->child;
            continue;
        }
        while (node != top && !node->next) {
            node = node->parent;
        }
        node = node == top ? nullptr : node->next;
    }
    if (failed) {
        // At this point some source frames point at copies and others still at their old root;
        // resetting the whole subtree covers both.
        FrameRestoreRoots(top);
        FrameDestroyTree(topCopy);
        return nullptr;
    }
    return topCopy;
}

// Destroys every hierarchy of a partly read list. A frame's descendants all
// come later in the list, so walking it backwards never meets a freed frame.
void DestroyRoots(EngineFrame** frames, std::int32_t count) {
    for (std::int32_t i = count - 1; i >= 0; --i) {
        if (frames[i] && !frames[i]->parent) {
            FrameDestroyTree(frames[i]);
        }
    }
}

// The matrix flags of a modelling matrix read from a file: orthonormal when
// its axes are unit length and orthogonal within 0.01 and it does not mirror.
void SetReadMatrixFlags(EngineMatrix* m) {
    const MatrixTolerances tolerances{0.01f, 0.01f, -1.0f};
    MatrixOptimise(m, &tolerances);
    // A unit-length mirror matrix has determinant -1, below 0.99, so it loses the orthonormal
    // flags even though its axes pass the tolerances.
    if ((m->flags & kMatrixOrthonormal) != kMatrixOrthonormal || MatrixDeterminant(m) < 0.99f) {
        m->flags &= ~kMatrixOrthonormal;
    }
    // Dropped even when the values match the identity, so a matrix from a file is not flagged as
    // one.
    m->flags &= ~kMatrixIdentity;
}

// Twelve matrix floats take 48 bytes, the parent index and one further word 4 each, which makes 56
// bytes or 14 words.
constexpr std::uint32_t kFrameRecordBytes = 56;
constexpr std::uint32_t kFrameRecordWords = kFrameRecordBytes / 4;

void RaiseBadData() {
    EngineRaiseError(kEngineCorePluginId, kErrRead);
}

}  // namespace

EngineFrame* FrameCreate() {
    EngineFrame* frame = AllocateFrame();
    if (!frame) {
        return nullptr;
    }
    FrameInit(frame);
    PluginRegistryConstructExtensions(&g_frameRegistry, frame);
    return frame;
}

// Destroys this one frame and leaves its children alive. Plug-in destructors run first, while the
// links to parent and children are still in place.
std::int32_t FrameDestroy(EngineFrame* frame) {
    PluginRegistryDestructExtensions(&g_frameRegistry, frame);
    if (frame->parent) {
        UnlinkFromParent(frame);
        FrameMarkDirty(frame);
    }
    TakeOffDirtyList(frame);
    // Each child becomes the root of its own hierarchy; its world matrix now
    // equals its modelling matrix, so it is flagged dirty.
    for (EngineFrame* child = frame->child; child;) {
        // Saved because the child's next is cleared below, when it leaves the sibling list.
        EngineFrame* next = child->next;
        child->parent = nullptr;
        child->next = nullptr;
        SetRootBelow(child, child);
        FrameMarkDirty(child);
        child = next;
    }
    frame->child = nullptr;
    if (FrameModuleBlock* block = Block()) {
        FreeListFree(block->freeList, frame);
    }
    return 1;
}

std::int32_t FrameDestroyTree(EngineFrame* frame) {
    if (!frame) {
        return 1;
    }
    // Frames are freed on the way up, each after its own subtree. The top goes last, since the
    // walk still compares against it and reads its child field.
    WalkDescendants(
        frame, [](EngineFrame*) {}, FreeFrame);
    FreeFrame(frame);
    return 1;
}

// Moves a child that already has a parent. The new parent must lie outside the child's subtree, or
// the links would form a loop that the hierarchy walks cannot leave.
EngineFrame* FrameAddChild(EngineFrame* parent, EngineFrame* child) {
    if (child->parent) {
        UnlinkFromParent(child);
        FrameMarkDirty(child);
    }
    child->next = parent->child;
    parent->child = child;
    child->parent = parent;
    SetRootBelow(child, parent->root);
    // The dirty list holds roots, and the child may have been queued while it was one.
    // FrameMarkDirty then queues the new root and flags the child below it.
    TakeOffDirtyList(child);
    FrameMarkDirty(child);
    return parent;
}

EngineFrame* FrameGetRoot(const EngineFrame* frame) {
    return frame->root;
}

// Answers the raw flag bits, so test for nonzero and not for 1.
std::int32_t FrameHierarchyNeedsSync(const EngineFrame* frame) {
    return frame->root->privateFlags & kFrameQueued;
}

EngineFrame* FrameQueueRoot(EngineFrame* frame, std::uint8_t flags) {
    EngineFrame* root = frame->root;
    // The root goes on the list, not the frame. The test keeps it from being linked twice, which
    // would break the list, however many frames below it change.
    if (!(root->privateFlags & kFrameQueued)) LinkFront(DirtyHead(), &root->dirtyLink);
    root->privateFlags |= static_cast<std::uint8_t>(flags & kFrameQueued);
    return frame;
}

EngineFrame* FrameMarkDirty(EngineFrame* frame) {
    FrameQueueRoot(frame, kFrameQueued);
    // The changed bits go on the frame itself, not the root, so UpdateBelow can limit the matrix
    // work to this branch.
    frame->privateFlags |= kFrameMatrixChanged | kFrameObjectsChanged;
    return frame;
}

EngineMatrix* FrameGetWorldMatrix(EngineFrame* frame) {
    // World matrices are brought up to date on demand, for the whole hierarchy. Object callbacks
    // do not run here; they wait for SyncDirtyFrames. The result points into the frame and ends
    // with it.
    if (frame->root->privateFlags & kFrameHierarchyMatrices) {
        FrameUpdateHierarchyMatrices(frame->root);
    }
    return &frame->world;
}

EngineFrame* FrameForEachChild(EngineFrame* frame, FrameCallback callback, void* data) {
    for (EngineFrame* child = frame->child; child;) {
        // Read first, so the callback may destroy or move the child it is given. A zero answer
        // from the callback stops the loop.
        EngineFrame* next = child->next;
        if (!callback(child, data)) {
            break;
        }
        child = next;
    }
    return frame;
}

EngineFrame* FrameTranslate(EngineFrame* frame, const EngineVector* translation, std::int32_t combine) {
    // When the matrix call fails, null is returned and the frame is not flagged dirty.
    if (!MatrixTranslate(&frame->modelling, translation, combine)) {
        return nullptr;
    }
    return FrameMarkDirty(frame);
}

EngineFrame* FrameRotate(EngineFrame* frame, const EngineVector* axis, float degrees, std::int32_t combine) {
    if (!MatrixRotateAboutAxis(&frame->modelling, axis, degrees, combine)) {
        return nullptr;
    }
    return FrameMarkDirty(frame);
}

EngineFrame* FrameResetMatrix(EngineFrame* frame) {
    // Saved first, because assigning the identity overwrites the flags as well.
    const std::uint32_t flags = frame->modelling.flags | kMatrixFlagsAll;
    frame->modelling = MatrixIdentity();
    frame->modelling.flags = flags;
    return FrameMarkDirty(frame);
}

void FrameObjectInit(EngineFrameObject* object, std::uint8_t type, FrameObjectSync sync) {
    object->type = type;
    object->subtype = 0;
    object->flags = 0;
    object->privateFlags = 0;
    object->frame = nullptr;
    LinkSelf(&object->objectLink);
    object->sync = sync;
}

// Moves the object to the given frame; null just takes it off the old one. The old link must go
// first, since LinkFront overwrites both pointers and would leave the old neighbours pointing at
// this object.
EngineFrame* AttachObjectToFrame(EngineFrameObject* object, EngineFrame* frame) {
    if (object->frame) {
        Unlink(&object->objectLink);
    }
    object->frame = frame;
    if (!frame) {
        return nullptr;
    }
    LinkFront(&frame->objects, &object->objectLink);
    FrameMarkDirty(frame);
    return frame;
}

void DetachObjectFromFrame(EngineFrameObject* object) {
    if (object->frame) {
        Unlink(&object->objectLink);
    }
}

// Leaves each source frame's root pointing at its copy, so the caller can look copies up.
// FrameRestoreRoots must follow before the source is used again, or marking a source frame dirty
// would queue a copy.
EngineFrame* FrameCloneHierarchyMapped(EngineFrame* frame) {
    EngineFrame* copy = CloneInto(frame);
    if (copy) {
        FrameMarkDirty(copy);
    }
    return copy;
}

EngineFrame* FrameCloneHierarchy(EngineFrame* frame) {
    EngineFrame* copy = FrameCloneHierarchyMapped(frame);
    if (copy) {
        FrameRestoreRoots(frame);
    }
    return copy;
}

EngineFrame* FrameRestoreRoots(EngineFrame* frame) {
    // For a frame inside a larger hierarchy the parent still holds the true root, because cloning
    // changes the roots of the cloned subtree alone.
    SetRootBelow(frame, frame->parent ? frame->parent->root : frame);
    return frame;
}

std::int32_t SyncDirtyFrames() {
    EngineListLink* head = DirtyHead();
    // Take the whole list first: a sync callback that flags a frame dirty
    // queues it afresh for the next pass instead of being lost.
    EngineListLink pending;
    if (head->next == head) {
        return 1;
    }
    // The first and last links still point at the shared head, so both are redirected to the local
    // one. This needs a list that is not empty, hence the return above.
    pending.next = head->next;
    pending.prev = head->prev;
    pending.next->prev = &pending;
    pending.prev->next = &pending;
    LinkSelf(head);

    while (pending.next != &pending) {
        EngineFrame* root = FrameOfDirtyLink(pending.next);
        Unlink(&root->dirtyLink);
        // The tests below use this saved value, because the field is reset before the callbacks
        // run.
        const std::uint8_t f = root->privateFlags;
        root->privateFlags = static_cast<std::uint8_t>(f & kFrameKeptBits);
        // Without this bit the world matrices are left as they are, and the other branch just runs
        // the object callbacks.
        if (f & kFrameHierarchyMatrices) {
            if (f & kFrameMatrixChanged) {
                root->world = root->modelling;
            }
            SyncObjects(root);
            UpdateBelow(root, (f & kFrameMatrixChanged) != 0, true);
        } else {
            SyncObjects(root);
            SyncObjectsBelow(root);
        }
    }
    return 1;
}

std::int32_t FrameRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_frameRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t FrameRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                       PluginStreamSize size) {
    return PluginRegistryAddStream(&g_frameRegistry, pluginId, read, write, size);
}

// Reads the records, then each frame's plug-in data, in the order FrameListStreamWrite stores
// them. The list is filled in on success alone; on failure the frames made so far are destroyed.
EngineFrameList* FrameListStreamRead(EngineStream* stream, EngineFrameList* list) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    std::int32_t count = 0;
    if (length < 4 || !StreamReadWords(stream, &count, 4)) {
        if (length < 4) {
            RaiseBadData();
        }
        return nullptr;
    }
    // The count must fit the struct chunk's bytes and stay within a sane limit.
    if (count < 0 || count > kFrameListMaxCount ||
        static_cast<std::uint32_t>(count) > (length - 4) / kFrameRecordBytes) {
        // Checked before allocating, so a damaged count cannot ask for a huge array. A length of
        // 116 allows (116 - 4) / 56 = 2 frames.
        RaiseBadData();
        return nullptr;
    }
    EngineFrame** frames = nullptr;
    if (count > 0) {
        frames = static_cast<EngineFrame**>(
            EngineCalloc(static_cast<std::size_t>(count), sizeof(EngineFrame*), kHintObjectLifetime));
        if (!frames) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, count);
            return nullptr;
        }
    }
    // Takes the number of frames already made, so entries not yet filled are not visited.
    auto fail = [&](std::int32_t made) {
        DestroyRoots(frames, made);
        EngineFree(frames);
        return static_cast<EngineFrameList*>(nullptr);
    };
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t words[kFrameRecordWords];
        if (!StreamReadWords(stream, words, kFrameRecordBytes)) {
            return fail(i);
        }
        const auto parentIndex = static_cast<std::int32_t>(words[12]);
        // A parent must come earlier in the list, and -1 marks a root. This guarantees that
        // frames[parentIndex] exists and rules out loops.
        if (parentIndex < -1 || parentIndex >= i) {
            RaiseBadData();
            return fail(i);
        }
        EngineFrame* frame = FrameCreate();
        if (!frame) {
            return fail(i);
        }
        frames[i] = frame;
        EngineVector* rows[4] = {&frame->modelling.right, &frame->modelling.up, &frame->modelling.at,
                                 &frame->modelling.position};
        for (int r = 0; r < 4; ++r) {
            rows[r]->x = std::bit_cast<float>(words[r * 3 + 0]);
            rows[r]->y = std::bit_cast<float>(words[r * 3 + 1]);
            rows[r]->z = std::bit_cast<float>(words[r * 3 + 2]);
        }
        SetReadMatrixFlags(&frame->modelling);
        if (parentIndex >= 0) {
            FrameAddChild(frames[parentIndex], frame);
        }
    }
    // Bytes left over in the struct chunk are skipped so that reading resumes at the plug-in data.
    // With length 120 and 2 frames, 120 - 4 - 112 = 4 bytes are skipped.
    const std::uint32_t extra = length - 4 - static_cast<std::uint32_t>(count) * kFrameRecordBytes;
    if (extra != 0 && !StreamSkip(stream, extra)) {
        return fail(count);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!PluginRegistryReadExtensions(&g_frameRegistry, stream, frames[i])) {
            return fail(count);
        }
        // A root without children was not queued by FrameAddChild; unless flagged here, its world
        // matrix would stay the identity from FrameInit.
        if (frames[i]->root == frames[i]) {
            FrameMarkDirty(frames[i]);
        }
    }
    list->frames = frames;
    list->count = count;
    return list;
}

std::int32_t FrameListStreamGetSize(EngineFrame* const* frames, std::int32_t count) {
    // The outer chunk's own header is not counted. Two frames give one struct header, 4 + 2 * 56 =
    // 116 bytes, and then a header plus plug-in data for each frame.
    std::int32_t size = static_cast<std::int32_t>(kChunkHeaderBytes + 4 +
                                                  kFrameRecordBytes * static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        size += static_cast<std::int32_t>(kChunkHeaderBytes) +
                PluginRegistryGetExtensionsSize(&g_frameRegistry, frames[i]);
    }
    return size;
}

EngineStream* FrameListStreamWrite(EngineFrame* const* frames, std::int32_t count, EngineStream* stream) {
    const std::uint32_t structBytes = 4 + kFrameRecordBytes * static_cast<std::uint32_t>(count);
    const auto total = static_cast<std::uint32_t>(FrameListStreamGetSize(frames, count));
    // The outer header carries the total of everything after it, the struct header just the count
    // and the records, so both sizes are worked out before writing.
    if (!StreamWriteChunkHeader(stream, 0x0e, total, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, structBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteInt32s(stream, &count, 4)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const EngineMatrix& m = frames[i]->modelling;
        const float rows[12] = {m.right.x, m.right.y, m.right.z, m.up.x,       m.up.y,       m.up.z,
                                m.at.x,    m.at.y,    m.at.z,    m.position.x, m.position.y, m.position.z};
        std::int32_t tail[2] = {-1, 0};
        // Looks for the parent among the earlier frames only, as the reader demands. A frame whose
        // parent is not found there is stored with -1, as a root.
        for (std::int32_t p = 0; p < i; ++p) {
            if (frames[p] == frames[i]->parent) tail[0] = p;
        }
        if (!StreamWriteFloats(stream, rows, sizeof rows) || !StreamWriteInt32s(stream, tail, sizeof tail)) {
            return nullptr;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!PluginRegistryWriteExtensions(&g_frameRegistry, stream, frames[i])) return nullptr;
    }
    return stream;
}

EngineFrameList* FrameListDestroy(EngineFrameList* list) {
    // Frees the array of pointers; the frames themselves stay alive. A list with count 0 owns no
    // array.
    if (list->count != 0) {
        EngineFree(list->frames);
    }
    list->frames = nullptr;
    return list;
}

void* FrameModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<FrameModuleBlock*>(PluginData(instance, offset));
    // Entries hold pointers, so they take the pointer alignment.
    block->freeList =
        FreeListCreatePreallocated(static_cast<std::uint32_t>(g_frameRegistry.size), kFramesPerBlock,
                                   kFreeListDefaultAlignment, 1, &g_frameFreeListSpace, kHintFrameFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    // The head must point at itself before the first frame is queued, since LinkFront follows
    // head->next without a null test.
    LinkSelf(&static_cast<EngineInstance*>(instance)->dirtyFrames);
    ++g_frameModuleOpenCount;
    return instance;
}

void* FrameModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<FrameModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    // Queued links may lie in the entries just released, so the head is reset to empty.
    LinkSelf(&static_cast<EngineInstance*>(instance)->dirtyFrames);
    // From here Block answers null once the count reaches 0, so creating a frame fails and freeing
    // one no longer touches the list.
    --g_frameModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
