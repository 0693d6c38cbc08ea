#include "engine3d/core/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/world/file_device.h"
#include "engine3d/world/file_system.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/engine3d/core/test_file_system.h"
#include "tests/support/temp_dir.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendHeader;
using testing::Bytes;
using testing::EngineSession;
using testing::MemoryReader;
using testing::TakeError;

// Counts images in the module itself, so one lost inside a failing call is noticed too.
int LiveImages() {
    return testing::UsedEntries(
        static_cast<ImageModuleBlock*>(EngineModuleBlock(g_imageModuleOffset))->imageFreeList);
}

EngineImage* MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth) {
    EngineImage* image = ImageCreate(width, height, depth);
    // An image without its pixel buffer is destroyed here, so callers get either a usable image or
    // null with nothing to release.
    if (image && !ImageAllocatePixelBuffer(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.Start());
        TakeError();
    }
    EngineSession session_;
};

TEST_F(ImageTest, StrideRoundsRowsUpToFourBytes) {
    struct Case {
        std::int32_t width, depth, stride;
    };
    // A 4-bit image still spends a whole byte on each pixel: five pixels take 5 bytes and round up
    // to 8, where packed nibbles would take 3 and round up to 4. A width of zero is allowed and
    // gives a stride of 0.
    const Case cases[] = {{3, 8, 4}, {3, 32, 12}, {3, 4, 4}, {5, 4, 8}, {1, 32, 4}, {0, 8, 0}};
    for (const Case& c : cases) {
        EngineImage* image = MakeImage(c.width, 1, c.depth);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->stride, c.stride) << c.width << " x " << c.depth;
        EXPECT_EQ(image->palette != nullptr, c.depth != 32);
        ImageDestroy(image);
    }
    EXPECT_EQ(LiveImages(), 0);
}

TEST_F(ImageTest, CopyFollowsTheDepthTable) {
    EngineImage* eight = MakeImage(2, 1, 8);
    EngineImage* four = MakeImage(2, 1, 4);
    EngineImage* wide = MakeImage(2, 1, 32);
    EngineImage* other = MakeImage(3, 1, 32);
    ASSERT_TRUE(eight && four && wide && other);
    std::memset(eight->palette, 0, 1024);
    const std::uint8_t entry7[4] = {10, 20, 30, 40};
    std::memcpy(eight->palette + 4 * 7, entry7, 4);
    eight->pixels[0] = 7;
    eight->pixels[1] = 0;
    eight->flags |= kImageGammaCorrected;
    // Going from 8 to 32 bits looks each index up in the palette, alpha included: index 7 becomes
    // 10, 20, 30, 40. The gamma flag travels with the pixels.
    ASSERT_EQ(ImageCopy(wide, eight), wide);
    EXPECT_EQ(std::vector<std::uint8_t>(wide->pixels, wide->pixels + 8),
              (std::vector<std::uint8_t>{10, 20, 30, 40, 0, 0, 0, 0}));
    EXPECT_TRUE(wide->flags & kImageGammaCorrected);

    // A corrupt 4-bit pixel (0x17) only ever reaches the 16 entries.
    std::memcpy(four->palette + 4 * 7, entry7, 4);
    // Only the low nibble counts, so 0x17 is read as 7, both when it is looked up in the palette
    // and when it is copied as an index to 8 bits.
    four->pixels[0] = 0x17;
    ASSERT_EQ(ImageCopy(wide, four), wide);
    EXPECT_EQ(wide->pixels[0], 10);
    ASSERT_EQ(ImageCopy(eight, four), eight);
    EXPECT_EQ(eight->pixels[0], 7);

    // A palettised target cannot take 32-bit pixels, because copying does not build a palette.
    EXPECT_EQ(ImageCopy(eight, wide), nullptr);
    EXPECT_EQ(TakeError().code, kErrImageFormat);
    // Sizes have to match exactly; copying does not crop or scale.
    EXPECT_EQ(ImageCopy(other, wide), nullptr);
    EXPECT_EQ(TakeError().code, kErrImageSizeMismatch);
    for (EngineImage* image : {eight, four, wide, other}) ImageDestroy(image);
}

