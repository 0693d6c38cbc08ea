// Raster clear, render and copy into the raster context, cube rasters and
// block-compressed rasters, on the software device.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/image.h"
#include "platform/window_null.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;

// Callers use this in two ways: to drop a leftover error before the step under test, and to read
// the error that step raised. Both rely on a read taking the pending error away. The struct starts
// zeroed, so no field is read uninitialised.
EngineError PendingError() {
    EngineError error{};
    ErrorGet(&error);
    return error;
}

// SetUp only makes the window; each test calls Start itself, which lets the cube test choose its
// own adapter configuration. Rasters passed through Keep are freed by TearDown, so tests can
// return early from a failed ASSERT without destroying them by hand.
class D3D9RasterRender : public D3D9DriverTest {
protected:
    // The window and the camera rasters share this size, so the tests find back-buffer pixel (x,
    // y) at index y * kWide + x.
    static constexpr std::int32_t kWide = 200;
    static constexpr std::int32_t kTall = 100;
    void SetUp() override {
        window_ = platform::CreateNullWindow("render", kWide, kTall);
        handle_ = window_->Handle();
    }
    void TearDown() override {
        // Reverse order of creation destroys a sub-raster before the parent whose pixels it views,
        // and every kept raster before the base class tears down.
        for (auto it = rasters_.rbegin(); it != rasters_.rend(); ++it) RasterDestroy(*it);
        // The cube test calls TearDown in mid-test and the framework calls it again at the end; an
        // emptied list keeps the second call from destroying the same rasters twice.
        rasters_.clear();
        D3D9DriverTest::TearDown();
    }
    // Null passes straight through and is not recorded, so a creation call can be wrapped here and
    // its result asserted afterwards.
    EngineRaster* Keep(EngineRaster* raster) {
        if (raster) rasters_.push_back(raster);
        return raster;
    }
    // The context is state that outlives the call: later clears fill this raster and later renders
    // draw into it, until another SetContext.
    static void SetContext(EngineRaster* raster) {
        CallStandardFunction(kStandardSetRasterContext, nullptr, raster, 0);
    }
    // The device-window camera raster, cleared to `colour`.
    EngineRaster* CameraRaster(D3DCOLOR colour) {
        EngineRaster* camera = Keep(RasterCreate(kWide, kTall, 0, kRasterTypeCamera));
        if (!camera) return nullptr;
        // The camera raster is still the context on return. Tests that render straight after this
        // call depend on that, and a test that wants another target must call SetContext again.
        SetContext(camera);
        // The cast keeps the 32 bits of the colour; an opaque colour such as 0xFF0000FF simply
        // travels as a negative integer.
        CallStandardFunction(kStandardRasterClear, nullptr, nullptr, static_cast<std::int32_t>(colour));
        return camera;
    }
    // A view of `area` of `parent`.
    EngineRaster* SubRaster(EngineRaster* parent, const EngineRect& area) {
        // The raster is created with no size and no pixels of its own, as a header that
        // RasterSubRaster then points at the parent's area. It is kept before that step, so it is
        // freed even when the attachment fails.
        EngineRaster* sub = Keep(RasterCreate(0, 0, 0, kRasterTypeNormal | kRasterDontAllocate));
        return sub ? RasterSubRaster(sub, parent, &area) : nullptr;
    }
    // A locked raster's 32-bit pixel.
    static std::uint32_t Pixel32(const EngineRaster* raster, std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = raster->pixels + y * raster->stride + 4 * x;
        // The lowest byte in memory becomes the lowest byte of the result, so stored B, G, R, A
        // reads as 0xAARRGGBB. The top byte is cast before its shift because a promoted int would
        // overflow for values of 0x80 and above.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::vector<EngineRaster*> rasters_;
};

// Each format is cleared to zero and then partly filled, and all 16 pixels are checked, so both a
// missing pixel and a stray one fail the test.
TEST_F(D3D9RasterRender, ClearFillsTheContextRectangleClippedToIt) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        std::uint32_t formatWord;
        // The raw pixel in the raster's own format, not a common colour: the 565 case passes the
        // 16-bit word itself.
        std::uint32_t value;
        std::int32_t bytes;
    };
    const Case cases[] = {
        {"8888", kRasterTypeTexture | kRasterFormat8888, 0x80FF00FFu, 4},
        {"565", kRasterTypeTexture | kRasterFormat565, 0xF800u, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRaster* raster = Keep(RasterCreate(4, 4, 0, c.formatWord));
        ASSERT_NE(raster, nullptr);
        SetContext(raster);
        // Zeroing the whole raster first gives the pixels outside the rectangle a known value to
        // be compared with.
        ASSERT_EQ(CallStandardFunction(kStandardRasterClear, nullptr, nullptr, 0), 1);
        // A rectangle reaching past the right and bottom edges.
        EngineRect rect{2, 1, 10, 2};
        ASSERT_EQ(CallStandardFunction(kStandardRasterClearRect, nullptr, &rect,
                                       static_cast<std::int32_t>(c.value)),
                  1);
        const std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
        ASSERT_NE(pixels, nullptr);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                const std::uint8_t* p = pixels + y * raster->stride + c.bytes * x;
                std::uint32_t v = 0;
                // Builds the pixel from its highest byte down, for either pixel size. For 565 the
                // bytes 00 F8 give 0xF8 first and then 0xF800.
                for (std::int32_t b = c.bytes - 1; b >= 0; --b) v = v << 8 | p[b];
                // The rectangle spans x 2 to 11 and y 1 to 2. On a 4 x 4 raster the clip leaves
                // columns 2 and 3, while rows 1 and 2 fit as they are.
                const bool inside = x >= 2 && y >= 1 && y <= 2;
                EXPECT_EQ(v, inside ? c.value : 0u) << x << "," << y;
            }
        }
        RasterUnlock(raster);
    }
}

