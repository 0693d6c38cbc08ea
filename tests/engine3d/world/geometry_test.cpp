/*
 * Checks that geometry objects stay consistent while they are created, filled, shared, split by
 * material, written and read back. In memory the path runs from CreateGeometry, which picks its
 * arrays by the format flags, through setting triangle vertices and materials, to UnlockGeometry,
 * which builds the mesh, and DestroyGeometry, which gives up one reference. For files, a
 * GeometryFile describes a chunk, Body turns it into bytes, with false counts where a test wants
 * them, and Read feeds them to the stream reader. Allocation failures are switched on through a
 * shared counter that has to be set back to -1 afterwards. Comparing live blocks and materials
 * shows whether anything was left behind.
 */
#include "engine3d/world/geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine3d/world/world_plugin_fixture.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendEmptyExtension;
using testing::AppendFloat;
using testing::AppendHeader;
using testing::Bytes;
using testing::CountingMemory;
using testing::MemoryReader;
using testing::TakeError;

// Adds only the suite name. The error, block and material bookkeeping that the tests call comes
// from the base fixture or the testing helpers.
class GeometryTest : public testing::WorldPluginTest {};

TEST_F(GeometryTest, EmptyGeometryHasOneMorphTargetAndNoArrays) {
    Geometry* g = CreateGeometry(0, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->header.type, kGeometryObjectType);
    EXPECT_EQ(g->referenceCount, 1);
    EXPECT_EQ(g->morphTargetCount, 1);
    EXPECT_EQ(g->triangles, nullptr);
    EXPECT_EQ(g->preLitColours, nullptr);
    for (TexCoords* set : g->texCoords) EXPECT_EQ(set, nullptr);
    EXPECT_EQ(g->morphTargets[0].owner, g);
    EXPECT_EQ(g->morphTargets[0].positions, nullptr);
    EXPECT_EQ(g->materialList.count, 0);
    EXPECT_EQ(g->mesh, nullptr);
    // Starts with ones so that the zeros checked below must have been written by the call.
    EngineSphere sphere{1, 1, 1, 1};
    ComputeMorphTargetBoundingSphere(&g->morphTargets[0], &sphere);
    EXPECT_EQ(sphere.radius, 0.0f);  // no vertices: a zero sphere
    EXPECT_EQ(sphere.x, 0.0f);
    DestroyGeometry(g);
}

// The number of coordinate sets comes from bits 16 to 23; with nothing there, bit 7 means two sets
// and bit 2 means one. The stored flags are then normalised: more than one set is kept as 0x80, a
// single one as 0x04. For example 0x84 asks for both, yields two sets and is stored as 0x80.
TEST_F(GeometryTest, FormatFlagsAndCoordinateSets) {
    struct Case {
        std::uint32_t format;
        std::int32_t sets;
        std::uint32_t stored;
    };
    const Case cases[] = {
        {0x00030000, 3, 0x80},                               // bits 16-23 = 3: three sets, stored as 0x80
        {0x00000084, 2, 0x80},                               // bit 7 wins over bit 2
        {0x00000004, 1, 0x04},       {0x0000007F, 1, 0x7F},  // bits 0, 1, 3-6 kept, 0x04 for one set
        {0x0F000002, 0, 0x0F000002},                         // bits 24-27 kept
        {0xF0000100, 0, 0x00000000},                         // bits 8 and 28-31 dropped
        {0x00080000, 8, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Geometry* g = CreateGeometry(3, 1, c.format);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->texCoordSetCount, c.sets);
        EXPECT_EQ(g->formatFlags, c.stored);
        // Runs over all the pointers and not just the used ones, so those past the set count are
        // checked to be null. Native geometry has no arrays even for the sets it counts.
        for (std::int32_t s = 0; s < kGeometryMaxTexCoordSets; ++s) {
            const bool native = (c.format & kGeometryNative) != 0;
            EXPECT_EQ(g->texCoords[s] != nullptr, s < c.sets && !native) << s;
        }
        DestroyGeometry(g);
    }
}

TEST_F(GeometryTest, RefusedCreations) {
    // more_than_eight_sets: only eight coordinate-set pointers exist.
    EXPECT_EQ(CreateGeometry(3, 1, 0x00090000), nullptr);
    EXPECT_EQ(CreateGeometry(-1, 0, 0), nullptr);
    EXPECT_EQ(CreateGeometry(0, -1, 0), nullptr);
    // Discards errors left by the refusals above, so the one read next belongs to the vertex count
    // of 65536.
    TakeError();
    EXPECT_EQ(CreateGeometry(65536, 0, 0), nullptr);
    const EngineError e = TakeError();
    EXPECT_EQ(e.pluginId, kWorldPluginId);
    EXPECT_EQ(e.code, 6);
    Geometry* largest = CreateGeometry(65535, 0, kGeometryPositions);
    ASSERT_NE(largest, nullptr);
    // Touches the last of the 65535 vertices, to show that the array really reaches that far.
    largest->morphTargets[0].positions[65534] = EngineVector{1, 2, 3};
    DestroyGeometry(largest);
}

