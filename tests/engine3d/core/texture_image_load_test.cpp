// Loading textures from image files on the Direct3D 9 driver: level files
// "Tm1".."Tmf", levels the device or the software generator makes, masks,
// and what a missing file leaves behind.
#include "engine3d/core/texture_image_load.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/d3d9_driver_fixture.h"
#include "tests/engine3d/core/test_file_system.h"
#include "tests/support/temp_dir.h"

namespace varnok::engine {
namespace {

using testing::TakeError;

// Both buffers are rewritten in place, and a level outside 1 to 15 leaves them as they came. Level
// 10 gives the digit a, so T becomes Tma, while an empty mask stays empty and gets no suffix of
// its own.
TEST(TextureMipLevelNames, AppendMAndTheLevelsHexDigitForLevels1To15) {
    struct Case {
        std::uint8_t level;
        const char* mask;
        const char* name;
        const char* maskAfter;
    };
    const Case cases[] = {
        {0, "K", "T", "K"},      {1, "K", "Tm1", "Km1"}, {10, "", "Tma", ""},
        {15, "K", "Tmf", "Kmf"}, {16, "K", "T", "K"},    {255, "", "T", ""},
    };
    for (const Case& c : cases) {
        char name[kTextureFileNameBytes] = "T";
        char mask[kTextureFileNameBytes] = {};
        std::strcpy(mask, c.mask);
        TextureMipLevelName(name, mask, c.level, 0x8004);
        EXPECT_STREQ(name, c.name) << int(c.level);
        EXPECT_STREQ(mask, c.maskAfter) << int(c.level);
    }
}

// What the test image reader makes of each file name (after its folder).
struct StoredPicture {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t rgba[4];
};
// Keyed by file name without folder. The reader is registered as a plain function and cannot see
// the fixture, so the two meet in this global, which SetUp empties.
std::map<std::string, StoredPicture> g_pictures;
// Holds the names in the order asked for, found or not, because the reader notes a name before
// looking it up.
std::vector<std::string> g_reads;

EngineImage* ReadPicture(const char* path) {
    std::string name = path;
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    g_reads.push_back(name);
    auto found = g_pictures.find(name);
    if (found == g_pictures.end()) return nullptr;
    const StoredPicture& p = found->second;
    EngineImage* image = ImageCreate(p.width, p.height, 32);
    if (!image || !ImageAllocatePixelBuffer(image)) return nullptr;
    // Fills the pixels as one packed run, which relies on a 32-bit row taking exactly width * 4
    // bytes.
    for (std::int32_t i = 0; i < p.width * p.height; ++i) std::memcpy(image->pixels + i * 4, p.rgba, 4);
    return image;
}

class TextureImageLoadTest : public testing::D3D9DriverTest {
protected:
    void SetUp() override {
        D3D9DriverTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(testing::MountTestFolder(dir_.path().string()));
        ImageRegisterFormat("tst", ReadPicture, nullptr);
        ImageSetSearchPath("tex\\");
        g_pictures.clear();
        g_reads.clear();
        TakeError();
    }
    void TearDown() override {
        CloseFileSystemManager();
        D3D9DriverTest::TearDown();
    }
    // The file on disk holds one placeholder byte and is there to be found by the search; size and
    // colour come from g_pictures. The colour is packed with red on top, so 0xFF000080 is stored
    // as 255, 0, 0, 128: red at half alpha.
    void Picture(const std::string& file, std::int32_t w, std::int32_t h, std::uint32_t rgba) {
        dir_.write("tex/" + file, "x");
        g_pictures[file] = {w,
                            h,
                            {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8),
                             std::uint8_t(rgba)}};
    }
    // The A8R8G8B8 pixel (0, 0) of a raster level.
    static std::uint32_t FirstPixel(EngineRaster* raster, std::uint8_t level, std::int32_t* w = nullptr) {
        std::uint8_t* pixels = RasterLock(raster, level, kRasterLockRead);
        // A failed lock gives a marker colour that none of the tests expects, so the comparison
        // fails instead of reading through null.
        if (!pixels) return 0xDEADBEEF;
        std::uint32_t value = 0;
        std::memcpy(&value, pixels, 4);
        // Read before the unlock, while the raster's width is that of the locked level: 2 for
        // level 2 of an 8 x 8 texture.
        if (w) *w = raster->width;
        RasterUnlock(raster);
        return value;
    }
    // Counts the raster module's entries in use; comparing the count before and after a call shows
    // a raster left behind.
    static int LiveRasters() {
        auto* block = static_cast<RasterModuleBlock*>(EngineModuleBlock(g_rasterModuleOffset));
        return testing::UsedEntries(block->freeList);
    }
    test::TempDir dir_;
};

// An 8 x 8 picture has levels 8, 4, 2 and 1 pixels wide, so four files are asked for. Each has its
// own colour, which ties a level to the file it came from.
TEST_F(TextureImageLoadTest, ExplicitLevelsReadTheLevelFilesEachFittedToItsLevel) {
    Picture("T.tst", 8, 8, 0xFF000080);
    Picture("Tm1.tst", 4, 4, 0x00FF0080);
    Picture("Tm2.tst", 5, 3, 0x0000FF80);  // the wrong size: resampled to 2 x 2
    Picture("Tm3.tst", 1, 1, 0xFFFFFF80);
    TextureSetMipmapping(1);
    TextureSetAutoMipmapping(0);
    EngineTexture* texture = TextureFindOrLoad("T", nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(g_reads, (std::vector<std::string>{"T.tst", "Tm1.tst", "Tm2.tst", "Tm3.tst"}));
    EngineRaster* raster = texture->raster;
    ASSERT_EQ(RasterCountMipLevels(raster), 4);
    std::int32_t width = 0;
    // Alpha 0x80 keeps 8888; pixels are A8R8G8B8.
    EXPECT_EQ(FirstPixel(raster, 0, &width), 0x80FF0000u);
    EXPECT_EQ(FirstPixel(raster, 1), 0x8000FF00u);
    EXPECT_EQ(FirstPixel(raster, 2, &width), 0x800000FFu);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(FirstPixel(raster, 3), 0x80FFFFFFu);
    EXPECT_STREQ(texture->name, "T");
    TextureDestroy(texture);
}

TEST_F(TextureImageLoadTest, AutomaticLevelsReadOnlyLevelZeroAndTheLowerLevelsFollowIt) {
    for (const bool deviceMakesLevels : {true, false}) {
        if (!deviceMakesLevels) {
            // Without the device's generator the raster's unlock runs the software one.
            CloseFileSystemManager();
            // The changed capabilities are handed to Start, so the engine has to go down and come
            // up again. The mount, the image format and the search path are then set anew, while
            // g_pictures is a global and lives on.
            testing::TearDownEngine();
            D3D9AdapterConfig config = DefaultAdapterConfig();
            config.adapters[0].caps.Caps2 &= ~D3DCAPS2_CANAUTOGENMIPMAP;
            ASSERT_TRUE(Start(config));
            ASSERT_TRUE(testing::MountTestFolder(dir_.path().string()));
            ImageRegisterFormat("tst", ReadPicture, nullptr);
            ImageSetSearchPath("tex\\");
        }
        g_reads.clear();
        Picture("auto.tst", 4, 4, 0x10203080);
        TextureSetMipmapping(1);
        TextureSetAutoMipmapping(1);
        EngineTexture* texture = TextureFindOrLoad("auto", nullptr);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(g_reads, std::vector<std::string>{"auto.tst"});
        // The low four bits of the flags are nonzero just when the device makes the levels itself.
        EXPECT_EQ((D3D9RasterExtOf(texture->raster)->textureFlags & 0x0F) != 0, deviceMakesLevels);
        // One colour everywhere: every level made from it holds that colour.
        const std::int32_t levels = RasterCountMipLevels(texture->raster);
        // Direct3D reports one level for a texture whose lower levels it generates. The software
        // generator fills real ones, 4, 2 and 1 pixels wide, so there are three to lock.
        EXPECT_EQ(levels, deviceMakesLevels ? 1 : 3);
        for (std::int32_t level = 0; level < levels; ++level) {
            EXPECT_EQ(FirstPixel(texture->raster, static_cast<std::uint8_t>(level)), 0x80102030u) << level;
        }
        TextureDestroy(texture);
    }
}

TEST_F(TextureImageLoadTest, SoftwareGeneratorFillsLevelsOfARasterTheDeviceCannotGenerate) {
    EngineRaster* raster = RasterCreate(4, 4, 0, 0x8504);  // explicit levels, 8888
    ASSERT_NE(raster, nullptr);
    EngineImage* image = ImageCreate(4, 4, 32);
    ASSERT_TRUE(ImageAllocatePixelBuffer(image));
    // Left half red, right half blue, opaque.
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            const std::uint8_t rgba[4] = {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255),
                                          255};
            std::memcpy(image->pixels + y * image->stride + x * 4, rgba, 4);
        }
    }
    ASSERT_EQ(TextureBuildMipLevels(raster, image), raster);
    EXPECT_NE(image->pixels, nullptr);  // the caller's image stays the caller's
    // Level 1 (2 x 2): its left pixel averages the red half. Level 2 (1 x 1)
    // takes half of each, but the resampler weighs the second pixel of a span
    // 65535/65536: red (first) rounds to 128, blue (second) to 127.
    EXPECT_EQ(FirstPixel(raster, 1), 0xFFFF0000u);
    EXPECT_EQ(FirstPixel(raster, 2), 0xFF80007Fu);
    ImageDestroy(image);
    RasterDestroy(raster);
}