// A clear value cannot be stored directly in an 8-bit indexed raster, so the clear has to pick a
// palette index. One value is close to an entry and the other equals one.
TEST_F(D3D9RasterRender, ClearOfAPalettisedContextTakesTheNearestEntry) {
    ASSERT_TRUE(Start());
    EngineRaster* raster =
        Keep(RasterCreate(2, 1, 0, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat8888));
    ASSERT_NE(raster, nullptr);
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    ASSERT_NE(palette, nullptr);
    // The palette is 256 entries of 4 bytes. Blacking out all of them leaves entries 7 and 9 as
    // the only coloured candidates.
    for (int i = 0; i < 1024; ++i) palette[i] = 0;
    const std::uint8_t near[4] = {200, 10, 10, 255};  // entry 7
    const std::uint8_t exact[4] = {0, 0, 250, 255};   // entry 9
    for (int c = 0; c < 4; ++c) {
        palette[4 * 7 + c] = near[c];
        palette[4 * 9 + c] = exact[c];
    }
    RasterUnlockPalette(raster);
    SetContext(raster);
    // Bytes R, G, B, A of the value against the entries' R, G, B and flags.
    EngineRect left{0, 0, 1, 1};
    EngineRect right{1, 0, 1, 1};
    // The low byte is red here, so 0xFF0000F0 means (240, 0, 0). Entry 7 at (200, 10, 10) is off
    // by 40, 10 and 10, whereas a black entry is off by 240 in red, so index 7 must win.
    ASSERT_EQ(CallStandardFunction(kStandardRasterClearRect, nullptr, &left,
                                   static_cast<std::int32_t>(0xFF0000F0u)),
              1);
    // 0xFFFA0000 reads as R 0, G 0, B 250, which is entry 9 exactly.
    ASSERT_EQ(CallStandardFunction(kStandardRasterClearRect, nullptr, &right,
                                   static_cast<std::int32_t>(0xFFFA0000u)),
              1);
    const std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 7);
    EXPECT_EQ(pixels[1], 9);
    RasterUnlock(raster);
}

