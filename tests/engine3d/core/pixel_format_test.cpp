/*
 * Compares pixel packing and unpacking, by format number, with tables of hand-worked values, then
 * sends colours through writer and reader to see that they agree. The same conversions are then
 * reached through the engine's raster codes, where a refusal also leaves an error behind. The
 * remaining tests cover two decisions made before a texture exists: its size under the device's
 * limits and its raster format given an image's alpha. Tests that read engine errors or create
 * images start an engine session first; the others work on plain values.
 */
#include "engine3d/core/pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Returns a value, so it can't use ASSERT. A missing reader is reported as a failure, and the
// comparison then goes on with whatever rgba holds, zeros if nothing was written.
Rgba Read(std::uint32_t format, std::uint32_t pixel) {
    Rgba rgba{};
    EXPECT_TRUE(ReadPixelOfFormat(format, pixel, rgba.data())) << format;
    return rgba;
}

TEST(PixelFormat, ReaderTable) {
    struct Case {
        std::uint32_t format;
        std::uint32_t pixel;
        // Channels in the order red, green, blue, alpha. Narrow fields are shifted up without
        // filling the low bits, so five set bits read as 31 x 8 = 248 and six as 63 x 4 = 252, not
        // 255.
        Rgba rgba;
    };
    // Each expected value worked out by hand from the format's bit layout.
    const Case cases[] = {
        {21, 0x80112233, {0x11, 0x22, 0x33, 0x80}},
        {22, 0x00112233, {0x11, 0x22, 0x33, 255}},
        {23, 0xF800, {248, 0, 0, 255}},
        {23, 0x07E0, {0, 252, 0, 255}},
        {23, 0x001F, {0, 0, 248, 255}},
        {24, 0x7C00, {248, 0, 0, 255}},
        {25, 0x8000, {0, 0, 0, 255}},
        {25, 0x03E0, {0, 248, 0, 0}},
        {26, 0xF123, {0x10, 0x20, 0x30, 255}},
        {26, 0xE123, {0x10, 0x20, 0x30, 224}},
        {27, 0xFF, {0xE0, 0xE0, 0xC0, 255}},
        {28, 0x7F, {255, 255, 255, 0x7F}},
        {29, 0x40E0, {0xE0, 0, 0, 0x40}},
        {30, 0x0F00, {0xF0, 0, 0, 255}},
        {32, 0x80332211, {0x11, 0x22, 0x33, 0x80}},
        {63, 0x80332211, {0x11, 0x22, 0x33, 0x80}},
        {33, 0x00332211, {0x11, 0x22, 0x33, 255}},
        {62, 0x00332211, {0x11, 0x22, 0x33, 255}},
        {50, 0x99, {0x99, 0x99, 0x99, 255}},
        {51, 0x4099, {0x99, 0x99, 0x99, 0x40}},
        {52, 0xF3, {0x30, 0x30, 0x30, 255}},
        {52, 0xA3, {0x30, 0x30, 0x30, 0xA0}},
        {60, 0x1234, {0x34, 0x12, 0, 255}},
        {117, 0x1234, {0x34, 0x12, 0, 255}},
        {61, 0xFC00, {0, 0, 0xFC, 255}},
        {81, 0xAB12, {0xAB, 0xAB, 0xAB, 255}},
    };
    // Four-bit alpha has one exception to the plain shift: in format 26 0xE reads as 224, but 0xF
    // reads as 255, so that opaque stays opaque. Format 52 does the same.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.format, c.pixel), c.rgba) << c.format << " " << std::hex << c.pixel;
    }
    Rgba unused{};
    EXPECT_FALSE(ReadPixelOfFormat(41, 0, unused.data()));  // P8: no reader
}

TEST(PixelFormat, WriterTable) {
    struct Case {
        std::uint32_t format;
        Rgba rgba;
        std::uint32_t pixel;
    };
    // Formats without alpha get set bits in its place: format 22 turns alpha 0 into 0xFF. Format
    // 50 scales the luminance by alpha, whereas 51 stores alpha in the high byte and leaves the
    // luminance alone. Red weighs 30 of 100: 200 x 30 = 6000, divided by 100 gives 60.
    const Case cases[] = {
        {21, {0x11, 0x22, 0x33, 0x80}, 0x80112233},
        {22, {0x11, 0x22, 0x33, 0x00}, 0xFF112233},
        {23, {255, 0, 0, 255}, 0xF800},
        {24, {0, 255, 0, 0}, 0x03E0},
        {25, {255, 0, 0, 128}, 0xFC00},
        {26, {0x10, 0x20, 0x30, 0xF0}, 0xF123},
        {29, {0xE0, 0xFF, 0xC0, 0x40}, 0x40FF},
        {30, {0xF0, 0, 0, 0}, 0xFF00},
        {32, {0x11, 0x22, 0x33, 0x80}, 0x80332211},
        {33, {0x11, 0x22, 0x33, 0}, 0xFF332211},
        {50, {100, 100, 100, 255}, 100},    // lum 10000 / 100 x 255 / 255
        {50, {100, 100, 100, 127}, 49},     // 100 x 127 / 255, truncated
        {51, {200, 0, 0, 7}, 0x0700 + 60},  // lum 6000 / 100
        {60, {0x34, 0x12, 0, 0}, 0x1234},
        {61, {0xF8, 0, 0xFC, 0}, 0xFC1F},
        {81, {255, 255, 255, 255}, 65025},  // 25500 x 255 / 25500 x 255
    };
    for (const Case& c : cases) {
        std::uint32_t pixel = 0;
        ASSERT_TRUE(WritePixelOfFormat(c.format, c.rgba.data(), &pixel)) << c.format;
        EXPECT_EQ(pixel, c.pixel) << c.format;
    }
}

