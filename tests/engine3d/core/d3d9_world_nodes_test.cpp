/*
 * Draws hand-made sectors and atomics through the all-in-one pipeline nodes, then checks the
 * instanced data they leave behind and the device calls they make. A typical test starts the
 * world, fills a geometry and its mesh header, and runs the node through Draw. It then reads the
 * D3D9InstanceData from the owner's resource entry, or counts and replays the records in the call
 * log. Objects come from Make because entries point back at their owners until the arena is
 * emptied in teardown. Clearing the log just before a draw keeps setup calls out of the result.
 */
#include "engine3d/core/d3d9_world_nodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "d3d9_world_fixture.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"

namespace varnok::engine {
namespace {

using testing::As;
using testing::D3D9WorldTest;
using testing::FakeAtomic;
using testing::FakeGeometry;
using testing::FakeLight;
using testing::FakeMaterial;
using testing::FakeMesh;
using testing::FakeMeshHeader;
using testing::FakeMorphTarget;
using testing::FakeSector;

// Reads from the start of the buffer; a lock size of 0 covers all of it. A null buffer or a failed
// lock gives an empty vector, so the caller's comparison fails instead of reading bad memory.
std::vector<std::uint16_t> ReadIndices(IDirect3DIndexBuffer9* buffer, std::uint32_t count) {
    std::vector<std::uint16_t> out(count);
    void* bits = nullptr;
    if (!buffer || buffer->Lock(0, 0, &bits, D3DLOCK_READONLY) != D3D_OK) return {};
    std::memcpy(out.data(), bits, count * 2u);
    buffer->Unlock();
    return out;
}

class D3D9Nodes : public D3D9WorldTest {
protected:
    void TearDown() override {
        // The textures go first, because the base teardown also takes down the driver fixture they
        // were created on.
        for (EngineTexture* texture : textures_) TextureDestroy(texture);
        textures_.clear();
        D3D9WorldTest::TearDown();
    }
    // A sector of `vertices` vertices along x with one mesh.
    void MakeSector(FakeSector& sector, FakeMeshHeader& header, std::uint32_t vertices) {
        // The y values alternate between 0 and 1, so neighbouring vertices form triangles with an
        // area.
        for (std::uint32_t i = 0; i < vertices; ++i) {
            sector.positions.push_back(EngineVector{static_cast<float>(i), static_cast<float>(i % 2), 2.0f});
        }
        header.meshes.resize(1);
        header.meshes[0].material = &plain_;
        // The sector keeps a plain pointer to the header, so the header has to live as long as the
        // sector does.
        sector.mesh = &header;
    }
    // Makes a 2 x 2 texture with one ARGB value in its four pixels, or returns null when the
    // raster cannot be made. The fixture owns the result and destroys it in TearDown.
    EngineTexture* Texture(std::uint32_t argb) {
        EngineRaster* raster = RasterCreate(2, 2, 32, kRasterTypeTexture | kRasterFormat8888);
        if (!raster) return nullptr;
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
        for (int i = 0; pixels && i < 2; ++i) {
            // Rows are found through the stride, since a locked row may be longer than two pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + i * raster->stride);
            row[0] = row[1] = argb;
        }
        RasterUnlock(raster);
        EngineTexture* texture = TextureCreate(raster);
        textures_.push_back(texture);
        return texture;
    }
    std::vector<EngineTexture*> textures_;
    FakeMaterial plain_;
};

TEST(D3D9Instance, StripsConvertToListsOfTheirRealTrianglesInOneWinding) {
    // (12,13,14) kept; (13,14,15) odd, first and third swapped; five
    // degenerate stitches; (10,11,12) at odd position 7 swapped.
    const std::uint16_t strip[] = {12, 13, 14, 15, 15, 10, 10, 10, 11, 12};
    std::uint16_t out[30] = {};
    // The last argument is the smallest index and is subtracted from what is written, so 12, 13,
    // 14 comes out as 2, 3, 4. The odd triangle 13, 14, 15 is written as 5, 4, 3, which undoes the
    // alternating winding of a strip. The result counts indices, not triangles: three triangles
    // give 9.
    ASSERT_EQ(ConvertStripToList(out, strip, 10, 10), 9u);
    const std::uint16_t expected[] = {2, 3, 4, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(std::memcmp(out, expected, sizeof(expected)), 0);
    // Two indices cannot form a triangle, so nothing is written.
    EXPECT_EQ(ConvertStripToList(out, strip, 2, 0), 0u);
    // Triangles are compared by their indices in ascending order, whatever order they are stored
    // in. That makes 5, 1, 3 equal to 1, 3, 5, while 3, 4, 1 counts as 1, 3, 4.
    const std::uint16_t a[] = {5, 1, 3};
    const std::uint16_t b[] = {3, 4, 1};
    const std::uint16_t c[] = {1, 3, 5};
    EXPECT_LT(CompareTriangles(b, a), 0);  // (1,3,4) before (1,3,5)
    EXPECT_EQ(CompareTriangles(a, c), 0);
    EXPECT_GT(CompareTriangles(a, b), 0);
}

TEST_F(D3D9Nodes, ALongStripIsInstancedAsTheSortedListOfItsRealTriangles) {
    ASSERT_TRUE(StartWorld());
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeSector(sector, header, 16);
    header.primitive = 4;
    header.meshes[0].indices = {12, 13, 14, 15, 15, 10, 10, 10, 11, 12};
    // A strip becomes a list when it has more than three indices per real triangle, because the
    // list is then the shorter of the two. Here 10 is more than 9.
    sector.triangles = 3;  // 10 indices > 3 x 3
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_NE(pipeline, nullptr);
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    ASSERT_NE(sector.entry, nullptr);
    D3D9InstanceData* data = InstanceDataOf(sector.entry);
    EXPECT_EQ(data->primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(data->indexCount, 9u);
    const D3D9InstanceMesh& mesh = InstanceMeshes(data)[0];
    EXPECT_EQ(mesh.indexCount, 9u);
    EXPECT_EQ(mesh.primitiveCount, 3u);
    // The indices run from 10 to 15, which makes six vertices. The stored indices start from zero,
    // and the 10 comes back through the base vertex of the draw call.
    EXPECT_EQ(mesh.minimumIndex, 10u);
    EXPECT_EQ(mesh.vertexCount, 6u);
    // Sorted by smallest index: (0,1,2) as written 2,1,0; (2,3,4); (3,4,5) as 5,4,3.
    EXPECT_EQ(ReadIndices(data->indexBuffer, 9), (std::vector<std::uint16_t>{2, 1, 0, 2, 3, 4, 5, 4, 3}));
    const auto draws = Log().Of(D3D9Call::kDrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], static_cast<DWORD>(D3DPT_TRIANGLELIST));
    // One stream from offset 0 of a fresh pool: base vertex 0 / stride + 10.
    EXPECT_EQ(draws[0].args[1], data->streams[0].offset / data->streams[0].stride + 10u);
    EXPECT_EQ(draws[0].args[5], 3u);
    // A strip within three indices per triangle stays a strip.
    sector.triangles = 4;
    // The new serial is what makes the node instance the sector again; the changed triangle count
    // alone would not show it that the entry is out of date. With four triangles the limit is 12,
    // so the 10 indices stay a strip.
    header.serial = 2;
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    EXPECT_EQ(InstanceDataOf(sector.entry)->primitiveType, D3DPT_TRIANGLESTRIP);
    // A strip of n indices draws n - 2 triangles, and the degenerate ones count: 10 - 2 = 8.
    EXPECT_EQ(InstanceMeshes(InstanceDataOf(sector.entry))[0].primitiveCount, 8u);
}

TEST_F(D3D9Nodes, IndicesFromOneHundredAreStoredFromZero) {
    ASSERT_TRUE(StartWorld());
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeSector(sector, header, 200);
    header.primitive = 1;  // line list: stored in order, not sorted
    // The mesh uses the upper half of the sector's 200 vertices, so its vertex range must start at
    // 100 and hold 100 vertices. Two indices per line make 50 lines.
    for (std::uint16_t i = 100; i < 200; ++i) header.meshes[0].indices.push_back(i);
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    D3D9InstanceData* data = InstanceDataOf(sector.entry);
    const D3D9InstanceMesh& mesh = InstanceMeshes(data)[0];
    EXPECT_EQ(mesh.minimumIndex, 100u);
    EXPECT_EQ(mesh.vertexCount, 100u);
    EXPECT_EQ(mesh.primitiveCount, 50u);
    std::vector<std::uint16_t> expected;
    // Each stored index is the original minus 100, so the buffer runs from 0 to 99.
    for (std::uint16_t i = 0; i < 100; ++i) expected.push_back(i);
    EXPECT_EQ(ReadIndices(data->indexBuffer, 100), expected);
}

TEST_F(D3D9Nodes, ANewSerialRebuildsAndAnUnchangedOneOnlyTouchesTheArena) {
    ASSERT_TRUE(StartWorld());
    FakeSector& a = Make<FakeSector>();
    FakeSector& b = Make<FakeSector>();
    FakeMeshHeader& ha = Make<FakeMeshHeader>();
    FakeMeshHeader& hb = Make<FakeMeshHeader>();
    MakeSector(a, ha, 3);
    MakeSector(b, hb, 3);
    ha.meshes[0].indices = hb.meshes[0].indices = {0, 1, 2};
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &a), 1);
    ASSERT_EQ(Draw(pipeline, &b), 1);
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    ASSERT_NE(arena, nullptr);
    // The list of the current frame has the most recently used entry at its front, so b leads
    // after its draw.
    EXPECT_EQ(arena->currentFrame->next, &b.entry->link);
    EngineResourceEntry* first = a.entry;
    const std::size_t made = Log().Count(D3D9Call::kCreateIndexBuffer);
    // With the serial unchanged the entry is used again: the same pointer, no new index buffer and
    // no vertex write. It just moves back to the front of the list.
    ASSERT_EQ(Draw(pipeline, &a), 1);
    EXPECT_EQ(a.entry, first);
    EXPECT_EQ(arena->currentFrame->next, &a.entry->link);  // moved to the front
    EXPECT_EQ(Log().Count(D3D9Call::kCreateIndexBuffer), made);
    EXPECT_EQ(Log().Count(D3D9Call::kLockVertexBuffer), 2u);  // one write per sector, none for the redraw
    ha.serial = 7;
    ASSERT_EQ(Draw(pipeline, &a), 1);
    EXPECT_EQ(Log().Count(D3D9Call::kCreateIndexBuffer), made + 1);
    // The entry records the serial it was built from, which is what the next draw compares with
    // the header's.
    EXPECT_EQ(InstanceDataOf(a.entry)->serial, 7u);
}

TEST_F(D3D9Nodes, AnInstanceOnlyWorldMakesEntriesOutsideTheArenaAndDrawsNothing) {
    ASSERT_TRUE(StartWorld());
    world_.flags |= kFormatInstanceOnly;
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeSector(sector, header, 3);
    header.meshes[0].indices = {0, 1, 2};
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    ASSERT_NE(sector.entry, nullptr);
    // An entry outside the arena is in none of its lists, so its link stays empty and it adds
    // nothing to the bytes in use.
    EXPECT_EQ(sector.entry->link.next, nullptr);
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 0u);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight) + Log().Count(D3D9Call::kSetRenderState), 0u);
    // The arena does not know this entry and will not evict it, so the test has to free it.
    // Freeing also clears the sector's pointer.
    ResourceArenaFreeEntry(sector.entry);
    EXPECT_EQ(sector.entry, nullptr);
}