TEST_F(ImageTest, MaskTurnsAPalettisedImageIntoRgbaWithTheMaskAlpha) {
    EngineImage* image = MakeImage(2, 1, 8);
    EngineImage* mask = MakeImage(2, 1, 32);
    ASSERT_TRUE(image && mask);
    std::memset(image->palette, 0, 1024);
    image->palette[4 * 1 + 0] = 200;
    image->pixels[0] = 1;
    image->pixels[1] = 0;
    const std::uint8_t maskPixels[8] = {9, 50, 3, 0, 0, 0, 0, 255};
    std::memcpy(mask->pixels, maskPixels, 8);
    // The first pixel's alpha becomes max(9, 50, 3) = 50. The second one's 255 is overwritten by
    // 0, since the old alpha does not take part.
    ImageMakeMask(mask);  // alpha = max(R, G, B)
    EXPECT_EQ(mask->pixels[3], 50);
    EXPECT_EQ(mask->pixels[7], 0);
    // The conversion happens in place: the same image comes back with 32-bit pixels and no
    // palette. Its colours come from the old palette, 200 for index 1, and its alpha from the
    // mask.
    ASSERT_EQ(ImageApplyMask(image, mask), image);
    EXPECT_EQ(image->depth, 32);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 8),
              (std::vector<std::uint8_t>{200, 0, 0, 50, 0, 0, 0, 0}));

    EngineImage* small = MakeImage(1, 1, 32);
    EXPECT_EQ(ImageApplyMask(image, small), nullptr);
    EXPECT_EQ(TakeError().code, kErrImageSizeMismatch);
    for (EngineImage* i : {image, mask, small}) ImageDestroy(i);
}

TEST_F(ImageTest, GammaTableAndCorrection) {
    EngineImage* image = MakeImage(1, 1, 32);
    ASSERT_NE(image, nullptr);
    const std::uint8_t pixel[4] = {128, 64, 1, 77};
    std::memcpy(image->pixels, pixel, 4);
    // With gamma 1.0 the pixels stay as they are, but the image is still marked as corrected.
    ASSERT_EQ(ImageApplyGammaCorrection(image), image);  // gamma 1.0 from the device block
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 4),
              (std::vector<std::uint8_t>{128, 64, 1, 77}));
    EXPECT_TRUE(image->flags & kImageGammaCorrected);

    ImageSetGamma(2.2f);
    // The mark does not stop a second correction, so a caller who must not correct twice has to
    // test the flag.
    ASSERT_EQ(ImageApplyGammaCorrection(image), image);
    // (int)(255 x (i / 255)^(1 / 2.2) + 0.5), worked out by hand; alpha untouched.
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 4),
              (std::vector<std::uint8_t>{186, 136, 21, 77}));

    // A depth of 16 can be created but not corrected, and the depth is refused before the missing
    // pixel buffer matters.
    EngineImage* odd = ImageCreate(1, 1, 16);
    EXPECT_EQ(ImageApplyGammaCorrection(odd), nullptr);
    EXPECT_EQ(TakeError().code, kErrImageDepth);
    // Here the depth is fine and the missing pixel buffer is the reason for the refusal.
    EngineImage* bare = ImageCreate(1, 1, 8);
    EXPECT_EQ(ImageApplyGammaCorrection(bare), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
    for (EngineImage* i : {image, odd, bare}) ImageDestroy(i);
}

// ---- search path and format registry ----

std::vector<std::string> g_candidates;
std::int32_t Record(char* candidate, void*) {
    g_candidates.emplace_back(candidate);
    // Anything but 0 keeps the walk going, so all candidates are collected.
    return 1;
}

