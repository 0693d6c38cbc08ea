/*
 * Checks how BMP and PNG bytes become engine images, and how engine images are written back out as
 * PNG. Most reader tests build a file in memory, either field by field through the BMP struct or
 * with the PNG encoder helper, and hand it to a reader through a memory stream opened by the
 * fixture. They then compare single rows and palette entries with hand-worked values. Failure
 * tests expect a null image plus a pending engine error, which has to be taken before the next
 * case runs. The last two tests go through real files in a temporary directory, one by way of the
 * file system and image registry, the other through the PNG writer.
 */
#include "engine3d/world/image_readers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/file_device.h"
#include "engine3d/world/file_system.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/support/png_bytes.h"
#include "tests/support/temp_dir.h"

namespace varnok::engine {
namespace {

using testing::EngineSession;
using testing::TakeError;

// A BMP file: the 14-byte file header, an info header of `infoSize` bytes
// (12: core; 40 or more: the Windows layout, zero-filled past 40), the
// palette bytes as given and the pixel bytes, which start right after.
struct Bmp {
    std::uint32_t infoSize = 40;
    std::int32_t width = 1;
    // Signed on purpose: a negative value marks rows stored top to bottom, a positive one rows
    // stored bottom to top.
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    // Written as given and not derived from the palette bytes, so a test must keep the two in step
    // itself. Zero means the full palette for the depth, 256 entries at 8 bits.
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint8_t> palette = {};
    std::vector<std::uint8_t> pixels = {};

    // Nothing is validated or padded here: rows must already be filled up to 4 bytes by the test,
    // and inconsistent fields go out as they are, which the error cases depend on.
    std::vector<std::uint8_t> Bytes() const {
        ByteWriter w;
        w.bytes("BM", 2);
        // With a 124-byte info header and 8 palette bytes this gives 14 + 124 + 8 = 146, the file
        // position of the first pixel byte.
        const std::uint32_t offset = 14 + infoSize + static_cast<std::uint32_t>(palette.size());
        w.u32(offset + static_cast<std::uint32_t>(pixels.size()));
        w.u32(0);
        w.u32(offset);
        w.u32(infoSize);
        // The core header stores its sizes in 16 bits and has no room for compression or a colour
        // count, so those two fields are ignored here. The size field and these four values make
        // up its 12 bytes: 4 + 2 + 2 + 2 + 2.
        if (infoSize == 12) {
            w.i16(static_cast<std::int16_t>(width));
            w.i16(static_cast<std::int16_t>(height));
            w.u16(1);
            w.u16(bits);
        } else {
            w.i32(width);
            w.i32(height);
            w.u16(1);
            w.u16(bits);
            w.u32(compression);
            w.u32(0);
            w.u32(2835);
            w.u32(2835);
            w.u32(coloursUsed);
            w.u32(0);
            // Fields of later header versions, which the reader skips.
            for (std::uint32_t i = 40; i < infoSize; ++i) w.u8(0xEE);
        }
        w.bytes(palette.data(), palette.size());
        w.bytes(pixels.data(), pixels.size());
        return w.take();
    }
};

class ImageReaderTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on an engine that did
    // not start.
    void SetUp() override { ASSERT_TRUE(session_.Start()); }

    // Runs one reader over the bytes and closes the stream whether or not the reader succeeded. A
    // null result is passed on, and any error is left pending for the test to take. A returned
    // image belongs to the test, which must destroy it.
    EngineImage* Read(const std::vector<std::uint8_t>& bytes, EngineImage* (*reader)(EngineStream*)) {
        bytes_ = bytes;
        const EngineMemoryBlock block{bytes_.data(), static_cast<std::uint32_t>(bytes_.size())};
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
        EngineImage* image = reader(stream);
        StreamClose(stream, nullptr);
        return image;
    }
    EngineImage* ReadBmp(const Bmp& bmp) { return Read(bmp.Bytes(), ReadBmpImageFromStream); }

    // The length is in bytes, not pixels: a pixel takes four bytes at depth 32 but one at depths 4
    // and 8. Rows are found through the stride, with row 0 first in memory, and nothing checks the
    // range, so the image must be non-null and large enough.
    static std::vector<std::uint8_t> Row(const EngineImage* image, std::int32_t y, std::int32_t bytes) {
        const std::uint8_t* p = image->pixels + y * image->stride;
        return std::vector<std::uint8_t>(p, p + bytes);
    }
    // Entries are four bytes in the order red, green, blue, alpha, so entry 15 starts at byte 60.
    // The index is not checked.
    static std::vector<std::uint8_t> PaletteEntry(const EngineImage* image, std::int32_t i) {
        return std::vector<std::uint8_t>(image->palette + 4 * i, image->palette + 4 * i + 4);
    }

