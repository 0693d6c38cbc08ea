/*
 * Feeds quads to a sprite batch and checks what it asks of its object builder, with a recorder
 * standing where the engine would be. Quads enter through AddSprite, AddShadowCopies may insert
 * more, and Flush groups them into runs, each built as one atomic of a common object. The recorder
 * keeps the meshes and descriptions it is handed and answers with numbered tokens, so the order of
 * calls can be read back from its lists. The builder is a static setting of the batch class, which
 * is why the fixture installs it before a test and takes it away afterwards.
 */
#include "ui/elements/sprite_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/output_hooks.h"

namespace varnok::ui {
namespace {

// Records what a flush asks of the engine; objects, materials and atomics
// are numbered tokens.
class RecordingBuilder : public SpriteObjectBuilder {
public:
    engine::Clump* CreateObject() override { return Token<engine::Clump>(++objects); }
    void* CreateMaterial(const SpriteMaterialDesc& desc) override {
        materialsMade.push_back(desc);
        // Materials count from 1001, atomics from 2001 and objects from 1, so a number in the
        // lists tells which kind of thing it was.
        return Token<void>(1000 + static_cast<std::int32_t>(materialsMade.size()));
    }
    void* BuildAtomic(const SpriteRunMesh& run) override {
        // The run is stored before the failure check, so failAtRun counts from 1 and its default
        // of 0 never matches.
        runs.push_back(run);
        if (failAtRun == static_cast<std::int32_t>(runs.size())) return nullptr;
        return Token<void>(2000 + static_cast<std::int32_t>(runs.size()));
    }
    void AddAtomic(engine::Clump*, void* atomic) override { added.push_back(Number(atomic)); }
    void ReleaseMaterial(void* material) override { released.push_back(Number(material)); }
    void DestroyObject(engine::Clump* object) override { destroyed.push_back(Number(object)); }
    void RecolourVertices(engine::Clump*, const std::array<Colour4, 4>& corners) override {
        vertexColours.push_back(corners);
    }
    void RecolourMaterials(engine::Clump*, Colour4 colour) override { materialColours.push_back(colour); }

    template <typename T>
    static T* Token(std::int32_t n) {
        // The result is a number dressed as a pointer and must not be dereferenced. Token 1001
        // becomes address 16016, and Number divides by 16 to get 1001 back. Zero would give a null
        // pointer, which the batch takes as a failure.
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(n) * 16u);
    }
    static std::int32_t Number(const void* p) {
        return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p) / 16u);
    }

    std::int32_t objects = 0;
    std::int32_t failAtRun = 0;
    std::vector<SpriteMaterialDesc> materialsMade;
    std::vector<SpriteRunMesh> runs;
    std::vector<std::int32_t> added, released, destroyed;
    std::vector<std::array<Colour4, 4>> vertexColours;
    std::vector<Colour4> materialColours;
};

class SpriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override { cUI_SpriteBatch::SetObjectBuilder(&builder); }
    // The static pointer would otherwise outlive the recorder, which is a member of the fixture
    // and dies with it.
    void TearDown() override { cUI_SpriteBatch::SetObjectBuilder(nullptr); }
    RecordingBuilder builder;
    cUI_SpriteBatch batch;
};

// A 4 x 4 quad whose x and y name its top left corner, not its centre. With continues at 0 it
// starts a new run; with 1 it joins the run of the quad before it.
SpriteQuad Quad(float x, float y, std::uint32_t continues = 0, engine::EngineTexture* texture = nullptr) {
    SpriteQuad q;
    q.x = x;
    q.y = y;
    q.width = 4;
    q.height = 4;
    q.flags = SpriteQuad::kTopLeft;
    q.continuesPrevious = continues;
    q.texture = texture;
    return q;
}

