/*
 * Draws rectangles, edges, pictures and text into a pixel buffer in memory. Drawing ends in one of
 * two places, Fill for solid spans and Blend for single pixels with coverage, and these two apply
 * the clip rectangle, so the other drawing methods need no bounds checks of their own. The clip
 * rectangle is kept inside the canvas by SetClip and ResetClip, which is what makes the unchecked
 * pixel indexing valid. Text takes its glyphs from one font shared by the whole process, guarded
 * by a mutex and checked once when it is installed.
 */
#include "platform/dialog_canvas.h"

#include <algorithm>
#include <mutex>

namespace varnok::platform {

namespace {

std::mutex g_fontMutex;
std::shared_ptr<const DialogFont> g_font;

// The characters shown for a caption: "&x" shows x, "&&" shows '&'.
template <typename Visit>
void ForShownCharacters(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end has no character after it and is shown itself. "A&&B" visits
        // A, & and B, as the second '&' is consumed by the first.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        visit(static_cast<std::uint8_t>(text[i]));
    }
}

}  // namespace

std::int32_t DialogFont::Advance(std::uint8_t code) const {
    // A code without a glyph falls back to the space's width, and to 0 if the font has no space
    // either.
    const Glyph& glyph = glyphs[code].present ? glyphs[code] : glyphs[' '];
    return glyph.present ? glyph.w : 0;
}

std::int32_t DialogFont::TextWidth(std::string_view text) const {
    std::int32_t width = 0;
    for (char c : text) width += Advance(static_cast<std::uint8_t>(c));
    return width;
}

bool DialogFont::Valid() const {
    // Text indexes the coverage without bounds checks, so the page size and the glyph rectangles
    // have to be proven here.
    if (pageWidth <= 0 || pageHeight <= 0 ||
        coverage.size() != static_cast<std::size_t>(pageWidth) * static_cast<std::size_t>(pageHeight))
        return false;
    for (const Glyph& glyph : glyphs) {
        if (!glyph.present) continue;
        // The sides are compared by subtraction, since x + w could overflow for extreme values; w
        // and h are already known not to be negative at that point.
        if (glyph.x < 0 || glyph.y < 0 || glyph.w < 0 || glyph.h < 0 || glyph.x > pageWidth - glyph.w ||
            glyph.y > pageHeight - glyph.h)
            return false;
    }
    return true;
}

bool SetDialogFont(std::shared_ptr<const DialogFont> font) {
    // Null skips the check and takes the current font away.
    if (font && !font->Valid()) return false;
    std::lock_guard<std::mutex> lock(g_fontMutex);
    g_font = std::move(font);
    return true;
}

const DialogFont* CurrentDialogFont() {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    return g_font.get();
}

std::int32_t ShownTextWidth(std::string_view text) {
    const DialogFont* font = CurrentDialogFont();
    if (!font) return 0;
    std::int32_t width = 0;
    // Uses the same character walk and advances as Canvas::Text, so a caption centred by this
    // width lands where it is drawn.
    ForShownCharacters(text, [&](std::uint8_t code) { width += font->Advance(code); });
    return width;
}

// A negative size becomes an empty canvas. The pixel count is computed from width_ and height_, so
// both must stay declared before pixels_ in the class.
Canvas::Canvas(std::int32_t width, std::int32_t height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {
    ResetClip();
}

std::uint32_t Canvas::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Canvas::SetClip(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    clipX0_ = std::clamp(x, 0, width_);
    clipY0_ = std::clamp(y, 0, height_);
    // The right edge is computed from the unclamped x, so a rectangle starting off the canvas is
    // cut, not shifted: x = -5 and w = 20 on a canvas 100 wide gives 0 to 15. The lower bound
    // clipX0_ keeps the clip from turning inside out.
    clipX1_ = std::clamp(x + std::max(w, 0), clipX0_, width_);
    clipY1_ = std::clamp(y + std::max(h, 0), clipY0_, height_);
}

void Canvas::ResetClip() {
    clipX0_ = 0;
    clipY0_ = 0;
    clipX1_ = width_;
    clipY1_ = height_;
}

// Stores the colour as given, alpha included, without blending.
void Canvas::Fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    const std::int32_t x0 = std::max(x, clipX0_);
    const std::int32_t y0 = std::max(y, clipY0_);
    const std::int32_t x1 = std::min(x + w, clipX1_);
    const std::int32_t y1 = std::min(y + h, clipY1_);
    for (std::int32_t row = y0; row < y1; ++row) {
        std::uint32_t* line =
            pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
        // The max turns a span that lies wholly outside the clip, or has a negative width, into an
        // empty one.
        std::fill(line + x0, line + std::max(x0, x1), colour);
    }
}

