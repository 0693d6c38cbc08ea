// ui-sample-art: draws the pictures of the sample menus into a data folder:
// the five tiles of the test backdrop ("BG\TESTBG1.PNG" .. "TESTBG5.PNG",
// 64 x 64, one flat colour each; tile 5's left half differs from its right
// half, since the backdrop splits it between the top and bottom right
// strips) and the test picture ("textures\TESTPIC.PNG", 64 x 64, four
// flat quarters: red top left, green top right, blue bottom left, yellow
// bottom right, inside a one-pixel white frame).
//
//   ui-sample-art <data folder>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/path.h"

namespace {

constexpr std::int32_t kSize = 64;

struct Rgb {
    std::uint8_t r, g, b;
};

// The tiles' colours; tile 5 has a left and a right colour.
constexpr Rgb kTileColours[5] = {{40, 90, 50}, {50, 100, 60}, {30, 80, 40}, {60, 110, 70}, {90, 40, 40}};
constexpr Rgb kTileFiveRight{40, 40, 90};
constexpr Rgb kQuarters[4] = {{220, 30, 30}, {30, 200, 30}, {30, 60, 220}, {230, 210, 30}};

bool Save(const std::string& path, const std::vector<std::uint32_t>& pixels) {
    varnok::platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data()));
    surface.pitch = kSize * 4;
    surface.width = kSize;
    surface.height = kSize;
    surface.format = varnok::D3DFMT_A8R8G8B8;
    std::string error;
    if (!varnok::platform::SaveSurfacePng(path, surface, true, &error)) {
        std::fprintf(stderr, "ui-sample-art: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::uint32_t Argb(Rgb c) { return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: ui-sample-art <data folder>\n"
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
    std::printf("wrote the sample menu pictures into %s\n", argv[1]);
    return 0;
}
