/*
 * Turns the UI's small font into the form the dialog drawing layer uses. InstallDialogFont reads
 * the metrics and the PNG page from the UI's font folder, reduces the page to one coverage byte
 * per pixel, copies the glyph boxes in whole pixels and hands the result over. A failure on the
 * way returns false before anything is handed over.
 */
#include "shell/dialog_font.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine3d/core/image.h"
#include "platform/dialog_canvas.h"
#include "ui/elements/font_metrics.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {

namespace {

// The coverage of one page pixel: the alpha of an RGBA page or of a
// palettised page's colour.
std::uint8_t Coverage(const engine::EngineImage& image, std::int32_t x, std::int32_t y) {
    // Rows are found by the stride, which may be larger than the width in bytes. In both supported
    // formats a colour takes four bytes with alpha last; other depths give 0, which leaves the
    // pixel without coverage.
    const std::uint8_t* row =
        image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    if (image.depth == 32) return row[static_cast<std::size_t>(x) * 4 + 3];
    if (image.depth == 8 && image.palette) return image.palette[4 * static_cast<std::size_t>(row[x]) + 3];
    return 0;
}

}  // namespace

bool InstallDialogFont(ui::cUI_System& system) {
    ui::cUI_FontSystem& fonts = system.FontSystem();
    const std::string folder = fonts.Folder();
    ui::cUI_Font_Metrics metrics;
    if (metrics.Load(&system, folder.c_str(), kDialogFontName) != 0 || metrics.LineHeight() <= 0)
        return false;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::int32_t size = 0;
    const std::string page = folder + "\\" + kDialogFontName + ".PNG";
    if (!fonts.LoadBytes(page.c_str(), ui::cUI_FontSystem::kMaxPageFileBytes, bytes, size) || size <= 0)
        return false;
    engine::EngineImage* image = ui::ReadPngImageFromMemory(bytes.get(), static_cast<std::size_t>(size));
    if (!image) return false;
    auto font = std::make_shared<platform::DialogFont>();
    font->lineHeight = static_cast<std::int32_t>(metrics.LineHeight());
    font->pageWidth = image->width;
    font->pageHeight = image->height;
    // The coverage page is packed without row padding: on a page 256 wide, pixel (3, 2) is at 2 *
    // 256 + 3 = 515.
    font->coverage.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    for (std::int32_t y = 0; y < image->height; ++y)
        for (std::int32_t x = 0; x < image->width; ++x)
            font->coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                           static_cast<std::size_t>(x)] = Coverage(*image, x, y);
    // The decoded image must be released by hand. No return stands between its null check and this
    // call, so a new early return in that stretch would have to destroy it too.
    engine::ImageDestroy(image);
    for (std::size_t code = 0; code < font->glyphs.size(); ++code) {
        const ui::FontGlyph& glyph = metrics.Glyph(static_cast<std::uint8_t>(code));
        // A zero code marks a slot without a glyph; the output entry keeps its defaults and is not
        // marked present.
        if (glyph.code == 0) continue;
        platform::DialogFont::Glyph& out = font->glyphs[code];
        out.x = static_cast<std::int32_t>(std::lround(glyph.x0));
        out.y = static_cast<std::int32_t>(std::lround(glyph.y0));
        out.w = static_cast<std::int32_t>(std::lround(glyph.width));
        out.h = static_cast<std::int32_t>(std::lround(glyph.height));
        out.present = true;
    }
    return platform::SetDialogFont(std::move(font));
}

}  // namespace varnok::shell