// The rectangle covers x 10 to 14 and y 20 to 24. The probes take its first pixel, its last pixel,
// the pixel just below the last one and a far corner that must still show the first clear.
TEST_F(D3D9RasterRender, ClearOfACameraContextReachesTheBackBuffer) {
    ASSERT_TRUE(Start());
    ASSERT_NE(CameraRaster(0xFF102030u), nullptr);
    EngineRect rect{10, 20, 5, 5};
    ASSERT_EQ(CallStandardFunction(kStandardRasterClearRect, nullptr, &rect,
                                   static_cast<std::int32_t>(0xFFFFFFFFu)),
              1);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kWide * kTall));
    // Setting the top byte on the value read leaves only the colour channels to decide the
    // comparison; the other back-buffer checks do the same.
    EXPECT_EQ(back[20 * kWide + 10] | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(back[24 * kWide + 14] | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(back[25 * kWide + 14] | 0xFF000000u, 0xFF102030u);
    EXPECT_EQ(back[0] | 0xFF000000u, 0xFF102030u);
}

// A 64 x 32 area at (10, 20) of a 256 x 256 texture drawn unscaled at
// (100, 50) of a camera context. The texture's colour names its 4 x 4 block
// (block x in red, block y in green); probes sit on texel edges inside one block.
TEST_F(D3D9RasterRender, SubRasterDrawsAsAQuadAndKeepsTheRenderStates) {
    ASSERT_TRUE(Start());
    EngineRaster* texture = Keep(RasterCreate(256, 256, 0, kRasterTypeTexture | kRasterFormat888));
    ASSERT_NE(texture, nullptr);
    std::uint8_t* pixels = RasterLock(texture, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    for (std::int32_t y = 0; y < 256; ++y) {
        for (std::int32_t x = 0; x < 256; ++x) {
            std::uint8_t* p = pixels + y * texture->stride + 4 * x;
            p[0] = 0;
            // Stored order is B, G, R, X, four bytes per pixel even for the 888 format. Dividing
            // by 4 keeps the values at 63 or below and makes neighbouring texels of one block
            // equal, so a small sampling offset within a block does not change a probe.
            p[1] = static_cast<std::uint8_t>(y / 4);
            p[2] = static_cast<std::uint8_t>(x / 4);
            p[3] = 0xFF;
        }
    }
    RasterUnlock(texture);
    EngineRaster* area = SubRaster(texture, EngineRect{10, 20, 64, 32});
    ASSERT_NE(area, nullptr);
    // Created last because it also becomes the context, which the render below draws into.
    ASSERT_NE(CameraRaster(0xFF0000FFu), nullptr);

    // States that drawing a textured quad may have to change. The render must leave each one as it
    // found it.
    const std::int32_t states[] = {kRenderStateSourceBlend,     kRenderStateDestBlend,
                                   kRenderStateVertexAlpha,     kRenderStateFogEnable,
                                   kRenderStateTextureFilter,   kRenderStateTextureAddressU,
                                   kRenderStateTextureAddressV, kRenderStateTextureRaster};
    // Set before the snapshot, so that the values to be preserved include ones this test chose
    // itself.
    ApplyEngineRenderState(kRenderStateTextureFilter, reinterpret_cast<void*>(std::uintptr_t{2}));
    ApplyEngineRenderState(kRenderStateTextureAddressU, reinterpret_cast<void*>(std::uintptr_t{1}));
    void* before[8] = {};
    for (int i = 0; i < 8; ++i) ReadEngineRenderState(states[i], &before[i]);

    std::int32_t position[2] = {100, 50};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRender, area, position, 0), 1);
    for (int i = 0; i < 8; ++i) {
        void* after = nullptr;
        ReadEngineRenderState(states[i], &after);
        EXPECT_EQ(after, before[i]) << "state " << states[i];
    }

    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kWide * kTall));
    struct Probe {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    // Pixel (x, y) shows texel (x - 90, y - 30): block ((x - 90) / 4, (y - 30) / 4).
    const Probe probes[] = {
        {104, 52, 0xFF030500u}, {160, 80, 0xFF110C00u}, {163, 81, 0xFF120C00u}, {100, 52, 0xFF020500u},
        {99, 60, 0xFF0000FFu},  {164, 60, 0xFF0000FFu}, {120, 49, 0xFF0000FFu}, {120, 82, 0xFF0000FFu},
    };
    // The quad covers x 100 to 163 and y 50 to 81. The first four probes lie inside: (163, 81),
    // its last pixel, shows texel (73, 51), block (18, 12), hence red 0x12 and green 0x0C. The
    // other four sit one pixel beyond the left, right, top and bottom edges and must keep the blue
    // clear colour.
    for (const Probe& p : probes) {
        EXPECT_EQ(back[static_cast<std::size_t>(p.y * kWide + p.x)] | 0xFF000000u, p.colour)
            << p.x << "," << p.y;
    }
}

