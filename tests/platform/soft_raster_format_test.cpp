// Pixel formats of the software rasteriser (decoding, encoding, sizes, depth
// storage) and saving a frame as PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/d3d9/png_save.h"
#include "platform/d3d9/soft_raster.h"
#include "tests/platform/soft_raster_test_util.h"
#include "tests/support/temp_dir.h"

namespace varnok::platform::raster {
namespace {

using namespace testing;

// The surface points into the vector without copying, so the vector must outlive it and keep its
// size. The pitch is exactly one row, with no padding.
RasterSurface Surface(std::vector<std::uint8_t>& bytes, std::uint32_t format, int w = 1, int h = 1) {
    return {bytes.data(), static_cast<std::int32_t>(SurfaceRowBytes(format, w)), w, h, format};
}

// Expected values are 0xAARRGGBB. Narrow channels widen by repeating their bits: A4L4 0x5A has
// alpha 5 and luminance A, giving 0x55 and 0xAA. Formats without alpha read as opaque, luminance
// fills all three colours, and A8 alone reads as black.
TEST(SoftRasterFormats, DecodingTable) {
    struct Case {
        std::uint32_t format;
        std::vector<std::uint8_t> bytes;  // little-endian pixel
        std::uint32_t expected;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x78, 0x56, 0x34, 0x12}, 0x12345678u},
        {D3DFMT_X8R8G8B8, {0x78, 0x56, 0x34, 0x12}, 0xFF345678u},
        {D3DFMT_A8B8G8R8, {0x44, 0x33, 0x22, 0x11}, 0x11443322u},
        {D3DFMT_R8G8B8, {0x33, 0x22, 0x11}, 0xFF112233u},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {D3DFMT_R5G6B5, {0xE0, 0x07}, 0xFF00FF00u},
        {D3DFMT_R5G6B5, {0x10, 0x84}, 0xFF848284u},  // 16, 32, 16 widened by bit replication
        {D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000u},
        {D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000u},
        {D3DFMT_A1R5G5B5, {0xE0, 0x83}, 0xFF00FF00u},
        {D3DFMT_A4R4G4B4, {0x23, 0xF1}, 0xFF112233u},
        {D3DFMT_A4R4G4B4, {0xBC, 0x7A}, 0x77AABBCCu},
        {D3DFMT_X4R4G4B4, {0xBC, 0x7A}, 0xFFAABBCCu},
        {D3DFMT_L8, {0x80}, 0xFF808080u},
        {D3DFMT_A8L8, {0x80, 0x40}, 0x40808080u},
        {D3DFMT_A4L4, {0x5A}, 0x55AAAAAAu},
        {D3DFMT_A8, {0x80}, 0x80000000u},
        {D3DFMT_R3G3B2, {0xE3}, 0xFFFF00FFu},
        {D3DFMT_A2R10G10B10, {0x00, 0x00, 0xF0, 0xFF}, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        // Copied because the table is const and Surface wants bytes it could write to.
        std::vector<std::uint8_t> bytes = c.bytes;
        EXPECT_EQ(ReadPixel(Surface(bytes, c.format), 0, 0), c.expected) << "format " << c.format;
    }
}

TEST(SoftRasterFormats, PalettedAndBlockCompressed) {
    std::vector<std::uint8_t> index = {2};
    D3DCOLOR palette[256] = {};
    palette[2] = 0x11223344u;
    // The palette entry is returned whole, its alpha 0x11 included.
    EXPECT_EQ(ReadPixel(Surface(index, D3DFMT_P8), 0, 0, palette), 0x11223344u);
    EXPECT_EQ(ReadPixel(Surface(index, D3DFMT_P8), 0, 0), 0xFF020202u);  // no palette: grey ramp

    // DXT1, four-colour block: red, blue and the two thirds between them.
    std::vector<std::uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    // Colour 0 (0xF800) is greater than colour 1 (0x001F), which selects four-colour mode. The
    // index byte 0xE4 is 11 10 01 00, read from the low bits, so texels 0 to 3 of the top row use
    // entries 0 to 3. Entry 2 has red 2 x 255 / 3 = 170 (0xAA) and blue 85 (0x55).
    RasterSurface s1 = Surface(dxt1, D3DFMT_DXT1, 4, 4);
    EXPECT_EQ(ReadPixel(s1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(s1, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(s1, 2, 0), 0xFFAA0055u);
    EXPECT_EQ(ReadPixel(s1, 3, 0), 0xFF5500AAu);
    // The index bytes of the lower rows are 0, so the last texel is colour 0.
    EXPECT_EQ(ReadPixel(s1, 3, 3), 0xFFFF0000u);
    // Colours in the other order select the three-colour mode with transparent black.
    std::vector<std::uint8_t> dxt1a = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReadPixel(Surface(dxt1a, D3DFMT_DXT1, 4, 4), 3, 0), 0x00000000u);
    // Entry 2 is now the plain mean, 255 / 2 rounded down to 0x7F.
    EXPECT_EQ(ReadPixel(Surface(dxt1a, D3DFMT_DXT1, 4, 4), 2, 0), 0xFF7F007Fu);

    // DXT3: explicit 4-bit alpha; DXT5: interpolated alpha.
    std::vector<std::uint8_t> dxt3(16, 0);
    // The low nibble belongs to the first texel: F widens to 0xFF and 8 to 0x88. The colour block
    // follows at byte 8, and its zero indices make every texel colour 0.
    dxt3[0] = 0x8F;
    dxt3[8] = 0x00, dxt3[9] = 0xF8;  // colour 0 red
    EXPECT_EQ(ReadPixel(Surface(dxt3, D3DFMT_DXT3, 4, 4), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(Surface(dxt3, D3DFMT_DXT3, 4, 4), 1, 0), 0x88FF0000u);
    std::vector<std::uint8_t> dxt5(16, 0);
    // The first alpha being greater selects the mode with six steps in between. Indices are 3 bits
    // wide, so texel 1 takes bits 3 to 5 of 0x10, which are 010.
    dxt5[0] = 255, dxt5[1] = 0, dxt5[2] = 0x10;  // texel 1 uses alpha index 2
    dxt5[8] = 0x00, dxt5[9] = 0xF8;
    EXPECT_EQ(ReadPixel(Surface(dxt5, D3DFMT_DXT5, 4, 4), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(Surface(dxt5, D3DFMT_DXT5, 4, 4), 1, 0), 0xDAFF0000u);  // (6 x 255) / 7
    // A 2 x 2 DXT level still occupies one whole block per row.
    EXPECT_EQ(SurfaceRowBytes(D3DFMT_DXT1, 2), 8u);
    // 8 x 5 texels need 2 x 2 blocks, as the fifth row starts a new block row: 4 x 16 bytes.
    EXPECT_EQ(SurfaceByteSize(D3DFMT_DXT5, 8, 5), 64u);
}

TEST(SoftRasterFormats, EncodingRoundsToTheFormat) {
    struct Case {
        std::uint32_t format;
        D3DCOLOR written;
        std::uint32_t stored;
        D3DCOLOR readBack;
    };
    // Grey 0x80 becomes 16 of 31 and 32 of 63, stored as 16 << 11 | 32 << 5 | 16 = 0x8410. One-bit
    // alpha turns on between 0x7F and 0x80. Unused X bits are stored as ones, whatever alpha was
    // written.
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xFFFF0000u, 0xF800u, 0xFFFF0000u},
        {D3DFMT_R5G6B5, 0xFF808080u, 0x8410u, 0xFF848284u},
        {D3DFMT_A1R5G5B5, 0x80FFFFFFu, 0xFFFFu, 0xFFFFFFFFu},
        {D3DFMT_A1R5G5B5, 0x7FFFFFFFu, 0x7FFFu, 0x00FFFFFFu},
        {D3DFMT_X1R5G5B5, 0x00000000u, 0x8000u, 0xFF000000u},
        {D3DFMT_A4R4G4B4, 0x7F8899AAu, 0x789Au, 0x778899AAu},
        {D3DFMT_X8R8G8B8, 0x00123456u, 0xFF123456u, 0xFF123456u},
        {D3DFMT_A8R8G8B8, 0x00123456u, 0x00123456u, 0x00123456u},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(4, 0);
        RasterSurface s = Surface(bytes, c.format);
        WritePixel(s, 0, 0, c.written);
        // The top byte is cast before its shift because 0xFF << 24 does not fit a signed int.
        std::uint32_t stored =
            bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
        // Only the low two bytes belong to a 16-bit pixel.
        if (FormatBytesPerPixel(c.format) == 2) stored &= 0xFFFFu;
        EXPECT_EQ(stored, c.stored) << "format " << c.format;
        EXPECT_EQ(ReadPixel(s, 0, 0), c.readBack) << "format " << c.format;
    }
    // Writes outside the surface are ignored, reads outside answer 0.
    std::vector<std::uint8_t> one(4, 0);
    // Column 1 would start at byte 4, just past the end of the vector.
    WritePixel(Surface(one, D3DFMT_A8R8G8B8), 1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(one, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(ReadPixel(Surface(one, D3DFMT_A8R8G8B8), 0, -1), 0u);
}

TEST(SoftRasterFormats, DepthStorage) {
    struct Case {
        std::uint32_t format;
        float z;
        std::uint32_t encoded;
    };
    // Encoding rounds to nearest: 0.5 x 65535 = 32767.5 becomes 0x8000, and 0.25 x 0xFFFFFF =
    // 4194303.75 becomes 0x400000. Depth outside 0 to 1 is clamped. The result is the depth value
    // alone, without stencil bits.
    const Case cases[] = {{D3DFMT_D16, 1.0f, 0xFFFFu},     {D3DFMT_D16, 0.5f, 0x8000u},
                          {D3DFMT_D24S8, 1.0f, 0xFFFFFFu}, {D3DFMT_D24X8, 0.25f, 0x400000u},
                          {D3DFMT_D15S1, 1.0f, 0x7FFFu},   {D3DFMT_D32, 1.0f, 0xFFFFFFFFu},
                          {D3DFMT_D24S8, -3.0f, 0u},       {D3DFMT_D24S8, 7.0f, 0xFFFFFFu}};
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDepth(c.format, c.z), c.encoded) << c.format << " " << c.z;
        // The coarsest format here, D15S1, has steps of about 3e-5, so the tolerance covers
        // rounding but not a wrong scale.
        EXPECT_NEAR(DecodeDepth(c.format, c.encoded), c.z < 0 ? 0.0f : (c.z > 1 ? 1.0f : c.z), 1e-4f);
    }
    EXPECT_TRUE(IsDepthFormat(D3DFMT_D24S8));
    EXPECT_FALSE(IsDepthFormat(D3DFMT_A8R8G8B8));
    EXPECT_FALSE(IsTextureFormatSupported(D3DFMT_D16));
    EXPECT_TRUE(IsTextureFormatSupported(D3DFMT_DXT3));
}

TEST(SoftRasterPng, SavedFrameReadsBack) {
    varnok::test::TempDir dir;
    Frame f(3, 2);
    // Alphas of 0x80, 0x40 and 0 make dropped alpha visible. The blue under alpha 0 must survive
    // too, so colours may not be multiplied by alpha.
    f.color = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF102030u, 0xFFFFFFFFu, 0x40000000u};
    RasterSurface surface = f.Targets(false).color;
    for (bool alpha : {false, true}) {
        std::string path = (dir.path() / (alpha ? "frame_rgba.png" : "frame.png")).string();
        std::string error;
        ASSERT_TRUE(SaveSurfacePng(path, surface, alpha, &error)) << error;

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        // This must come before the format is overwritten: until then it describes the channels in
        // the file, afterwards the layout asked for.
        EXPECT_EQ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0, alpha);
        image.format = PNG_FORMAT_BGRA;  // matches 0xAARRGGBB in little-endian memory
        std::vector<std::uint32_t> back(6);
        // A row stride of 0 means packed rows, so 3 x 2 pixels fill the six words. A file without
        // alpha is given 0xFF.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
        for (int i = 0; i < 6; ++i) {
            std::uint32_t want = alpha ? f.color[i] : (f.color[i] | 0xFF000000u);
            EXPECT_EQ(back[i], want) << i;
        }
    }
    // A 16-bit frame is widened on the way out.
    std::vector<std::uint8_t> rgb565 = {0x00, 0xF8};
    std::string path565 = (dir.path() / "r5g6b5.png").string();
    ASSERT_TRUE(SaveSurfacePng(path565, Surface(rgb565, D3DFMT_R5G6B5), false));
}

TEST(SoftRasterPng, FailureLeavesAnEarlierFileAlone) {
    varnok::test::TempDir dir;
    std::string path = (dir.path() / "keep.png").string();
    Frame f(2, 2);
    f.Fill(0xFF00FF00u);
    ASSERT_TRUE(SaveSurfacePng(path, f.Targets(false).color));
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> before(4096);
    // Cut to the bytes really read, so that the comparison at the end covers the length as well.
    before.resize(std::fread(before.data(), 1, before.size(), in));
    std::fclose(in);

    RasterSurface bad = f.Targets(false).color;
    // Two pixels of 4 bytes need 8. The save below aims at the good file's own path, so a writer
    // that opened its target before checking the surface would destroy it.
    bad.pitch = 4;  // shorter than a row
    std::string error;
    EXPECT_FALSE(SaveSurfacePng(path, bad, false, &error));
    EXPECT_FALSE(error.empty());
    // Here the surface is good and the folder is missing; the error argument may be left out.
    EXPECT_FALSE(SaveSurfacePng((dir.path() / "missing" / "x.png").string(), f.Targets(false).color));
    in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> after(4096);
    after.resize(std::fread(after.data(), 1, after.size(), in));
    std::fclose(in);
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace varnok::platform::raster
