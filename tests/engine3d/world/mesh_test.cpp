/*
 * Checks how unlocking a geometry turns its triangles and material list into a mesh header: which
 * meshes come out, in what order, and with which indices. A test sets up a geometry, calls
 * UnlockGeometry, reads the result through g->mesh and destroys what it made. The format flags
 * choose between triangle lists and strips, and SetStripBuilder swaps the strip algorithm for
 * later unlocks, so that setting is shared state which has to be cleared again. The last tests
 * skip the unlock and work directly on the polygon graph and the strip cost that the polygon
 * builder is given.
 */
#include "engine3d/world/mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine3d/core/raster.h"
#include "engine3d/world/polygon_strips.h"
#include "tests/engine3d/world/world_plugin_fixture.h"

namespace varnok::engine {
namespace {

using testing::CountingMemory;
using testing::MeshIndices;
using testing::TakeError;
using Indices = std::vector<std::uint16_t>;

// Holds the shared set-up for these tests. Tests that register a strip builder pass it a pointer
// to options on their own stack, so the registration must not reach the next test.
class MeshTest : public testing::WorldPluginTest {
protected:
    // A geometry of `vertices` vertices with the given triangles and their
    // materials (indices into `materials`).
    Geometry* Make(std::int32_t vertices, const std::vector<testing::Triple>& triangles,
                   const std::vector<Material*>& materials, const std::vector<int>& materialOf,
                   std::uint32_t format) {
        Geometry* g = CreateGeometry(vertices, static_cast<std::int32_t>(triangles.size()), format);
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            SetTriangleVertices(g, &g->triangles[t], triangles[t][0], triangles[t][1], triangles[t][2]);
            // An empty materialOf gives every triangle materials[0], so single-material tests can
            // pass {}. Otherwise it needs one entry per triangle, because it is indexed by t.
            SetTriangleMaterial(g, &g->triangles[t], materials[materialOf.empty() ? 0 : materialOf[t]]);
        }
        return g;
    }
    // Runs even when an ASSERT has left the test early, so the builder and its pointer to dead
    // options are dropped in that case too.
    void TearDown() override { SetStripBuilder(nullptr, nullptr); }
};

TEST_F(MeshTest, GeometryWithoutTrianglesGetsTheSharedEmptyHeader) {
    Geometry* g = CreateGeometry(4, 0, kGeometryPositions | kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    EXPECT_EQ(g->mesh, SharedEmptyMeshHeader());
    const MeshHeader* empty = SharedEmptyMeshHeader();
    EXPECT_EQ(empty->kindFlags, 0u);
    EXPECT_EQ(empty->meshCount, 0);
    EXPECT_EQ(empty->serial, 0);
    EXPECT_EQ(empty->totalIndices, 0u);
    const std::set<void*> before = LiveBlocks();
    EXPECT_EQ(DestroyMeshHeader(g->mesh), 1);  // frees nothing
    EXPECT_EQ(CountingMemory::live, before);
    // The header has already been passed to DestroyMeshHeader above, so the geometry lets go of it
    // before being destroyed itself.
    g->mesh = nullptr;
    DestroyGeometry(g);
}

TEST_F(MeshTest, TwoTrianglesMakeTheStripThreeTwoOneZero) {
    // The second triangle heads bucket 1, its rotation is 2 and the walk across
    // its edge (2, 1) adds vertex 0.
    Material* m = CreateMaterial();
    Geometry* g = Make(4, {{0, 1, 2}, {2, 1, 3}}, {m}, {}, kGeometryPositions | kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_EQ(g->mesh->meshCount, 1);
    EXPECT_EQ(g->mesh->kindFlags, kMeshTriStrip);
    // {2, 1, 3} rotated by 2 reads 3, 2, 1, and vertex 0 then closes the other triangle. Winding
    // survives: the second window 2, 1, 0 has odd parity, so it is read as 1, 2, 0, which is {0,
    // 1, 2} rotated.
    EXPECT_EQ(MeshIndices(MeshHeaderMeshes(g->mesh)[0]), (Indices{3, 2, 1, 0}));
    EXPECT_EQ(g->mesh->totalIndices, 4u);
    DestroyGeometry(g);
    ReleaseMaterial(m);
}

TEST_F(MeshTest, OpaqueMaterialsWithOneTextureAreOrderedByMaterialIndex) {
    EngineTexture* texture = TextureCreate(nullptr);
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    // Sharing one texture keeps the texture from deciding the order, which leaves the position in
    // the material list as the tie-break.
    SetMaterialTexture(a, texture);
    SetMaterialTexture(b, texture);
    // b's triangle comes first, but a holds list index 0 once both are set.
    Geometry* g = CreateGeometry(6, 2, kGeometryPositions);
    SetTriangleVertices(g, &g->triangles[0], 3, 4, 5);
    SetTriangleVertices(g, &g->triangles[1], 0, 1, 2);
    SetTriangleMaterial(g, &g->triangles[1], a);
    SetTriangleMaterial(g, &g->triangles[0], b);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_EQ(g->mesh->meshCount, 2);
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].material, a);
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[1].material, b);
    EXPECT_EQ(MeshIndices(MeshHeaderMeshes(g->mesh)[0]), (Indices{0, 1, 2}));
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    TextureDestroy(texture);
}

