// Images into rasters and back on the software device.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "platform/d3d9/soft_raster.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;
using Rgba = std::array<std::uint8_t, 4>;

// Fetches the pending error. Tests also call it and drop the result, so that an older error is not
// counted against the next step. The zeroed start value is what comes back if nothing is filled
// in.
EngineError PendingError() {
    EngineError error{};
    ErrorGet(&error);
    return error;
}

// Fixture that owns the rasters and images a test makes. Rasters pass through Keep and images come
// from NewImage or Image32, so a test can stop at a failed assertion without cleaning up. Each
// test calls Start itself, since several need their own adapter configuration.
class D3D9RasterConvert : public D3D9DriverTest {
protected:
    void TearDown() override {
        // Rasters and images are destroyed before the base class takes the engine down, because
        // destroying them still needs it.
        for (EngineRaster* raster : rasters_) RasterDestroy(raster);
        for (EngineImage* image : images_) ImageDestroy(image);
        // The lists are emptied because some tests call TearDown once per case. A second run would
        // otherwise destroy the same objects again.
        rasters_.clear();
        images_.clear();
        D3D9DriverTest::TearDown();
    }
    // Null passes through unrecorded, so the caller can still assert on the result.
    EngineRaster* Keep(EngineRaster* raster) {
        if (raster) rasters_.push_back(raster);
        return raster;
    }
    // Returns an image with its buffer allocated and registered for TearDown, or null. Depths of 4
    // and 8 are the palettised ones.
    EngineImage* NewImage(std::int32_t width, std::int32_t height, std::int32_t depth) {
        EngineImage* image = ImageCreate(width, height, depth);
        if (!image || !ImageAllocatePixelBuffer(image)) return nullptr;
        images_.push_back(image);
        return image;
    }
    // A 32-bit image whose pixels are `colours`, row by row.
    EngineImage* Image32(std::int32_t width, std::int32_t height, const std::vector<Rgba>& colours) {
        EngineImage* image = NewImage(width, height, 32);
        if (!image) return nullptr;
        for (std::int32_t i = 0; i < width * height; ++i) {
            // Rows are found by the stride, which may be wider than 4 x width. For width 4, colour
            // 5 goes to row 1, byte 4.
            std::uint8_t* p = image->pixels + (i / width) * image->stride + 4 * (i % width);
            for (int c = 0; c < 4; ++c)
                p[c] = colours[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
        }
        return image;
    }
    // For 32-bit images: the bytes of a pixel lie in the order R, G, B, A.
    static Rgba PixelOf(const EngineImage* image, std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = image->pixels + y * image->stride + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<EngineRaster*> rasters_;
    std::vector<EngineImage*> images_;
};

// Eight colours with every channel value kind: extremes, odd low bits, mid alphas.
const std::vector<Rgba> kColours = {{255, 0, 0, 255},     {0, 255, 0, 128},   {0, 0, 255, 0},
                                    {255, 255, 255, 255}, {18, 52, 86, 200},  {200, 100, 50, 16},
                                    {7, 131, 249, 254},   {128, 128, 128, 15}};

// Every colour device format with an engine reader and writer: the pixels an
// image writes are decoded by the rasteriser's own sampler (an independent
// decoder that widens channels by bit replication). Each channel must lie
// within one step of the format's precision of the source, and reading the
// raster back into an image must give the sampler's top bits.
TEST_F(D3D9RasterConvert, EveryColourFormatRoundTripsAgainstTheSampler) {
    ASSERT_TRUE(Start());
    struct Case {
        D3DFORMAT format;
        int bits[4];  // R, G, B, A; 0: the channel is not stored (alpha reads 255), -1: not compared
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {8, 8, 8, 8}}, {D3DFMT_X8R8G8B8, {8, 8, 8, 0}}, {D3DFMT_R5G6B5, {5, 6, 5, 0}},
        {D3DFMT_X1R5G5B5, {5, 5, 5, 0}}, {D3DFMT_A1R5G5B5, {5, 5, 5, 1}}, {D3DFMT_A4R4G4B4, {4, 4, 4, 4}},
        {D3DFMT_X4R4G4B4, {4, 4, 4, 0}}, {D3DFMT_A8R3G3B2, {3, 3, 2, 8}}, {D3DFMT_R3G3B2, {3, 3, 2, 0}},
        {D3DFMT_A8B8G8R8, {8, 8, 8, 8}}, {D3DFMT_X8B8G8R8, {8, 8, 8, 0}}, {D3DFMT_A8, {-1, -1, -1, 8}},
    };
    EngineImage* source = Image32(4, 2, kColours);
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EngineRaster* raster = Keep(CreateRasterForD3DFormat(4, 2, c.format, kRasterTypeTexture));
        ASSERT_NE(raster, nullptr);
        ASSERT_NE(RasterCopyFromImage(raster, source), nullptr);
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
        ASSERT_NE(pixels, nullptr);
        // The surface points straight into the locked pixels, so it can be sampled only until
        // RasterUnlock. That is why all eight pixels are copied out first.
        const platform::raster::RasterSurface surface{pixels, raster->stride, 4, 2, c.format};
        std::vector<Rgba> sampled;
        for (std::int32_t i = 0; i < 8; ++i) {
            // The sampler packs alpha in the top byte, then red, green and blue. The shifts bring
            // that into the R, G, B, A order of Rgba.
            const std::uint32_t argb = platform::raster::ReadPixel(surface, i % 4, i / 4);
            sampled.push_back({static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                               static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
        }
        RasterUnlock(raster);
        EngineImage* back = NewImage(4, 2, 32);
        ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
        for (std::int32_t i = 0; i < 8; ++i) {
            const Rgba read = PixelOf(back, i % 4, i / 4);
            for (int ch = 0; ch < 4; ++ch) {
                const int bits = c.bits[ch];
                const int want = kColours[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch)];
                const int got = sampled[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch)];
                // A8 stores no colour, and the engine and the sampler need not agree on what
                // stands in for it.
                if (bits < 0) continue;
                // A missing alpha must read as opaque both from the sampler and from the engine.
                if (bits == 0) {
                    EXPECT_EQ(got, 255) << "pixel " << i << " channel " << ch;
                    EXPECT_EQ(read[static_cast<std::size_t>(ch)], 255) << "pixel " << i << " channel " << ch;
                    continue;
                }
                // One step of an n-bit channel is 1 << (8 - n). Green 131 in six bits is stored as
                // 32 and widened to 130, a difference of 1 where less than 4 is allowed. Eight
                // bits must match exactly, and a one-bit alpha may be up to 127 off.
                EXPECT_LT(std::abs(got - want), 1 << (8 - bits)) << "pixel " << i << " channel " << ch;
                // Low bits are left out because the two readers widen differently: full five-bit
                // red is 248 from the engine and 255 from the sampler, and both give 31 after the
                // shift by 3.
                EXPECT_EQ(read[static_cast<std::size_t>(ch)] >> (8 - bits), got >> (8 - bits))
                    << "pixel " << i << " channel " << ch;
            }
        }
    }
}

