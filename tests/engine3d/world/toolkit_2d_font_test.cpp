/*
 * Checks how 2D fonts are read from METRICS1, METRICS2 and METRICS3 text files and how strings are
 * drawn with them on the software device. The tests build their pictures and metrics text in code,
 * write them to a temporary folder and read them back through the engine's file system, so the
 * toolkit, the mounted folder and the image readers are set up before the first read. Fonts read
 * through the fixture are kept in its list and destroyed before the toolkit closes. The drawing
 * tests open a frame first, then look at the logged draws or the finished back buffer.
 */
#include "engine3d/world/toolkit_2d_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../core/test_file_system.h"
#include "engine3d/core/image.h"
#include "engine3d/world/file_system.h"
#include "engine3d/world/image_readers.h"
#include "tests/support/png_bytes.h"
#include "tests/support/temp_dir.h"
#include "toolkit_2d_fixture.h"

namespace varnok::engine {
namespace {

using testing::DrawnVertexCounts;
using testing::kBackground;
using testing::kSide;
using testing::Toolkit2D;

struct Rgba {
    std::uint8_t r, g, b, a;
};

// An RGBA picture built in code and written as a PNG file.
struct Picture {
    // Declared before pixels, and the constructor sizes the vector from its own arguments, so each
    // pixel starts out as the fill colour.
    std::uint32_t width, height;
    std::vector<Rgba> pixels;
    Picture(std::uint32_t w, std::uint32_t h, Rgba fill) : width(w), height(h), pixels(w * h, fill) {}
    // Row by row from the top left, with no range check: x and y must lie inside the picture.
    void Set(std::uint32_t x, std::uint32_t y, Rgba c) { pixels[y * width + x] = c; }
    // The end column and row are left out, so Fill(0, 0, 16, 16, c) colours 256 pixels and boxes
    // that share an edge don't overlap.
    void Fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Rgba c) {
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) Set(x, y, c);
    }
    std::string Png() const {
        test::PngLayout layout{width, height, 8, PNG_COLOR_TYPE_RGBA, false, {}, {}, {}};
        for (const Rgba& p : pixels) layout.pixels.insert(layout.pixels.end(), {p.r, p.g, p.b, p.a});
        // The encoded bytes contain zeros, so the string is built from the whole range; building
        // it from a C string would stop at the first zero.
        const std::vector<std::uint8_t> bytes = test::EncodePng(layout);
        return std::string(bytes.begin(), bytes.end());
    }
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
// The separator colour of the METRICS2 cell pictures. It differs from the black that fills the
// cells.
constexpr Rgba kMarker{255, 0, 255, 255};

// The toolkit open on a square camera, the engine's file system over a
// temporary folder and the image readers registered.
class Font2DTest : public Toolkit2D {
protected:
    // The base fixture goes first because the folder is mounted and the readers are registered on
    // a running engine.
    void SetUp() override {
        Toolkit2D::SetUp();
        ASSERT_TRUE(testing::MountTestFolder(dir_.path().string()));
        ASSERT_EQ(RegisterImageReaders(), 1);
    }
    void TearDown() override {
        // Fonts go while the toolkit and the engine still exist. The base TearDown closes the
        // toolkit a second time, so closing it twice has to be harmless.
        for (Font2D* font : fonts_) DestroyFont2D(font);
        Close2DToolkit();
        CloseFileSystemManager();
        Toolkit2D::TearDown();
    }
    // Opens the toolkit without starting a frame, which is enough for tests that just read fonts;
    // drawing tests call BeginFrame instead, which opens it as well. Storing the camera in camera_
    // lets the base TearDown destroy it.
    void OpenToolkit() {
        camera_ = MakeCamera(1, 1);
        ASSERT_NE(camera_, nullptr);
        ASSERT_TRUE(Open2DToolkit(camera_));
    }
    void Write(const std::string& relative, const std::string& bytes) { dir_.write(relative, bytes); }
    // Hands ownership of the font to the fixture, so a test must not destroy it itself. A failed
    // read gives null and is not stored.
    Font2D* Read(const char* name) {
        Font2D* font = ReadFont2D(name);
        if (font) fonts_.push_back(font);
        return font;
    }
    // A 256 x 256 black texture "glyphs" in the fonts folder.
    void WriteBlackTexture() { Write("fonts/glyphs.png", Picture(256, 256, kBlack).Png()); }

