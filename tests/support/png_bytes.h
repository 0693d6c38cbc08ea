/*
 * Encodes a described image into PNG bytes in memory, and decodes a PNG file into 32-bit pixels.
 * The encoder takes samples already packed for the chosen bit depth and colour type, while the
 * reader converts what it finds to one pixel format. They share no state.
 */
#pragma once
// PNG files for test fixtures, written by libpng itself.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::test {

struct PngLayout {
    std::uint32_t width;
    std::uint32_t height;
    int bitDepth;
    int colourType;
    bool interlaced = false;
    std::vector<png_color> palette;
    // One alpha per palette entry, from index 0; palette entries past the end stay opaque.
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint8_t> pixels;  // packed rows as libpng takes them
};

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<std::uint8_t> EncodePng(const PngLayout& layout) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, so a failed encode returns
    // no bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.alphas.empty()) {
        png_set_tRNS(png, info, layout.alphas.data(), static_cast<int>(layout.alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // The stride comes from the data, not the width: 32 bytes over 2 rows gives 16 each. The
    // height must not be zero.
    const std::size_t rowBytes = layout.pixels.size() / layout.height;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> pixels = layout.pixels;
    for (std::uint32_t y = 0; y < layout.height; ++y) rows.push_back(pixels.data() + y * rowBytes);
    // Takes whole rows even when interlaced, as libpng makes the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The PNG's pixels as 0xAARRGGBB, read by libpng's own reader; empty when
// the file cannot be read.
inline std::vector<std::uint32_t> ReadPng(const std::string& path, std::uint32_t& width,
                                          std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Bytes 33 22 11 FF read as 0xFF112233 on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    // Set only after a full read; a failure leaves the caller's sizes untouched.
    width = image.width;
    height = image.height;
    return pixels;
}

}  // namespace varnok::test