TEST_F(D3D9RasterRender, BlendedRenderMixesBySourceAlpha) {
    ASSERT_TRUE(Start());
    EngineRaster* texture = Keep(RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(texture, nullptr);
    SetContext(texture);
    // Red at half alpha.
    ASSERT_EQ(
        CallStandardFunction(kStandardRasterClear, nullptr, nullptr, static_cast<std::int32_t>(0x80FF0000u)),
        1);
    // Moves the context from the texture, which had to be current for its own clear, to the camera
    // that receives the blend.
    ASSERT_NE(CameraRaster(0xFF0000FFu), nullptr);
    std::int32_t position[2] = {8, 8};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRender, texture, position, 0), 1);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_FALSE(back.empty());
    // Over blue: 0x80 / 255 of red and the rest of blue.
    const std::uint32_t got = back[9 * kWide + 9];
    // Red is 255 * 128 / 255 = 128 and blue is 255 * 127 / 255 = 127. The tolerance of 1 allows
    // for rounding in the blend.
    EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), 0x80, 1);
    EXPECT_NEAR(static_cast<int>(got & 0xFF), 0x7F, 1);
    // The 4 x 4 quad starts at (8, 8), so its diagonal neighbour must stay plain blue.
    EXPECT_EQ(back[7 * kWide + 7] | 0xFF000000u, 0xFF0000FFu);
}

// The source is a single green, so filtering between its texels cannot alter the colour, and the
// probes test only the extent of the stretched quad.
TEST_F(D3D9RasterRender, ScaledRenderStretchesTheSource) {
    ASSERT_TRUE(Start());
    EngineRaster* texture = Keep(RasterCreate(2, 2, 0, kRasterTypeTexture | kRasterFormat888));
    ASSERT_NE(texture, nullptr);
    SetContext(texture);
    ASSERT_EQ(
        CallStandardFunction(kStandardRasterClear, nullptr, nullptr, static_cast<std::int32_t>(0xFF00FF00u)),
        1);
    ASSERT_NE(CameraRaster(0xFF000000u), nullptr);
    // Here the rectangle gives a size as well as a position: x 20 to 59 and y 10 to 39. The probes
    // are the first and last covered pixels, then the one below and the one to the right of the
    // last.
    EngineRect rect{20, 10, 40, 30};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRenderScaled, texture, &rect, 0), 1);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[10 * kWide + 20] | 0xFF000000u, 0xFF00FF00u);
    EXPECT_EQ(back[39 * kWide + 59] | 0xFF000000u, 0xFF00FF00u);
    EXPECT_EQ(back[40 * kWide + 59] | 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(back[39 * kWide + 60] | 0xFF000000u, 0xFF000000u);
}

// Source and destination are the same surface: the sub-raster views the camera raster that is also
// the context. The two 8 x 8 areas do not overlap.
TEST_F(D3D9RasterRender, CameraAreasCopyWithinTheBackBuffer) {
    ASSERT_TRUE(Start());
    EngineRaster* camera = CameraRaster(0xFF000000u);
    ASSERT_NE(camera, nullptr);
    EngineRect red{0, 0, 8, 8};
    ASSERT_EQ(
        CallStandardFunction(kStandardRasterClearRect, nullptr, &red, static_cast<std::int32_t>(0xFFFF0000u)),
        1);
    EngineRaster* corner = SubRaster(camera, red);
    ASSERT_NE(corner, nullptr);
    std::int32_t position[2] = {50, 20};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRender, corner, position, 0), 1);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[20 * kWide + 50] | 0xFF000000u, 0xFFFF0000u);
    // The copy at (50, 20) ends at (57, 27), so this is its last pixel and the next row down must
    // still be black.
    EXPECT_EQ(back[27 * kWide + 57] | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(back[28 * kWide + 57] | 0xFF000000u, 0xFF000000u);
}

