#pragma once
// Shared by the two halves of the state layer only.

#include "engine3d/core/d3d9_render_state.h"

namespace varnok::engine::d3d9 {

IDirect3DDevice9* Device();
// Every render and texture-stage state unset (held and cached), queues empty,
// samplers unset, material forgotten. Fog colour, ambient and the stencil
// masks are taken as 0 held by the device.
void MarkDeviceStatesUnset();
// Forgets shaders, declaration, FVF, streams, indices, targets and depth, and
// returns every cached matrix (world slot: identity, not flagged identity).
void ForgetDeviceBindings();
// Replays the saved lights (after a reset).
void ReplaySavedLights();
// What the installed raster binding answers for a raster (false without one).
bool BindingOfRaster(void* raster, D3D9RasterBinding* out);
// Creates and destroys the cache storage (device start and stop).
bool OpenStateCaches();
void CloseStateCaches();

}  // namespace varnok::engine::d3d9