TEST_F(GeometryTest, ArraysAreSeparateAndTrianglesStartWithoutMaterial) {
    Geometry* g =
        CreateGeometry(3, 2, kGeometryPrelit | kGeometryTextured2 | kGeometryNormals | kGeometryPositions);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->preLitColours, nullptr);
    ASSERT_NE(g->texCoords[1], nullptr);
    ASSERT_NE(g->morphTargets[0].normals, nullptr);
    // A triangle starts with material index -1, meaning none, until SetTriangleMaterial gives it
    // one.
    for (const GeometryTriangle& t : std::vector<GeometryTriangle>(g->triangles, g->triangles + 2)) {
        EXPECT_EQ(t.materialIndex, -1);
    }
    // Every array takes its own bytes (a sanitizer build sees any overlap).
    std::memset(g->preLitColours, 1, 12);
    for (int s = 0; s < 2; ++s) {
        for (int v = 0; v < 3; ++v) g->texCoords[s][v] = TexCoords{float(s), float(v)};
    }
    for (int v = 0; v < 3; ++v) {
        g->morphTargets[0].positions[v] = EngineVector{float(v), 0, 0};
        g->morphTargets[0].normals[v] = EngineVector{0, float(v), 0};
    }
    // Checked only after all the other arrays have been filled: a neighbour that overlapped this
    // one would have changed its last byte.
    EXPECT_EQ(g->preLitColours[11], 1);
    EXPECT_EQ(g->texCoords[0][2].v, 2.0f);
    EXPECT_EQ(g->texCoords[1][0].u, 1.0f);
    EXPECT_EQ(g->morphTargets[0].positions[2].x, 2.0f);
    DestroyGeometry(g);
}

TEST_F(GeometryTest, AddedMorphTargetsKeepTheEarlierData) {
    Geometry* g = CreateGeometry(2, 0, kGeometryPositions | kGeometryNormals);
    ASSERT_NE(g, nullptr);
    g->morphTargets[0].positions[1] = EngineVector{5, 6, 7};
    g->morphTargets[0].normals[1] = EngineVector{0, 0, 1};
    // The answer is the index of the first target added: two more after target 0 give 1, and the
    // next single one gives 3.
    EXPECT_EQ(GeometryAddMorphTargets(g, 2), 1);
    EXPECT_EQ(GeometryAddMorphTarget(g), 3);
    ASSERT_EQ(g->morphTargetCount, 4);
    // Read through the geometry again and not through a saved pointer, since adding targets may
    // move the table.
    EXPECT_EQ(g->morphTargets[0].positions[1].y, 6.0f);
    EXPECT_EQ(g->morphTargets[0].normals[1].z, 1.0f);
    for (int m = 1; m < 4; ++m) {
        EXPECT_EQ(g->morphTargets[m].owner, g);
        // New targets start with zeroed positions and an empty sphere, and have position arrays of
        // their own.
        EXPECT_EQ(g->morphTargets[m].positions[1].x, 0.0f);
        EXPECT_EQ(g->morphTargets[m].boundingSphere.radius, 0.0f);
        EXPECT_NE(g->morphTargets[m].positions, g->morphTargets[m - 1].positions);
    }
    // Makes the very next allocation fail. It is set back to -1 right after the call, or later
    // allocations would fail as well.
    CountingMemory::failAfter = 0;
    EXPECT_EQ(GeometryAddMorphTargets(g, 1), -1);
    CountingMemory::failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    // A failed addition changes nothing: the count is still 4 and the geometry can be used and
    // destroyed as before.
    EXPECT_EQ(g->morphTargetCount, 4);
    DestroyGeometry(g);
}

TEST_F(GeometryTest, CreationOutOfMemoryLeavesNothing) {
    const std::set<void*> before = LiveBlocks();
    // Lets the first allocation fail, then only the second. In the second round one block has
    // already been obtained and must be given back.
    for (int allowed = 0; allowed < 2; ++allowed) {
        CountingMemory::failAfter = allowed;
        EXPECT_EQ(CreateGeometry(4, 2, kGeometryPositions), nullptr) << allowed;
        CountingMemory::failAfter = -1;
        EXPECT_EQ(TakeError().code, kErrOutOfMemory);
        EXPECT_EQ(NewBlocksSince(before), 0u);
    }
}

TEST_F(GeometryTest, BoundingSphereUsesTheBoxCentreTheTableRootAndTheFactor) {
    Geometry* g = CreateGeometry(3, 0, kGeometryPositions);
    ASSERT_NE(g, nullptr);
    EngineVector* p = g->morphTargets[0].positions;
    p[0] = {0, 0, 0};
    p[1] = {4, 0, 0};
    p[2] = {2, 1, 0};  // inside, nearer the centre
    EngineSphere sphere{};
    ComputeMorphTargetBoundingSphere(&g->morphTargets[0], &sphere);
    // Box (0..4, 0..1, 0): centre (2, 0.5, 0); the farthest points lie at 2.06.
    EXPECT_EQ(sphere.x, 2.0f);
    EXPECT_EQ(sphere.y, 0.5f);
    EXPECT_EQ(sphere.z, 0.0f);
    // Moves the point down to y = 0, which flattens the box: the centre becomes (2, 0, 0) and the
    // farthest squared distance exactly 4. With y = 1 it would be 4 + 0.25.
    p[2] = {2, 0, 0};
    ComputeMorphTargetBoundingSphere(&g->morphTargets[0], &sphere);
    EXPECT_EQ(sphere.radius, 2.002f);  // root of 4 exactly, times 1.001
    // Squared distance 1.3^2 + 0.7^2 = 2.18: the table root keeps 11 mantissa
    // bits and gives 1.4763765 (the exact root is 1.4764823); times 1.001.
    p[0] = {-1.3f, -0.7f, 0};
    p[1] = {1.3f, 0.7f, 0};
    p[2] = {0, 0, 0};
    ComputeMorphTargetBoundingSphere(&g->morphTargets[0], &sphere);
    EXPECT_EQ(sphere.x, 0.0f);
    // An exact comparison on purpose: a precise square root would give about 1.477959 here and
    // fail, so the table root may not be swapped for the library's.
    EXPECT_EQ(sphere.radius, 1.47785294f);
    DestroyGeometry(g);
}

