// The texture dictionary tool run as a user runs it: packing PNG files
// (mip levels, palettes, masks, addressing), listing and unpacking the
// dictionary, and refusing what it must not write.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_native_texture.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/d3d9_driver_fixture.h"
#include "tests/engine3d/core/texture_dictionary_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

using test::ReadHostFile;
using test::ToolRun;

// Calls the general RunTool with the tool folder and passes no memory limit, unlike the
// three-argument form in tests/tools/tool_run.h.
ToolRun RunTxd(const test::TempDir& dir, const std::string& args) {
    return test::RunTool(dir, test::ToolsFolder(), "txd-tool", args);
}

// A w x h RGBA PNG whose pixel (x, y) is (base + x, base + y, 200, alpha).
void WriteRgbaPng(const fs::path& path, int w, int h, std::uint8_t base, std::uint8_t alpha) {
    // Colours are cast to a byte, so base + x wraps past 255. The sizes and bases used in these
    // tests stay below that.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(base + x),
                                         static_cast<std::uint8_t>(base + y), 200, alpha});
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are packed without gaps. A failed ASSERT
    // leaves only this helper: the test is marked as failed but its next lines still run.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// A 4 x 2 palettised PNG: indices 0 1 2 3 / 3 2 1 0 over a 4-colour palette.
void WritePalettePng(const fs::path& path) {
    // The second row mirrors the first, so rows that are swapped or repeated show up in the first
    // pixel of a row.
    const std::uint8_t indices[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    // Four RGBA entries. The last is the only one that is not opaque and has four different
    // values, so the tests look it up to check channel order and alpha together.
    const std::uint8_t colours[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 128};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 4;
    png.height = 2;
    png.format = PNG_FORMAT_RGBA_COLORMAP;
    png.colormap_entries = 4;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, indices, 0, colours));
}

// Returns the pixels as packed RGBA, or an empty list if the file cannot be read. `w` and `h` are
// left untouched when the header cannot be read, so callers give them a value first and check the
// size of the list.
std::vector<std::uint8_t> ReadRgbaPng(const fs::path& path, int* w, int* h) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return pixels;
    // Must come after the header is read, which sets the format to the file's own, and before the
    // size is taken, which depends on it. A 4 x 2 picture then needs 4 * 2 * 4 = 32 bytes, even if
    // it is stored with a palette.
    png.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    *w = static_cast<int>(png.width);
    *h = static_cast<int>(png.height);
    return pixels;
}