// Copies into texture contexts go through locks and convert formats.
TEST_F(D3D9RasterRender, CopiesIntoATextureConvertAndHonourThePosition) {
    ASSERT_TRUE(Start());
    EngineRaster* source = Keep(RasterCreate(2, 2, 0, kRasterTypeTexture | kRasterFormat565));
    EngineRaster* target = Keep(RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    SetContext(source);
    // The clear takes a raw 565 word, so 0xF800 is full red: all five red bits set.
    ASSERT_EQ(CallStandardFunction(kStandardRasterClear, nullptr, nullptr, 0xF800), 1);
    SetContext(target);
    ASSERT_EQ(CallStandardFunction(kStandardRasterClear, nullptr, nullptr, 0), 1);
    std::int32_t position[2] = {1, 2};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRender, source, position, 0), 1);
    // A camera's pixels copy into a texture too.
    EngineRaster* camera = CameraRaster(0xFF00FF00u);
    ASSERT_NE(camera, nullptr);
    EngineRaster* corner = SubRaster(camera, EngineRect{0, 0, 1, 1});
    ASSERT_NE(corner, nullptr);
    // CameraRaster made the camera the context; without this switch the next render would draw
    // into the camera instead of the texture.
    SetContext(target);
    std::int32_t origin[2] = {0, 0};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRender, corner, origin, 0), 1);

    // The returned pointer is only checked for null. Pixel32 reads through the raster's own pixels
    // and stride fields, so the raster must stay locked until the last comparison.
    ASSERT_NE(RasterLock(target, 0, kRasterLockRead), nullptr);
    // Five red bits of 31 become 31 * 8 = 248, or 0xF8, and the missing alpha becomes 255. The 2 x
    // 2 source at (1, 2) fills x 1 to 2 and y 2 to 3, so this is its first pixel and the next
    // check its last.
    EXPECT_EQ(Pixel32(target, 1, 2), 0xFFF80000u);  // 0xF800 read as (248, 0, 0, 255)
    EXPECT_EQ(Pixel32(target, 2, 3), 0xFFF80000u);
    EXPECT_EQ(Pixel32(target, 0, 0) | 0xFF000000u, 0xFF00FF00u);
    // This pixel lies just above the copied area, and like the one at (3, 0) it must still hold
    // the zero from the clear.
    EXPECT_EQ(Pixel32(target, 1, 1), 0u);
    EXPECT_EQ(Pixel32(target, 3, 0), 0u);
    RasterUnlock(target);
}

// A refused command returns 0. The test covers a context of block-compressed pixels, for both
// clear and render, and then a context raster that is destroyed while still current.
TEST_F(D3D9RasterRender, UnsafeContextsAreRefusedAndADestroyedContextIsForgotten) {
    ASSERT_TRUE(Start());
    // Block-compressed pixels are not filled as if they were plain pixels.
    EngineRaster* blocks = Keep(CreateRasterForD3DFormat(8, 8, D3DFMT_DXT5, kRasterTypeTexture));
    ASSERT_NE(blocks, nullptr);
    SetContext(blocks);
    EXPECT_EQ(CallStandardFunction(kStandardRasterClear, nullptr, nullptr, -1), 0);
    // Deliberately not passed to Keep: the test destroys this raster itself, and TearDown would
    // otherwise destroy it a second time.
    EngineRaster* texture = RasterCreate(4, 4, 0, kRasterTypeTexture | kRasterFormat8888);
    ASSERT_NE(texture, nullptr);
    std::int32_t position[2] = {0, 0};
    EXPECT_EQ(CallStandardFunction(kStandardRasterRender, texture, position, 0), 0);
    SetContext(texture);
    RasterDestroy(texture);
    // Destroying the current context must reset it to null, so that the clear that follows is
    // refused and does not write to a freed raster.
    EXPECT_EQ(GetD3D9RasterContext(), nullptr);
    EXPECT_EQ(CallStandardFunction(kStandardRasterClear, nullptr, nullptr, 0), 0);
}

