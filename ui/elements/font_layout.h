#pragma once
// Word-wrapped layout of a text in a rectangle for a bitmap font: which
// bytes go on which line and how wide each line is, before the lines are
// drawn.
//
// Lines break at '\n' and '\r' (with the line-break, space and tab bytes
// after them) and, when a line reaches the rectangle's width, back at the
// last space or tab seen. Lines that do not fit the rectangle's height are
// dropped, except that the first line is always kept. The line height is
// the height of the glyph for 'X'; when it is not positive nothing is laid
// out. At most 255 lines are laid out and a line holds at most 255 bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/elements/font_metrics.h"

namespace varnok::ui {

struct WrappedLine {
    std::string text;  // '\n' and '\r' dropped, and leading spaces and tabs
    float width = 0;   // the laid-out width in whole pixels
};

inline constexpr std::int32_t kMaxWrappedLines = 255;
inline constexpr std::size_t kMaxWrappedLineBytes = 255;

// Glyph advances are held to +-2^24 pixels (no font page comes near, and a
// float holds every whole number up to there): a hostile metrics file can
// give widths no int holds.
inline constexpr std::int32_t kMaxGlyphAdvance = 1 << 24;

// A width in whole pixels (truncated) held to +-kMaxGlyphAdvance; 0 for a
// width that is not a number.
std::int32_t WholePixels(float width);

// The advance of a byte: its glyph width as WholePixels gives it, the
// glyph for ' ' standing in for bytes without a glyph.
std::int32_t GlyphAdvance(const cUI_Font_Metrics& metrics, std::uint8_t byte);

// The lines from first to last (empty when nothing is laid out).
std::vector<WrappedLine> LayoutWrappedText(const cUI_Font_Metrics& metrics, const char* text, float rectWidth,
                                           float rectHeight);

}  // namespace varnok::ui
