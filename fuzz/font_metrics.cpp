// Parses a bitmap font's metrics file from arbitrary bytes, turns the
// glyph rectangles into texture coordinates and lays a text out with the
// result: the word wrap must stay within its line and byte limits whatever
// the glyph sizes (zero, negative or huge) and the line height are.

#include "ui/elements/font_metrics.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/elements/font_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::ui;
    // The first bytes choose the rectangle; the rest is the file.
    if (size < 2) return 0;
    const float width = static_cast<float>(data[0]) * 4.0f;
    const float height = static_cast<float>(data[1]) * 4.0f;
    cUI_Font_Metrics metrics;
    metrics.Parse(reinterpret_cast<const char*>(data + 2), static_cast<std::int32_t>(size - 2));
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string printable = text.substr(0, text.find('\0'));
    const auto lines = LayoutWrappedText(metrics, printable.c_str(), width, height);
    if (lines.size() > static_cast<std::size_t>(kMaxWrappedLines)) __builtin_trap();
    for (const WrappedLine& line : lines) {
        if (line.text.size() > kMaxWrappedLineBytes) __builtin_trap();
    }
    metrics.ScaleToTexture(static_cast<std::int32_t>(data[0]) + 1, static_cast<std::int32_t>(data[1]) + 1);
    return 0;
}
