/*
 * Exercises the raster calls against a device that keeps its pixels in memory: creation, locking,
 * sub-rasters, palettes and mipmap counts. RasterTest starts an engine session on that device for
 * each of its tests, while the RasterModule tests start a session without choosing a driver.
 * Results are checked in the raster's own fields and in the static records the device keeps, such
 * as the last lock word it was given. Those records outlive a single test, so they are reset
 * before the session starts.
 */
#include "engine3d/core/raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/engine3d/core/memory_raster_device.h"

namespace varnok::engine {
namespace {

using testing::MemoryRasterDevice;
using testing::TakeError;

class RasterTest : public ::testing::Test {
protected:
    // The driver has to be chosen before Start, and the final TakeError drops an error left by
    // start-up so that later checks see only their own.
    void SetUp() override {
        MemoryRasterDevice::Reset();
        ASSERT_TRUE(EngineSetDriver(MemoryRasterDevice::Driver()));
        session_ = std::make_unique<testing::EngineSession>();
        ASSERT_TRUE(session_->Start());
        TakeError();
    }
    void TearDown() override { session_.reset(); }

    std::unique_ptr<testing::EngineSession> session_;
};

TEST(RasterModule, CurrentContextIsThePlaceholderAfterOpen) {
    testing::EngineSession session;
    EXPECT_EQ(RasterGetCurrentContext(), nullptr);  // module not open yet
    ASSERT_TRUE(session.Start());
    EngineRaster* context = RasterGetCurrentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->width, 0);
    EXPECT_EQ(context->height, 0);
    EXPECT_EQ(context->creationFlags, 0x80);
}

TEST(RasterModule, NullDeviceRefusesCreationAndNothingLeaks) {
    testing::EngineSession session;
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(RasterCreate(4, 4, 0, kRasterTypeTexture), nullptr);
}

TEST_F(RasterTest, DefaultFormatTextureGetsItsFormatFromTheDevice) {
    EngineRaster* raster = RasterCreate(8, 4, 0, 0x0004);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->parent, raster);
    EXPECT_EQ(raster->type, kRasterTypeTexture);
    EXPECT_NE(raster->format, 0);
    // The word joins the type in the low byte, 0x04, with the format in the next byte, 0x05; the
    // caller passed no format bits, so the 5 was filled in during creation.
    EXPECT_EQ(RasterFormatWord(raster), 0x0504u);
    EXPECT_EQ(raster->depth, 32);
    RasterDestroy(raster);
    EXPECT_TRUE(MemoryRasterDevice::storage.empty());
}

TEST_F(RasterTest, DeviceFailureFreesTheRecord) {
    EXPECT_EQ(RasterCreate(-1, 4, 0, kRasterTypeTexture), nullptr);
    // The failed record went back: a later raster is created normally.
    EngineRaster* raster = RasterCreate(1, 1, 0, kRasterTypeTexture);
    ASSERT_NE(raster, nullptr);
    RasterDestroy(raster);
}

TEST_F(RasterTest, LockPacksTheLevelAboveTheModeAndUnlockClearsTheBits) {
    EngineRaster* raster = RasterCreate(4, 2, 0, kRasterTypeTexture | kRasterFormat8888);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite | kRasterLockNoFetch);
    ASSERT_NE(pixels, nullptr);
    // Level 0 adds nothing above the mode bits, so the device sees just the two lock flags,
    // 0x0005.
    EXPECT_EQ(MemoryRasterDevice::lastLockWord, 0x0005);
    EXPECT_EQ(raster->privateFlags & 0x06, 0x04);
    EXPECT_EQ(RasterLock(raster, 0, kRasterLockRead), nullptr);  // already locked
    RasterUnlock(raster);
    EXPECT_EQ(raster->privateFlags & 0x06, 0);
    EXPECT_EQ(RasterLock(raster, 2, kRasterLockRead), nullptr);
    // The refused lock still reached the device: level 2 shifted up 8 bits is 0x0200, and the read
    // mode adds 0x0002.
    EXPECT_EQ(MemoryRasterDevice::lastLockWord, 0x0202);
    RasterDestroy(raster);
}

