/*
 * Drives raster creation, locking and destruction through the engine calls and checks the result
 * both in the raster's own fields and on the Direct3D device behind it. A test starts the engine
 * on an adapter description, either the default one or one with formats or capabilities taken
 * away, because the adapter decides which format a raster gets or whether it is refused. Refusals
 * are read from the engine's pending error, which has to be emptied before the call under test.
 * Rasters are destroyed while the engine is still up, and table-driven tests shut it down after
 * each case.
 */
#include "engine3d/core/d3d9_raster.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;

// Starts from the default adapter and changes only adapter 0. Cases that need just another desktop
// or fewer capabilities pass D3DFMT_UNKNOWN as the format to remove. The capability bits are
// cleared with a mask, so the adapter's other texture capabilities stay as they were.
D3D9AdapterConfig Without(D3DFORMAT format, DWORD textureCapsOff = 0, D3DFORMAT desktop = D3DFMT_X8R8G8B8) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    RemoveFormat(config.adapters[0].textureFormats, format);
    config.adapters[0].caps.TextureCaps &= ~textureCapsOff;
    config.adapters[0].desktopMode.Format = desktop;
    return config;
}

// Reads the pending error code. The tests also call it with the result ignored just before the
// call they examine, so that an error left by the start is not taken for the result of that call.
std::int32_t PendingError() {
    EngineError error{};
    ErrorGet(&error);
    return error.code;
}

class D3D9Rasters : public D3D9DriverTest {};

TEST_F(D3D9Rasters, FormatTableRowsAndEngineCodes) {
    struct Case {
        D3DFORMAT format;
        D3D9FormatInfoEntry info;
    };
    // Rows of the device-format table; unlisted formats are all zero.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {1, 32, 0x0500}},
        {D3DFMT_R5G6B5, {0, 16, 0x0200}},
        {D3DFMT_P8, {0, 8, 0x2000}},
        {D3DFMT_D24S8, {0, 32, 0x0900}},
        {D3DFMT_D15S1, {0, 16, 0x0700}},
        {D3DFMT_R8G8B8, {0, 24, 0}},
        {static_cast<D3DFORMAT>(116), {1, 128, 0}},
        {static_cast<D3DFORMAT>(127), {0, 0, 0}},
        {static_cast<D3DFORMAT>(200), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const D3D9FormatInfoEntry info = D3D9FormatInfo(c.format);
        EXPECT_EQ(info.alpha, c.info.alpha) << c.format;
        EXPECT_EQ(info.bits, c.info.bits) << c.format;
        EXPECT_EQ(info.engineFormat, c.info.engineFormat) << c.format;
    }
    // The reverse lookup, from engine code to device format. Code 0 has to give D3DFMT_UNKNOWN,
    // although rows such as R8G8B8 carry 0 as their engine code: for them 0 means no engine
    // format, so it must not lead back to a row.
    EXPECT_EQ(D3D9FormatOfEngineCode(0x0800), D3DFMT_D24X8);
    EXPECT_EQ(D3D9FormatOfEngineCode(0x0A00), D3DFMT_X1R5G5B5);
    EXPECT_EQ(D3D9FormatOfEngineCode(0x0000), D3DFMT_UNKNOWN);
}

// Default-format textures under the adapter's capabilities and the desktop depth.
TEST_F(D3D9Rasters, DefaultTextureFormatFollowsTheDevice) {
    struct Case {
        const char* name;
        D3D9AdapterConfig config;
        std::uint32_t formatWord;
        // The engine code's high byte: A8R8G8B8 has code 0x0500 in the format table and shows here
        // as 0x05. A palette raster combines two codes, so 0x2000 for P8 with 0x0500 for its
        // entries gives 0x25.
        std::uint8_t format;
        std::int32_t depth;
        D3DFORMAT device;
    };
    const Case cases[] = {
        {"32-bit desktop", DefaultAdapterConfig(), kRasterTypeTexture, 0x05, 32, D3DFMT_A8R8G8B8},
        {"16-bit desktop", Without(D3DFMT_UNKNOWN, 0, D3DFMT_R5G6B5), kRasterTypeTexture, 0x03, 16,
         D3DFMT_A4R4G4B4},
        {"16-bit desktop without 4444", Without(D3DFMT_A4R4G4B4, 0, D3DFMT_R5G6B5), kRasterTypeTexture, 0x01,
         16, D3DFMT_A1R5G5B5},
        {"palette with alpha palettes", DefaultAdapterConfig(), kRasterTypeTexture | kRasterFormatPal8, 0x25,
         8, D3DFMT_P8},
        {"palette without alpha palettes", Without(D3DFMT_UNKNOWN, D3DPTEXTURECAPS_ALPHAPALETTE),
         kRasterTypeTexture | kRasterFormatPal8, 0x26, 8, D3DFMT_P8},
        {"given 565", DefaultAdapterConfig(), kRasterTypeNormal | kRasterFormat565, 0x02, 16, D3DFMT_R5G6B5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.config));
        // Depth is passed as 0, which leaves the choice to the driver. The expected depth
        // therefore comes from the format it picked, for example 16 for A4R4G4B4 and 8 for a
        // palette raster.
        EngineRaster* raster = RasterCreate(16, 8, 0, c.formatWord);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->format, c.format);
        EXPECT_EQ(raster->depth, c.depth);
        EXPECT_EQ(D3D9RasterExtOf(raster)->format, c.device);
        ASSERT_NE(D3D9RasterExtOf(raster)->texture, nullptr);
        RasterDestroy(raster);
        // Each case needs an engine opened on its own adapter, so this one is shut down before the
        // loop calls Start again. The raster goes first, while its device still exists.
        testing::TearDownEngine();
    }
}

