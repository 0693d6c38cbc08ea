#pragma once
// The Direct3D 9 driver's side of immediate-mode 3D: the submit node that
// sends a batch to the device unlit, and its device resources (a dynamic
// 65,535-entry index buffer and three vertex declarations), made while the
// immediate-mode module is open and remade after every device reset.

#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/pipeline.h"

namespace varnok::engine {

inline constexpr std::uint32_t kIm3DIndexCapacity = 65535;
inline constexpr std::uint32_t kIm3DPlainStride = 16;     // position, colour
inline constexpr std::uint32_t kIm3DTexturedStride = 24;  // position, colour, u, v

// The driver's answer to the engine's question for immediate-mode support.
const EngineIm3DDriverSupport* GetD3D9Im3DSupport();
// Indices of the index buffer used since its last discard (diagnostics and tests).
std::uint32_t D3D9Im3DIndicesUsed();
bool D3D9Im3DHasIndexBuffer();

// The device client that releases and remakes the resources around resets.
void InstallD3D9Im3D();

}  // namespace varnok::engine