    test::TempDir dir_;
    std::vector<Font2D*> fonts_;
};

// ---- METRICS1 ----

TEST_F(Font2DTest, Metrics1RectangleGivesAdvanceAndHalfTexelCoordinates) {
    OpenToolkit();
    WriteBlackTexture();
    // The lines are the header, the texture name, the baseline in pixels, then one glyph per line:
    // code, left, top, right, bottom.
    Write("fonts/rect.met", "METRICS1\nglyphs\n24\n65 0 0 16 32\n");
    Font2D* font = Read("rect");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, kFont2DBitmap);
    ASSERT_EQ(font->glyphCount, 1);
    const std::int32_t index = Font2DGlyphIndex(font, 65);
    ASSERT_EQ(index, 0);
    const Glyph2D& a = font->glyphs[0];
    EXPECT_FLOAT_EQ(a.advance, 0.5f);         // 16 wide, 32 high
    EXPECT_FLOAT_EQ(a.uLeft, 0.5f / 256.0f);  // half a texel in
    EXPECT_FLOAT_EQ(a.vTop, 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(a.uRight, 16.5f / 256.0f);
    EXPECT_FLOAT_EQ(a.vBottom, 32.5f / 256.0f);
    EXPECT_EQ(a.texture, font->textures[0]);
    ASSERT_NE(a.texture, nullptr);
    EXPECT_FLOAT_EQ(font->height, 32.0f);
    EXPECT_FLOAT_EQ(font->baseline, 0.75f);  // 24 of 32 pixels
    EXPECT_EQ(font->flags, 0);
    EXPECT_EQ(font->render, DrawBitmapString2D);
    // Two advances of 0.5 at size 2: 2 x 0.5 x 2 = 2.
    EXPECT_FLOAT_EQ(Font2DStringWidth(font, "AA", 2.0f), 2.0f);
}

TEST_F(Font2DTest, Metrics1CodeOf128OrMoreSwitchesStringsToSixteenBitCodes) {
    OpenToolkit();
    WriteBlackTexture();
    // Code 200 spans 32 x 32 pixels, so its advance is 1.0 next to 0.5 for code 65. Being above
    // 127, it makes the whole font use 16-bit codes, code 65 included.
    Write("fonts/wide.met", "METRICS1\nglyphs\n0\n65 0 0 16 32\n200 16 0 48 32\n");
    Font2D* font = Read("wide");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flags, kFont2DWideCodes);
    EXPECT_EQ(font->firstHighCode, 200);
    // The table for high codes runs from the first to the last of them, here 200 to 200, so it has
    // one entry and 201 falls outside it.
    EXPECT_EQ(font->highTableSize, 1);
    EXPECT_EQ(Font2DGlyphIndex(font, 200), 1);
    EXPECT_EQ(Font2DGlyphIndex(font, 201), -1);
    // 200, 65, end as 16-bit codes: both glyphs (1.0 + 0.5). Read a byte at
    // a time the same bytes would stop after code 200.
    const char wide[] = {static_cast<char>(200), 0, 65, 0, 0, 0};
    EXPECT_FLOAT_EQ(Font2DStringWidth(font, wide, 1.0f), 1.5f);
}

TEST_F(Font2DTest, Metrics1WithoutGlyphLinesHasHeightOneAndBaselineZero) {
    OpenToolkit();
    WriteBlackTexture();
    struct Case {
        const char* name;
        const char* text;
    };
    // Files that end early, name no texture, or hold no usable glyph line: one has equal top and
    // bottom, others too few numbers or no number at all. They must still read, as empty fonts.
    const Case cases[] = {
        {"no_glyph_lines", "METRICS1\nglyphs\n7\n"},
        {"no_baseline_line", "METRICS1\nglyphs\n"},
        {"no_texture_name", "METRICS1\n\n"},
        {"only_flat_glyphs", "METRICS1\nglyphs\n7\n65 0 5 16 5\n"},
        {"short_lines_only", "METRICS1\nglyphs\n7\n65 0 0 16\nhello\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("fonts/") + c.name + ".met", c.text);
        Font2D* font = Read(c.name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->kind, kFont2DBitmap);
        EXPECT_EQ(font->glyphCount, 0);
        EXPECT_FLOAT_EQ(font->height, 1.0f);
        // Zero even where the file gives a baseline of 7, since no glyph supplies a height to
        // measure it against.
        EXPECT_FLOAT_EQ(font->baseline, 0.0f);
    }
}

TEST_F(Font2DTest, Metrics1GlyphWithoutHeightIsSkipped) {
    OpenToolkit();
    WriteBlackTexture();
    Write("fonts/flat.met", "METRICS1\nglyphs\n8\n65 0 0 16 32\n66 0 5 8 5\n67 16 0 24 16\n");
    Font2D* font = Read("flat");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 2);
    // Skipped glyphs leave no gap in the numbering: 67 follows 65 directly and gets index 1.
    EXPECT_EQ(Font2DGlyphIndex(font, 65), 0);
    EXPECT_EQ(Font2DGlyphIndex(font, 66), -1);
    EXPECT_EQ(Font2DGlyphIndex(font, 67), 1);
    EXPECT_FLOAT_EQ(font->height, 16.0f);  // from the last glyph that was kept
    // 8 pixels over the kept height of 16; with the first glyph's height of 32 it would be 0.25.
    EXPECT_FLOAT_EQ(font->baseline, 0.5f);
}

