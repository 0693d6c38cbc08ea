#pragma once
// The Direct3D 9 driver's side of a camera's frame: begin update (view and
// projection transforms, render target and depth surface, viewport, scene),
// clear and end update, the raster context, and the hooks that give the state
// caches the current camera's fog distances and Im2D its target's offset.
// Rendering thread only.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

struct EngineCamera;
struct EngineRaster;

// Standard functions 1, 10, 11 and 21.
std::int32_t CameraBeginUpdateD3D9(void* ignored, void* camera, std::int32_t unused);
std::int32_t CameraEndUpdateD3D9(void* ignored, void* camera, std::int32_t unused);
std::int32_t SetRasterContextD3D9(void* ignored, void* raster, std::int32_t unused);
std::int32_t CameraClearD3D9(void* camera, void* rgba, std::int32_t flags);

// The camera between begin and end update (null otherwise).
EngineCamera* GetD3D9CurrentCamera();
// The projection matrix begin update sends for `camera`.
D3DMATRIX D3D9CameraProjection(const EngineCamera* camera);

// Joins the driver: the standard functions and the two hooks.
void InstallD3D9Cameras();

}  // namespace varnok::engine