TEST_F(D3D9Nodes, AnEvictedEntryIsRebuiltOnTheNextDraw) {
    ASSERT_TRUE(StartWorld());  // the fixture's arena holds 4,096 bytes
    // The vectors get their full size before the first draw, because entries keep pointers to
    // their sectors. Growing a vector later would move the sectors and leave those pointers
    // dangling.
    auto& sectors = Make<std::vector<FakeSector>>();
    sectors.resize(40);
    auto& headers = Make<std::vector<FakeMeshHeader>>();
    headers.resize(40);
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        MakeSector(sectors[i], headers[i], 3);
        headers[i].meshes[0].indices = {0, 1, 2};
        ASSERT_EQ(Draw(pipeline, &sectors[i]), 1);
        // Moving to the next frame after each draw lets the older entries be evicted as the arena
        // fills, so the first sector has lost its entry by the end of the loop.
        ResourceArenaNextFrame();
    }
    ASSERT_EQ(sectors[0].entry, nullptr);  // evicted: the owner's pointer cleared
    const std::size_t made = Log().Count(D3D9Call::kCreateIndexBuffer);
    const std::size_t drawn = Draws();
    ASSERT_EQ(Draw(pipeline, &sectors[0]), 1);
    EXPECT_NE(sectors[0].entry, nullptr);
    // The redraw builds one new index buffer and then draws normally, so an eviction costs a
    // rebuild but loses no output.
    EXPECT_EQ(Log().Count(D3D9Call::kCreateIndexBuffer), made + 1);
    EXPECT_EQ(Draws(), drawn + 1);
}