TEST_F(D3D9Rasters, RefusedFormatsFailWithTheirErrors) {
    struct Case {
        const char* name;
        D3D9AdapterConfig config;
        std::uint32_t formatWord;
        std::int32_t error;  // kErrNone: fails quietly
    };
    const Case cases[] = {
        {"4-bit palette", DefaultAdapterConfig(), kRasterTypeTexture | kRasterFormatPal4, kErrRasterFormat},
        {"8888 palette without alpha palettes", Without(D3DFMT_UNKNOWN, D3DPTEXTURECAPS_ALPHAPALETTE),
         kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888, kErrNone},
        {"palette of 565", DefaultAdapterConfig(), kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat565,
         kErrNone},
        {"unsupported 4444", Without(D3DFMT_A4R4G4B4), kRasterTypeTexture | kRasterFormat4444, kErrNone},
        {"Z buffer of 16 bits on 32", DefaultAdapterConfig(), kRasterTypeZBuffer | kRasterFormat16,
         kErrRasterFormat},
        {"camera of 565 on 8888", DefaultAdapterConfig(), kRasterTypeCamera | kRasterFormat565,
         kErrRasterFormat},
        {"type 3", DefaultAdapterConfig(), 3, kErrRasterFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.config));
        // Drops whatever the start left pending. Without this the kErrNone cases, which expect a
        // null raster and no error at all, could fail on an older code.
        PendingError();
        EXPECT_EQ(RasterCreate(16, 8, 0, c.formatWord), nullptr);
        EXPECT_EQ(PendingError(), c.error);
        testing::TearDownEngine();
    }
}

TEST_F(D3D9Rasters, PaletteNumbersAreRecycled) {
    ASSERT_TRUE(Start());
    const std::uint32_t word = kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat888;
    EngineRaster* rasters[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        rasters[i] = RasterCreate(8, 8, 0, word);
        ASSERT_NE(rasters[i], nullptr);
        // Numbers are handed out from 0 upwards, so the loop index is also the expected palette
        // number.
        EXPECT_EQ(D3D9RasterExtOf(rasters[i])->palette->number, i);
    }
    EXPECT_EQ(CountVideoRasters(), 3);
    // Frees number 1 while 0 and 2 stay in use. The next palette raster has to fill that gap, and
    // only the one after it moves on to the unused number 3.
    RasterDestroy(rasters[1]);
    EXPECT_EQ(CountVideoRasters(), 2);
    EngineRaster* again = RasterCreate(8, 8, 0, word);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(D3D9RasterExtOf(again)->palette->number, 1u);
    EngineRaster* next = RasterCreate(8, 8, 0, word);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(D3D9RasterExtOf(next)->palette->number, 3u);
    for (EngineRaster* raster : {rasters[0], rasters[2], again, next}) RasterDestroy(raster);
    EXPECT_EQ(CountVideoRasters(), 0);
}

TEST_F(D3D9Rasters, WrittenPaletteReachesTheDevice) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = RasterCreate(8, 8, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat888);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    ASSERT_NE(palette, nullptr);
    // A palette entry takes four bytes, so entry 7 starts at byte 28. Byte 28 is its red and byte
    // 31 its last byte, which the device's PALETTEENTRY calls peFlags.
    palette[4 * 7 + 0] = 0x12;
    palette[4 * 7 + 3] = 0xFF;
    // The device is asked only after the unlock, since that ends the write and is the point by
    // which the entries must have arrived.
    RasterUnlockPalette(raster);
    PALETTEENTRY entries[256]{};
    ASSERT_EQ(device_->GetPaletteEntries(D3D9RasterExtOf(raster)->palette->number, entries), D3D_OK);
    EXPECT_EQ(entries[7].peRed, 0x12);
    EXPECT_EQ(entries[7].peFlags, 0xFF);
    RasterDestroy(raster);
}

