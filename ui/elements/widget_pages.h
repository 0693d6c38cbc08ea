#pragma once
// Where the widgets' own images lie on the UI's texture pages (256 x 256
// texels each): page 1 ("PROGCTRL") holds the button, tick box, selection
// box and tab frames, page 2 ("KVPAGE2") the box designs and the selection
// box's small arrows. A rectangle runs from (x0, y0) to (x1, y1) in texels;
// x1 < x0 or y1 < y0 draws the texels mirrored, and a piece whose corners
// share a column or row samples that single column or row, stretched. The
// sample art tool paints the pages from the same tables.

#include <array>
#include <cstdint>

namespace varnok::ui {

struct TexelRect {
    std::int32_t x0, y0, x1, y1;
    constexpr std::int32_t Width() const { return x1 >= x0 ? x1 - x0 : x0 - x1; }
    constexpr std::int32_t Height() const { return y1 >= y0 ? y1 - y0 : y0 - y1; }
};

// Three pieces side by side: left cap, stretched middle, right cap.
using ThreePieces = std::array<TexelRect, 3>;

// Button designs: A (style 0) and B (styles 1 to 3), each a normal,
// pressed and focused row.
inline constexpr ThreePieces kButtonANormal{{{5, 168, 31, 194}, {36, 168, 36, 194}, {41, 168, 66, 194}}};
inline constexpr ThreePieces kButtonAPressed{{{5, 228, 31, 254}, {36, 228, 36, 254}, {41, 228, 66, 254}}};
inline constexpr ThreePieces kButtonAFocused{{{5, 198, 31, 224}, {36, 198, 36, 224}, {41, 198, 66, 224}}};
inline constexpr ThreePieces kButtonBNormal{{{150, 16, 164, 48}, {166, 16, 166, 48}, {168, 16, 185, 48}}};
inline constexpr ThreePieces kButtonBPressed{{{150, 96, 164, 128}, {166, 96, 166, 128}, {168, 96, 185, 128}}};
inline constexpr ThreePieces kButtonBFocused{{{150, 56, 164, 88}, {166, 56, 166, 88}, {168, 56, 185, 88}}};

// Tick box: the box, the box while focused and the tick mark, 28 x 28 each.
inline constexpr TexelRect kTickBox{152, 196, 180, 224};
inline constexpr TexelRect kTickBoxFocused{152, 226, 180, 254};
inline constexpr TexelRect kTickMark{152, 166, 180, 194};

// Selection box, framed look: rows A (normal), B (focused or lit) and C
// (pressed) of left arrow (39 x 26), middle and right arrow (34 x 26).
inline constexpr ThreePieces kSelectRowA{{{61, 54, 100, 80}, {104, 54, 104, 80}, {108, 54, 142, 80}}};
inline constexpr ThreePieces kSelectRowB{{{61, 14, 100, 40}, {104, 14, 104, 40}, {108, 14, 142, 40}}};
inline constexpr ThreePieces kSelectRowC{{{61, 94, 100, 120}, {104, 94, 104, 120}, {108, 94, 142, 120}}};
// Minimal look, page 2: the small arrows, 16 x 17 each.
inline constexpr TexelRect kSelectSmallLeft{183, 237, 199, 254};
inline constexpr TexelRect kSelectSmallRight{202, 237, 218, 254};

// Tab frames by state: 0 other tabs, 1 not used, 2 the current tab, 3 the
// focus highlight; each piece 37 texels high.
inline constexpr std::array<ThreePieces, 4> kTabFrames{{
    {{{5, 6, 24, 43}, {28, 6, 28, 43}, {32, 6, 51, 43}}},
    {{{5, 46, 24, 83}, {28, 46, 28, 83}, {32, 46, 51, 83}}},
    {{{5, 86, 24, 123}, {28, 86, 28, 123}, {32, 86, 51, 123}}},
    {{{5, 126, 24, 163}, {28, 126, 28, 163}, {32, 126, 51, 163}}},
}};

// Box designs on page 2, nine pieces each in the order top-left, top edge,
// top-right, left edge, centre, right edge, bottom-left, bottom edge,
// bottom-right: style 0, style 1, and the third design (any other style).
using NinePieces = std::array<TexelRect, 9>;
inline constexpr std::array<NinePieces, 3> kBoxDesigns{{
    {{{1, 178, 30, 207},
      {32, 178, 32, 207},
      {34, 178, 77, 207},
      {1, 209, 30, 209},
      {32, 209, 32, 209},
      {34, 209, 77, 209},
      {1, 211, 30, 254},
      {32, 211, 32, 254},
      {34, 211, 77, 254}}},
    {{{81, 178, 110, 207},
      {112, 178, 112, 207},
      {114, 178, 157, 207},
      {81, 209, 110, 209},
      {112, 209, 112, 209},
      {114, 209, 157, 209},
      {81, 211, 110, 254},
      {112, 211, 112, 254},
      {114, 211, 157, 254}}},
    {{{159, 234, 179, 254},
      {178, 234, 179, 254},
      {179, 234, 159, 254},
      {159, 253, 179, 253},
      {178, 253, 178, 253},
      {179, 253, 159, 253},
      {159, 254, 179, 234},
      {178, 254, 179, 234},
      {179, 254, 159, 234}}},
}};

}  // namespace varnok::ui
