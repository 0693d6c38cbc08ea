// PNG writer for colour surfaces (frames and screenshots), through libpng.
#include "platform/d3d9/png_save.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/file_replace.h"

namespace varnok::platform {

namespace {

// Failure paths can report without a check of their own: when the caller passed no string the
// message is dropped.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// libpng reports fatal errors through longjmp; this keeps the C++ objects
// that must be destroyed outside the function that calls setjmp.
bool WriteRows(std::FILE* f, std::uint32_t width, std::uint32_t height, bool alpha,
               std::vector<png_bytep>& rows) {
    // With null handlers libpng uses its default error function, which ends in longjmp, so nothing
    // returns an error code from here on.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in a later call returns here a second time with a nonzero value. It must
    // stand before the first write call, and `png` and `info` must not change after it, or their
    // values would be undefined here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool SaveSurfacePng(std::string_view path, const raster::RasterSurface& surface, bool keepAlpha,
                    std::string* error, TargetLinks links) {
    if (!raster::IsSurfaceUsable(surface) || raster::IsBlockFormat(surface.format) ||
        !raster::IsTextureFormatSupported(surface.format) || surface.format == D3DFMT_P8 ||
        surface.format == D3DFMT_A8P8) {
        SetError(error, "unsupported or unusable surface");
        return false;
    }
    const std::uint32_t w = static_cast<std::uint32_t>(surface.width),
                        h = static_cast<std::uint32_t>(surface.height);
    const std::uint32_t channels = keepAlpha ? 4u : 3u;
    // Widening before the multiplication keeps the byte count out of 32-bit arithmetic.
    std::vector<png_byte> pixels(static_cast<std::size_t>(w) * h * channels);
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y) {
        png_bytep row = pixels.data() + static_cast<std::size_t>(y) * w * channels;
        // The row pointers lead into `pixels`, which must not be resized before WriteRows has
        // finished.
        rows[y] = row;
        for (std::uint32_t x = 0; x < w; ++x) {
            D3DCOLOR c =
                raster::ReadPixel(surface, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            png_bytep p = row + static_cast<std::size_t>(x) * channels;
            // The colour is packed as 0xAARRGGBB while PNG wants bytes in R, G, B, A order:
            // 0x80FF4020 is stored as FF 40 20, then 80 if alpha is kept.
            p[0] = static_cast<png_byte>(c >> 16);
            p[1] = static_cast<png_byte>(c >> 8);
            p[2] = static_cast<png_byte>(c);
            if (keepAlpha) p[3] = static_cast<png_byte>(c >> 24);
        }
    }

    // Through the same replacement as a save: the picture goes to a
    // temporary file never opened through a link, and what stands in the
    // way is named.
    FileReplacement replacement;
    const ReplaceResult begun = replacement.Begin(path, ".tmp", links);
    if (begun != ReplaceResult::kOk) {
        SetError(error, replacement.Refusal());
        return false;
    }
    bool ok = WriteRows(replacement.File(), w, h, keepAlpha, rows);
    // The flush stands on the left so that it runs even after a failed write. Buffered data that
    // the disk refuses shows up here, before Commit can replace the target.
    ok = (std::fflush(replacement.File()) == 0) && ok;
    if (!ok) {
        replacement.Abandon();
        SetError(error, "writing the PNG data failed");
        return false;
    }
    if (!replacement.Commit()) {
        SetError(error, replacement.Refusal());
        return false;
    }
    return true;
}

}  // namespace varnok::platform
