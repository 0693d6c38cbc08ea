// Native textures of the Direct3D 9 driver: rasters written level by level
// as the device holds them and read back into the same rasters, and stored
// data that does not fit the raster the device makes.
#include "engine3d/core/d3d9_native_texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/d3d9_driver_fixture.h"

namespace varnok::engine {
namespace {

using namespace testing;

// The function numbers CallStandardFunction takes in these tests: ask for the stored size, read
// from a stream, write to a stream.
constexpr std::int32_t kGetSize = 25;
constexpr std::int32_t kRead = 26;
constexpr std::int32_t kWrite = 27;
// The stored form's fixed part: struct header, 72-byte header, description.
constexpr std::size_t kFixedBytes = 12 + 72 + 16;

// Fixture for round trips: Mark gives each face and level its own byte value, Write turns a
// texture into stored bytes, Read makes a texture from such bytes, and LevelMarks pulls the values
// back out. A texture that Read returns belongs to the test, which destroys it.
class NativeTextureTest : public D3D9DriverTest {
protected:
    void SetUp() override {
        D3D9DriverTest::SetUp();
        ASSERT_TRUE(Start(CubeAdapter(true)));
        // An error left over from start-up could otherwise be mistaken for the error of a later
        // refused read.
        TakeError();
    }
    // The software adapter offers cube maps (with mip levels or without) only when told to.
    static D3D9AdapterConfig CubeAdapter(bool mipmapped) {
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP;
        if (mipmapped) config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_MIPCUBEMAP;
        return config;
    }
    // Counts the entries in use in the raster module's free list. Compared before and after a
    // refused read, it shows whether a half-built raster was left behind.
    static int LiveRasters() {
        auto* block = static_cast<RasterModuleBlock*>(EngineModuleBlock(g_rasterModuleOffset));
        return UsedEntries(block->freeList);
    }
    // Fills every stored level of every face with (face x 16 + level).
    static void Mark(EngineRaster* raster) {
        const std::int32_t faces = RasterIsCubeMap(raster) ? 6 : 1;
        const std::int32_t levels = RasterCountMipLevels(raster);
        for (std::int32_t face = 0; face < faces; ++face) {
            if (faces == 6) D3D9RasterSetCubeFace(raster, static_cast<std::uint32_t>(face));
            for (std::int32_t level = 0; level < levels; ++level) {
                std::uint8_t* pixels = RasterLock(raster, static_cast<std::uint8_t>(level), kRasterLockWrite);
                ASSERT_NE(pixels, nullptr);
                // A compressed raster holds rows of 4 x 4 blocks, rounded up, so heights 8, 4, 2
                // and 1 give 2, 1, 1 and 1 rows. Filling by pixel height would run past the level.
                // Height and stride are read under the lock because they are taken as those of the
                // locked level.
                const std::int32_t rows =
                    RasterIsCompressed(raster) ? (raster->height + 3) / 4 : raster->height;
                // Levels stay below 16 here, so the value tells face and level apart: face 5,
                // level 3 gives 0x53.
                std::memset(pixels, face * 16 + level, static_cast<std::size_t>(raster->stride) * rows);
                RasterUnlock(raster);
            }
        }
        // Selects face 0 again, so that later locks do not land on the last face.
        if (faces == 6) D3D9RasterSetCubeFace(raster, 0);
    }
    static Bytes Write(EngineTexture* texture) {
        EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
        const bool ok = CallStandardFunction(kWrite, out, texture, 0) == 1;
        EngineMemoryBlock block{};
        StreamClose(out, &block);
        // The bytes are copied before the block is freed, and the block is freed whether or not
        // the write succeeded. A failed write gives an empty vector, which callers take as a
        // refusal.
        Bytes bytes(block.start, block.start + block.length);
        EngineFree(block.start);
        return ok ? bytes : Bytes{};
    }
    static EngineTexture* Read(const Bytes& bytes) {
        MemoryReader reader(bytes);
        EngineTexture* texture = nullptr;
        return CallStandardFunction(kRead, reader.get(), &texture, 0) ? texture : nullptr;
    }
    // The first byte of every stored level, in stored order.
    static std::vector<std::uint8_t> LevelMarks(const Bytes& bytes, std::size_t paletteBytes) {
        std::vector<std::uint8_t> marks;
        // Each level is a 4-byte little-endian size followed by that many bytes. A single 8 x 8
        // level of 8888 has its size at offset 100 and 256 bytes from 104, so the walk ends at
        // 360.
        for (std::size_t at = kFixedBytes + paletteBytes; at + 4 <= bytes.size();) {
            const std::uint32_t size =
                bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
            // A zero or overlong size ends the walk, so a broken chain shows up as too few marks
            // instead of a read past the end.
            if (size == 0 || at + 4 + size > bytes.size()) break;
            marks.push_back(bytes[at + 4]);
            at += 4 + size;
        }
        return marks;
    }
};

TEST_F(NativeTextureTest, RastersRoundTripLevelForLevel) {
    struct Case {
        const char* kind;
        std::uint32_t word;  // 0: a DXT1 texture
        bool cube;
        std::vector<std::uint8_t> marks;
    };
    const Case cases[] = {
        {"one_level_8888", 0x0504, false, {0x00}},
        {"explicit_levels_8888", 0x8504, false, {0x00, 0x01, 0x02, 0x03}},
        {"palettised", 0x2504, false, {0x00}},
        {"cube_with_levels", 0x8504, true, {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
                                            0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33,
                                            0x40, 0x41, 0x42, 0x43, 0x50, 0x51, 0x52, 0x53}},
        {"dxt1_levels", 0, false, {0x00, 0x01, 0x02, 0x03}},
    };
    for (const Case& c : cases) {
        // With levels, an 8 x 8 raster has sides 8, 4, 2 and 1, hence four marks, or 24 over six
        // cube faces. The DXT1 case needs its own call because RasterCreate takes no device
        // format.
        EngineRaster* raster = c.cube   ? CreateCubeRasterD3D9(8, c.word)
                               : c.word ? RasterCreate(8, 8, 0, c.word)
                                        : CreateRasterForD3DFormat(8, 8, D3DFMT_DXT1, 0x8004);
        ASSERT_NE(raster, nullptr) << c.kind;
        Mark(raster);
        // A palette is 256 entries of 4 bytes, stored between the fixed part and the first level.
        const std::size_t paletteBytes = (c.word & 0x2000) ? 1024 : 0;
        if (paletteBytes) {
            std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
            ASSERT_NE(palette, nullptr);
            // The value wraps at 256: byte 37 is 259 - 256 = 3. Neighbouring bytes differ, so a
            // shifted palette would show when the bytes are compared.
            for (int i = 0; i < 1024; ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
            RasterUnlockPalette(raster);
        }
        EngineTexture* texture = TextureCreate(raster);
        TextureSetName(texture, c.kind);
        TextureSetMaskName(texture, "m");
        texture->filterAddressing = 0x3206;
        std::int32_t size = 0;
        ASSERT_EQ(CallStandardFunction(kGetSize, &size, texture, 0), 1);
        const Bytes bytes = Write(texture);
        // The size query must agree with the write to the byte, struct header included.
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(size)) << c.kind;
        EXPECT_EQ(LevelMarks(bytes, paletteBytes), c.marks) << c.kind;

        EngineTexture* read = Read(bytes);
        ASSERT_NE(read, nullptr) << c.kind;
        EXPECT_STREQ(read->name, c.kind);
        EXPECT_STREQ(read->maskName, "m");
        EXPECT_EQ(read->filterAddressing, 0x3206u);
        EXPECT_EQ(RasterFormatWord(read->raster), RasterFormatWord(raster)) << c.kind;
        EXPECT_EQ(RasterIsCubeMap(read->raster), c.cube);
        EXPECT_EQ(RasterIsCompressed(read->raster), c.word == 0);
        // Written again, the read texture gives the same bytes.
        EXPECT_EQ(Write(read), bytes) << c.kind;
        TextureDestroy(read);
        TextureDestroy(texture);
    }
}

TEST_F(NativeTextureTest, RasterWithoutTextureSizeIs84AndCannotBeWritten) {
    EngineTexture* texture = TextureCreate(nullptr);
    std::int32_t size = 0;
    CallStandardFunction(kGetSize, &size, texture, 0);
    // 12 bytes of struct header and the 72-byte header, without the 16-byte description or any
    // level.
    EXPECT_EQ(size, 84);
    EXPECT_TRUE(Write(texture).empty());
    TextureDestroy(texture);
}

TEST_F(NativeTextureTest, RasterCreateNeverMakesACompressedRaster) {
    for (const std::uint32_t word :
         {0x0504u, 0x0604u, 0x0204u, 0x0304u, 0x0104u, 0x2504u, 0x8504u, 0x9504u}) {
        EngineRaster* raster = RasterCreate(4, 4, 0, word);
        ASSERT_NE(raster, nullptr) << std::hex << word;
        EXPECT_FALSE(RasterIsCompressed(raster)) << std::hex << word;
        RasterDestroy(raster);
    }
}

// A stored 4 x 4 8888 one-level texture, for breaking.
Bytes StoredPlain(NativeTextureTest* test) {
    (void)test;
    // The steps of Write are repeated here because Write is protected and this is a free function.
    EngineRaster* raster = RasterCreate(4, 4, 0, 0x0504);
    EngineTexture* texture = TextureCreate(raster);
    TextureSetName(texture, "plain");
    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    CallStandardFunction(kWrite, out, texture, 0);
    EngineMemoryBlock block{};
    StreamClose(out, &block);
    Bytes bytes(block.start, block.start + block.length);
    EngineFree(block.start);
    TextureDestroy(texture);
    return bytes;
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The size is tested first because size() - 4 would wrap for a shorter buffer. An offset out
    // of range leaves the bytes unchanged.
    if (bytes.size() < 4 || at > bytes.size() - 4) return;
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(NativeTextureTest, StoredDataThatDoesNotFitTheRasterIsRefused) {
    const Bytes plain = StoredPlain(this);
    ASSERT_EQ(plain.size(), kFixedBytes + 4 + 64);  // one level: pitch 16 x 4 rows
    // This is the offset of the level's size field, 100, and not a size itself.
    const std::size_t levelSize = kFixedBytes;
    struct Case {
        const char* fault;
        Bytes bytes;
    };
    Bytes larger = plain;
    Put32(larger, levelSize, 65);
    larger.push_back(0);
    // The extra byte is really present and the struct length at offset 4 grows to 169 - 12 = 157,
    // so the level disagrees with nothing but the raster's 64 bytes.
    Put32(larger, 4, static_cast<std::uint32_t>(larger.size() - 12));
    Bytes smaller = plain;
    Put32(smaller, levelSize, 60);
    Bytes wrongPlatform = plain;
    Put32(wrongPlatform, 12, 8);
    Bytes wrongFormat = plain;
    // X8R8G8B8 also has 32 bits per pixel, so the level size still fits and the format alone is at
    // odds with the raster.
    Put32(wrongFormat, 12 + 76, D3DFMT_X8R8G8B8);
    Bytes truncated = plain;
    truncated.resize(truncated.size() - 10);
    Bytes hugeSize = plain;
    // In 32 bits, adding this size to the data offset 104 would wrap round to 0x58, which looks
    // like a position inside the data.
    Put32(hugeSize, levelSize, 0xFFFFFFF0u);
    Bytes noLevels = plain;
    noLevels[12 + 85] = 0;
    Bytes zBufferType = plain;
    zBufferType[12 + 86] = kRasterTypeZBuffer;
    const Case cases[] = {
        {"level_larger_than_storage", larger},
        {"level_smaller_than_storage", smaller},
        {"wrong_platform", wrongPlatform},
        {"mismatching_d3d_format", wrongFormat},
        {"truncated_level", truncated},
        {"huge_level_size", hugeSize},
        {"zero_levels", noLevels},
        {"z_buffer_raster_type", zBufferType},
    };
    const int rasters = LiveRasters();
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.bytes), nullptr) << c.fault;
        EXPECT_NE(TakeError().code, kErrNone) << c.fault;
        // A refused read must give back whatever raster it had already made.
        EXPECT_EQ(LiveRasters(), rasters) << c.fault;
    }
    // The unchanged bytes still load, so the refusals above come from the changes made to them.
    EngineTexture* read = Read(plain);
    ASSERT_NE(read, nullptr);
    TextureDestroy(read);
}

