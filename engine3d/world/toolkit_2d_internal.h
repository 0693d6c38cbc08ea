#pragma once
// What the 2D toolkit's drawing files share: the vertex buffer, the layer
// depth, the matrix that places toolkit units in the world, render states and
// the brush colour ramps. Only the toolkit's own files include this.

#include <cstdint>

#include "engine3d/core/im3d.h"
#include "engine3d/core/matrix.h"

namespace varnok::engine {
struct EngineTextureDictionary;
}

namespace varnok::engine::toolkit2d {

// The shared buffer of kToolkit2DBufferVertices vertices; null while the
// toolkit is closed.
Im3DVertex* SharedVertices();
// The camera-space depth at which 2D geometry lies.
float LayerDepth();
// The device matrix times the camera frame's world matrix; false without a camera.
bool DrawMatrix(EngineMatrix* out);
// Sets an engine render state through the driver (nothing without one).
void SetEngineState(std::int32_t state, void* value);
void* StateValue(std::uintptr_t value);
// The fonts' own texture dictionary; null while closed or without a texture module.
EngineTextureDictionary* FontDictionary();
// base + t x delta, each component rounded to a byte, packed 0xAARRGGBB.
std::uint32_t RampColour(const float base[4], const float delta[4], float t);

}  // namespace varnok::engine::toolkit2d