TEST_F(Font2DTest, Metrics1CodesOutsideSixteenBitsFailTheRead) {
    OpenToolkit();
    WriteBlackTexture();
    struct Case {
        const char* name;
        const char* line;
        bool reads;
    };
    // The flat glyph has equal top and bottom and would be skipped if its code were valid, so its
    // failure shows that a bad code counts even there. 4294967361 is 2^32 + 65 and would pass as
    // 65 if cut to 32 bits. The hex row fails only if the prefix is understood, because code 0 is
    // accepted. 65535 and 0 are the two ends of the valid range.
    const Case cases[] = {
        {"negative_code", "-1 0 0 16 32\n", false},
        {"negative_code_flat_glyph", "-5 0 4 16 4\n", false},
        {"code_65536", "65536 0 0 16 32\n", false},
        {"hex_code_0x10000", "0x10000 0 0 16 32\n", false},
        {"code_past_32_bits", "4294967361 0 0 16 32\n", false},
        {"code_65535", "65535 0 0 16 32\n", true},
        {"code_0", "0 0 0 16 32\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("fonts/") + c.name + ".met", std::string("METRICS1\nglyphs\n0\n") + c.line);
        Font2D* font = Read(c.name);
        EXPECT_EQ(font != nullptr, c.reads);
    }
}

// Glyph indices are 16-bit: 32767 glyphs read, one more fails the read.
TEST_F(Font2DTest, Metrics1GlyphCountStopsAtTheSixteenBitIndexLimit) {
    OpenToolkit();
    WriteBlackTexture();
    std::string lines;
    // The same code on each line: the limit applies to glyph lines, not to distinct codes. The
    // highest index is then 32766.
    for (int i = 0; i < 32767; ++i) lines += "65 0 0 16 32\n";
    Write("fonts/most.met", "METRICS1\nglyphs\n0\n" + lines);
    Write("fonts/toomany.met", "METRICS1\nglyphs\n0\n" + lines + "66 0 0 16 32\n");
    Font2D* most = Read("most");
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(most->glyphCount, 32767);
    EXPECT_EQ(Font2DGlyphIndex(most, 65), 32766);  // the last line with the code wins
    EXPECT_EQ(Read("toomany"), nullptr);
}

TEST_F(Font2DTest, CarriageReturnLineEndsReadLikeLineFeeds) {
    OpenToolkit();
    WriteBlackTexture();
    // If the carriage returns were kept, the texture name would end in one and not match the file
    // glyphs.png.
    Write("fonts/dos.met", "METRICS1\r\nglyphs\r\n24\r\n65 0 0 16 32\r\n");
    Font2D* font = Read("dos");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 1);
    EXPECT_FLOAT_EQ(font->baseline, 0.75f);
}

// ---- Finding and opening the file ----

// A default device that opens nothing and records every path it is asked for.
struct RecordingDevice {
    // Shared by the whole program because the device's operations are plain functions with no
    // object to write to. It has to be cleared before each read whose paths are checked.
    static inline std::vector<std::string> paths;
    static std::int32_t Open(EngineFileSystem*, EngineFile*, const char* path, std::uint32_t) {
        paths.emplace_back(path);
        // Zero means the file was not opened, which makes the font reader go on to the next folder
        // of its path.
        return 0;
    }
    static void Close(EngineFile*) {}
    static std::uint32_t Read(EngineFile*, void*, std::uint32_t) { return 0; }
    static std::uint32_t Write(EngineFile*, const void*, std::uint32_t) { return 0; }
    static std::uint32_t Seek(EngineFile*, std::int32_t, std::int32_t) { return 0; }
    static std::int32_t State(EngineFile* file) { return file->slotState; }
    static void Release(EngineFile* file) { file->slotState = kSlotFree; }
    static std::int32_t Exists(EngineFileSystem*, const char*) { return 0; }
    static EngineFile* Slot(EngineFileSystem* device, std::int32_t n) {
        // Gives null for a slot number outside the device's table, including negative ones.
        return n >= 0 && n < device->maxOpenFiles ? &device->files[static_cast<std::size_t>(n)] : nullptr;
    }
    static EngineFileSystem* Make() {
        auto* device = new EngineFileSystem{};
        device->maxOpenFiles = 1;
        device->files = std::vector<EngineFile>(1);
        device->files[0].owner = device;
        device->devicePrefix = "REC:";
        device->slot = Slot;
        // Filled by position, so the functions must stay in the order of the struct's fields;
        // State stands in for three of them.
        device->operations = {Open, Close, Read, Write, Seek, State, Release, State, State, Exists};
        std::strcpy(device->name, "rec");
        return device;
    }
};

