// Pixel formats of the software rasteriser: sizes, texel decoding (with the
// bit replication a sampler applies, so that 5-bit 31 reads as 255), pixel
// encoding for colour targets, block-compressed decoding and depth storage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster {

using detail::DepthLayout;

namespace {

// Assembles the value byte by byte, lowest byte first, so `p` needs no alignment and the result
// doesn't depend on the host's byte order.
std::uint32_t Load16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
std::uint32_t Load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Keeps only the low 16 bits of `v`; anything a caller packs above them is dropped.
void Store16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Widens an n-bit channel to 8 bits by repeating its top bits.
std::uint32_t Expand(std::uint32_t v, int bits) {
    // Apart from the default case, `v` must already be masked to `bits`. Repeating the top bits
    // makes full scale land on 255: 2-bit 3 gives 3 * 85, 4-bit 15 gives 15 * 17, and 3-bit 5
    // (101) becomes 10110110, or 182. Ten-bit values are narrowed instead, by dropping their two
    // low bits.
    switch (bits) {
        case 1:
            return v ? 255u : 0u;
        case 2:
            return v * 85u;
        case 3:
            return (v << 5) | (v << 2) | (v >> 1);
        case 4:
            return v * 17u;
        case 5:
            return (v << 3) | (v >> 2);
        case 6:
            return (v << 2) | (v >> 4);
        case 10:
            return v >> 2;
        default:
            return v & 0xFFu;
    }
}

// Narrows an 8-bit channel to `bits` with rounding.
std::uint32_t Narrow(std::uint32_t v, int bits) {
    // Adding 127 before dividing by 255 rounds to nearest. With 5 bits, 128 gives (128 * 31 + 127)
    // / 255 = 16. Ten bits works too, although it widens: 128 becomes 514, which Expand turns back
    // into 128.
    std::uint32_t maxv = (1u << bits) - 1u;
    return (v * maxv + 127u) / 255u;
}

// Channels aren't masked, so each must be at most 255 or it spills into the one above it.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t Decode565(std::uint32_t v) {
    return Argb(255, Expand((v >> 11) & 31, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
}

// Colour of texel (x, y) of a DXT1-style colour block at `p`.
std::uint32_t DxtColor(const std::uint8_t* p, int x, int y, bool allowTransparent) {
    std::uint32_t c0 = Load16(p), c1 = Load16(p + 2);
    std::uint32_t bits = Load32(p + 4);
    // Two bits per texel, row by row from the lowest bit: x = 1, y = 2 reads bits 18 and 19. Both
    // coordinates must be 0..3.
    std::uint32_t idx = (bits >> (2 * (y * 4 + x))) & 3u;
    std::uint32_t e0 = Decode565(c0), e1 = Decode565(c1);
    if (idx == 0) return e0;
    if (idx == 1) return e1;
    auto mix = [&](std::uint32_t w0, std::uint32_t w1, std::uint32_t div) {
        std::uint32_t r = (((e0 >> 16) & 255) * w0 + ((e1 >> 16) & 255) * w1) / div;
        std::uint32_t g = (((e0 >> 8) & 255) * w0 + ((e1 >> 8) & 255) * w1) / div;
        std::uint32_t b = ((e0 & 255) * w0 + (e1 & 255) * w1) / div;
        return Argb(255, r, g, b);
    };
    // The mode depends on the raw 16-bit endpoints, not on their decoded colours. In four-colour
    // mode, white and black endpoints (c0 white) give 170 for index 2 and 85 for index 3, as the
    // division truncates. Otherwise index 2 is the midpoint and index 3 is transparent black.
    // Blocks that carry separate alpha pass false and so stay in four-colour mode whatever the
    // endpoint order.
    if (c0 > c1 || !allowTransparent) return idx == 2 ? mix(2, 1, 3) : mix(1, 2, 3);
    return idx == 2 ? mix(1, 1, 2) : 0u;
}

std::uint32_t DxtInterpolatedAlpha(const std::uint8_t* p, int x, int y) {
    std::uint32_t a0 = p[0], a1 = p[1];
    std::uint64_t bits = 0;
    // The 48 index bits are gathered into one word because a 3-bit index can straddle two bytes,
    // as texel 2 does with bits 6 to 8.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(p[2 + i]) << (8 * i);
    std::uint32_t idx = static_cast<std::uint32_t>(bits >> (3 * (y * 4 + x))) & 7u;
    if (idx == 0) return a0;
    if (idx == 1) return a1;
    // With a0 > a1 the six other indices blend between the endpoints: for 255 and 0, index 2 gives
    // 6 * 255 / 7 = 218.
    if (a0 > a1) return ((8 - idx) * a0 + (idx - 1) * a1) / 7;
    // In this mode 6 and 7 stand for the constants 0 and 255. They must be handled before the
    // formula below, where 6 - idx would wrap around for index 7.
    if (idx == 6) return 0;
    if (idx == 7) return 255;
    return ((6 - idx) * a0 + (idx - 1) * a1) / 5;
}

D3DCOLOR FetchBlock(const RasterSurface& s, int x, int y) {
    int blockBytes = s.format == D3DFMT_DXT1 ? 8 : 16;
    // For block formats the pitch spans one row of blocks, that is four rows of texels. In DXT1,
    // texel (5, 6) lies in the block at pitch + 8, at position (1, 2) inside it.
    const std::uint8_t* p = s.bits + static_cast<std::ptrdiff_t>(y / 4) * s.pitch +
                            static_cast<std::ptrdiff_t>(x / 4) * blockBytes;
    int bx = x & 3, by = y & 3;
    switch (s.format) {
        case D3DFMT_DXT1:
            return DxtColor(p, bx, by, true);
        case D3DFMT_DXT2:
        case D3DFMT_DXT3: {
            // Each row of the block has 16 bits of alpha, four per texel with the leftmost lowest.
            // The colour block follows these eight bytes, hence p + 8.
            std::uint32_t nib = (Load16(p + 2 * by) >> (4 * bx)) & 15u;
            return (DxtColor(p + 8, bx, by, false) & 0x00FFFFFFu) | (Expand(nib, 4) << 24);
        }
        default: {
            // DXT4 and DXT5 share this path, as DXT2 and DXT3 share the one above: colours are
            // returned as stored, with no division by alpha where the format premultiplies them.
            std::uint32_t a = DxtInterpolatedAlpha(p, bx, by);
            return (DxtColor(p + 8, bx, by, false) & 0x00FFFFFFu) | (a << 24);
        }
    }
}

std::uint32_t PaletteColor(const D3DCOLOR* palette, std::uint32_t index) {
    // A palette must hold 256 entries, since any byte can index it. Without one, the index itself
    // is shown as an opaque grey.
    if (palette) return palette[index & 255u];
    return Argb(255, index & 255u, index & 255u, index & 255u);
}

}  // namespace

// ---- Sizes ----

std::uint32_t FormatBytesPerPixel(std::uint32_t format) {
    // Zero means there is no whole number of bytes per pixel to give: block formats and unknown
    // ones both end there, so callers must test for blocks first.
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        case D3DFMT_A2R10G10B10:
        case D3DFMT_D32:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_D32F_LOCKABLE:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_A8L8:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
        case D3DFMT_D16:
            return 2;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
        case D3DFMT_P8:
        case D3DFMT_L8:
        case D3DFMT_A4L4:
            return 1;
        default:
            return 0;
    }
}

