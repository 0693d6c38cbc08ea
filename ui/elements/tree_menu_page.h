#pragma once
// Where the tree menu's pieces lie on texture page 1 ("PROGCTRL", 256 x 256
// pixels): caps and middles of the header, rows and footer, the sub-menu
// arrow, the scroll arrows, a white patch (highlight, separators, the hub's
// backdrop) and the hub's decoration. The sample art tool paints the page
// from the same table.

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
inline constexpr TreePageRect kTreePageHeaderLeft{0, 0, 22, 34};
inline constexpr TreePageRect kTreePageHeaderMiddle{24, 0, 16, 34};
inline constexpr TreePageRect kTreePageHeaderRight{42, 0, 26, 34};
inline constexpr TreePageRect kTreePageRowLeft{0, 40, 22, 19};
inline constexpr TreePageRect kTreePageRowMiddle{24, 40, 16, 19};
inline constexpr TreePageRect kTreePageRowRight{42, 40, 26, 19};
inline constexpr TreePageRect kTreePageFooterLeft{0, 64, 22, 42};
inline constexpr TreePageRect kTreePageFooterMiddle{24, 64, 16, 42};
inline constexpr TreePageRect kTreePageFooterRight{42, 64, 26, 42};
inline constexpr TreePageRect kTreePageArrow{80, 0, 8, 14};
inline constexpr TreePageRect kTreePageScrollUp{96, 0, 11, 7};
inline constexpr TreePageRect kTreePageScrollDown{96, 10, 11, 7};
inline constexpr TreePageRect kTreePageWhite{112, 0, 8, 8};
inline constexpr TreePageRect kTreePageDecoration{0, 112, 57, 55};

}  // namespace varnok::ui
