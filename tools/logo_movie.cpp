// logo-movie: writes the start-up movie of the sample data set,
// "Movies/qnt_logo.avi" in the data folder: the game's name in the sample
// font (the bitmap font FOLIO_BTBC_30 of the data folder's "fonts"), gold on
// a dark blue ground, with a bar under it that grows from frame to frame.
//
//   logo-movie <data folder>
//
// The movie has uncompressed 24-bit frames of 320 x 256 pixels (the view
// stretches them to its client area), 25 frames of 80 ms: two seconds.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/avi_file.h"
#include "platform/file_limit.h"
#include "tools/tool_file_io.h"
#include "ui/elements/font_metrics.h"

namespace {

constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 256;
constexpr std::int32_t kFrames = 25;
constexpr std::uint32_t kFrameMicroseconds = 80000;
constexpr std::uint32_t kGround = 0xFF102040u;  // dark blue
constexpr std::uint32_t kGold = 0xFFFFD700u;
constexpr std::int32_t kScale = 2;  // glyph pixels per font pixel
constexpr const char* kName = "VARNOK";

// Four bytes a pixel, rows packed without padding, so pixel (x, y) starts at byte (y * width + x)
// * 4. main uses only the fourth byte, the alpha.
struct Page {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Uses libpng's simplified read: the begin call parses the header, and the finish call converts
// the pixels to the format set in between. On false the page may already hold a size and a zeroed
// buffer, so callers must not use it.
bool ReadPage(const std::string& path, Page* page) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it. It also makes
    // libpng deliver RGBA whatever the file's own colour type is.
    image.format = PNG_FORMAT_RGBA;
    page->width = static_cast<std::int32_t>(image.width);
    page->height = static_cast<std::int32_t>(image.height);
    page->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // The row stride of 0 asks for the tight packing that main's indexing relies on.
    if (!png_image_finish_read(&image, nullptr, page->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Mixes each colour channel linearly and forces the alpha to opaque. Coverage must be 0..255, or
// 255 - coverage wraps. For red with ground 0x10, ink 0xFF and coverage 128: (255 * 128 + 16 *
// 127) / 255 = 135, the fraction dropped.
std::uint32_t Blend(std::uint32_t ground, std::uint32_t ink, std::uint32_t coverage) {
    auto channel = [&](int shift) {
        const std::uint32_t g = (ground >> shift) & 0xFF;
        const std::uint32_t i = (ink >> shift) & 0xFF;
        return ((i * coverage + g * (255 - coverage)) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    // --help asks for the usage (on standard output, status 0); any other
    // option, or another count of arguments, is a mistake.
    constexpr const char* kUsage =
        "usage: logo-movie <data folder>\nWrites <data folder>/Movies/qnt_logo.avi.\n";
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path data = argv[1];
    Page page;
    const std::string pagePath = (data / "fonts" / "FOLIO_BTBC_30.PNG").string();
    if (!ReadPage(pagePath, &page)) {
        std::fprintf(stderr, "logo-movie: cannot read the font page %s\n", pagePath.c_str());
        return 1;
    }
    std::vector<std::uint8_t> metricsBytes;
    varnok::tools::ReadFile((data / "fonts" / "FOLIO_BTBC_30.MET").string(), metricsBytes);
    const std::string metricsText(metricsBytes.begin(), metricsBytes.end());
    varnok::ui::cUI_Font_Metrics metrics;
    // Empty text is refused before Parse sees it; Parse reports success as 0.
    if (metricsText.empty() ||
        metrics.Parse(metricsText.data(), static_cast<std::int32_t>(metricsText.size())) != 0) {
        std::fprintf(stderr, "logo-movie: cannot read the font metrics of FOLIO_BTBC_30\n");
        return 1;
    }
    // The name's width in font pixels, to centre it.
    std::int32_t textWidth = 0;
    // The cast to an unsigned byte keeps a character above 127 from becoming a negative glyph
    // index.
    for (const char* c = kName; *c; ++c)
        textWidth += static_cast<std::int32_t>(metrics.Glyph(static_cast<std::uint8_t>(*c)).width);
    const std::int32_t lineHeight = static_cast<std::int32_t>(metrics.LineHeight());
    const std::int32_t left = (kWidth - textWidth * kScale) / 2;
    // Moved up 8 pixels from the exact middle to make room for the bar. With a line height of 30,
    // top is (256 - 60) / 2 - 8 = 90, the text ends at row 150 and the bar takes rows 156 to 159.
    const std::int32_t top = (kHeight - lineHeight * kScale) / 2 - 8;
    // The ground and the name are drawn once here; each frame starts as a copy of this picture.
    std::vector<std::uint32_t> still(static_cast<std::size_t>(kWidth) * kHeight, kGround);
    std::int32_t penX = left;
    for (const char* c = kName; *c; ++c) {
        const varnok::ui::FontGlyph& glyph = metrics.Glyph(static_cast<std::uint8_t>(*c));
        const auto x0 = static_cast<std::int32_t>(glyph.x0);
        const auto y0 = static_cast<std::int32_t>(glyph.y0);
        const auto w = static_cast<std::int32_t>(glyph.width);
        const auto h = static_cast<std::int32_t>(glyph.height);
        // Walks the destination pixels and divides back to the source, so no gaps appear: x = 0
        // and 1 both read font column x0, x = 2 and 3 read x0 + 1.
        for (std::int32_t y = 0; y < h * kScale; ++y) {
            for (std::int32_t x = 0; x < w * kScale; ++x) {
                const std::int32_t sx = x0 + x / kScale;
                const std::int32_t sy = y0 + y / kScale;
                const std::int32_t dx = penX + x;
                const std::int32_t dy = top + y;
                // Checks both ends: a glyph box from the metrics may reach past the font page, and
                // a wide name may reach past the frame.
                if (sx < 0 || sy < 0 || sx >= page.width || sy >= page.height || dx < 0 || dy < 0 ||
                    dx >= kWidth || dy >= kHeight)
                    continue;
                // The page's alpha alone decides how much gold is laid on; its colour is ignored.
                // On a page 256 wide, font pixel (10, 2) has its alpha at (2 * 256 + 10) * 4 + 3 =
                // 2091.
                const std::uint32_t coverage =
                    page.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(page.width) +
                               static_cast<std::size_t>(sx)) *
                                  4 +
                              3];
                std::uint32_t& out =
                    still[static_cast<std::size_t>(dy) * kWidth + static_cast<std::size_t>(dx)];
                out = Blend(out, kGold, coverage);
            }
        }
        // The pen moves by the same widths that were summed into textWidth, which is what keeps
        // the name centred.
        penX += w * kScale;
    }
    std::vector<std::vector<std::uint32_t>> frames;
    const std::int32_t barTop = top + lineHeight * kScale + 6;
    for (std::int32_t f = 0; f < kFrames; ++f) {
        std::vector<std::uint32_t> frame = still;
        // Multiplies before dividing so that the growth is even. With a textWidth of 100 the bar
        // is 200 * 1 / 25 = 8 pixels wide in the first frame and the full 200 in the last.
        const std::int32_t barWidth = textWidth * kScale * (f + 1) / kFrames;
        for (std::int32_t y = barTop; y < barTop + 4 && y < kHeight; ++y)
            for (std::int32_t x = left; x < left + barWidth && x < kWidth; ++x)
                frame[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = kGold;
        frames.push_back(std::move(frame));
    }
    const std::vector<std::uint8_t> movie =
        varnok::platform::WriteAviMovie(kWidth, kHeight, kFrameMicroseconds, frames);
    std::error_code ec;
    // The overload with an error code does not throw on a file system error; the result of writing
    // the file below decides the exit status.
    std::filesystem::create_directories(data / "Movies", ec);
    const std::filesystem::path out = data / "Movies" / "qnt_logo.avi";
    // An empty movie counts as a failure, so no empty file is written for it.
    if (movie.empty() || !varnok::tools::WriteFile(out.string(), movie)) {
        std::fprintf(stderr, "logo-movie: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("wrote %s (%d frames of %d x %d)\n", out.string().c_str(), kFrames, kWidth, kHeight);
    return 0;
}