    EngineSession session_;
    // Backs the memory stream while a reader runs; each read replaces the contents.
    std::vector<std::uint8_t> bytes_;
};

using Bytes = std::vector<std::uint8_t>;

// Two pixels share a byte, high half first: 0x1F gives 1 and 15, 0x70 gives 7 and an unused half.
// Each comes out as a whole byte even though the image's depth is 4. Palette entry 15 is stored as
// 15, 16, 17, 0 and must turn opaque despite the zero.
TEST_F(ImageReaderTest, FourBitBmpWithSixteenColoursUsed) {
    Bmp bmp{.width = 3, .bits = 4, .coloursUsed = 16};
    for (std::uint8_t i = 0; i < 16; ++i)
        bmp.palette.insert(bmp.palette.end(), {i, std::uint8_t(i + 1), std::uint8_t(i + 2), 0});
    bmp.pixels = {0x1F, 0x70, 0, 0};
    EngineImage* image = ReadBmp(bmp);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(Row(image, 0, 3), (Bytes{1, 15, 7}));
    EXPECT_EQ(PaletteEntry(image, 15), (Bytes{17, 16, 15, 255}));  // blue, green, red reversed
    ImageDestroy(image);
}

TEST_F(ImageReaderTest, RunLengthRowEndsAtItsEscape) {
    // 03 05 00 00: three pixels of index 5, end of row; 00 01 ends the image.
    Bmp bmp{.width = 4, .height = 2, .bits = 8, .compression = 1, .coloursUsed = 6};
    bmp.palette.assign(6 * 4, 0);
    bmp.pixels = {3, 5, 0, 0, 0, 1};
    EngineImage* image = ReadBmp(bmp);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    EXPECT_EQ(Row(image, 1, 4), (Bytes{5, 5, 5, 0}));  // the bottom row
    // No data reaches this row before the end marker, so it must read as zeros and not as leftover
    // memory.
    EXPECT_EQ(Row(image, 0, 4), (Bytes{0, 0, 0, 0}));
    ImageDestroy(image);
}

struct PixelCase {
    const char* name;
    std::uint16_t bits;
    Bytes file;  // one pixel as stored, row padded to 4 bytes
    Bytes rgba;
};

// The 16-bit cases hold little-endian words. 0xF800 has all five red bits set, and 31 shifted left
// by 3 is 248; 0x07E0 has all six green bits set, and 63 shifted left by 2 is 252. The low bits
// stay zero, so full intensity is not 255. In the 32-bit case the stored fourth byte, 99, is
// dropped and alpha is 255.
TEST_F(ImageReaderTest, TrueColourPixelsBecomeRgba) {
    const PixelCase cases[] = {
        {"24_bit", 24, {10, 20, 30, 0}, {30, 20, 10, 255}},
        {"32_bit", 32, {10, 20, 30, 99}, {30, 20, 10, 255}},
        {"16_bit_red", 16, {0x00, 0xF8, 0, 0}, {248, 0, 0, 255}},
        {"16_bit_green", 16, {0xE0, 0x07, 0, 0}, {0, 252, 0, 255}},
        {"15_bit_red", 15, {0x00, 0x7C, 0, 0}, {248, 0, 0, 255}},
        {"15_bit_blue", 15, {0x1F, 0x00, 0, 0}, {0, 0, 248, 255}},
    };
    for (const PixelCase& c : cases) {
        EngineImage* image = ReadBmp(Bmp{.bits = c.bits, .pixels = c.file});
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->depth, 32) << c.name;
        EXPECT_EQ(Row(image, 0, 4), c.rgba) << c.name;
        ImageDestroy(image);
    }
}