// The engine's own colour codes: every one a texture can be created with
// keeps an opaque red and a translucent green through a round trip.
TEST_F(D3D9RasterConvert, EveryEngineColourCodeRoundTrips) {
    ASSERT_TRUE(Start());
    struct Case {
        std::uint32_t code;
        // The expected values are what the bit fields keep, not the source. A format without alpha
        // turns the translucent green opaque.
        Rgba red, green;  // what comes back
    };
    // Red (255, 0, 0, 255) and green (0, 255, 0, 128) through each format's bit fields.
    const Case cases[] = {
        {kRasterFormat8888, {255, 0, 0, 255}, {0, 255, 0, 128}},
        {kRasterFormat888, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {kRasterFormat565, {248, 0, 0, 255}, {0, 252, 0, 255}},
        {kRasterFormat555, {248, 0, 0, 255}, {0, 248, 0, 255}},
        {kRasterFormat1555, {248, 0, 0, 255}, {0, 248, 0, 255}},
        {kRasterFormat4444, {240, 0, 0, 255}, {0, 240, 0, 128}},
    };
    EngineImage* source = Image32(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 128}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The code goes in through the engine's format word, so the device format is picked by the
        // driver and not named by the test.
        EngineRaster* raster = Keep(RasterCreate(2, 1, 0, kRasterTypeTexture | c.code));
        ASSERT_NE(raster, nullptr);
        ASSERT_NE(RasterCopyFromImage(raster, source), nullptr);
        EngineImage* back = NewImage(2, 1, 32);
        ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
        // Full five-bit red reads as 31 << 3 = 248 and full six-bit green as 63 << 2 = 252. In
        // 4444 a full colour nibble reads as 240, while alpha 15 reads as 255 and alpha 8 as 128.
        // In 1555 alpha 128 sets the single bit and comes back as 255.
        EXPECT_EQ(PixelOf(back, 0, 0), c.red);
        EXPECT_EQ(PixelOf(back, 1, 0), c.green);
    }
}

