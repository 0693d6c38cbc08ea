// The drawing layer's text: glyphs of the installed font blended into the
// canvas by their coverage, mnemonics hidden, and a font whose glyphs leave
// its page refused.
#include "platform/dialog_canvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnok::platform {
namespace {

// A 4 x 2 page: 'A' is the left 2 x 2 square at full coverage, 'B' the
// right one at half coverage; the space is 1 pixel wide and blank.
std::shared_ptr<DialogFont> TwoGlyphFont() {
    auto font = std::make_shared<DialogFont>();
    font->pageWidth = 4;
    font->pageHeight = 2;
    font->lineHeight = 2;
    font->coverage = {255, 255, 128, 128, 255, 255, 128, 128};
    font->glyphs['A'] = {0, 0, 2, 2, true};
    font->glyphs['B'] = {2, 0, 2, 2, true};
    font->glyphs[' '] = {0, 0, 1, 0, true};
    return font;
}

class FontScope {
public:
    ~FontScope() { SetDialogFont(nullptr); }
};

TEST(DialogCanvas, TextBlendsGlyphCoverageAndHidesMnemonics) {
    FontScope scope;
    ASSERT_TRUE(SetDialogFont(TwoGlyphFont()));
    Canvas canvas(8, 3, 0xFF000000u);
    // "&A" shows 'A'; "&&" would show '&', which has no glyph (the space's advance).
    EXPECT_EQ(canvas.Text(1, 1, "&AB", 0xFFFFFFFFu), 4);
    EXPECT_EQ(ShownTextWidth("&AB"), 4);
    const struct {
        int x, y;
        std::uint32_t colour;
    } cases[] = {{0, 1, 0xFF000000u}, {1, 1, 0xFFFFFFFFu}, {2, 2, 0xFFFFFFFFu}, {3, 1, 0xFF808080u},
                 {4, 2, 0xFF808080u}, {5, 1, 0xFF000000u}, {1, 0, 0xFF000000u}};
    for (const auto& c : cases) EXPECT_EQ(canvas.PixelAt(c.x, c.y), c.colour) << c.x << "," << c.y;
    // Clipped to the canvas: text at the edge writes nothing outside it.
    canvas.Text(7, 2, "AA", 0xFFFFFFFFu);
    EXPECT_EQ(canvas.PixelAt(7, 2), 0xFFFFFFFFu);
}

TEST(DialogCanvas, AFontWhoseGlyphLeavesItsPageIsRefused) {
    FontScope scope;
    ASSERT_TRUE(SetDialogFont(TwoGlyphFont()));
    auto bad = TwoGlyphFont();
    bad->glyphs['C'] = {3, 0, 2, 2, true};  // one column past the page
    EXPECT_FALSE(SetDialogFont(bad));
    auto shortPage = TwoGlyphFont();
    shortPage->coverage.pop_back();
    EXPECT_FALSE(SetDialogFont(shortPage));
    // The installed font stays.
    ASSERT_NE(CurrentDialogFont(), nullptr);
    EXPECT_EQ(CurrentDialogFont()->TextWidth("AB"), 4);
}

}  // namespace
}  // namespace varnok::platform
