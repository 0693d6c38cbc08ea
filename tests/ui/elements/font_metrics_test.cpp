/*
 * Checks the reader for font metrics text: two heading lines, a line height, then one line per
 * glyph with its code and the left, top, right and bottom edges in pixels. Parse fills the glyph
 * table, ScaleToTexture then turns the edges into fractions of the font page, and Load finds the
 * file by folder and name before parsing it. Throughout, 0 means success and 4 an error, and a
 * glyph whose code is 0 counts as absent.
 */
#include "ui/elements/font_metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"

namespace varnok::ui {
namespace {

std::int32_t ParseText(cUI_Font_Metrics& metrics, const std::string& text) {
    return metrics.Parse(text.data(), static_cast<std::int32_t>(text.size()));
}

// Only the edges are scaled; width and height stay in pixels. For 'B' the width is right minus
// left, 30 - 16 = 14.
TEST(FontMetrics, ReadsGlyphsAndScalesThemToThePage) {
    cUI_Font_Metrics metrics;
    ASSERT_EQ(ParseText(metrics, "font\r\nsize\r\n32\r\n65 0 0 16 32\r\n66 16 0 30 32\r\n0 1 2 3 4\r\n"), 0);
    EXPECT_FLOAT_EQ(metrics.LineHeight(), 32.0f);
    ASSERT_EQ(metrics.ScaleToTexture(256, 128), 0);
    const FontGlyph& a = metrics.Glyph('A');
    EXPECT_EQ(a.code, 'A');
    // 16 / 256 and 32 / 128.
    EXPECT_FLOAT_EQ(a.x0, 0.0f);
    EXPECT_FLOAT_EQ(a.y0, 0.0f);
    EXPECT_FLOAT_EQ(a.x1, 0.0625f);
    EXPECT_FLOAT_EQ(a.y1, 0.25f);
    EXPECT_FLOAT_EQ(a.width, 16.0f);
    EXPECT_FLOAT_EQ(a.height, 32.0f);
    EXPECT_FLOAT_EQ(metrics.Glyph('B').width, 14.0f);
    // Code 0 is stored but counts as absent: never scaled.
    EXPECT_EQ(metrics.Glyph(0).code, 0);
    EXPECT_FLOAT_EQ(metrics.Glyph(0).x1, 3.0f);
    // A page size of 0 or less is refused, as the edges are divided by it.
    EXPECT_EQ(metrics.ScaleToTexture(0, 128), 4);
    EXPECT_EQ(metrics.ScaleToTexture(256, -1), 4);
}

struct ParseCase {
    const char* name;
    std::string text;
    std::int32_t result;
    // Checked for failed parses too: a height read before a bad glyph line is kept.
    float lineHeight;
    std::uint8_t presentCode;  // a code expected present (0: none checked)
    std::uint8_t absentCode;   // a code expected absent
    float x1OfPresent;
};

// A line counts only once its line break is read, and an error keeps what was stored before it.
// Code 300 must be skipped, not cut to a byte: 300 - 256 = 44, which is why that case expects code
// 44 to be absent.
TEST(FontMetrics, LinesFollowTheirRules) {
    const ParseCase cases[] = {
        {"last_line_without_break_is_lost", "a\nb\n20\n65 0 0 8 8\n66 8 0 16 8", 0, 20, 'A', 'B', 8},
        {"later_line_for_a_code_wins", "a\nb\n20\n65 0 0 8 8\n65 1 0 9 8\n", 0, 20, 'A', 'B', 9},
        {"blank_lines_and_punctuation_skipped", "a\n\n\nb\r\n\r\n  20\n\n-65 0 0 7 8\n", 0, 20, 'A', 'B', 7},
        {"header_incomplete_stores_nothing", "a\nb\n20", 0, 0, 0, 'A', 0},
        {"height_not_a_number", "a\nb\nx\n65 0 0 8 8\n", 4, 0, 0, 'A', 0},
        {"bad_glyph_line_stops_keeping_earlier", "a\nb\n20\n65 0 0 8 8\n66 1 2\n67 0 0 8 8\n", 4, 20, 'A',
         'C', 8},
        {"code_outside_table_skipped", "a\nb\n20\n300 0 0 8 8\n65 0 0 5 8\n", 0, 20, 'A', 44, 5},
        {"huge_numbers_saturate", "a\nb\n99999999999\n65 0 0 99999999999 8\n", 0, 2147483647.0f, 'A', 'B',
         2147483647.0f},
    };
    for (const ParseCase& c : cases) {
        cUI_Font_Metrics metrics;
        EXPECT_EQ(ParseText(metrics, c.text), c.result) << c.name;
        EXPECT_FLOAT_EQ(metrics.LineHeight(), c.lineHeight) << c.name;
        // Cases that store no glyph have 0 here, and their x1 value is not looked at.
        if (c.presentCode) {
            EXPECT_EQ(metrics.Glyph(c.presentCode).code, c.presentCode) << c.name;
            EXPECT_FLOAT_EQ(metrics.Glyph(c.presentCode).x1, c.x1OfPresent) << c.name;
        }
        EXPECT_EQ(metrics.Glyph(c.absentCode).code, 0) << c.name;
    }
    cUI_Font_Metrics metrics;
    EXPECT_EQ(metrics.Parse(nullptr, 5), 4);
    EXPECT_EQ(metrics.Parse("x", 0), 4);
}

// Load takes the UI system as the owner of the metrics, so this test needs a session, unlike the
// parsing tests.
class FontMetricsFileTest : public test::UISession {};

TEST_F(FontMetricsFileTest, LoadReadsTheFolderAndNameAndMissingFilesLeaveItCleared) {
    test::TempDir dir;
    dir.write("fonts/VERDAN12.MET", "VERDAN12\n12\n14\n65 0 0 9 14\n");
    // Folder and name are written in a different case from the file on disk, so Load must match
    // both without regard to case and add the extension itself.
    const std::string folder = (dir.path() / "FONTS").string();
    cUI_Font_Metrics metrics;
    EXPECT_EQ(metrics.Load(nullptr, folder.c_str(), "VERDAN12"), 4);
    EXPECT_EQ(metrics.Load(&System(), "", "VERDAN12"), 4);
    EXPECT_EQ(metrics.Load(&System(), folder.c_str(), ""), 4);
    ASSERT_EQ(metrics.Load(&System(), folder.c_str(), "verdan12"), 0);
    EXPECT_EQ(metrics.Owner(), &System());
    EXPECT_FLOAT_EQ(metrics.LineHeight(), 14.0f);
    EXPECT_FLOAT_EQ(metrics.Glyph('A').width, 9.0f);
    cUI_Font_Metrics missing;
    // A missing file is not an error: the result is 0 with an empty table, so callers can't tell
    // it from the result alone.
    EXPECT_EQ(missing.Load(&System(), folder.c_str(), "NOFONT"), 0);
    EXPECT_FLOAT_EQ(missing.LineHeight(), 0.0f);
    EXPECT_EQ(missing.Glyph('A').code, 0);
    EXPECT_EQ(missing.LoadFile(""), 4);
}

}  // namespace
}  // namespace varnok::ui
