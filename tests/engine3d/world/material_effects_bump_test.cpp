// The bump pass's shifted coordinates: tangents from the first triangle of
// each vertex, the light direction's components along them, and the zero
// vectors that must shift nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/world/material_effects_bump_pass.h"
#include "engine3d/world/mesh.h"

namespace varnok::engine {
namespace {

struct Fixture {
    std::vector<EngineVector> positions;
    std::vector<EngineVector> normals;
    std::vector<TexCoords> uv;
    std::vector<std::uint16_t> indices;
    std::vector<EngineVector> tangents;  // declared tangents; empty: derived from the triangles
    std::vector<BumpVertex> Build(const Vec3f& light, float c, bool strip = false) {
        Mesh mesh{indices.data(), static_cast<std::uint32_t>(indices.size()), nullptr};
        const BumpSource source{
            static_cast<std::int32_t>(positions.size()), positions.data(), normals.data(), nullptr, uv.data(),
            tangents.empty() ? nullptr : tangents.data()};
        std::vector<BumpVertex> out;
        EXPECT_TRUE(BuildBumpVertices(source, mesh, strip, light, c, &out));
        return out;
    }
};

// A right triangle in z = 0 facing -z: u along x, v along y.
Fixture RightTriangle() {
    return Fixture{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                   {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
                   {{0, 0}, {1, 0}, {0, 1}},
                   {0, 1, 2},
                   {}};
}

TEST(MaterialEffectsBump, CoordinatesShiftAgainstTheLightDirectionAlongTangentAndBinormal) {
    Fixture f = RightTriangle();
    // Vertex 0: tangent (1, 0, 0), binormal tangent x normal = (0, 1, 0);
    // light (3, 4, 0) gives d = (0.6, 0.8, 0); c = 0.5 shifts by (-0.3, -0.4).
    const std::vector<BumpVertex> v = f.Build(Vec3f{3, 4, 0}, 0.5f);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].uv1[0], -0.3f);
    EXPECT_FLOAT_EQ(v[0].uv1[1], -0.4f);
    EXPECT_EQ(v[0].uv0[0], 0.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu) << "no colours: opaque white";
    EXPECT_EQ(v[1].position[0], 1.0f);
    EXPECT_EQ(v[2].normal[2], -1.0f);
}

TEST(MaterialEffectsBump, ZeroVectorsShiftNothingInsteadOfGivingNan) {
    struct Case {
        const char* name;
        Fixture fixture;
        Vec3f light;
    };
    Fixture degenerate = RightTriangle();
    degenerate.uv = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};  // every dv 0: no tangent
    const Case cases[] = {{"light_at_the_vertex", RightTriangle(), Vec3f{0, 0, 0}},
                          {"degenerate_tangent", degenerate, Vec3f{3, 4, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = c.fixture;
        const std::vector<BumpVertex> v = f.Build(c.light, 0.5f);
        ASSERT_FALSE(v.empty());
        EXPECT_TRUE(std::isfinite(v[0].uv1[0]) && std::isfinite(v[0].uv1[1]));
        EXPECT_EQ(v[0].uv1[0], v[0].uv0[0]);
        EXPECT_EQ(v[0].uv1[1], v[0].uv0[1]);
    }
}

TEST(MaterialEffectsBump, StripVerticesTakeTheirCornersFromTheStripOrder) {
    // Strip 0 1 2 3: vertex 2's corners are 0 and 1, vertex 3 (odd) takes 2 then 1.
    Fixture f{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
              {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
              {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
              {0, 1, 2, 3},
              {}};
    const std::vector<BumpVertex> v = f.Build(Vec3f{10, 1, 0}, 1.0f, true);
    for (const BumpVertex& b : v) {
        EXPECT_TRUE(std::isfinite(b.uv1[0]) && std::isfinite(b.uv1[1]));
    }
    // Vertex 2 at (0, 1): A = P0 (dA = -1), B = P1 (dB = -1): T' = normalize(-(P0 - P2) + (P1 - P2)) = (1, 0,
    // 0), d = normalize((10, 0, 0)) = (1, 0, 0): u shifts by -1, v by 0.
    EXPECT_FLOAT_EQ(v[2].uv1[0], -1.0f);
    EXPECT_FLOAT_EQ(v[2].uv1[1], 1.0f);
}

// Declared tangents replace the derived ones and shift the other way:
// uv1 = (u + c (d . T), v + c (d . (T x N))). At vertex 0 of the right
// triangle, T = (0, 1, 0) and N = (0, 0, -1) give T x N = (-1, 0, 0); the
// light (3, 4, 0) gives d = (0.6, 0.8, 0); c = 0.5: (0 + 0.4, 0 - 0.3).
TEST(MaterialEffectsBump, DeclaredTangentsReplaceTheDerivedOnes) {
    Fixture f = RightTriangle();
    f.tangents = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    const std::vector<BumpVertex> v = f.Build(Vec3f{3, 4, 0}, 0.5f);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].uv1[0], 0.4f);
    EXPECT_FLOAT_EQ(v[0].uv1[1], -0.3f);
    // A zero tangent, or a light at the vertex, shifts nothing.
    f.tangents = {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    const std::vector<BumpVertex> w = f.Build(Vec3f{1, 0, 0}, 0.5f);
    EXPECT_EQ(w[0].uv1[0], 0.0f);
    EXPECT_EQ(w[0].uv1[1], 0.0f);
    EXPECT_EQ(w[1].uv1[0], 1.0f) << "the light sits on vertex 1";
    EXPECT_EQ(w[1].uv1[1], 0.0f);
}

}  // namespace
}  // namespace varnok::engine
