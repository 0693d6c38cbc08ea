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
//   hub decoration           (70, 125) 57x55, a white star on a gold disc
//   list scroll-bar arrow    (159, 4) 16x8, a white upward triangle
//                            (ui/elements/scroll_bar.h)
// The middles are stretched to the menu's width, the caps are drawn 1:1
// (the large style stretches the row caps to 38 high).
//   widgets' images          every rectangle of ui/elements/widget_pages.h:
//                            each button row and selection-box row one
//                            rounded bar with a border (its caps and middle
//                            cut from it; arrows in the selection box's
//                            caps), the tick box a framed square, the tick
//                            mark a white tick, the tab frames tabs open at
//                            the foot; normal, pressed and focused looks apart
//
// "textures\KVPAGE2.PNG", page 2: the hub's seven row icons at
// (1 + 35 r, 137), 33x39 each, every one a white shape on its own colour
// (a disc, a square, a triangle, the euro sign, a diamond, a cross, a bar
// chart), the pound sign at (211, 96) 33x39 on brown, the box's designs
// (styles 0 and 1 a framed panel each over their nine pieces; the third
// design's mirrored 21x21 corner), the selection box's small arrows, the
// drag picture's three shirt pieces at (194, 24), (194, 42) and (194, 60),
// 16x16 each, the watched match's player marker (its backing at (169, 3)
// 22x23, its trim at (131, 3) 19x19 and its body at (150, 3) 18x19), the
// formation marker's frame and shirt at (224, 178) and (224, 210), 30x30, the cards,
// injury cross, substitution arrows, football and transfer tags along the
// top, the live match's event pictures at x 213 (corner flag, goal, save,
// miss), the six main countries' pictures (their flags, large, in a gold
// frame) and the crossed-out no-country picture; the corner (248, 248) to
// (255, 255) stays clear: the fields' "no picture".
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
// The pictures the data fields name: the portraits "faces\<kind><group>
// <variant>_<mood>.PNG" for every kind, country group, variant and mood the
// portrait rule can make, the facilities "factex\<name>.PNG" of the club
// shop, training and medical centre at their three levels, the stadiums
// "textures\S<level>A.PNG" (from the side) and "S<level>B.PNG" (from above)
// for levels 1 to 6, and the position markers "textures\PLYR_<name>.PNG"
// for every position name of the folder's language strings, and the
// trophies "textures\tr_<name>.PNG" the competitions name.
//
//   ui-sample-art <data folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "people/playing_position.h"
#include "platform/d3d9/png_save.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "ui/elements/scroll_bar.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/tree_menu_page.h"
#include "ui/elements/widget_pages.h"
#include "world/main_countries.h"

namespace {

constexpr std::int32_t kSize = 64;

struct Rgb {
    std::uint8_t r, g, b;
};

// The tiles' colours; tile 5 has a left and a right colour.
constexpr Rgb kTileColours[5] = {{40, 90, 50}, {50, 100, 60}, {30, 80, 40}, {60, 110, 70}, {90, 40, 40}};
constexpr Rgb kTileFiveRight{40, 40, 90};
constexpr Rgb kQuarters[4] = {{220, 30, 30}, {30, 200, 30}, {30, 60, 220}, {230, 210, 30}};

bool Save(const std::string& path, const std::vector<std::uint32_t>& pixels, std::int32_t size = kSize,
          std::int32_t height = 0) {
    varnok::platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data()));
    surface.pitch = size * 4;
    surface.width = size;
    surface.height = height > 0 ? height : size;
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