TEST_F(NativeTextureTest, NamesFillingTheir32BytesAreCutTo31) {
    Bytes bytes = StoredPlain(this);
    // The two names sit at offsets 8 and 40 of the 72-byte header. Filled completely they have no
    // terminator, and the reader keeps 31 characters to make room for one.
    std::memset(bytes.data() + 12 + 8, 'n', 32);
    std::memset(bytes.data() + 12 + 40, 'm', 32);
    EngineTexture* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read->name), std::string(31, 'n'));
    EXPECT_EQ(std::string(read->maskName), std::string(31, 'm'));
    TextureDestroy(read);
}

TEST_F(NativeTextureTest, CubeMapWithLevelsNeedsMipmappedCubeTextures) {
    EngineRaster* raster = CreateCubeRasterD3D9(4, 0x8504);
    ASSERT_NE(raster, nullptr);
    EngineTexture* texture = TextureCreate(raster);
    const Bytes bytes = Write(texture);
    TextureDestroy(texture);
    ASSERT_FALSE(bytes.empty());
    // The bytes come from a device that has mipmapped cube maps and are then read on one that has
    // not. The texture is destroyed first, while its engine still runs.
    TearDownEngine();
    D3D9AdapterConfig config = CubeAdapter(false);
    config.adapters[0].caps.TextureCaps &= ~(D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2);
    ASSERT_TRUE(Start(config));
    EXPECT_EQ(Read(bytes), nullptr);
}

