// Portable texture dictionaries on the Direct3D 9 driver: stored levels,
// filters and palettes become rasters of the running device, sizes the
// device refuses are fitted, and a failed read keeps nothing.
#include "engine3d/core/portable_texture_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/d3d9_driver_fixture.h"
#include "tests/engine3d/core/texture_dictionary_bytes.h"

namespace varnok::engine {
namespace {

using namespace testing;

class PortableDictionaryTest : public D3D9DriverTest {
protected:
    void SetUp() override {
        D3D9DriverTest::SetUp();
        ASSERT_TRUE(Start());
        TakeError();
    }
    // Reads the first four bytes of a level as one word. If the lock fails it returns a value that
    // no test expects, so the comparison fails instead of a null pointer being read.
    static std::uint32_t Pixel(EngineRaster* raster, std::uint8_t level) {
        std::uint8_t* pixels = RasterLock(raster, level, kRasterLockRead);
        if (!pixels) return 0xDEADBEEF;
        std::uint32_t value = 0;
        std::memcpy(&value, pixels, 4);
        RasterUnlock(raster);
        return value;
    }
    // Counts the entries in use in the raster module's free list. Comparing the count before and
    // after a failed read shows whether a raster was left over.
    static int LiveRasters() {
        auto* block = static_cast<RasterModuleBlock*>(EngineModuleBlock(g_rasterModuleOffset));
        return UsedEntries(block->freeList);
    }
    // The body begins behind the dictionary's own chunk header. The test that writes a complete
    // dictionary has to consume that header with StreamFindChunk first.
    static EngineTextureDictionary* Read(const Bytes& body) {
        MemoryReader reader(body);
        return PortableTextureDictionaryRead(reader.get());
    }
};

TEST_F(PortableDictionaryTest, ImageCountAndFilterDecideTheMipLevels) {
    Bytes body = DictionaryHead(3, kPortableChunkLayout);
    // The first two textures store the same single image and differ only in the filter, the low
    // byte: 02 gives one level, 04 has the remaining levels generated.
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(4, 4, 32, 0x11223380)}, 0x1102, "flat", ""));
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(4, 4, 32, 0x11223380)}, 0x1104, "made", ""));
    AppendBytes(body, ChunkLayoutTexture(
                          3,
                          {ImageChunkBytes(4, 4, 32, 0xFF000080), ImageChunkBytes(2, 2, 32, 0x00FF0080),
                           ImageChunkBytes(1, 1, 32, 0x0000FF80)},
                          0x3304, "stored", "mask"));
    EngineTextureDictionary* previous = GetCurrentTextureDictionary();
    EngineTextureDictionary* dictionary = Read(body);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(GetCurrentTextureDictionary(), previous);
    ASSERT_EQ(TextureDictionaryCount(dictionary), 3);

    EngineTexture* flat = TextureDictionaryFindByName(dictionary, "flat");
    ASSERT_NE(flat, nullptr);
    // The mask covers two bits. Going by the three textures, 0x8000 marks a raster with mip levels
    // and 0x1000 is added when they were generated and not stored: flat has neither, made has
    // both, stored has only 0x8000.
    EXPECT_EQ(RasterFormatWord(flat->raster) & 0x9000u, 0u);
    // Images are given as RGBA and the raster holds ARGB, so 0x11223380 comes back as 0x80112233.
    EXPECT_EQ(Pixel(flat->raster, 0), 0x80112233u);

    EngineTexture* made = TextureDictionaryFindByName(dictionary, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RasterFormatWord(made->raster) & 0x9000u, 0x9000u);
    const std::int32_t madeLevels = RasterCountMipLevels(made->raster);
    // The source has a single colour, so filtering it down must give the same colour at every
    // level.
    for (std::int32_t level = 0; level < madeLevels; ++level) {
        EXPECT_EQ(Pixel(made->raster, static_cast<std::uint8_t>(level)), 0x80112233u) << level;
    }

    // Looked up in capitals although it is stored in lower case: names are compared without regard
    // to case.
    EngineTexture* stored = TextureDictionaryFindByName(dictionary, "STORED");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(RasterFormatWord(stored->raster) & 0x9000u, 0x8000u);
    ASSERT_EQ(RasterCountMipLevels(stored->raster), 3);
    // Each stored image has its own colour, which shows that image 0, 1 and 2 went to the level of
    // the same number.
    EXPECT_EQ(Pixel(stored->raster, 0), 0x80FF0000u);
    EXPECT_EQ(Pixel(stored->raster, 1), 0x8000FF00u);
    EXPECT_EQ(Pixel(stored->raster, 2), 0x800000FFu);
    EXPECT_EQ(stored->filterAddressing, 0x3304u);
    EXPECT_STREQ(stored->maskName, "mask");
    TextureDictionaryDestroy(dictionary);
}