TEST_F(GeometryTest, LockingTrianglesDropsTheMeshAndUnlockingRebuildsIt) {
    Geometry* g = CreateGeometry(4, 2, kGeometryPositions);
    ASSERT_NE(g, nullptr);
    Material* m = CreateMaterial();
    SetTriangleVertices(g, &g->triangles[0], 0, 1, 2);
    SetTriangleVertices(g, &g->triangles[1], 2, 1, 3);
    SetTriangleMaterial(g, &g->triangles[0], m);
    SetTriangleMaterial(g, &g->triangles[1], m);
    // No lock came before this. Unlocking builds a mesh whenever the geometry has none.
    ASSERT_EQ(UnlockGeometry(g), g);
    MeshHeader* first = g->mesh;
    ASSERT_NE(first, nullptr);
    // Saved as a number because the header it is read from goes away when the triangles are
    // locked.
    const std::uint16_t serial = first->serial;
    LockGeometry(g, 2);  // vertices only
    EXPECT_EQ(g->mesh, first);
    EXPECT_EQ(UnlockGeometry(g), g);
    EXPECT_EQ(g->mesh->serial, serial);  // not rebuilt
    LockGeometry(g, kGeometryLockTriangles);
    EXPECT_EQ(g->mesh, nullptr);
    // Lock flags add up: the 2 from the earlier lock is still there beside the new 1.
    EXPECT_EQ(g->lockFlags, 3);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_NE(g->mesh, nullptr);
    EXPECT_EQ(g->mesh->serial, serial + 1);
    EXPECT_EQ(g->lockFlags, 3);  // unlocking leaves the flags to the driver
    DestroyGeometry(g);
    // The geometry's list held its own reference, so the material goes only after both the
    // geometry and the test have let go.
    ReleaseMaterial(m);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(GeometryTest, SharedGeometryIsFreedAtTheLastRelease) {
    const std::set<void*> before = LiveBlocks();
    Material* m = CreateMaterial();
    Geometry* g = CreateGeometry(3, 1, kGeometryPositions);
    SetTriangleVertices(g, &g->triangles[0], 0, 1, 2);
    ASSERT_EQ(SetTriangleMaterial(g, &g->triangles[0], m), g);
    ASSERT_EQ(UnlockGeometry(g), g);
    // One reference belongs to the test, one to the geometry's material list.
    EXPECT_EQ(m->referenceCount, 2);
    EXPECT_EQ(AddGeometryReference(g), g);  // a second atomic
    // Returns 1 whether or not this was the last reference, so the answer does not tell if the
    // object still exists. Reading the count on the next line is valid only because a second
    // reference was taken.
    EXPECT_EQ(DestroyGeometry(g), 1);
    EXPECT_EQ(g->referenceCount, 1);
    EXPECT_EQ(m->referenceCount, 2);
    EXPECT_EQ(DestroyGeometry(g), 1);
    EXPECT_EQ(m->referenceCount, 1);
    ReleaseMaterial(m);
    EXPECT_EQ(NewBlocksSince(before), 0u);
}

TEST_F(GeometryTest, TriangleMaterialsJoinTheListOnce) {
    Geometry* g = CreateGeometry(3, 3, 0);
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    EXPECT_EQ(SetTriangleMaterial(g, &g->triangles[0], a), g);
    EXPECT_EQ(SetTriangleMaterial(g, &g->triangles[1], b), g);
    EXPECT_EQ(SetTriangleMaterial(g, &g->triangles[2], a), g);
    EXPECT_EQ(g->triangles[0].materialIndex, 0);
    EXPECT_EQ(g->triangles[1].materialIndex, 1);
    EXPECT_EQ(g->triangles[2].materialIndex, 0);
    EXPECT_EQ(g->materialList.count, 2);
    // Two triangles use this material, but the list holds it once: one reference for the list and
    // one for the test.
    EXPECT_EQ(a->referenceCount, 2);
    SetTriangleMaterial(g, &g->triangles[2], nullptr);
    EXPECT_EQ(g->triangles[2].materialIndex, -1);
    // Visiting stops at the first null answer.
    int visits = 0;
    ForEachGeometryMaterial(
        g,
        [](Material*, void* data) -> Material* {
            return ++*static_cast<int*>(data) == 1 ? nullptr : nullptr;
        },
        &visits);
    EXPECT_EQ(visits, 1);
    // Appending a new material that cannot be stored fails.
    Material* c = CreateMaterial();
    // Appending does not look for duplicates, so the 18 extra entries bring the list to 20. The
    // test relies on entry 21 needing a new allocation, which is then made to fail.
    for (int i = 0; i < 18; ++i) MaterialListAppend(&g->materialList, b);
    CountingMemory::failAfter = 0;
    EXPECT_EQ(SetTriangleMaterial(g, &g->triangles[2], c), nullptr);
    CountingMemory::failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    // Frees the material at once, which shows that the failed call kept no reference to it.
    ReleaseMaterial(c);
    EXPECT_EQ(LiveMaterials(), 0);
}

// Two quads side by side: vertices 0 1 2 on top, 3 4 5 below; the quads share
// the edge 1-4. Each quad has a material of its own.
Geometry* TwoQuads(Material* left, Material* right) {
    Geometry* g =
        CreateGeometry(6, 4, kGeometryPositions | kGeometryNormals | kGeometryPrelit | kGeometryTextured);
    const std::uint16_t tris[4][3] = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}};
    for (int t = 0; t < 4; ++t) {
        SetTriangleVertices(g, &g->triangles[t], tris[t][0], tris[t][1], tris[t][2]);
        // The first two triangles form the left quad, the last two the right one.
        SetTriangleMaterial(g, &g->triangles[t], t < 2 ? left : right);
    }
    for (std::int32_t v = 0; v < g->vertexCount; ++v) {
        g->morphTargets[0].positions[v] = EngineVector{float(v), float(v % 3), 0};
        g->morphTargets[0].normals[v] = EngineVector{0, 0, float(v)};
        g->texCoords[0][v] = TexCoords{float(v) / 8, 1 - float(v) / 8};
        for (int k = 0; k < 4; ++k) g->preLitColours[4 * v + k] = static_cast<std::uint8_t>(10 * v + k);
    }
    return g;
}

