#pragma once
// Where the tree menu's pieces lie on its texture pages (256 x 256 pixels
// each). Page 1 ("PROGCTRL"): caps and middles of the header, rows and
// footer, the sub-menu arrow, the scroll arrows, a white patch (highlight,
// separators, the hub's backdrop) and the hub's decoration; page 2 the hub's
// icons; page 3 the country flags. The sample art tool paints the pages
// from the same tables.

#include <cstdint>

namespace varnok::ui {

// Texture coordinates stay half a texel inside the rectangle, so filtered
// sampling never blends in the page around a piece.
struct TreePageRect {
    std::int32_t x, y, w, h;  // pixels on the page
    float U0() const { return (static_cast<float>(x) + 0.5f) / 256.0f; }
    float V0() const { return (static_cast<float>(y) + 0.5f) / 256.0f; }
    float U1() const { return (static_cast<float>(x + w) - 0.5f) / 256.0f; }
    float V1() const { return (static_cast<float>(y + h) - 0.5f) / 256.0f; }
};

inline constexpr std::int32_t kTreePageSize = 256;
// The pieces keep clear of the widgets' images on the same page
// (ui/elements/widget_pages.h): the right-hand strip from x = 186 and the
// space between the button and the tick box below y = 121.
inline constexpr TreePageRect kTreePageHeaderLeft{186, 0, 22, 34};
inline constexpr TreePageRect kTreePageHeaderMiddle{210, 0, 16, 34};
inline constexpr TreePageRect kTreePageHeaderRight{228, 0, 26, 34};
inline constexpr TreePageRect kTreePageRowLeft{186, 40, 22, 19};
inline constexpr TreePageRect kTreePageRowMiddle{210, 40, 16, 19};
inline constexpr TreePageRect kTreePageRowRight{228, 40, 26, 19};
inline constexpr TreePageRect kTreePageFooterLeft{186, 64, 22, 42};
inline constexpr TreePageRect kTreePageFooterMiddle{210, 64, 16, 42};
inline constexpr TreePageRect kTreePageFooterRight{228, 64, 26, 42};
inline constexpr TreePageRect kTreePageArrow{186, 110, 8, 14};
inline constexpr TreePageRect kTreePageScrollUp{196, 110, 11, 7};
inline constexpr TreePageRect kTreePageScrollDown{196, 120, 11, 7};
inline constexpr TreePageRect kTreePageWhite{210, 110, 8, 8};
inline constexpr TreePageRect kTreePageDecoration{70, 125, 57, 55};

// Texture page 2 ("KVPAGE2"): the hub menu's seven row icons side by side,
// 35 pixels apart from x = 1, y = 137, each 33 x 39 (the hub's icon table
// in texture units), and the pound sign row 3 shows instead of the euro
// sign while money is not shown in euros.
inline constexpr std::int32_t kHubIcons = 7;
inline constexpr TreePageRect HubIconRect(std::int32_t row) {
    return TreePageRect{1 + 35 * row, 137, 33, 39};
}
inline constexpr TreePageRect kHubPoundIcon{211, 96, 33, 39};

// Texture page 3 ("FLAGPAGE"): the country flags, 25 x 15 pixels each, ten
// to a row: country id n at column (n - 1) mod 10, row (n - 1) / 10.
inline constexpr std::int32_t kFlagWidth = 25;
inline constexpr std::int32_t kFlagHeight = 15;
inline constexpr std::int32_t kFlagsPerRow = 10;
inline constexpr std::int32_t kFlagRows = kTreePageSize / kFlagHeight;
inline constexpr TreePageRect FlagRect(std::int32_t countryId) {
    return TreePageRect{((countryId - 1) % kFlagsPerRow) * kFlagWidth,
                        ((countryId - 1) / kFlagsPerRow) * kFlagHeight, kFlagWidth, kFlagHeight};
}

}  // namespace varnok::ui
