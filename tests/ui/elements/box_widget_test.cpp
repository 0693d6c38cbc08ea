// The box's nine pieces and ruling lines, and the colour gradient they are
// tinted with.
#include "ui/elements/box_widget.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_session.h"
#include "ui/elements/gradient.h"
#include "ui/elements/sprite_batch.h"

namespace varnok::ui {
namespace {

using BoxWidgetTest = test::UISession;

// The defaulted comparison is exact, so the expected values must be ones a float holds exactly.
struct Rect {
    float x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// Clears the shared batch first, so entry i of the result is also batch.Quad(i), which lets tests
// go on to check its colours and texture coordinates. The quads stay in the batch after the
// return, and each test clears it when done.
std::vector<Rect> Pieces(UIP_BOX& box, cUI_SpriteBatch& batch) {
    batch.Clear();
    box.AddPieces(batch, nullptr);
    std::vector<Rect> out;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        const SpriteQuad& q = batch.Quad(i);
        out.push_back({q.x, q.y, q.width, q.height});
    }
    return out;
}

TEST_F(BoxWidgetTest, AStyleZeroBoxOf400By130HasACentreOf328By58) {
    UIP_BOX box;
    box.style = 0;
    const std::vector<Rect> p = Pieces(box, System().SpriteBatch());
    // Pieces come row by row, left to right. The box keeps its default 400 x 130, and the corner
    // caps take 29 and 43 each way: 400 - 29 - 43 = 328 and 130 - 29 - 43 = 58.
    const std::vector<Rect> expected = {
        {0, 0, 29, 29},    {29, 0, 328, 29}, {357, 0, 43, 29},  {0, 29, 29, 58},   {29, 29, 328, 58},
        {357, 29, 43, 58}, {0, 87, 29, 43},  {29, 87, 328, 43}, {357, 87, 43, 43},
    };
    EXPECT_EQ(p, expected);
    System().SpriteBatch().Clear();
}

TEST_F(BoxWidgetTest, ABoxSmallerThanItsCornersGetsAOneByOneCentre) {
    UIP_BOX box;
    box.style = 0;
    box.SetWidth(50);
    box.SetHeight(50);
    const std::vector<Rect> p = Pieces(box, System().SpriteBatch());
    ASSERT_EQ(p.size(), 9u);
    // 50 - 29 - 43 is -22, so the centre is held at 1. The last corner then starts at 29 + 1 = 30
    // and ends at 73, outside the 50 x 50 box.
    EXPECT_EQ(p[4], (Rect{29, 29, 1, 1}));
    EXPECT_EQ(p[8], (Rect{30, 30, 43, 43}));
    System().SpriteBatch().Clear();
}

TEST_F(BoxWidgetTest, StyleOneRulesLinesEveryTwentyFromTwentySix) {
    struct Case {
        std::int32_t style, spacing;
        std::vector<float> lines;
    };
    // Below the first line at 26 the 130-high box has 104 left, which holds five whole spacings of
    // 20 or two of 40, as the lists show. A spacing of zero or less, or another style, gives no
    // lines.
    const Case cases[] = {
        {1, 20, {26, 46, 66, 86, 106}}, {1, 0, {}}, {1, -5, {}}, {0, 20, {}}, {7, 20, {}}, {1, 40, {26, 66}},
    };
    for (const Case& c : cases) {
        UIP_BOX box;
        box.style = c.style;
        box.lineSpacing = c.spacing;
        const std::vector<Rect> p = Pieces(box, System().SpriteBatch());
        ASSERT_EQ(p.size(), 9 + c.lines.size()) << c.style << "/" << c.spacing;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // The lines follow the nine pieces in the batch, so line i is quad 9 + i.
            EXPECT_EQ(p[9 + i], (Rect{2, c.lines[i], 383, 1})) << i;
            EXPECT_EQ(System().SpriteBatch().Quad(static_cast<std::int32_t>(9 + i)).corners[0],
                      (Colour4{0, 0, 0, 30}));
        }
    }
    System().SpriteBatch().Clear();
}

TEST_F(BoxWidgetTest, TheThirdDesignServesEveryOtherStyleWithMirroredPieces) {
    UIP_BOX box;
    box.style = 7;
    cUI_SpriteBatch& batch = System().SpriteBatch();
    const std::vector<Rect> p = Pieces(box, batch);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[0], (Rect{0, 0, 20, 20}));
    // The top-right corner samples the top-left's texels mirrored.
    EXPECT_FLOAT_EQ(batch.Quad(2).u0, 179.0f / 256.0f);
    // u0 is greater than u1, which is what mirrors the piece. The span of 179 - 159 = 20 texels
    // equals the width of the top-left corner.
    EXPECT_FLOAT_EQ(batch.Quad(2).u1, 159.0f / 256.0f);
    batch.Clear();
}

TEST_F(BoxWidgetTest, ThePiecesShareOneGradientOverTheWholePanel) {
    UIP_BOX box;
    box.style = 0;
    const Colour4 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, clear{0, 0, 0, 0};
    box.SetVertexColour(0, red);
    box.SetVertexColour(1, blue);
    box.SetVertexColour(2, green);
    box.SetVertexColour(3, clear);
    cUI_SpriteBatch& batch = System().SpriteBatch();
    Pieces(box, batch);
    // Vertex colours are numbered row by row, but a quad's corners run clockwise from the top
    // left. So vertex 2 is corner 3 of the bottom-left piece, and vertex 3 is corner 2 of the
    // bottom-right piece.
    EXPECT_EQ(batch.Quad(0).corners[0], red);
    EXPECT_EQ(batch.Quad(2).corners[1], blue);
    EXPECT_EQ(batch.Quad(8).corners[2], clear);
    EXPECT_EQ(batch.Quad(6).corners[3], green);
    // The centre's top-left lies at (29, 29) of the 400 x 130 panel.
    cUI_Gradient g;
    g.Set(0, 0, 400, 130, {red, blue, green, clear});
    EXPECT_EQ(batch.Quad(4).corners[0], g.At(29, 29));
    batch.Clear();
}

TEST_F(BoxWidgetTest, GradientMidpointsRoundAndTheWholeRectangleGivesTheCorners) {
    const Colour4 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    cUI_Gradient g;
    g.Set(0, 0, 10, 4, {red, blue, red, blue});
    // Halfway between 255 and 0 is 127.5, which rounds up to 128.
    EXPECT_EQ(g.At(5, 0), (Colour4{128, 0, 128, 255}));
    const Colour4 c0{10, 20, 30, 40}, c1{50, 60, 70, 80}, c2{90, 100, 110, 120}, c3{130, 140, 150, 160};
    g.Set(0, 0, 10, 4, {c0, c1, c2, c3});
    // Set takes the bottom pair left to right and QuadColours returns it clockwise, hence c3
    // before c2.
    EXPECT_EQ(g.QuadColours(0, 0, 10, 4), (std::array<Colour4, 4>{c0, c1, c3, c2}));
    g.Set(0, 0, 10, 4, {c1, c1, c1, c1});
    EXPECT_EQ(g.At(3.3f, 1.7f), c1);
}

}  // namespace
}  // namespace varnok::ui