TEST_F(NativeTextureTest, DeviceMadeLevelsStoreOneLevelAndNeedADeviceThatMakesThem) {
    EngineRaster* raster = RasterCreate(8, 8, 0, 0x9504);
    ASSERT_NE(raster, nullptr);
    D3D9RasterExt* ext = D3D9RasterExtOf(raster);
    ASSERT_EQ(ext->textureFlags & 0x0F, 1) << "the default adapter makes mip levels";
    EngineTexture* texture = TextureCreate(raster);
    const Bytes bytes = Write(texture);
    TextureDestroy(texture);
    // One level of 8 rows x 32 bytes is stored, although an 8 x 8 raster has four levels. The
    // device makes the others again after loading.
    ASSERT_EQ(bytes.size(), kFixedBytes + 4 + 8 * 32);
    // Bit 0x4 in the last byte of the description marks levels made by the device.
    EXPECT_EQ(bytes[12 + 87] & 0x4, 0x4);
    EngineTexture* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    TextureDestroy(read);
    TearDownEngine();
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.Caps2 &= ~D3DCAPS2_CANAUTOGENMIPMAP;
    ASSERT_TRUE(Start(config));
    // With one level stored and no device support, the other levels could not be made, so the read
    // is refused.
    EXPECT_EQ(Read(bytes), nullptr);
}

}  // namespace
}  // namespace varnok::engine
