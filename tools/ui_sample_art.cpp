// ui-sample-art: draws the pictures of the sample menus into a data folder:
// the five tiles of the test backdrop ("BG\TESTBG1.PNG" .. "TESTBG5.PNG",
// 64 x 64, one flat colour each; tile 5's left half differs from its right
// half, since the backdrop splits it between the top and bottom right
// strips) and the test picture ("textures\TESTPIC.PNG", 64 x 64, four
// flat quarters: red top left, green top right, blue bottom left, yellow
// bottom right, inside a one-pixel white frame), and the tree menu's three
// texture pages (256 x 256 each, transparent where nothing is drawn), every
// piece where the menu's page tables (ui/elements/tree_menu_page.h) put it:
//
// "textures\PROGCTRL.PNG", page 1 (x, y, width x height in pixels):
//   header caps and middle   (186, 0) 22x34, (210, 0) 16x34, (228, 0) 26x34:
//                            dark blue, a light edge 2 pixels wide along
//                            the top and the outer side of each cap
//   row caps and middle      (186, 40) 22x19, (210, 40) 16x19, (228, 40) 26x19:
//                            lighter blue, light outer edges on the caps
//   footer caps and middle   (186, 64) 22x42, (210, 64) 16x42, (228, 64) 26x42:
//                            dark blue, light bottom and outer edges
//   sub-menu arrow           (186, 110) 8x14, a white right-pointing triangle
//   scroll arrows            (196, 110) 11x7 up, (196, 120) 11x7 down, white
//   white patch              (210, 110) 8x8: highlight bar, separators and
//                            the hub's backdrop, tinted by vertex colour
//   hub decoration           (70, 125) 57x55, a gold disc
//   list scroll-bar arrow    (159, 4) 16x8, a white upward triangle
//                            (ui/elements/scroll_bar.h)
// The middles are stretched to the menu's width, the caps are drawn 1:1
// (the large style stretches the row caps to 38 high).
//   widgets' images          every rectangle of ui/elements/widget_pages.h
//                            in a flat colour of its own (WidgetPieceColour):
//                            the button's two designs in three rows, the tick
//                            box and its focused image, the tick mark (a
//                            white diagonal band), the selection box's three
//                            rows and the tab frames' four states
//
// "textures\KVPAGE2.PNG", page 2: the hub's seven row icons at
// (1 + 35 r, 137), 33x39 each, every one a white shape on its own colour
// (a disc, a square, a triangle, the euro sign, a diamond, a cross, a bar
// chart), the pound sign at (211, 96) 33x39 on brown, the box's designs
// (styles 0 and 1 nine flat pieces each; the third design's mirrored 21x21
// block with its stretched column and row in colours of their own), the
// selection box's small arrows, the drag picture's three shirt pieces at
// (0, 192), (32, 192) and (64, 192), 32x32 each, white on transparent, and
// the formation marker's frame and shirt at (224, 178) and (224, 210), 30x30.
//
// "badges\B.PNG", 32 x 32: the badge of every club whose picture name
// (its colour-scheme name, "B_db-w") has the stem "B": a white shield with
// a dark rim on transparent; "badges\bnoclub.PNG" the no-club badge, a
// grey shield.
// "shirts\<name>.PNG", 32 x 32: the kit picture of every colour-scheme
// name of the menus' table (people/kit_colours.cpp), the shirt in the
// name's first colour with sleeves in its second, the shorts below in the
// second; "shirts\shinoclb.PNG" and "shonoclb.PNG" the no-club shirt and
// shorts in grey.
//
// "textures\FLAGPAGE.PNG", page 3: a flag of 25x15 for every country id n
// at column (n - 1) mod 10, row (n - 1) / 10: three bands (horizontal for
// odd ids, vertical for even ones) in colours drawn from the id, inside a
// one-pixel dark frame.
//
//   ui-sample-art <data folder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/path.h"
#include "ui/elements/scroll_bar.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/tree_menu_page.h"
#include "ui/elements/widget_pages.h"

