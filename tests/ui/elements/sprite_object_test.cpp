// Sprite batch flushes built as engine clumps on the running engine (the
// renderer the menus use): one atomic and geometry per run, materials
// shared per texture, and the objects drawn through the camera onto the
// pixels the virtual screen names.

#include "ui/elements/sprite_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/camera.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// The walk's callback: data is the vector that Atomics passes in, and returning the atomic lets
// the walk go on to the next one.
engine::Atomic* Collect(engine::Atomic* atomic, void* data) {
    static_cast<std::vector<engine::Atomic*>*>(data)->push_back(atomic);
    return atomic;
}

// Runs the interface system's own batch against the real engine and keeps every clump and texture
// it makes, so that a test can stop at a failed assertion without cleaning up itself.
class SpriteObjectTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        if (HasFatalFailure()) return;
        batch_ = &renderer_.System().SpriteBatch();
        // The batch belongs to the system and is not made for the test, so quads already in it
        // would end up in the first flush.
        batch_->Clear();
    }
    void TearDown() override {
        // Clumps go before the textures their materials point to, and both before the base class
        // ends the session. After a skipped SetUp the lists are empty and the loops do nothing.
        for (engine::Clump* c : objects_) DestroyEngineClump(c);
        for (engine::EngineTexture* t : textures_) engine::TextureDestroy(t);
        SampleSceneSession::TearDown();
    }
    engine::Clump* Flush() {
        engine::Clump* c = batch_->Flush();
        // A failed flush is not stored, so TearDown has no null clump to destroy; the test still
        // gets the null to assert on.
        if (c) objects_.push_back(c);
        return c;
    }
    // The atomics in the clump's walk order.
    static std::vector<engine::Atomic*> Atomics(engine::Clump* clump) {
        std::vector<engine::Atomic*> out;
        engine::ForEachClumpAtomic(clump, Collect, &out);
        return out;
    }
    static SpriteQuad Quad(float x, float y, float w, float h, std::uint32_t continues = 0) {
        SpriteQuad q;
        q.x = x;
        q.y = y;
        q.width = w;
        q.height = h;
        q.flags = SpriteQuad::kTopLeft;
        q.continuesPrevious = continues;
        return q;
    }
    // These textures serve as identities for the sharing of materials; no test here draws with
    // them.
    engine::EngineTexture* Texture() {
        engine::EngineTexture* t = engine::TextureCreate(nullptr);
        textures_.push_back(t);
        return t;
    }

    cUI_SpriteBatch* batch_ = nullptr;
    std::vector<engine::Clump*> objects_;
    std::vector<engine::EngineTexture*> textures_;
};

TEST_F(SpriteObjectTest, ContinuingQuadsMakeOneAtomicAndIndependentOnesOneEach) {
    batch_->AddSprite(Quad(0, 0, 4, 4));
    batch_->AddSprite(Quad(10, 0, 4, 4, 1));
    batch_->AddSprite(Quad(20, 0, 4, 4, 1));
    engine::Clump* joined = Flush();
    ASSERT_NE(joined, nullptr);
    const std::vector<engine::Atomic*> one = Atomics(joined);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_NE(one[0]->geometry, nullptr);
    EXPECT_EQ(one[0]->geometry->vertexCount, 12);
    EXPECT_EQ(one[0]->geometry->triangleCount, 6);
    // Just the low byte is compared, so any higher bits in the geometry's flags do not matter
    // here.
    EXPECT_EQ(one[0]->geometry->formatFlags & 0xFFu, SpriteRunMesh::kUntexturedFormat);
    EXPECT_EQ(one[0]->object.flags, engine::kAtomicRender);
    // Each atomic's frame hangs below the object's frame.
    EXPECT_EQ(engine::GetAtomicFrame(one[0])->parent, engine::GetClumpFrame(joined));

    batch_->Clear();
    batch_->AddSprite(Quad(0, 0, 4, 4));
    batch_->AddSprite(Quad(10, 0, 4, 4));
    batch_->AddSprite(Quad(20, 0, 4, 4));
    engine::Clump* separate = Flush();
    ASSERT_NE(separate, nullptr);
    const std::vector<engine::Atomic*> three = Atomics(separate);
    ASSERT_EQ(three.size(), 3u);
    // Added last one first, each at the head: the walk meets the first quad's first.
    const float lefts[3] = {0, 10, 20};
    // Each quad's left edge identifies it, so this checks the order of the walk as well as the
    // number of atomics.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_NE(three[i]->geometry, nullptr);
        EXPECT_EQ(three[i]->geometry->vertexCount, 4);
        EXPECT_EQ(three[i]->geometry->morphTargets[0].positions[0].x, lefts[i]) << i;
    }
}