TEST(TxdTool, PacksListsAndExtractsLevelsPalettesAndAddressing) {
    test::TempDir dir;
    WriteRgbaPng(dir.path() / "grass.png", 8, 4, 10, 255);
    WriteRgbaPng(dir.path() / "grass1.png", 4, 2, 50, 255);
    WriteRgbaPng(dir.path() / "grass2.png", 2, 1, 90, 255);
    WriteRgbaPng(dir.path() / "ball.png", 4, 4, 0, 128);
    WritePalettePng(dir.path() / "flag.png");
    // Options hold for the next texture only: Ball is listed with filter 1 and address 1 1, not
    // with Grass's 4 and 3 2, and Flag has a single level although --mips was given for Ball.
    // Grass takes its levels from three files joined by +, while Ball has its smaller ones made.
    const ToolRun pack = RunTxd(dir,
                                "pack out.txd --filter 4 --address 3 2 Grass=grass.png+grass1.png+grass2.png "
                                "--mips --palette 4 --mask ballmask Ball=ball.png "
                                "--filter 2 Flag=flag.png");
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    const ToolRun list = RunTxd(dir, "list out.txd");
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Written in the order given; --mips halves 4 x 4 down to 1 x 1.
    EXPECT_EQ(list.out,
              "3 textures, chunk layout\n"
              "\"Grass\" mask \"\" filter 4 address 3 2 levels 3: 8x4x32 4x2x32 2x1x32\n"
              "\"Ball\" mask \"ballmask\" filter 1 address 1 1 levels 3: 4x4x4 2x2x4 1x1x4\n"
              "\"Flag\" mask \"\" filter 2 address 1 1 levels 1: 4x2x8\n");

    // The tool does not create the output folder. The same command must fail first and then
    // succeed once the folder is there, so the folder is the only difference between the two runs.
    const ToolRun extract = RunTxd(dir, "extract out.txd unpacked");
    ASSERT_EQ(extract.exitCode, 1) << "the output folder does not exist yet";
    fs::create_directory(dir.path() / "unpacked");
    const ToolRun again = RunTxd(dir, "extract out.txd unpacked");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Three levels of Grass, three of Ball and one of Flag. Level 0 takes the plain texture name
    // and the further levels add m1 and m2.
    EXPECT_EQ(again.out, "7 files written to unpacked\n");
    for (const char* name :
         {"Grass.png", "Grassm1.png", "Grassm2.png", "Ball.png", "Ballm1.png", "Ballm2.png", "Flag.png"}) {
        EXPECT_TRUE(fs::exists(dir.path() / "unpacked" / name)) << name;
    }
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> level1 = ReadRgbaPng(dir.path() / "unpacked" / "Grassm1.png", &w, &h);
    ASSERT_EQ(level1.size(), 4u * 2u * 4u);
    // Pixel (1, 1) of grass1.png: (50 + 1, 50 + 1, 200, 255).
    const std::size_t at = (1 * 4 + 1) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(level1.begin() + at, level1.begin() + at + 4),
              (std::vector<std::uint8_t>{51, 51, 200, 255}));
    const std::vector<std::uint8_t> flag = ReadRgbaPng(dir.path() / "unpacked" / "Flag.png", &w, &h);
    ASSERT_EQ(flag.size(), 4u * 2u * 4u);
    // Row 2 starts with index 3: (10, 20, 30, 128) from the palette.
    EXPECT_EQ(std::vector<std::uint8_t>(flag.begin() + 16, flag.begin() + 20),
              (std::vector<std::uint8_t>{10, 20, 30, 128}));
}

TEST(TxdTool, RefusesBadInputWithAMessage) {
    test::TempDir dir;
    WriteRgbaPng(dir.path() / "a.png", 8, 8, 0, 255);
    WriteRgbaPng(dir.path() / "b.png", 3, 4, 0, 255);
    dir.write("notpng.png", "plain text");
    struct Case {
        const char* fault;
        const char* args;
        const char* message;
    };
    // Most rows use a.png, which is good input, so the refusal can come only from the name or
    // option being tried. Its 8 x 8 size is also what makes 4 x 4 the one size allowed for level
    // 1. The overlong name has 32 characters, one above the limit.
    const Case cases[] = {
        {"level_of_wrong_size", "pack o.txd T=a.png+b.png", "level 1 must be 4 x 4"},
        {"not_a_png", "pack o.txd T=notpng.png", "not a PNG file"},
        {"missing_file", "pack o.txd T=none.png", "cannot read none.png"},
        {"name_with_slash", "pack o.txd ../T=a.png", "names need 1-31 characters"},
        {"name_too_long", "pack o.txd abcdefghijabcdefghijabcdefghij12=a.png", "names need 1-31 characters"},
        {"filter_out_of_range", "pack o.txd --filter 9 T=a.png", "bad option or value: --filter"},
        {"palette_of_six_bits", "pack o.txd --palette 6 T=a.png", "bad option or value: --palette"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTxd(dir, c.args);
        EXPECT_EQ(run.exitCode, 1) << c.fault;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.fault << ": " << run.err;
        // A refused pack must leave no output behind. All rows name the same file, so one left by
        // an earlier row would also fail the rows after it.
        EXPECT_FALSE(fs::exists(dir.path() / "o.txd")) << c.fault;
    }
}

TEST(TxdTool, ExtractRefusesNamesThatLeaveTheOutputFolder) {
    using namespace engine::testing;
    test::TempDir dir;
    // The dictionary is put together by hand because the pack command refuses such a name, as the
    // name_with_slash case shows. The body is built first, since the header in front of it carries
    // its length.
    Bytes body = DictionaryHead(1, 1);
    AppendBytes(body,
                ChunkLayoutTexture(1, {ImageChunkBytes(1, 1, 32, 0xFF0000FF)}, 0x1101, "../escape", ""));
    Bytes file;
    AppendHeader(file, 0x23, static_cast<std::uint32_t>(body.size()));
    AppendBytes(file, body);
    dir.write("evil.txd", std::string(file.begin(), file.end()));
    fs::create_directory(dir.path() / "out");
    const ToolRun run = RunTxd(dir, "extract evil.txd out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("refusing to write a file for the texture name \"../escape\""), std::string::npos)
        << run.err;
    // From inside "out", the name ../escape would put the file here, one folder up.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.png"));
    // Listing it is harmless.
    const ToolRun list = RunTxd(dir, "list evil.txd");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out,
              "1 textures, chunk layout\n\"../escape\" mask \"\" filter 1 address 1 1 levels 1: 1x1x32\n");
}