TEST_F(SpriteBatchTest, ContinuingQuadsShareOneGeometryAndRunsAreAddedLastFirst) {
    batch.Clear();
    batch.AddSprite(Quad(0, 0));
    batch.AddSprite(Quad(10, 0, 1));
    batch.AddSprite(Quad(20, 0, 1));
    ASSERT_NE(batch.Flush(), nullptr);
    ASSERT_EQ(builder.runs.size(), 1u);
    // Three quads of four vertices and two triangles each, with no vertices shared between quads.
    EXPECT_EQ(builder.runs[0].vertices.size(), 12u);
    EXPECT_EQ(builder.runs[0].triangles.size(), 6u);
    EXPECT_EQ(builder.runs[0].formatFlags, 73u);  // untextured

    // Assigning a fresh recorder empties the lists and restarts the numbering while its address,
    // which the batch class holds, stays the same.
    builder = RecordingBuilder{};
    batch.Clear();
    for (float x : {0.0f, 10.0f, 20.0f}) batch.AddSprite(Quad(x, 0));
    engine::Clump* object = batch.Flush();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(builder.runs.size(), 3u);
    // Atomics are numbered as they are built, so this order means all three were built before the
    // first was added.
    EXPECT_EQ(builder.added, (std::vector<std::int32_t>{2003, 2002, 2001}));
    EXPECT_EQ(batch.FlushCount(), 2);
    // Both counters run on through Clear: two flushes, and three quads before the reset plus three
    // after it.
    EXPECT_EQ(batch.AddedCount(), 6);
    EXPECT_EQ(builder.released.size(), builder.materialsMade.size());
}

