#pragma once
// A bar of quads made in code for the skinning tests: along x from -1.5 to
// 1.5, 1.2 high, facing the preview camera, in 12 segments; vertices left of
// x = -0.5 follow bone 0 alone, right of x = 0.5 bone 1 alone, with the
// weights ramping between. Added to a preview's world as a one-atomic clump.

#include <cstdint>
#include <vector>

#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/skin.h"

namespace varnok::engine::testing {

struct BarVertices {
    std::vector<EngineVector> positions;
    std::vector<EngineVector> normals;
    std::vector<float> weights;            // 4 a vertex
    std::vector<std::uint8_t> indices;     // 4 a vertex
    std::vector<std::uint16_t> triangles;  // 3 a triangle
};

inline BarVertices MakeBar() {
    BarVertices bar;
    const int segments = 12;
    for (int i = 0; i <= segments; ++i) {
        const float x = -1.5f + 3.0f * static_cast<float>(i) / segments;
        float w1 = x + 0.5f;
        w1 = w1 < 0 ? 0 : (w1 > 1 ? 1 : w1);
        for (float y : {-0.6f, 0.6f}) {
            bar.positions.push_back({x, y, 0});
            bar.normals.push_back({0.3f * y, 0, -1});
            bar.weights.insert(bar.weights.end(), {1.0f - w1, w1, 0, 0});
            bar.indices.insert(bar.indices.end(), {0, 1, 0, 0});
        }
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint16_t>(2 * i);
        // Clockwise as the camera sees them (from -z).
        bar.triangles.insert(bar.triangles.end(),
                             {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                              static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3),
                              static_cast<std::uint16_t>(a + 2)});
    }
    return bar;
}

// A clump of one atomic drawing `positions` and `normals` with the bar's
// triangles and a white material, in the preview's world at the identity.
// With `textured` the bar has one coordinate set running from (0, 0) at its
// lower left corner to (1, 1) at its upper right (u along +x, v along +y).
// With `firstHalf` the triangles of the bar's left half use that material
// instead (it comes first in the material list, so its mesh is drawn first).
inline Atomic* AddBarClump(ModelPreview& preview, const BarVertices& bar,
                           const std::vector<EngineVector>& positions,
                           const std::vector<EngineVector>& normals, bool textured = false,
                           Material* firstHalf = nullptr) {
    const auto n = static_cast<std::int32_t>(positions.size());
    const auto triangles = static_cast<std::int32_t>(bar.triangles.size() / 3);
    Geometry* geometry = CreateGeometry(
        n, triangles,
        kGeometryPositions | kGeometryNormals | kGeometryLight | (textured ? kGeometryTextured : 0u));
    if (!geometry) return nullptr;
    for (std::int32_t v = 0; v < n; ++v) {
        geometry->morphTargets[0].positions[v] = positions[static_cast<std::size_t>(v)];
        geometry->morphTargets[0].normals[v] = normals[static_cast<std::size_t>(v)];
        if (textured) {
            const EngineVector& p = bar.positions[static_cast<std::size_t>(v)];
            geometry->texCoords[0][v] = TexCoords{(p.x + 1.5f) / 3.0f, (p.y + 0.6f) / 1.2f};
        }
    }
    Material* material = CreateMaterial();
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::uint16_t* k = &bar.triangles[3 * static_cast<std::size_t>(t)];
        SetTriangleVertices(geometry, &geometry->triangles[t], k[0], k[1], k[2]);
        SetTriangleMaterial(geometry, &geometry->triangles[t],
                            firstHalf && t < triangles / 2 ? firstHalf : material);
    }
    ReleaseMaterial(material);
    ComputeMorphTargetBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    UnlockGeometry(geometry);
    Clump* clump = CreateClump();
    Atomic* atomic = CreateAtomic();
    EngineFrame* frame = FrameCreate();
    SetClumpFrame(clump, frame);
    SetAtomicGeometry(atomic, geometry, 0);
    DestroyGeometry(geometry);  // the atomic holds its own reference
    SetAtomicFrame(atomic, frame);
    AddAtomicToClump(clump, atomic);
    AddClumpToSceneWorld(preview.World(), clump);
    preview.Adopt(clump);
    return atomic;
}

// The bar's skin on the atomic's geometry.
inline bool SkinBar(Atomic* atomic, const BarVertices& bar) {
    SkinDefinition skin;
    skin.boneCount = 2;
    skin.maxWeightsPerVertex = 2;
    skin.boneIndices = bar.indices.data();
    skin.weights = bar.weights.data();
    return SetGeometrySkin(atomic->geometry, skin) != nullptr;
}

}  // namespace varnok::engine::testing