TEST_F(GeometryTest, SharedEdgeBetweenMaterialsIsSplitIntoTwoVertexRanges) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    Geometry* g = TwoQuads(a, b);
    std::int32_t grouped = -1;
    // The return value says only whether the test could be made; the answer itself goes into the
    // second argument.
    ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(g, &grouped), g);
    // Each material spans five vertices, and 5 + 5 is more than the 6 there are, so the ranges
    // must overlap.
    EXPECT_EQ(grouped, 0);  // spans 0..4 and 1..5 overlap
    Geometry* split = SplitGeometryVerticesByMaterial(g, nullptr);
    ASSERT_NE(split, nullptr);
    // Left quad uses {0, 1, 3, 4}, right quad {1, 2, 4, 5}: 1 and 4 twice.
    EXPECT_EQ(split->vertexCount, 8);
    ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(split, &grouped), split);
    EXPECT_EQ(grouped, 1);
    // New vertices by (material, old vertex): 0 1 3 4 | 1 2 4 5.
    const std::uint16_t oldOf[8] = {0, 1, 3, 4, 1, 2, 4, 5};
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(split->morphTargets[0].positions[v].x, float(oldOf[v]));
        EXPECT_EQ(split->morphTargets[0].normals[v].z, float(oldOf[v]));
        EXPECT_EQ(split->texCoords[0][v].u, float(oldOf[v]) / 8);
        EXPECT_EQ(split->preLitColours[4 * v + 3], 10 * oldOf[v] + 3);
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(split->triangles[t].materialIndex, g->triangles[t].materialIndex);
        for (int c = 0; c < 3; ++c) {
            // Translates each new corner back to its old vertex, so triangle order and winding are
            // checked along with the numbering.
            EXPECT_EQ(oldOf[split->triangles[t].vertexIndex[c]], g->triangles[t].vertexIndex[c]);
        }
    }
    EXPECT_EQ(split->materialList.count, 2);
    EXPECT_EQ(a->referenceCount, 3);  // the test, the old and the new list
    EXPECT_NE(split->mesh, nullptr);
    // The sphere is recomputed: x spans 0..5.
    EXPECT_EQ(split->morphTargets[0].boundingSphere.x, 2.5f);
    DestroyGeometry(split);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(GeometryTest, SplitHandsTheVertexTableToTheCallback) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    Geometry* g = TwoQuads(a, b);
    // The callback is a lambda without captures, so it can reach only static variables. They keep
    // their contents if the test is repeated in one process, hence the clear below.
    static std::vector<std::uint16_t> table;
    static const Geometry* oldSeen = nullptr;
    table.clear();
    Geometry* split = SplitGeometryVerticesByMaterial(
        g, [](const Geometry* old, Geometry*, const std::uint16_t* newToOld, std::int32_t count) {
            oldSeen = old;
            // Copies the table while the callback runs. Entry v is the old vertex that new vertex
            // v was made from.
            table.assign(newToOld, newToOld + count);
        });
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(oldSeen, g);
    EXPECT_EQ(table, (std::vector<std::uint16_t>{0, 1, 3, 4, 1, 2, 4, 5}));
    DestroyGeometry(split);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
}

TEST_F(GeometryTest, GroupedTestAnswers) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    std::int32_t grouped = -1;
    // Two quads with vertices 0..3 and 4..7: spans 4 + 4, not above 8.
    Geometry* apart = CreateGeometry(8, 4, 0);
    const std::uint16_t tris[4][3] = {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}};
    for (int t = 0; t < 4; ++t) {
        SetTriangleVertices(apart, &apart->triangles[t], tris[t][0], tris[t][1], tris[t][2]);
        SetTriangleMaterial(apart, &apart->triangles[t], t < 2 ? a : b);
    }
    ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(apart, &grouped), apart);
    EXPECT_EQ(grouped, 1);
    // One vertex more in the first quad's span makes them overlap.
    apart->triangles[1].vertexIndex[2] = 4;
    ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(apart, &grouped), apart);
    EXPECT_EQ(grouped, 0);
    DestroyGeometry(apart);
    // Native geometry counts as grouped without a look at any triangles.
    Geometry* native = CreateGeometry(6, 0, kGeometryNative);
    ASSERT_EQ(TestGeometryVerticesGroupedByMaterial(native, &grouped), native);
    EXPECT_EQ(grouped, 1);
    DestroyGeometry(native);
    // A triangle without a material in the list cannot be tested.
    Geometry* loose = CreateGeometry(3, 1, 0);
    EXPECT_EQ(TestGeometryVerticesGroupedByMaterial(loose, &grouped), nullptr);
    DestroyGeometry(loose);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
}