// Loads what the tool wrote on the engine's Direct3D 9 driver over the software device.
class TxdToolLoad : public engine::testing::D3D9DriverTest {
protected:
    void SetUp() override {
        D3D9DriverTest::SetUp();
        // The default adapter is given cube map support, with mip levels, before the driver
        // starts, since the cube map test needs rasters of that kind. The base class has to be set
        // up before this.
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
        ASSERT_TRUE(Start(config));
    }
    // Reads the first pixel of a level as one number, lowest byte first. Stored as B, G, R, A, the
    // bytes 200, 40, 40, 255 become 0xFF2828C8.
    static std::uint32_t Pixel(engine::EngineRaster* raster, std::uint8_t level) {
        std::uint8_t* pixels = engine::RasterLock(raster, level, engine::kRasterLockRead);
        // A value the tests do not expect anywhere, so a failed lock shows up as a failed
        // comparison instead of a read through null.
        if (!pixels) return 0xDEADBEEF;
        std::uint32_t value =
            pixels[0] | pixels[1] << 8 | pixels[2] << 16 | static_cast<std::uint32_t>(pixels[3]) << 24;
        // The fourth byte is widened to unsigned before the shift, because a value of 128 or more
        // moved up 24 bits does not fit a signed int. The unlock pairs with the lock above on the
        // path where it succeeded.
        engine::RasterUnlock(raster);
        return value;
    }
    test::TempDir dir_;
};

