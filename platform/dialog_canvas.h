#pragma once
// The drawing surface of the dialogs, the menu bar and the log bar: a
// 0xAARRGGBB pixel buffer with rectangles, lines and text in the UI font.
//
// The font is a bitmap page of glyph coverage (0 transparent .. 255 solid)
// with one rectangle per character code; the shell loads the game's UI font
// into it and installs it once. Without an installed font text is not drawn
// (its width is 0), so everything else still works headless.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace varnok::platform {

struct DialogFont {
    struct Glyph {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t w = 0;
        std::int32_t h = 0;
        bool present = false;
    };
    std::array<Glyph, 256> glyphs{};
    std::int32_t lineHeight = 0;
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    // pageWidth x pageHeight coverage bytes, row by row.
    std::vector<std::uint8_t> coverage;

    // The advance of `code` (the space's for a code without a glyph).
    std::int32_t Advance(std::uint8_t code) const;
    std::int32_t TextWidth(std::string_view text) const;
    // False when a present glyph's rectangle leaves the page or the
    // coverage does not cover the page: such a font is never installed.
    bool Valid() const;
};

// Installs the font every later drawing uses (null: none). An invalid font
// is refused (false) and the installed one stays.
bool SetDialogFont(std::shared_ptr<const DialogFont> font);
const DialogFont* CurrentDialogFont();

// Colours of the drawing layer.
inline constexpr std::uint32_t kColourFace = 0xFFD4D0C8u;
inline constexpr std::uint32_t kColourLight = 0xFFFFFFFFu;
inline constexpr std::uint32_t kColourShadow = 0xFF808080u;
inline constexpr std::uint32_t kColourDark = 0xFF404040u;
inline constexpr std::uint32_t kColourText = 0xFF000000u;
inline constexpr std::uint32_t kColourGreyText = 0xFF808080u;
inline constexpr std::uint32_t kColourWindow = 0xFFFFFFFFu;
inline constexpr std::uint32_t kColourHighlight = 0xFF0A246Au;
inline constexpr std::uint32_t kColourHighlightText = 0xFFFFFFFFu;

class Canvas {
public:
    Canvas(std::int32_t width, std::int32_t height, std::uint32_t fill = kColourFace);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;
    std::int32_t PitchBytes() const { return width_ * 4; }

    // Every drawing is clipped to the canvas and to the clip rectangle.
    void SetClip(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void ResetClip();

    void Fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void HLine(std::int32_t x, std::int32_t y, std::int32_t w, std::uint32_t colour);
    void VLine(std::int32_t x, std::int32_t y, std::int32_t h, std::uint32_t colour);
    // A one-pixel outline.
    void Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    // A raised (button) or sunken (field) edge of two pixels.
    void Bevel(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool raised);
    // One line of text with its top left at (x, y); '&' marks the next
    // character as a mnemonic and is not drawn ("&&" draws one '&').
    // Answers the width drawn.
    std::int32_t Text(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour);
    // A picture of `width` x `height` 0xAARRGGBB pixels with its top left at
    // (x, y), blended over the canvas by its alpha; pixels of another count
    // draw nothing.
    void Picture(std::int32_t x, std::int32_t y, const std::vector<std::uint32_t>& pixels, std::int32_t width,
                 std::int32_t height);

private:
    void Blend(std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t coverage);

    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> pixels_;
    std::int32_t clipX0_ = 0;
    std::int32_t clipY0_ = 0;
    std::int32_t clipX1_ = 0;
    std::int32_t clipY1_ = 0;
};

// The width of the text as shown ('&' mnemonics removed) in the installed font.
std::int32_t ShownTextWidth(std::string_view text);

}  // namespace varnok::platform