// Found by fuzzing: 15-bit rows were sized at 15 bits a pixel although each
// pixel is stored in 16, so rows of 17 pixels were read 4 bytes short.
TEST_F(ImageReaderTest, FifteenBitRowsAreSixteenBitsAPixelWide) {
    // A row takes 17 * 2 = 34 bytes, padded to 36. At 15 bits a pixel it would be 255 bits, or 32
    // bytes, which loses the last pixel and shifts the second row. Hence the width of 17, two rows
    // of different colours, and a check on the last pixel.
    Bmp bmp{.width = 17, .height = 2, .bits = 15};
    for (int i = 0; i < 17; ++i) bmp.pixels.insert(bmp.pixels.end(), {0x00, 0x7C});  // red
    bmp.pixels.insert(bmp.pixels.end(), {0, 0});                                     // row padding
    for (int i = 0; i < 17; ++i) bmp.pixels.insert(bmp.pixels.end(), {0x1F, 0x00});  // blue
    bmp.pixels.insert(bmp.pixels.end(), {0, 0});
    EngineImage* image = ReadBmp(bmp);
    ASSERT_NE(image, nullptr);
    const auto last = [&](std::int32_t y) {
        const std::uint8_t* p = image->pixels + y * image->stride + 16 * 4;
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(last(1), (Bytes{248, 0, 0, 255}));
    EXPECT_EQ(last(0), (Bytes{0, 0, 248, 255}));
    ImageDestroy(image);
}

// Each row is one 24-bit pixel and a pad byte. Reading three bytes per row leaves out the alpha,
// and the reversed values come from the blue, green, red order in the file.
TEST_F(ImageReaderTest, BottomUpRowsAreStoredUpsideDown) {
    EngineImage* image = ReadBmp(Bmp{.height = 2, .pixels = {1, 2, 3, 0, 4, 5, 6, 0}});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Row(image, 1, 3), (Bytes{3, 2, 1}));  // the file's first row
    EXPECT_EQ(Row(image, 0, 3), (Bytes{6, 5, 4}));
    ImageDestroy(image);
}

TEST_F(ImageReaderTest, NegativeHeightReadsTopDown) {
    EngineImage* image = ReadBmp(Bmp{.height = -2, .pixels = {1, 2, 3, 0, 4, 5, 6, 0}});
    ASSERT_NE(image, nullptr);
    // The sign only selects the row order; the image reports the positive height.
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(Row(image, 0, 3), (Bytes{3, 2, 1}));
    EXPECT_EQ(Row(image, 1, 3), (Bytes{6, 5, 4}));
    ImageDestroy(image);
}

// The 84 bytes between the first 40 header bytes and the palette are 0xEE, so a reader that
// expected the palette right after byte 40 would return those as colours.
TEST_F(ImageReaderTest, LongerInfoHeaderIsSkippedBeforeThePalette) {
    Bmp bmp{.infoSize = 124, .width = 2, .bits = 8, .coloursUsed = 2};
    bmp.palette = {1, 2, 3, 0, 4, 5, 6, 0};
    bmp.pixels = {1, 0, 0, 0};
    EngineImage* image = ReadBmp(bmp);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Row(image, 0, 2), (Bytes{1, 0}));
    EXPECT_EQ(PaletteEntry(image, 1), (Bytes{6, 5, 4, 255}));
    EXPECT_EQ(PaletteEntry(image, 2), (Bytes{0, 0, 0, 255}));  // not in the file
    ImageDestroy(image);
}