// Geometry chunk bodies, built field by field.
struct GeometryFile {
    std::uint32_t format = kGeometryPositions;
    std::uint32_t vertexCount = 3;
    std::uint32_t morphTargets = 1;
    std::uint32_t structLength = kGeometryStructBytes;
    std::uint32_t structStamp = testing::kCurrentStamp;
    std::vector<std::array<std::uint16_t, 4>> triangles{{1, 0, 0, 2}};  // file order: v2, v1, material, v3
    std::int32_t materials = 1;
    std::uint32_t hasPositions = 1;
    std::uint32_t hasNormals = 0;
    std::uint32_t listStamp = testing::kCurrentStamp;
    Bytes extension;  // extension chunk content
    // A negative value means no override. An override alters only the number written in the
    // struct, never the data after it, which is how a chunk comes to claim more than it holds.
    std::int32_t triangleCountOverride = -1;
    std::int64_t morphCountOverride = -1;  // the counts the struct claims
    std::int64_t vertexCountOverride = -1;
    std::uint32_t cutAtEnd = 0;  // bytes cut off the end
};

// Produces the content of a geometry chunk without the outer header, in file order: struct, vertex
// arrays and triangles, morph targets, material list, extension.
Bytes Body(const GeometryFile& f) {
    Bytes b;
    AppendHeader(b, kChunkStruct, f.structLength, f.structStamp);
    Append32(b, f.format);
    Append32(b, f.triangleCountOverride >= 0 ? static_cast<std::uint32_t>(f.triangleCountOverride)
                                             : static_cast<std::uint32_t>(f.triangles.size()));
    Append32(b,
             f.vertexCountOverride >= 0 ? static_cast<std::uint32_t>(f.vertexCountOverride) : f.vertexCount);
    Append32(b,
             f.morphCountOverride >= 0 ? static_cast<std::uint32_t>(f.morphCountOverride) : f.morphTargets);
    // Fills a struct that is longer than usual. A shorter length leaves the loop unused while all
    // four numbers are still written, so then only the header is false.
    for (std::uint32_t i = kGeometryStructBytes; i < f.structLength; ++i) b.push_back(0xAB);
    // Without vertices, or for native geometry, neither the arrays nor the triangles are written,
    // whatever the counts say.
    if (f.vertexCount > 0 && !(f.format & kGeometryNative)) {
        if (f.format & kGeometryPrelit) {
            for (std::uint32_t v = 0; v < f.vertexCount; ++v) b.insert(b.end(), {1, 2, 3, 4});
        }
        for (std::int32_t s = 0; s < GeometryFormatTexCoordSets(f.format); ++s) {
            for (std::uint32_t v = 0; v < f.vertexCount; ++v) {
                AppendFloat(b, 0.5f);
                AppendFloat(b, float(v));
            }
        }
        for (const auto& t : f.triangles) {
            for (std::uint16_t w : t) {
                // Low byte first: the word 5 becomes 05 00.
                b.push_back(static_cast<std::uint8_t>(w));
                b.push_back(static_cast<std::uint8_t>(w >> 8));
            }
        }
    }
    for (std::uint32_t m = 0; m < f.morphTargets; ++m) {
        for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) AppendFloat(b, x);
        Append32(b, f.hasPositions);
        Append32(b, f.hasNormals);
        const std::uint32_t arrays = (f.hasPositions ? 1 : 0) + (f.hasNormals ? 1 : 0);
        // Positions come first and normals follow, numbered on without a gap. In target 0, z of
        // vertex 6 is 3 * 6 + 2 = 20; with three vertices the first normal starts at 9.
        for (std::uint32_t i = 0; i < 3 * f.vertexCount * arrays; ++i) AppendFloat(b, float(i + m));
    }
    testing::AppendMaterialList(b, f.materials, f.listStamp);
    AppendHeader(b, kChunkExtension, static_cast<std::uint32_t>(f.extension.size()));
    b.insert(b.end(), f.extension.begin(), f.extension.end());
    // Shortens the bytes but leaves all the lengths in the headers as they were, as in a file that
    // was cut off.
    b.erase(b.end() - static_cast<std::ptrdiff_t>(f.cutAtEnd), b.end());
    return b;
}

// Gives null when the body is refused; the reason is then fetched with TakeError.
Geometry* Read(const Bytes& body) {
    MemoryReader reader(body);
    return GeometryStreamRead(reader.get());
}

// The content of an extension chunk holding one mesh chunk.
Bytes MeshExtension(const std::vector<std::uint32_t>& words) {
    Bytes b;
    AppendHeader(b, kMeshExtensionId, static_cast<std::uint32_t>(4 * words.size()));
    for (std::uint32_t w : words) Append32(b, w);
    return b;
}

