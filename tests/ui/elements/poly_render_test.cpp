// A poly element drawn in a real menu scene through the software device:
// its gradient corners, the colour change that recolours the kept quad, the
// rebuild request that makes a new one, and the editor's overlay.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/sample_scene_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

std::uint8_t R(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
std::uint8_t G(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
std::uint8_t B(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}

// A 100 x 60 poly centred on (520, 420): x 470..570, y 390..450, away from
// the sample menu's moving picture.
class PolyRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\ANIMMENU.mnb");
        poly_ = new cUI_Poly();
        poly_->SetIdWord(MakeIdWord(kKindPoly, 90));
        poly_->SetWidth(100);
        poly_->SetHeight(60);
        poly_->SetPosition({520, 420, 0});
        poly_->SetVertexColour(0, {255, 0, 0, 255});      // top-left
        poly_->SetVertexColour(1, {0, 255, 0, 255});      // top-right
        poly_->SetVertexColour(2, {0, 0, 255, 255});      // bottom-left
        poly_->SetVertexColour(3, {255, 255, 255, 255});  // bottom-right
        renderer_.Scene().Elements().Append(poly_);
        renderer_.Scene().BuildTables();
    }
    cUI_SpriteBatch& Batch() { return renderer_.System().SpriteBatch(); }
    cUI_Poly* poly_ = nullptr;
};

TEST_F(PolyRenderTest, CornersTakeTheirVertexColours) {
    ASSERT_GT(renderer_.DrawFrame(), 0);
    const std::uint32_t tl = renderer_.Pixel(472, 392), tr = renderer_.Pixel(567, 392);
    const std::uint32_t bl = renderer_.Pixel(472, 447), br = renderer_.Pixel(567, 447);
    EXPECT_GT(R(tl), 220);
    EXPECT_LT(G(tl), 40);
    EXPECT_LT(B(tl), 40);
    EXPECT_GT(G(tr), 220);
    EXPECT_LT(R(tr), 40);
    EXPECT_GT(B(bl), 220);
    EXPECT_LT(R(bl), 40);
    EXPECT_GT(R(br), 220);
    EXPECT_GT(G(br), 220);
    EXPECT_GT(B(br), 220);
    // Outside the rectangle the frame stays black.
    EXPECT_EQ(renderer_.Pixel(465, 420), 0xFF000000u);
    EXPECT_EQ(renderer_.Pixel(520, 455), 0xFF000000u);
}

TEST_F(PolyRenderTest, ColourChangeRecoloursTheKeptQuadAndRebuildMakesANewOne) {
    ASSERT_GT(renderer_.DrawFrame(), 0);
    engine::Clump* first = poly_->Resource();
    ASSERT_NE(first, nullptr);
    const std::int32_t flushes = Batch().FlushCount();
    poly_->SetVertexColour(0, {0, 0, 0, 255});
    renderer_.DrawFrame();
    EXPECT_EQ(poly_->Resource(), first);
    EXPECT_EQ(Batch().FlushCount(), flushes);
    EXPECT_LT(R(renderer_.Pixel(472, 392)), 40);
    // Steady frames keep the quad.
    renderer_.DrawFrame();
    EXPECT_EQ(Batch().FlushCount(), flushes);
    poly_->SetFlagA(flag_a::kRebuildDirty, true);
    renderer_.DrawFrame();
    EXPECT_EQ(Batch().FlushCount(), flushes + 1);
    EXPECT_FALSE(poly_->FlagA(flag_a::kRebuildDirty));
    EXPECT_LT(R(renderer_.Pixel(472, 392)), 40);
}

TEST_F(PolyRenderTest, LayerMinusOneDrawsNothing) {
    // Outside a layer pass the poly builds nothing.
    EXPECT_EQ(poly_->Rebuild(-1), 1);
    EXPECT_EQ(poly_->Resource(), nullptr);
}

// The outline shows only outside run mode, its handles only in editing mode 1.
TEST_F(PolyRenderTest, OverlayOnlyOutsideRunModeHandlesOnlyInModeOne) {
    cUI_Scene& scene = renderer_.Scene();
    scene.selection.Select(poly_->IdWord());
    struct Case {
        std::int32_t mode;
        bool outline;
        bool handles;
    };
    for (const Case c :
         {Case{3, false, false}, Case{0, true, false}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.mode);
        scene.mode = c.mode;
        renderer_.DrawFrame();
        // The handle on the left side's midpoint reaches 3 pixels outside.
        const std::uint32_t handle = renderer_.Pixel(468, 420);
        EXPECT_EQ(handle == 0xFFFF0000u, c.handles) << std::hex << handle;
        EXPECT_EQ(poly_->DrawSelection() == 1, c.outline);
    }
    // A locked poly's outline is red, an unlocked one's yellow: both drawn.
    scene.mode = 0;
    poly_->SetFlagA(flag_a::kLocked, true);
    EXPECT_EQ(poly_->DrawSelection(), 1);
}

}  // namespace
}  // namespace varnok::ui