// Every format with a writer has a reader, and a colour its bits hold
// exactly survives the round trip.
TEST(PixelFormat, EveryWriterRoundTripsThroughItsReader) {
    int writers = 0;
    // Tries the numbers blindly and skips those without a writer; the tables above go no higher
    // than 117.
    for (std::uint32_t format = 0; format < 128; ++format) {
        const Rgba black{0, 0, 0, 255};
        std::uint32_t pixel = 0;
        if (!WritePixelOfFormat(format, black.data(), &pixel)) {
            continue;
        }
        ++writers;
        Rgba back{};
        ASSERT_TRUE(ReadPixelOfFormat(format, pixel, back.data())) << format;
        EXPECT_EQ(back[0], 0) << format;
        // A colour every writer's fields can hold: the top three bits of each channel.
        const Rgba exact{0xE0, 0xE0, 0xC0, 0xFF};
        ASSERT_TRUE(WritePixelOfFormat(format, exact.data(), &pixel));
        ASSERT_TRUE(ReadPixelOfFormat(format, pixel, back.data()));
        if (format != 50 && format != 51 && format != 81 && format != 60 && format != 117 && format != 61) {
            EXPECT_EQ(back, exact) << format;  // luminance and bump formats drop colour by design
        }
    }
    // Keeps the loop from passing by skipping everything. Adding or removing a writer means
    // changing this number.
    EXPECT_EQ(writers, 18);
}

TEST(PixelFormat, StandardColourFunctionsByEngineCode) {
    testing::EngineSession session;
    ASSERT_TRUE(session.Start());
    std::uint32_t pixel = 0;
    Rgba red{255, 0, 0, 255};
    EXPECT_EQ(RGBAToPixelD3D9(&pixel, red.data(), kRasterFormat565), 1);
    EXPECT_EQ(pixel, 0xF800u);
    // Writing accepts code 0, but reading with code 0 is refused further down, so the two
    // directions don't take the same set of codes.
    EXPECT_EQ(RGBAToPixelD3D9(&pixel, red.data(), 0), 1);  // code 0 is 8888
    EXPECT_EQ(pixel, 0xFFFF0000u);
    Rgba grey{100, 100, 100, 51};
    EXPECT_EQ(RGBAToPixelD3D9(&pixel, grey.data(), kRasterFormatLum8), 1);
    EXPECT_EQ(pixel, 20u);  // 100 x 51 / 255
    EXPECT_EQ(RGBAToPixelD3D9(&pixel, red.data(), kRasterFormat16), 0);
    EXPECT_EQ(testing::TakeError().code, kErrRasterFormat);

    Rgba out{};
    std::uint32_t value = 0xF800;
    EXPECT_EQ(PixelToRGBAD3D9(out.data(), &value, kRasterFormat565), 1);
    EXPECT_EQ(out, (Rgba{248, 0, 0, 255}));
    value = 0x44332211;
    // With the palette flag red comes from the lowest byte, while the plain 8888 pixel written
    // above holds red in bits 16 to 23.
    EXPECT_EQ(PixelToRGBAD3D9(out.data(), &value, kRasterFormatPal8 | kRasterFormat888), 1);
    EXPECT_EQ(out, (Rgba{0x11, 0x22, 0x33, 0x44}));
    value = 0x7F;
    EXPECT_EQ(PixelToRGBAD3D9(out.data(), &value, kRasterFormatLum8), 1);
    // Reading does not undo the scaling by alpha: the grey comes back as stored, with alpha 255.
    EXPECT_EQ(out, (Rgba{0x7F, 0x7F, 0x7F, 255}));
    EXPECT_EQ(PixelToRGBAD3D9(out.data(), &value, 0), 0);
    EXPECT_EQ(testing::TakeError().code, kErrRasterFormat);
}

