// font-raster: rasterises a scalable font into a bitmap font page (a PNG of
// white glyphs whose alpha is the glyph's coverage) and its metrics file.
//
//   font-raster <font file> <pixel size> <page width> <out folder> <NAME>
//
// Writes <out folder>/<NAME>.PNG and <out folder>/<NAME>.MET. Character codes
// 32..126 and 160..255 are drawn (codes are Latin-1, so code c shows
// character U+00c); each glyph's rectangle on the page is its advance width
// (widened to its ink where the glyph reaches past it) by the cell height,
// which runs from the highest glyph top to the lowest glyph bottom and is
// never less than the font's line height, so no glyph is cut and text is
// laid out by placing rectangles side by side. Glyphs fill rows of the page
// left to right, with clear texels between them (ClearTexels); the page
// height is the smallest power of two that holds them (at most 4096).
//
// The metrics file: the font name, "size <pixel size>", the line height, then
// "code x0 y0 x1 y1" per glyph, lines ending in CR LF.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/file_limit.h"
#include "platform/path.h"

using namespace varnok;

namespace {

const char kHelp[] =
    "usage:\n"
    "  font-raster <font file> <pixel size> <page width> <out folder> <NAME>\n"
    "      Draw character codes 32-126 and 160-255 of the font at <pixel size>\n"
    "      (6-128) onto a page <page width> (64-4096) pixels wide, written as\n"
    "      <out folder>/<NAME>.PNG, and their rectangles as <NAME>.MET.\n"
    "  font-raster --help\n";

constexpr std::int32_t kMaxPage = 4096;

int Fail(const std::string& message) {
    std::fprintf(stderr, "font-raster: %s\n", message.c_str());
    return 1;
}

bool ParseNumber(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The menus draw a glyph with its texture coordinates moved 1/512 of the
// page right and down, and filter the page bilinearly: a cell's last
// sample lies side / 512 texels past its edge and blends the texel beyond
// it. That many texels and one more stay clear after every cell (and one
// for rounding), so no glyph's edge shows a mark of the next.
std::int32_t ClearTexels(std::int32_t side) {
    return (side + 511) / 512 + 2;
}

bool Drawn(std::uint32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

struct Placed {
    std::uint32_t code;
    std::int32_t x, y;
    std::int32_t advance;  // the cell's width
    std::int32_t left;     // where the pen starts in the cell (0, or left of it for ink left of the pen)
};

struct Page {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB

    // Blends a coverage bitmap in at (x, y), clipped to the rectangle.
    void Draw(const FT_Bitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t clipX0,
              std::int32_t clipY0, std::int32_t clipX1, std::int32_t clipY1) {
        for (std::uint32_t row = 0; row < bitmap.rows; ++row) {
            const std::int32_t py = y + static_cast<std::int32_t>(row);
            if (py < clipY0 || py >= clipY1) continue;
            for (std::uint32_t column = 0; column < bitmap.width; ++column) {
                const std::int32_t px = x + static_cast<std::int32_t>(column);
                if (px < clipX0 || px >= clipX1) continue;
                const std::uint8_t coverage =
                    bitmap.buffer[row * static_cast<std::uint32_t>(bitmap.pitch) + column];
                std::uint32_t& pixel = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(px)];
                const std::uint32_t alpha = std::max<std::uint32_t>(pixel >> 24, coverage);
                pixel = (alpha << 24) | 0x00FFFFFFu;
            }
        }
    }
};

int Rasterise(const char* fontPath, std::int32_t size, std::int32_t pageWidth, const std::string& folder,
              const std::string& name) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Fail("cannot start the font engine");
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        FT_Done_FreeType(library);
        return Fail(std::string("cannot read the font ") + fontPath);
    }
    int result = 0;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
        result = Fail("the font has no size " + std::to_string(size));
    }
    // The cell of every glyph reaches from the highest glyph top to the
    // lowest glyph bottom (at least the font's line), and horizontally over
    // the glyph's advance and its own ink, so no glyph is cut.
    std::int32_t baseline = result ? 0 : static_cast<std::int32_t>((face->size->metrics.ascender + 63) >> 6);
    std::int32_t below = 0;
    const std::int32_t fontLine =
        result ? 0 : static_cast<std::int32_t>((face->size->metrics.height + 63) >> 6);
    std::vector<Placed> placed;
    for (std::uint32_t code = 0; result == 0 && code < 256; ++code) {
        if (!Drawn(code)) continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const std::int32_t advance = static_cast<std::int32_t>((glyph->advance.x + 63) >> 6);
        if (advance <= 0) continue;
        const std::int32_t inkLeft = glyph->bitmap.width > 0 ? glyph->bitmap_left : 0;
        const std::int32_t inkRight = inkLeft + static_cast<std::int32_t>(glyph->bitmap.width);
        const std::int32_t left = std::min(0, inkLeft);
        const std::int32_t width = std::max(advance, inkRight) - left;
        if (glyph->bitmap.rows > 0) {
            baseline = std::max(baseline, static_cast<std::int32_t>(glyph->bitmap_top));
            below = std::max(below, static_cast<std::int32_t>(glyph->bitmap.rows) - glyph->bitmap_top);
        }
        placed.push_back({code, 0, 0, width, left});
    }
    const std::int32_t lineHeight = std::max(fontLine, baseline + below);

    // Place every glyph's cell on rows of the page, with clear texels
    // between cells wide enough for the menus' draw (ClearTexels). The
    // rows' gap depends on the page's height, which the rows decide: the
    // cells are placed again until the two agree.
    const std::int32_t gapX = ClearTexels(pageWidth);
    std::int32_t gapY = ClearTexels(1);
    std::int32_t y = 0;
    Page page;
    page.width = pageWidth;
    for (int pass = 0; result == 0; ++pass) {
        std::int32_t x = 0;
        y = 0;
        for (Placed& p : placed) {
            // The clear texels after a cell are on the page too: a sample
            // past the page's edge wraps to its other side.
            if (p.advance + gapX > pageWidth) {
                result =
                    Fail("glyph " + std::to_string(p.code) + " is wider than the page; use a wider page");
                break;
            }
            if (x + p.advance + gapX > pageWidth) {
                x = 0;
                y += lineHeight + gapY;
            }
            p.x = x;
            p.y = y;
            x += p.advance + gapX;
        }
        page.height = 1;
        while (result == 0 && page.height < y + lineHeight + gapY) page.height *= 2;
        if (result != 0 || ClearTexels(page.height) <= gapY || pass > 8) break;
        gapY = ClearTexels(page.height);
    }
    if (result == 0 && page.height > kMaxPage)
        result = Fail("the glyphs do not fit a page; use a wider page");
    if (result == 0) {
        page.pixels.assign(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height),
                           0x00FFFFFFu);
        for (const Placed& p : placed) {
            if (FT_Load_Char(face, p.code, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot glyph = face->glyph;
            page.Draw(glyph->bitmap, p.x - p.left + glyph->bitmap_left, p.y + baseline - glyph->bitmap_top,
                      p.x, p.y, p.x + p.advance, p.y + lineHeight);
        }
    }
    const std::string family = face->family_name ? face->family_name : "font";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (result != 0) return result;

    platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(page.pixels.data());
    surface.pitch = page.width * 4;
    surface.width = page.width;
    surface.height = page.height;
    surface.format = D3DFMT_A8R8G8B8;
    std::string error;
    const std::string pngPath = folder + "/" + name + ".PNG";
    if (!platform::SaveSurfacePng(pngPath, surface, true, &error)) return Fail(pngPath + ": " + error);

    std::string met =
        family + "\r\nsize " + std::to_string(size) + "\r\n" + std::to_string(lineHeight) + "\r\n";
    for (const Placed& p : placed) {
        met += std::to_string(p.code) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
               std::to_string(p.x + p.advance) + " " + std::to_string(p.y + lineHeight) + "\r\n";
    }
    const std::string metPath = folder + "/" + name + ".MET";
    std::FILE* file = platform::OpenFile(metPath, "wb");
    if (file == nullptr) return Fail("cannot write " + metPath);
    const bool written = std::fwrite(met.data(), 1, met.size(), file) == met.size();
    if (std::fclose(file) != 0 || !written) return Fail("writing " + metPath + " failed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 6) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    std::int32_t size = 0, pageWidth = 0;
    if (!ParseNumber(argv[2], 6, 128, size)) return Fail(std::string("bad pixel size ") + argv[2]);
    if (!ParseNumber(argv[3], 64, kMaxPage, pageWidth)) return Fail(std::string("bad page width ") + argv[3]);
    const std::string name = argv[5];
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) return Fail("bad font name " + name);
    if (!platform::FolderExists(argv[4]) && !platform::CreateFolders(argv[4])) {
        return Fail(std::string("cannot make the folder ") + argv[4]);
    }
    return Rasterise(argv[1], size, pageWidth, argv[4], name);
}