TEST_F(PortableDictionaryTest, PalettisedImageKeepsItsPalette) {
    Bytes body = DictionaryHead(1, kPortableChunkLayout);
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(4, 4, 8, 5)}, 0x1101, "pal", ""));
    EngineTextureDictionary* dictionary = Read(body);
    ASSERT_NE(dictionary, nullptr);
    EngineRaster* raster = TextureDictionaryFindByName(dictionary, "pal")->raster;
    EXPECT_EQ(raster->depth, 8);
    EXPECT_NE(RasterFormatWord(raster) & kRasterFormatPal8, 0u);
    std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
    ASSERT_NE(pixels, nullptr);
    // The raster holds the palette index itself and not the colour behind it.
    EXPECT_EQ(pixels[0], 5);
    RasterUnlock(raster);
    // Palette entries are four bytes each, so entry 5 occupies bytes 20 to 23.
    const std::uint8_t* palette = RasterLockPalette(raster, kRasterLockRead);
    ASSERT_NE(palette, nullptr);
    // Entry 5 of the stored palette is (5, 250, 7, 255).
    EXPECT_EQ(std::vector<std::uint8_t>(palette + 20, palette + 24),
              (std::vector<std::uint8_t>{5, 250, 7, 255}));
    RasterUnlockPalette(raster);
    TextureDictionaryDestroy(dictionary);
}

TEST_F(PortableDictionaryTest, PowerOfTwoDeviceGetsAFittedTrueColourRaster) {
    // SetUp has already started the engine on the default adapter. The capabilities have to be in
    // place before Start, so it is taken down and started again.
    TearDownEngine();
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    // With this bit left set, Direct3D 9 would still permit other sizes under conditions. Only
    // POW2 without it makes 6 by 5 impossible.
    config.adapters[0].caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    ASSERT_TRUE(Start(config));
    Bytes body = DictionaryHead(1, kPortableChunkLayout);
    // All pixels use the same entry, so resampling cannot change the colour and the test can check
    // it exactly.
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(6, 5, 8, 9)}, 0x1102, "odd", ""));
    EngineTextureDictionary* dictionary = Read(body);
    ASSERT_NE(dictionary, nullptr);
    EngineRaster* raster = TextureDictionaryFindByName(dictionary, "odd")->raster;
    // The largest powers of two not above 6 and 5; an 8-bit raster cannot be
    // resampled, so the texture is 32-bit.
    EXPECT_EQ(raster->width, 4);
    EXPECT_EQ(raster->height, 4);
    EXPECT_EQ(raster->depth, 32);
    // Every stored pixel is entry 9: (9, 246, 7, 255).
    EXPECT_EQ(Pixel(raster, 0), 0xFF09F607u);
    TextureDictionaryDestroy(dictionary);
}

TEST_F(PortableDictionaryTest, HeaderLayoutAddressingFallsBackOnTheOtherAxisThenWrap) {
    struct Case {
        std::uint32_t stored;
        std::uint32_t kept;
    };
    // Bits 8 to 11 hold the U addressing and bits 12 to 15 the V addressing; 0 means not set. With
    // neither set both become 1, so 0x0002 gives 0x1102. With one set the other copies it: 0x0302
    // gives 0x3302 and 0x2002 gives 0x2202. In 0x4302 both are set and stay as they are.
    const Case cases[] = {{0x0002, 0x1102}, {0x0302, 0x3302}, {0x2002, 0x2202}, {0x4302, 0x4302}};
    for (const Case& c : cases) {
        Bytes body = DictionaryHead(1, kPortableHeaderLayout);
        AppendBytes(body, HeaderLayoutTexture("h", "", 1, c.stored, {ImageChunkBytes(2, 2, 32, 0x808080FF)}));
        EngineTextureDictionary* dictionary = Read(body);
        ASSERT_NE(dictionary, nullptr) << std::hex << c.stored;
        EXPECT_EQ(TextureDictionaryFindByName(dictionary, "h")->filterAddressing, c.kept)
            << std::hex << c.stored;
        TextureDictionaryDestroy(dictionary);
    }
}