// A five-pointed star's test in a box of s x s.
bool Star(std::int32_t x, std::int32_t y, std::int32_t s) {
    // The star as the union of five triangles from the centre to each
    // point, tested through the polar angle: radius falls linearly from the
    // point (outer) to the notch (inner) between points.
    const double cx = x + 0.5 - s / 2.0, cy = y + 0.5 - s / 2.0;
    const double r = std::sqrt(cx * cx + cy * cy);
    const double outer = s / 2.0 - 0.5, inner = outer * 0.4;
    double a = std::atan2(cx, -cy);  // 0 at the top, clockwise
    const double step = 2.0 * 3.14159265358979 / 5.0;
    a = std::fmod(a + 2.0 * 3.14159265358979, step);
    const double f = std::fabs(a - step / 2.0) / (step / 2.0);  // 1 at a point, 0 at a notch
    return r <= inner + (outer - inner) * f;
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
    // The hub's decoration: a white star on a gold disc.
    fill(kTreePageDecoration, [](std::int32_t x, std::int32_t y) {
        const std::int32_t dx = 2 * x - 56, dy = 2 * y - 54;
        if (dx * dx + dy * dy > 50 * 50) return 0u;
        return Star(x - 3, y - 2, 50) ? 0xFFFFFFFFu : Argb(Rgb{230, 190, 40});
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
    // A shirt (a body with two sleeves) in a 32 x 32 cell, `grow` texels
    // wider all round.
    auto shirt = [](std::int32_t x, std::int32_t y, std::int32_t grow) {
        const bool body = x >= 9 - grow && x <= 22 + grow && y >= 6 - grow && y <= 29 + grow;
        const bool sleeves = y >= 6 - grow && y <= 14 + grow && x >= 2 - grow && x <= 29 + grow;
        return body || sleeves;
    };
    // The drag picture's shirt pieces (ui/elements/sheet_hooks.h), 16 x 16
    // each (the 32 x 32 shirt at half size), white on transparent so that
    // the vertex colour tints them: the shirt's outline one texel wider all
    // round (its base), the shirt and the piece (the collar and the sleeve
    // ends).
    auto rect = [](const float* r) {
        const auto px = [](float v) { return static_cast<std::int32_t>(v * varnok::ui::kTreePageSize); };
        return varnok::ui::TreePageRect{px(r[0]), px(r[1]), px(r[2]) - px(r[0]), px(r[3]) - px(r[1])};
    };
    canvas.Fill(rect(varnok::ui::kShirtBaseRect),
                [&](std::int32_t x, std::int32_t y) { return shirt(2 * x, 2 * y, 2) ? kWhite : 0u; });
    canvas.Fill(rect(varnok::ui::kShirtRect),
                [&](std::int32_t x, std::int32_t y) { return shirt(2 * x, 2 * y, 0) ? kWhite : 0u; });
    canvas.Fill(rect(varnok::ui::kShirtPieceRect), [&](std::int32_t x, std::int32_t y) {
        const std::int32_t sx = 2 * x, sy = 2 * y;
        const bool collar = sy >= 6 && sy <= 8 && sx >= 12 && sx <= 19;
        const bool cuffs = sy >= 6 && sy <= 14 && (sx <= 4 || sx >= 27) && sx >= 2 && sx <= 29;
        return collar || cuffs ? kWhite : 0u;
    });
    // The watched match's player marker: the shirt's backing (the shirt one
    // texel wider, white, as the UI's white draws it, two texels down and
    // right: an edge that parts every kit, the goalkeepers' green and the
    // green kits among them, from the pitch), the whole shirt in white for
    // the trim colour and, one texel right of it, the shirt's body without
    // the sleeve ends for the body colour; the number goes over them.
    const auto scaled = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            std::int32_t grow) { return shirt(x * 32 / w, y * 32 / h, grow); };
    canvas.Fill(varnok::ui::TreePageRect{169, 3, 22, 23},
                [&](std::int32_t x, std::int32_t y) { return scaled(x, y, 22, 23, 1) ? kWhite : 0u; });
    canvas.Fill(varnok::ui::TreePageRect{131, 3, 19, 19},
                [&](std::int32_t x, std::int32_t y) { return scaled(x, y, 19, 19, 0) ? kWhite : 0u; });
    canvas.Fill(varnok::ui::TreePageRect{150, 3, 18, 19}, [&](std::int32_t x, std::int32_t y) {
        const std::int32_t sx = x * 32 / 18, sy = y * 32 / 19;
        const bool body = sx >= 9 && sx <= 22 && sy >= 6 && sy <= 29;
        const bool sleeves = sy >= 6 && sy <= 14 && sx >= 6 && sx <= 25;
        return body || sleeves ? kWhite : 0u;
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

// A flag's colour at (x, y) of a w x h field: three bands (horizontal for
// odd ids, vertical for even ones) in colours drawn from the id.
std::uint32_t FlagBand(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    constexpr Rgb kPalette[8] = {{200, 30, 40},  {250, 250, 250}, {30, 70, 170},  {20, 140, 60},
                                 {240, 200, 30}, {20, 20, 20},    {90, 170, 230}, {230, 110, 20}};
    const std::uint32_t bands[3] = {Argb(kPalette[id % 8]), Argb(kPalette[(id / 8 + 1) % 8]),
                                    Argb(kPalette[(id / 64 + 3 + id % 3) % 8])};
    const bool horizontal = id % 2 == 1;
    return bands[horizontal ? y * 3 / h : x * 3 / w];
}

// The flags: FlagBand inside a one-pixel dark frame.
std::vector<std::uint32_t> FlagPage() {
    Canvas canvas;
    const std::int32_t flags = varnok::ui::kFlagsPerRow * varnok::ui::kFlagRows;
    for (std::int32_t id = 1; id <= flags; ++id) {
        canvas.Fill(varnok::ui::FlagRect(id), [&](std::int32_t x, std::int32_t y) {
            const bool frame =
                x == 0 || y == 0 || x == varnok::ui::kFlagWidth - 1 || y == varnok::ui::kFlagHeight - 1;
            if (frame) return Argb(Rgb{30, 30, 30});
            return FlagBand(id, x - 1, y - 1, varnok::ui::kFlagWidth - 2, varnok::ui::kFlagHeight - 2);
        });
    }
    return canvas.pixels;
}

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

// A framed panel of w x h texels: a dark outline, a light border `border`
// texels wide inside it and the body, the corners rounded with radius
// `radius`; `openBottom` leaves the bottom side without outline or border
// (a tab standing on its page).
struct Panel {
    Rgb outline, border, body;
    std::int32_t radius, borderWidth;
    bool openBottom;
    std::uint32_t At(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
        return At(x, y, w, h, Argb(body));
    }
    // The same with the body in colour `bodyColour`.
    std::uint32_t At(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::uint32_t bodyColour) const {
        // Distance inside the rounded outline, in texels.
        const std::int32_t dx = std::min(x, w - 1 - x), dyTop = y, dyBottom = openBottom ? h : h - 1 - y;
        const std::int32_t dy = std::min(dyTop, dyBottom);
        std::int32_t inside = std::min(dx, dy);
        if (dx < radius && dy < radius) {
            const std::int32_t cx = radius - dx, cy = radius - dy;
            const std::int32_t d2 = cx * cx + cy * cy;
            if (d2 > radius * radius) return 0u;
            std::int32_t d = 0;
            while ((d + 1) * (d + 1) <= d2) ++d;
            inside = radius - d;
        }
        if (inside < 1) return Argb(outline);
        if (inside <= borderWidth) return Argb(border);
        return bodyColour;
    }
};

// The span of a row of three pieces, from the left cap's first texel to the
// right cap's last.
varnok::ui::TreePageRect Span(const varnok::ui::ThreePieces& row) {
    const std::int32_t y0 = std::min(row[0].y0, row[0].y1), y1 = std::max(row[0].y0, row[0].y1);
    return varnok::ui::TreePageRect{row[0].x0, y0, row[2].x1 - row[0].x0 + 1, y1 - y0 + 1};
}

void PaintPanel(Canvas& canvas, const varnok::ui::TreePageRect& r, const Panel& panel) {
    canvas.Fill(r, [&](std::int32_t x, std::int32_t y) { return panel.At(x, y, r.w, r.h); });
}

// The piece a texel column of a bar belongs to: 0 the left cap, 1 the
// middle (and the texels between), 2 the right cap.
std::int32_t PieceOf(const varnok::ui::ThreePieces& row, std::int32_t pageX) {
    return pageX <= row[0].x1 ? 0 : pageX >= row[2].x0 ? 2 : 1;
}

// A bar of three pieces as one panel whose body takes each piece's own
// colour (`group` and `look` as WidgetPieceColour takes them), so that a
// widget cutting a wrong piece shows a wrong colour.
void PaintBar(Canvas& canvas, const varnok::ui::ThreePieces& row, const Panel& panel, std::int32_t group,
              std::int32_t look) {
    const varnok::ui::TreePageRect r = Span(row);
    canvas.Fill(r, [&](std::int32_t x, std::int32_t y) {
        return panel.At(x, y, r.w, r.h, Argb(WidgetPieceColour(group, look, PieceOf(row, r.x + x))));
    });
}

// A triangle pointing left (dir -1) or right (dir 1) of height h centred in
// a w x h box, as a test of a texel.
bool Triangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t dir) {
    const std::int32_t half = h / 2, across = w / 2;
    const std::int32_t dy = y - half < 0 ? half - y : y - half;
    const std::int32_t reach = (half - dy) * across / std::max(1, half);
    const std::int32_t from = dir > 0 ? (w - across) / 2 : (w + across) / 2 - 1;
    return dir > 0 ? x >= from && x <= from + reach : x <= from && x >= from - reach;
}

// A tick: a short stroke down to the right, then a long one up to the
// right, thick `t` texels, in a box of s x s.
bool Tick(std::int32_t x, std::int32_t y, std::int32_t s, std::int32_t t) {
    // Stroke 1 from (s/8, s/2) to (s*3/8, s*3/4); stroke 2 from there to (s*7/8, s/5).
    auto near = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        const std::int64_t vx = x1 - x0, vy = y1 - y0, px = x - x0, py = y - y0;
        const std::int64_t len2 = vx * vx + vy * vy;
        std::int64_t dot = px * vx + py * vy;
        dot = std::clamp<std::int64_t>(dot, 0, len2);
        // Squared distance to the segment, scaled by len2.
        const std::int64_t qx = px * len2 - dot * vx, qy = py * len2 - dot * vy;
        return qx * qx + qy * qy <= static_cast<std::int64_t>(t * t) * len2 * len2 / 4;
    };
    const std::int32_t mx = s * 3 / 8, my = s * 3 / 4;
    return near(s / 8, s / 2, mx, my) || near(mx, my, s * 7 / 8, s / 5);
}

// The widgets' images on page 1, painted over the tree menu's pieces
// (which keep clear of them): the buttons and the selection box's rows as
// rounded bars (caps and middle cut from one bar), the tick box as a framed
// square, the tick mark as a tick, the tab frames as tabs open at the foot.
std::vector<std::uint32_t> WithPageOneWidgets(std::vector<std::uint32_t> pixels) {
    using namespace varnok::ui;
    Canvas canvas;
    canvas.pixels = std::move(pixels);
    const Rgb kOutline{20, 24, 40};
    // Normal, pressed and focused: the pressed bar darker, the focused one
    // with a gold border.
    const Panel buttonLooks[2][3] = {
        {{kOutline, {150, 175, 230}, {40, 80, 170}, 10, 3, false},
         {kOutline, {90, 110, 160}, {25, 50, 110}, 10, 3, false},
         {kOutline, {250, 210, 60}, {60, 100, 190}, 10, 3, false}},
        {{kOutline, {200, 200, 200}, {110, 110, 120}, 8, 3, false},
         {kOutline, {130, 130, 130}, {70, 70, 80}, 8, 3, false},
         {kOutline, {250, 210, 60}, {130, 130, 140}, 8, 3, false}},
    };
    const ThreePieces* buttons[6] = {&kButtonANormal, &kButtonAPressed, &kButtonAFocused,
                                     &kButtonBNormal, &kButtonBPressed, &kButtonBFocused};
    for (std::int32_t i = 0; i < 6; ++i)
        PaintBar(canvas, *buttons[i], buttonLooks[i / 3][i % 3], i / 3, i % 3);
    PaintPanel(canvas, TreePageRect{kTickBox.x0, kTickBox.y0, 29, 29},
               Panel{kOutline, {220, 220, 220}, WidgetPieceColour(2, 0, 0), 3, 2, false});
    PaintPanel(canvas, TreePageRect{kTickBoxFocused.x0, kTickBoxFocused.y0, 29, 29},
               Panel{kOutline, {250, 210, 60}, WidgetPieceColour(2, 1, 0), 3, 2, false});
    const TexelRect& t = kTickMark;
    canvas.Fill(TreePageRect{t.x0, t.y0, t.Width() + 1, t.Height() + 1},
                [](std::int32_t x, std::int32_t y) { return Tick(x, y, 29, 5) ? kWhite : 0u; });
    // The selection box's rows: normal, focused, pressed; an arrow in each
    // cap pointing the way the cap steps.
    const Panel selectLooks[3] = {{kOutline, {150, 175, 230}, {40, 80, 170}, 8, 1, false},
                                  {kOutline, {250, 210, 60}, {60, 100, 190}, 8, 1, false},
                                  {kOutline, {90, 110, 160}, {25, 50, 110}, 8, 1, false}};
    const ThreePieces* selects[3] = {&kSelectRowA, &kSelectRowB, &kSelectRowC};
    for (std::int32_t i = 0; i < 3; ++i) {
        const ThreePieces& row = *selects[i];
        PaintBar(canvas, row, selectLooks[i], 3, i);
        const TexelRect& l = row[0];
        const TexelRect& r = row[2];
        canvas.Fill(TreePageRect{l.x0 + 6, l.y0 + 5, 20, 17},
                    [](std::int32_t x, std::int32_t y) { return Triangle(x, y, 20, 17, -1) ? kWhite : 0u; });
        canvas.Fill(TreePageRect{r.x0 + 8, r.y0 + 5, 20, 17},
                    [](std::int32_t x, std::int32_t y) { return Triangle(x, y, 20, 17, 1) ? kWhite : 0u; });
    }
    // Tabs by state: other tabs dim, the unused state grey, the current tab
    // bright, the focus highlight gold.
    const Panel tabLooks[4] = {{kOutline, {120, 140, 190}, {30, 50, 100}, 8, 2, true},
                               {kOutline, {120, 120, 120}, {70, 70, 70}, 8, 2, true},
                               {kOutline, {220, 230, 255}, {60, 100, 190}, 8, 2, true},
                               {kOutline, {250, 210, 60}, {90, 120, 200}, 8, 2, true}};
    for (std::int32_t state = 0; state < 4; ++state)
        PaintBar(canvas, kTabFrames[static_cast<std::size_t>(state)], tabLooks[state], 4, state);
    return canvas.pixels;
}

// A football in a box of s x s: a white disc with a dark outline and dark
// patches (a centre pentagon and five part-patches at the rim).
std::uint32_t Ball(std::int32_t x, std::int32_t y, std::int32_t s) {
    const double cx = x + 0.5 - s / 2.0, cy = y + 0.5 - s / 2.0;
    const double r = std::sqrt(cx * cx + cy * cy), R = s / 2.0 - 0.5;
    if (r > R) return 0u;
    if (r > R - 1.2) return Argb(Rgb{20, 20, 20});
    if (Star(x, y, s) && r < R * 0.3) return Argb(Rgb{20, 20, 20});
    const double a = std::atan2(cx, -cy) + 3.14159265358979 / 5.0;
    const double step = 2.0 * 3.14159265358979 / 5.0;
    const double f = std::fabs(std::fmod(a + 4.0 * 3.14159265358979, step) - step / 2.0);
    if (r > R * 0.72 && f < 0.25) return Argb(Rgb{20, 20, 20});
    return Argb(Rgb{250, 250, 250});
}

// The rectangles of page 2 named by the data fields, in pixels (left, top,
// right, bottom; right and bottom exclusive, as texture units x 256).
struct PixelRect {
    std::int32_t l, t, r, b;
    varnok::ui::TreePageRect Rect() const { return varnok::ui::TreePageRect{l, t, r - l, b - t}; }
};

// The box's designs, the selection box's small arrows, the six main
// countries' pictures and the player lists' and match screens' markers on
// page 2; the corner (248, 248)-(255, 255) stays clear, the fields'
// "no picture".
std::vector<std::uint32_t> WithPageTwoWidgets(std::vector<std::uint32_t> pixels) {
    using namespace varnok::ui;
    Canvas canvas;
    canvas.pixels = std::move(pixels);
    // Styles 0 and 1: one framed panel over the nine pieces (whose edges and
    // centre sample its straight sides and body), white and light so that
    // the vertex colours tint it.
    const Panel boxLooks[2] = {{{60, 60, 60}, {255, 255, 255}, {200, 200, 200}, 12, 4, false},
                               {{60, 60, 60}, {230, 230, 230}, {160, 160, 160}, 6, 2, false}};
    for (std::int32_t style = 0; style < 2; ++style) {
        const NinePieces& box = kBoxDesigns[static_cast<std::size_t>(style)];
        const TreePageRect r{box[0].x0, box[0].y0, box[8].x1 - box[0].x0 + 1, box[8].y1 - box[0].y0 + 1};
        canvas.Fill(r, [&](std::int32_t x, std::int32_t y) {
            // The body of each of the nine pieces in a colour of its own.
            const std::int32_t px = r.x + x, py = r.y + y;
            const std::int32_t column = px <= box[0].x1 ? 0 : px >= box[2].x0 ? 2 : 1;
            const std::int32_t row = py <= box[0].y1 ? 0 : py >= box[6].y0 ? 2 : 1;
            return boxLooks[style].At(x, y, r.w, r.h, Argb(WidgetPieceColour(5 + style, row, column)));
        });
    }
    // The third design: one 21 x 21 top-left corner, read mirrored for the
    // other corners; its column 178..179 and row 253 are the straight edges
    // and the body.
    canvas.Fill(TreePageRect{159, 234, 21, 21}, [](std::int32_t x, std::int32_t y) {
        const Panel corner{{60, 60, 60}, {255, 255, 255}, {190, 190, 190}, 10, 3, false};
        return corner.At(x, y, 60, 60);
    });
    canvas.Fill(TreePageRect{kSelectSmallLeft.x0, kSelectSmallLeft.y0, 17, 18},
                [](std::int32_t x, std::int32_t y) { return Triangle(x, y, 17, 18, -1) ? kWhite : 0u; });
    canvas.Fill(TreePageRect{kSelectSmallRight.x0, kSelectSmallRight.y0, 17, 18},
                [](std::int32_t x, std::int32_t y) { return Triangle(x, y, 17, 18, 1) ? kWhite : 0u; });
    // The transfer-status tag (white, for the field's colour to tint) at
    // both of its places: a luggage tag with its hole.
    const auto tag = [](std::int32_t x, std::int32_t y) {
        const bool hole = x >= 5 && x <= 8 && y >= 3 && y <= 6;
        const bool clipped = y < 3 && (x < 3 - y || x > 10 + y);
        return hole || clipped ? 0u : kWhite;
    };
    canvas.Fill(PixelRect{62, 5, 76, 22}.Rect(), tag);
    canvas.Fill(PixelRect{196, 5, 210, 22}.Rect(), tag);
    // Cards: a yellow and a red card (the suspension marker is the red one),
    // rounded, with a dark edge.
    const auto card = [](Rgb colour) {
        return [colour](std::int32_t x, std::int32_t y) {
            return Panel{{30, 30, 30}, colour, colour, 2, 0, false}.At(x, y, 13, 16);
        };
    };
    canvas.Fill(PixelRect{2, 5, 15, 21}.Rect(), card(Rgb{250, 215, 30}));
    canvas.Fill(PixelRect{22, 5, 35, 21}.Rect(), card(Rgb{220, 30, 30}));
    // Injury: a red cross on white.
    canvas.Fill(PixelRect{42, 5, 55, 21}.Rect(), [](std::int32_t x, std::int32_t y) {
        const bool cross = (x >= 5 && x <= 7) || (y >= 6 && y <= 9);
        return Argb(cross ? Rgb{220, 30, 30} : Rgb{255, 255, 255});
    });
    // Substitution: a green arrow up on the left, a red arrow down on the right.
    canvas.Fill(PixelRect{82, 5, 95, 21}.Rect(), [](std::int32_t x, std::int32_t y) {
        if (x < 6) {
            const bool head = y < 6 && x >= 2 - y / 2 && x <= 3 + y / 2 && x <= 5;
            const bool shaft = y >= 5 && x >= 2 && x <= 3;
            return head || shaft ? Argb(Rgb{40, 200, 60}) : 0u;
        }
        const std::int32_t u = x - 7, v = 15 - y;
        const bool head = v < 6 && u >= 2 - v / 2 && u <= 3 + v / 2 && u >= 0 && u <= 5;
        const bool shaft = v >= 5 && u >= 2 && u <= 3;
        return head || shaft ? Argb(Rgb{220, 40, 40}) : 0u;
    });
    // Goal: a football.
    canvas.Fill(PixelRect{105, 0, 130, 25}.Rect(),
                [](std::int32_t x, std::int32_t y) { return Ball(x, y, 25); });
    // The live match's events, 40 x 20 each: a corner flag, the ball in the
    // net (goal), a keeper's glove before the goal (save) and the ball wide
    // of the post (miss).
    const auto goalFrame = [](std::int32_t x, std::int32_t y) {
        const bool posts = (x == 8 || x == 31) && y >= 3;
        const bool bar = y == 3 && x >= 8 && x <= 31;
        const bool net = x > 8 && x < 31 && y > 3 && ((x + y) % 4 == 0 || (x - y + 40) % 4 == 0);
        return posts || bar ? kWhite : net ? Argb(Rgb{150, 150, 150}) : 0u;
    };
    const auto smallBall = [](std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
        return Ball(x - cx + 5, y - cy + 5, 11);
    };
    canvas.Fill(PixelRect{213, 1, 253, 21}.Rect(), [](std::int32_t x, std::int32_t y) {
        const bool pole = x >= 12 && x <= 13 && y >= 1 && y <= 19;
        const bool flag = x >= 14 && y >= 1 && y <= 9 && x - 14 <= (y <= 5 ? y - 1 : 9 - y) * 3;
        const bool line = y >= 18 && x >= 12;
        return pole ? kWhite : flag ? Argb(Rgb{240, 200, 30}) : line ? Argb(Rgb{40, 150, 60}) : 0u;
    });
    canvas.Fill(PixelRect{213, 24, 253, 44}.Rect(), [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t ball = smallBall(x, y, 20, 12);
        return ball ? ball : goalFrame(x, y);
    });
    canvas.Fill(PixelRect{213, 47, 253, 67}.Rect(), [&](std::int32_t x, std::int32_t y) {
        const std::int32_t dx = x - 20, dy = y - 10;
        const bool palm = dx * dx + dy * dy <= 20;
        const bool fingers = y >= 3 && y < 8 && x >= 16 && x <= 24 && (x - 16) % 2 == 0;
        if (palm || fingers) return Argb(Rgb{240, 130, 30});
        return goalFrame(x, y);
    });
    canvas.Fill(PixelRect{213, 68, 253, 88}.Rect(), [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t ball = smallBall(x, y, 35, 5);
        return ball ? ball : goalFrame(x, y);
    });
    // The six main countries' pictures, 63 x 53: the country's flag drawn
    // large in a gold frame; the no-country picture a grey panel crossed out.
    struct CountryPicture {
        std::int32_t id;
        PixelRect at;
    };
    const CountryPicture countries[6] = {
        {varnok::country::kAlbrenn, {1, 27, 64, 80}},    {varnok::country::kVallonde, {66, 27, 129, 80}},
        {varnok::country::kHestria, {131, 27, 194, 80}}, {varnok::country::kTavoria, {1, 82, 64, 135}},
        {varnok::country::kNorvale, {66, 82, 129, 135}}, {varnok::country::kCastelvera, {131, 82, 194, 135}}};
    for (const CountryPicture& c : countries) {
        const TreePageRect r = c.at.Rect();
        canvas.Fill(r, [&](std::int32_t x, std::int32_t y) {
            if (x < 3 || y < 3 || x >= r.w - 3 || y >= r.h - 3) return Argb(Rgb{230, 190, 40});
            return FlagBand(c.id, x - 3, y - 3, r.w - 6, r.h - 6);
        });
    }
    const TreePageRect none = PixelRect{159, 178, 222, 231}.Rect();
    canvas.Fill(none, [&](std::int32_t x, std::int32_t y) {
        const std::int32_t d1 = x * none.h - y * none.w, d2 = x * none.h - (none.h - 1 - y) * none.w;
        const bool cross = (d1 < 0 ? -d1 : d1) <= 2 * none.w || (d2 < 0 ? -d2 : d2) <= 2 * none.w;
        const bool frame = x < 2 || y < 2 || x >= none.w - 2 || y >= none.h - 2;
        return Argb(frame || cross ? Rgb{200, 200, 200} : Rgb{90, 90, 90});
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

// ---- the named pictures the screens load by name ----

// A picture of w x h pixels filled from a colour function.
struct Picture {
    std::int32_t w, h;
    std::vector<std::uint32_t> pixels;
    Picture(std::int32_t width, std::int32_t height)
        : w(width), h(height), pixels(static_cast<std::size_t>(width * height), 0u) {}
    template <typename ColourAt>
    void Paint(ColourAt&& colourAt) {
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint32_t c = colourAt(x, y);
                if (c != 0u) pixels[static_cast<std::size_t>(y * w + x)] = c;
            }
        }
    }
    bool SaveAs(const std::string& path) const { return Save(path, pixels, w, h); }
};

bool InEllipse(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t rx,
               std::int32_t ry) {
    const std::int64_t dx = x - cx, dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<std::int64_t>(rx) * rx * ry * ry;
}

// Portraits ("faces\<name>.PNG", 32 x 32), one for every name the portrait
// rule can make: a kind prefix, a country group, a variant and a mood. The
// backdrop's colour tells the kind, the skin the country group, the hair's
// colour and cut the variant, the mouth and brows the mood.
constexpr const char* kPortraitKinds[] = {"SC", "Co", "CH", "CM", "JO", ""};
constexpr const char* kPortraitGroups[] = {"_NE", "_SE", "_AF", "_HC"};
constexpr const char* kPortraitMoods[] = {"VeryHappy", "Pleased", "Normal", "Sad", "Angry"};
constexpr std::int32_t kPortraitVariants = 23;
constexpr std::int32_t kChairmanVariants = 11;
// Drawn at twice the size and halved (each pixel the mean of four), so that
// it fits a list's row at the three-quarter scale the lists show it at.
constexpr std::int32_t kPortraitSize = 64;

Picture Halved(const Picture& big) {
    Picture small(big.w / 2, big.h / 2);
    for (std::int32_t y = 0; y < small.h; ++y) {
        for (std::int32_t x = 0; x < small.w; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (std::int32_t k = 0; k < 4; ++k) {
                const std::uint32_t c =
                    big.pixels[static_cast<std::size_t>((2 * y + k / 2) * big.w + 2 * x + k % 2)];
                for (std::int32_t b = 0; b < 4; ++b) sum[b] += (c >> (8 * b)) & 0xFFu;
            }
            std::uint32_t mean = 0;
            for (std::int32_t b = 0; b < 4; ++b) mean |= ((sum[b] + 2) / 4) << (8 * b);
            small.pixels[static_cast<std::size_t>(y * small.w + x)] = mean;
        }
    }
    return small;
}

Picture Portrait(std::int32_t kind, std::int32_t group, std::int32_t variant, std::int32_t mood) {
    constexpr Rgb kBackdrops[6] = {{70, 110, 160}, {60, 140, 80}, {120, 70, 130},
                                   {170, 120, 50}, {90, 90, 100}, {50, 110, 120}};
    constexpr Rgb kSkins[4] = {{240, 205, 180}, {215, 170, 130}, {120, 80, 55}, {225, 190, 140}};
    constexpr Rgb kHair[6] = {{40, 30, 20},  {110, 70, 30},   {220, 190, 110},
                              {150, 60, 30}, {160, 160, 160}, {20, 20, 20}};
    constexpr Rgb kShirts[4] = {{30, 40, 80}, {200, 200, 200}, {120, 30, 30}, {40, 80, 40}};
    const Rgb backdrop = kBackdrops[kind], skin = kSkins[group], hair = kHair[variant % 6];
    const Rgb shirt = kShirts[(variant / 6) % 4];
    const std::uint32_t dark = Argb(Rgb{30, 20, 20});
    // The hair's cut: 0 short, 1 a parting, 2 long at the sides, 3 bald on top.
    const std::int32_t cut = (variant / 2) % 4;
    Picture p(kPortraitSize, kPortraitSize);
    p.Paint([&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (InEllipse(x, y, 32, 70, 26, 16)) return Argb(shirt);          // shoulders
        if (x >= 27 && x <= 37 && y >= 44 && y <= 56) return Argb(skin);  // neck
        const bool head = InEllipse(x, y, 32, 30, 15, 19);
        const bool hairTop = InEllipse(x, y, 32, 24, 16, 15) && y < 20 + (cut == 1 && x > 36 ? 3 : 0);
        const bool hairSide = cut == 2 && InEllipse(x, y, 32, 30, 17, 20) && !head && y < 44;
        if ((hairTop && cut != 3) || hairSide) return Argb(hair);
        if (cut == 3 && InEllipse(x, y, 32, 30, 16, 20) && !head && y > 22 && y < 38) return Argb(hair);
        if (!head) return Argb(backdrop);
        // Eyes, brows and mouth.
        if ((InEllipse(x, y, 26, 29, 2, 2) || InEllipse(x, y, 38, 29, 2, 2))) return dark;
        const bool angry = mood == 4;
        const std::int32_t browTilt = angry ? (x < 32 ? (x - 22) / 3 : (42 - x) / 3) : 0;
        if (y == 24 + browTilt && ((x >= 22 && x <= 29) || (x >= 35 && x <= 42))) return dark;
        // The mouth bends up for happy moods, lies flat for normal and bends
        // down for sad and angry ones.
        const std::int32_t dx = x - 32;
        if (dx >= -7 && dx <= 7) {
            const std::int32_t bend[5] = {3, 2, 0, -2, -2};
            const std::int32_t mouthY = 40 - bend[mood] + bend[mood] * dx * dx / 49;
            if (y == mouthY || (mood == 0 && y > mouthY && y <= 40 + (49 - dx * dx) / 16)) return dark;
        }
        return Argb(skin);
    });
    return p;
}

bool SavePortraits() {
    for (std::int32_t kind = 0; kind < 6; ++kind) {
        const std::int32_t variants =
            std::string(kPortraitKinds[kind]) == "CH" ? kChairmanVariants : kPortraitVariants;
        for (std::int32_t group = 0; group < 4; ++group) {
            for (std::int32_t variant = 1; variant <= variants; ++variant) {
                for (std::int32_t mood = 0; mood < 5; ++mood) {
                    char name[64];
                    std::snprintf(name, sizeof name, "faces\\%s%s%2.2d_%s.PNG", kPortraitKinds[kind],
                                  kPortraitGroups[group], variant, kPortraitMoods[mood]);
                    if (!Halved(Portrait(kind, group, variant - 1, mood)).SaveAs(name)) return false;
                }
            }
        }
    }
    return true;
}

// Stadiums ("textures\S<level>A.PNG" and "S<level>B.PNG", 96 x 64, levels
// 1 to 6): A the ground seen from the side, its stands one tier higher a
// level, with floodlights from level 3; B from above, the pitch ringed by
// stands one ring deeper a level.
Picture StadiumPicture(std::int32_t level, bool fromAbove) {
    const Rgb sky{120, 170, 220}, grass{50, 150, 60}, stand{150, 150, 160}, roof{90, 40, 40},
        seat{200, 50, 50};
    Picture p(96, 64);
    p.Paint([&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (fromAbove) {
            const std::int32_t ring = 3 * level;
            const std::int32_t inset = std::min(std::min(x, 95 - x), std::min(y, 63 - y));
            if (inset < 2) return Argb(roof);
            if (inset < 2 + ring) return Argb((inset + x / 4) % 3 == 0 ? seat : stand);
            const std::int32_t px = x - 2 - ring, py = y - 2 - ring;
            const std::int32_t pw = 92 - 2 * ring, ph = 60 - 2 * ring;
            const bool lines = px == 0 || py == 0 || px == pw - 1 || py == ph - 1 || px == pw / 2 ||
                               (InEllipse(px, py, pw / 2, ph / 2, ph / 5, ph / 5) &&
                                !InEllipse(px, py, pw / 2, ph / 2, ph / 5 - 1, ph / 5 - 1));
            return Argb(lines ? Rgb{240, 240, 240} : (px / 6) % 2 ? grass : Rgb{60, 165, 70});
        }
        const std::int32_t ground = 56, top = ground - 6 * level;
        if (y >= ground) return Argb(grass);
        if (level >= 3 && (x == 6 || x == 89) && y >= top - 14) return Argb(Rgb{60, 60, 60});
        if (level >= 3 && ((x >= 3 && x <= 9) || (x >= 86 && x <= 92)) && y >= top - 18 && y < top - 14)
            return Argb(Rgb{255, 240, 150});
        if (y >= top && x >= 12 && x <= 83) {
            if (y < top + 2) return Argb(roof);
            return Argb(((y - top) / 3 + x / 5) % 2 ? seat : stand);
        }
        return Argb(sky);
    });
    return p;
}

// Facilities ("factex\<name>.PNG", 96 x 64): the club shop a shop front
// under a striped awning, the training centre a pitch with cones, the
// medical centre a white building with a red cross; the level is the
// number of floors (or goals and cones) and of gold stars in the corner.
struct Facility {
    const char* name;
    std::int32_t kind;  // 0 club shop, 1 training centre, 2 medical centre
    std::int32_t level;
};
constexpr Facility kFacilities[] = {
    {"CS_L1b50", 0, 1}, {"CS_L2a30", 0, 2}, {"CS_L3b70", 0, 3}, {"TF_L2c01", 1, 1}, {"TF_L2b10", 1, 2},
    {"TF_L3b58", 1, 3}, {"MC_L1a75", 2, 1}, {"MC_L2b48", 2, 2}, {"MC_L3c43", 2, 3},
};

Picture FacilityPicture(const Facility& f) {
    const Rgb sky{130, 180, 230}, grass{60, 150, 60};
    Picture p(96, 64);
    p.Paint([&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        // Level stars along the top left.
        for (std::int32_t i = 0; i < f.level; ++i)
            if (x >= 2 + 12 * i && x < 13 + 12 * i && y >= 2 && y < 13 && Star(x - 2 - 12 * i, y - 2, 11))
                return Argb(Rgb{240, 200, 40});
        if (y >= 54) return Argb(grass);
        const std::int32_t floors = f.level, top = 54 - 12 * floors;
        switch (f.kind) {
            case 0: {  // shop front
                if (x < 20 || x > 76 || y < top - 6) return Argb(sky);
                if (y < top) return Argb(((x - 20) / 5) % 2 ? Rgb{220, 40, 40} : Rgb{250, 250, 250});
                const bool window =
                    (y - top) % 12 >= 3 && (y - top) % 12 <= 8 && (x - 20) % 10 >= 3 && (x - 20) % 10 <= 7;
                const bool door = y >= 42 && x >= 44 && x <= 52;
                return Argb(door ? Rgb{90, 60, 30} : window ? Rgb{180, 220, 250} : Rgb{200, 170, 120});
            }
            case 1: {  // training pitch with cones and goals
                if (y < 30) return Argb(sky);
                const bool line = y == 31 || y == 53 || x == 48;
                for (std::int32_t i = 0; i < 2 * f.level + 1; ++i) {
                    const std::int32_t cx = 14 + i * 68 / (2 * f.level + 1);
                    if (y >= 44 && y <= 50 && x - cx >= -(y - 44) / 2 && x - cx <= (y - 44) / 2)
                        return Argb(Rgb{250, 130, 20});
                }
                const bool goal = (x == 4 || x == 91) && y >= 36 && y <= 50;
                return Argb(line || goal ? Rgb{250, 250, 250} : y % 6 < 3 ? grass : Rgb{70, 165, 70});
            }
            default: {  // medical centre
                if (x < 24 || x > 72 || y < top) return Argb(sky);
                const bool cross = (x >= 44 && x <= 52 && y >= top + 2 && y <= top + 16) ||
                                   (y >= top + 6 && y <= top + 12 && x >= 40 && x <= 56);
                const bool window =
                    (y - top) % 12 >= 4 && (y - top) % 12 <= 8 && (x - 24) % 8 >= 2 && (x - 24) % 8 <= 5;
                return Argb(cross                    ? Rgb{220, 30, 30}
                            : window && y > top + 18 ? Rgb{150, 200, 240}
                                                     : Rgb{245, 245, 245});
            }
        }
    });
    return p;
}

// Positions ("textures\PLYR_<position name>.PNG", 64 x 44, the name in each
// of the sample languages): the pitch seen from above, the own goal on the
// left, a disc in the position group's colour where the position stands.
bool SavePositionPictures() {
    const char* kLanguages[] = {"ASSETS\\ENGLISH\\P_STRING.SIN", "ASSETS\\FRENCH\\P_STRING.SIN"};
    std::int32_t tables = 0;
    for (const char* path : kLanguages) {
        varnok::StringTable strings;
        strings.Load(path, 0);
        if (!strings.GetLoadError().empty()) continue;
        ++tables;
        for (std::int32_t code = 1; code <= varnok::kLastPositionCode; ++code) {
            const char* name = strings.GetString(varnok::PositionNameId(code));
            if (!name || !name[0]) continue;
            varnok::PlayingPosition position;
            position.Set(code);
            std::int32_t px = 0, py = 0;
            position.PitchPoint(&px, &py);
            const varnok::PositionColour c = varnok::GroupColourOf(varnok::PositionGroup(code));
            // Pitch x runs from -61 (own goal line) to 61, y from -36 to 36.
            const std::int32_t cx = (px + 64) / 2, cy = (py + 36) * 44 / 73;
            Picture p(64, 44);
            p.Paint([&](std::int32_t x, std::int32_t y) -> std::uint32_t {
                if (InEllipse(x, y, cx, cy, 5, 5))
                    return InEllipse(x, y, cx, cy, 4, 4) ? Argb(Rgb{c.red, c.green, c.blue})
                                                         : Argb(Rgb{20, 20, 20});
                const bool lines = x == 1 || x == 62 || y == 1 || y == 42 || x == 32 ||
                                   ((x == 9 || x == 54) && y >= 12 && y <= 31) ||
                                   ((x < 9 || x > 54) && (y == 12 || y == 31));
                return Argb(lines ? Rgb{240, 240, 240} : (x / 8) % 2 ? Rgb{50, 150, 60} : Rgb{60, 165, 70});
            });
            if (!p.SaveAs(std::string("textures\\PLYR_") + name + ".PNG")) return false;
        }
    }
    if (tables == 0) std::fprintf(stderr, "ui-sample-art: no language strings for the position pictures\n");
    return tables > 0;
}

// The UI's start-up pictures beside "HBTN", 32 x 32: a white sign on a
// coloured tile in a white frame; "BLANK" is wholly transparent and "TEMP"
// (the textures' stand-in) plain white.
struct SystemIcon {
    const char* name;
    Rgb tile;
    // 0 envelope, 1 fast-forward, 2 info, 3 cross, 4 glow ring, 5 play
    // arrow, 6 ball, 7..9 one to three bars, 10 clock, 11 euro, 12 pound.
    std::int32_t sign;
};
constexpr SystemIcon kSystemIcons[] = {
    {"HBTN_E", {40, 90, 170}, 0},     {"HBTN_FFW", {40, 140, 70}, 1},  {"HBTN_I", {40, 110, 160}, 2},
    {"FFCLOSE", {180, 40, 40}, 3},    {"HBTNGLOW", {230, 190, 40}, 4}, {"HBTN_ND", {40, 140, 70}, 5},
    {"HBTN_MD", {30, 140, 60}, 6},    {"HICON1", {90, 90, 110}, 7},    {"HICON2", {90, 90, 110}, 8},
    {"HICON3", {90, 90, 110}, 9},     {"HICONCLK", {70, 70, 90}, 10},  {"HICONEUR", {40, 120, 160}, 11},
    {"HICONPND", {150, 110, 40}, 12},
};

bool SystemSign(std::int32_t sign, std::int32_t x, std::int32_t y) {
    const std::int32_t dx = x - 16, dy = y - 16;
    const std::int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const std::int32_t d2 = dx * dx + dy * dy;
    switch (sign) {
        case 0: {  // envelope: a box and its flap
            const bool box =
                x >= 6 && x <= 25 && y >= 9 && y <= 22 && (x <= 7 || x >= 24 || y <= 10 || y >= 21);
            const bool flap = y >= 9 && y <= 16 && (ax == y - 9 || ax == y - 8) && x >= 6 && x <= 25;
            return box || flap;
        }
        case 1:  // two arrows pointing right
            return ay <= 7 && ((x >= 6 && x - 6 <= 7 - ay) || (x >= 16 && x - 16 <= 7 - ay));
        case 2:  // "i"
            return (ax <= 1 && dy >= -2 && dy <= 8) || (d2 <= 4 && dy < -4) ||
                   (ax <= 2 && dy >= -8 && dy <= -6);
        case 3:  // a cross
            return ax <= 9 && ay <= 9 && ((dx - dy <= 1 && dx - dy >= -1) || (dx + dy <= 1 && dx + dy >= -1));
        case 4:  // a ring
            return d2 >= 64 && d2 <= 144;
        case 5:  // one arrow pointing right
            return ay <= 8 && x >= 10 && x - 10 <= 2 * (8 - ay);
        case 6:  // a ball
            return d2 <= 81 && !(d2 <= 9) && !(ay <= 1 && ax >= 5);
        case 7:
        case 8:
        case 9: {  // bars
            const std::int32_t bars = sign - 6;
            return x >= 8 && x < 24 && y >= 8 && (y - 8) % 6 < 3 && (y - 8) / 6 < bars;
        }
        case 10:  // a clock face with two hands
            return (d2 >= 81 && d2 <= 121) || (dx == 0 && dy >= -7 && dy <= 0) ||
                   (dy == 0 && dx >= 0 && dx <= 5);
        case 11: {  // euro sign
            const bool ring = d2 >= 49 && d2 <= 100 && !(dx > 3 && ay < 5);
            return ring || (dx >= -12 && dx <= 2 && (dy == -2 || dy == 2));
        }
        default:  // pound sign
            return (dx >= -5 && dx <= -3 && dy >= -7 && dy <= 8) ||
                   (dy >= -10 && dy <= -8 && dx >= -4 && dx <= 5) || (ay <= 1 && dx >= -9 && dx <= 2) ||
                   (dy >= 7 && dy <= 9 && dx >= -9 && dx <= 8);
    }
}

bool SaveSystemIcons() {
    for (const SystemIcon& icon : kSystemIcons) {
        Picture p(kIconSize, kIconSize);
        p.Paint([&](std::int32_t x, std::int32_t y) {
            const bool frame = x < 2 || y < 2 || x >= kIconSize - 2 || y >= kIconSize - 2;
            return frame || SystemSign(icon.sign, x, y) ? kWhite : Argb(icon.tile);
        });
        if (!p.SaveAs(std::string("textures\\") + icon.name + ".PNG")) return false;
    }
    // "TEMP" stands in for a texture a model names but the data lacks:
    // opaque white, so that it leaves the model's lit colours as they are.
    Picture temp(kIconSize, kIconSize);
    temp.Paint([](std::int32_t, std::int32_t) { return kWhite; });
    return temp.SaveAs("textures\\TEMP.PNG") && Picture(kIconSize, kIconSize).SaveAs("textures\\BLANK.PNG");
}

// Trophies ("textures\<name>.PNG", 32 x 48), one for every name the
// competitions give: a cup on a dark plinth, gold for the top division and
// the European first competition, silver, bronze and copper for the lower
// divisions and the others; the European ones carry a white star, the cups
// two handles, the league trophies a plate.
struct Trophy {
    const char* name;
    Rgb metal;
    bool handles, star;
};
constexpr Trophy kTrophies[] = {
    {"tr_div1", {230, 190, 40}, false, false}, {"tr_div2", {200, 200, 210}, false, false},
    {"tr_div3", {190, 120, 60}, false, false}, {"tr_div4", {160, 90, 60}, false, false},
    {"tr_domc", {230, 190, 40}, true, false},  {"tr_domt", {200, 200, 210}, true, false},
    {"tr_eurol", {230, 190, 40}, true, true},  {"tr_euroc", {200, 200, 210}, true, true},
};

Picture TrophyPicture(const Trophy& t) {
    Picture p(32, 48);
    p.Paint([&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (y >= 40 && y < 46 && x >= 6 && x < 26) return Argb(Rgb{60, 40, 30});  // plinth
        if (y >= 32 && y < 40 && x >= 13 && x < 19) return Argb(t.metal);         // stem
        if (y >= 30 && y < 33 && x >= 9 && x < 23) return Argb(t.metal);          // foot of the bowl
        if (y >= 4 && y < 30 && InEllipse(x, y, 16, 6, 11, 24) && y >= 6) {       // bowl
            if (t.star && x >= 11 && x < 22 && y >= 10 && y < 21 && Star(x - 11, y - 10, 11)) return kWhite;
            if (!t.handles && !t.star && y >= 14 && y < 18 && x >= 11 && x < 22)
                return Argb(Rgb{250, 250, 250});
            return Argb(t.metal);
        }
        if (t.handles && y >= 8 && y < 22) {
            const bool left = InEllipse(x, y, 5, 14, 4, 6) && !InEllipse(x, y, 5, 14, 2, 4);
            const bool right = InEllipse(x, y, 27, 14, 4, 6) && !InEllipse(x, y, 27, 14, 2, 4);
            if (left || right) return Argb(t.metal);
        }
        return 0u;
    });
    return p;
}

bool SaveNamedPictures() {
    if (!varnok::platform::CreateFolders("faces") || !varnok::platform::CreateFolders("factex")) return false;
    if (!SavePortraits() || !SaveSystemIcons()) return false;
    for (std::int32_t level = 1; level <= 6; ++level) {
        if (!StadiumPicture(level, false).SaveAs("textures\\S" + std::to_string(level) + "A.PNG"))
            return false;
        if (!StadiumPicture(level, true).SaveAs("textures\\S" + std::to_string(level) + "B.PNG"))
            return false;
    }
    for (const Trophy& t : kTrophies) {
        if (!TrophyPicture(t).SaveAs(std::string("textures\\") + t.name + ".PNG")) return false;
    }
    for (const Facility& f : kFacilities) {
        if (!FacilityPicture(f).SaveAs(std::string("factex\\") + f.name + ".PNG")) return false;
    }
    return SavePositionPictures();
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(
            "usage: ui-sample-art <data folder>\n"
            "Writes BG\\TESTBG1..5.PNG, textures\\TESTPIC.PNG and the tree menu's pages\n"
            "textures\\PROGCTRL.PNG, KVPAGE2.PNG and FLAGPAGE.PNG, the pages' training\n"
            "and inbox pictures, the clubs' badges (badges\\) and kits (shirts\\), the\n"
            "portraits (faces\\), the facilities (factex\\), the stadiums\n"
            "(textures\\S<level>A/B.PNG) and the position markers\n"
            "(textures\\PLYR_<name>.PNG, named from the folder's language strings) into\n"
            "the folder.\n",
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
    if (!SaveNamedPictures()) return 1;
    std::printf("wrote the sample menu pictures into %s\n", argv[1]);
    return 0;
}