TEST_F(D3D9RasterConvert, FiveSixFivePixelsReadAndWriteAsTheirBitFields) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = Keep(RasterCreate(2, 1, 0, kRasterTypeTexture | kRasterFormat565));
    ASSERT_NE(raster, nullptr);
    std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    // The bytes are written by hand, so the reader is tested without help from the engine's
    // writer. The top five bits of 0xF800 are 31, and 31 << 3 is the 248 expected below.
    pixels[0] = 0x00;
    pixels[1] = 0xF8;  // 0xF800 little-endian
    RasterUnlock(raster);
    EngineImage* image = NewImage(2, 1, 32);
    ASSERT_NE(ImageCopyFromRaster(image, raster), nullptr);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgba{248, 0, 0, 255}));

    EngineImage* red = Image32(2, 1, {{255, 0, 0, 255}, {255, 0, 0, 255}});
    ASSERT_NE(RasterCopyFromImage(raster, red), nullptr);
    pixels = RasterLock(raster, 0, kRasterLockRead);
    ASSERT_NE(pixels, nullptr);
    // The other direction: 255 >> 3 = 31, and 31 << 11 = 0xF800. Low byte first, as in the
    // hand-written pixel.
    EXPECT_EQ(pixels[0] | pixels[1] << 8, 0xF800);
    RasterUnlock(raster);
}