namespace {

constexpr std::int32_t kSize = 64;

struct Rgb {
    std::uint8_t r, g, b;
};

// The tiles' colours; tile 5 has a left and a right colour.
constexpr Rgb kTileColours[5] = {{40, 90, 50}, {50, 100, 60}, {30, 80, 40}, {60, 110, 70}, {90, 40, 40}};
constexpr Rgb kTileFiveRight{40, 40, 90};
constexpr Rgb kQuarters[4] = {{220, 30, 30}, {30, 200, 30}, {30, 60, 220}, {230, 210, 30}};

bool Save(const std::string& path, const std::vector<std::uint32_t>& pixels, std::int32_t size = kSize) {
    varnok::platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data()));
    surface.pitch = size * 4;
    surface.width = size;
    surface.height = size;
    surface.format = varnok::D3DFMT_A8R8G8B8;
    std::string error;
    if (!varnok::platform::SaveSurfacePng(path, surface, true, &error)) {
        std::fprintf(stderr, "ui-sample-art: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::uint32_t Argb(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

constexpr Rgb kMenuDark{22, 40, 88};
constexpr Rgb kMenuRow{34, 62, 122};
constexpr Rgb kMenuEdge{110, 140, 210};

// The tree menu's pieces on the 256 x 256 widget page; the rest transparent.
std::vector<std::uint32_t> WidgetPage() {
    using varnok::ui::TreePageRect;
    const std::int32_t n = varnok::ui::kTreePageSize;
    std::vector<std::uint32_t> page(static_cast<std::size_t>(n * n), 0u);
    auto fill = [&](const TreePageRect& r, auto&& colourAt) {
        for (std::int32_t y = 0; y < r.h; ++y) {
            for (std::int32_t x = 0; x < r.w; ++x)
                page[static_cast<std::size_t>((r.y + y) * n + r.x + x)] = colourAt(x, y);
        }
    };
    // Caps carry a light outer edge two pixels wide; the header a light top
    // and the footer a light bottom.
    auto piece = [&](const TreePageRect& r, Rgb body, bool leftEdge, bool rightEdge, bool top, bool bottom) {
        fill(r, [&](std::int32_t x, std::int32_t y) {
            const bool edge = (leftEdge && x < 2) || (rightEdge && x >= r.w - 2) || (top && y < 2) ||
                              (bottom && y >= r.h - 2);
            return Argb(edge ? kMenuEdge : body);
        });
    };
    using namespace varnok::ui;
    piece(kTreePageHeaderLeft, kMenuDark, true, false, true, false);
    piece(kTreePageHeaderMiddle, kMenuDark, false, false, true, false);
    piece(kTreePageHeaderRight, kMenuDark, false, true, true, false);
    piece(kTreePageRowLeft, kMenuRow, true, false, false, false);
    piece(kTreePageRowMiddle, kMenuRow, false, false, false, false);
    piece(kTreePageRowRight, kMenuRow, false, true, false, false);
    piece(kTreePageFooterLeft, kMenuDark, true, false, false, true);
    piece(kTreePageFooterMiddle, kMenuDark, false, false, false, true);
    piece(kTreePageFooterRight, kMenuDark, false, true, false, true);
    fill(kTreePageWhite, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
    // A right-pointing arrow and the two scroll arrows, white on transparent.
    fill(kTreePageArrow, [](std::int32_t x, std::int32_t y) {
        const std::int32_t half = y < 7 ? y : 13 - y;
        return x <= half ? 0xFFFFFFFFu : 0u;
    });
    fill(kTreePageScrollUp,
         [](std::int32_t x, std::int32_t y) { return x >= 5 - y && x <= 5 + y ? 0xFFFFFFFFu : 0u; });
    fill(kTreePageScrollDown,
         [](std::int32_t x, std::int32_t y) { return x >= y - 1 && x <= 11 - y ? 0xFFFFFFFFu : 0u; });
    // The list scroll bar's arrow: a white triangle pointing up, its base
    // the full 16 texels wide.
    fill(TreePageRect{kScrollArrowTexelX, kScrollArrowTexelY, kScrollArrowTexelW, kScrollArrowTexelH},
         [](std::int32_t x, std::int32_t y) { return x >= 7 - y && x <= 8 + y ? 0xFFFFFFFFu : 0u; });
    // The hub's decoration: a gold disc.
    fill(kTreePageDecoration, [](std::int32_t x, std::int32_t y) {
        const std::int32_t dx = 2 * x - 56, dy = 2 * y - 54;
        return dx * dx + dy * dy <= 50 * 50 ? Argb(Rgb{230, 190, 40}) : 0u;
    });
    return page;
}

// Paints shapes into a 256 x 256 page.
struct Canvas {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(
        static_cast<std::size_t>(varnok::ui::kTreePageSize * varnok::ui::kTreePageSize), 0u);
    template <typename ColourAt>
    void Fill(const varnok::ui::TreePageRect& r, ColourAt&& colourAt) {
        const std::int32_t n = varnok::ui::kTreePageSize;
        for (std::int32_t y = 0; y < r.h; ++y) {
            for (std::int32_t x = 0; x < r.w; ++x) {
                const std::uint32_t c = colourAt(x, y);
                if (c != 0u) pixels[static_cast<std::size_t>((r.y + y) * n + r.x + x)] = c;
            }
        }
    }
};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The flat colour of a widget piece: a hue per widget image group, lighter
// from left cap to middle to right cap and shifted per row, so that every
// rectangle differs from its neighbours. `group` numbers the tables of
// widget_pages.h, `row` the row (or state) and `piece` the piece.
Rgb WidgetPieceColour(std::int32_t group, std::int32_t row, std::int32_t piece) {
    constexpr Rgb kGroups[8] = {{40, 80, 200},  {120, 60, 160}, {90, 90, 90},   {70, 70, 140},
                                {100, 100, 60}, {150, 60, 40},  {40, 120, 120}, {200, 120, 20}};
    const Rgb g = kGroups[group % 8];
    auto shift = [](std::uint8_t c, std::int32_t by) {
        return static_cast<std::uint8_t>(std::min(255, static_cast<std::int32_t>(c) + by));
    };
    const std::int32_t rowShift[4] = {0, 90, 45, 135};
    const std::int32_t r = rowShift[row % 4];
    // Rows move through red, then green; pieces brighten by 20 and 40.
    return Rgb{shift(g.r, r), shift(g.g, (r * 2) % 150 + 20 * piece), shift(g.b, 20 * piece)};
}

// Paints a texel rectangle inclusive of both corners; a single column or
// row also takes the texel before it, since a stretched piece samples the
// boundary between the two.
template <typename Page>
void PaintPiece(Page& page, const varnok::ui::TexelRect& t, Rgb colour) {
    const std::int32_t x0 = std::min(t.x0, t.x1), x1 = std::max(t.x0, t.x1);
    const std::int32_t y0 = std::min(t.y0, t.y1), y1 = std::max(t.y0, t.y1);
    const std::int32_t left = x0 == x1 ? x0 - 1 : x0;
    const std::int32_t top = y0 == y1 ? y0 - 1 : y0;
    page.Fill(varnok::ui::TreePageRect{left, top, x1 - left + 1, y1 - top + 1},
              [&](std::int32_t, std::int32_t) { return Argb(colour); });
}

// The hub's icons: a white shape on a coloured tile, one shape per row.
std::vector<std::uint32_t> HubPage() {
    using varnok::ui::TreePageRect;
    constexpr Rgb kTiles[varnok::ui::kHubIcons] = {{40, 130, 60},  {40, 80, 170},  {170, 50, 50},
                                                   {40, 120, 160}, {120, 60, 150}, {200, 120, 30},
                                                   {90, 90, 100}};
    Canvas canvas;
    // Shape tests in the 33 x 39 tile, centred at (16, 19).
    auto shape = [](std::int32_t kind, std::int32_t x, std::int32_t y) {
        const std::int32_t dx = x - 16, dy = y - 19;
        const std::int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
        switch (kind) {
            case 0:
                return dx * dx + dy * dy <= 100;  // disc
            case 1:
                return ax <= 9 && ay <= 9;  // square
            case 2:
                return dy >= -9 && dy <= 9 && 2 * ax <= dy + 9;  // triangle
            case 3:                                              // euro sign: an open ring and two bars
            {
                const std::int32_t d = dx * dx + dy * dy;
                const bool ring = d >= 64 && d <= 121 && !(dx > 3 && ay < 6);
                return ring || (dx >= -13 && dx <= 2 && (dy == -2 || dy == 2));
            }
            case 4:
                return ax + ay <= 11;  // diamond
            case 5:
                return (ax <= 2 && ay <= 11) || (ay <= 2 && ax <= 11);  // cross
            case 6:  // bar chart: three bars rising to the right
                return dy <= 10 && ((dx >= -11 && dx <= -6 && dy >= 2) || (dx >= -3 && dx <= 2 && dy >= -4) ||
                                    (dx >= 5 && dx <= 10 && dy >= -10));
            default:  // pound sign: a hooked stem, a cross bar and a foot
                return (dx >= -5 && dx <= -2 && dy >= -8 && dy <= 9) ||
                       (dy >= -12 && dy <= -9 && dx >= -4 && dx <= 6) ||
                       (dx >= 4 && dx <= 7 && dy >= -11 && dy <= -6) || (ay <= 1 && dx >= -10 && dx <= 3) ||
                       (dy >= 8 && dy <= 10 && dx >= -10 && dx <= 9);
        }
    };
    for (std::int32_t row = 0; row < varnok::ui::kHubIcons; ++row) {
        const Rgb tile = kTiles[row];
        canvas.Fill(varnok::ui::HubIconRect(row),
                    [&](std::int32_t x, std::int32_t y) { return shape(row, x, y) ? kWhite : Argb(tile); });
    }
    canvas.Fill(varnok::ui::kHubPoundIcon, [&](std::int32_t x, std::int32_t y) {
        return shape(7, x, y) ? kWhite : Argb(Rgb{150, 110, 40});
    });
    // The drag picture's shirt pieces (ui/elements/sheet_hooks.h), 32 x 32
    // each, white on transparent so that the vertex colour tints them: the
    // shirt's outline one texel wider all round (its base), the shirt (a
    // body with two sleeves) and the piece (the collar and the sleeve ends).
    auto shirt = [](std::int32_t x, std::int32_t y, std::int32_t grow) {
        const bool body = x >= 9 - grow && x <= 22 + grow && y >= 6 - grow && y <= 29 + grow;
        const bool sleeves = y >= 6 - grow && y <= 14 + grow && x >= 2 - grow && x <= 29 + grow;
        return body || sleeves;
    };
    auto rect = [](const float* r) {
        const auto px = [](float v) { return static_cast<std::int32_t>(v * varnok::ui::kTreePageSize); };
        return varnok::ui::TreePageRect{px(r[0]), px(r[1]), px(r[2]) - px(r[0]), px(r[3]) - px(r[1])};
    };
    canvas.Fill(rect(varnok::ui::kShirtBaseRect),
                [&](std::int32_t x, std::int32_t y) { return shirt(x, y, 1) ? kWhite : 0u; });
    canvas.Fill(rect(varnok::ui::kShirtRect),
                [&](std::int32_t x, std::int32_t y) { return shirt(x, y, 0) ? kWhite : 0u; });
    canvas.Fill(rect(varnok::ui::kShirtPieceRect), [&](std::int32_t x, std::int32_t y) {
        const bool collar = y >= 6 && y <= 8 && x >= 12 && x <= 19;
        const bool cuffs = y >= 6 && y <= 14 && (x <= 4 || x >= 27) && x >= 2 && x <= 29;
        return collar || cuffs ? kWhite : 0u;
    });
    // The tactics page's formation marker, 30 x 30 each: its frame (the
    // shirt one texel wider, dark, drawn in the UI's white) at (224, 178)
    // and the shirt itself (white, tinted with the position group's colour)
    // at (224, 210).
    canvas.Fill(varnok::ui::TreePageRect{224, 178, 30, 30}, [&](std::int32_t x, std::int32_t y) {
        return shirt(x, y, 1) ? Argb(Rgb{30, 30, 30}) : 0u;
    });
    canvas.Fill(varnok::ui::TreePageRect{224, 210, 30, 30},
                [&](std::int32_t x, std::int32_t y) { return shirt(x, y, 0) ? kWhite : 0u; });
    return canvas.pixels;
}

// The flags: three bands in colours drawn from the id, in a dark frame.
std::vector<std::uint32_t> FlagPage() {
    constexpr Rgb kPalette[8] = {{200, 30, 40},  {250, 250, 250}, {30, 70, 170},  {20, 140, 60},
                                 {240, 200, 30}, {20, 20, 20},    {90, 170, 230}, {230, 110, 20}};
    Canvas canvas;
    const std::int32_t flags = varnok::ui::kFlagsPerRow * varnok::ui::kFlagRows;
    for (std::int32_t id = 1; id <= flags; ++id) {
        const std::uint32_t bands[3] = {Argb(kPalette[id % 8]), Argb(kPalette[(id / 8 + 1) % 8]),
                                        Argb(kPalette[(id / 64 + 3 + id % 3) % 8])};
        const bool horizontal = id % 2 == 1;
        canvas.Fill(varnok::ui::FlagRect(id), [&](std::int32_t x, std::int32_t y) {
            const bool frame =
                x == 0 || y == 0 || x == varnok::ui::kFlagWidth - 1 || y == varnok::ui::kFlagHeight - 1;
            if (frame) return Argb(Rgb{30, 30, 30});
            const std::int32_t band = horizontal ? (y - 1) * 3 / (varnok::ui::kFlagHeight - 2)
                                                 : (x - 1) * 3 / (varnok::ui::kFlagWidth - 2);
            return bands[band];
        });
    }
    return canvas.pixels;
}

// The widgets' images on page 1, painted over the tree menu's pieces
// (which keep clear of them).
std::vector<std::uint32_t> WithPageOneWidgets(std::vector<std::uint32_t> pixels) {
    using namespace varnok::ui;
    Canvas canvas;
    canvas.pixels = std::move(pixels);
    const ThreePieces* buttons[6] = {&kButtonANormal, &kButtonAPressed, &kButtonAFocused,
                                     &kButtonBNormal, &kButtonBPressed, &kButtonBFocused};
    for (std::int32_t i = 0; i < 6; ++i) {
        for (std::int32_t p = 0; p < 3; ++p)
            PaintPiece(canvas, (*buttons[i])[static_cast<std::size_t>(p)],
                       WidgetPieceColour(i / 3, i % 3, p));
    }
    PaintPiece(canvas, kTickBox, WidgetPieceColour(2, 0, 0));
    PaintPiece(canvas, kTickBoxFocused, WidgetPieceColour(2, 1, 0));
    // The tick: a white band from the lower left to the upper right.
    const TexelRect& t = kTickMark;
    canvas.Fill(TreePageRect{t.x0, t.y0, t.Width() + 1, t.Height() + 1}, [](std::int32_t x, std::int32_t y) {
        const std::int32_t d = x + y - 28;
        return d >= -4 && d <= 4 ? kWhite : 0u;
    });
    const ThreePieces* selects[3] = {&kSelectRowA, &kSelectRowB, &kSelectRowC};
    for (std::int32_t i = 0; i < 3; ++i) {
        for (std::int32_t p = 0; p < 3; ++p)
            PaintPiece(canvas, (*selects[i])[static_cast<std::size_t>(p)], WidgetPieceColour(3, i, p));
    }
    for (std::int32_t state = 0; state < 4; ++state) {
        for (std::int32_t p = 0; p < 3; ++p) {
            PaintPiece(canvas, kTabFrames[static_cast<std::size_t>(state)][static_cast<std::size_t>(p)],
                       WidgetPieceColour(4, state, p));
        }
    }
    return canvas.pixels;
}

// The box's designs and the selection box's small arrows on page 2.
std::vector<std::uint32_t> WithPageTwoWidgets(std::vector<std::uint32_t> pixels) {
    using namespace varnok::ui;
    Canvas canvas;
    canvas.pixels = std::move(pixels);
    for (std::int32_t style = 0; style < 2; ++style) {
        for (std::int32_t p = 0; p < 9; ++p) {
            PaintPiece(canvas, kBoxDesigns[static_cast<std::size_t>(style)][static_cast<std::size_t>(p)],
                       WidgetPieceColour(5 + style, p / 3, p % 3));
        }
    }
    // The third design: one corner block read mirrored, its stretched
    // column (178..179) and row (253) marked apart.
    canvas.Fill(TreePageRect{159, 234, 21, 21}, [](std::int32_t x, std::int32_t y) {
        const bool column = x >= 19;
        const bool row = y == 19;
        return Argb(column && row ? Rgb{250, 250, 120}
                    : column      ? Rgb{220, 60, 160}
                    : row         ? Rgb{60, 220, 160}
                                  : Rgb{110, 40, 110});
    });
    PaintPiece(canvas, kSelectSmallLeft, Rgb{250, 120, 0});
    PaintPiece(canvas, kSelectSmallRight, Rgb{0, 120, 250});
    // The player lists' markers along the top: the transfer-status tag (white,
    // for the field's colour to tint) at both of its places, the suspension
    // card and the injury cross.
    const auto tag = [](std::int32_t x, std::int32_t y) {
        const bool hole = x >= 5 && x <= 8 && y >= 3 && y <= 6;
        return hole ? 0u : Argb(Rgb{255, 255, 255});
    };
    canvas.Fill(TreePageRect{62, 5, 14, 17}, tag);
    canvas.Fill(TreePageRect{196, 5, 14, 17}, tag);
    canvas.Fill(TreePageRect{22, 5, 14, 17}, [](std::int32_t, std::int32_t) {
        return Argb(Rgb{220, 30, 30});
    });
    canvas.Fill(TreePageRect{36, 0, 22, 25}, [](std::int32_t x, std::int32_t y) {
        const bool cross = (x >= 8 && x <= 13) || (y >= 9 && y <= 15);
        return Argb(cross ? Rgb{220, 30, 30} : Rgb{255, 255, 255});
    });
    return canvas.pixels;
}

// The pages' pictures (32 x 32): the twelve training sessions in their
// category's colour with as many white bars as the kind's place in it, and
// the inbox's match-day, news and home-button pictures.
constexpr std::int32_t kIconSize = 32;
struct Icon {
    const char* name;
    Rgb colour;
    std::int32_t bars;
};
constexpr Icon kIcons[] = {
    {"trnrest", {110, 110, 110}, 0}, {"trnpens", {40, 150, 60}, 1},   {"trnskill", {40, 150, 60}, 2},
    {"trnspf", {40, 80, 190}, 1},    {"trnspa", {40, 80, 190}, 2},    {"trntp", {40, 80, 190}, 3},
    {"trngym", {190, 50, 40}, 1},    {"trnspd", {190, 50, 40}, 2},    {"trnstam", {190, 50, 40}, 3},
    {"trnmp", {220, 150, 30}, 1},    {"trn5as", {220, 150, 30}, 2},   {"trnAvD", {220, 150, 30}, 3},
    {"MATCHDAY", {30, 140, 60}, 3},  {"TMPNEWS", {200, 200, 200}, 2}, {"HBTN", {230, 190, 40}, 1},
};

std::vector<std::uint32_t> IconPixels(const Icon& icon) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSize * kIconSize));
    for (std::int32_t y = 0; y < kIconSize; ++y) {
        for (std::int32_t x = 0; x < kIconSize; ++x) {
            const bool frame = x < 2 || y < 2 || x >= kIconSize - 2 || y >= kIconSize - 2;
            // Bar n covers rows 8n..8n+3 of the inside, from x 8 to 23.
            const bool bar = x >= 8 && x < 24 && y >= 6 && (y - 6) % 8 < 4 && (y - 6) / 8 < icon.bars;
            pixels[static_cast<std::size_t>(y * kIconSize + x)] =
                frame || bar ? 0xFFFFFFFFu : Argb(icon.colour);
        }
    }
    return pixels;
}