bool IsDepthFormat(std::uint32_t format) {
    // Asks the layout table, so a depth format added there is recognised here as well.
    return detail::GetDepthLayout(format).valid;
}

bool IsBlockFormat(std::uint32_t format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

bool IsTextureFormatSupported(std::uint32_t format) {
    // Block formats have to be accepted before the size test, which would reject them with its 0.
    // Depth formats have to be refused before it, because they do have a size.
    if (IsBlockFormat(format)) return true;
    if (IsDepthFormat(format)) return false;
    return FormatBytesPerPixel(format) != 0;
}

bool IsColorTargetFormatSupported(std::uint32_t format) {
    // Narrower than what WritePixel can encode: it also handles A2R10G10B10, R3G3B2 and L8, for
    // example, which are refused as targets here.
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        case D3DFMT_R8G8B8:
            return true;
        default:
            return false;
    }
}

std::uint32_t SurfaceRowBytes(std::uint32_t format, std::int32_t width) {
    if (width <= 0) return 0;
    if (IsBlockFormat(format)) {
        // A partly covered block still takes its full size: a DXT1 row 5 texels wide has 2 blocks,
        // or 16 bytes.
        std::uint32_t blocks = (static_cast<std::uint32_t>(width) + 3u) / 4u;
        return blocks * (format == D3DFMT_DXT1 ? 8u : 16u);
    }
    return FormatBytesPerPixel(format) * static_cast<std::uint32_t>(width);
}

