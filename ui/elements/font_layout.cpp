#include "ui/elements/font_layout.h"

#include <array>
#include <cmath>
#include <cstring>

namespace varnok::ui {

namespace {

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::int32_t WholePixels(float width) {
    // Checked before the conversion: a float outside the int range has no
    // defined conversion.
    constexpr float kLimit = static_cast<float>(kMaxGlyphAdvance);
    if (std::isnan(width)) return 0;
    if (width >= kLimit) return kMaxGlyphAdvance;
    if (width <= -kLimit) return -kMaxGlyphAdvance;
    return static_cast<std::int32_t>(width);
}

std::int32_t GlyphAdvance(const cUI_Font_Metrics& metrics, std::uint8_t byte) {
    const FontGlyph& glyph = metrics.Glyph(byte).code != 0 ? metrics.Glyph(byte) : metrics.Glyph(' ');
    return WholePixels(glyph.width);
}

std::vector<WrappedLine> LayoutWrappedText(const cUI_Font_Metrics& metrics, const char* text, float rectWidth,
                                           float rectHeight) {
    std::vector<WrappedLine> lines;
    const float lineHeight = metrics.Glyph('X').height;
    // A line height of 0 or less would never fill the rectangle.
    if (!text || !(lineHeight > 0)) return lines;
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
    // start[k]: where line k begins (0 after the last line: to the end of
    // the text); width[k]: the width of line k - 1.
    std::array<std::int32_t, kMaxWrappedLines + 1> start{};
    // Widths add up in 64 bits: a long text of wide glyphs passes any int.
    std::array<std::int64_t, kMaxWrappedLines + 1> width{};
    std::int32_t n = 1;
    std::int64_t pen = 0;
    std::int32_t lastBreak = 0;
    std::int64_t widthAtBreak = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        if (n > 1 && static_cast<float>(n) * lineHeight > rectHeight) {
            --n;
            break;
        }
        if (n > kMaxWrappedLines) {
            n = kMaxWrappedLines;
            break;
        }
        const char c = text[i];
        if (IsLineBreak(c)) {
            start[n] = i;
            ++n;
            pen = 0;
            while (i + 1 < length && (IsLineBreak(text[i + 1]) || IsBlank(text[i + 1]))) ++i;
            if (i + 1 >= length) {
                --n;
                start[n] = 0;
            }
            continue;
        }
        if (IsBlank(c) && i > 0) {
            lastBreak = i;
            widthAtBreak = width[n];
        }
        const std::int32_t advance = GlyphAdvance(metrics, static_cast<std::uint8_t>(c));
        width[n] += advance;
        pen += advance;
        if (static_cast<float>(pen) >= rectWidth) {
            start[n] = lastBreak;
            width[n] = widthAtBreak;
            ++n;
            pen = 0;
            i = lastBreak;
        }
    }
    if (n > kMaxWrappedLines) n = kMaxWrappedLines;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t from = start[k];
        const std::int32_t to = start[k + 1] != 0 ? start[k + 1] : length;
        WrappedLine line;
        for (std::int32_t i = from; i < to && line.text.size() < kMaxWrappedLineBytes; ++i) {
            const char c = text[i];
            if (IsLineBreak(c) || (line.text.empty() && IsBlank(c))) continue;
            line.text.push_back(c);
        }
        line.width = static_cast<float>(width[k + 1]);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace varnok::ui
