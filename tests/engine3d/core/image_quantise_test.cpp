/*
 * Checks that colours are reduced to a palette and pixels mapped to its entries, for single images
 * and for a set of levels sharing one palette. The direct route runs in a fixed order: create the
 * quantiser, add images, make the palette, map the pixels, destroy. Mapping relies on the entry
 * numbers that making the palette assigned. ImageQuantiseShared covers the whole route and may
 * replace the images in the caller's array.
 */
#include "engine3d/core/image_quantise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

class QuantiseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.Start()); }
    // With a single row the stride does not matter, so pixel i always starts at byte 4 * i.
    static EngineImage* Row(const std::vector<Rgba>& colours) {
        EngineImage* image = ImageCreate(static_cast<std::int32_t>(colours.size()), 1, 32);
        ImageAllocatePixelBuffer(image);
        for (std::size_t i = 0; i < colours.size(); ++i)
            std::memcpy(image->pixels + 4 * i, colours[i].data(), 4);
        return image;
    }
    static Rgba Entry(const std::uint8_t* palette, int i) {
        return {palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], palette[4 * i + 3]};
    }
    testing::EngineSession session_;
};

TEST_F(QuantiseTest, FewColoursGetOneEntryEachInTreeOrder) {
    // Top bits (R, G, B, A) pick the first level's child: black 0001, blue 0011, red 1001.
    EngineImage* image = Row({{255, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}});
    ImageQuantiser q;
    ASSERT_EQ(QuantiserCreate(&q), 1);
    QuantiserAddImage(&q, image, 1.0f);
    std::uint8_t palette[16 * 4];
    // Red occurs twice in the four pixels but takes one entry, so three are used and the unused
    // ones read as zero.
    EXPECT_EQ(QuantiserMakePalette(&q, palette, 16), 3);
    EXPECT_EQ(Entry(palette, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Entry(palette, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Entry(palette, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Entry(palette, 3), (Rgba{0, 0, 0, 0}));
    std::uint8_t indices[4];
    QuantiserMapImage(indices, 4, &q, image);
    // The indices follow tree order, not order of appearance: red comes first in the image but is
    // entry 2.
    EXPECT_EQ(std::vector<std::uint8_t>(indices, indices + 4), (std::vector<std::uint8_t>{2, 0, 1, 2}));
    QuantiserDestroy(&q);
    ImageDestroy(image);
}

TEST_F(QuantiseTest, SingleColourGivesOneEntryAndZeros) {
    EngineImage* image = Row({{100, 150, 200, 255}, {100, 150, 200, 255}});
    ImageQuantiser q;
    ASSERT_EQ(QuantiserCreate(&q), 1);
    QuantiserAddImage(&q, image, 1.0f);
    // The 0xEE filling shows that unused entries are really written as zero and not just left
    // alone.
    std::vector<std::uint8_t> palette(1024, 0xEE);
    EXPECT_EQ(QuantiserMakePalette(&q, palette.data(), 256), 1);
    EXPECT_EQ(Entry(palette.data(), 0), (Rgba{100, 150, 200, 255}));
    for (int i = 1; i < 256; ++i) EXPECT_EQ(Entry(palette.data(), i), (Rgba{0, 0, 0, 0})) << i;
    QuantiserDestroy(&q);
    ImageDestroy(image);
}

TEST_F(QuantiseTest, ManyColoursSplitIntoBoxesThatStayClose) {
    std::vector<Rgba> ramp;
    for (int i = 0; i < 64; ++i) {
        // Levels run from 0 to 252 in steps of 4, so 16 entries hold four levels each on average.
        const auto v = static_cast<std::uint8_t>(i * 4);
        ramp.push_back({v, v, v, 255});
    }
    EngineImage* image = Row(ramp);
    ImageQuantiser q;
    ASSERT_EQ(QuantiserCreate(&q), 1);
    QuantiserAddImage(&q, image, 1.0f);
    std::uint8_t palette[16 * 4];
    EXPECT_EQ(QuantiserMakePalette(&q, palette, 16), 16);
    std::uint8_t indices[64];
    QuantiserMapImage(indices, 64, &q, image);
    std::vector<bool> used(16, false);
    for (int i = 0; i < 64; ++i) {
        ASSERT_LT(indices[i], 16);
        used[indices[i]] = true;
        // 64 grey levels over 16 entries: each within a few steps of its entry.
        EXPECT_LE(std::abs(int(palette[4 * indices[i]]) - int(ramp[i][0])), 16) << i;
    }
    // No entry may be wasted: every one of the 16 must be the match for at least one pixel.
    EXPECT_EQ(std::count(used.begin(), used.end(), true), 16);
    QuantiserDestroy(&q);
    ImageDestroy(image);
}

TEST_F(QuantiseTest, SharedPaletteIsKeptWhenTheLevelsAlreadyShareOne) {
    EngineImage* a = ImageCreate(2, 2, 8);
    EngineImage* b = ImageCreate(1, 1, 8);
    ImageAllocatePixelBuffer(a);
    ImageAllocatePixelBuffer(b);
    // The two palettes are separate buffers with equal contents, so sharing has to be recognised
    // by value.
    for (int i = 0; i < 1024; ++i) a->palette[i] = b->palette[i] = static_cast<std::uint8_t>(i * 7);
    EngineImage* images[2] = {a, b};
    std::vector<std::uint8_t> out(1024, 0);
    ASSERT_EQ(ImageQuantiseShared(out.data(), nullptr, images, 2, 8), 1);
    // Unchanged pointers show that the images were neither converted nor replaced; only the
    // palette was copied out.
    EXPECT_EQ(images[0], a);
    EXPECT_EQ(images[1], b);
    EXPECT_EQ(std::memcmp(out.data(), a->palette, 1024), 0);
    ImageDestroy(a);
    ImageDestroy(b);
}

TEST_F(QuantiseTest, TrueColourLevelsGetOnePaletteAndKeepIsSpared) {
    EngineImage* level0 = Row({{255, 0, 0, 255}, {0, 255, 0, 255}});
    EngineImage* level1 = Row({{0, 0, 255, 255}});
    EngineImage* images[2] = {level0, level1};
    std::vector<std::uint8_t> out(1024, 0);
    ASSERT_EQ(ImageQuantiseShared(out.data(), level0, images, 2, 8), 1);
    // Level 0 was passed as the image to keep, so its slot holds a new image while the original
    // stays with the caller.
    ASSERT_NE(images[0], level0);
    EXPECT_EQ(images[0]->depth, 8);
    // Both results point into the caller's buffer instead of owning a copy, so out has to outlive
    // them.
    EXPECT_EQ(images[0]->palette, out.data());
    EXPECT_EQ(images[1]->palette, out.data());
    // Looking the colour up through the stored index keeps the check independent of the order of
    // entries.
    EXPECT_EQ(Entry(out.data(), images[0]->pixels[1]), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Entry(out.data(), images[1]->pixels[0]), (Rgba{0, 0, 255, 255}));
    ImageDestroy(images[0]);
    ImageDestroy(images[1]);
    ImageDestroy(level0);  // kept for the caller
}

}  // namespace
}  // namespace varnok::engine
