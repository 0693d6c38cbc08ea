#pragma once
// Frames: the nodes of transform hierarchies.
//
// A frame holds a modelling matrix (relative to its parent) and a derived
// world matrix, and carries a list of attached frame-bearing objects (cameras,
// lights, atomics) that are told when the frame moves. Changes are not
// propagated at once: a changed frame flags its hierarchy's root, the root is
// queued once on the engine's dirty-frame list, and `SyncDirtyFrames` brings
// every queued hierarchy up to date in one pass (a camera's begin-update calls
// it). `FrameGetWorldMatrix` brings one hierarchy's matrices up to date on
// demand without calling any object.
//
// Frames come from the frame module's free list (module id 0x403) and carry
// plug-in data of `g_frameRegistry`. Rendering thread only.

#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineFrame;
struct EngineFrameObject;
struct EngineStream;

// Called whenever the object's frame hierarchy is synchronised.
using FrameObjectSync = EngineFrameObject* (*)(EngineFrameObject* object);

// The common head of every frame-bearing object.
struct EngineFrameObject {
    std::uint8_t type;
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    EngineFrame* frame;         // null when detached
    EngineListLink objectLink;  // in the frame's object list
    FrameObjectSync sync;
};

struct EngineFrame {
    std::uint8_t type;  // 0 for frames
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;  // the kFrame... dirty bits
    EngineFrame* parent;        // null for the root of a hierarchy
    EngineListLink dirtyLink;   // in the engine's dirty-frame list while queued
    EngineMatrix modelling;     // relative to the parent
    EngineMatrix world;         // local to world, derived
    EngineListLink objects;     // circular list head of attached objects
    EngineFrame* child;         // first child (the newest)
    EngineFrame* next;          // next sibling
    EngineFrame* root;          // top of the hierarchy; the frame itself for a root
};

// Private-flag bits of a frame.
inline constexpr std::uint8_t kFrameHierarchyMatrices = 0x01;  // on the root: world matrices need recomputing
inline constexpr std::uint8_t kFrameHierarchyObjects = 0x02;  // on the root: objects need their sync callback
inline constexpr std::uint8_t kFrameMatrixChanged = 0x04;     // this frame's modelling matrix changed
inline constexpr std::uint8_t kFrameObjectsChanged = 0x08;    // this frame's objects changed
inline constexpr std::uint8_t kFrameQueued = kFrameHierarchyMatrices | kFrameHierarchyObjects;
inline constexpr std::uint8_t kFrameKeptBits = 0xF0;  // never touched by synchronisation

// What a model file's frame list produces: index i is the i-th frame of the stream.
struct EngineFrameList {
    EngineFrame** frames;  // engine memory
    std::int32_t count;
};

// The frame registry: its base size is the fixed part of a frame.
extern EnginePluginRegistry g_frameRegistry;

// A new frame, its own root, both matrices identity; null when the free list
// is exhausted or the module is not open.
EngineFrame* FrameCreate();
// Unlinks the frame from its parent (its subtree becomes a hierarchy of its
// own, flagged dirty), takes it off the dirty list, makes every direct child a
// root and frees it. Attached objects are not detached: callers do that first.
std::int32_t FrameDestroy(EngineFrame* frame);
// Destroys the frame and all its descendants (called on roots). Null does nothing. Returns 1.
std::int32_t FrameDestroyTree(EngineFrame* frame);
// Moves `child` (with its subtree) under `parent`, at the front of its children.
EngineFrame* FrameAddChild(EngineFrame* parent, EngineFrame* child);
EngineFrame* FrameGetRoot(const EngineFrame* frame);
// The root's bits 0x01 | 0x02.
std::int32_t FrameHierarchyNeedsSync(const EngineFrame* frame);
// Queues the frame's root once and flags the frame's own matrix and objects.
EngineFrame* FrameMarkDirty(EngineFrame* frame);
// The world matrix, brought up to date for the hierarchy first when needed
// (matrices only; object callbacks wait for `SyncDirtyFrames`).
EngineMatrix* FrameGetWorldMatrix(EngineFrame* frame);
// Puts the frame's root on the engine's dirty-frame list (when not on it)
// with the given kFrameHierarchy... bits added.
EngineFrame* FrameQueueRoot(EngineFrame* frame, std::uint8_t flags);
// Calls callback(child, data) for each direct child; the next sibling is
// fetched first so the callback may unlink the child. Stops at a null result.
using FrameCallback = EngineFrame* (*)(EngineFrame* frame, void* data);
EngineFrame* FrameForEachChild(EngineFrame* frame, FrameCallback callback, void* data);
// Change the modelling matrix (combine 0 replace, 1 pre-, 2 post-concatenate)
// and flag the frame dirty. Null for a bad combine (matrix unchanged).
EngineFrame* FrameTranslate(EngineFrame* frame, const EngineVector* translation, std::int32_t combine);
EngineFrame* FrameRotate(EngineFrame* frame, const EngineVector* axis, float degrees, std::int32_t combine);
EngineFrame* FrameResetMatrix(EngineFrame* frame);

// Moves the object to `frame` (front of its object list) and flags the frame
// dirty; null only detaches. Returns the frame.
EngineFrame* AttachObjectToFrame(EngineFrameObject* object, EngineFrame* frame);
// Unlinks the object from its frame's list; the object's frame word is kept.
void DetachObjectFromFrame(EngineFrameObject* object);
// Sets up an object head: no frame, unlinked, the given type and sync callback.
void FrameObjectInit(EngineFrameObject* object, std::uint8_t type, FrameObjectSync sync);

// Copies the hierarchy below `frame` (no objects); null when memory runs out
// (nothing of the copy is left). The copy is flagged dirty.
EngineFrame* FrameCloneHierarchy(EngineFrame* frame);
// The same, leaving each source frame's root field pointing at its own copy
// so objects can be mapped to the copy; `FrameRestoreRoots` puts them back.
EngineFrame* FrameCloneHierarchyMapped(EngineFrame* frame);
EngineFrame* FrameRestoreRoots(EngineFrame* frame);

// Synchronises every queued hierarchy: world matrices where needed, then every
// attached object's sync callback. Empties the dirty list. Returns 1.
std::int32_t SyncDirtyFrames();

std::int32_t FrameRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy);
std::int32_t FrameRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                       PluginStreamSize size);

// Reads a frame list (the stream is at a frame-list chunk's body). Counts
// below 0 or above kFrameListMaxCount, and parent indices that do not name an
// earlier frame, are refused (error 0x8000001A); on any failure every frame
// read so far is destroyed and null is returned, the list untouched.
inline constexpr std::int32_t kFrameListMaxCount = 0x10000;
EngineFrameList* FrameListStreamRead(EngineStream* stream, EngineFrameList* list);
// Writes a frame-list chunk (header included) of `count` frames; each
// frame's parent must come earlier in the array (or be outside it: -1).
EngineStream* FrameListStreamWrite(EngineFrame* const* frames, std::int32_t count, EngineStream* stream);
// Bytes of that chunk after its header.
std::int32_t FrameListStreamGetSize(EngineFrame* const* frames, std::int32_t count);
// Frees the frames array (not the frames). Returns the list.
EngineFrameList* FrameListDestroy(EngineFrameList* list);

// The frame module (id 0x403) and its block in the engine instance.
inline constexpr std::int32_t kFrameModuleId = 0x403;
struct EngineFreeList;
struct FrameModuleBlock {
    EngineFreeList* freeList;
};
void* FrameModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* FrameModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_frameModuleOffset;

}  // namespace varnok::engine
