#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "ui/elements/font_metrics.h"

#if defined(VARNOK_HAVE_FONT_RASTER)
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace varnok {
namespace {

using test::RunTool;

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t Alpha(std::uint32_t x, std::uint32_t y) const { return pixels[(y * width + x) * 4 + 3]; }
};

bool ReadRgba(const std::filesystem::path& path, Rgba& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

#if !defined(VARNOK_HAVE_FONT_RASTER)
#define VARNOK_SKIP_WITHOUT_TOOL() GTEST_SKIP() << "font-raster is not built (no FreeType)"
#else
#define VARNOK_SKIP_WITHOUT_TOOL() static_cast<void>(0)
#endif

TEST(FontRaster, PageAndMetricsDescribeTheSameGlyphs) {
    VARNOK_SKIP_WITHOUT_TOOL();
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    test::TempDir dir;
    const auto run = RunTool(dir, "font-raster", std::string(kFont) + " 12 256 out VERDAN12");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Rgba page;
    ASSERT_TRUE(ReadRgba(dir.path() / "out" / "VERDAN12.PNG", page));
    EXPECT_EQ(page.width, 256u);
    EXPECT_EQ(page.height & (page.height - 1), 0u);  // a power of two
    const std::string met = test::ReadHostFile(dir.path() / "out" / "VERDAN12.MET");
    ui::cUI_Font_Metrics metrics;
    ASSERT_EQ(metrics.Parse(met.data(), static_cast<std::int32_t>(met.size())), 0);
    ASSERT_GT(metrics.LineHeight(), 12.0f);  // ascent plus descent plus gap exceed the size

    // Every Latin-1 printable code has a rectangle on the page, and the
    // rectangles never overlap (sweep of the whole table).
    std::vector<std::uint8_t> owner(page.width * page.height, 0);
    for (std::uint32_t code = 0; code < 256; ++code) {
        const ui::FontGlyph& g = metrics.Glyph(static_cast<std::uint8_t>(code));
        const bool drawn = (code >= 32 && code <= 126) || code >= 160;
        ASSERT_EQ(g.code != 0, drawn) << code;
        if (!drawn) continue;
        ASSERT_GE(g.x0, 0.0f);
        ASSERT_LE(g.x1, static_cast<float>(page.width)) << code;
        ASSERT_LE(g.y1, static_cast<float>(page.height)) << code;
        EXPECT_FLOAT_EQ(g.height, metrics.LineHeight()) << code;
        for (auto y = static_cast<std::uint32_t>(g.y0); y < static_cast<std::uint32_t>(g.y1); ++y) {
            for (auto x = static_cast<std::uint32_t>(g.x0); x < static_cast<std::uint32_t>(g.x1); ++x) {
                ASSERT_EQ(owner[y * page.width + x], 0)
                    << "codes " << code << " and " << int(owner[y * page.width + x]);
                owner[y * page.width + x] = static_cast<std::uint8_t>(code);
            }
        }
    }
    // Ink only inside rectangles; letters have ink, the space none.
    std::vector<int> ink(256, 0);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        for (std::uint32_t x = 0; x < page.width; ++x) {
            if (page.Alpha(x, y) == 0) continue;
            ASSERT_NE(owner[y * page.width + x], 0) << x << "," << y;
            ++ink[owner[y * page.width + x]];
        }
    }
    EXPECT_EQ(ink[' '], 0);
    EXPECT_GT(ink['A'], 0);
    EXPECT_GT(ink['W'], ink['.']);
    EXPECT_GT(metrics.Glyph('W').width, metrics.Glyph('.').width);
}

#if defined(VARNOK_HAVE_FONT_RASTER)
// Every glyph's whole ink is on the page: the coverage inside its rectangle
// adds up to the coverage of the glyph the font engine draws on its own, so
// no glyph is cut to its cell (the low line and the descenders of g, j, p,
// q, y, | and @ reach below the ascender's cell at 12 pixels).
TEST(FontRaster, NoGlyphIsCutToItsCell) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    test::TempDir dir;
    const auto run = RunTool(dir, "font-raster", std::string(kFont) + " 12 256 out VERDAN12");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Rgba page;
    ASSERT_TRUE(ReadRgba(dir.path() / "out" / "VERDAN12.PNG", page));
    const std::string met = test::ReadHostFile(dir.path() / "out" / "VERDAN12.MET");
    ui::cUI_Font_Metrics metrics;
    ASSERT_EQ(metrics.Parse(met.data(), static_cast<std::int32_t>(met.size())), 0);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kFont, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 12), 0);
    std::vector<std::uint32_t> cut;
    for (std::uint32_t code = 33; code < 256; ++code) {
        if (code > 126 && code < 161) continue;
        const ui::FontGlyph& g = metrics.Glyph(static_cast<std::uint8_t>(code));
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0) << code;
        std::uint64_t expected = 0;
        const FT_Bitmap& b = face->glyph->bitmap;
        for (std::uint32_t r = 0; r < b.rows; ++r)
            for (std::uint32_t c = 0; c < b.width; ++c)
                expected += b.buffer[r * static_cast<std::uint32_t>(b.pitch) + c];
        std::uint64_t onPage = 0;
        for (auto y = static_cast<std::uint32_t>(g.y0); y < static_cast<std::uint32_t>(g.y1); ++y)
            for (auto x = static_cast<std::uint32_t>(g.x0); x < static_cast<std::uint32_t>(g.x1); ++x)
                onPage += page.Alpha(x, y);
        if (onPage != expected) cut.push_back(code);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_EQ(cut, std::vector<std::uint32_t>{});
}
#endif