TEST_F(SpriteObjectTest, ACentredQuadHasItsCornerTruncatedToWholeUnits) {
    SpriteQuad q = Quad(10.7f, 20.2f, 4, 4);
    // Clears the kTopLeft flag that Quad sets, which makes (10.7, 20.2) the centre. The corner
    // 10.7 - 2 = 8.7 is cut to 8, and 20.2 - 2 = 18.2 to 18.
    q.flags = 0;
    q.z = 3;
    batch_->AddSprite(q);
    engine::Clump* c = Flush();
    ASSERT_NE(c, nullptr);
    const engine::Geometry* g = Atomics(c).at(0)->geometry;
    const engine::EngineVector* p = g->morphTargets[0].positions;
    // (8, 18) .. (12, 22), all at depth 3 (worked by hand).
    EXPECT_EQ(p[0].x, 8.0f);
    EXPECT_EQ(p[0].y, 18.0f);
    // Position 2 is the corner opposite position 0, so the two together give the quad's full
    // extent.
    EXPECT_EQ(p[2].x, 12.0f);
    EXPECT_EQ(p[2].y, 22.0f);
    EXPECT_EQ(p[3].z, 3.0f);
}

TEST_F(SpriteObjectTest, QuadsOfOneTextureShareAMaterialAndAnUntexturedOneHasItsOwn) {
    engine::EngineTexture* texture = Texture();
    ASSERT_NE(texture, nullptr);
    SpriteQuad a = Quad(0, 0, 4, 4);
    a.texture = texture;
    // Standing between the two textured quads, this one keeps them from being neighbours, so
    // sharing cannot come from comparing with the previous quad alone.
    SpriteQuad plain = Quad(10, 0, 4, 4);
    SpriteQuad b = Quad(20, 0, 4, 4);
    b.texture = texture;
    batch_->AddSprite(a);
    batch_->AddSprite(plain);
    batch_->AddSprite(b);
    engine::Clump* c = Flush();
    ASSERT_NE(c, nullptr);
    const std::vector<engine::Atomic*> atomics = Atomics(c);
    ASSERT_EQ(atomics.size(), 3u);
    engine::Material* first = atomics[0]->geometry->materialList.materials[0];
    engine::Material* middle = atomics[1]->geometry->materialList.materials[0];
    engine::Material* last = atomics[2]->geometry->materialList.materials[0];
    // Comparing addresses shows that the geometries hold the very same material, not two with
    // equal values.
    EXPECT_EQ(first, last);
    EXPECT_EQ(first->texture, texture);
    EXPECT_NE(middle, first);
    EXPECT_EQ(middle->texture, nullptr);
    // White with alpha 254, ambient 0.3, diffuse 0.7, specular 0.
    EXPECT_EQ(first->colour[3], 254);
    EXPECT_EQ(first->ambient, 0.3f);
    EXPECT_EQ(first->diffuse, 0.7f);
    EXPECT_EQ(first->specular, 0.0f);
    // The flush let go of its own references: the geometries hold the rest
    // (one for the first quad's and the last quad's geometry each).
    EXPECT_EQ(first->referenceCount, 2);
    EXPECT_EQ(middle->referenceCount, 1);
    EXPECT_EQ(atomics[0]->geometry->formatFlags & 0xFFu, SpriteRunMesh::kTexturedFormat);
    // A textured run needs a set of texture coordinates in its geometry besides the format flags
    // that announce it.
    EXPECT_NE(atomics[0]->geometry->texCoords[0], nullptr);
}