// The club pictures (32 x 32).
constexpr Rgb kNoClubGrey{150, 150, 150};

// A shield: flat top, straight sides down to the middle, then narrowing to
// a point; a two-texel rim.
std::vector<std::uint32_t> BadgePixels(Rgb body) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSize * kIconSize), 0u);
    auto inside = [](std::int32_t x, std::int32_t y, std::int32_t inset) {
        if (y < 2 + inset || y > 30 - inset) return false;
        const std::int32_t narrow = y < 16 ? 0 : (y - 16);
        return x >= 3 + inset + narrow && x <= 28 - inset - narrow;
    };
    for (std::int32_t y = 0; y < kIconSize; ++y) {
        for (std::int32_t x = 0; x < kIconSize; ++x) {
            if (!inside(x, y, 0)) continue;
            pixels[static_cast<std::size_t>(y * kIconSize + x)] =
                inside(x, y, 2) ? Argb(body) : Argb({30, 30, 40});
        }
    }
    return pixels;
}

// A kit: the shirt (body and sleeves) over the shorts; either part may be
// left out (a no-club shirt or shorts alone).
std::vector<std::uint32_t> KitPixels(Rgb shirt, Rgb sleeves, Rgb shorts, bool drawShirt, bool drawShorts) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSize * kIconSize), 0u);
    for (std::int32_t y = 0; y < kIconSize; ++y) {
        for (std::int32_t x = 0; x < kIconSize; ++x) {
            std::uint32_t c = 0u;
            const bool body = y >= 2 && y < 20 && x >= 10 && x < 22;
            const bool sleeve = y >= 2 && y < 9 && ((x >= 3 && x < 10) || (x >= 22 && x < 29));
            const bool legs = y >= 21 && y < 30 && x >= 10 && x < 22 && !(y >= 25 && x >= 15 && x < 17);
            if (drawShirt && body) c = Argb(shirt);
            if (drawShirt && sleeve) c = Argb(sleeves);
            if (drawShorts && legs) c = Argb(shorts);
            pixels[static_cast<std::size_t>(y * kIconSize + x)] = c;
        }
    }
    return pixels;
}