TEST_F(Font2DTest, DefaultPathTriesOnlyTheFontsFolder) {
    OpenToolkit();
    EXPECT_STREQ(Get2DFontPath(), "fonts\\");
    EngineFileSystem* device = RecordingDevice::Make();
    ASSERT_EQ(RegisterFileSystem(device), 1);
    // Paths without a device prefix now go to this device, so it sees each name the font reader
    // builds.
    SetDefaultFileSystem(device);
    RecordingDevice::paths.clear();
    EXPECT_EQ(ReadFont2D("A"), nullptr);
    // Exactly one path: the bare name "A.met" is not tried outside the fonts folder.
    EXPECT_EQ(RecordingDevice::paths, std::vector<std::string>{"fonts\\A.met"});

    // Several folders are tried in turn; empty entries are passed over.
    ASSERT_TRUE(Set2DFontPath("one\\;;two\\"));
    RecordingDevice::paths.clear();
    EXPECT_EQ(ReadFont2D("B"), nullptr);
    EXPECT_EQ(RecordingDevice::paths, (std::vector<std::string>{"one\\B.met", "two\\B.met"}));
    // A path of 81 characters is refused, and the call reports it by returning false.
    EXPECT_FALSE(Set2DFontPath(std::string(81, 'x').c_str()));
}

TEST_F(Font2DTest, TheFontsFolderIsFoundOnDiskWhateverItsCase) {
    OpenToolkit();
    // Folder, name and extension all differ in case from the "fonts\outline.met" that the reader
    // asks for.
    Write("Fonts/Outline.MET", "METRICS3\nname\n");
    Write("Outline.met", "METRICS1\n\n");  // beside the folder: never read
    Font2D* font = Read("outline");
    ASSERT_NE(font, nullptr);
    // The two files have different headers, so the kind tells which one was read: the decoy would
    // give a bitmap font.
    EXPECT_EQ(font->kind, kFont2DOutline);
}

TEST_F(Font2DTest, MissingFileOrUnknownHeaderFails) {
    OpenToolkit();
    Write("fonts/m4.met", "METRICS4\n");
    Write("fonts/empty.met", "");
    // A correct header with no line end after it must fail too, as must one in lower case.
    Write("fonts/noline.met", "METRICS1");
    Write("fonts/lower.met", "metrics1\n\n");
    for (const char* name : {"missing", "m4", "empty", "noline", "lower"}) {
        EXPECT_EQ(Read(name), nullptr) << name;
    }
    EXPECT_EQ(ReadFont2D(nullptr), nullptr);
}

TEST_F(Font2DTest, BitmapFontWithoutItsTextureFails) {
    OpenToolkit();
    // The glyph line is valid, so the missing picture is the sole reason to fail. An empty texture
    // name, by contrast, reads as an empty font in the METRICS1 test above.
    Write("fonts/lost.met", "METRICS1\nnowhere\n0\n65 0 0 16 32\n");
    Write("fonts/lost2.met", "METRICS2\nnowhere\n0\nA\n");
    EXPECT_EQ(Read("lost"), nullptr);
    EXPECT_EQ(Read("lost2"), nullptr);
}

// ---- METRICS2 ----

// A cell picture: a band height of `band` rows (marker at column 0, row
// `band`) and markers in row 0 at the given columns.
Picture Cells(std::uint32_t width, std::uint32_t height, std::uint32_t band,
              std::vector<std::uint32_t> row0) {
    Picture p(width, height, kBlack);
    // Marks column 0 at the top of each band, row 0 included. The band must be at least 1, or y
    // would not advance and the loop would not end.
    for (std::uint32_t y = 0; y < height; y += band) p.Set(0, y, kMarker);
    // Further separators go into row 0 alone; a test that needs cells in lower bands sets those
    // markers itself.
    for (std::uint32_t x : row0) p.Set(x, 0, kMarker);
    return p;
}

TEST_F(Font2DTest, Metrics2MarkerPairEndsTheBand) {
    OpenToolkit();
    // Row 0: markers at 0, 10, 11 (the pair ends the band) and at 20, which
    // must not start another cell. Row 12: cells 0..8 and 8..20.
    Picture p = Cells(32, 24, 12, {10, 11, 20});
    // The second band starts at row 12 with the marker Cells put in column 0; 8 and 20 close its
    // two cells and the pair 20, 21 ends it.
    p.Set(8, 12, kMarker);
    p.Set(20, 12, kMarker);
    p.Set(21, 12, kMarker);
    Write("fonts/cells.png", p.Png());
    // Characters are handed to cells in order, whatever the line breaks: A takes the first band's
    // cell, B and C the two of the second, although B shares a line with A.
    Write("fonts/cells.met", "METRICS2\ncells\n6\nAB\nC\n");
    Font2D* font = Read("cells");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, kFont2DBitmap);
    ASSERT_EQ(font->glyphCount, 3);
    EXPECT_EQ(Font2DGlyphIndex(font, 'A'), 0);
    EXPECT_EQ(Font2DGlyphIndex(font, 'B'), 1);
    EXPECT_EQ(Font2DGlyphIndex(font, 'C'), 2);
    const Glyph2D& a = font->glyphs[0];
    // Between separators 0 and 10 of a 12-row band on a 32 x 24 image.
    EXPECT_FLOAT_EQ(a.uLeft, 2.5f / 32.0f);
    EXPECT_FLOAT_EQ(a.vTop, 2.5f / 24.0f);
    EXPECT_FLOAT_EQ(a.uRight, 9.5f / 32.0f);
    EXPECT_FLOAT_EQ(a.vBottom, 11.5f / 24.0f);
    // The glyph is 9.5 - 2.5 = 7 wide and 11.5 - 2.5 = 9 high: a cell of 10 x 12 loses 3 pixels
    // each way to its separators and margin.
    EXPECT_FLOAT_EQ(a.advance, 7.0f / 9.0f);
    const Glyph2D& c = font->glyphs[2];
    EXPECT_FLOAT_EQ(c.uLeft, 10.5f / 32.0f);
    // The second band begins at row 12, so its glyphs start at 12 + 2.5. C's cell runs from 8 to
    // 20, which leaves a width of 12 - 3 = 9.
    EXPECT_FLOAT_EQ(c.vTop, 14.5f / 24.0f);
    EXPECT_FLOAT_EQ(c.advance, 9.0f / 9.0f);
    EXPECT_FLOAT_EQ(font->height, 9.0f);
    EXPECT_FLOAT_EQ(font->baseline, 6.0f / 9.0f);
    EXPECT_EQ(c.texture, font->textures[0]);
    EXPECT_EQ(c.textureIndex, 0);
}