TEST_F(D3D9Nodes, WithoutItsIndexBufferAnIndexedMeshIsNotInstancedAtAll) {
    ASSERT_TRUE(StartWorld());
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeSector(sector, header, 3);
    header.meshes[0].indices = {0, 1, 2};
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    // Instancing is all or nothing. When the index buffer fails, the node answers 0, leaves the
    // sector without an entry and returns the arena memory, so the next draw can start afresh.
    control_->FailNextCalls(D3D9Call::kCreateIndexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Draw(pipeline, &sector), 0);
    EXPECT_EQ(sector.entry, nullptr);
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 0u);
    EXPECT_EQ(Draws(), 0u);
    // No vertex space either: the same.
    control_->FailNextCalls(D3D9Call::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Draw(pipeline, &sector), 0);
    EXPECT_EQ(sector.entry, nullptr);
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 0u);
    // The next frame succeeds.
    EXPECT_EQ(Draw(pipeline, &sector), 1);
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(D3D9Nodes, UnindexedMeshesRunThroughTheVerticesInOrder) {
    ASSERT_TRUE(StartWorld());
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeSector(sector, header, 9);
    header.flags = kMeshUnindexed;
    header.meshes.resize(2);
    // Unindexed meshes take consecutive runs of vertices. The first covers vertices 0 to 2, so the
    // second starts at vertex 3, and its six vertices make two triangles.
    header.meshes[0].unindexedCount = 3;
    header.meshes[1].unindexedCount = 6;
    header.meshes[1].material = &plain_;
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    D3D9InstanceData* data = InstanceDataOf(sector.entry);
    EXPECT_EQ(data->indexBuffer, nullptr);
    EXPECT_EQ(InstanceMeshes(data)[1].minimumIndex, 3u);
    EXPECT_EQ(InstanceMeshes(data)[1].primitiveCount, 2u);
    const auto draws = Log().Of(D3D9Call::kDrawPrimitive);
    ASSERT_EQ(draws.size(), 2u);
    // The start vertex counts from the beginning of the buffer, so the stream's byte offset is
    // converted to vertices before the mesh's first vertex is added.
    EXPECT_EQ(draws[1].args[1], data->streams[0].offset / data->streams[0].stride + 3u);
    EXPECT_EQ(draws[1].args[2], 2u);
}

