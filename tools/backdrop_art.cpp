// backdrop-art: paints the sample screens' backdrops into a data folder, two
// families of one 640 x 512 picture each, cut into the five tiles the
// backdrop element draws ("BG\<stem>1.PNG" .. "<stem>5.PNG", 256 x 256:
// tiles 1 and 2 the top left and top middle, 3 and 4 the bottom left and
// bottom middle, tile 5 the right-hand strip, its top half in the tile's
// left half and its bottom half in the right half):
//
//   MENUBG    the menus: a stadium at dusk (a sky from night blue to a low
//             orange glow, the stands' dark silhouette under a roof line, two
//             floodlight towers, the pitch's stripes at the foot)
//   MATCHBG   match day: the stands under the floodlights (the roof with
//             its lamp banks, tiers of a packed crowd, the advertising
//             boards and the pitch's edge)
//
// Both are kept dark (the menus write white and yellow text anywhere on
// them): every pixel's brightness stays below kMaxLuma.
//
//   backdrop-art <data folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/file_limit.h"
#include "platform/path.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 512;
constexpr int kTile = 256;
// The brightest any pixel may be (Rec. 601 luma, 0..255).
constexpr float kMaxLuma = 120.0f;

struct Colour {
    float r = 0, g = 0, b = 0;
};

Colour Mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

float Luma(Colour c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

struct Picture {
    std::vector<Colour> pixels = std::vector<Colour>(static_cast<std::size_t>(kWidth * kHeight));
    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
};

// Darkens towards the corners, then caps every pixel's brightness.
void Finish(Picture& picture, float vignette) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (static_cast<float>(x) - kWidth / 2.0f) / (kWidth / 2.0f);
            const float dy = (static_cast<float>(y) - kHeight / 2.0f) / (kHeight / 2.0f);
            Colour c = Scale(picture.At(x, y), 1.0f - vignette * std::min(1.0f, (dx * dx + dy * dy) / 2.0f));
            const float luma = Luma(c);
            if (luma > kMaxLuma) c = Scale(c, kMaxLuma / luma);
            picture.At(x, y) = c;
        }
    }
}

// The roof line of the stands: highest in the middle, dipping to the sides.
float RoofLine(int x) {
    const float u = (static_cast<float>(x) - kWidth / 2.0f) / (kWidth / 2.0f);
    return 250.0f + 40.0f * u * u;
}

Picture StadiumAtDusk() {
    Picture p;
    const Colour night{8, 12, 36};
    const Colour violet{46, 30, 72};
    const Colour glow{120, 62, 44};
    const Colour stand{12, 14, 24};
    const Colour grass1{18, 58, 30};
    const Colour grass2{22, 66, 34};
    constexpr int kPitchTop = 430;
    // Floodlight towers: x of the mast, top of the lamp bank.
    constexpr int kMasts[2] = {22, 618};
    constexpr int kLampTop = 110;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fy = static_cast<float>(y);
            Colour c =
                fy < 180.0f ? Mix(night, violet, fy / 180.0f) : Mix(violet, glow, (fy - 180.0f) / 120.0f);
            // The floodlights' haze.
            for (int mast : kMasts) {
                const float dx = static_cast<float>(x - mast);
                const float dy = static_cast<float>(y - kLampTop - 8);
                const float haze = std::exp(-(dx * dx + dy * dy) / (2.0f * 55.0f * 55.0f));
                c = Mix(c, Colour{150, 140, 110}, 0.5f * haze);
            }
            if (fy >= RoofLine(x)) {
                // The stands: a dark mass with faint tiers of seats.
                const bool tier = (y - static_cast<int>(RoofLine(x))) % 14 == 0;
                c = tier ? Colour{26, 28, 42} : stand;
                // A few lit windows under the roof.
                const int row = y - static_cast<int>(RoofLine(x));
                if (row > 6 && row < 10 && (x / 6) % 5 == 0) c = Colour{90, 80, 50};
            }
            if (y >= kPitchTop) c = ((x / 40) % 2 == 0) ? grass1 : grass2;
            p.At(x, y) = c;
        }
    }
    // The masts and their lamp banks.
    for (int mast : kMasts) {
        for (int y = kLampTop; y < kPitchTop; ++y) {
            for (int x = mast - 2; x <= mast + 2; ++x) {
                if (static_cast<float>(y) < RoofLine(x) || std::abs(x - mast) <= 1)
                    p.At(x, y) = Colour{20, 22, 30};
            }
        }
        for (int y = kLampTop - 12; y < kLampTop + 4; ++y) {
            for (int x = mast - 18; x <= mast + 18; ++x) {
                const bool lamp = ((x - mast + 18) % 6 < 4) && ((y - kLampTop + 12) % 8 < 6);
                p.At(x, y) = lamp ? Colour{220, 210, 170} : Colour{30, 30, 36};
            }
        }
    }
    Finish(p, 0.55f);
    return p;
}

// A small hash of a position, 0..255, for the crowd's speckles.
std::uint32_t Speckle(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 0xFFu;
}