std::size_t SurfaceByteSize(std::uint32_t format, std::int32_t width, std::int32_t height) {
    if (height <= 0) return 0;
    // Counts rows of blocks for block formats, so a height of 5 gives 2 rows. The result assumes
    // tightly packed rows, without any extra pitch.
    std::size_t rows = IsBlockFormat(format) ? (static_cast<std::size_t>(height) + 3u) / 4u
                                             : static_cast<std::size_t>(height);
    return rows * SurfaceRowBytes(format, width);
}

bool IsSurfaceUsable(const RasterSurface& s) {
    // The limit of 65536 per side keeps row sizes far below 32-bit overflow: at most 262144 bytes,
    // at four bytes per pixel.
    if (!s.bits || s.width <= 0 || s.height <= 0 || s.width > (1 << 16) || s.height > (1 << 16)) return false;
    std::uint32_t row = SurfaceRowBytes(s.format, s.width);
    // A row size of 0 rejects unknown formats. The pitch is checked for being positive before the
    // cast, as a negative one would turn into a huge unsigned value and pass. The length of the
    // buffer can't be checked here and remains the caller's duty.
    return row != 0 && s.pitch > 0 && static_cast<std::uint32_t>(s.pitch) >= row;
}

// ---- Texels ----

namespace detail {

D3DCOLOR FetchTexel(const RasterSurface& s, int x, int y, const D3DCOLOR* palette) {
    // Neither the surface nor the coordinates are checked here; callers must have done so, as
    // ReadPixel does.
    if (IsBlockFormat(s.format)) return FetchBlock(s, x, y);
    const std::uint8_t* row = s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch;
    switch (s.format) {
        case D3DFMT_A8R8G8B8:
            return Load32(row + 4 * x);
        case D3DFMT_X8R8G8B8:
            return Load32(row + 4 * x) | 0xFF000000u;
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8: {
            std::uint32_t v = Load32(row + 4 * x);
            std::uint32_t a = s.format == D3DFMT_A8B8G8R8 ? (v >> 24) : 255u;
            return Argb(a, v & 255u, (v >> 8) & 255u, (v >> 16) & 255u);
        }
        case D3DFMT_A2R10G10B10:
        case D3DFMT_A2B10G10R10: {
            std::uint32_t v = Load32(row + 4 * x);
            // c0 is the topmost colour field: red in A2R10G10B10 but blue in A2B10G10R10, which is
            // why the return swaps c0 and c2.
            std::uint32_t c0 = Expand((v >> 20) & 1023u, 10), c1 = Expand((v >> 10) & 1023u, 10),
                          c2 = Expand(v & 1023u, 10);
            std::uint32_t a = Expand(v >> 30, 2);
            return s.format == D3DFMT_A2R10G10B10 ? Argb(a, c0, c1, c2) : Argb(a, c2, c1, c0);
        }
        case D3DFMT_R8G8B8: {
            const std::uint8_t* p = row + 3 * x;
            return Argb(255, p[2], p[1], p[0]);
        }
        case D3DFMT_R5G6B5:
            return Decode565(Load16(row + 2 * x));
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            std::uint32_t v = Load16(row + 2 * x);
            std::uint32_t a = s.format == D3DFMT_A1R5G5B5 ? Expand(v >> 15, 1) : 255u;
            return Argb(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
        }
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: {
            std::uint32_t v = Load16(row + 2 * x);
            std::uint32_t a = s.format == D3DFMT_A4R4G4B4 ? Expand(v >> 12, 4) : 255u;
            return Argb(a, Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
        }
        case D3DFMT_R3G3B2:
        case D3DFMT_A8R3G3B2: {
            // For the 16-bit variant the alpha sits in the high byte; the masks below keep it out
            // of the colour fields.
            std::uint32_t v = s.format == D3DFMT_R3G3B2 ? row[x] : Load16(row + 2 * x);
            std::uint32_t a = s.format == D3DFMT_R3G3B2 ? 255u : (v >> 8);
            return Argb(a, Expand((v >> 5) & 7, 3), Expand((v >> 2) & 7, 3), Expand(v & 3, 2));
        }
        case D3DFMT_A8:
            // An alpha-only texel reads as black with that alpha.
            return static_cast<std::uint32_t>(row[x]) << 24;
        case D3DFMT_L8:
            return Argb(255, row[x], row[x], row[x]);
        case D3DFMT_A8L8: {
            std::uint32_t v = Load16(row + 2 * x);
            return Argb(v >> 8, v & 255u, v & 255u, v & 255u);
        }
        case D3DFMT_A4L4: {
            std::uint32_t l = Expand(row[x] & 15u, 4);
            return Argb(Expand(row[x] >> 4, 4), l, l, l);
        }
        case D3DFMT_P8:
            return PaletteColor(palette, row[x]);
        case D3DFMT_A8P8: {
            std::uint32_t v = Load16(row + 2 * x);
            // The texel's own high byte replaces whatever alpha the palette entry has.
            return (PaletteColor(palette, v & 255u) & 0x00FFFFFFu) | ((v >> 8) << 24);
        }
        default:
            return 0;
    }
}

DepthLayout GetDepthLayout(std::uint32_t format) {
    // An unlisted format returns this default-constructed layout, so the defaults of DepthLayout
    // must leave `valid` false: IsDepthFormat and the depth functions below depend on it.
    DepthLayout l;
    switch (format) {
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE:
            l = {true, 2, 0, 0, 16, false};
            break;
        case D3DFMT_D15S1:
            l = {true, 2, 1, 1, 15, false};
            break;
        case D3DFMT_D24S8:
            l = {true, 4, 8, 8, 24, false};
            break;
        case D3DFMT_D24X8:
            // The depth stays above the low byte although no stencil uses that byte, so the shift
            // is the same as for D24S8.
            l = {true, 4, 8, 0, 24, false};
            break;
        case D3DFMT_D24X4S4:
            l = {true, 4, 8, 4, 24, false};
            break;
        case D3DFMT_D32:
            l = {true, 4, 0, 0, 32, false};
            break;
        case D3DFMT_D32F_LOCKABLE:
            l = {true, 4, 0, 0, 32, true};
            break;
        default:
            break;
    }
    return l;
}

std::uint32_t EncodeDepthBits(const DepthLayout& layout, float z) {
    // Written as a negated test because z < 0 is false for NaN, which would then reach the integer
    // conversion below, where its result is undefined.
    if (!(z > 0.0f)) z = 0.0f;  // also catches NaN
    if (z > 1.0f) z = 1.0f;
    if (layout.isFloat) {
        std::uint32_t bits;
        std::memcpy(&bits, &z, sizeof bits);
        return bits;
    }
    // Doubles are needed because a float can't hold 4294967295 exactly, and 32 bits are a separate
    // case because shifting 1u by 32 is undefined. Adding 0.5 rounds: with 16 bits, z = 0.5 gives
    // 32768. The result is the bare depth value, not yet shifted to its place in the stored word.
    double maxv = layout.depthBits >= 32 ? 4294967295.0 : static_cast<double>((1u << layout.depthBits) - 1u);
    return static_cast<std::uint32_t>(static_cast<double>(z) * maxv + 0.5);
}

}  // namespace detail

D3DCOLOR ReadPixel(const RasterSurface& s, std::int32_t x, std::int32_t y, const D3DCOLOR* palette) {
    // Failure returns 0, which a caller can't tell from a transparent black pixel.
    if (!IsSurfaceUsable(s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    // Depth surfaces pass the check above, since they have a valid row size, and are turned away
    // here.
    if (!IsTextureFormatSupported(s.format)) return 0;
    return detail::FetchTexel(s, x, y, palette);
}

void WritePixel(const RasterSurface& s, std::int32_t x, std::int32_t y, D3DCOLOR c) {
    // Writes outside the surface are dropped silently, as are formats without a case below, such
    // as the palette, block and depth ones.
    if (!IsSurfaceUsable(s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    std::uint8_t* row = s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch;
    std::uint32_t a = c >> 24, r = (c >> 16) & 255u, g = (c >> 8) & 255u, b = c & 255u;
    switch (s.format) {
        case D3DFMT_A8R8G8B8:
            Store32(row + 4 * x, c);
            break;
        case D3DFMT_X8R8G8B8:
            // Unused bits are stored as ones, here and in the other X formats, so the raw pixel
            // also reads as opaque.
            Store32(row + 4 * x, c | 0xFF000000u);
            break;
        case D3DFMT_A8B8G8R8:
            // Blue and red trade places in the call, since this format keeps red in the lowest
            // byte.
            Store32(row + 4 * x, Argb(a, b, g, r));
            break;
        case D3DFMT_X8B8G8R8:
            Store32(row + 4 * x, Argb(255, b, g, r));
            break;
        case D3DFMT_A2R10G10B10:
            Store32(row + 4 * x,
                    (Narrow(a, 2) << 30) | (Narrow(r, 10) << 20) | (Narrow(g, 10) << 10) | Narrow(b, 10));
            break;
        case D3DFMT_A2B10G10R10:
            Store32(row + 4 * x,
                    (Narrow(a, 2) << 30) | (Narrow(b, 10) << 20) | (Narrow(g, 10) << 10) | Narrow(r, 10));
            break;
        case D3DFMT_R8G8B8:
            row[3 * x] = static_cast<std::uint8_t>(b);
            row[3 * x + 1] = static_cast<std::uint8_t>(g);
            row[3 * x + 2] = static_cast<std::uint8_t>(r);
            break;
        case D3DFMT_R5G6B5:
            Store16(row + 2 * x, (Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5));
            break;
        case D3DFMT_X1R5G5B5:
            Store16(row + 2 * x, 0x8000u | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) | Narrow(b, 5));
            break;
        case D3DFMT_A1R5G5B5:
            // One-bit alpha is set from 128 upwards, the same threshold that Narrow gives for one
            // bit.
            Store16(row + 2 * x, ((a >= 128u ? 1u : 0u) << 15) | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) |
                                     Narrow(b, 5));
            break;
        case D3DFMT_A4R4G4B4:
            Store16(row + 2 * x,
                    (Narrow(a, 4) << 12) | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4));
            break;
        case D3DFMT_X4R4G4B4:
            Store16(row + 2 * x, 0xF000u | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4));
            break;
        case D3DFMT_R3G3B2:
            row[x] = static_cast<std::uint8_t>((Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2));
            break;
        case D3DFMT_A8R3G3B2:
            Store16(row + 2 * x, (a << 8) | (Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2));
            break;
        case D3DFMT_A8:
            row[x] = static_cast<std::uint8_t>(a);
            break;
        case D3DFMT_L8:
            // The weights add up to 100 and the 50 rounds to nearest, so white stays 255 and pure
            // green becomes (255 * 59 + 50) / 100 = 150.
            row[x] = static_cast<std::uint8_t>((r * 30u + g * 59u + b * 11u + 50u) / 100u);
            break;
        case D3DFMT_A8L8:
            Store16(row + 2 * x, (a << 8) | ((r * 30u + g * 59u + b * 11u + 50u) / 100u));
            break;
        case D3DFMT_A4L4:
            // Luminance is rounded twice, first to 8 bits and then to 4.
            row[x] = static_cast<std::uint8_t>((Narrow(a, 4) << 4) |
                                               Narrow((r * 30u + g * 59u + b * 11u + 50u) / 100u, 4));
            break;
        default:
            break;
    }
}

std::uint32_t EncodeDepth(std::uint32_t format, float z) {
    DepthLayout l = detail::GetDepthLayout(format);
    if (!l.valid) return 0;
    // Returns the unshifted value, directly comparable with what ReadDepth returns.
    return detail::EncodeDepthBits(l, z);
}

float DecodeDepth(std::uint32_t format, std::uint32_t stored) {
    DepthLayout l = detail::GetDepthLayout(format);
    if (!l.valid) return 0.0f;
    if (l.isFloat) {
        float f;
        // Float depths are copied bit for bit, with no clamping on this side.
        std::memcpy(&f, &stored, sizeof f);
        return f;
    }
    // `stored` must be the extracted depth field, as from ReadDepth, not the raw word: stencil
    // bits would count as depth. With D16, 65535 gives 1.0.
    double maxv = l.depthBits >= 32 ? 4294967295.0 : static_cast<double>((1u << l.depthBits) - 1u);
    return static_cast<float>(static_cast<double>(stored) / maxv);
}

std::uint32_t ReadDepth(const RasterSurface& s, std::int32_t x, std::int32_t y) {
    DepthLayout l = detail::GetDepthLayout(s.format);
    // The 0 returned on failure is also a genuine depth, the smallest one.
    if (!l.valid || !IsSurfaceUsable(s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    const std::uint8_t* p =
        s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch + static_cast<std::ptrdiff_t>(x) * l.bytes;
    std::uint32_t v = l.bytes == 2 ? Load16(p) : Load32(p);
    // Full-width depths leave early because the mask below would shift by 32. For the float format
    // these are the raw bits that DecodeDepth expects.
    if (l.depthBits >= 32) return v;
    // Strips the bits that share the word: a D24S8 word of 0xABCDEF12 yields 0xABCDEF.
    return (v >> l.shift) & ((1u << l.depthBits) - 1u);
}

}  // namespace varnok::platform::raster