TEST_F(D3D9RasterRender, RefusedCombinationsReportTheirError) {
    ASSERT_TRUE(Start());
    EngineRaster* zBuffer = Keep(RasterCreate(16, 16, 0, kRasterTypeZBuffer));
    EngineRaster* texture = Keep(RasterCreate(16, 16, 0, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(zBuffer, nullptr);
    ASSERT_NE(texture, nullptr);
    struct Case {
        const char* name;
        EngineRaster* context;
        EngineRaster* source;
    };
    // Created directly and not through CameraRaster, because the loop below sets the context for
    // each case.
    EngineRaster* camera = Keep(RasterCreate(kWide, kTall, 0, kRasterTypeCamera));
    const Case cases[] = {
        {"z buffer into a camera", camera, zBuffer},
        {"z buffer into a texture", texture, zBuffer},
        {"texture into a z buffer", zBuffer, texture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Discards whatever was pending, so the error read after the render belongs to this case
        // and not to an earlier one.
        PendingError();
        SetContext(c.context);
        std::int32_t position[2] = {0, 0};
        EXPECT_EQ(CallStandardFunction(kStandardRasterRender, c.source, position, 0), 0);
        const EngineError error = PendingError();
        EXPECT_EQ(error.pluginId, kEngineCorePluginId);
        EXPECT_EQ(error.code, 2);
    }
}

// The software device stores block-compressed levels and decodes them when drawn.
TEST_F(D3D9RasterRender, CompressedRasterDrawsItsDecodedBlock) {
    ASSERT_TRUE(Start());
    EngineRaster* blocks = Keep(CreateRasterForD3DFormat(4, 4, D3DFMT_DXT1, kRasterTypeTexture));
    ASSERT_NE(blocks, nullptr);
    std::uint8_t* pixels = RasterLock(blocks, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    // Colour 0 red (0xF800), colour 1 blue (0x001F); the top row picks colour 1, the rest colour 0.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x00, 0x00, 0x00};
    // Both colours are stored low byte first. The last four bytes hold one row each at two bits
    // per texel: 0x55 is 01 four times, so row 0 takes colour 1, and the zero bytes give colour 0
    // for rows 1 to 3.
    for (int i = 0; i < 8; ++i) pixels[i] = block[i];
    RasterUnlock(blocks);
    ASSERT_NE(CameraRaster(0xFF000000u), nullptr);
    std::int32_t position[2] = {30, 40};
    ASSERT_EQ(CallStandardFunction(kStandardRasterRenderFast, blocks, position, 0), 1);
    const std::vector<std::uint32_t> back = BackBufferPixels();
    ASSERT_FALSE(back.empty());
    // Drawn at (30, 40), the block covers x 30 to 33 and y 40 to 43. This probe is in its top row
    // and shows blue, the next is in row 2 and shows red, and the last is one column past the
    // right edge.
    EXPECT_EQ(back[40 * kWide + 31] | 0xFF000000u, 0xFF0000FFu);
    EXPECT_EQ(back[42 * kWide + 32] | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(back[43 * kWide + 34] | 0xFF000000u, 0xFF000000u);
}

// Runs in stages: refusal without the capability, a true-colour cube written and read back through
// images, a palettised cube converted to true colour, and finally a direct look at the device
// texture.
TEST_F(D3D9RasterRender, CubeRasterKeepsSixFaces) {
    // An adapter without the cube-map capability makes no cube raster.
    D3D9AdapterConfig without = DefaultAdapterConfig();
    without.adapters[0].caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_CUBEMAP);
    ASSERT_TRUE(Start(without));
    PendingError();
    EXPECT_EQ(CreateCubeRasterD3D9(4, kRasterTypeTexture | kRasterFormat8888), nullptr);
    EXPECT_EQ(PendingError().code, 2);
    // Ends the first device and its window, then prepares the fixture again, so that one test can
    // start a second device with a different adapter configuration.
    TearDown();
    SetUp();
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP;
    ASSERT_TRUE(Start(config));
    EngineRaster* cube = Keep(CreateCubeRasterD3D9(4, kRasterTypeTexture | kRasterFormat8888));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(RasterIsCubeMap(cube));
    EXPECT_EQ(D3D9RasterTexture(cube)->GetType(), D3DRTYPE_CUBETEXTURE);
    // Valid face numbers are 0 to 5, so 6 is the first one that must be refused.
    EXPECT_FALSE(D3D9RasterSetCubeFace(cube, 6));
    EngineImage* image = ImageCreate(4, 4, 32);
    ASSERT_TRUE(image && ImageAllocatePixelBuffer(image));
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::int32_t i = 0; i < 16; ++i) {
            std::uint8_t* p = image->pixels + (i / 4) * image->stride + 4 * (i % 4);
            // Red identifies the face, at most 40 * 5 = 200 and so within a byte, and green
            // identifies the pixel.
            p[0] = static_cast<std::uint8_t>(40 * face);
            p[1] = static_cast<std::uint8_t>(i);
            p[2] = 7;
            p[3] = 255;
        }
        // Selects the face that the following copy works on. The selection is state kept on the
        // raster, so it must come before each copy, in both directions.
        ASSERT_TRUE(D3D9RasterSetCubeFace(cube, face));
        ASSERT_NE(RasterCopyFromImage(cube, image), nullptr);
    }
    // Reading starts only after all six faces are written. If faces shared storage, the earlier
    // ones would come back with the red of the last.
    for (std::uint32_t face = 0; face < 6; ++face) {
        ASSERT_TRUE(D3D9RasterSetCubeFace(cube, face));
        ASSERT_NE(ImageCopyFromRaster(image, cube), nullptr);
        EXPECT_EQ(image->pixels[0], 40 * face) << face;
        // The offset is row 3, column 3, green channel: the last of the 16 pixels, whose index is
        // 15.
        EXPECT_EQ(image->pixels[image->stride * 3 + 4 * 3 + 1], 15) << face;
    }
    // Made true colour, every face keeps its pixels.
    EngineRaster* palettised =
        Keep(CreateCubeRasterD3D9(2, kRasterTypeTexture | kRasterFormatPal8 | kRasterFormat888));
    ASSERT_NE(palettised, nullptr);
    EngineImage* indexed = ImageCreate(2, 2, 8);
    ASSERT_TRUE(indexed && ImageAllocatePixelBuffer(indexed));
    for (int i = 0; i < 1024; ++i) indexed->palette[i] = 255;
    for (std::uint32_t face = 0; face < 6; ++face) {
        // Each face uses the palette entry of its own number. Entries are added and never
        // rewritten, so the palette sent with a later face still gives the right colours for the
        // indices of earlier faces.
        indexed->palette[4 * face] = static_cast<std::uint8_t>(30 * face);
        for (int i = 0; i < 2; ++i)
            indexed->pixels[i * indexed->stride] = indexed->pixels[i * indexed->stride + 1] =
                static_cast<std::uint8_t>(face);
        ASSERT_TRUE(D3D9RasterSetCubeFace(palettised, face));
        ASSERT_NE(RasterCopyFromImage(palettised, indexed), nullptr);
    }
    ImageDestroy(indexed);
    // Leaves a middle face selected, so the conversion has to reach the faces that are not current
    // as well.
    ASSERT_TRUE(D3D9RasterSetCubeFace(palettised, 2));
    ASSERT_TRUE(RasterConvertToTrueColour(palettised));
    EXPECT_TRUE(RasterIsCubeMap(palettised));
    EXPECT_EQ(RasterFormatWord(palettised) & 0x2F00u, kRasterFormat888);
    EngineImage* small = ImageCreate(2, 2, 32);
    ASSERT_TRUE(small && ImageAllocatePixelBuffer(small));
    for (std::uint32_t face = 0; face < 6; ++face) {
        ASSERT_TRUE(D3D9RasterSetCubeFace(palettised, face));
        ASSERT_NE(ImageCopyFromRaster(small, palettised), nullptr);
        // Offset stride + 4 is the red of the pixel in row 1, column 1, so face 5 gives 150. The
        // byte after it is green, which keeps the 255 the palette was filled with.
        EXPECT_EQ(small->pixels[small->stride + 4], 30 * face) << face;
        EXPECT_EQ(small->pixels[small->stride + 5], 255) << face;
    }
    ImageDestroy(small);

    // The device holds the faces apart.
    auto* texture = static_cast<IDirect3DCubeTexture9*>(D3D9RasterTexture(cube));
    D3DLOCKED_RECT locked{};
    // Locks the device texture directly, without the engine's face selection. Negative Z is the
    // sixth face, number 5, so its red must be 40 * 5 = 200.
    ASSERT_EQ(texture->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const std::uint8_t*>(locked.pBits)[2], 200);  // red of face 5, stored B, G, R, A
    texture->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    ImageDestroy(image);
}

// A parallel camera looking along +z sees the box x, y in [-1, 1], z in [1, 11].
TEST_F(D3D9RasterRender, FrustumTestsAgainstAParallelCamera) {
    ASSERT_TRUE(Start());
    EngineCamera* camera = CameraCreate();
    EngineFrame* frame = FrameCreate();
    ASSERT_TRUE(camera && frame);
    AttachObjectToFrame(&camera->object, frame);
    CameraSetProjection(camera, kCameraParallel);
    CameraSetNearPlane(camera, 1.0f);
    CameraSetFarPlane(camera, 11.0f);
    // Comes after the frame is attached and the projection and planes are set, so that the checks
    // below run against an up-to-date camera.
    SyncDirtyFrames();
    struct SphereCase {
        EngineSphere sphere;
        bool inside;
    };
    // A sphere counts as inside only when all of it is. At z 10.5 a radius of 0.5 reaches exactly
    // 11 and passes, while 0.75 reaches 11.25 and fails. The others fail at the near plane (1.25 -
    // 0.5 = 0.75), at the side (0.9 + 0.5 = 1.4) and by lying behind the camera.
    const SphereCase spheres[] = {
        {{0.0f, 0.0f, 6.0f, 0.5f}, true},
        {{0.0f, 0.0f, 10.5f, 0.5f}, true},  // touches the far plane from inside
        {{0.0f, 0.0f, 10.5f, 0.75f}, false},
        {{0.0f, 0.0f, 1.25f, 0.5f}, false},
        {{0.9f, 0.0f, 6.0f, 0.5f}, false},
        {{0.0f, 0.0f, -6.0f, 0.5f}, false},
    };
    for (const SphereCase& c : spheres) {
        EXPECT_EQ(CameraSphereInsideFrustum(camera, c.sphere), c.inside)
            << c.sphere.x << "," << c.sphere.y << "," << c.sphere.z << " r " << c.sphere.radius;
    }
    struct BoxCase {
        EngineBoundingBox box;
        bool inside;
    };
    // The maximum corner comes first, then the minimum. The first box fits; each of the others
    // pushes a single face out: z 12 past the far plane, z 0.5 before the near plane, x 1.5 and y
    // -1.5 past the sides.
    const BoxCase boxes[] = {
        {{{0.5f, 0.5f, 10.0f}, {-0.5f, -0.5f, 2.0f}}, true},
        {{{0.5f, 0.5f, 12.0f}, {-0.5f, -0.5f, 2.0f}}, false},
        {{{0.5f, 0.5f, 10.0f}, {-0.5f, -0.5f, 0.5f}}, false},
        {{{1.5f, 0.5f, 10.0f}, {-0.5f, -0.5f, 2.0f}}, false},
        {{{0.5f, 0.5f, 10.0f}, {-0.5f, -1.5f, 2.0f}}, false},
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(CameraBoxInsideFrustum(camera, c.box), c.inside)
            << c.box.maximum.x << "," << c.box.maximum.z << " / " << c.box.minimum.y << ","
            << c.box.minimum.z;
    }
    // Neither object goes through Keep, so the test frees them itself, the camera first, while the
    // frame it is attached to still exists.
    CameraDestroy(camera);
    FrameDestroyTree(frame);
}

}  // namespace
}  // namespace varnok::engine
