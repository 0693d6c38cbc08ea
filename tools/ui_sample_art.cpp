// ui-sample-art: draws the pictures of the sample menus into a data folder:
// the five tiles of the test backdrop ("BG\TESTBG1.PNG" .. "TESTBG5.PNG",
// 64 x 64, one flat colour each; tile 5's left half differs from its right
// half, since the backdrop splits it between the top and bottom right
// strips) and the test picture ("textures\TESTPIC.PNG", 64 x 64, four
// flat quarters: red top left, green top right, blue bottom left, yellow
// bottom right, inside a one-pixel white frame), and the widgets' page
// "textures\PROGCTRL.PNG" (256 x 256) holding the tree menu's pieces where
// the menu's page table puts them.
//
//   ui-sample-art <data folder>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/path.h"
#include "ui/elements/tree_menu_page.h"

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
    // The hub's decoration: a gold disc.
    fill(kTreePageDecoration, [](std::int32_t x, std::int32_t y) {
        const std::int32_t dx = 2 * x - 56, dy = 2 * y - 54;
        return dx * dx + dy * dy <= 50 * 50 ? Argb(Rgb{230, 190, 40}) : 0u;
    });
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(
            "usage: ui-sample-art <data folder>\n"
            "Writes BG\\TESTBG1..5.PNG and textures\\TESTPIC.PNG into the folder.\n",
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
    if (!Save("textures\\PROGCTRL.PNG", WidgetPage(), varnok::ui::kTreePageSize)) return 1;
    std::printf("wrote the sample menu pictures into %s\n", argv[1]);
    return 0;
}