// The colour of one word of a scheme name ("db", "w", "blck", "skyblu" ...).
Rgb SchemeWordColour(const std::string& word) {
    struct Word {
        const char* text;
        Rgb colour;
    };
    static constexpr Word kWords[] = {
        {"db", {20, 30, 110}},   {"drkblu", {20, 30, 110}},  {"b", {40, 80, 200}},
        {"blue", {40, 80, 200}}, {"w", {240, 240, 240}},     {"white", {240, 240, 240}},
        {"blck", {20, 20, 20}},  {"blk", {20, 20, 20}},      {"black", {20, 20, 20}},
        {"g", {30, 150, 60}},    {"green", {30, 150, 60}},   {"r", {200, 30, 30}},
        {"red", {200, 30, 30}},  {"c", {120, 20, 50}},       {"claret", {120, 20, 50}},
        {"a", {140, 190, 230}},  {"o", {240, 130, 20}},      {"orange", {240, 130, 20}},
        {"p", {110, 40, 140}},   {"sb", {120, 180, 240}},    {"skyblu", {120, 180, 240}},
        {"y", {240, 210, 30}},   {"yellow", {240, 210, 30}},
    };
    for (const Word& w : kWords) {
        if (word == w.text) return w.colour;
    }
    return kNoClubGrey;
}