Picture StandsUnderFloodlights() {
    Picture p;
    const Colour night{4, 6, 18};
    const Colour roof{14, 16, 26};
    const Colour shade{10, 12, 22};
    const Colour grass{20, 70, 34};
    // Rows of the picture: the roof's edge, the tiers of the crowd, the
    // advertising boards and the pitch's edge.
    constexpr int kRoofBottom = 70;
    constexpr int kBoardsTop = 380;
    constexpr int kPitchTop = 410;
    // Crowd colours: shirts and scarves in the home and away colours, faces.
    const Colour crowd[] = {{120, 30, 34}, {200, 200, 210}, {40, 60, 130}, {170, 130, 100}, {30, 30, 36}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fy = static_cast<float>(y);
            Colour c = night;
            if (y < kRoofBottom) {
                // The roof's underside, its girders lit from below.
                c = (x % 80 < 3) ? Colour{34, 36, 48} : Mix(night, roof, fy / kRoofBottom);
                // Floodlight banks along the roof's edge.
                if (y > kRoofBottom - 12 && y < kRoofBottom - 4 && x % 160 > 60 && x % 160 < 100)
                    c = ((x / 4) % 2 == 0) ? Colour{230, 220, 180} : Colour{60, 58, 52};
            } else if (y < kBoardsTop) {
                // The tiers: a step every 20 rows, the crowd as speckles
                // thinning towards the top, darker at the back.
                const int tier = (y - kRoofBottom) / 20;
                const bool step = (y - kRoofBottom) % 20 < 2;
                const float depth = 0.45f + 0.55f * (fy - kRoofBottom) / (kBoardsTop - kRoofBottom);
                const std::uint32_t s = Speckle(x / 3, y / 3 + tier * 7);
                c = step ? Colour{22, 24, 34} : shade;
                if (!step && s < 110) c = Mix(shade, Scale(crowd[s % 5], depth), 0.2f);
            } else if (y < kPitchTop) {
                // Advertising boards, alternating panels.
                c = ((x / 80) % 2 == 0) ? Colour{28, 40, 90} : Colour{90, 24, 28};
                if (y == kBoardsTop || y == kPitchTop - 1) c = Colour{10, 10, 14};
            } else {
                c = ((x / 40) % 2 == 0) ? grass : Scale(grass, 1.12f);
                // The touch line.
                if (y >= kPitchTop + 14 && y < kPitchTop + 16) c = Colour{150, 160, 150};
            }
            // The floodlights' glow falls on the stands.
            const float glow = std::exp(-(fy - kRoofBottom) * (fy - kRoofBottom) / (2.0f * 90.0f * 90.0f));
            if (y >= kRoofBottom) c = Mix(c, Colour{80, 80, 70}, 0.25f * glow);
            p.At(x, y) = c;
        }
    }
    Finish(p, 0.6f);
    return p;
}

std::uint32_t Argb(Colour c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return 0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

bool SaveTile(const std::string& path, const std::vector<std::uint32_t>& pixels) {
    varnok::platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data()));
    surface.pitch = kTile * 4;
    surface.width = kTile;
    surface.height = kTile;
    surface.format = varnok::D3DFMT_A8R8G8B8;
    std::string error;
    if (!varnok::platform::SaveSurfacePng(path, surface, true, &error)) {
        std::fprintf(stderr, "backdrop-art: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Cuts the picture into the backdrop's five tiles.
bool SaveTiles(const std::string& stem, Picture& picture) {
    struct Cut {
        int tile, left, top, width, destX;
    };
    // Tile 5 holds the right-hand strip: its top half on the left, its
    // bottom half on the right.
    constexpr Cut kCuts[] = {{1, 0, 0, 256, 0},     {2, 256, 0, 256, 0}, {3, 0, 256, 256, 0},
                             {4, 256, 256, 256, 0}, {5, 512, 0, 128, 0}, {5, 512, 256, 128, 128}};
    std::vector<std::uint32_t> tiles[6];
    for (auto& tile : tiles) tile.assign(static_cast<std::size_t>(kTile * kTile), 0xFF000000u);
    for (const Cut& cut : kCuts) {
        std::vector<std::uint32_t>& out = tiles[cut.tile];
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < cut.width; ++x) {
                out[static_cast<std::size_t>(y * kTile + cut.destX + x)] =
                    Argb(picture.At(cut.left + x, cut.top + y));
            }
        }
    }
    for (int tile = 1; tile <= 5; ++tile) {
        if (!SaveTile("BG\\" + stem + std::to_string(tile) + ".PNG", tiles[tile])) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(
            "usage: backdrop-art <data folder>\n"
            "Writes the menus' backdrop BG\\MENUBG1..5.PNG (a stadium at dusk) and match\n"
            "day's BG\\MATCHBG1..5.PNG (the stands under the floodlights) into the folder.\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    varnok::platform::SetBaseFolder(argv[1]);
    if (!varnok::platform::CreateFolders("BG")) {
        std::fprintf(stderr, "backdrop-art: cannot create BG in %s\n", argv[1]);
        return 1;
    }
    Picture menus = StadiumAtDusk();
    Picture match = StandsUnderFloodlights();
    if (!SaveTiles("MENUBG", menus) || !SaveTiles("MATCHBG", match)) return 1;
    std::printf("wrote the sample backdrops into %s\n", argv[1]);
    return 0;
}