// ---- Drawing ----

// The texture-stage states and stage-0 texture the device holds at each draw,
// replayed from the recorder over the values the device held before.
struct StageSnapshot {
    // The key is the stage number and the state type, the order in which the recorded call carries
    // them.
    std::map<std::pair<DWORD, DWORD>, DWORD> stages;
    DWORD textureFactor = 0;
    const void* texture = nullptr;
    std::size_t stageCallsBefore = 0;  // texture-stage and texture calls since the previous draw
};

class D3D9Drawing : public D3D9Nodes {
protected:
    // Builds the state at each draw by applying the logged calls to a copy of the starting state.
    // The starting state is needed because a value the device already holds is not sent again, so
    // the log alone would leave gaps.
    std::vector<StageSnapshot> Replay(StageSnapshot start) {
        std::vector<StageSnapshot> out;
        StageSnapshot now = start;
        for (const D3D9CallRecord& r : Log().Records()) {
            if (r.call == D3D9Call::kSetTextureStageState) {
                now.stages[{r.args[0], r.args[1]}] = r.args[2];
                ++now.stageCallsBefore;
            } else if (r.call == D3D9Call::kSetTexture && r.args[0] == 0) {
                // Textures set on other stages are ignored, since the snapshot has room for stage
                // 0 alone.
                now.texture = r.object;
                ++now.stageCallsBefore;
            } else if (r.call == D3D9Call::kSetRenderState && r.args[0] == D3DRS_TEXTUREFACTOR) {
                now.textureFactor = r.args[1];
            } else if (r.call == D3D9Call::kDrawIndexedPrimitive || r.call == D3D9Call::kDrawPrimitive) {
                out.push_back(now);
                // The counter restarts after each draw, so a snapshot tells how many stage calls
                // were made just for that draw.
                now.stageCallsBefore = 0;
            }
        }
        return out;
    }
    // The texture pointer is not read from the device and stays null. A replay therefore reports
    // no texture until the log shows one being set on stage 0.
    StageSnapshot DeviceStages() {
        StageSnapshot s;
        for (DWORD stage : {0u, 1u}) {
            for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                  D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2}) {
                s.stages[{stage, static_cast<DWORD>(type)}] = DeviceStageState(stage, type);
            }
        }
        s.textureFactor = DeviceRenderState(D3DRS_TEXTUREFACTOR);
        return s;
    }
    // A geometry of one triangle drawn by `meshes` meshes.
    void MakeGeometry(FakeGeometry& g, FakeMeshHeader& header, std::uint32_t flags, std::size_t meshes) {
        g.flags = flags;
        g.vertices = 3;
        // Each mesh draws the same single triangle, so the triangle count equals the mesh count.
        g.triangles = static_cast<std::uint32_t>(meshes);
        g.targets.resize(1);
        g.targets[0].positions = {{0.5f, 0.5f, 2}, {-0.5f, 0.5f, 2}, {0, -0.5f, 2}};
        g.targets[0].normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        g.prelit = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        g.uv = {{{0, 0}, {1, 0}, {0, 1}}};
        header.meshes.resize(meshes);
        for (FakeMesh& mesh : header.meshes) mesh.indices = {0, 1, 2};
        g.mesh = &header;
    }
};