TEST_F(Font2DTest, Metrics2CellsLeftWhenTheTextRunsOutGetNoGlyph) {
    OpenToolkit();
    Write("fonts/many.png", Cells(32, 16, 8, {4, 8, 12, 16, 20}).Png());
    // Five cells but two characters, and no line end after the last one: the text still counts in
    // full.
    Write("fonts/many.met", "METRICS2\nmany\n0\nxy");
    Font2D* font = Read("many");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 2);
    EXPECT_EQ(Font2DGlyphIndex(font, 'y'), 1);
}

TEST_F(Font2DTest, Metrics2ReadsUtf8Text) {
    OpenToolkit();
    // The markers at 0, 4, 8, 12 and 16 make four cells, one more than there are characters.
    Write("fonts/utf.png", Cells(32, 16, 8, {4, 8, 12, 16}).Png());
    // a, e acute (2 bytes), the euro sign (3 bytes); the fourth cell gets no glyph.
    Write("fonts/utf.met", "METRICS2\nutf\n0\na\xC3\xA9\xE2\x82\xAC\n");
    Font2D* font = Read("utf");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphCount, 3);
    EXPECT_EQ(Font2DGlyphIndex(font, 'a'), 0);
    // The glyphs are found by their decoded codes, not by bytes: C3 A9 is 0xE9 and E2 82 AC is
    // 0x20AC.
    EXPECT_EQ(Font2DGlyphIndex(font, 0xE9), 1);
    EXPECT_EQ(Font2DGlyphIndex(font, 0x20AC), 2);
    EXPECT_EQ(font->flags, kFont2DWideCodes);
    EXPECT_EQ(font->firstHighCode, 0xE9);
    // Sized by the range of codes and not by the number of glyphs: two high codes this far apart
    // need 8364 - 233 + 1 = 8132 entries.
    EXPECT_EQ(font->highTableSize, 0x20AC - 0xE9 + 1);
}

TEST_F(Font2DTest, Metrics2CharacterLineLongerThanTheLineBuffer) {
    OpenToolkit();
    // 5 bands of 32 cells, 4 pixels each.
    std::vector<std::uint32_t> row0;
    // With the marker in column 0, separators at 4 to 128 make 32 cells, and the picture is 129
    // wide so that the last one fits.
    for (std::uint32_t x = 4; x <= 128; x += 4) row0.push_back(x);
    Picture p = Cells(129, 40, 8, {});
    // Repeats the separators in each of the five bands, for 5 x 32 = 160 cells, enough for the 153
    // characters.
    for (std::uint32_t y = 0; y < 40; y += 8)
        for (std::uint32_t x : row0) p.Set(x, y, kMarker);
    Write("fonts/long.png", p.Png());
    // 150 two-byte characters (U+0100 ...) make a 300-byte line: the line
    // buffer ends in the middle of the 128th character. Then "XYZ".
    std::string text;
    for (std::uint32_t i = 0; i < 150; ++i) {
        const std::uint32_t code = 0x100 + i;
        // Two-byte UTF-8, which holds for codes from 0x80 to 0x7FF: 0x100 becomes C4 80. The codes
        // used here end at 0x195.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    Write("fonts/long.met", "METRICS2\nlong\n0\n" + text + "\nXYZ\n");
    Font2D* font = Read("long");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphCount, 153);
    // Checked one by one, since a character lost or split where the buffer ends would shift the
    // index of each one after it.
    for (std::int32_t i = 0; i < 150; ++i) {
        ASSERT_EQ(Font2DGlyphIndex(font, static_cast<std::uint32_t>(0x100 + i)), i) << i;
    }
    // The second text line carries on with the next free cell, so X, Y and Z take 150 to 152.
    EXPECT_EQ(Font2DGlyphIndex(font, 'X'), 150);
    EXPECT_EQ(Font2DGlyphIndex(font, 'Z'), 152);
    // Glyph 32 opens the second band.
    EXPECT_FLOAT_EQ(font->glyphs[32].vTop, 10.5f / 40.0f);
}