TEST_F(MeshTest, TransparentMaterialsComeAfterEveryOpaqueOne) {
    EngineTexture* texture = TextureCreate(nullptr);
    Material* glass = CreateMaterial();
    // The alpha of 200 is the only thing that can push glass to the end: it is created first, owns
    // the first triangle and, like stone, has no texture.
    glass->colour[3] = 200;
    Material* wood = CreateMaterial();
    SetMaterialTexture(wood, texture);  // a later texture and raster rank
    Material* stone = CreateMaterial();
    // Pass 0 builds triangle lists, pass 1 uses the default strip builder and pass 2 the polygon
    // builder. All three must give the same material order.
    for (std::uint32_t builder = 0; builder < 3; ++builder) {
        SCOPED_TRACE(builder);
        StripBuildOptions options{1, nullptr, nullptr};
        if (builder == 2) SetStripBuilder(PolygonStripBuilder, &options);
        Geometry* g = Make(9, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {glass, wood, stone}, {0, 1, 2},
                           kGeometryPositions | (builder ? kGeometryTriStrip : 0));
        ASSERT_EQ(UnlockGeometry(g), g);
        ASSERT_EQ(g->mesh->meshCount, 3);
        EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].material, stone);  // raster rank 0 (none)
        EXPECT_EQ(MeshHeaderMeshes(g->mesh)[1].material, wood);
        EXPECT_EQ(MeshHeaderMeshes(g->mesh)[2].material, glass);
        DestroyGeometry(g);
        // The options die with this pass of the loop, so the builder that points to them is
        // cleared first.
        SetStripBuilder(nullptr, nullptr);
    }
    ReleaseMaterial(glass);
    ReleaseMaterial(wood);
    ReleaseMaterial(stone);
    TextureDestroy(texture);
}

TEST_F(MeshTest, ListReorderSeparatesTrianglesSharingAVertex) {
    Material* m = CreateMaterial();
    Geometry* g = Make(8, {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}}, {m}, {}, kGeometryPositions);
    ASSERT_EQ(UnlockGeometry(g), g);
    EXPECT_EQ(g->mesh->kindFlags, kMeshTriList);
    // {2, 3, 4} shares vertex 2 with the triangle before it, so {5, 6, 7} is moved between them.
    // No index is added or lost: three triangles still make 9.
    EXPECT_EQ(MeshIndices(MeshHeaderMeshes(g->mesh)[0]), (Indices{0, 1, 2, 5, 6, 7, 2, 3, 4}));
    EXPECT_EQ(g->mesh->totalIndices, 9u);
    DestroyGeometry(g);
    ReleaseMaterial(m);
}

