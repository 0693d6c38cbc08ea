#pragma once
// Cameras: frame-bearing objects that turn their frame's world matrix into a
// view matrix and a view frustum, own the two rasters they render to, and
// bracket every frame's rendering with begin-update and end-update.
//
// The view matrix, frustum planes, corners and their box are recomputed by
// the camera's sync callback whenever its frame's hierarchy is synchronised
// (begin-update synchronises every dirty hierarchy first). Cameras come from
// the camera module's free list (module id 0x405) and carry plug-in data of
// `g_cameraRegistry`. Rendering thread only.

#include <cstdint>

#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/vector.h"

namespace varnok::engine {

struct EngineRaster;
struct EngineRect;
struct EngineStream;
struct EngineCamera;

inline constexpr std::int32_t kCameraPerspective = 1;
inline constexpr std::int32_t kCameraParallel = 2;
inline constexpr std::uint8_t kCameraObjectType = 4;

// Clear flags.
inline constexpr std::int32_t kCameraClearImage = 1;
inline constexpr std::int32_t kCameraClearZ = 2;

// A plane with an outward normal: a point X is inside when normal . X <= distance.
struct FrustumPlane {
    EngineVector normal;
    float distance;
    std::uint8_t positive[3];  // 1 where the normal's component has its sign bit clear
};

using CameraUpdateHandler = EngineCamera* (*)(EngineCamera* camera);

struct EngineCamera {
    EngineFrameObject object;  // type 4, sync callback `CameraSync`
    std::int32_t projection;
    CameraUpdateHandler beginUpdate;
    CameraUpdateHandler endUpdate;
    EngineMatrix viewMatrix;  // world to view
    EngineRaster* frameBuffer;
    EngineRaster* zBuffer;
    float viewWindow[2];  // half width and height at unit distance
    float recipViewWindow[2];
    float viewOffset[2];
    float nearPlane;
    float farPlane;
    float fogPlane;
    float zScale;
    float zShift;
    FrustumPlane planes[6];  // far, near, -right, +up, +right, -up
    EngineBoundingBox frustumBox;
    EngineVector corners[8];  // near N0..N3, then far F0..F3, world space
};

extern EnginePluginRegistry g_cameraRegistry;

// A camera with the defaults: perspective, view window 1 x 1, near 0.05,
// far 10, fog 5, no frame and no rasters. Null when the module is closed or
// out of memory.
EngineCamera* CameraCreate();
// Detaches it from its frame and frees it; its rasters are not destroyed. Returns 1.
std::int32_t CameraDestroy(EngineCamera* camera);

EngineCamera* CameraSetViewExtent(EngineCamera* camera, const float window[2]);
EngineCamera* CameraSetViewOffset(EngineCamera* camera, const float offset[2]);
EngineCamera* CameraSetNearPlane(EngineCamera* camera, float distance);
EngineCamera* CameraSetFarPlane(EngineCamera* camera, float distance);
// Null (error {1, 0x80000003}, camera unchanged) for a projection other than 1 and 2.
EngineCamera* CameraSetProjection(EngineCamera* camera, std::int32_t projection);

// Through the device: clear (flags kCameraClear...), show the frame buffer.
EngineCamera* CameraClear(EngineCamera* camera, const std::uint8_t rgba[4], std::int32_t flags);
EngineCamera* CameraShowRaster(EngineCamera* camera, void* deviceWindow, std::int32_t flags);
// The camera's begin- and end-update handlers.
EngineCamera* CameraStartRender(EngineCamera* camera);
EngineCamera* CameraEndRender(EngineCamera* camera);
// Leaves a rectangle of the camera's frame buffer (in its pixels) out of the
// draws made through this camera from now on (the rest of its current
// update and its updates from the next begin on), until it is set to null:
// for a caller that knows a later opaque draw in the same frame replaces
// every pixel in it. Draws that write depth or stencil still cover it;
// clears are not affected. Only the software device leaves pixels out; any
// other device draws as before.
void CameraSetDrawExclusion(EngineCamera* camera, const EngineRect* rect);

// The default handlers: begin makes the camera current, synchronises the
// dirty frames and hands over to the device; end hands over and clears the
// current camera.
EngineCamera* CameraBeginUpdate(EngineCamera* camera);
EngineCamera* CameraEndUpdate(EngineCamera* camera);
// The sync callback: view matrix, frustum corners, planes and box.
EngineFrameObject* CameraSync(EngineFrameObject* object);
// Z scale and shift from the device's Z range and the clip distances.
void CameraUpdateZScaleShift(EngineCamera* camera);

std::int32_t CameraRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy);

// Reads a camera chunk's body: the struct (view window, view offset, near,
// far, fog, projection; a shorter struct reads zeros for what is missing),
// then the extension chunk. Null on a bad stamp, a short read or a failed
// extension read (the camera is destroyed).
EngineCamera* CameraStreamRead(EngineStream* stream);

// Writes a whole camera chunk (type 5, header included) and its size after the header.
EngineStream* CameraStreamWrite(const EngineCamera* camera, EngineStream* stream);
std::int32_t CameraStreamGetSize(const EngineCamera* camera);
// The camera module (id 0x405) and its block in the engine instance.
inline constexpr std::int32_t kCameraModuleId = 0x405;
struct EngineFreeList;
struct CameraModuleBlock {
    EngineFreeList* freeList;
};
void* CameraModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* CameraModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_cameraModuleOffset;

}  // namespace varnok::engine
