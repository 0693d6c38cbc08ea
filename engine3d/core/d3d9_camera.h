#pragma once
// The Direct3D 9 driver's side of a camera's frame: begin update (view and
// projection transforms, render target and depth surface, viewport, scene),
// clear and end update, the raster context, and the hooks that give the state
// caches the current camera's fog distances and Im2D its target's offset.
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/raster.h"
#include "engine3d/core/vector.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

struct EngineCamera;
struct EngineRaster;

// Standard functions 1, 10, 11 and 21.
std::int32_t CameraBeginUpdateD3D9(void* ignored, void* camera, std::int32_t unused);
std::int32_t CameraEndUpdateD3D9(void* ignored, void* camera, std::int32_t unused);
std::int32_t SetRasterContextD3D9(void* ignored, void* raster, std::int32_t unused);
std::int32_t CameraClearD3D9(void* camera, void* rgba, std::int32_t flags);

// Gives a camera its own window sharing the device: an additional swap chain
// whose back buffer becomes the camera's frame-buffer raster (type 2), and a
// Z raster of the same size. The camera's old rasters are destroyed. False
// for a full-screen device, the device window itself, or a device refusal.
bool CreateWindowSwapChainRasters(EngineCamera* camera, HWND window);

// The raster that raster clear and raster render draw into (null until set).
EngineRaster* GetD3D9RasterContext();

// Standard functions 13 and 14: fill a rectangle {x, y, width, height} of
// the raster context (clipped to it) or all of it with a pixel value of the
// context's format.
std::int32_t RasterClearRectD3D9(void* ignored, void* rectangle, std::int32_t value);
std::int32_t RasterClearD3D9(void* ignored, void* unused, std::int32_t value);
// Draws or copies `source` into the raster context at {x, y} (and, scaled,
// the width and height of `at`); blended draws mix by the source's alpha.
// A refused combination of context and source raises {1, 2} and is false.
bool RasterRenderD3D9(EngineRaster* source, const EngineRect& at, bool scaled, bool blended);
// The two ways of raster render: a textured quad into a camera target, or a
// copy of pixels (camera to camera by the device; into textures by locks).
bool RasterRenderQuad(EngineRaster* source, const EngineRect& at, bool scaled, bool blended);
bool RasterCopyD3D9(EngineRaster* source, const EngineRect& at, bool scaled);
// Copies a camera raster (a camera's frame buffer or a camera texture) onto
// a camera's frame buffer of the same size pixel for pixel, both of the
// 32-bit formats with or without alpha, through the device's surface copy
// (a pixel of a format without alpha arrives with alpha 255). False, with nothing written,
// for other kinds, sizes or formats, or when the device refuses.
bool RasterCopyOntoCameraD3D9(EngineRaster* source, EngineRaster* camera);
// Standard functions 17 (position {x, y}, blended), 18 (rectangle, scaled,
// blended) and 19 (position, not blended), the source raster first.
std::int32_t RasterRenderStandard(void* source, void* position, std::int32_t unused);
std::int32_t RasterRenderScaledStandard(void* source, void* rectangle, std::int32_t unused);
std::int32_t RasterRenderFastStandard(void* source, void* position, std::int32_t unused);

// Frustum tests against the camera's six planes: wholly inside (touching a
// plane from inside counts as inside).
bool CameraSphereInsideFrustum(const EngineCamera* camera, const EngineSphere& sphere);
bool CameraBoxInsideFrustum(const EngineCamera* camera, const EngineBoundingBox& box);

// The camera between begin and end update (null otherwise).
EngineCamera* GetD3D9CurrentCamera();
// The projection matrix begin update sends for `camera`.
D3DMATRIX D3D9CameraProjection(const EngineCamera* camera);

// Joins the driver: the standard functions and the two hooks.
void InstallD3D9Cameras();

}  // namespace varnok::engine