TEST_F(D3D9Rasters, LockedMipLevelReportsItsSizeUntilUnlocked) {
    ASSERT_TRUE(Start());
    EngineRaster* raster =
        RasterCreate(256, 64, 0, kRasterTypeTexture | kRasterFormat8888 | kRasterFormatMipmap);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RasterCountMipLevels(raster), 9);  // 256 halves eight times down to 1
    // Level 2 halves both sides twice: 256 x 64 becomes 64 x 16. While the lock lasts, the
    // raster's own width, height and stride describe that level, so code walking the pixels has to
    // use them and not the full size.
    ASSERT_NE(RasterLock(raster, 2, kRasterLockWrite), nullptr);
    EXPECT_EQ(raster->width, 64);
    EXPECT_EQ(raster->height, 16);
    EXPECT_EQ(raster->stride, 256);                              // 64 pixels of 4 bytes
    EXPECT_EQ(RasterLock(raster, 0, kRasterLockRead), nullptr);  // already locked
    RasterUnlock(raster);
    // The unlock has to put the full size back and clear the pixel pointer. If the level's size
    // stayed, later users of the raster would take it for a 64 x 16 one.
    EXPECT_EQ(raster->width, 256);
    EXPECT_EQ(raster->height, 64);
    EXPECT_EQ(raster->pixels, nullptr);
    RasterDestroy(raster);
}

TEST_F(D3D9Rasters, CameraRastersFitTheWindowAndLockThroughACopy) {
    ASSERT_TRUE(Start());
    PendingError();
    // One pixel wider than the window is already too much for a camera raster. With
    // kRasterDontAllocate, below, the same size is accepted.
    EXPECT_EQ(RasterCreate(kWidth + 1, kHeight, 0, kRasterTypeCamera), nullptr);
    EXPECT_EQ(PendingError(), 2);
    EngineRaster* unbounded = RasterCreate(kWidth + 1, kHeight, 0, kRasterTypeCamera | kRasterDontAllocate);
    ASSERT_NE(unbounded, nullptr);
    RasterDestroy(unbounded);

    EngineRaster* camera = RasterCreate(kWidth, kHeight, 0, kRasterTypeCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->depth, 32);
    EXPECT_EQ(camera->format, 0x05);  // the A8R8G8B8 back buffer
    ASSERT_TRUE(BeginDeviceScene());
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    // A read lock fetches the back buffer into the copy, so the colour just cleared must appear in
    // the first pixel. The mask drops the top byte, leaving 0x102030 of 0xFF102030.
    auto* read = RasterLock(camera, 0, kRasterLockRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(read)[0] & 0xFFFFFFu, 0x102030u);
    RasterUnlock(camera);

    auto* pixels = RasterLock(camera, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    // Locked for writing only: the copy is not fetched, so it holds no cleared colour.
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(pixels)[0] & 0xFFFFFFu, 0u);
    // The stride counts bytes, so the row offset is added to the byte pointer before the cast: row
    // 3, then pixel 5. In the back buffer read below, which is packed by width, the same pixel has
    // index 3 * kWidth + 5.
    reinterpret_cast<std::uint32_t*>(pixels + 3 * camera->stride)[5] = 0xFFABCDEFu;
    RasterUnlock(camera);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kWidth * kHeight));
    EXPECT_EQ(back[3 * kWidth + 5] & 0xFFFFFFu, 0xABCDEFu);
    RasterDestroy(camera);
}

TEST_F(D3D9Rasters, ZBufferOfTheClientSizeSharesTheDeviceDepthSurface) {
    ASSERT_TRUE(Start());
    EngineRaster* shared = RasterCreate(kWidth, kHeight, 0, kRasterTypeZBuffer);
    EngineRaster* own = RasterCreate(16, 16, 0, kRasterTypeZBuffer);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(D3D9RasterExtOf(shared)->surface, GetD3D9DepthSurface());
    // Borrowed from the raster without a reference of its own, so it must not be used after the
    // reset below.
    IDirect3DSurface9* before = D3D9RasterExtOf(own)->surface;
    ASSERT_NE(before, nullptr);
    EXPECT_NE(before, GetD3D9DepthSurface());
    // Direct3D 9 refuses a reset while default-pool surfaces such as these are alive, so both
    // rasters must give theirs up and get new ones. The shared raster has to follow the device's
    // new depth surface; the other needs a surface of its own size again, which is why its width
    // is checked.
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    EXPECT_EQ(D3D9RasterExtOf(shared)->surface, GetD3D9DepthSurface());
    ASSERT_NE(D3D9RasterExtOf(own)->surface, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D9RasterExtOf(own)->surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    RasterDestroy(own);
    RasterDestroy(shared);
}

TEST_F(D3D9Rasters, BoundRasterGivesTheStateCacheItsTexture) {
    ASSERT_TRUE(Start());
    EngineRaster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888);
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureRaster, raster), 1);
    IDirect3DBaseTexture9* bound = nullptr;
    // No flush comes before this, so the texture must have reached the device during the call that
    // set the state. GetTexture adds a reference, which is released below.
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(D3D9RasterExtOf(raster)->texture));
    if (bound) bound->Release();
    // Destroying a raster that is still bound has to unbind it as well. Otherwise stage 0 would
    // keep pointing to a texture whose raster is gone, and the query below would not return null.
    RasterDestroy(raster);
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

}  // namespace
}  // namespace varnok::engine