// The picture and both masks are opaque, so an alpha of 0 can only have come from the black mask's
// intensity.
TEST_F(TextureImageLoadTest, MaskIntensityBecomesAlpha) {
    Picture("sign.tst", 2, 2, 0x808080FF);
    Picture("black.tst", 2, 2, 0x000000FF);
    Picture("white.tst", 2, 2, 0xFFFFFFFF);
    EngineTexture* hidden = TextureFindOrLoad("sign", "black");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(FirstPixel(hidden->raster, 0) >> 24, 0u);
    EXPECT_STREQ(hidden->maskName, "black");
    // A find that hits the dictionary returns the stored texture whatever mask is asked for, so
    // without the removal the second call would give back the black-masked one. The test still
    // holds the reference and gives it up below.
    TextureRemoveFromDictionary(hidden);
    EngineTexture* shown = TextureFindOrLoad("sign", "white");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FirstPixel(shown->raster, 0) >> 24, 0xFFu);
    TextureDestroy(hidden);
    TextureDestroy(shown);
}

// A 4 x 4 picture needs levels 4, 2 and 1 pixels wide. The gap is at the last of them, so the load
// fails when earlier files are there to be read, and nothing of them may remain.
TEST_F(TextureImageLoadTest, MissingLevelFileFailsTheLoadAndKeepsNoRaster) {
    Picture("gap.tst", 4, 4, 0xFFFFFFFF);
    Picture("gapm1.tst", 2, 2, 0xFFFFFFFF);  // gapm2 is missing
    TextureSetMipmapping(1);
    const int rastersBefore = LiveRasters();
    EXPECT_EQ(TextureFindOrLoad("gap", nullptr), nullptr);
    EXPECT_EQ(TakeError().code, 22);
    EXPECT_EQ(LiveRasters(), rastersBefore);
    EXPECT_EQ(TextureDictionaryCount(GetCurrentTextureDictionary()), 0);
}

TEST_F(TextureImageLoadTest, OverlongNamesAreCutAndReported) {
    const std::string name(300, 'q');
    EXPECT_EQ(TextureFindOrLoad(name.c_str(), nullptr), nullptr);
    // The name error is the one reported, although no file of that name exists either. The cast is
    // needed because the code has its top bit set and is kept as a signed number.
    EXPECT_EQ(static_cast<std::uint32_t>(TakeError().code), 0x8000001Eu);
}

}  // namespace
}  // namespace varnok::engine