TEST_F(GeometryTest, FileTriangleWordsAreVertexTwoVertexOneMaterialVertexThree) {
    GeometryFile f;
    f.vertexCount = 7;
    f.materials = 3;
    // Four different values, so any mix-up of the words shows. The result must be the corners 4,
    // 5, 6 with material 2.
    f.triangles = {{5, 4, 2, 6}};
    Geometry* g = Read(Body(f));
    ASSERT_NE(g, nullptr) << TakeError().code;
    EXPECT_EQ(g->triangles[0].vertexIndex[0], 4);
    EXPECT_EQ(g->triangles[0].vertexIndex[1], 5);
    EXPECT_EQ(g->triangles[0].vertexIndex[2], 6);
    EXPECT_EQ(g->triangles[0].materialIndex, 2);
    EXPECT_EQ(g->materialList.count, 3);
    // The morph target's sphere comes from its record, the positions follow it.
    EXPECT_EQ(g->morphTargets[0].boundingSphere.y, 2.0f);
    EXPECT_EQ(g->morphTargets[0].boundingSphere.radius, 4.0f);
    EXPECT_EQ(g->morphTargets[0].positions[6].z, 20.0f);
    // Built from the triangles: one list mesh for material 2.
    ASSERT_NE(g->mesh, nullptr);
    // The list has three materials but the only triangle uses one, and a material without
    // triangles gets no mesh.
    ASSERT_EQ(g->mesh->meshCount, 1);
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].material, g->materialList.materials[2]);
    DestroyGeometry(g);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(GeometryTest, MorphTargetsAndTheirNormalsAreRead) {
    GeometryFile f;
    f.format = kGeometryPositions | kGeometryNormals | kGeometryPrelit | kGeometryTextured;
    f.morphTargets = 2;
    f.hasNormals = 1;
    Geometry* g = Read(Body(f));
    ASSERT_NE(g, nullptr) << TakeError().code;
    ASSERT_EQ(g->morphTargetCount, 2);
    // Target 1: positions are i + 1 for i = 0..8, normals i + 1 for i = 9..17.
    EXPECT_EQ(g->morphTargets[1].positions[0].x, 1.0f);
    EXPECT_EQ(g->morphTargets[1].normals[0].x, 10.0f);
    // Normal 2 of target 0 ends at i = 9 + 8 = 17, and the target number adds 0.
    EXPECT_EQ(g->morphTargets[0].normals[2].z, 17.0f);
    EXPECT_EQ(g->preLitColours[7], 4);
    EXPECT_EQ(g->texCoords[0][2].v, 2.0f);
    DestroyGeometry(g);
}

TEST_F(GeometryTest, MeshChunkIsTakenAndNoSecondMeshBuilt) {
    // Triangles (0,1,2), (2,3,4), (5,6,7) of material 0; the list builder would
    // reorder them, the chunk keeps its own order.
    GeometryFile f;
    f.vertexCount = 8;
    f.triangles = {{1, 0, 0, 2}, {3, 2, 0, 4}, {6, 5, 0, 7}};
    // Kind 0, one mesh, nine indices in total, then nine indices for material 0 in the order that
    // must come back.
    f.extension = MeshExtension({0, 1, 9, 9, 0, 0, 1, 2, 2, 3, 4, 5, 6, 7});
    Geometry* g = Read(Body(f));
    ASSERT_NE(g, nullptr) << TakeError().code;
    ASSERT_NE(g->mesh, nullptr);
    ASSERT_EQ(g->mesh->meshCount, 1);
    EXPECT_EQ(g->mesh->totalIndices, 9u);
    EXPECT_EQ(testing::MeshIndices(MeshHeaderMeshes(g->mesh)[0]),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 4, 5, 6, 7}));
    // A second build from the triangles would have taken a serial number too.
    EXPECT_EQ(g->mesh->serial, 1);  // the only mesh built since the engine opened
    DestroyGeometry(g);
}

TEST_F(GeometryTest, TwoMeshChunkIsFiftyTwoBytes) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    Geometry* g = CreateGeometry(6, 2, kGeometryPositions);
    SetTriangleVertices(g, &g->triangles[0], 0, 1, 2);
    SetTriangleVertices(g, &g->triangles[1], 3, 4, 5);
    SetTriangleMaterial(g, &g->triangles[0], a);
    SetTriangleMaterial(g, &g->triangles[1], b);
    ASSERT_EQ(UnlockGeometry(g), g);
    // Three leading words are 12 bytes, and each mesh adds 8 for its count and material and 12 for
    // three indices: 12 + 2 * 20 = 52.
    EXPECT_EQ(MeshChunkSize(g, 0, 0), 52);
    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_EQ(MeshChunkWrite(out, 52, g, 0, 0), out);
    EngineMemoryBlock written{};
    StreamClose(out, &written);
    EXPECT_EQ(written.length, 52u);
    const std::uint32_t expected[13] = {0, 2, 6, 3, 0, 0, 1, 2, 3, 1, 3, 4, 5};
    for (int i = 0; i < 13; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, written.start + 4 * i, 4);
        EXPECT_EQ(word, expected[i]) << i;
    }
    // Closing the memory stream hands its block to the caller, who has to free it.
    EngineFree(written.start);
    // A native owner keeps no indices: 12 + 8 per mesh.
    EXPECT_EQ(MeshChunkSizeFor(g->mesh, true), 28);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
}

