#pragma once
// cUI_Font_Metrics: where each character's picture lies on a bitmap font's
// page, read from the font's metrics text file ("<folder>\<name>.MET").
//
// The file: two ignored lines, the line height ("%d"), then one line per
// glyph "code x0 y0 x1 y1" in pixels of the page. A line starts at the next
// letter or digit (so a leading minus sign is dropped) and ends at CR or LF;
// a last line without a line break does not count. Glyph codes outside
// 0..255 name no table entry and their lines are skipped.
//
// A file holds the metrics of at most 256 glyphs: its three first lines and a
// line per glyph, each of at most 256 characters (kMaxFileBytes). A longer
// file is refused unread, and the font has no glyphs.

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok::ui {

class cUI_System;

struct FontGlyph {
    std::uint8_t code = 0;  // 0: no glyph
    float x0 = 0;           // pixels, texture coordinates after ScaleToTexture
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    float width = 0;   // x1 - x0 in pixels
    float height = 0;  // y1 - y0 in pixels
};

class cUI_Font_Metrics {
public:
    static constexpr std::size_t kGlyphs = 256;
    static constexpr std::size_t kMaxLineBytes = 256;
    static constexpr std::size_t kMaxFileBytes = (3 + kGlyphs) * kMaxLineBytes;

    cUI_Font_Metrics() { Reset(); }

    // Code, x0 and y0 of every glyph and the line height back to 0.
    void Reset();
    // 4 when owner, folder or name is missing or empty; else loads
    // "<folder>\<name>.MET" and returns 0.
    std::int32_t Load(cUI_System* owner, const char* folder, const char* name);
    // 4 for an empty path; else reads the file (a loose file first, then the
    // owner's archive), parses it and returns 0 whatever the parse gave.
    std::int32_t LoadFile(const char* path);
    // 0, or 4 for no data, a line height that is not a number or a glyph line
    // that is not five numbers (the glyphs before it stay).
    std::int32_t Parse(const char* data, std::int32_t length);
    // 4 unless both are positive; divides every present glyph's edges by the
    // page size (width and height stay in pixels); 0.
    std::int32_t ScaleToTexture(std::int32_t width, std::int32_t height);

    const FontGlyph& Glyph(std::uint8_t code) const { return glyphs_[code]; }
    float LineHeight() const { return lineHeight_; }
    cUI_System* Owner() const { return owner_; }

private:
    cUI_System* owner_ = nullptr;
    std::array<FontGlyph, kGlyphs> glyphs_{};
    float lineHeight_ = 0;
};

}  // namespace varnok::ui