void Canvas::HLine(std::int32_t x, std::int32_t y, std::int32_t w, std::uint32_t colour) {
    Fill(x, y, w, 1, colour);
}

void Canvas::VLine(std::int32_t x, std::int32_t y, std::int32_t h, std::uint32_t colour) {
    Fill(x, y, 1, h, colour);
}

void Canvas::Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    HLine(x, y, w, colour);
    HLine(x, y + h - 1, w, colour);
    VLine(x, y, h, colour);
    VLine(x + w - 1, y, h, colour);
}

// The bottom and right lines are drawn after the top and left ones, so they own the top right and
// bottom left corners. A sunken edge has its dark tones at the top left instead.
void Canvas::Bevel(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool raised) {
    const std::uint32_t outerLight = raised ? kColourLight : kColourShadow;
    const std::uint32_t outerDark = raised ? kColourDark : kColourLight;
    const std::uint32_t innerLight = raised ? kColourFace : kColourDark;
    const std::uint32_t innerDark = raised ? kColourShadow : kColourFace;
    HLine(x, y, w, outerLight);
    VLine(x, y, h, outerLight);
    HLine(x, y + h - 1, w, outerDark);
    VLine(x + w - 1, y, h, outerDark);
    HLine(x + 1, y + 1, w - 2, innerLight);
    VLine(x + 1, y + 1, h - 2, innerLight);
    HLine(x + 1, y + h - 2, w - 2, innerDark);
    VLine(x + w - 2, y + 1, h - 2, innerDark);
}

// The alpha of `colour` is ignored; `coverage` alone sets the mix, and the result is made opaque.
void Canvas::Blend(std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t coverage) {
    if (coverage == 0 || x < clipX0_ || y < clipY0_ || x >= clipX1_ || y >= clipY1_) return;
    std::uint32_t& pixel =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    std::uint32_t out = 0xFF000000u;
    for (std::uint32_t shift = 0; shift < 24; shift += 8) {
        const std::uint32_t under = (pixel >> shift) & 0xFF;
        const std::uint32_t over = (colour >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value. Over 200, under 100 and coverage 64 gives (12800
        // + 19100 + 127) / 255 = 125, and coverage 255 gives exactly `over`.
        out |= ((over * coverage + under * (255 - coverage) + 127) / 255) << shift;
    }
    pixel = out;
}

void Canvas::Picture(std::int32_t x, std::int32_t y, const std::vector<std::uint32_t>& pixels,
                     std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint32_t pixel =
                pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(column)];
            // The pixel's alpha serves as its coverage, so the colours are expected not to be
            // multiplied by alpha beforehand.
            Blend(x + column, y + row, pixel, pixel >> 24);
        }
    }
}

std::int32_t Canvas::Text(std::int32_t x, std::int32_t y, std::string_view text, std::uint32_t colour) {
    const DialogFont* font = CurrentDialogFont();
    if (!font) return 0;
    std::int32_t pen = x;
    ForShownCharacters(text, [&](std::uint8_t code) {
        const DialogFont::Glyph& glyph = font->glyphs[code];
        if (glyph.present) {
            for (std::int32_t row = 0; row < glyph.h; ++row) {
                const std::uint8_t* source = font->coverage.data() +
                                             static_cast<std::size_t>(glyph.y + row) * font->pageWidth +
                                             static_cast<std::size_t>(glyph.x);
                for (std::int32_t column = 0; column < glyph.w; ++column)
                    Blend(pen + column, y + row, colour, source[column]);
            }
        }
        // The pen also moves for a code without a glyph, which leaves a gap as wide as a space.
        // Clipping does not shorten the width answered.
        pen += font->Advance(code);
    });
    return pen - x;
}

}  // namespace varnok::platform