TEST_F(MeshTest, MaterialHeldTwiceInTheListMakesOneMesh) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    Geometry* g = CreateGeometry(9, 3, kGeometryPositions);
    MaterialListAppend(&g->materialList, a);
    MaterialListAppend(&g->materialList, b);
    MaterialListAppend(&g->materialList, a);
    const std::int16_t index[3] = {0, 1, 2};
    for (int t = 0; t < 3; ++t) {
        SetTriangleVertices(g, &g->triangles[t], 3 * t, 3 * t + 1, 3 * t + 2);
        // The index is written directly so that triangle 2 names the second entry for a, entry 2,
        // and not entry 0.
        g->triangles[t].materialIndex = index[t];
    }
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_EQ(g->mesh->meshCount, 2);
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].material, a);
    // Triangles 0 and 2 reach a through different list entries, yet their indices land in one
    // mesh. Triangle 1, with vertices 3 to 5, is left for b.
    EXPECT_EQ(MeshIndices(MeshHeaderMeshes(g->mesh)[0]), (Indices{0, 1, 2, 6, 7, 8}));
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
}

TEST_F(MeshTest, SerialsCountFromOneAndPrimitiveTypesFollowTheTable) {
    Material* m = CreateMaterial();
    Geometry* g = Make(3, {{0, 1, 2}}, {m}, {}, 0);
    ASSERT_EQ(UnlockGeometry(g), g);
    EXPECT_EQ(g->mesh->serial, 1);
    // Locking the triangles makes the next unlock build a new mesh header, which takes the next
    // serial.
    LockGeometry(g, kGeometryLockTriangles);
    UnlockGeometry(g);
    EXPECT_EQ(g->mesh->serial, 2);
    DestroyGeometry(g);
    ReleaseMaterial(m);
    const std::pair<std::uint32_t, std::int32_t> table[] = {{0, 3},  {1, 4}, {2, 5},  {4, 1}, {8, 2},
                                                            {16, 6}, {3, 0}, {31, 0}, {32, 0}};
    // Only 0 and the single bits 1 to 16 have a primitive type. Combined bits such as 3 or 31, and
    // the unlisted bit 32, give 0.
    for (const auto& [kind, primitive] : table) EXPECT_EQ(MeshPrimitiveType(kind), primitive) << kind;
}

TEST_F(MeshTest, ForEachMeshStopsAtZero) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    Geometry* g = Make(6, {{0, 1, 2}, {3, 4, 5}}, {a, b}, {0, 1}, 0);
    ASSERT_EQ(UnlockGeometry(g), g);
    int calls = 0;
    // The callback returns 0 on its first call, since the counter is then 1 and not 2, so the
    // second mesh is not visited.
    ForEachMesh(
        g->mesh, [](Mesh*, MeshHeader*, void* data) { return ++*static_cast<int*>(data) == 2 ? 1 : 0; },
        &calls);
    EXPECT_EQ(calls, 1);
    calls = 0;
    // Here the callback returns 1 and then 2, both non-zero, so the walk reaches both meshes.
    ForEachMesh(
        g->mesh, [](Mesh*, MeshHeader*, void* data) { return ++*static_cast<int*>(data); }, &calls);
    EXPECT_EQ(calls, 2);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
}

TEST_F(MeshTest, BuildMeshGrowsByOneRecord) {
    BuildMesh* mesh = CreateBuildMesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->capacity, 0u);
    Material* m = CreateMaterial();
    ASSERT_EQ(AddBuildTriangle(mesh, m, 0, 1, 2, 0, 0, 0, 0), mesh);
    ASSERT_EQ(AddBuildTriangle(mesh, m, 1, 2, 3, 0, 0, 0, 0), mesh);
    EXPECT_EQ(mesh->capacity, 2u);
    EXPECT_EQ(mesh->triangles[1].vertexIndex[2], 3);
    // failAfter is the number of allocations still allowed: 0 refuses the very next one and -1
    // lifts the limit. The array is full at 2 of 2, so a third triangle has to allocate.
    CountingMemory::failAfter = 0;
    EXPECT_EQ(AddBuildTriangle(mesh, m, 1, 2, 3, 0, 0, 0, 0), nullptr);
    CountingMemory::failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    // A failed growth leaves the build mesh usable, still holding its two triangles, and the
    // caller still has to destroy it.
    EXPECT_EQ(mesh->count, 2u);
    DestroyBuildMesh(mesh);
    ReleaseMaterial(m);
}