TEST(PixelFormat, SizeFollowsTheTextureLimits) {
    struct Case {
        DWORD textureCaps;
        std::uint32_t word;
        std::int32_t width, height;
        std::int32_t wantWidth, wantHeight;
    };
    const DWORD pow2 = D3DPTEXTURECAPS_POW2;
    // With both flags set, sizes that are not powers of two are allowed as long as the raster has
    // no mipmaps.
    const DWORD conditional = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    const std::uint32_t mipTexture = kRasterTypeTexture | kRasterFormatMipmap;
    const Case cases[] = {
        {pow2, mipTexture, 300, 200, 256, 128},
        {pow2 | D3DPTEXTURECAPS_SQUAREONLY, mipTexture, 300, 200, 128, 128},
        {conditional, mipTexture, 300, 200, 256, 128},
        {conditional, kRasterTypeTexture, 300, 200, 300, 200},
        {pow2, kRasterTypeTexture, 300, 200, 256, 128},
        {0, mipTexture, 5000, 3000, 4096, 2048},  // cut to the maximum only
        {D3DPTEXTURECAPS_SQUAREONLY, kRasterTypeTexture, 30, 20, 20, 20},
    };
    // Rounding goes down: 300 x 200 becomes 256 x 128. A square-only device then takes the smaller
    // side, 128 x 128. Without the power-of-two flag 30 x 20 becomes 20 x 20, with no rounding.
    for (const Case& c : cases) {
        D3DCAPS9 caps{};
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 2048;
        caps.TextureCaps = c.textureCaps;
        // Copies, because the function changes width and height in place.
        std::int32_t w = c.width;
        std::int32_t h = c.height;
        RasterAdjustSizeForCaps(caps, &w, &h, c.word);
        EXPECT_EQ(w, c.wantWidth) << c.textureCaps << " " << c.word;
        EXPECT_EQ(h, c.wantHeight) << c.textureCaps << " " << c.word;
    }
}

TEST(PixelFormat, ChoiceOfRasterFormatForAnImage) {
    testing::EngineSession session;
    ASSERT_TRUE(session.Start());
    auto rgbaImage = [](std::initializer_list<std::uint8_t> alphas) {
        EngineImage* image = ImageCreate(static_cast<std::int32_t>(alphas.size()), 1, 32);
        ImageAllocatePixelBuffer(image);
        int x = 0;
        for (std::uint8_t a : alphas) {
            // Pixels are four bytes with alpha last, so the writes go to offsets 3, 7 and so on.
            image->pixels[4 * x++ + 3] = a;
        }
        return image;
    };
    const RasterFormatSupport deepAll{32, true, true, true};
    const RasterFormatSupport shallowAll{16, true, true, true};
    // Clears the third field, which turns the shallow choice for translucent pixels from 0x0300
    // into 0x0100. Clearing the fourth, as the last case does, turns the deep opaque choice from
    // 0x0600 into 0x0200.
    const RasterFormatSupport shallowNo4444{16, true, false, true};
    struct Case {
        std::initializer_list<std::uint8_t> alphas;
        RasterFormatSupport support;
        std::uint32_t want;
    };
    const Case cases[] = {
        {{255, 128}, deepAll, 0x0500},
        {{255, 128}, shallowAll, 0x0300},
        {{255, 128}, shallowNo4444, 0x0100},
        {{0, 255}, shallowAll, 0x0100},
        {{0, 255}, deepAll, 0x0500},
        {{0, 200}, shallowAll, 0x0300},  // a translucent pixel decides at once
        {{255, 255}, deepAll, 0x0600},
        {{255, 255}, shallowAll, 0x0200},
        {{255, 255}, RasterFormatSupport{32, true, true, false}, 0x0200},
    };
    // On a shallow display alphas of just 0 and 255 give 0x0100, while a value in between, such as
    // 128 or 200, gives 0x0300. The deep one answers 0x0500 to both.
    for (const Case& c : cases) {
        EngineImage* image = rgbaImage(c.alphas);
        EXPECT_EQ(ImageChooseRasterFormat(image, c.support), c.want);
        ImageDestroy(image);
    }

    EngineImage* indexed = ImageCreate(2, 1, 8);
    ImageAllocatePixelBuffer(indexed);
    // 256 entries of four bytes, so the whole palette starts out opaque.
    std::memset(indexed->palette, 255, 1024);
    indexed->pixels[0] = 1;
    indexed->pixels[1] = 1;
    // The same codes as for 32-bit images, with 0x2000 added for the palette.
    EXPECT_EQ(ImageChooseRasterFormat(indexed, deepAll), 0x2600u);
    indexed->palette[4 * 9 + 3] = 0;  // a clear entry nobody uses
    EXPECT_EQ(ImageChooseRasterFormat(indexed, deepAll), 0x2600u);
    // Now a pixel refers to the clear entry 9, and the choice moves to the format with alpha. Only
    // entries that pixels use are taken into account.
    indexed->pixels[1] = 9;
    EXPECT_EQ(ImageChooseRasterFormat(indexed, deepAll), 0x2500u);
    ImageDestroy(indexed);
}

}  // namespace
}  // namespace varnok::engine