TEST_F(ImageTest, PathCandidates) {
    // Long enough to show that a candidate is not cut to a 256-character buffer.
    const std::string longPrefix(300, 'p');
    struct Case {
        std::string path;
        const char* name;
        std::vector<std::string> candidates;
    };
    // A prefix is joined to the name as it stands, with no separator added, so "tex" gives
    // "texa.png". A semicolon at the end leaves an empty last prefix, which yields the bare name.
    // Names that start with a drive, a backslash or a slash bypass the search path.
    const Case cases[] = {
        {"tex\\;mod\\", "a.png", {"tex\\a.png", "mod\\a.png"}},
        {"tex\\;mod\\", "c:\\art\\a.png", {"c:\\art\\a.png"}},
        {"tex\\;mod\\", "\\art\\a.png", {"\\art\\a.png"}},
        {"tex\\;mod\\", "/art/a.png", {"/art/a.png"}},
        {"", "a.png", {"a.png"}},
        {"tex;", "a.png", {"texa.png", "a.png"}},
        {longPrefix + "\\", "a.png", {longPrefix + "\\a.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " + " + c.name);
        ASSERT_NE(ImageSetSearchPath(c.path.c_str()), nullptr);
        EXPECT_EQ(std::string(ImageGetSearchPath()), c.path);
        g_candidates.clear();
        EXPECT_EQ(ImageForEachPathCandidate(c.name, 5, Record, nullptr), 1);
        EXPECT_EQ(g_candidates, c.candidates);
    }
    // A callback answering 0 ends the walk.
    ImageSetSearchPath("a\\;b\\");
    int calls = 0;
    // The comma expression counts the call and then answers 0, so the second prefix must not be
    // tried.
    ImageForEachPathCandidate(
        "x", 0, [](char*, void* data) { return ++*static_cast<int*>(data), 0; }, &calls);
    EXPECT_EQ(calls, 1);
}

std::vector<std::string> g_readNames;
EngineImage* ReadSquare(const char* name) {
    g_readNames.emplace_back(name);
    // The first digit in the name gives the size.
    std::int32_t size = 1;
    // Taking the size from the name lets a test ask for mismatched images: "big2" gives 2 x 2, and
    // a name without a digit gives 1 x 1.
    for (const char* p = name; *p; ++p) {
        if (*p >= '1' && *p <= '9') {
            size = *p - '0';
            break;
        }
    }
    EngineImage* image = MakeImage(size, size, 32);
    // Colour and alpha bytes all get 0x40, a value the masked read can recognise later.
    if (image) std::memset(image->pixels, 0x40, static_cast<std::size_t>(image->stride) * size);
    return image;
}
int g_writes = 0;
EngineImage* CountWrite(EngineImage* image, const char*) {
    // Returning the image is how a writer reports success to ImageWrite.
    return ++g_writes, image;
}

int FormatCount() {
    auto* block = static_cast<ImageModuleBlock*>(EngineModuleBlock(g_imageModuleOffset));
    int count = 0;
    for (ImageFormat* f = block->firstFormat; f; f = f->next) ++count;
    return count;
}

TEST_F(ImageTest, RegistryKeysByExtensionAndUpdatesOnlyGivenCallbacks) {
    ASSERT_EQ(ImageRegisterFormat("png", ReadSquare, nullptr), 1);
    // "PNG" finds the entry made for "png". A null callback leaves the earlier one in place, so
    // the entry now has both a reader and a writer.
    ASSERT_EQ(ImageRegisterFormat("PNG", nullptr, CountWrite), 1);
    ASSERT_EQ(ImageRegisterFormat("bmp", ReadSquare, nullptr), 1);
    EXPECT_EQ(FormatCount(), 2);
    g_writes = 0;
    EngineImage* image = MakeImage(1, 1, 32);
    // An extension matches when it is wholly lower case or wholly upper case.
    EXPECT_EQ(ImageWrite(image, "out.png"), image);
    EXPECT_EQ(ImageWrite(image, "OUT.PNG"), image);
    EXPECT_EQ(ImageWrite(image, "out.Png"), nullptr);  // mixed case is no key
    EXPECT_EQ(ImageWrite(image, "out.bmp"), nullptr);  // no writer
    EXPECT_EQ(ImageWrite(image, "out"), nullptr);
    EXPECT_EQ(g_writes, 2);
    ImageDestroy(image);
}

class ImageFileTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        ASSERT_TRUE(testing::MountTestFolder(dir_.path().string()));
        // The contents do not matter, because ReadSquare never opens a file; the files only have
        // to exist.
        dir_.write("mod/wall.png", "x");
        dir_.write("mod/big2.png", "x");
        dir_.write("mod/mask.png", "x");
        dir_.write("mod/sign.bmp", "x");
        ImageRegisterFormat("png", ReadSquare, nullptr);
        ImageRegisterFormat("bmp", ReadSquare, nullptr);
        ImageSetSearchPath("tex\\;mod\\");
        // The list of names is global and would otherwise carry over from an earlier test.
        g_readNames.clear();
    }
    // Runs before the members are destroyed, so the file system is closed while the folder and the
    // engine session still exist.
    void TearDown() override { CloseFileSystemManager(); }
    test::TempDir dir_;
};

TEST_F(ImageFileTest, ReadTriesThePrefixesInOrderAndOnlyExistingFiles) {
    EngineImage* image = ImageRead("wall.png");
    ASSERT_NE(image, nullptr);
    // tex\wall.png comes first in the search but does not exist, so the reader is never called
    // with it.
    EXPECT_EQ(g_readNames, std::vector<std::string>{"mod\\wall.png"});
    ImageDestroy(image);
    EXPECT_EQ(ImageRead("wall.Png"), nullptr);
    EXPECT_EQ(ImageRead("wall"), nullptr);
    EXPECT_EQ(ImageRead("missing.png"), nullptr);
    EXPECT_EQ(ImageRead("dir.png\\wall"), nullptr);  // the dot is in a folder name
    // Still the one name from the successful read: none of the four failures got as far as the
    // reader.
    EXPECT_EQ(g_readNames.size(), 1u);
}

TEST_F(ImageFileTest, FindFileExtensionNamesTheRegisteredExtension) {
    // The name has no extension, so the registered ones are tried along the search path. Only
    // sign.bmp exists, and the result includes the dot.
    const char* found = ImageFindFileExtension("sign");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, ".bmp");
    EXPECT_EQ(ImageFindFileExtension("nothing"), nullptr);
}