TEST_F(GeometryTest, WrittenGeometryReadsBackTheSame) {
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    // Makes the second material differ from the first, so a list that came back in the wrong order
    // would be noticed.
    b->colour[3] = 100;
    Geometry* g = TwoQuads(a, b);
    // Set before the geometry is unlocked, because the mesh built there takes its kind from the
    // format flags.
    g->formatFlags |= kGeometryTriStrip;
    ASSERT_EQ(GeometryAddMorphTarget(g), 1);
    for (int v = 0; v < 6; ++v) g->morphTargets[1].positions[v] = EngineVector{0, 0, float(-v)};
    ComputeMorphTargetBoundingSphere(&g->morphTargets[1], &g->morphTargets[1].boundingSphere);
    ASSERT_EQ(UnlockGeometry(g), g);

    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_EQ(GeometryStreamWrite(g, out), g);
    EngineMemoryBlock written{};
    StreamClose(out, &written);
    // Copied first, since the block is freed on the next line.
    Bytes bytes(written.start, written.start + written.length);
    EngineFree(written.start);
    // The size function leaves out the geometry chunk's own header, so that is added here.
    ASSERT_EQ(static_cast<std::int32_t>(bytes.size()), kChunkHeaderBytes + GeometryStreamGetSize(g));

    // The reader starts behind the outer header, so those bytes are skipped.
    Geometry* r = Read(Bytes(bytes.begin() + kChunkHeaderBytes, bytes.end()));
    ASSERT_NE(r, nullptr) << TakeError().code;
    EXPECT_EQ(r->formatFlags, g->formatFlags);
    EXPECT_EQ(r->vertexCount, 6);
    EXPECT_EQ(r->triangleCount, 4);
    EXPECT_EQ(r->morphTargetCount, 2);
    for (int v = 0; v < 6; ++v) {
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(r->morphTargets[m].positions[v].x, g->morphTargets[m].positions[v].x);
            EXPECT_EQ(r->morphTargets[m].positions[v].z, g->morphTargets[m].positions[v].z);
            EXPECT_EQ(r->morphTargets[m].normals[v].z, g->morphTargets[m].normals[v].z);
        }
        EXPECT_EQ(r->texCoords[0][v].v, g->texCoords[0][v].v);
        EXPECT_EQ(r->preLitColours[4 * v + 2], g->preLitColours[4 * v + 2]);
    }
    EXPECT_EQ(r->morphTargets[1].boundingSphere.radius, g->morphTargets[1].boundingSphere.radius);
    for (int t = 0; t < 4; ++t) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r->triangles[t].vertexIndex[c], g->triangles[t].vertexIndex[c]);
        EXPECT_EQ(r->triangles[t].materialIndex, g->triangles[t].materialIndex);
    }
    ASSERT_EQ(r->materialList.count, 2);
    EXPECT_EQ(r->materialList.materials[1]->colour[3], 100);
    // The mesh came back through its chunk: the same strips and materials.
    ASSERT_NE(r->mesh, nullptr);
    ASSERT_EQ(r->mesh->meshCount, g->mesh->meshCount);
    EXPECT_EQ(r->mesh->kindFlags, kMeshTriStrip);
    for (int m = 0; m < g->mesh->meshCount; ++m) {
        EXPECT_EQ(testing::MeshIndices(MeshHeaderMeshes(r->mesh)[m]),
                  testing::MeshIndices(MeshHeaderMeshes(g->mesh)[m]));
        // The materials read back are new objects, so pointers cannot be compared across the two
        // geometries. Their positions in the two lists can.
        EXPECT_EQ(MaterialListFind(&r->materialList, MeshHeaderMeshes(r->mesh)[m].material),
                  MaterialListFind(&g->materialList, MeshHeaderMeshes(g->mesh)[m].material));
    }
    DestroyGeometry(r);
    DestroyGeometry(g);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(GeometryTest, MalformedGeometryChunksFailAndReleaseEverything) {
    struct Case {
        const char* name;
        Bytes body;
        std::int32_t error;
    };
    // Starts from the valid default and applies one change, so each case is refused for that
    // reason alone.
    auto with = [](auto change) {
        GeometryFile f;
        change(f);
        return Body(f);
    };
    // Kept out of the table because this one must succeed.
    Bytes extraBytesInStruct = with([](GeometryFile& f) { f.structLength = 20; });
    // Each row names the error it expects: a wrong version stamp has its own code, contents that
    // contradict each other give a read error, and a header cut short inside the extension reports
    // the end of the stream.
    const std::vector<Case> cases = {
        {"bad_struct_version", with([](GeometryFile& f) { f.structStamp = 0x0C02000A; }),
         kErrUnsupportedVersion},
        {"short_struct", with([](GeometryFile& f) { f.structLength = 12; }), kErrRead},
        {"vertex_index_not_below_count", with([](GeometryFile& f) {
             // With three vertices the highest valid index is 2.
             f.triangles = {{1, 0, 0, 3}};
         }),
         kErrRead},
        {"material_index_outside_list", with([](GeometryFile& f) {
             // The list has a single material, so only index 0 exists.
             f.triangles = {{1, 0, 1, 2}};
         }),
         kErrRead},
        {"no_material_index", with([](GeometryFile& f) {
             // In memory -1 stands for no material, but the same bits in a file are refused.
             f.triangles = {{1, 0, 0xFFFF, 2}};
         }),
         kErrRead},
        {"normals_word_without_normals_flag", with([](GeometryFile& f) { f.hasNormals = 1; }), kErrRead},
        {"positions_word_without_positions_flag", with([](GeometryFile& f) { f.format = 0; }), kErrRead},
        {"normals_flag_without_normals_word", with([](GeometryFile& f) { f.format |= kGeometryNormals; }),
         kErrRead},
        {"triangle_count_beyond_bytes", with([](GeometryFile& f) { f.triangleCountOverride = 0x10000000; }),
         kErrRead},
        {"morph_count_beyond_bytes", with([](GeometryFile& f) { f.morphCountOverride = 0x10000000; }),
         kErrRead},
        {"triangles_without_vertices", with([](GeometryFile& f) {
             // With no vertices Body writes no triangles, so the claimed count has nothing behind
             // it. The reader has to compare it with the bytes present before it reserves memory:
             // 0x800100 triangles of 8 bytes are about 67 million bytes.
             f.vertexCount = 0;
             f.hasPositions = 1;
             f.triangleCountOverride = 0x800100;  // found by fuzzing: sized 67 MB of triangles from 141 bytes
         }),
         kErrRead},
        {"no_morph_targets", with([](GeometryFile& f) { f.morphTargets = 0; }), kErrRead},
        {"vertex_count_too_large", with([](GeometryFile& f) { f.vertexCountOverride = 0x7FFFFFFF; }),
         kErrRead},
        {"truncated_positions", with([](GeometryFile& f) { f.cutAtEnd = 120; }), kErrRead},
        {"bad_material_list_version", with([](GeometryFile& f) { f.listStamp = 0x0C02000A; }),
         kErrUnsupportedVersion},
        {"truncated_extension", with([](GeometryFile& f) { f.cutAtEnd = 1; }), kCoreErrEndOfStream},
        {"mesh_material_outside_list", with([](GeometryFile& f) {
             // The fifth word is the material index: 1, while the list holds only material 0.
             f.extension = MeshExtension({0, 1, 3, 3, 1, 0, 1, 2});
         }),
         kErrRead},
        {"mesh_index_not_below_vertex_count", with([](GeometryFile& f) {
             // The last index is 3, one past the vertices 0 to 2.
             f.extension = MeshExtension({0, 1, 3, 3, 0, 0, 1, 3});
         }),
         kErrRead},
        {"mesh_total_disagrees_with_counts", with([](GeometryFile& f) {
             // The total says 4 and four index words are present, but the mesh itself counts 3.
             // The length alone would not reveal this.
             f.extension = MeshExtension({0, 1, 4, 3, 0, 0, 1, 2, 2});
         }),
         kErrRead},
        {"mesh_length_disagrees_with_counts", with([](GeometryFile& f) {
             // The counts agree with each other, and one word is left over at the end.
             f.extension = MeshExtension({0, 1, 3, 3, 0, 0, 1, 2, 7});
         }),
         kErrRead},
        {"mesh_unknown_kind", with([](GeometryFile& f) {
             f.extension = MeshExtension({3, 1, 3, 3, 0, 0, 1, 2});
         }),
         kErrRead},
        {"mesh_count_beyond_length", with([](GeometryFile& f) {
             // Eight bytes for each of 0x40000000 meshes is a product that wraps to 0 in 32 bits,
             // so the count has to be checked in a way that cannot overflow.
             f.extension = MeshExtension({0, 0x40000000, 3, 3, 0, 0, 1, 2});
         }),
         kErrRead},
        {"two_mesh_chunks", with([](GeometryFile& f) {
             // Both chunks are valid on their own; a geometry takes only one mesh.
             f.extension = MeshExtension({0, 1, 3, 3, 0, 0, 1, 2});
             const Bytes again = f.extension;
             f.extension.insert(f.extension.end(), again.begin(), again.end());
         }),
         kErrRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken after the body was built, so only what the reader allocates counts as new.
        const std::set<void*> before = LiveBlocks();
        EXPECT_EQ(Read(c.body), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        EXPECT_EQ(LiveMaterials(), 0);
        // The failures happen at different depths, some after arrays, materials or a mesh already
        // exist, and each has to release all of it.
        EXPECT_EQ(NewBlocksSince(before), 0u);
    }
    // A longer struct is read and its tail skipped.
    Geometry* g = Read(extraBytesInStruct);
    ASSERT_NE(g, nullptr);
    DestroyGeometry(g);
}

TEST_F(GeometryTest, NativeGeometryKeepsNoVertexArrays) {
    GeometryFile f;
    f.format = kGeometryPositions | kGeometryNative;
    // The format announces positions but the record says there are none. For native geometry that
    // is accepted.
    f.hasPositions = 0;
    f.triangles = {};
    // Claims two triangles although Body writes none; a native chunk is not held to the missing
    // bytes.
    f.triangleCountOverride = 2;
    // One mesh of kind 1 with four indices for material 0, and the chunk ends there without the
    // indices.
    f.extension = MeshExtension({1, 1, 4, 4, 0});  // a native mesh: counts only
    Geometry* g = Read(Body(f));
    ASSERT_NE(g, nullptr) << TakeError().code;
    EXPECT_EQ(g->triangles, nullptr);
    EXPECT_EQ(g->morphTargets[0].positions, nullptr);
    ASSERT_NE(g->mesh, nullptr);
    // The count is kept although there is no array behind it, so code that walks the indices must
    // check the pointer and not just the count.
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].indices, nullptr);
    EXPECT_EQ(MeshHeaderMeshes(g->mesh)[0].indexCount, 4u);
    DestroyGeometry(g);
}

}  // namespace
}  // namespace varnok::engine
