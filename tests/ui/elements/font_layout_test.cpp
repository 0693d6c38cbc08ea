#include "ui/elements/font_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/fuzz_regression.h"

namespace varnok::ui {
namespace {

// 'a' and 'X' 10 pixels wide, ' ' 5 wide; every glyph `height` high.
cUI_Font_Metrics Metrics(int height) {
    const std::string h = std::to_string(height);
    const std::string met =
        "font\r\nsample\r\n" + h + "\r\n88 0 0 10 " + h + "\r\n97 0 0 10 " + h + "\r\n32 0 0 5 " + h + "\r\n";
    cUI_Font_Metrics metrics;
    EXPECT_EQ(metrics.Parse(met.data(), static_cast<std::int32_t>(met.size())), 0);
    return metrics;
}

std::vector<std::string> Texts(const std::vector<WrappedLine>& lines) {
    std::vector<std::string> out;
    for (const WrappedLine& l : lines) out.push_back(l.text);
    return out;
}

TEST(FontLayout, LinesBreakAtTheLastBlankAndDropWhatDoesNotFit) {
    struct Case {
        const char* text;
        float width;
        float height;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aa aa aa", 35, 36, {"aa", "aa", "aa"}},
        {"aa aa aa", 35, 30, {"aa", "aa"}},      // the third line does not fit
        {"aa aa aa", 35, 5, {"aa"}},             // the first line is always kept
        {"aa\n\n  aa", 100, 100, {"aa", "aa"}},  // breaks and the blanks after them are one break
        {"ab\n  ", 100, 100, {"ab  "}},          // no empty last line: the first runs to the end
        {"X", 100, 100, {"X"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts(LayoutWrappedText(Metrics(12), c.text, c.width, c.height)), c.lines) << c.text;
    }
}

TEST(FontLayout, LineWidthsAreWholePixelAdvancesUpToTheBreak) {
    const std::vector<WrappedLine> lines = LayoutWrappedText(Metrics(12), "aa aa aa", 35, 36);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].width, 20.0f);  // "aa": the width met at the space
    EXPECT_EQ(lines[2].width, 20.0f);
    EXPECT_EQ(GlyphAdvance(Metrics(12), 'q'), 5);  // no glyph: the space's width
}

TEST(FontLayout, LineHeightNotPositiveLaysOutNothing) {
    EXPECT_TRUE(LayoutWrappedText(Metrics(0), "aa aa", 15, 100).empty());
    EXPECT_TRUE(LayoutWrappedText(Metrics(-3), "aa aa", 15, 100).empty());
    EXPECT_TRUE(LayoutWrappedText(Metrics(12), nullptr, 15, 100).empty());
}

TEST(FontLayout, MoreThan255LinesStopAt255) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "a\n";
    const std::vector<WrappedLine> lines = LayoutWrappedText(Metrics(1), text.c_str(), 100, 1e9f);
    EXPECT_EQ(lines.size(), 255u);
    // A word wider than the rectangle breaks again and again: the cap ends it.
    const std::vector<WrappedLine> narrow = LayoutWrappedText(Metrics(1), "aaaa", 5, 1e9f);
    EXPECT_EQ(narrow.size(), 255u);
}

TEST(FontLayout, GlyphWidthsNoIntHoldsAreHeldBeforeTheConversion) {
    // The kept fuzz case: two bytes of rectangle, then a metrics file whose
    // '0' is 4.2e9 pixels wide; the same bytes are the text laid out.
    const std::vector<std::uint8_t> bytes = test::FuzzRegression("font_metrics", "glyph_width_past_int");
    ASSERT_GT(bytes.size(), 2u);
    const std::string file(bytes.begin() + 2, bytes.end());
    cUI_Font_Metrics metrics;
    metrics.Parse(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(GlyphAdvance(metrics, '0'), kMaxGlyphAdvance);
    const std::vector<WrappedLine> lines = LayoutWrappedText(metrics, file.c_str(), 256, 256);
    ASSERT_FALSE(lines.empty());
    for (const WrappedLine& line : lines) {
        EXPECT_GE(line.width, 0.0f);
        EXPECT_LE(line.width, static_cast<float>(file.size()) * static_cast<float>(kMaxGlyphAdvance));
    }
    // Past the hold either way, and not a number.
    EXPECT_EQ(WholePixels(-3e9f), -kMaxGlyphAdvance);
    EXPECT_EQ(WholePixels(std::nanf("")), 0);
    EXPECT_EQ(WholePixels(16.9f), 16);
    // Many wide glyphs on one line add up past any int without wrapping.
    const std::string wide = "f\nf\n10\n88 0 0 8 10\n97 0 0 2100000000 10\n";
    cUI_Font_Metrics w;
    w.Parse(wide.data(), static_cast<std::int32_t>(wide.size()));
    const std::vector<WrappedLine> one = LayoutWrappedText(w, std::string(300, 'a').c_str(), 1e30f, 100);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].width, 300.0f * static_cast<float>(kMaxGlyphAdvance));
}

TEST(FontLayout, LineLongerThan255BytesIsCut) {
    const std::string text(400, 'a');
    const std::vector<WrappedLine> lines = LayoutWrappedText(Metrics(12), text.c_str(), 1e9f, 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, std::string(255, 'a'));
    EXPECT_EQ(lines[0].width, 4000.0f);  // the layout width counts every byte
}

}  // namespace
}  // namespace varnok::ui