TEST_F(Font2DTest, Metrics2SecondTextureFollowsTheFirstText) {
    OpenToolkit();
    // The first picture has two cells, 0 to 4 and 4 to 8, so a and b use them up and the next line
    // of the file is the second texture's name.
    Write("fonts/one.png", Cells(16, 16, 8, {4, 8}).Png());
    Write("fonts/two.png", Cells(16, 32, 16, {6}).Png());
    // The rest of the first text line ("zz") is dropped.
    Write("fonts/pair.met", "METRICS2\none\n0\nabzz\ntwo\n2\nc\n");
    Font2D* font = Read("pair");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphCount, 3);
    EXPECT_EQ(Font2DGlyphIndex(font, 'z'), -1);
    const Glyph2D& c = font->glyphs[2];
    EXPECT_EQ(c.textureIndex, 1);
    EXPECT_EQ(c.texture, font->textures[1]);
    EXPECT_NE(font->textures[1], font->textures[0]);
    EXPECT_FLOAT_EQ(font->height, 13.0f);  // the last texture's band
    // The second texture brings its own baseline of 2 pixels, measured against its own band of 16
    // - 3 = 13 rows.
    EXPECT_FLOAT_EQ(font->baseline, 2.0f / 13.0f);
}

TEST_F(Font2DTest, Metrics2BadImagesAndTextFailTheRead) {
    OpenToolkit();
    struct Case {
        const char* name;
        Picture picture;
        const char* text;
    };
    Picture flat(16, 1, kBlack);
    flat.Set(0, 0, kMarker);
    // Marked only at the top left corner: with no second marker down column 0 the height of a band
    // can't be found.
    Picture unmarked(16, 16, kBlack);
    unmarked.Set(0, 0, kMarker);
    // A band gives three rows to its separator and margin, so bands of 3 and 1 leave nothing for
    // the glyph. The text rows are a byte that can't start a character, a continuation byte on its
    // own, a four-byte code that doesn't fit in 16 bits, and a two-byte character cut short by the
    // line end.
    const Case cases[] = {
        {"band_of_three", Cells(16, 12, 3, {8}), "a\n"},
        {"band_of_one", Cells(16, 12, 1, {8}), "a\n"},
        {"one_row_image", flat, "a\n"},
        {"no_band_marker", unmarked, "a\n"},
        {"invalid_first_byte", Cells(16, 16, 8, {4, 8}), "\xFF\n"},
        {"lone_continuation_byte", Cells(16, 16, 8, {4, 8}), "\x80\n"},
        {"code_past_0xffff", Cells(16, 16, 8, {4, 8}), "\xF0\x9F\x98\x80\n"},
        {"sequence_cut_by_line_end", Cells(16, 16, 8, {4, 8}), "\xC3\n"},
        {"bad_baseline", Cells(16, 16, 8, {4, 8}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("fonts/") + c.name + ".png", c.picture.Png());
        // A null text marks the case where the baseline line is a word instead of a number; that
        // file gets the valid text "a", so nothing else in it is at fault.
        const std::string baseline = c.text ? "0\n" : "baseline\n";
        Write(std::string("fonts/") + c.name + ".met",
              std::string("METRICS2\n") + c.name + "\n" + baseline + (c.text ? c.text : "a\n"));
        EXPECT_EQ(Read(c.name), nullptr);
    }
    // A band of four rows leaves one row of glyph: it reads.
    Write("fonts/band_of_four.png", Cells(16, 8, 4, {8}).Png());
    Write("fonts/band_of_four.met", "METRICS2\nband_of_four\n0\na\n");
    Font2D* font = Read("band_of_four");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->height, 1.0f);
}

// ---- METRICS3 ----

constexpr const char* kOutlineFile =
    "METRICS3\n"
    "Outline Sans\n"
    " A\n"
    "begin\n"
    "moveto 0 0\n"
    "lineto 0.5 0\n"
    "lineto 0.5 1\n"
    "lineto 0 1\n"
    "closepath\n"
    "moveto 1 0.5\n"  // a lone move: dropped, but its x is the advance
    "end\n"
    " B\n"
    "begin\n"
    "moveto 0 0\n"
    "curveto 0.25 0.5 0.5 0.5 0.75 0\n"
    "comment lines are ignored\n"
    "end\n";