TEST_F(MeshTest, BuildersOutOfMemoryFailAndLeaveNothing) {
    Material* m = CreateMaterial();
    StripBuildOptions plain{1, nullptr, nullptr};
    TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    StripBuildOptions tunnelling{1, TunnelStrips, &tunnel};
    // One way of building meshes. A null builder means the default one, and a format without the
    // strip flag gives a triangle list.
    struct Setting {
        StripBuilder builder;
        void* data;
        std::uint32_t format;
    };
    const Setting settings[] = {{nullptr, nullptr, 0},
                                {nullptr, nullptr, kGeometryTriStrip},
                                {PolygonStripBuilder, &plain, kGeometryTriStrip},
                                {PolygonStripBuilder, &tunnelling, kGeometryTriStrip}};
    for (const Setting& s : settings) {
        SetStripBuilder(s.builder, s.data);
        // Every allocation of an unlock fails in turn, until one succeeds.
        int failures = 0;
        bool succeeded = false;
        // The bound of 40 only ends the loop if no unlock ever succeeds; the check after the loop
        // then fails.
        for (int allowed = 0; allowed < 40 && !succeeded; ++allowed) {
            SCOPED_TRACE(allowed);
            Geometry* g = Make(6, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}, {m}, {}, s.format);
            // Taken after Make, so that only blocks allocated by the unlock count as left behind.
            const std::set<void*> before = LiveBlocks();
            CountingMemory::failAfter = allowed;
            Geometry* result = UnlockGeometry(g);
            // The limit is lifted at once, because the next pass needs its allocations in Make to
            // succeed.
            CountingMemory::failAfter = -1;
            if (!result) {
                ++failures;
                EXPECT_EQ(TakeError().code, kErrOutOfMemory);
                EXPECT_EQ(g->mesh, nullptr);
                EXPECT_EQ(NewBlocksSince(before), 0u);
            }
            succeeded = result != nullptr;
            DestroyGeometry(g);
        }
        EXPECT_TRUE(succeeded);
        EXPECT_GE(failures, 2);  // the build mesh and at least the header
    }
    ReleaseMaterial(m);
}

