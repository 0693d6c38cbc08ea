/*
 * Loads pictures into one bitmap holder by bare name and tells which bytes it took by reading back
 * the texture's first pixel. The fixture puts three single-colour PNGs into the device session's
 * folders before each test: two badges of 4 x 4 and a face of 2 x 3. The equal and unequal sizes
 * separate refilling a texture from replacing it, and the colours separate the sources. A test
 * then writes further files or fills the resource manager to change what a name could mean.
 */
#include "ui/elements/bitmap_holder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "tests/support/ui_device_session.h"

namespace varnok::ui {
namespace {

using test::SolidPng;

// The first pixel of the texture's raster, read back as R, G, B.
std::array<std::uint8_t, 3> FirstPixel(engine::EngineTexture* texture) {
    // The raster is copied into a 32-bit image so that its bytes can be read. If any step fails
    // the result stays (0, 0, 0), which no test here expects.
    engine::EngineImage* image = engine::ImageCreate(texture->raster->width, texture->raster->height, 32);
    std::array<std::uint8_t, 3> rgb{};
    if (image && engine::ImageAllocatePixelBuffer(image) &&
        engine::ImageCopyFromRaster(image, texture->raster)) {
        rgb = {image->pixels[0], image->pixels[1], image->pixels[2]};
    }
    if (image) engine::ImageDestroy(image);
    return rgb;
}

class BitmapHolderTest : public test::UIDeviceSession {
protected:
    void SetUp() override {
        UIDeviceSession::SetUp();
        Put("badges/badge01.png", SolidPng(4, 4, 250, 0, 0));
        Put("badges/badge02.png", SolidPng(4, 4, 0, 250, 0));
        Put("faces/face07.png", SolidPng(2, 3, 0, 0, 250));
    }
};

TEST_F(BitmapHolderTest, SameNameInAnotherCaseReturnsTheTextureUntouched) {
    cUI_BitmapHolder holder;
    engine::EngineTexture* texture = holder.Load("badge01");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(holder.GetWidth(), 4);
    EXPECT_EQ(holder.GetHeight(), 4);
    EXPECT_EQ(FirstPixel(texture), (std::array<std::uint8_t, 3>{250, 0, 0}));
    Put("badges/badge01.png", SolidPng(4, 4, 1, 1, 1));  // not read again
    EXPECT_EQ(holder.Load("BADGE01"), texture);
    // The pointer alone would not prove this: a picture of the same size refills the same texture,
    // so a second read would show here as (1, 1, 1).
    EXPECT_EQ(FirstPixel(texture), (std::array<std::uint8_t, 3>{250, 0, 0}));
}

TEST_F(BitmapHolderTest, SameSizeKeepsTheTextureAnotherSizeReplacesIt) {
    cUI_BitmapHolder holder;
    engine::EngineTexture* first = holder.Load("badge01");
    ASSERT_NE(first, nullptr);
    // Both badges are 4 x 4, so the pointer from the first load stays good and now shows the
    // second badge's green.
    EXPECT_EQ(holder.Load("badge02"), first);
    EXPECT_EQ(FirstPixel(first), (std::array<std::uint8_t, 3>{0, 250, 0}));
    engine::EngineTexture* face = holder.Load("face07");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(holder.GetWidth(), 2);
    EXPECT_EQ(holder.GetHeight(), 3);
    EXPECT_EQ(FirstPixel(face), (std::array<std::uint8_t, 3>{0, 0, 250}));
}

TEST_F(BitmapHolderTest, ManagersKeptBytesComeBeforeTheFolders) {
    Put("textures/badge02.PNG", SolidPng(4, 4, 9, 9, 9));
    // The same name now has two sources: the manager's entry made from the (9, 9, 9) file and the
    // green file in the badges folder.
    ASSERT_NE(Manager().AddResource("badge02", kResourceTexture, true), 0u);
    cUI_BitmapHolder holder;
    engine::EngineTexture* texture = holder.Load("badge02");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(FirstPixel(texture), (std::array<std::uint8_t, 3>{9, 9, 9}));
}

TEST_F(BitmapHolderTest, NameNothingSuppliesEmptiesTheHolder) {
    cUI_BitmapHolder holder;
    ASSERT_NE(holder.Load("badge01"), nullptr);
    EXPECT_EQ(holder.Load("nobody"), nullptr);
    EXPECT_EQ(holder.Texture(), nullptr);
    EXPECT_TRUE(holder.Name().empty());
    EXPECT_EQ(holder.GetWidth(), 0);
    // With nothing held, Release answers 0. The null name further down empties a filled holder
    // just as an unknown name does.
    EXPECT_EQ(holder.Release(), 0);
    ASSERT_NE(holder.Load("badge01"), nullptr);
    EXPECT_EQ(holder.Load(nullptr), nullptr);
    EXPECT_TRUE(holder.Name().empty());
}

}  // namespace
}  // namespace varnok::ui