// The menus draw a glyph with its texture coordinates 1/512 of the page
// right of and below its rectangle, filtered bilinearly: the last sample of
// a cell lies at texel x1 + width / 512 (y1 + height / 512) and blends the
// texel it falls in with the one before. Every texel such a sample reaches
// past a cell, on the page or wrapped round it, holds no ink, at the sizes
// and page widths the sample fonts use and a wider page.
TEST(FontRaster, TheMenusDrawReachesNoInkPastAGlyphsCell) {
    VARNOK_SKIP_WITHOUT_TOOL();
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(kFont) || !std::filesystem::exists(bold))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const struct {
        std::string font;
        int size;
        int width;
    } cases[] = {{bold, 22, 512}, {bold, 30, 512}, {kFont, 12, 256}, {bold, 30, 1024}};
    for (const auto& c : cases) {
        const std::string label = c.font + " " + std::to_string(c.size) + " on " + std::to_string(c.width);
        test::TempDir dir;
        const auto run =
            RunTool(dir, "font-raster",
                    c.font + " " + std::to_string(c.size) + " " + std::to_string(c.width) + " out F");
        ASSERT_EQ(run.exitCode, 0) << label << ": " << run.err;
        Rgba page;
        ASSERT_TRUE(ReadRgba(dir.path() / "out" / "F.PNG", page)) << label;
        const std::string met = test::ReadHostFile(dir.path() / "out" / "F.MET");
        ui::cUI_Font_Metrics metrics;
        ASSERT_EQ(metrics.Parse(met.data(), static_cast<std::int32_t>(met.size())), 0) << label;
        // The last texel a sample at `edge` plus the shift reaches.
        auto reach = [](float edge, std::uint32_t side) {
            return static_cast<std::int64_t>(std::floor(edge + static_cast<float>(side) / 512.0f - 0.5f)) + 1;
        };
        int marked = 0;
        for (std::uint32_t code = 33; code < 256; ++code) {
            const ui::FontGlyph& g = metrics.Glyph(static_cast<std::uint8_t>(code));
            if (g.code == 0) continue;
            const auto x0 = static_cast<std::int64_t>(g.x0), x1 = static_cast<std::int64_t>(g.x1);
            const auto y0 = static_cast<std::int64_t>(g.y0), y1 = static_cast<std::int64_t>(g.y1);
            const std::int64_t xEnd = reach(g.x1, page.width), yEnd = reach(g.y1, page.height);
            for (std::int64_t y = y0; y <= yEnd; ++y) {
                for (std::int64_t x = x0; x <= xEnd; ++x) {
                    if (x < x1 && y < y1) continue;  // the cell itself
                    const auto px = static_cast<std::uint32_t>(x % page.width);
                    const auto py = static_cast<std::uint32_t>(y % page.height);
                    if (page.Alpha(px, py) != 0 && marked++ < 5)
                        ADD_FAILURE() << label << ": code " << code << " reaches ink at " << px << "," << py;
                }
            }
        }
        EXPECT_EQ(marked, 0) << label;
    }
}

TEST(FontRaster, RefusesBadArguments) {
    VARNOK_SKIP_WITHOUT_TOOL();
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    test::TempDir dir;
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {std::string(kFont) + " 2 256 out F", "bad pixel size"},
        {std::string(kFont) + " 12 20 out F", "bad page width"},
        {std::string(kFont) + " 12 256 out ../F", "bad font name"},
        {"missing.ttf 12 256 out F", "cannot read the font"},
        {std::string(kFont) + " 128 64 out F", "wider than the page"},
        {std::string(kFont) + " 128 256 out F", "do not fit"},
    };
    for (const Case& c : cases) {
        const auto run = RunTool(dir, "font-raster", c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << " -> " << run.err;
    }
}

}  // namespace
}  // namespace varnok
