#pragma once
// The processor side of the bump-map pass: the light point in the object's
// space and the vertices whose second coordinates are shifted towards it.
// Internal to the material-effects renderer.

#include <cstdint>
#include <vector>

#include "engine3d/world/geometry.h"

namespace varnok::engine {

struct EngineFrame;
struct EngineMatrix;
struct Mesh;

struct Vec3f {
    float x, y, z;
};

// The pass's vertex (44 bytes): position, normal, colour 0xAARRGGBB, two coordinate sets.
struct BumpVertex {
    float position[3];
    float normal[3];
    std::uint32_t colour;
    float uv0[2];
    float uv1[2];
};
static_assert(sizeof(BumpVertex) == 44, "the bump vertex is 44 bytes");

struct BumpSource {
    std::int32_t vertexCount;
    const EngineVector* positions;
    const EngineVector* normals;  // null: zero normals
    const std::uint8_t* colours;  // RGBA per vertex; null: opaque white
    const TexCoords* texCoords;   // null: no shift
    // Per-vertex tangents carried by the object's vertex declaration, or
    // null: tangents are then derived from the triangles.
    const EngineVector* tangents = nullptr;
};

// The light frame's light point in the object's space (the current camera's
// frame without a light frame): a directional or spot light attached to it
// gives a point along its beam, anything else the frame's position.
Vec3f BumpLightPoint(EngineFrame* lightFrame, const EngineMatrix& objectToWorld);

// Every vertex of the source, uv1 = uv0 shifted by c times the light
// direction's components along the tangent and binormal: with declared
// tangents T, uv1 = (u + c (d . T), v + c (d . (T x N))); otherwise each
// vertex derives T' from the first triangle of the mesh naming it and
// uv1 = (u - c (d . T'), v - c (d . (T' x N))). A light at the vertex or a
// degenerate triangle shifts nothing. False without vertices.
bool BuildBumpVertices(const BumpSource& source, const Mesh& mesh, bool strip, const Vec3f& light, float c,
                       std::vector<BumpVertex>* out);

}  // namespace varnok::engine