TEST_F(PortableDictionaryTest, LaterBrokenTextureLeavesNothingOfTheDictionary) {
    Bytes body = DictionaryHead(2, kPortableChunkLayout);
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(2, 2, 32, 0x808080FF)}, 0x1102, "good", ""));
    Bytes broken = ChunkLayoutTexture(2, {ImageChunkBytes(2, 2, 32, 0), ImageChunkBytes(1, 1, 32, 0)}, 0x1104,
                                      "broken", "");
    // The cut lies behind both images, so the reader has images in hand when it fails, and a
    // complete texture comes before them in the stream.
    broken.erase(broken.end() - 40, broken.end());  // into the texture chunk
    AppendBytes(body, broken);
    EngineTextureDictionary* previous = GetCurrentTextureDictionary();
    const int rasters = LiveRasters();
    EXPECT_EQ(Read(body), nullptr);
    EXPECT_EQ(GetCurrentTextureDictionary(), previous);
    EXPECT_EQ(LiveRasters(), rasters);
    // The current dictionary is global state: it is set aside for this lookup and must be put back
    // before the fixture goes on.
    SetCurrentTextureDictionary(nullptr);
    EXPECT_EQ(TextureFindInDictionaries("good"), nullptr);
    SetCurrentTextureDictionary(previous);
}

TEST_F(PortableDictionaryTest, WrittenTexturesReadBackLevelForLevel) {
    EngineImage* images[2] = {ImageCreate(2, 2, 32), ImageCreate(1, 1, 32)};
    for (EngineImage* image : images) {
        ASSERT_TRUE(ImageAllocatePixelBuffer(image));
        // Each image is filled with one repeated byte, so the channel order does not matter when
        // the pixels are compared. The stride is used because a row may be longer than its pixels.
        std::memset(image->pixels, image->width == 2 ? 0x40 : 0xC0,
                    static_cast<std::size_t>(image->stride) * image->height);
    }
    // The texture has no raster. It supplies only the name and the filter word, while the pixels
    // come from the images.
    EngineTexture* texture = TextureCreate(nullptr);
    TextureSetName(texture, "pair");
    texture->filterAddressing = 0x2206;
    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    // The size is needed before anything is written, because the head that precedes the texture is
    // given it.
    const std::uint32_t bytes = PortableTextureGetSize(images, 2, texture);
    ASSERT_NE(PortableTextureDictionaryWriteHead(out, 1, bytes), nullptr);
    ASSERT_NE(PortableTextureWrite(out, images, 2, texture), nullptr);
    EngineMemoryBlock block{};
    StreamClose(out, &block);
    const Bytes written(block.start, block.start + block.length);
    EngineFree(block.start);
    // 12 bytes of chunk header and 4 bytes of dictionary head come before the texture. This ties
    // the size computed in advance to what was really written.
    ASSERT_EQ(written.size(), 12u + 4u + bytes);
    for (EngineImage* image : images) ImageDestroy(image);
    TextureDestroy(texture);

    MemoryReader reader(written);
    ASSERT_EQ(StreamFindChunk(reader.get(), kChunkTextureDictionary, nullptr, nullptr), 1);
    EngineTextureDictionary* dictionary = PortableTextureDictionaryRead(reader.get());
    ASSERT_NE(dictionary, nullptr);
    EngineTexture* read = TextureDictionaryFindByName(dictionary, "pair");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->filterAddressing, 0x2206u);
    // Level 0 was filled with 0x40 and level 1 with 0xC0, so swapped levels would show here.
    EXPECT_EQ(Pixel(read->raster, 0), 0x40404040u);
    EXPECT_EQ(Pixel(read->raster, 1), 0xC0C0C0C0u);
    TextureDictionaryDestroy(dictionary);
}

}  // namespace
}  // namespace varnok::engine
