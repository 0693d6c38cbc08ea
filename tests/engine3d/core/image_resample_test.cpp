/*
 * Checks image resampling by comparing red channels with values worked out by hand. Pattern paints
 * a source from a function of x and y, and ImageResample returns a separate 32-bit image, so the
 * tests destroy source and result independently. The cases cover exact halving, an unchanged size,
 * and palettised input at uneven ratios.
 */
#include "engine3d/core/image_resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

class ResampleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.Start()); }
    // A 32-bit image whose red channel is value(x, y); the rest 0, alpha 255.
    static EngineImage* Pattern(std::int32_t w, std::int32_t h, const std::function<int(int, int)>& value) {
        EngineImage* image = ImageCreate(w, h, 32);
        ImageAllocatePixelBuffer(image);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Rows are found through the stride, not the width, here and in Red.
                std::uint8_t* p = image->pixels + y * image->stride + 4 * x;
                p[0] = static_cast<std::uint8_t>(value(x, y));
                p[1] = p[2] = 0;
                p[3] = 255;
            }
        }
        return image;
    }
    static int Red(const EngineImage* image, int x, int y) {
        return image->pixels[y * image->stride + 4 * x];
    }
    testing::EngineSession session_;
};

TEST_F(ResampleTest, HalvingWeightsTheSecondPixelOfEachSpanJustBelowOne) {
    struct Case {
        const char* name;
        std::function<int(int, int)> value;
        int expected;
    };
    // Odd columns lit: (0 x 1 + 1 x 65535/65536) / (131071/65536) = 0.4999962,
    // x 255 + 0.5 = 127.999, truncated: 127 (a plain average would round to 128).
    // Only even columns of even rows lit: 0.500004 x 65536/131071 = 0.250004 -> 64.
    const Case cases[] = {
        {"odd_columns", [](int x, int) { return x % 2 ? 255 : 0; }, 127},
        {"odd_rows", [](int, int y) { return y % 2 ? 255 : 0; }, 127},
        {"even_columns", [](int x, int) { return x % 2 ? 0 : 255; }, 128},
        {"even_cells", [](int x, int y) { return (x % 2 == 0 && y % 2 == 0) ? 255 : 0; }, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineImage* source = Pattern(8, 8, c.value);
        EngineImage* half = ImageResample(source, 4, 4);
        ASSERT_NE(half, nullptr);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(Red(half, x, y), c.expected) << x << "," << y;
            }
        }
        // Dividing by the sum of the weights keeps a constant alpha at 255, although one weight is
        // just below one.
        EXPECT_EQ(half->pixels[3], 255);
        ImageDestroy(half);
        ImageDestroy(source);
    }
}

TEST_F(ResampleTest, SameSizeReproducesTheSourceExactly) {
    // Neighbouring pixels differ in both directions, so any blending or shift by a pixel would
    // show.
    EngineImage* source = Pattern(7, 5, [](int x, int y) { return (x * 37 + y * 11) & 0xFF; });
    source->flags |= kImageGammaCorrected;
    EngineImage* copy = ImageResample(source, 7, 5);
    ASSERT_NE(copy, nullptr);
    for (int y = 0; y < 5; ++y) {
        // Compares the 7 x 4 = 28 bytes of pixels in each row, so the two images may have
        // different strides.
        EXPECT_EQ(std::memcmp(copy->pixels + y * copy->stride, source->pixels + y * source->stride, 28), 0)
            << y;
    }
    EXPECT_TRUE(copy->flags & kImageGammaCorrected);
    ImageDestroy(copy);
    ImageDestroy(source);
}

TEST_F(ResampleTest, PalettisedSourcesAndOddRatiosStayInside) {
    EngineImage* indexed = ImageCreate(3, 1, 8);
    ImageAllocatePixelBuffer(indexed);
    std::memset(indexed->palette, 0, 1024);
    // Only entry 2 has a colour. A sample taken through any other index would pull the red below
    // 90.
    indexed->palette[4 * 2 + 0] = 90;
    indexed->palette[4 * 2 + 3] = 255;
    std::memset(indexed->pixels, 2, 3);
    // The sizes shrink to one pixel, shrink by 3 to 2, enlarge both ways and keep the size.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{7, 3}, std::pair{3, 1}}) {
        EngineImage* out = ImageResample(indexed, w, h);
        ASSERT_NE(out, nullptr) << w << "x" << h;
        EXPECT_EQ(out->depth, 32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(Red(out, x, y), 90);  // a flat colour stays flat at any size
            }
        }
        ImageDestroy(out);
    }
    // A width of zero gives no image at all.
    EXPECT_EQ(ImageResample(indexed, 0, 4), nullptr);
    ImageDestroy(indexed);
}

}  // namespace
}  // namespace varnok::engine