// The colour-scheme names of the menus' colour-code table.
constexpr const char* kSchemeNames[] = {
    "B_b-blck", "B_black",  "B_w-blck", "B_w-g",    "B_white",  "B_w-p", "B_blue",   "B_b-p",
    "B_b-w",    "B_db_r",   "B_db-blk", "B_db-w",   "B_drkblu", "B_c-a", "B_c-b",    "B_claret",
    "B_green",  "B_o-blck", "B_orange", "B_r-blck", "B_r-blue", "B_r-w", "B-red",    "B_sb-db",
    "B_sb-w",   "B_skyblu", "B_y-b",    "B_y-blck", "B_y-g",    "B_y-r", "B-yellow",
};

// The kit of a scheme name: the words after "B_" (or "B-") split at '-'
// and '_'; the first colours the shirt, the second (else the first) the
// sleeves and shorts.
std::vector<std::uint32_t> SchemeKit(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    for (char c : name.substr(2)) {
        if (c == '-' || c == '_') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    const Rgb first = words.empty() ? kNoClubGrey : SchemeWordColour(words[0]);
    const Rgb second = words.size() > 1 ? SchemeWordColour(words[1]) : first;
    return KitPixels(first, second, second, true, true);
}

bool SaveClubPictures() {
    if (!varnok::platform::CreateFolders("badges") || !varnok::platform::CreateFolders("shirts"))
        return false;
    if (!Save("badges\\B.PNG", BadgePixels({240, 240, 240}), kIconSize)) return false;
    if (!Save("badges\\bnoclub.PNG", BadgePixels(kNoClubGrey), kIconSize)) return false;
    for (const char* name : kSchemeNames) {
        if (!Save(std::string("shirts\\") + name + ".PNG", SchemeKit(name), kIconSize)) return false;
    }
    if (!Save("shirts\\shinoclb.PNG", KitPixels(kNoClubGrey, kNoClubGrey, kNoClubGrey, true, false),
              kIconSize))
        return false;
    return Save("shirts\\shonoclb.PNG", KitPixels(kNoClubGrey, kNoClubGrey, kNoClubGrey, false, true),
                kIconSize);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(
            "usage: ui-sample-art <data folder>\n"
            "Writes BG\\TESTBG1..5.PNG, textures\\TESTPIC.PNG and the tree menu's pages\n"
            "textures\\PROGCTRL.PNG, KVPAGE2.PNG and FLAGPAGE.PNG, and the pages' training\n"
            "and inbox pictures, and the clubs' badges (badges\\) and kits (shirts\\) into the\n"
            "folder.\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    varnok::platform::SetBaseFolder(argv[1]);
    if (!varnok::platform::CreateFolders("BG") || !varnok::platform::CreateFolders("textures")) {
        std::fprintf(stderr, "ui-sample-art: cannot create the folders in %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize * kSize));
    for (int tile = 1; tile <= 5; ++tile) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Rgb c = tile == 5 && x >= kSize / 2 ? kTileFiveRight : kTileColours[tile - 1];
                pixels[static_cast<std::size_t>(y * kSize + x)] = Argb(c);
            }
        }
        if (!Save("BG\\TESTBG" + std::to_string(tile) + ".PNG", pixels)) return 1;
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool frame = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            const int quarter = (y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2 ? 1 : 0);
            pixels[static_cast<std::size_t>(y * kSize + x)] = frame ? 0xFFFFFFFFu : Argb(kQuarters[quarter]);
        }
    }
    if (!Save("textures\\TESTPIC.PNG", pixels)) return 1;
    if (!Save("textures\\PROGCTRL.PNG", WithPageOneWidgets(WidgetPage()), varnok::ui::kTreePageSize))
        return 1;
    if (!Save("textures\\KVPAGE2.PNG", WithPageTwoWidgets(HubPage()), varnok::ui::kTreePageSize)) return 1;
    if (!Save("textures\\FLAGPAGE.PNG", FlagPage(), varnok::ui::kTreePageSize)) return 1;
    for (const Icon& icon : kIcons) {
        if (!Save(std::string("textures\\") + icon.name + ".PNG", IconPixels(icon), kIconSize)) return 1;
    }
    if (!SaveClubPictures()) return 1;
    std::printf("wrote the sample menu pictures into %s\n", argv[1]);
    return 0;
}
