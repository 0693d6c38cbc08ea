// Random meshes through every mesh builder and through the vertex split.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/random.h"
#include "engine3d/world/polygon_strips.h"
#include "tests/engine3d/world/world_plugin_fixture.h"

namespace varnok::engine {
namespace {

using testing::Triple;

// Holds one generated mesh; materialOf runs parallel to triangles and gives each one's position in
// the material vector.
struct RandomMesh {
    std::int32_t vertexCount = 0;
    std::vector<Triple> triangles;
    std::vector<int> materialOf;
};

// Triangles that often share an edge with an earlier one (turned the other
// way, as neighbours in a mesh are), else three random distinct vertices.
RandomMesh MakeRandomMesh(MinStdRandom& random, int materials) {
    RandomMesh mesh;
    // Gives 4 to 31 vertices and, below, 1 to 40 triangles, so vertices are often shared between
    // triangles and materials.
    mesh.vertexCount = 4 + static_cast<std::int32_t>(random.Next() % 28);
    const int count = 1 + static_cast<int>(random.Next() % 40);
    auto vertex = [&]() { return static_cast<std::uint16_t>(random.Next() % mesh.vertexCount); };
    while (static_cast<int>(mesh.triangles.size()) < count) {
        Triple t{};
        // Three draws in four try to extend an earlier triangle; the first triangle has none to
        // extend and is drawn freely.
        if (!mesh.triangles.empty() && random.Next() % 4 != 0) {
            const Triple& from = mesh.triangles[random.Next() % mesh.triangles.size()];
            const int k = static_cast<int>(random.Next() % 3);
            // Takes edge k of the earlier triangle backwards and adds a random vertex: for (a, b,
            // c) and k = 0 the new triangle is (b, a, new). The braces also fix the order of the
            // draws from left to right, which keeps a seed repeatable.
            t = {from[(k + 1) % 3], from[k], vertex()};
        } else {
            t = {vertex(), vertex(), vertex()};
        }
        // Drops triangles that use a vertex twice. The loop counts accepted triangles only, so the
        // mesh still reaches its full count.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        mesh.triangles.push_back(t);
        mesh.materialOf.push_back(static_cast<int>(random.Next() % materials));
    }
    return mesh;
}

// Adds two shared textures to the world fixture, so that different materials can use the same one.
class MeshPropertyTest : public testing::WorldPluginTest {
protected:
    void SetUp() override {
        WorldPluginTest::SetUp();
        textures_[0] = TextureCreate(nullptr);
        textures_[1] = TextureCreate(nullptr);
    }
    void TearDown() override {
        // The builder setting outlives a test, and its data points to options on the test's stack.
        // Resetting it here also covers a test that an assertion ended early.
        SetStripBuilder(nullptr, nullptr);
        for (EngineTexture* t : textures_) TextureDestroy(t);
    }
    // Materials with textures, alphas and list positions drawn at random.
    std::vector<Material*> MakeMaterials(MinStdRandom& random, int count) {
        std::vector<Material*> materials;
        for (int i = 0; i < count; ++i) {
            Material* m = CreateMaterial();
            // Values 0 and 1 pick a texture and 2 leaves the material without one.
            const std::uint32_t texture = random.Next() % 3;
            if (texture < 2) SetMaterialTexture(m, textures_[texture]);
            // About one material in three gets an alpha below 255 and so counts as transparent,
            // which the mesh order check relies on.
            if (random.Next() % 3 == 0) m->colour[3] = 128;
            materials.push_back(m);
        }
        return materials;
    }
    EngineTexture* textures_[2] = {};
};

// Fills a new geometry from the mesh; the caller destroys it. UnlockGeometry is left to the
// caller, who can set a strip builder first.
Geometry* Build(const RandomMesh& mesh, const std::vector<Material*>& materials, std::uint32_t format) {
    Geometry* g = CreateGeometry(mesh.vertexCount, static_cast<std::int32_t>(mesh.triangles.size()), format);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        SetTriangleVertices(g, &g->triangles[t], mesh.triangles[t][0], mesh.triangles[t][1],
                            mesh.triangles[t][2]);
        SetTriangleMaterial(g, &g->triangles[t], materials[mesh.materialOf[t]]);
    }
    return g;
}

TEST_F(MeshPropertyTest, EveryBuilderDrawsExactlyEachMaterialsTriangles) {
    MinStdRandom random(20261214);  // pinned seed
    // These options must stay alive for the whole loop, because the builder gets only a pointer to
    // them.
    TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    StripBuildOptions tunnelling{1, TunnelStrips, &tunnel};
    StripBuildOptions plain{1, nullptr, nullptr};
    struct Builder {
        const char* name;
        StripBuilder builder;
        void* data;
        std::uint32_t strip;
    };
    const Builder builders[] = {
        {"list", nullptr, nullptr, 0},
        {"default strips", nullptr, nullptr, kGeometryTriStrip},
        {"polygon strips", PolygonStripBuilder, &plain, kGeometryTriStrip},
        {"tunnelled polygon strips", PolygonStripBuilder, &tunnelling, kGeometryTriStrip}};
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        std::vector<Material*> materials = MakeMaterials(random, 1 + static_cast<int>(random.Next() % 4));
        const RandomMesh mesh = MakeRandomMesh(random, static_cast<int>(materials.size()));
        // Only materials that some triangle uses get an entry, so comparing meshCount with this
        // map's size also rules out meshes for unused materials.
        std::map<const Material*, std::vector<Triple>> expected;
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            expected[materials[mesh.materialOf[t]]].push_back(testing::Sorted(mesh.triangles[t]));
        }
        // Builders may emit triangles in any order, so both sides are compared sorted. Vectors
        // keep duplicates, so a triangle drawn twice or lost is noticed.
        for (auto& [material, triangles] : expected) std::sort(triangles.begin(), triangles.end());
        for (const Builder& b : builders) {
            SCOPED_TRACE(b.name);
            // The builder has to be set before UnlockGeometry, which makes the mesh that is read
            // below. Without a builder, the strip flag alone decides between a list and the
            // default strips.
            SetStripBuilder(b.builder, b.data);
            Geometry* g = Build(mesh, materials, kGeometryPositions | b.strip);
            ASSERT_EQ(UnlockGeometry(g), g);
            const MeshHeader* header = g->mesh;
            EXPECT_EQ(header->kindFlags, b.strip ? kMeshTriStrip : kMeshTriList);
            ASSERT_EQ(header->meshCount, expected.size());
            std::uint32_t total = 0;
            bool seenTransparent = false;
            std::map<const Material*, int> meshesOf;
            for (std::uint32_t m = 0; m < header->meshCount; ++m) {
                const Mesh& drawn = MeshHeaderMeshes(header)[m];
                ++meshesOf[drawn.material];
                total += drawn.indexCount;
                const bool transparent = MaterialIsTransparent(drawn.material);
                // Once a transparent mesh has been seen, each later one must be transparent too:
                // opaque, transparent, opaque fails at the third.
                EXPECT_FALSE(seenTransparent && !transparent)
                    << "opaque mesh " << m << " after a transparent one";
                seenTransparent = seenTransparent || transparent;
                // Has to stop the test here, because the lookup below would otherwise insert an
                // empty entry for an unknown material.
                ASSERT_TRUE(expected.count(drawn.material));
                EXPECT_EQ(testing::DecodeMesh(drawn, header->kindFlags), expected[drawn.material])
                    << "mesh " << m;
                for (std::uint16_t index : testing::MeshIndices(drawn)) ASSERT_LT(index, mesh.vertexCount);
            }
            EXPECT_EQ(total, header->totalIndices);
            // Together with the mesh count this gives exactly one mesh per used material.
            for (const auto& [material, count] : meshesOf) EXPECT_EQ(count, 1);
            DestroyGeometry(g);
        }
        SetStripBuilder(nullptr, nullptr);
        for (Material* m : materials) ReleaseMaterial(m);
    }
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(MeshPropertyTest, SplitCopyIsGroupedAndKeepsTrianglesAndVertexData) {
    MinStdRandom random(51);  // pinned seed
    const std::uint32_t format =
        kGeometryPositions | kGeometryNormals | kGeometryPrelit | kGeometryTextured2 | kGeometryTriStrip;
    TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    StripBuildOptions tunnelling{1, TunnelStrips, &tunnel};
    SetStripBuilder(PolygonStripBuilder, &tunnelling);  // as the sprite batch does
    int ungrouped = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::vector<Material*> materials = MakeMaterials(random, 1 + static_cast<int>(random.Next() % 4));
        const RandomMesh mesh = MakeRandomMesh(random, static_cast<int>(materials.size()));
        Geometry* g = Build(mesh, materials, format);
        // The return value 1 is the index of the new morph target, so the geometry now has two.
        ASSERT_EQ(GeometryAddMorphTarget(g), 1);
        // Every vertex datum tells its vertex and its kind.
        for (std::int32_t v = 0; v < g->vertexCount; ++v) {
            // Positions and normals carry the vertex number in x and the target in y. Texture
            // coordinates add 100 per set, and with at most 31 vertices the ranges 0 to 30 and 100
            // to 130 cannot be confused.
            for (int m = 0; m < 2; ++m) {
                g->morphTargets[m].positions[v] = EngineVector{float(v), float(m), float(v * 3)};
                g->morphTargets[m].normals[v] = EngineVector{float(-v), float(m), 1};
            }
            for (int s = 0; s < 2; ++s) g->texCoords[s][v] = TexCoords{float(v + 100 * s), float(s)};
            for (int k = 0; k < 4; ++k) g->preLitColours[4 * v + k] = static_cast<std::uint8_t>(v + k);
        }
        // Starts at neither 0 nor 1, so a result that was never written cannot pass for an answer.
        std::int32_t grouped = -1;
        ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(g, &grouped), g);
        ungrouped += grouped == 0 ? 1 : 0;
        Geometry* split = SplitGeometryVerticesByMaterial(g, nullptr);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(split, &grouped), split);
        EXPECT_EQ(grouped, 1);
        ASSERT_EQ(split->triangleCount, g->triangleCount);
        ASSERT_EQ(split->morphTargetCount, 2);
        EXPECT_EQ(split->texCoordSetCount, 2);
        EXPECT_EQ(split->formatFlags, g->formatFlags);
        // The split keeps the order of triangles and corners, so corner c of triangle t can be
        // compared directly. A vertex shared by two materials gets several new indices, yet each
        // copy must carry the old vertex's data: for old vertex 5, x is 5 and the second set's u
        // is 105.
        for (std::int32_t t = 0; t < g->triangleCount; ++t) {
            EXPECT_EQ(split->triangles[t].materialIndex, g->triangles[t].materialIndex);
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t nv = split->triangles[t].vertexIndex[c];
                const std::uint16_t ov = g->triangles[t].vertexIndex[c];
                ASSERT_LT(nv, split->vertexCount);
                for (int m = 0; m < 2; ++m) {
                    EXPECT_EQ(split->morphTargets[m].positions[nv].x, float(ov));
                    EXPECT_EQ(split->morphTargets[m].positions[nv].y, float(m));
                    EXPECT_EQ(split->morphTargets[m].normals[nv].x, float(-ov));
                }
                EXPECT_EQ(split->texCoords[1][nv].u, float(ov + 100));
                EXPECT_EQ(split->preLitColours[4 * nv + 3], static_cast<std::uint8_t>(ov + 3));
            }
        }
        // The split's mesh draws the same triangles, read through the vertex table.
        std::vector<Triple> drawn;
        for (std::uint32_t m = 0; m < split->mesh->meshCount; ++m) {
            for (Triple t : testing::DecodeMesh(MeshHeaderMeshes(split->mesh)[m], split->mesh->kindFlags)) {
                // Position x holds the original vertex number, which turns the split's indices
                // back into those of the source mesh. The triangle is a copy, so it can be changed
                // in place.
                for (auto& v : t) v = static_cast<std::uint16_t>(split->morphTargets[0].positions[v].x);
                drawn.push_back(testing::Sorted(t));
            }
        }
        std::vector<Triple> original;
        // Materials are ignored here; the comparison covers the triangles of all meshes together,
        // duplicates included.
        for (const Triple& t : mesh.triangles) original.push_back(testing::Sorted(t));
        std::sort(drawn.begin(), drawn.end());
        std::sort(original.begin(), original.end());
        EXPECT_EQ(drawn, original);
        DestroyGeometry(split);
        DestroyGeometry(g);
        for (Material* m : materials) ReleaseMaterial(m);
    }
    // A geometry that is already grouped would hardly test the split, so more than 10 of the 100
    // rounds must start ungrouped.
    EXPECT_GT(ungrouped, 10);  // the draw makes shared vertices often enough to matter
    EXPECT_EQ(LiveMaterials(), 0);
}

}  // namespace
}  // namespace varnok::engine