// The luminance family stores one byte per pixel from luminance 30 R + 59 G + 11 B.
TEST_F(D3D9RasterConvert, LuminanceFormatsStoreTheirByteRules) {
    ASSERT_TRUE(Start());
    struct Case {
        D3DFORMAT format;
        // The raw pixel value, one byte or two according to the raster's depth.
        std::uint32_t stored;
        // What the pixel reads back as. L8 has already multiplied alpha into its one byte, so it
        // returns 87 as an opaque grey, while A8L8 keeps 140 and 160 apart.
        Rgba read;
    };
    // (100, 150, 200, 160): luminance 14050; L8 stores 140 x 160 / 255 = 87;
    // A8L8 (160 << 8) + 140; A4L4 0xA0 + 14050 / 1600; A8 the alpha; R3G3B2
    // 0x60 + (150 >> 5 << 2) + (200 >> 6).
    const Case cases[] = {
        {D3DFMT_L8, 87, {87, 87, 87, 255}},
        {D3DFMT_A8L8, 0xA08C, {140, 140, 140, 160}},
        {D3DFMT_A4L4, 0xA8, {0x80, 0x80, 0x80, 0xA0}},
        {D3DFMT_A8, 160, {255, 255, 255, 160}},
        {D3DFMT_R3G3B2, 0x73, {0x60, 0x80, 0xC0, 255}},
    };
    EngineImage* source = Image32(1, 1, {{100, 150, 200, 160}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EngineRaster* raster = Keep(CreateRasterForD3DFormat(1, 1, c.format, kRasterTypeTexture));
        ASSERT_NE(raster, nullptr);
        ASSERT_NE(RasterCopyFromImage(raster, source), nullptr);
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
        ASSERT_NE(pixels, nullptr);
        // Two-byte pixels are put together low byte first: A8L8 holds 0x8C (140) and then 0xA0
        // (160), giving 0xA08C.
        const std::uint32_t stored = raster->depth == 16 ? (pixels[0] | pixels[1] << 8) : pixels[0];
        RasterUnlock(raster);
        EXPECT_EQ(stored, c.stored);
        EngineImage* back = NewImage(1, 1, 32);
        ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
        // Narrow fields return with their low bits clear. For A4L4, 0xA8 gives luminance 8 << 4 =
        // 0x80 and alpha 0xA0. For R3G3B2, 0x73 splits into 3, 4 and 3, which read as 0x60, 0x80
        // and 0xC0.
        EXPECT_EQ(PixelOf(back, 0, 0), c.read);
    }
}

TEST_F(D3D9RasterConvert, PalettisedImageKeepsItsIndicesAndPalette) {
    ASSERT_TRUE(Start());
    EngineRaster* raster =
        Keep(RasterCreate(4, 1, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888));
    ASSERT_NE(raster, nullptr);
    EngineImage* image = NewImage(4, 1, 8);
    for (int i = 0; i < 256; ++i) {
        // Red equals the index and green runs the other way, so a shifted entry or swapped
        // channels would show. Entry 250 is (250, 5, 7, 251).
        const std::uint8_t entry[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7,
                                       static_cast<std::uint8_t>(i | 1)};
        for (int c = 0; c < 4; ++c) image->palette[4 * i + c] = entry[c];
    }
    const std::uint8_t indices[4] = {3, 250, 0, 77};
    for (int x = 0; x < 4; ++x) image->pixels[x] = indices[x];
    ASSERT_NE(RasterCopyFromImage(raster, image), nullptr);

    EngineImage* back = NewImage(4, 1, 8);
    ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
    // The indices must come back as they were. Matching colours alone would not show that the
    // entries had been left in place.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back->pixels[x], indices[x]);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(back->palette[i], image->palette[i]) << i;
    // A 32-bit image takes the looked-up colours instead of the indices: pixel 1 holds index 250,
    // hence (250, 5, 7, 251).
    EngineImage* colour = NewImage(4, 1, 32);
    ASSERT_NE(ImageCopyFromRaster(colour, raster), nullptr);
    EXPECT_EQ(PixelOf(colour, 1, 0), (Rgba{250, 5, 7, 251}));
}

// A true-colour image into a palettised raster is quantised; an opaque one
// turns the raster's 8888 palette into an 888 one without alpha.
TEST_F(D3D9RasterConvert, QuantisedOpaqueImageDropsThePaletteAlpha) {
    ASSERT_TRUE(Start());
    EngineRaster* raster =
        Keep(RasterCreate(3, 1, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888));
    ASSERT_NE(raster, nullptr);
    // Checked first, because the loss of alpha below means something only if the raster started
    // with it.
    ASSERT_TRUE(TextureRasterHasAlpha(raster));
    // Channel values with clear low bits come back exactly.
    EngineImage* image = Image32(3, 1, {{248, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 252, 255}});
    ASSERT_NE(RasterCopyFromImage(raster, image), nullptr);
    // The copy changes the raster's own format word. Code that has kept the earlier word must read
    // it again after a copy from an opaque image.
    EXPECT_EQ(RasterFormatWord(raster) & kRasterFormatCodeMask, kRasterFormat888);
    EXPECT_FALSE(TextureRasterHasAlpha(raster));
    EngineImage* back = NewImage(3, 1, 32);
    ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
    EXPECT_EQ(PixelOf(back, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(PixelOf(back, 1, 0), (Rgba{0, 128, 0, 255}));
    EXPECT_EQ(PixelOf(back, 2, 0), (Rgba{0, 0, 252, 255}));
}

TEST_F(D3D9RasterConvert, WritingALowerLevelLeavesThePaletteAlone) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = Keep(RasterCreate(
        4, 4, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888 | kRasterFormatMipmap));
    ASSERT_NE(raster, nullptr);
    EngineImage* top = NewImage(4, 4, 8);
    EngineImage* level1 = NewImage(2, 2, 8);
    for (int i = 0; i < 1024; ++i) {
        // The palettes are filled with different bytes, 10 and 99, so a single byte read back
        // tells which image the raster's palette came from.
        top->palette[i] = 10;
        level1->palette[i] = 99;
    }
    ASSERT_NE(RasterCopyFromImage(raster, top), nullptr);
    // With level 1 locked, the copy that follows goes into that level, whose size is the 2 x 2 of
    // the second image. The lock stays with the test, which releases it afterwards.
    ASSERT_NE(RasterLock(raster, 1, kRasterLockWrite), nullptr);
    ASSERT_NE(RasterCopyFromImage(raster, level1), nullptr);
    RasterUnlock(raster);
    const std::uint8_t* palette = RasterLockPalette(raster, kRasterLockRead);
    ASSERT_NE(palette, nullptr);
    // The first and last palette bytes still hold the 10 of the top level, so the 99s of the lower
    // image were not taken over.
    EXPECT_EQ(palette[0], 10);
    EXPECT_EQ(palette[1023], 10);
    RasterUnlockPalette(raster);
}

TEST_F(D3D9RasterConvert, RasterWithoutPaletteGivesAGreyRamp) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = Keep(RasterCreate(2, 1, 0, kRasterTypeTexture | kRasterFormatLum8));
    ASSERT_NE(raster, nullptr);
    std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    pixels[0] = 9;
    pixels[1] = 200;
    RasterUnlock(raster);
    EngineImage* image = NewImage(2, 1, 8);
    ASSERT_NE(ImageCopyFromRaster(image, raster), nullptr);
    // The luminance bytes pass through unchanged as palette indices.
    EXPECT_EQ(image->pixels[0], 9);
    EXPECT_EQ(image->pixels[1], 200);
    for (int i = 0; i < 256; ++i) {
        // Entry i is the opaque grey of level i, so index 200 shows the same grey that the
        // luminance byte 200 stood for.
        ASSERT_EQ(image->palette[4 * i], i);
        ASSERT_EQ(image->palette[4 * i + 2], i);
        ASSERT_EQ(image->palette[4 * i + 3], 255);
    }
}

// An image of another size is resampled to the raster's.
TEST_F(D3D9RasterConvert, ImageOfAnotherSizeIsResampled) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = Keep(RasterCreate(1, 1, 0, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(raster, nullptr);
    // Two pixels averaged: (0 + 200) / 2 and (100 + 50) / 2 ...
    EngineImage* image = Image32(2, 1, {{0, 100, 10, 255}, {200, 50, 30, 255}});
    // Scaling happens in this direction only: a raster read into an image of another size is
    // refused with kErrImageSizeMismatch, as the test of refused conversions checks.
    ASSERT_NE(RasterCopyFromImage(raster, image), nullptr);
    EngineImage* back = NewImage(1, 1, 32);
    ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
    EXPECT_EQ(PixelOf(back, 0, 0), (Rgba{100, 75, 20, 255}));
}

// Each case runs one conversion that must fail, then checks three things: the null result, the
// error and the lock state of the raster.
TEST_F(D3D9RasterConvert, RefusedConversionsReportTheirErrors) {
    ASSERT_TRUE(Start());
    EngineRaster* compressed = Keep(CreateRasterForD3DFormat(4, 4, D3DFMT_DXT1, kRasterTypeTexture));
    EngineRaster* colour = Keep(RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(compressed, nullptr);
    ASSERT_NE(colour, nullptr);
    // A device format without a reader or writer.
    EngineRaster* wide = Keep(CreateRasterForD3DFormat(4, 4, D3DFMT_A2B10G10R10, kRasterTypeTexture));
    ASSERT_NE(wide, nullptr);
    EngineImage* image32 = NewImage(4, 4, 32);
    EngineImage* image8 = NewImage(4, 4, 8);
    EngineImage* image4 = NewImage(4, 4, 4);
    EngineImage* small = NewImage(2, 2, 32);
    struct Case {
        const char* name;
        bool toRaster;
        EngineRaster* raster;
        EngineImage* image;
        // Refusals come from two sources: the engine core plugin with its code 2, and plugin 0
        // with the engine's own error codes. Both parts are compared.
        EngineError error;
    };
    const Case cases[] = {
        {"from_compressed", false, compressed, image32, {kEngineCorePluginId, 2}},
        {"to_compressed", true, compressed, image32, {kEngineCorePluginId, 2}},
        {"true_colour_to_8bit", false, colour, image8, {kEngineCorePluginId, 2}},
        {"to_4bit", false, colour, image4, {kEngineCorePluginId, 2}},
        {"size_mismatch", false, colour, small, {0, kErrImageSizeMismatch}},
        {"no_reader", false, wide, image32, {0, kErrConversion}},
        {"no_writer", true, wide, image32, {0, kErrConversion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before or the set-up left pending, so that the error read below
        // belongs to this conversion.
        PendingError();
        if (c.toRaster) {
            EXPECT_EQ(RasterCopyFromImage(c.raster, c.image), nullptr);
        } else {
            EXPECT_EQ(ImageCopyFromRaster(c.image, c.raster), nullptr);
        }
        const EngineError error = PendingError();
        EXPECT_EQ(error.pluginId, c.error.pluginId);
        EXPECT_EQ(error.code, c.error.code);
        // A conversion that fails after locking must release the lock. A raster left marked as
        // locked would carry that state into the next case, since the cases share their rasters.
        EXPECT_EQ(c.raster->privateFlags & (kRasterPixelsLockedRead | kRasterPixelsLockedWrite), 0);
    }
}

TEST_F(D3D9RasterConvert, RasterForADeviceFormatTakesItsCodeDepthAndAlpha) {
    ASSERT_TRUE(Start());
    struct Case {
        D3DFORMAT format;
        std::uint32_t code;
        std::int32_t depth;
        bool alpha;
        bool palette;
    };
    const Case cases[] = {
        {D3DFMT_DXT1, kRasterFormat565, 16, false, false},
        {D3DFMT_DXT3, kRasterFormat4444, 16, true, false},
        {D3DFMT_DXT5, kRasterFormat4444, 16, true, false},
        {D3DFMT_A8L8, 0, 16, true, false},
        {D3DFMT_P8, kRasterFormatPal8, 8, false, true},
        {D3DFMT_X8R8G8B8, kRasterFormat888, 32, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EngineRaster* raster = Keep(CreateRasterForD3DFormat(8, 8, c.format, kRasterTypeTexture));
        ASSERT_NE(raster, nullptr);
        // The mask drops the raster type in the low byte and keeps the format code and flag bits.
        // Compressed formats report the code of a similar plain one: DXT1 has 565, DXT3 and DXT5
        // have 4444. A8L8 has no code, yet still counts as having alpha.
        EXPECT_EQ(RasterFormatWord(raster) & 0xFF00u, c.code);
        EXPECT_EQ(raster->depth, c.depth);
        EXPECT_EQ(TextureRasterHasAlpha(raster), c.alpha);
        // The raster must come with its own storage and not as an empty shell to be filled in
        // later.
        EXPECT_EQ(raster->creationFlags & kRasterDontAllocate, 0);
        EXPECT_EQ(D3D9RasterExtOf(raster)->palette != nullptr, c.palette);
        EXPECT_EQ(D3D9RasterExtOf(raster)->format, c.format);
    }
    // A format the device does not offer makes no raster.
    EXPECT_EQ(CreateRasterForD3DFormat(8, 8, D3DFMT_G16R16, kRasterTypeTexture), nullptr);
}

// The raster description an image is loaded into, under the display and the device.
TEST_F(D3D9RasterConvert, ImageFindsItsRasterFormat) {
    struct Case {
        const char* name;
        D3DFORMAT desktop;
        // A format struck from the adapter's texture list to force the fallback. D3DFMT_UNKNOWN is
        // used where nothing is to be removed.
        D3DFORMAT removed;
        std::int32_t imageDepth;
        // The alpha given to one pixel of a 32-bit image. The palettised cases stay opaque and do
        // not use it.
        std::uint8_t alpha;
        std::uint32_t request;
        std::uint32_t word;
        std::int32_t depth;
    };
    const Case cases[] = {
        {"translucent on 32 bits", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 32, 128, kRasterTypeTexture, 0x0504, 32},
        {"translucent on 16 bits", D3DFMT_R5G6B5, D3DFMT_UNKNOWN, 32, 128, kRasterTypeTexture, 0x0304, 16},
        {"translucent without 4444", D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, 32, 128, kRasterTypeTexture, 0x0104, 16},
        {"cut-out on 16 bits", D3DFMT_R5G6B5, D3DFMT_UNKNOWN, 32, 0, kRasterTypeTexture, 0x0104, 16},
        {"opaque on 32 bits", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 32, 255, kRasterTypeTexture, 0x0604, 32},
        {"opaque palette", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 8, 255, kRasterTypeTexture, 0x2604, 8},
        {"palette without P8", D3DFMT_X8R8G8B8, D3DFMT_P8, 8, 255, kRasterTypeTexture, 0x0604, 32},
        {"mip bits kept for textures", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 32, 255,
         kRasterTypeTexture | kRasterFormatMipmap | kRasterFormatAutoMipmap, 0x9604, 32},
        {"mip bits dropped for normal rasters", D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, 32, 255,
         kRasterTypeNormal | kRasterFormatMipmap, 0x0600, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].desktopMode.Format = c.desktop;
        RemoveFormat(config.adapters[0].textureFormats, c.removed);
        ASSERT_TRUE(Start(config));
        EngineImage* image = NewImage(4, 4, c.imageDepth);
        ASSERT_NE(image, nullptr);
        // Fills the 16 pixels of a 4 x 4 image, or the 256 palette entries of an 8-bit one, with
        // opaque grey. Alpha is therefore the single thing that can vary between cases of the same
        // depth.
        for (int i = 0; i < (c.imageDepth == 32 ? 16 : 256); ++i) {
            std::uint8_t* p = (c.imageDepth == 32 ? image->pixels + (i / 4) * image->stride + 4 * (i % 4)
                                                  : image->palette + 4 * i);
            p[0] = p[1] = p[2] = 90;
            p[3] = 255;
        }
        // Byte 7 is the alpha of the second pixel in the first row. One such pixel decides the
        // format on a 16-bit desktop: 128 asks for 4444, while 0 needs no more than the one alpha
        // bit of 1555.
        if (c.imageDepth == 32) image->pixels[7] = c.alpha;
        std::int32_t width = 0, height = 0, depth = 0;
        std::uint32_t word = 0;
        ASSERT_NE(ImageFindRasterFormat(image, c.request, &width, &height, &depth, &word), nullptr);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(height, 4);
        // The word joins the request with the format found: texture type 4, the mip bits 0x9000
        // and the 888 code 0x0600 give 0x9604. For a normal raster the mip bits are dropped and
        // 0x0600 remains.
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(depth, c.depth);
        // Each case needs a device with its own configuration, so the engine goes down here. SetUp
        // then prepares the next round, and after the last case it leaves the state that the
        // framework's own TearDown expects.
        TearDown();
        SetUp();
    }
}

// The format word an image of each kind is loaded into, on a 32-bit desktop
// (A8R8G8B8 back buffer, 32 depth bits) and a 16-bit one (16 depth bits).
TEST_F(D3D9RasterConvert, ChosenFormatFollowsTheTypeAndTheDevice) {
    struct Case {
        const char* name;
        D3DFORMAT desktop;
        // Capability bits taken from the adapter for this case; 0 leaves it as it is.
        DWORD textureCapsOff;
        std::uint32_t type;
        std::uint32_t word;
        // The word returned, which is compared for refused requests as well: a z buffer asked for
        // with code 0x0700 reports an error but still returns 0x0700.
        std::uint32_t chosen;
        bool refused;
    };
    const Case cases[] = {
        {"4-bit palette becomes 8-bit", D3DFMT_X8R8G8B8, 0, 4, 0x4500, 0x2500, false},
        {"palette without a code", D3DFMT_X8R8G8B8, 0, 4, 0x2000, 0x2500, false},
        {"palette without alpha palettes", D3DFMT_X8R8G8B8, D3DPTEXTURECAPS_ALPHAPALETTE, 4, 0x2000, 0x2600,
         false},
        {"8888 palette without alpha palettes", D3DFMT_R5G6B5, D3DPTEXTURECAPS_ALPHAPALETTE, 4, 0x2500,
         0x0300, false},
        {"luminance kept", D3DFMT_X8R8G8B8, 0, 0, 0x0400, 0x0400, false},
        {"default texture", D3DFMT_X8R8G8B8, 0, 0, 0x0000, 0x0500, false},
        {"z buffer", D3DFMT_X8R8G8B8, 0, 1, 0x0000, 0x0900, false},
        {"16-bit z buffer", D3DFMT_R5G6B5, 0, 1, 0x0000, 0x0700, false},
        {"camera", D3DFMT_X8R8G8B8, 0, 2, 0x0000, 0x0500, false},
        {"z buffer with a code", D3DFMT_X8R8G8B8, 0, 1, 0x0700, 0x0700, true},
        {"camera texture", D3DFMT_X8R8G8B8, 0, 5, 0x0000, 0x0600, false},
        {"16-bit code on 32 bits", D3DFMT_X8R8G8B8, 0, 5, 0x0300, 0x0500, false},
        {"565 on 32 bits", D3DFMT_X8R8G8B8, 0, 5, 0x0200, 0x0600, false},
        {"8888 on 16 bits", D3DFMT_R5G6B5, 0, 5, 0x0500, 0x0300, false},
        {"888 on 16 bits", D3DFMT_R5G6B5, 0, 5, 0x0600, 0x0200, false},
        {"camera texture without a code on 16 bits", D3DFMT_R5G6B5, 0, 5, 0x0000, 0x0200, false},
        {"unknown type", D3DFMT_X8R8G8B8, 0, 3, 0x0600, 0x0600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].desktopMode.Format = c.desktop;
        // Without alpha palettes, a palette request with no code becomes an opaque one, 0x2600. A
        // request for an 8888 palette gives up the palette instead, and on a 16-bit desktop
        // becomes 4444, 0x0300.
        config.adapters[0].caps.TextureCaps &= ~c.textureCapsOff;
        ASSERT_TRUE(Start(config));
        // Clears anything start-up left behind, since the accepted cases expect no error at all.
        PendingError();
        EXPECT_EQ(ChooseRasterFormat(c.type, c.word), c.chosen);
        EXPECT_EQ(PendingError().code, c.refused ? kErrRasterFormat : kErrNone);
        TearDown();
        SetUp();
    }
}

TEST_F(D3D9RasterConvert, PalettisedTextureBecomesTrueColour) {
    ASSERT_TRUE(Start());
    EngineRaster* raster =
        Keep(RasterCreate(2, 2, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888));
    ASSERT_NE(raster, nullptr);
    EngineImage* image = NewImage(2, 2, 8);
    // Clears the whole palette first, so that just entries 0 and 1 carry colour.
    for (int i = 0; i < 1024; ++i) image->palette[i] = 0;
    const std::uint8_t entries[2][4] = {{10, 20, 30, 40}, {200, 150, 100, 255}};
    for (int c = 0; c < 4; ++c) {
        image->palette[c] = entries[0][c];
        image->palette[4 + c] = entries[1][c];
    }
    // The indices form a diagonal pattern, 0 1 over 1 0, so rows and columns mixed up in the
    // conversion would change the pixels checked below.
    const std::uint8_t indices[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) image->pixels[(i / 2) * image->stride + i % 2] = indices[i];
    ASSERT_NE(RasterCopyFromImage(raster, image), nullptr);
    // The conversion works in place: the raster pointer stays valid, but format word, depth and
    // palette change underneath it. Values read from the raster earlier are out of date
    // afterwards.
    ASSERT_TRUE(RasterConvertToTrueColour(raster));
    // 0x9504 is texture type 4, code 8888 and the mip bits 0x9000. The raster was created without
    // mip bits, so the conversion adds them.
    EXPECT_EQ(RasterFormatWord(raster), 0x9504u);
    EXPECT_EQ(raster->depth, 32);
    EXPECT_EQ(D3D9RasterExtOf(raster)->palette, nullptr);
    EngineImage* back = NewImage(2, 2, 32);
    ASSERT_NE(ImageCopyFromRaster(back, raster), nullptr);
    // Index 0 comes back with its alpha of 40, so the palette's alpha reaches the true-colour
    // pixels.
    EXPECT_EQ(PixelOf(back, 0, 0), (Rgba{10, 20, 30, 40}));
    EXPECT_EQ(PixelOf(back, 1, 0), (Rgba{200, 150, 100, 255}));
    EXPECT_EQ(PixelOf(back, 0, 1), (Rgba{200, 150, 100, 255}));
}

}  // namespace
}  // namespace varnok::engine