TEST_F(Font2DTest, Metrics3OutlinesBecomeLockedPaths) {
    OpenToolkit();
    // A's path is a closed box followed by a lone move, B's is a single open curve.
    Write("fonts/outline.met", kOutlineFile);
    Font2D* font = Read("outline");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, kFont2DOutline);
    EXPECT_EQ(font->render, DrawOutlineString2D);
    EXPECT_FLOAT_EQ(font->height, 1.0f);
    EXPECT_FLOAT_EQ(font->baseline, 0.0f);
    ASSERT_EQ(font->glyphCount, 2);
    const Glyph2D& a = font->glyphs[static_cast<std::size_t>(Font2DGlyphIndex(font, 'A'))];
    EXPECT_EQ(a.texture, nullptr);
    ASSERT_NE(a.path, nullptr);
    EXPECT_EQ(a.path->next, nullptr);  // the lone move was removed
    EXPECT_EQ(a.path->count, 5);       // locked: move, three lines, the closing line
    EXPECT_EQ(a.path->closed, 1);
    EXPECT_FLOAT_EQ(a.advance, 1.0f);
    const Glyph2D& b = font->glyphs[static_cast<std::size_t>(Font2DGlyphIndex(font, 'B'))];
    ASSERT_NE(b.path, nullptr);
    EXPECT_EQ(b.path->flat, 0);
    // The move and the curve's three points; flat is 0 as the path still holds a curve.
    EXPECT_EQ(b.path->count, 4);
    // The first number on the curve line, 0.25, and not the x of its end point, 0.75.
    EXPECT_FLOAT_EQ(b.advance, 0.25f);
}

TEST_F(Font2DTest, Metrics3FaultsAndGlyphlessFiles) {
    using namespace std::string_literals;
    OpenToolkit();
    struct Case {
        const char* name;
        std::string text;
        bool reads;
        std::int32_t glyphs;  // when 1, the glyph of 'A'
    };
    // The s suffix makes these std::string, which keeps the zero byte inside code_zero_line; a
    // plain C string would end there. An end without a begin still yields a glyph, while a glyph
    // that is never ended is dropped and the font reads. 1e999 is beyond the range of a double and
    // so counts as infinite.
    const Case cases[] = {
        {"no_name_line", "METRICS3\n"s, true, 0},
        {"empty_name_line", "METRICS3\n\n A\nbegin\nend\n"s, true, 0},
        // A character line whose code is 0 leaves no character pending.
        {"code_zero_line", "METRICS3\nn\n \0\n A\nbegin\nend\n"s, true, 1},
        {"end_without_begin", "METRICS3\nn\n A\nend\n"s, true, 1},
        {"unended_glyph", "METRICS3\nn\n A\nbegin\nmoveto 0 0\n"s, true, 0},
        {"invalid_first_byte", "METRICS3\nn\n \xFF\nbegin\nend\n"s, false, 0},
        {"code_past_0xffff", "METRICS3\nn\n \xF0\x9F\x98\x80\nbegin\nend\n"s, false, 0},
        {"not_a_number", "METRICS3\nn\n A\nbegin\nmoveto nan 0\nend\n"s, false, 0},
        {"infinite", "METRICS3\nn\n A\nbegin\nlineto 1e999 0\nend\n"s, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("fonts/") + c.name + ".met", c.text);
        Font2D* font = Read(c.name);
        ASSERT_EQ(font != nullptr, c.reads);
        // An expected failure leaves no font to look into, so the glyph checks are passed over.
        if (!font) continue;
        EXPECT_EQ(font->glyphCount, c.glyphs);
        if (c.glyphs == 1) {
            EXPECT_EQ(Font2DGlyphIndex(font, 'A'), 0);
        }
    }
}

// ---- Drawing ----

class Font2DDrawTest : public Font2DTest {
protected:
    // A 256 x 256 texture: glyph "A" at (0, 0)-(16, 32) white over its top
    // half and red below, a space at (32, 0)-(48, 32) black, "B" at
    // (64, 0)-(80, 32) green.
    void WriteDrawingFont() {
        // Each glyph has its own colour, so a pixel on screen tells which glyph, and which half of
        // A, it came from.
        Picture p(256, 256, kBlack);
        p.Fill(0, 0, 16, 16, kWhite);
        p.Fill(0, 16, 16, 32, kRed);
        p.Fill(64, 0, 80, 32, kGreen);
        Write("fonts/draw.png", p.Png());
        // All three glyphs are 16 x 32, so each advances by 0.5 times the size.
        Write("fonts/draw.met", "METRICS1\ndraw\n0\n65 0 0 16 32\n32 32 0 48 32\n66 64 0 80 32\n");
    }
};

TEST_F(Font2DDrawTest, SixtyFiveCharactersDrawInTwoBatches) {
    BeginFrame();
    WriteDrawingFont();
    Font2D* font = Read("draw");
    ASSERT_NE(font, nullptr);
    Brush2D* brush = CreateBrush2D();
    const std::string text(65, 'A');
    float position[2] = {0, 0};
    // Reading the font comes after BeginFrame's own clear, so the log is emptied again and holds
    // the string's draws alone.
    Log().Clear();
    DrawBitmapString2D(font, text.c_str(), 0.01f, position, brush);
    // 64 quads of 4 vertices, then 1.
    EXPECT_EQ(DrawnVertexCounts(Log()), (std::vector<DWORD>{256, 4}));
    // The caller's position is moved on by the width of the string, 65 x 0.5 x 0.01 = 0.325, so a
    // next string can follow on.
    EXPECT_FLOAT_EQ(position[0], 65 * 0.5f * 0.01f);
    EndFrame();
    DestroyBrush2D(brush);
}