TEST_F(SpriteBatchTest, VerticesTrianglesAndTextureCoordinates) {
    auto* texture = RecordingBuilder::Token<engine::EngineTexture>(77);
    SpriteQuad q;
    q.x = 10.7f;  // centred: the corner is truncated to (8, 18)
    q.y = 20.2f;
    q.width = 4;
    q.height = 4;
    q.z = 0.5f;
    q.u0 = 0.25f;
    q.v0 = 0.5f;
    q.u1 = 0.75f;
    q.v1 = 1.0f;
    q.texture = texture;
    q.corners = {Colour4{1, 2, 3, 4}, Colour4{5, 6, 7, 8}, Colour4{9, 10, 11, 12}, Colour4{13, 14, 15, 16}};
    batch.Clear();
    batch.AddSprite(q);
    ASSERT_NE(batch.Flush(), nullptr);
    const SpriteRunMesh& run = builder.runs.at(0);
    EXPECT_EQ(run.formatFlags, 13u);
    // These are 0.5 / 640 and 0.5 / 512. They are added at both ends of the range, so the area
    // shifts without shrinking: u runs from 0.25078125 to 0.75078125.
    const float du = 0.00078125f, dv = 0.0009765625f;
    struct V {
        float x, y, u, v;
        std::uint8_t r;
    };
    // Vertices go top left, top right, bottom right, bottom left, and the corner colours follow
    // the same order; the red values 1, 5, 9 and 13 show which corner each vertex took.
    const V expected[] = {{8, 18, 0.25f + du, 0.5f + dv, 1},
                          {12, 18, 0.75f + du, 0.5f + dv, 5},
                          {12, 22, 0.75f + du, 1.0f + dv, 9},
                          {8, 22, 0.25f + du, 1.0f + dv, 13}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(run.vertices[static_cast<std::size_t>(i)].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(run.vertices[static_cast<std::size_t>(i)].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(run.vertices[static_cast<std::size_t>(i)].z, 0.5f) << i;
        EXPECT_FLOAT_EQ(run.vertices[static_cast<std::size_t>(i)].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(run.vertices[static_cast<std::size_t>(i)].v, expected[i].v) << i;
        EXPECT_EQ(run.vertices[static_cast<std::size_t>(i)].colour.r, expected[i].r) << i;
    }
    // Both triangles share the diagonal from vertex 0 to vertex 2 and turn the same way round;
    // swapping two indices in one of them would make it face the other way.
    EXPECT_EQ(run.triangles[0].a, 0);
    EXPECT_EQ(run.triangles[0].b, 2);
    EXPECT_EQ(run.triangles[0].c, 1);
    EXPECT_EQ(run.triangles[1].a, 0);
    EXPECT_EQ(run.triangles[1].b, 3);
    EXPECT_EQ(run.triangles[1].c, 2);
    ASSERT_EQ(builder.materialsMade.size(), 1u);
    EXPECT_EQ(builder.materialsMade[0].texture, texture);
    // The material keeps this fixed colour whatever the quad's corners hold; those travel in the
    // vertices.
    EXPECT_EQ(builder.materialsMade[0].colour, (Colour4{255, 255, 255, 254}));
    EXPECT_FLOAT_EQ(builder.materialsMade[0].ambient, 0.3f);
    EXPECT_FLOAT_EQ(builder.materialsMade[0].diffuse, 0.7f);
}

TEST_F(SpriteBatchTest, QuadsOfOneTextureShareAMaterialAcrossRuns) {
    auto* texture = RecordingBuilder::Token<engine::EngineTexture>(5);
    batch.Clear();
    batch.AddSprite(Quad(0, 0, 0, texture));
    batch.AddSprite(Quad(10, 0, 0));  // untextured: a material of its own
    // The same texture returns after a different quad, so the match has to be found among all
    // materials of the flush, not just the latest.
    batch.AddSprite(Quad(20, 0, 0, texture));
    ASSERT_NE(batch.Flush(), nullptr);
    ASSERT_EQ(builder.materialsMade.size(), 2u);
    EXPECT_EQ(builder.materialsMade[1].texture, nullptr);
    EXPECT_EQ(builder.runs[0].triangles[0].material, builder.runs[2].triangles[0].material);
    EXPECT_NE(builder.runs[0].triangles[0].material, builder.runs[1].triangles[0].material);
    // The shared material is released once, although two runs use it.
    EXPECT_EQ(builder.released.size(), 2u);
}

TEST_F(SpriteBatchTest, EmptyBatchAndAFailedGeometryGiveNull) {
    batch.Clear();
    EXPECT_EQ(batch.Flush(), nullptr);
    EXPECT_EQ(builder.objects, 0);
    const SpriteBounds b = batch.GetBounds();
    // With no quads the left edge lies beyond the right one, so the bounds cannot be used as a
    // size without checking for an empty batch.
    EXPECT_EQ(b.left, 9999999.0f);
    EXPECT_EQ(b.top, 9999999.0f);
    EXPECT_EQ(b.right, -1.0f);
    EXPECT_EQ(b.bottom, -1.0f);
    for (float x : {0.0f, 10.0f, 20.0f}) batch.AddSprite(Quad(x, 0));
    // The first run succeeds and the second does not, so the flush already owns an object, an
    // atomic and materials when it has to give up.
    builder.failAtRun = 2;
    EXPECT_EQ(batch.Flush(), nullptr);
    EXPECT_EQ(builder.destroyed, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(builder.added, (std::vector<std::int32_t>{2001}));  // handed over to be destroyed with it
    EXPECT_EQ(builder.released.size(), builder.materialsMade.size());
    // Without an engine layer nothing is built.
    cUI_SpriteBatch::SetObjectBuilder(nullptr);
    EXPECT_EQ(batch.Flush(), nullptr);
}

TEST_F(SpriteBatchTest, BoundsSpanEveryQuad) {
    batch.Clear();
    batch.AddSprite(Quad(10, 30));
    batch.AddSprite(Quad(-5, 40));
    // No single quad has these bounds: left comes from the second and top from the first, while
    // right is 10 + 4 and bottom 40 + 4.
    const SpriteBounds b = batch.GetBounds();
    EXPECT_EQ(b.left, -5.0f);
    EXPECT_EQ(b.top, 30.0f);
    EXPECT_EQ(b.right, 14.0f);
    EXPECT_EQ(b.bottom, 44.0f);
}

// Collect takes nothing but the line, so the lines land in a global, which every test using it
// must empty first.
std::vector<std::string> g_log;
void Collect(const char* line) {
    g_log.emplace_back(line);
}

TEST_F(SpriteBatchTest, AFullBatchRefusesFurtherQuadsAndLogsOnce) {
    g_log.clear();
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = Collect;
    batch.Clear();
    // AddSprite returns the index the quad was stored at, or -1 once the batch is full.
    for (std::int32_t i = 0; i < cUI_SpriteBatch::kCapacity; ++i) ASSERT_EQ(batch.AddSprite(Quad(0, 0)), i);
    EXPECT_EQ(batch.AddSprite(Quad(0, 0)), -1);
    EXPECT_EQ(batch.AddSprite(Quad(0, 0)), -1);
    EXPECT_EQ(batch.Count(), cUI_SpriteBatch::kCapacity);
    DebugOutputHook = saved;
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("sprite batch full"), std::string::npos);
}

TEST_F(SpriteBatchTest, ShadowCopiesBeyondTheCapacityAreDropped) {
    g_log.clear();
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = Collect;
    batch.Clear();
    SpriteQuad q = Quad(0, 0);
    q.flags |= SpriteQuad::kShadow;
    // With a copy each, 600 quads would need 1200 places. Pair n takes places 2n and 2n + 1, so
    // place 998 holds the copy of quad 499.
    for (int i = 0; i < 600; ++i) batch.AddSprite(q);
    batch.AddShadowCopies(1, 1, 0, 0, 0);
    DebugOutputHook = saved;
    EXPECT_EQ(batch.Count(), cUI_SpriteBatch::kCapacity);
    // Every quad is a run of its own: its copy, then itself, while they fit.
    EXPECT_EQ(batch.Quad(0).x, 1.0f);
    EXPECT_EQ(batch.Quad(1).x, 0.0f);
    EXPECT_EQ(batch.Quad(998).x, 1.0f);
    EXPECT_EQ(batch.Quad(999).x, 0.0f);
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(SpriteBatchTest, ShadowCopiesGoBeforeTheirRunInTheShadowColour) {
    batch.Clear();
    SpriteQuad a = Quad(0, 0);
    a.flags |= SpriteQuad::kShadow;
    a.corners.fill(Colour4{200, 200, 200, 100});
    SpriteQuad b = Quad(10, 0, 1);  // continues a, no shadow
    batch.AddSprite(a);
    batch.AddSprite(b);
    // The arguments are the offset in x and y, then red, green and blue; the copy keeps the alpha
    // of the quad it came from, here 100.
    EXPECT_EQ(batch.AddShadowCopies(2, 3, 1, 2, 3), 0);
    ASSERT_EQ(batch.Count(), 3);
    const SpriteQuad& shadow = batch.Quad(0);
    EXPECT_EQ(shadow.x, 2.0f);
    EXPECT_EQ(shadow.y, 3.0f);
    EXPECT_EQ(shadow.corners[2], (Colour4{1, 2, 3, 100}));
    // The copy takes over the start of the run and the original now continues it. Without that
    // exchange the shadow would be cut off into a geometry of its own.
    EXPECT_EQ(shadow.continuesPrevious, 0u);
    EXPECT_EQ(batch.Quad(1).x, 0.0f);
    EXPECT_EQ(batch.Quad(1).continuesPrevious, 1u);  // joins the shadow's geometry
    EXPECT_EQ(batch.Quad(2).x, 10.0f);
    ASSERT_NE(batch.Flush(), nullptr);
    EXPECT_EQ(builder.runs.size(), 1u);
}

TEST_F(SpriteBatchTest, RecolourChangesTheTargetByTheRecordsFlags) {
    SpriteQuad record;
    EXPECT_EQ(cUI_SpriteBatch::Recolour(record), nullptr);
    record.target = RecordingBuilder::Token<engine::Clump>(9);
    record.corners.fill(Colour4{10, 20, 30, 40});
    record.flags = SpriteQuad::kRecolourVertices;
    EXPECT_EQ(cUI_SpriteBatch::Recolour(record), record.target);
    record.flags = SpriteQuad::kRecolourMaterial;
    cUI_SpriteBatch::Recolour(record);
    // One entry in each list after two calls shows that a flag triggers its own kind of
    // recolouring and leaves the other alone.
    EXPECT_EQ(builder.vertexColours.size(), 1u);
    ASSERT_EQ(builder.materialColours.size(), 1u);
    EXPECT_EQ(builder.materialColours[0], (Colour4{10, 20, 30, 40}));
}

}  // namespace
}  // namespace varnok::ui