TEST_F(ImageFileTest, MaskedReadAppliesTheMaskOrDestroysBoth) {
    EngineImage* image = ImageReadMasked("wall.png", "mask.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[3], 0x40);  // alpha from the mask's largest colour
    ImageDestroy(image);
    // The first of these reads both images and fails on their sizes; the second finds no mask.
    // Either way, whatever was already read must be destroyed, as the count below confirms.
    EXPECT_EQ(ImageReadMasked("wall.png", "big2.png"), nullptr);  // 1 x 1 against 2 x 2
    EXPECT_EQ(ImageReadMasked("wall.png", "none.png"), nullptr);
    EXPECT_EQ(LiveImages(), 0);
    image = ImageReadMasked("wall.png", "");
    ASSERT_NE(image, nullptr);
    ImageDestroy(image);
}

// ---- image chunks in streams ----

Bytes ImageStruct(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t stride,
                  std::uint32_t dataBytes, std::uint32_t claimedLength = 0) {
    Bytes bytes;
    // A claimedLength other than 0 replaces the true length, which lets a test write a header that
    // contradicts its data.
    AppendHeader(bytes, kChunkStruct, claimedLength ? claimedLength : 16 + dataBytes);
    Append32(bytes, static_cast<std::uint32_t>(width));
    Append32(bytes, static_cast<std::uint32_t>(height));
    Append32(bytes, static_cast<std::uint32_t>(depth));
    Append32(bytes, static_cast<std::uint32_t>(stride));
    for (std::uint32_t i = 0; i < dataBytes; ++i) {
        // Each byte holds its own offset modulo 256, so a test can tell from a value where in the
        // data it was read.
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

TEST_F(ImageTest, StreamRowsAtAnyStoredStride) {
    struct Case {
        std::int32_t storedStride;
        std::vector<std::uint8_t> rows;  // the image's two rows of 4 bytes
    };
    // Rows of a 3 x 2 8-bit image (stride 4); the stored bytes count 0, 1, 2 ...
    const Case cases[] = {
        {4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {3, {0, 1, 2, 0, 3, 4, 5, 0}},
        {6, {0, 1, 2, 3, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedStride);
        const std::uint32_t rowBytes = static_cast<std::uint32_t>(c.storedStride) * 2;
        // The 1024 extra bytes are the palette of an 8-bit image.
        const Bytes bytes = ImageStruct(3, 2, 8, c.storedStride, rowBytes + 1024);
        MemoryReader reader(bytes);
        EngineImage* image = ImageStreamRead(reader.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 8), c.rows);
        // For a stored stride of 6 the rows take 12 bytes, so the first palette byte must be 12.
        // Reading the rows at the image's own stride would leave the stream at the wrong place.
        EXPECT_EQ(image->palette[0], static_cast<std::uint8_t>(rowBytes));  // the palette follows the rows
        ImageDestroy(image);
    }
}

TEST_F(ImageTest, BadImageStructsAreRefusedBeforeAnyAllocation) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t error;
    };
    // Each size is tested on its own and then against the chunk. A stride of 0 makes the row data
    // look empty, so the number of pixels needs a limit of its own. Three rows of 0x7FFFFFFF bytes
    // overflow 32 bits, and four rows of 16 need 64 bytes where only 60 are present. In the last
    // row the claimed 24 bytes do fit the 16-byte header and two rows of 4, so the error comes
    // only when the data runs out.
    const Case cases[] = {
        {"depth_16", ImageStruct(2, 2, 16, 4, 8), kErrRead},
        {"depth_0", ImageStruct(2, 2, 0, 4, 8), kErrRead},
        {"zero_width", ImageStruct(0, 2, 32, 0, 0), kErrRead},
        {"negative_height", ImageStruct(2, -2, 32, 8, 16), kErrRead},
        {"width_beyond_the_limit", ImageStruct(kImageMaxDimension + 1, 1, 32, 4, 16), kErrRead},
        {"too_many_pixels_behind_a_zero_stride", ImageStruct(kImageMaxDimension, 1025, 32, 0, 0), kErrRead},
        {"stride_times_height_overflows", ImageStruct(1, 3, 32, 0x7FFFFFFF, 16), kErrRead},
        {"negative_stride", ImageStruct(1, 1, 32, -4, 4), kErrRead},
        {"rows_beyond_the_chunk", ImageStruct(4, 4, 32, 16, 60), kErrRead},
        {"palette_beyond_the_chunk", ImageStruct(1, 1, 8, 4, 4 + 1000), kErrRead},
        {"header_beyond_the_chunk", ImageStruct(1, 1, 32, 4, 4, 12), kErrRead},
        {"chunk_longer_than_the_data", ImageStruct(1, 2, 32, 4, 4, 24), kCoreErrEndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(c.bytes);
        EXPECT_EQ(ImageStreamRead(reader.get()), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        // Also holds for the last row, where the sizes are accepted and the failure comes while
        // reading.
        EXPECT_EQ(LiveImages(), 0);
    }
}

}  // namespace
}  // namespace varnok::engine