TEST_F(TxdToolLoad, PackedDictionaryLoadsWithItsLevelsAndPalette) {
    WriteRgbaPng(dir_.path() / "wall.png", 8, 8, 40, 255);
    WritePalettePng(dir_.path() / "flag.png");
    const ToolRun pack = RunTxd(dir_, "pack d.txd --filter 6 --mips Wall=wall.png --filter 2 Flag=flag.png");
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    const std::string file = ReadHostFile(dir_.path() / "d.txd");
    const engine::testing::Bytes bytes(file.begin(), file.end());
    engine::testing::MemoryReader reader(bytes);
    // Finding the chunk moves the reader past its header, to where the dictionary reader expects
    // to begin.
    ASSERT_EQ(engine::StreamFindChunk(reader.get(), engine::kChunkTextureDictionary, nullptr, nullptr), 1);
    engine::EngineTextureDictionary* dictionary = engine::PortableTextureDictionaryRead(reader.get());
    ASSERT_NE(dictionary, nullptr);
    // Packed as "Wall" and looked up as "wall": the lookup ignores case.
    engine::EngineTexture* wall = engine::TextureDictionaryFindByName(dictionary, "wall");
    ASSERT_NE(wall, nullptr);
    // The low byte is the filter, 6, and the two digits above it are the two address modes, both 1
    // as no --address was given.
    EXPECT_EQ(wall->filterAddressing, 0x1106u);
    ASSERT_EQ(engine::RasterCountMipLevels(wall->raster), 4);  // 8, 4, 2, 1
    // Opaque pixels go to an X8R8G8B8 raster: pixel (0, 0) of level 0 is (40, 40, 200).
    EXPECT_EQ(Pixel(wall->raster, 0), 0xFF2828C8u);
    engine::EngineTexture* flag = engine::TextureDictionaryFindByName(dictionary, "flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->raster->depth, 8);
    // Entries are 4 bytes each, so entry 3 begins at byte 12. They are in R, G, B, A order, unlike
    // the pixels that Pixel reads.
    const std::uint8_t* palette = engine::RasterLockPalette(flag->raster, engine::kRasterLockRead);
    ASSERT_NE(palette, nullptr);
    // Entry 3 of flag.png's palette.
    EXPECT_EQ(std::vector<std::uint8_t>(palette + 12, palette + 16),
              (std::vector<std::uint8_t>{10, 20, 30, 128}));
    engine::RasterUnlockPalette(flag->raster);
    // Both textures were looked up in the dictionary and are not destroyed one by one. Neither
    // pointer may be used after this.
    engine::TextureDictionaryDestroy(dictionary);
}

TEST_F(TxdToolLoad, NativeCubeMapLoadsSixFacesWithTheirLevels) {
    const char* faces[6] = {"px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png"};
    // Face f is 4 x 4 of (40 x f, 7, 9).
    for (int f = 0; f < 6; ++f) {
        // Each face is one flat colour, so averaging it down changes nothing and its three levels
        // must hold the same value. Red goes up to 40 * 5 = 200, which fits a byte and tells the
        // faces apart.
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(40 * f), 7, 9, 255});
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 4;
        png.height = 4;
        png.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(
            png_image_write_to_file(&png, (dir_.path() / faces[f]).c_str(), 0, pixels.data(), 0, nullptr));
    }
    WriteRgbaPng(dir_.path() / "wide.png", 4, 2, 0, 255);
    // --cube and --filter belong to Sky alone, and --mips is given again for Wide because options
    // do not carry over to the next texture.
    const ToolRun run =
        RunTxd(dir_,
               "native n.tex --cube --mips --filter 4 Sky=px.png+nx.png+py.png+ny.png+pz.png+nz.png "
               "--mips Wide=wide.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string file = ReadHostFile(dir_.path() / "n.tex");
    const engine::testing::Bytes bytes(file.begin(), file.end());
    engine::testing::MemoryReader reader(bytes);
    engine::EngineTexture* sky = nullptr;
    engine::EngineTexture* wide = nullptr;
    // The two textures follow each other in the file with one reader over both, so they have to be
    // read in the order they were written. Each call leaves the reader at the start of the next
    // texture.
    ASSERT_EQ(engine::CallStandardFunction(26, reader.get(), &sky, 0), 1);
    ASSERT_EQ(engine::CallStandardFunction(26, reader.get(), &wide, 0), 1);
    EXPECT_STREQ(sky->name, "Sky");
    EXPECT_EQ(sky->filterAddressing, 0x1104u);
    ASSERT_TRUE(engine::RasterIsCubeMap(sky->raster));
    ASSERT_EQ(engine::RasterCountMipLevels(sky->raster), 3);
    for (std::uint32_t f = 0; f < 6; ++f) {
        // The lock has no argument for the face, so the face has to be chosen before Pixel locks a
        // level. For face 5 the expected value is 0xFFC80709, as 200 is 0xC8.
        ASSERT_TRUE(engine::D3D9RasterSetCubeFace(sky->raster, f));
        for (std::uint8_t level = 0; level < 3; ++level) {
            // Stored B, G, R, X: red 40 x face, green 7, blue 9.
            EXPECT_EQ(Pixel(sky->raster, level), 0xFF000709u | (40u * f) << 16) << f << " " << int(level);
        }
    }
    EXPECT_STREQ(wide->name, "Wide");
    EXPECT_FALSE(engine::RasterIsCubeMap(wide->raster));
    EXPECT_EQ(engine::RasterCountMipLevels(wide->raster), 3);  // 4 x 2, 2 x 1, 1 x 1
    // These textures were read on their own and belong to no dictionary, so each is destroyed
    // here, after its last check.
    engine::TextureDestroy(sky);
    engine::TextureDestroy(wide);
    // Cube faces of different sizes are refused.
    WriteRgbaPng(dir_.path() / "odd.png", 2, 2, 0, 255);
    // Five faces are 4 x 4 and the last is 2 x 2, so the fault shows only if the sixth face is
    // compared as well.
    const ToolRun odd = RunTxd(dir_, "native o.tex --cube C=px.png+nx.png+py.png+ny.png+pz.png+odd.png");
    EXPECT_EQ(odd.exitCode, 1);
    EXPECT_NE(odd.err.find("cube faces must be square and of one size"), std::string::npos) << odd.err;
}

}  // namespace
}  // namespace varnok
