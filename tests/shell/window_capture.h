// Captures of the game's windows under a virtual X server: the window dump
// the capture tool (xwd) writes, read into pixels, and PNG files.
#pragma once

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace varnok::test {

inline std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
}

struct Screen {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

// A 24-bit ZPixmap window dump of 24- or 32-bit pixels (red in the high
// byte), as the capture tool writes it.
inline bool ReadWindowDump(const std::string& path, Screen* screen, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (bytes.size() < 100) {
        *error = "the capture is too short";
        return false;
    }
    const std::uint32_t headerSize = BigEndian(bytes, 0);
    const std::uint32_t format = BigEndian(bytes, 8);
    const std::uint32_t width = BigEndian(bytes, 16);
    const std::uint32_t height = BigEndian(bytes, 20);
    const std::uint32_t byteOrder = BigEndian(bytes, 28);
    const std::uint32_t bitsPerPixel = BigEndian(bytes, 44);
    const std::uint32_t bytesPerLine = BigEndian(bytes, 48);
    const std::uint32_t colours = BigEndian(bytes, 76);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 8192 || height > 8192) {
        *error = "the capture is not a 24- or 32-bit ZPixmap (format " + std::to_string(format) + ", " +
                 std::to_string(bitsPerPixel) + " bits, " + std::to_string(width) + " x " +
                 std::to_string(height) + ")";
        return false;
    }
    const std::size_t start = std::size_t{headerSize} + std::size_t{colours} * 12;
    const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (start > bytes.size() || std::size_t{bytesPerLine} * height > bytes.size() - start ||
        bytesPerLine < width * bytesPerPixel) {
        *error = "the capture's pixels are cut short";
        return false;
    }
    screen->width = static_cast<std::int32_t>(width);
    screen->height = static_cast<std::int32_t>(height);
    screen->pixels.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p =
                bytes.data() + start + std::size_t{y} * bytesPerLine + std::size_t{x} * bytesPerPixel;
            std::uint32_t value = 0;
            for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
                // Byte order 0: least significant byte first.
                const std::uint32_t byte = byteOrder == 0 ? p[i] : p[bytesPerPixel - 1 - i];
                value |= byte << (8 * i);
            }
            screen->pixels[std::size_t{y} * width + x] = 0xFF000000u | (value & 0xFFFFFFu);
        }
    }
    return true;
}

inline bool SavePng(const std::string& path, const Screen& screen) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.width);
    image.height = static_cast<png_uint_32>(screen.height);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian memory
    return png_image_write_to_file(&image, path.c_str(), 0, screen.pixels.data(), 0, nullptr) != 0;
}

// A PNG as 0xAARRGGBB pixels (empty when it cannot be read).
inline Screen ReadPng(const std::string& path) {
    Screen screen;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return screen;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return screen;
    screen.width = static_cast<std::int32_t>(image.width);
    screen.height = static_cast<std::int32_t>(image.height);
    screen.pixels = std::move(pixels);
    return screen;
}

// The client area of a captured frame window with a menu bar (and no log
// bar): its last `viewHeight` rows.
inline Screen ViewArea(const Screen& window, std::int32_t viewHeight) {
    if (window.height <= viewHeight) return window;
    Screen view;
    view.width = window.width;
    view.height = viewHeight;
    const auto first =
        window.pixels.begin() + static_cast<std::ptrdiff_t>(window.height - viewHeight) * window.width;
    view.pixels.assign(first, window.pixels.end());
    return view;
}

}  // namespace varnok::test