TEST_F(MeshTest, PolygonBuilderGivesOneTriangleItsThreeVertices) {
    Material* m = CreateMaterial();
    TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    StripBuildOptions options{1, TunnelStrips, &tunnel};
    SetStripBuilder(PolygonStripBuilder, &options);
    Geometry* g = Make(10, {{4, 7, 9}}, {m}, {}, kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    EXPECT_EQ(MeshIndices(MeshHeaderMeshes(g->mesh)[0]), (Indices{4, 7, 9}));
    // The polygon builder leaves the serial at 0, unlike the default builder, which counts from 1.
    EXPECT_EQ(g->mesh->serial, 0);
    DestroyGeometry(g);
    ReleaseMaterial(m);
}

TEST_F(MeshTest, TwoTrianglesSharingAnEdgeBecomeOneStripOfFour) {
    Material* m = CreateMaterial();
    TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    StripBuildOptions options{1, TunnelStrips, &tunnel};
    SetStripBuilder(PolygonStripBuilder, &options);
    Geometry* g = Make(4, {{0, 1, 2}, {2, 1, 3}}, {m}, {}, kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    const Indices strip = MeshIndices(MeshHeaderMeshes(g->mesh)[0]);
    ASSERT_EQ(strip.size(), 4u);
    // The strip may start at either end, so the decoded triangles are compared instead of the raw
    // indices. {2, 1, 3} is expected as {1, 2, 3}, so this looks at the vertices and not at the
    // winding.
    EXPECT_EQ(testing::DecodeMesh(MeshHeaderMeshes(g->mesh)[0], kMeshTriStrip),
              (std::vector<testing::Triple>{{0, 1, 2}, {1, 2, 3}}));
    DestroyGeometry(g);
    // Without the improvement each triangle stays a strip of its own, joined.
    options.improve = nullptr;
    // The builder was registered with a pointer to options, so the changed field takes effect
    // without another SetStripBuilder call.
    g = Make(4, {{0, 1, 2}, {2, 1, 3}}, {m}, {}, kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    // Two separate strips already need 3 + 3 indices, against 4 when the shared edge is used.
    EXPECT_GT(MeshHeaderMeshes(g->mesh)[0].indexCount, 4u);
    DestroyGeometry(g);
    ReleaseMaterial(m);
}

TEST_F(MeshTest, DegenerateTrianglesOnlyGiveTheSharedEmptyHeader) {
    Material* m = CreateMaterial();
    StripBuildOptions options{1, nullptr, nullptr};
    SetStripBuilder(PolygonStripBuilder, &options);
    Geometry* g = Make(4, {{0, 0, 1}, {2, 3, 3}, {1, 2, 1}}, {m}, {}, kGeometryTriStrip);
    ASSERT_EQ(UnlockGeometry(g), g);
    // Each triangle names one vertex twice and is dropped, which leaves no mesh at all, just as
    // for a geometry without triangles.
    EXPECT_EQ(g->mesh, SharedEmptyMeshHeader());
    DestroyGeometry(g);
    ReleaseMaterial(m);
}

// A graph of the given triangles with the strip flag set on every edge that
// joins two of them (they form one strip in triangle order).
struct StripGraph {
    explicit StripGraph(const std::vector<testing::Triple>& triangles) {
        for (const auto& t : triangles)
            records.push_back(BuildTriangle{{t[0], t[1], t[2]}, nullptr, 0, 0, 0, 0});
        // Addresses are taken only once records has stopped growing, since push_back may move its
        // elements.
        for (const BuildTriangle& r : records) pointers.push_back(&r);
        graph = BuildPolygonGraph(pointers.data(), static_cast<std::int32_t>(pointers.size()));
        // An edge with no second polygon b is a border of the surface and cannot carry a strip
        // across.
        for (StripEdge* e = graph->edges; e; e = e->next) e->strip = e->b ? 1 : 0;
    }
    ~StripGraph() { DestroyPolygonGraph(graph); }
    // Polygons are numbered in triangle order.
    StripPolygon* polygon(int i) { return &graph->polygonArray[i]; }
    std::vector<BuildTriangle> records;
    std::vector<const BuildTriangle*> pointers;
    PolygonGraph* graph = nullptr;
};

TEST_F(MeshTest, StripCostsOfThreePolygonsAndOfAFan) {
    StripGraph three({{0, 1, 2}, {1, 2, 3}, {2, 3, 4}});
    EXPECT_EQ(StripCost(three.polygon(0), 7, nullptr), 40000);
    EXPECT_EQ(three.polygon(2)->mark, 7u);  // the walk marks the strip
    // Four triangles around vertex 0: one window needs a swap.
    StripGraph fan({{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}});
    // The indices 1, 2, 0, 3, 4 cover the first three triangles, but adding 5 would give {3, 4,
    // 5}. Vertex 0 has to be repeated to reach {0, 4, 5}, and that swap raises the cost above the
    // 40000 of a swap-free strip.
    EXPECT_GE(StripCost(fan.polygon(0), 8, nullptr), 50000);
    // A zig-zag of five needs no swap: the count b stays 0, so 40000.
    StripGraph zigzag({{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}});
    EXPECT_EQ(StripCost(zigzag.polygon(0), 9, nullptr), 40000);
}

TEST_F(MeshTest, GraphJoinsOnlyPolygonsSharingExactlyTwoVertices) {
    // The same triangle twice is not joined to itself; an edge joins at most two.
    StripGraph graph({{0, 1, 2}, {2, 1, 0}, {1, 3, 2}});
    int joined = 0;
    for (StripEdge* e = graph.graph->edges; e; e = e->next) joined += e->b ? 1 : 0;
    // The first two triangles share three vertices, so they are not neighbours. {1, 3, 2} shares
    // the edge 1-2 with both, but that edge has room for only one partner, hence one join.
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(graph.graph->polygonCount, 3);
}

}  // namespace
}  // namespace varnok::engine