TEST_F(SpriteObjectTest, RecolourChangesTheCachedObjectsVerticesAndMaterials) {
    batch_->AddSprite(Quad(0, 0, 4, 4));
    // Joining the first quad gives one geometry of eight vertices, enough to see whether the four
    // corner colours start over at the second quad.
    batch_->AddSprite(Quad(10, 0, 4, 4, 1));
    engine::Clump* c = Flush();
    ASSERT_NE(c, nullptr);
    SpriteQuad record;
    record.target = c;
    record.corners = {Colour4{1, 2, 3, 4}, Colour4{5, 6, 7, 8}, Colour4{9, 10, 11, 12},
                      Colour4{13, 14, 15, 16}};
    // Both flags in one record: a single call changes the vertices and the material.
    record.flags = SpriteQuad::kRecolourVertices | SpriteQuad::kRecolourMaterial;
    EXPECT_EQ(cUI_SpriteBatch::Recolour(record), c);
    const engine::Geometry* g = Atomics(c).at(0)->geometry;
    // Vertex 5 is the second quad's top right: the second corner colour.
    const std::uint8_t* v5 = g->preLitColours + 4 * 5;
    // Colours take four bytes a vertex, so vertex 5 starts at byte 20; 5 is the red and 8 the
    // alpha of the second corner.
    EXPECT_EQ(v5[0], 5);
    EXPECT_EQ(v5[3], 8);
    // A material has a single colour, and it takes that of the first corner, 1 to 4.
    EXPECT_EQ(g->materialList.materials[0]->colour[0], 1);
    EXPECT_EQ(g->materialList.materials[0]->colour[3], 4);
}

TEST_F(SpriteObjectTest, APlacedObjectLandsOnTheVirtualScreensPixels) {
    // A 10 x 6 opaque red quad at (0, 0), placed at (100, 50) and scaled by 2:
    // pixels 100..119 across and 50..61 down.
    SpriteQuad q = Quad(0, 0, 10, 6);
    // Opaque corners leave the material's alpha as the one source of blending in the expected
    // colour.
    q.corners.fill(Colour4{255, 0, 0, 255});
    batch_->AddSprite(q);
    engine::Clump* c = Flush();
    ASSERT_NE(c, nullptr);
    engine::EngineCamera* camera = renderer_.Camera().EngineCamera();
    const std::uint8_t black[4] = {0, 0, 0, 255};
    // Clearing the depth buffer along with the image keeps depths from an earlier frame from
    // hiding the quad, and the black gives the blend a known background.
    ASSERT_NE(engine::CameraClear(camera, black, engine::kCameraClearImage | engine::kCameraClearZ), nullptr);
    ASSERT_NE(engine::CameraStartRender(camera), nullptr);
    // The quad's size is scaled before the offset counts: 10 x 2 = 20 pixels from 100, and 6 x 2 =
    // 12 from 50. Placing must come before the draw that uses it.
    PlaceSpriteObject(c, 100, 50, 2, 2);
    EXPECT_EQ(RenderSpriteObject(c), 1);
    ASSERT_NE(engine::CameraEndRender(camera), nullptr);
    // The material's alpha of 254 blends the red over black: 255 x 254 / 255.
    constexpr std::uint32_t kDrawn = 0xFFFE0000u;
    struct Point {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    // The four corner pixels and one in the middle must be red, and the pixel just past each edge
    // must stay black, so a shift or a size wrong by one pixel shows up.
    const Point points[] = {
        {100, 50, kDrawn},      {119, 50, kDrawn},      {100, 61, kDrawn},
        {119, 61, kDrawn},      {110, 55, kDrawn},      {99, 50, 0xFF000000u},
        {120, 50, 0xFF000000u}, {100, 49, 0xFF000000u}, {100, 62, 0xFF000000u},
    };
    for (const Point& p : points) EXPECT_EQ(renderer_.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace
}  // namespace varnok::ui