TEST_F(RasterTest, NestedSubRastersShareTheTopLevelPixels) {
    EngineRaster* top = RasterCreate(16, 16, 0, kRasterTypeNormal | kRasterFormat8888);
    EngineRaster* middle = RasterCreate(0, 0, 0, kRasterTypeNormal | kRasterDontAllocate);
    EngineRaster* inner = RasterCreate(0, 0, 0, kRasterTypeNormal | kRasterDontAllocate);
    ASSERT_TRUE(top && middle && inner);
    const EngineRect middleArea{4, 2, 8, 8};
    const EngineRect innerArea{1, 3, 2, 2};
    ASSERT_EQ(RasterSubRaster(middle, top, &middleArea), middle);
    ASSERT_EQ(RasterSubRaster(inner, middle, &innerArea), inner);
    // The parent is the top raster and not middle, so the offsets must be summed along the chain:
    // x is 4 + 1 = 5 and y is 2 + 3 = 5.
    EXPECT_EQ(inner->parent, top);
    EXPECT_EQ(inner->xOffset, 5);
    EXPECT_EQ(inner->yOffset, 5);
    EXPECT_EQ(inner->width, 2);
    EXPECT_EQ(inner->depth, 32);

    std::uint8_t* p = RasterLock(inner, 0, kRasterLockWrite);
    ASSERT_NE(p, nullptr);
    p[0] = 0xAB;
    RasterUnlock(inner);
    std::uint8_t* whole = RasterLock(top, 0, kRasterLockRead);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole[5 * top->stride + 5 * 4], 0xAB);  // row 5, column 5
    RasterUnlock(top);
    RasterDestroy(inner);
    RasterDestroy(middle);
    RasterDestroy(top);
}

TEST_F(RasterTest, SubRasterAreasOutsideTheParentAreRefused) {
    EngineRaster* top = RasterCreate(8, 8, 0, kRasterTypeNormal | kRasterFormat8888);
    EngineRaster* sub = RasterCreate(0, 0, 0, kRasterTypeNormal | kRasterDontAllocate);
    ASSERT_TRUE(top && sub);
    // On an 8 x 8 parent, x 7 plus width 2 ends at 9, one past the edge. The last case would
    // overflow a 32-bit sum of x and width, so a check that simply adds them could be fooled by
    // the wrapped result.
    const EngineRect cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2},         {0, 7, 2, 2},
                                {0, 0, 9, 1},  {0, 0, -1, 1}, {0x7FFFFFFF, 0, 2, 2}};
    for (const EngineRect& area : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>{area.x, area.y, area.width, area.height}));
        EXPECT_EQ(RasterSubRaster(sub, top, &area), nullptr);
        EXPECT_EQ(TakeError().code, kErrInvalidArgument);
    }
    // The same sub-raster is used after all the refusals, and an area equal to the whole parent is
    // still allowed.
    const EngineRect whole{0, 0, 8, 8};
    EXPECT_EQ(RasterSubRaster(sub, top, &whole), sub);
    RasterDestroy(sub);
    RasterDestroy(top);
}

TEST_F(RasterTest, PaletteUnlockClearsTheLockBitsWhateverTheDeviceDid) {
    EngineRaster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat888);
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(RasterLockPalette(raster, kRasterLockWrite), nullptr);
    // A write lock sets both palette bits, and the unlock has to clear both.
    EXPECT_EQ(raster->privateFlags & 0x18, 0x18);
    RasterUnlockPalette(raster);
    EXPECT_EQ(raster->privateFlags & 0x18, 0);
    RasterDestroy(raster);
}

TEST_F(RasterTest, MipLevelCountAsksTheDeviceOnlyForMipmappedRasters) {
    EngineRaster* plain = RasterCreate(8, 8, 0, kRasterTypeTexture | kRasterFormat8888);
    EngineRaster* mipmapped =
        RasterCreate(8, 8, 0, kRasterTypeTexture | kRasterFormat8888 | kRasterFormatMipmap);
    ASSERT_TRUE(plain && mipmapped);
    EXPECT_EQ(RasterCountMipLevels(plain), 1);
    EXPECT_EQ(MemoryRasterDevice::mipCountCalls, 0);
    // The answer comes from the device: a full chain for 8 x 8 would be 8, 4, 2, 1, which is four
    // levels and not 3.
    EXPECT_EQ(RasterCountMipLevels(mipmapped), 3);
    EXPECT_EQ(MemoryRasterDevice::mipCountCalls, 1);
    RasterDestroy(plain);
    RasterDestroy(mipmapped);
}

}  // namespace
}  // namespace varnok::engine
