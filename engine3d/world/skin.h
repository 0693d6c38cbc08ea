#pragma once
// Skins on geometries and bone hierarchies on atomics: the world layer's
// side of the driver's skin interface (`D3D9SkinAccess`).
//
// A geometry extension holds the geometry's skin (its own copy of the bone
// indices, weights and inverse bind matrices); an atomic extension holds the
// pointer to the bone hierarchy that poses it (owned by the animation
// system, not by the atomic). `AttachSkinPlugin` registers both and installs
// the interface. Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_skin.h"
#include "engine3d/core/matrix.h"

namespace varnok::engine {

inline constexpr std::int32_t kSkinPluginId = 0x520;

// What a skin is made from: `vertexCount` x 4 bone indices and weights (the
// geometry's vertex count), `boneCount` inverse bind matrices (null: every
// bone's is the identity).
struct SkinDefinition {
    std::uint32_t boneCount = 0;            // 1 to 256
    std::uint32_t maxWeightsPerVertex = 1;  // 1 to 4
    const EngineMatrix* inverseBindMatrices = nullptr;
    const std::uint8_t* boneIndices = nullptr;
    const float* weights = nullptr;
};

// Registers the geometry and atomic extensions and installs the skin
// interface; 1, or 0 when a registration fails. Between EngineInit and EngineOpen.
std::int32_t AttachSkinPlugin();

// Gives the geometry a skin built from `definition` (replacing any it had).
// Null, with the geometry unchanged, when the extension is not attached, the
// bone count is not 1..256, the weights per vertex not 1..4, or the indices
// or weights are missing for a geometry with vertices.
Geometry* SetGeometrySkin(Geometry* geometry, const SkinDefinition& definition);
// The geometry's skin, or null.
D3D9Skin* GetGeometrySkin(const Geometry* geometry);

}  // namespace varnok::engine
