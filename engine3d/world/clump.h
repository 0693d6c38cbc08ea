#pragma once
// Clumps and atomics.
//
// A `Clump` is what one model file holds: a frame hierarchy with the atomics,
// lights and cameras attached to its frames. An `Atomic` draws one
// `Geometry` placed on a frame, with a model-space and a world-space
// bounding sphere, a render callback and an interpolator between the
// geometry's morph targets. Both come from the clump module's free lists
// (module 0x504) and carry plug-in data of their registries. New members join
// a clump's lists at the head, so walking a clump's atomics visits them in the
// reverse of their order in a model file. Rendering thread only.

#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/vector.h"

namespace varnok::engine {

struct Geometry;
struct Clump;
struct Atomic;
struct Light;
struct EngineCamera;
struct EngineStream;
struct EnginePipeline;
struct EngineResourceEntry;

inline constexpr std::uint8_t kAtomicObjectType = 1;
inline constexpr std::uint8_t kClumpObjectType = 2;

// Atomic flags: bit 2 renders it with `RenderClump`; bit 0 is set at creation.
inline constexpr std::uint8_t kAtomicCollisionTest = 0x01;
inline constexpr std::uint8_t kAtomicRender = 0x04;
// Private flag: the world bounding sphere must be recomputed.
inline constexpr std::uint8_t kAtomicWorldSphereDirty = 0x01;
// Interpolator flags: bit 0 the driver's instance data must be rebuilt,
// bit 1 the model bounding sphere must be re-interpolated.
inline constexpr std::uint32_t kInterpolatorInstanceDirty = 0x01;
inline constexpr std::uint32_t kInterpolatorSphereDirty = 0x02;

struct AtomicInterpolator {
    std::uint32_t flags;
    std::int16_t startMorphTarget;
    std::int16_t endMorphTarget;
    float time;
    float recipTime;
    float position;
};

using AtomicCallback = Atomic* (*)(Atomic* atomic, void* data);
using AtomicRenderCallback = Atomic* (*)(Atomic* atomic);
using ClumpCallback = Clump* (*)(Clump* clump, void* data);
using LightCallback = Light* (*)(Light* light, void* data);
using CameraCallback = EngineCamera* (*)(EngineCamera* camera, void* data);

struct Atomic {
    EngineFrameObject object;  // type 1, flags 5, private flags 1; sync `AtomicFrameSync`
    EngineResourceEntry* instanceData;
    Geometry* geometry;           // holds one reference; may be null
    EngineSphere boundingSphere;  // model space
    EngineSphere worldBoundingSphere;
    Clump* clump;
    EngineListLink clumpLink;     // in the clump's atomic list
    AtomicRenderCallback render;  // `DefaultAtomicRender`
    AtomicInterpolator interpolator;
    std::uint16_t renderFrame;
    EngineListLink sectorTies;  // the atomic's sector ties
    EnginePipeline* pipeline;   // null: the current default atomic pipeline
};

struct Clump {
    std::uint8_t type;  // 2
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    EngineFrame* frame;  // the root frame; null at creation
    EngineListLink atomics;
    EngineListLink lights;
    EngineListLink cameras;
    EngineListLink worldLink;  // in a world's clump list
    ClumpCallback callback;    // copied by `CloneClump`, not called here
};

// The extension (id 0x10) by which cameras and lights know their clump.
inline constexpr std::int32_t kClumpLinkPluginId = 0x10;
struct ClumpLink {
    Clump* clump;
    EngineListLink link;  // in the clump's camera or light list
};
extern std::int32_t g_cameraClumpLinkOffset;
extern std::int32_t g_lightClumpLinkOffset;
ClumpLink* CameraClumpLink(EngineCamera* camera);
ClumpLink* LightClumpLink(Light* light);
// Registers the extension on cameras and lights; 1, or 0 when either fails.
std::int32_t AttachClumpLinkExtensions();

extern EnginePluginRegistry g_atomicRegistry;
extern EnginePluginRegistry g_clumpRegistry;

// ---- Clumps ----
Clump* CreateClump();
// Destroys the atomics (releasing their geometries), lights, cameras and the
// root frame with everything below it. It does not take the clump out of a
// world. Returns 1.
std::int32_t DestroyClump(Clump* clump);
// A copy on a copy of the frame hierarchy, atomics in reverse order, no
// lights or cameras; null (error 5 for an atomic without a frame) with
// nothing of the copy left.
Clump* CloneClump(Clump* clump);
// Renders each atomic with the render flag; every one is tried. Null when any
// render failed (an atomic without a frame fails alone).
Clump* RenderClump(Clump* clump);
Clump* ForEachClumpAtomic(Clump* clump, AtomicCallback callback, void* data);
Clump* ForEachClumpLight(Clump* clump, LightCallback callback, void* data);
Clump* ForEachClumpCamera(Clump* clump, CameraCallback callback, void* data);
std::int32_t ClumpAtomicCount(Clump* clump);
Clump* AddAtomicToClump(Clump* clump, Atomic* atomic);
Clump* AddLightToClump(Clump* clump, Light* light);
Clump* RemoveLightFromClump(Clump* clump, Light* light);
Clump* AddCameraToClump(Clump* clump, EngineCamera* camera);
Light* DestroyClumpLight(Light* light);
EngineCamera* DestroyClumpCamera(EngineCamera* camera);
Clump* SetClumpFrame(Clump* clump, EngineFrame* frame);
inline EngineFrame* GetClumpFrame(const Clump* clump) {
    return clump->frame;
}

// ---- Atomics ----
Atomic* CreateAtomic();
// Frees the instance data, releases the geometry, detaches the atomic from
// its frame; does not unlink it from a clump. Returns 1.
std::int32_t DestroyAtomic(Atomic* atomic);
Atomic* CloneAtomic(Atomic* atomic);
// Flags bit 0 keeps the atomic's bounding sphere.
Atomic* SetAtomicGeometry(Atomic* atomic, Geometry* geometry, std::uint32_t flags);
Atomic* SetAtomicFrame(Atomic* atomic, EngineFrame* frame);
inline EngineFrame* GetAtomicFrame(const Atomic* atomic) {
    return atomic->object.frame;
}
const EngineSphere* GetAtomicWorldBoundingSphere(Atomic* atomic);
Atomic* InterpolateAtomicBoundingSphere(Atomic* atomic);
// Chooses the morph targets blended and the position between them.
Atomic* SetAtomicMorphTargets(Atomic* atomic, std::int32_t start, std::int32_t end, float time,
                              float position);
Atomic* AtomicFrameSync(Atomic* atomic);
Atomic* DefaultAtomicRender(Atomic* atomic);

std::int32_t AtomicRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy);
std::int32_t ClumpRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy);
std::int32_t AtomicRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                        PluginStreamSize size);