// Bits are taken from the highest down: 0xA0 sets pixels 0 and 2, and 0x40 in the second byte sets
// pixel 9. Palette entries are three bytes here; stepping by four would pull the pixel byte 0xA0
// into entry 1 and spoil its white.
TEST_F(ImageReaderTest, CoreHeaderOneBitWithThreeBytePalette) {
    Bmp bmp{.infoSize = 12, .width = 10, .bits = 1};
    bmp.palette = {0, 0, 0, 255, 255, 255};
    bmp.pixels = {0xA0, 0x40, 0, 0};
    EngineImage* image = ReadBmp(bmp);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(Row(image, 0, 10), (Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(PaletteEntry(image, 1), (Bytes{255, 255, 255, 255}));
    ImageDestroy(image);
}

// The bottom row is listed first because the data fills the image from the bottom up.
struct RleCase {
    const char* name;
    Bytes data;
    Bytes bottom;  // image row 1
    Bytes top;     // image row 0
};

// Clipped bytes must still be consumed: the 5 and 6 left over from the six literals would
// otherwise be read as a new run. Likewise, an unskipped 0xEE pad would start a run of 1s and put
// 1 where 8 belongs. The last case has no end marker, so the reader has to stop once the image is
// full. Indices above the single palette entry are stored unchanged.
TEST_F(ImageReaderTest, RunLengthDataPastARowsEndIsClipped) {
    const RleCase cases[] = {
        // Ten copies into a row of four: four land, the next row starts clean.
        {"run_past_row_end", {10, 7, 0, 0, 1, 9, 0, 1}, {7, 7, 7, 7}, {9, 0, 0, 0}},
        // Six literal bytes (even: no pad) into a row of four.
        {"literal_past_row_end", {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1}, {1, 2, 3, 4}, {0, 0, 0, 0}},
        // Three literal bytes and their pad byte, then a run on the same row.
        {"odd_literal_with_pad", {0, 3, 1, 2, 3, 0xEE, 1, 8, 0, 1}, {1, 2, 3, 8}, {0, 0, 0, 0}},
        // More rows of data than the image has: the rest is not read.
        {"rows_past_image_end", {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}},
    };
    for (const RleCase& c : cases) {
        Bmp bmp{.width = 4, .height = 2, .bits = 8, .compression = 1, .coloursUsed = 1};
        bmp.palette.assign(4, 0);
        bmp.pixels = c.data;
        EngineImage* image = ReadBmp(bmp);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(Row(image, 1, 4), c.bottom) << c.name;
        EXPECT_EQ(Row(image, 0, 4), c.top) << c.name;
        ImageDestroy(image);
    }
}

struct BadBmp {
    const char* name;
    Bmp bmp;
    std::int32_t code;
};

// The exact code matters, because it separates a header that is refused from data that runs out.
// The oversized cases carry no pixel bytes, so getting a format error and not an end-of-stream
// error shows that the size is checked before rows are read.
TEST_F(ImageReaderTest, BadBmpsGiveNullAndTheirError) {
    // The most negative height has no positive 32-bit counterpart, so it cannot simply be negated.
    // The 16384 by 16384 case has ordinary sides but 268435456 pixels. The truncated palette
    // offers 100 bytes where a zero colour count at 8 bits calls for 1024, and the truncated
    // run-length data announces five literal bytes but holds one.
    std::vector<BadBmp> cases = {
        {"four_bit_run_length", Bmp{.bits = 4, .compression = 2, .palette = Bytes(64, 0)}, kErrImageFormat},
        {"bitfields_sixteen_bit", Bmp{.bits = 16, .compression = 3, .pixels = {0, 0, 0, 0}}, kErrImageFormat},
        {"two_bits_per_pixel", Bmp{.bits = 2}, kErrImageDepth},
        {"run_length_delta",
         Bmp{.bits = 8, .compression = 1, .palette = Bytes(1024, 0), .pixels = {0, 2, 1, 1}},
         kErrImageFormat},
        {"info_header_of_20_bytes", Bmp{.infoSize = 20}, kErrImageFormat},
        {"zero_width", Bmp{.width = 0}, kErrImageFormat},
        {"huge_height", Bmp{.height = 0x7FFFFFFF}, kErrImageFormat},
        {"most_negative_height", Bmp{.height = static_cast<std::int32_t>(0x80000000u)}, kErrImageFormat},
        {"too_many_pixels", Bmp{.width = 16384, .height = 16384}, kErrImageFormat},
        {"truncated_rows", Bmp{.height = 2, .pixels = {1, 2, 3, 0}}, kCoreErrEndOfStream},
        {"truncated_palette", Bmp{.bits = 8, .palette = Bytes(100, 0)}, kCoreErrEndOfStream},
        {"truncated_run_length",
         Bmp{.bits = 8, .compression = 1, .palette = Bytes(1024, 0), .pixels = {0, 5, 1}},
         kCoreErrEndOfStream},
    };
    for (const BadBmp& c : cases) {
        // Drops any error still pending, so that one case cannot pass on the error of another.
        TakeError();
        EXPECT_EQ(ReadBmp(c.bmp), nullptr) << c.name;
        EXPECT_EQ(TakeError().code, c.code) << c.name;
    }
    Bytes notBmp = Bmp{}.Bytes();
    notBmp[0] = 'X';
    EXPECT_EQ(Read(notBmp, ReadBmpImageFromStream), nullptr);
    EXPECT_EQ(TakeError().code, kErrImageFormat);
    // The signature is right but the data ends inside the file header; only the null result is
    // checked.
    EXPECT_EQ(Read(Bytes{'B', 'M', 0}, ReadBmpImageFromStream), nullptr);
}

using test::EncodePng;
using test::PngLayout;

TEST_F(ImageReaderTest, RgbPngGetsOpaqueAlpha) {
    // The layout values are width, height, bits per channel, colour type, interlacing, palette,
    // palette alphas and the packed rows, which have no padding between them.
    EngineImage* image = Read(EncodePng({2, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {1, 2, 3, 4, 5, 6}}),
                              ReadPngImageFromStream);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 32);
    EXPECT_EQ(Row(image, 0, 8), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    ImageDestroy(image);
}

// 0x14 is 00 01 01 00 and 0x40 begins with 01. The file gives one alpha value for two colours, so
// entry 0 gets 128 and entry 1 defaults to 255. Entry 3 is a grey equal to its own index, whereas
// the BMP reader leaves such an entry black.
TEST_F(ImageReaderTest, TwoBitPalettePngGivesOneIndexPerPixel) {
    // Indices 0, 1, 1, 0, 1 packed two bits each, most significant first.
    PngLayout layout{5,     1,           2, PNG_COLOR_TYPE_PALETTE, false, {{10, 20, 30}, {40, 50, 60}},
                     {128}, {0x14, 0x40}};
    EngineImage* image = Read(EncodePng(layout), ReadPngImageFromStream);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(Row(image, 0, 5), (Bytes{0, 1, 1, 0, 1}));
    EXPECT_EQ(PaletteEntry(image, 0), (Bytes{10, 20, 30, 128}));
    EXPECT_EQ(PaletteEntry(image, 1), (Bytes{40, 50, 60, 255}));
    EXPECT_EQ(PaletteEntry(image, 3), (Bytes{3, 3, 3, 255}));  // beyond the file's palette
    ImageDestroy(image);
}

// Grey of 4 bits is scaled by 17, so 0xF1 gives 255 and 17, kept as one byte per pixel. Grey with
// alpha at 16 bits keeps only the high bytes, 0x80 and 0x40, and repeats the grey in all three
// colours. The interlaced picture must come back with its passes merged into plain rows.
TEST_F(ImageReaderTest, PngColourTypesGiveTheirDepths) {
    struct Case {
        const char* name;
        PngLayout layout;
        std::int32_t depth;
        Bytes firstRow;
    };
    const Case cases[] = {
        {"grey_4_bit_expands", {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {}, {}, {0xF1}}, 8, {255, 17}},
        {"grey_alpha_16_bit_strips",
         {1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, {}, {}, {0x80, 0x00, 0x40, 0x00}},
         32,
         {0x80, 0x80, 0x80, 0x40}},
        {"rgba_interlaced",
         {3, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, {}, {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                            25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
         32,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"palette_8_bit", {1, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{1, 2, 3}}, {}, {0}}, 8, {0}},
    };
    for (const Case& c : cases) {
        EngineImage* image = Read(EncodePng(c.layout), ReadPngImageFromStream);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->depth, c.depth) << c.name;
        EXPECT_EQ(Row(image, 0, static_cast<std::int32_t>(c.firstRow.size())), c.firstRow) << c.name;
        ImageDestroy(image);
    }
}

TEST_F(ImageReaderTest, BrokenPngsGiveNullAndLeakNothing) {
    const Bytes good = EncodePng({2, 2, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, Bytes(12, 7)});
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0xFF;  // inside the compressed data: a CRC or inflate error
    // One failed read first, so free lists the engine trims or grows on first
    // use do not count; every later failure must give back all it took.
    Read(truncated, ReadPngImageFromStream);
    // Compared with the count after the loop, so a block that any failed read kept would show up
    // as a difference.
    const std::size_t liveBefore = testing::CountingMemory::live.size();
    for (const Bytes& bytes : {truncated, corrupt, Bytes{}, Bytes{0x89, 'P', 'N', 'G'}}) {
        TakeError();
        EXPECT_EQ(Read(bytes, ReadPngImageFromStream), nullptr);
        // Any error will do, since the four inputs break at different points.
        EXPECT_NE(TakeError().code, kErrNone);
    }
    EXPECT_EQ(testing::CountingMemory::live.size(), liveBefore);
    EXPECT_EQ(ReadPngImage(nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
}

// The order of the setup matters: the manager is opened first, then the device is registered and
// made the default, and the readers are registered before the first image is requested by name.
TEST_F(ImageReaderTest, RegisteredReadersServeTheImageRegistryThroughTheFileSystem) {
    test::TempDir dir;
    const Bytes bmp = Bmp{.pixels = {1, 2, 3, 0}}.Bytes();
    const Bytes png = EncodePng({1, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {9, 8, 7}});
    dir.write("pics/a.bmp", std::string(bmp.begin(), bmp.end()));
    dir.write("pics/b.png", std::string(png.begin(), png.end()));
    OpenFileSystemManager(0);
    const std::string root = dir.path().string() + "\\";
    EngineFileSystem* device = CreateWin32FileSystem(5, root.c_str(), "fs");
    ASSERT_NE(device, nullptr);
    RegisterFileSystem(device);
    SetDefaultFileSystem(device);
    ASSERT_EQ(RegisterImageReaders(), 1);
    ImageSetSearchPath("pics\\");
    // The search path goes in front of the name, so this opens pics\a.bmp below the device's root.
    EngineImage* a = ImageRead("a.bmp");
    EngineImage* b = ImageRead("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Row(a, 0, 4), (Bytes{3, 2, 1, 255}));
    EXPECT_EQ(Row(b, 0, 4), (Bytes{9, 8, 7, 255}));
    ImageDestroy(a);
    ImageDestroy(b);
    // The directory is spelled out here because this call bypasses the registry and its search
    // path.
    EXPECT_EQ(ReadBmpImage("pics\\missing.bmp"), nullptr);
    CloseFileSystemManager();
}

// The PNG writer: the bytes of an RGBA picture come back as written; a
// palettised picture comes back through its palette; what cannot be written
// gives null and leaves no file.
TEST_F(ImageReaderTest, ThePngWriterWritesRgbaAndPalettedImagesAndRefusesWhatItCannotWrite) {
    test::TempDir dir;
    // Decodes with libpng directly and not with the engine's reader, so matching mistakes in
    // reader and writer cannot cancel out. A failure returns an empty vector, which never equals
    // the expected pixels.
    const auto readBack = [](const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        std::vector<std::uint8_t> rgba;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return rgba;
        // Must be set before the size is computed, because the size macro depends on the format: 2
        // * 2 pixels of 4 bytes give 16. It also makes libpng resolve palette indices into
        // colours.
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
        return rgba;
    };
    // The alphas are 255, 128, 0 and 40. The fully transparent pixel must keep its blue, which
    // shows that colours are not multiplied by alpha.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    EngineImage* rgba = ImageCreate(2, 2, 32);
    ASSERT_NE(ImageAllocatePixelBuffer(rgba), nullptr);
    // Copied row by row because the stride may be larger than the 8 bytes of pixels in a row.
    for (std::int32_t y = 0; y < 2; ++y)
        std::copy_n(pixels.begin() + 8 * y, 8, rgba->pixels + static_cast<std::size_t>(y) * rgba->stride);
    const std::string rgbaPath = (dir.path() / "rgba.png").string();
    EXPECT_EQ(WritePngImage(rgba, rgbaPath.c_str()), rgba);
    EXPECT_EQ(readBack(rgbaPath), pixels);

    EngineImage* indexed = ImageCreate(2, 1, 8);
    ASSERT_NE(ImageAllocatePixelBuffer(indexed), nullptr);
    // The indices run opposite to the palette order, so the colours come back swapped, second
    // entry first. Writing the palette straight out as pixels would fail.
    indexed->pixels[0] = 1;
    indexed->pixels[1] = 0;
    const Bytes palette = {1, 2, 3, 255, 200, 100, 50, 255};
    std::copy(palette.begin(), palette.end(), indexed->palette);
    const std::string indexedPath = (dir.path() / "indexed.png").string();
    EXPECT_EQ(WritePngImage(indexed, indexedPath.c_str()), indexed);
    EXPECT_EQ(readBack(indexedPath), (Bytes{200, 100, 50, 255, 1, 2, 3, 255}));

    // The parent directory does not exist, so the file cannot be created.
    const std::string nowhere = (dir.path() / "missing" / "x.png").string();
    EXPECT_EQ(WritePngImage(rgba, nowhere.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Never given a pixel buffer, so there is nothing to write; the refusal must not leave an
    // empty file behind.
    EngineImage* bare = ImageCreate(2, 2, 32);
    const std::string barePath = (dir.path() / "bare.png").string();
    EXPECT_EQ(WritePngImage(bare, barePath.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(barePath));
    // Registered for "png": the registry's writer finds it.
    ASSERT_EQ(RegisterImageReaders(), 1);
    const std::string viaRegistry = (dir.path() / "registry.png").string();
    EXPECT_EQ(ImageWrite(rgba, viaRegistry.c_str()), rgba);
    EXPECT_EQ(readBack(viaRegistry), pixels);
    for (EngineImage* image : {rgba, indexed, bare}) ImageDestroy(image);
}

}  // namespace
}  // namespace varnok::engine