using StageKey = std::pair<DWORD, DWORD>;
StageKey Key(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return {stage, static_cast<DWORD>(type)};
}

TEST_F(D3D9Drawing, EachMaterialConfigurationSetsItsStagesAndALikeMeshResendsNothing) {
    ASSERT_TRUE(StartWorld());
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    // Unlit, prelit, textured, modulated by the material colour.
    MakeGeometry(g, header, kFormatPrelit | kFormatTextured | kFormatModulateMaterialColour, 5);
    EngineTexture* texture = Texture(0xFFFFFFFFu);
    ASSERT_NE(texture, nullptr);
    FakeMaterial& white = Make<FakeMaterial>();
    FakeMaterial& whiteTextured = Make<FakeMaterial>();
    FakeMaterial& red = Make<FakeMaterial>();
    FakeMaterial& redTextured = Make<FakeMaterial>();
    whiteTextured.texture = redTextured.texture = texture;
    red.colour = redTextured.colour = 0xFF0000FFu;  // opaque red (red byte lowest)
    // The last material appears twice in a row, so the fifth mesh needs exactly the state the
    // fourth one left.
    FakeMaterial* order[] = {&white, &whiteTextured, &red, &redTextured, &redTextured};
    for (int i = 0; i < 5; ++i) header.meshes[i].material = order[i];
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // The snapshot is taken before the log is cleared and the node runs, so it is the state that
    // the replayed calls build on.
    const StageSnapshot start = DeviceStages();
    Log().Clear();
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    const std::vector<StageSnapshot> at = Replay(start);
    ASSERT_EQ(at.size(), 5u);
    // 0: diffuse only.
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_COLOROP)), static_cast<DWORD>(D3DTOP_SELECTARG2));
    // SELECTARG2 passes its second argument through unchanged, so the first argument does not
    // matter here and is not checked.
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_COLORARG2)), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_ALPHAOP)), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(at[0].texture, nullptr);
    // 1: texture x diffuse.
    EXPECT_EQ(at[1].stages.at(Key(0, D3DTSS_COLOROP)), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(at[1].stages.at(Key(0, D3DTSS_COLORARG1)), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(at[1].stages.at(Key(0, D3DTSS_ALPHAARG2)), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_NE(at[1].texture, nullptr);
    // 2: diffuse x the material colour as texture factor (ARGB).
    EXPECT_EQ(at[2].stages.at(Key(0, D3DTSS_COLORARG1)), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(at[2].stages.at(Key(0, D3DTSS_COLORARG2)), static_cast<DWORD>(D3DTA_TFACTOR));
    // The material stores red in its lowest byte and Direct3D expects blue there, so the two are
    // swapped: 0xFF0000FF becomes 0xFFFF0000.
    EXPECT_EQ(at[2].textureFactor, 0xFFFF0000u);
    EXPECT_EQ(at[2].texture, nullptr);
    // 3: texture x diffuse, then x the factor on stage 1.
    EXPECT_EQ(at[3].stages.at(Key(0, D3DTSS_COLORARG1)), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(at[3].stages.at(Key(1, D3DTSS_COLOROP)), static_cast<DWORD>(D3DTOP_MODULATE));
    // A modulate stage multiplies two values, so the third factor needs a stage of its own.
    // CURRENT is the result of stage 0, here texture times diffuse.
    EXPECT_EQ(at[3].stages.at(Key(1, D3DTSS_COLORARG1)), static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(at[3].stages.at(Key(1, D3DTSS_ALPHAARG2)), static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_NE(at[3].texture, nullptr);
    // A like mesh: nothing sent.
    EXPECT_EQ(at[4].stageCallsBefore, 0u);
    // After the last mesh stage 1 is disabled (sent with the next flush).
    FlushDeviceStateChanges();
    EXPECT_EQ(DeviceStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    // Opaque white with 0x40 leaves the texture factor alone and uses configuration 0 or 1.
    EXPECT_EQ(at[1].textureFactor, at[0].textureFactor);
}

TEST_F(D3D9Drawing, UnlitMeshesWithoutPrelitColoursAreFlatBlackKeepingTextureAlpha) {
    ASSERT_TRUE(StartWorld());
    // A sector takes its format flags from the world, whereas an atomic takes them from its
    // geometry.
    world_.flags = kFormatTextured;  // unlit, no prelit colours
    FakeSector& sector = Make<FakeSector>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    sector.positions = {{0.5f, 0.5f, 2}, {-0.5f, 0.5f, 2}, {0, -0.5f, 2}};
    sector.uv[0] = {{0, 0}, {1, 0}, {0, 1}};
    header.meshes.resize(2);
    header.meshes[0].indices = header.meshes[1].indices = {0, 1, 2};
    FakeMaterial& translucent = Make<FakeMaterial>();
    FakeMaterial& opaque = Make<FakeMaterial>();
    translucent.texture = Texture(0x80FF0000u);  // red, alpha 0x80
    header.meshes[0].material = &translucent;
    header.meshes[1].material = &opaque;
    sector.mesh = &header;
    EnginePipeline* pipeline = Pipeline(GetWorldSectorAllInOneNode());
    // Gouraud shading and dithering are set to known values and flushed first, so that the end of
    // the test can tell whether the node put them back.
    QueueDeviceRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    QueueDeviceRenderState(D3DRS_DITHERENABLE, TRUE);
    FlushDeviceStateChanges();
    const StageSnapshot start = DeviceStages();
    Log().Clear();
    ASSERT_EQ(Draw(pipeline, &sector), 1);
    const std::vector<StageSnapshot> at = Replay(start);
    ASSERT_EQ(at.size(), 2u);
    // The factor is black with full alpha. Colour takes it as it is, while alpha multiplies it
    // with the texture's: 0x80 times 0xFF, read as 1.0, stays 0x80.
    EXPECT_EQ(at[0].textureFactor, 0xFF000000u);
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_COLOROP)), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_COLORARG2)), static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_ALPHAOP)), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(at[0].stages.at(Key(0, D3DTSS_ALPHAARG1)), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_NE(at[0].texture, nullptr);
    // The untextured mesh: alpha from the factor, no texture.
    EXPECT_EQ(at[1].stages.at(Key(0, D3DTSS_ALPHAOP)), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(at[1].texture, nullptr);
    // Flat shading holds just for the draw, so the device's state afterwards cannot show it. The
    // log has to be searched for the moment it was set.
    bool flatAtDraw = false;
    for (const auto& [state, value] : Log().RenderStates()) {
        if (state == D3DRS_SHADEMODE && value == D3DSHADE_FLAT) flatAtDraw = true;
    }
    EXPECT_TRUE(flatAtDraw);
    // Shade mode and dither come back.
    FlushDeviceStateChanges();
    EXPECT_EQ(DeviceRenderState(D3DRS_SHADEMODE), static_cast<DWORD>(D3DSHADE_GOURAUD));
    EXPECT_EQ(DeviceRenderState(D3DRS_DITHERENABLE), 1u);
}

TEST_F(D3D9Drawing, NormalsAreRenormalisedFromAScaleOfOnePointZeroFive) {
    ASSERT_TRUE(StartWorld());
    FakeLight* sun = access_.NewLight(kLightDirectional);
    // Normals matter only for lighting, so the first part needs a light and a lit geometry before
    // any scale can switch renormalising on.
    world_.globals = {sun};
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeGeometry(g, header, kFormatLit | kFormatNormals, 1);
    header.meshes[0].material = &plain_;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    EngineFrame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    atomic.frame = frame;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // 1.05 squared is 1.1025, past 1.1; 1.04 squared is 1.0816, within; 0.96 and 0.94
    // give 0.9216 (within) and 0.8836 (below 0.9).
    const std::tuple<float, DWORD> cases[] = {{1.05f, TRUE}, {1.04f, FALSE}, {0.96f, FALSE}, {0.94f, TRUE}};
    for (const auto& [scale, expected] : cases) {
        const EngineVector s{scale, scale, scale};
        // The matrix starts afresh for each case, so the scales do not multiply into each other.
        // Marking the frame dirty makes the new scale reach the matrix that the draw uses.
        FrameResetMatrix(frame);
        MatrixScale(&frame->modelling, &s, kCombineReplace);
        FrameMarkDirty(frame);
        ASSERT_EQ(Draw(pipeline, &atomic), 1);
        EXPECT_EQ(DeviceRenderState(D3DRS_NORMALIZENORMALS), expected) << scale;
    }
    // Without lighting never.
    world_.globals.clear();
    g.flags = kFormatNormals;
    // The format flags changed under an existing entry, so the lock flags ask for its vertices to
    // be written again. The frame still has the 0.94 scale that turned renormalising on, so the 0
    // expected below comes from the missing lighting alone.
    g.lock = kLockAll;
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    EXPECT_EQ(DeviceRenderState(D3DRS_NORMALIZENORMALS), 0u);
    FrameDestroy(frame);
}

// One row pairs a device and geometry setup with the stream layout it must produce. The first five
// values after the name are the setup and the rest are the expectations.
struct StreamCase {
    const char* name;
    bool hardwareTransform;
    bool streamOffsets;
    std::size_t targets;
    // Vertex components the geometry marks as changing often. They are kept apart from the rest in
    // stream 0, so that rewriting them leaves stream 1 alone.
    std::uint32_t dynamicFlags;
    std::int32_t owner;
    std::uint32_t streams;  // streams with a buffer
    // 1 when the stream lies in a buffer shared with other geometry, 0 when it has a buffer of its
    // own or is not used.
    std::uint8_t shared0, shared1;
    std::uint32_t offsetsFlag;
    bool tracked;
};

TEST_F(D3D9Drawing, AtomicsTakeOneOrTwoStreamsAsTheDeviceAndGeometryCallFor) {
    // Two streams are used when something changes often, either morphing or a dynamic component,
    // and the device transforms vertices in hardware. The special pipeline owner forces one stream
    // all the same. A shared second stream starts somewhere inside its buffer and must be bound at
    // a byte offset, so a device without stream offsets gets unshared buffers instead.
    const StreamCase cases[] = {
        {"static", true, true, 1, 0, 2, 1, 1, 0, 0, false},
        {"morphing", true, true, 2, 0, 2, 2, 0, 1, 1, true},
        {"morphing, no stream offsets", true, false, 2, 0, 2, 2, 0, 0, 0, true},
        {"morphing, software transform", false, true, 2, 0, 2, 1, 1, 0, 0, false},
        {"morphing, owner 0x12E", true, true, 2, 0, kSingleStreamPipelineOwner, 1, 1, 0, 0, false},
        {"dynamic texture set", true, true, 1, kComponentTexCoords0, 2, 2, 0, 1, 1, true},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        if (!c.hardwareTransform) config.adapters[0].caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        if (!c.streamOffsets) config.adapters[0].caps.DevCaps2 &= ~D3DDEVCAPS2_STREAMOFFSET;
        ASSERT_TRUE(StartWorld(config));
        world_.flags = 0;
        FakeGeometry& g = Make<FakeGeometry>();
        FakeMeshHeader& header = Make<FakeMeshHeader>();
        MakeGeometry(g, header, kFormatPrelit | kFormatTextured, 1);
        header.meshes[0].material = &plain_;
        g.instanceFlags = c.dynamicFlags;
        // A second morph target is enough to make the geometry count as morphing, even though it
        // is a copy of the first.
        if (c.targets == 2) g.targets.push_back(g.targets[0]);
        FakeAtomic& atomic = Make<FakeAtomic>();
        atomic.geometry = &g;
        atomic.pipeline = Pipeline(GetAtomicAllInOneNode(), c.owner);
        ASSERT_EQ(Draw(atomic.pipeline, &atomic), 1);
        // With one target the instanced data belongs to the geometry and can serve its atomics
        // alike. A morphed result depends on the atomic's own blend, so it is stored with the
        // atomic.
        EngineResourceEntry* entry = c.targets == 1 ? g.entry : atomic.entry;
        ASSERT_NE(entry, nullptr);
        D3D9InstanceData* data = InstanceDataOf(entry);
        EXPECT_EQ((data->streams[0].buffer ? 1u : 0u) + (data->streams[1].buffer ? 1u : 0u), c.streams);
        EXPECT_EQ(data->streams[0].shared, c.shared0);
        EXPECT_EQ(data->streams[1].shared, c.shared1);
        EXPECT_EQ(data->streamOffsets, c.offsetsFlag);
        EXPECT_EQ(g.tracked != 0, c.tracked);
        EXPECT_EQ(Draws(), 1u);
        const auto streams = Log().Of(D3D9Call::kSetStreamSource);
        std::size_t bound = 0;
        // A SetStreamSource call with a null buffer releases a stream, so such calls are left out
        // of the count.
        for (const auto& r : streams) bound += r.object ? 1 : 0;
        EXPECT_EQ(bound, c.streams);
        // A static geometry is not rewritten while its serial stays the same.
        const std::size_t locks = Log().Count(D3D9Call::kLockVertexBuffer);
        ASSERT_EQ(Draw(atomic.pipeline, &atomic), 1);
        // A morphing atomic is blended and written again at each draw, even with the same serial,
        // which costs exactly one more lock.
        EXPECT_EQ(Log().Count(D3D9Call::kLockVertexBuffer), c.targets == 1 ? locks : locks + 1);
        // The device's capabilities are fixed when the engine starts, so each case needs a full
        // restart. The closing SetUp also leaves a live fixture for the teardown that gtest runs
        // after the last case.
        TearDown();
        SetUp();
    }
}

TEST_F(D3D9Drawing, LockFlagsRewriteOnlyTheStreamsHoldingWhatChanged) {
    ASSERT_TRUE(StartWorld());
    world_.flags = 0;
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeGeometry(g, header, kFormatPrelit | kFormatTextured, 1);
    header.meshes[0].material = &plain_;
    g.instanceFlags = kComponentTexCoords0;  // texture set 0 in the dynamic stream 0
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // The first draw builds the entry with both streams. The later draws write into the same
    // entry, so the data pointer stays good through the test.
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    D3D9InstanceData* data = InstanceDataOf(g.entry);
    ASSERT_NE(data->streams[0].buffer, nullptr);
    ASSERT_NE(data->streams[1].buffer, nullptr);
    struct Case {
        std::uint16_t lock;
        std::size_t stream;
        DWORD flags;
    };
    // Prelit colours live in the shared stream 1; texture set 0 in stream 0,
    // whose buffer of its own is discarded and written whole.
    const Case cases[] = {{kLockPrelit, 1, D3DLOCK_NOSYSLOCK},
                          {kLockTexCoords0, 0, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK}};
    for (const Case& c : cases) {
        g.lock = c.lock;
        Log().Clear();
        ASSERT_EQ(Draw(pipeline, &atomic), 1);
        const auto locks = Log().Of(D3D9Call::kLockVertexBuffer);
        ASSERT_EQ(locks.size(), 1u) << c.lock;
        EXPECT_EQ(locks[0].object, data->streams[c.stream].buffer);
        // The shared buffer must not be locked with DISCARD, since that would throw away the
        // vertices of other geometry in it.
        EXPECT_EQ(locks[0].args[2], c.flags);
        // The node clears the lock flags once it has written the changes, so the next draw does
        // not repeat the work.
        EXPECT_EQ(g.lock, 0u);
    }
    // With all flags set both streams hold something that changed, so there is one lock for each.
    g.lock = kLockAll;
    Log().Clear();
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    EXPECT_EQ(Log().Count(D3D9Call::kLockVertexBuffer), 2u);
}

TEST_F(D3D9Drawing, TangentsJoinTheLayoutWhenTheInstancingFlagsAskForThem) {
    ASSERT_TRUE(StartWorld());
    world_.flags = 0;
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeGeometry(g, header, kFormatPrelit | kFormatTextured | kFormatNormals, 1);
    header.meshes[0].material = &plain_;
    // The geometry format has no tangents of its own. This instancing flag alone adds them, so
    // nothing else in the test could bring the fifth element in.
    g.instanceFlags = kInstanceFlagTangents;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    D3D9InstanceData* data = InstanceDataOf(g.entry);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    ASSERT_EQ(data->declaration->GetDeclaration(elements, &count), D3D_OK);
    // Position 12, DEC3N normal 4, colour 4, texture set 8, DEC3N tangent 4, end.
    ASSERT_EQ(count, 6u);
    // The tangent is the fifth element and starts at 12 + 4 + 4 + 8 = 28. Its own 4 bytes bring
    // the stride to 32. The declaration's count of 6 includes the end marker.
    EXPECT_EQ(elements[4].Usage, static_cast<BYTE>(D3DDECLUSAGE_TANGENT));
    EXPECT_EQ(elements[4].Type, static_cast<BYTE>(D3DDECLTYPE_DEC3N));
    EXPECT_EQ(elements[4].Offset, 28u);
    EXPECT_EQ(data->streams[0].stride, 32u);
}

TEST_F(D3D9Drawing, MorphIndicesPastTheTargetsFallBackToTargetZero) {
    ASSERT_TRUE(StartWorld());
    world_.flags = 0;
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    MakeGeometry(g, header, kFormatPrelit, 1);
    header.meshes[0].material = &plain_;
    g.targets.push_back(g.targets[0]);
    // The second target is moved by 10 in x so that a wrong choice shows: halfway between the
    // targets the first x would be 5.5, not 0.5.
    for (EngineVector& v : g.targets[1].positions) v.x += 10.0f;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    atomic.morphStart = 0;
    // The geometry has two targets, so 5 is out of range. Target 0 is then blended with itself,
    // and the position of 0.5 has no effect.
    atomic.morphEnd = 5;
    atomic.position = 0.5f;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    ASSERT_EQ(Draw(pipeline, &atomic), 1);
    D3D9InstanceData* data = InstanceDataOf(atomic.entry);
    void* bits = nullptr;
    // The lock starts at the stream's own offset, since the vertices may sit anywhere in the
    // buffer. Position comes first in a vertex, so the first four bytes are its x.
    ASSERT_EQ(data->streams[0].buffer->Lock(data->streams[0].offset, 0, &bits, D3DLOCK_READONLY), D3D_OK);
    float x = 0;
    std::memcpy(&x, bits, 4);
    data->streams[0].buffer->Unlock();
    EXPECT_EQ(x, 0.5f);  // target 0's first position as it is
}

}  // namespace
}  // namespace varnok::engine