// ---- Streams ----
inline constexpr std::uint32_t kChunkFrameList = 0x0e;
inline constexpr std::uint32_t kChunkClump = 0x10;
inline constexpr std::uint32_t kChunkLight = 0x12;
inline constexpr std::uint32_t kChunkAtomic = 0x14;
inline constexpr std::uint32_t kChunkGeometryList = 0x1a;
inline constexpr std::uint32_t kChunkCamera = 0x05;
inline constexpr std::uint32_t kClumpStructBytes = 12;
inline constexpr std::uint32_t kAtomicStructBytes = 16;

struct GeometryList {
    Geometry** geometries;
    std::int32_t count;
};

// At a clump chunk's body: the clump, or null with everything built undone
// (0x80000004 bad version, 0x8000001A missing chunk, short read, an index
// outside its list or a count beyond the bytes left).
Clump* ClumpStreamRead(EngineStream* stream);
// At an atomic chunk's body.
Atomic* AtomicStreamRead(EngineStream* stream, const EngineFrameList* frames, const GeometryList* geometries);
// The whole clump chunk (header included): its frames, geometries, atomics,
// lights and cameras. Null on a write failure or for an atomic, light or
// camera whose frame is not in the clump's hierarchy.
const Clump* ClumpStreamWrite(const Clump* clump, EngineStream* stream);

// The clump module (id 0x504).
inline constexpr std::int32_t kClumpModuleId = 0x504;
struct EngineFreeList;
struct ClumpModuleBlock {
    EngineFreeList* atomicFreeList;
    EngineFreeList* clumpFreeList;
};
extern std::int32_t g_clumpModuleOffset;
std::int32_t ClumpModuleAttach();

}  // namespace varnok::engine