TEST_F(Font2DDrawTest, DrawnStringPutsGlyphPixelsInsideEachGlyphBoxOnly) {
    BeginFrame();
    WriteDrawingFont();
    Font2D* font = Read("draw");
    ASSERT_NE(font, nullptr);
    Brush2D* brush = CreateBrush2D();
    // 32 px high from px (16, 96): A spans px 16..32, the space 32..48, B 48..64.
    float position[2] = {0.125f, 0.25f};
    ASSERT_EQ(DrawBitmapString2D(font, "A B", 0.25f, position, brush), font);
    // Three advances of 0.5 x 0.25 = 0.125 from 0.125 end at 0.5, which is px 64, the right edge
    // of B.
    EXPECT_FLOAT_EQ(position[0], 0.125f + 3 * 0.5f * 0.25f);
    const std::vector<std::uint32_t> pixels = EndFrame();
    // An ASSERT because the lookups below index the vector without a range check.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kSide + x] & 0x00FFFFFFu; };
    // The texture's top row is the glyph's top: white above, red below.
    EXPECT_EQ(at(24, 70), 0xFFFFFFu);
    EXPECT_EQ(at(24, 90), 0xFF0000u);
    EXPECT_EQ(at(40, 80), 0x000000u);  // the space's black cell
    EXPECT_EQ(at(56, 80), 0x00FF00u);
    EXPECT_EQ(at(70, 80), kBackground);
    EXPECT_EQ(at(24, 60), kBackground);
    EXPECT_EQ(at(24, 100), kBackground);
    // Every glyph pixel of the rows lies in its own glyph's box.
    int white = 0, green = 0;
    for (int y = 60; y < 100; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t c = at(x, y);
            // Red is A's lower half, so both colours are counted together as A's pixels and
            // checked against the same box.
            if (c == 0xFFFFFFu || c == 0xFF0000u) {
                ++white;
                EXPECT_TRUE(x >= 16 && x < 32 && y >= 64 && y < 96) << x << "," << y;
            } else if (c == 0x00FF00u) {
                ++green;
                EXPECT_TRUE(x >= 48 && x < 64 && y >= 64 && y < 96) << x << "," << y;
            }
        }
    }
    // A box is 16 x 32 = 512 pixels. Asking for 15 x 31 = 465 allows for one column and one row
    // lost at the edges.
    EXPECT_GE(white, 15 * 31);
    EXPECT_GE(green, 15 * 31);
    DestroyBrush2D(brush);
}

TEST_F(Font2DDrawTest, OutlineStringIsStrokedGlyphByGlyph) {
    BeginFrame();
    Write("fonts/outline.met", kOutlineFile);
    Font2D* font = Read("outline");
    ASSERT_NE(font, nullptr);
    Brush2D* brush = CreateBrush2D();
    const std::uint8_t yellow[4] = {255, 255, 0, 255};
    // One colour in all four places keeps the stroke even, so the pixels can be compared exactly.
    SetBrush2DColours(brush, yellow, yellow, yellow, yellow);
    brush->halfWidth = 0.05f;  // 1.6 px at this size
    // Each A is 0.5 x 1 local units, 16 x 32 px, with an advance of 1 (32 px).
    float position[2] = {0.125f, 0.25f};
    Log().Clear();
    ASSERT_EQ(DrawOutlineString2D(font, "AA", 0.25f, position, brush), font);
    // One draw for each glyph, where a bitmap string gathers up to 64 glyphs into one.
    EXPECT_EQ(DrawnVertexCounts(Log()).size(), 2u);
    EXPECT_FLOAT_EQ(position[0], 0.125f);  // not moved
    const std::vector<std::uint32_t> pixels = EndFrame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kSide + x] & 0x00FFFFFFu; };
    // First A: sides at px 16 and 32, top row 64, bottom row 96.
    EXPECT_EQ(at(16, 80), 0xFFFF00u);
    // The stroke reaches 1.6 px to either side of the line, so the side at px 32 covers px 31, and
    // the bottom at 96 covers row 95.
    EXPECT_EQ(at(31, 80), 0xFFFF00u);
    EXPECT_EQ(at(24, 64), 0xFFFF00u);
    EXPECT_EQ(at(24, 95), 0xFFFF00u);
    EXPECT_EQ(at(24, 80), kBackground);  // inside
    // Second A, 32 px further.
    EXPECT_EQ(at(48, 80), 0xFFFF00u);
    // The second A starts at 16 + 32 = 48, so its right side is at px 64 and the same reach covers
    // px 63.
    EXPECT_EQ(at(63, 80), 0xFFFF00u);
    EXPECT_EQ(at(56, 80), kBackground);
    // The outline is half as wide as its advance, which leaves px 32 to 48 empty apart from the
    // strokes' edges.
    EXPECT_EQ(at(40, 80), kBackground);  // between the glyphs
    DestroyBrush2D(brush);
}

}  // namespace
}  // namespace varnok::engine
