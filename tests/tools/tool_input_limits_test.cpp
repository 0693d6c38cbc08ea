// The data tools run as a user runs them, on small inputs built to make them
// trust a size, an offset or a depth they should not: each must refuse with a
// message naming what it refused and a non-zero exit, or finish in work
// bounded by its input.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "tools/lib/wad_writer.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using test::ReadHostFile;
using test::RunTool;
using test::ToolRun;

void WriteBytes(const test::TempDir& dir, const std::string& relative,
                const std::vector<std::uint8_t>& bytes) {
    // The bytes go through a string built from a range, which keeps zero bytes that a C string
    // would stop at.
    dir.write(relative, std::string(bytes.begin(), bytes.end()));
}

// An archive table with one folder "D" of hand-made file blocks.
struct FileBlock {
    const char* name;
    std::int32_t uncompressed;  // 0: no "size uncompressed" value
    bool compressed;
    std::int32_t size;
};

// Builds the table by hand because the sizes and names wanted here need not match any data. Blocks
// are closed in the reverse of the order they were opened, all of them before the image is saved.
std::vector<std::uint8_t> TocImage(std::initializer_list<FileBlock> files) {
    R2Tree tree;
    tree.Init(WadArchive::kTocNodeBytes, WadArchive::kTocNameBytes, WadArchive::kTocValueBytes);
    tree.BeginBlock("wad");
    tree.BeginBlock("D");
    for (const FileBlock& f : files) {
        tree.BeginBlock(f.name);
        if (f.uncompressed != 0) tree.Nodes().AddInt("size uncompressed", f.uncompressed, 0);
        tree.Nodes().AddBool("compressed", f.compressed ? 1 : 0, 7);
        tree.Nodes().AddInt("size", f.size, f.size ^ 1);
        tree.Nodes().AddFile("file", 0);
        tree.EndBlock(f.name);
    }
    tree.EndBlock("D");
    tree.EndBlock("wad");
    std::vector<std::uint8_t> image;
    // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_TRUE(tree.SaveToImage(image));
    return image;
}

TEST(ToolInputLimits, DamagedEntryClaims2gb) {
    test::TempDir dir;
    // The entry claims 0x7FFFFFF0 = 2147483632 bytes unpacked from 4 stored ones. Under the
    // address space limit of RunTool, a tool that reserved that much first would fail to get it
    // instead of reporting the entry.
    WriteBytes(dir, "root/library/wad.r2", TocImage({{"BOMB.BIN", 0x7FFFFFF0, true, 4}}));
    dir.write("root/library/wad.r2f", "abcd");
    ToolRun run = RunTool(dir, "wad-tool", "extract root out");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("D\\BOMB.BIN: the entry is damaged"), std::string::npos) << run.err;
}

TEST(ToolInputLimits, UnsafeEntryNamesAreNamedAndFailTheExtract) {
    test::TempDir dir;
    WriteBytes(dir, "root/library/wad.r2",
               TocImage({{"..", 0, false, 2}, {"a\x01z", 0, false, 2}, {"ok.txt", 0, false, 2}}));
    // The data file is 2 bytes long and each of the three entries has size 2, so ok.txt, the last
    // of them, can only come out as "hi" if its data starts at the beginning of the file.
    dir.write("root/library/wad.r2f", "hi");
    ToolRun run = RunTool(dir, "wad-tool", "extract root out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("unsafe name or path: D\\..\n"), std::string::npos) << run.err;
    // The control byte 0x01 reaches the message as the four characters \x01, so a name from the
    // archive cannot send raw control codes to the terminal.
    EXPECT_NE(run.err.find("unsafe name or path: D\\a\\x01z\n"), std::string::npos) << run.err;
    EXPECT_EQ(ReadHostFile(dir.path() / "out" / "D" / "ok.txt"), "hi");  // the safe entry is still written
    EXPECT_FALSE(fs::exists(dir.path() / "D"));
}

TEST(ToolInputLimits, DeepNestingDumpIsStreamedAndLinear) {
    test::TempDir dir;
    // With no cap on the indent, the blanks alone would be 8 * (0 + 1 + ... + 19999) = 1599920000
    // bytes, growing with the square of the depth. The cap keeps the output in proportion to the
    // input.
    constexpr int kDepth = 20000;
    R2Tree tree;
    tree.Init(1 << 20, 4096, 4096);
    for (int i = 0; i < kDepth; ++i) ASSERT_NE(tree.BeginBlock("b"), 0);
    for (int i = 0; i < kDepth; ++i) ASSERT_NE(tree.EndBlock("b"), 0);
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(tree.SaveToImage(image));
    WriteBytes(dir, "deep.r2", image);
    ToolRun run = RunTool(dir, "r2-tool", "dump deep.r2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 20,000 "b {" and "}" line pairs of 6 bytes, each line indented 4
    // spaces per level up to 32 levels:
    // 120000 + 8 * (0 + 1 + ... + 32 + 19967 * 32) = 5235776.
    EXPECT_EQ(run.out.size(), 5235776u);
}

TEST(ToolInputLimits, RawNulInQuotedTextIsRefusedWithItsLine) {
    test::TempDir dir;
    // The length is given because the text holds a zero byte, at which a string made from the bare
    // literal would end. The 31 bytes run up to the closing brace.
    dir.write("doc.txt", std::string("a {\n    string s = \"cut\0here\"\n}\n", 31));
    ToolRun run = RunTool(dir, "r2-tool", "build doc.txt doc.r2");
    EXPECT_EQ(run.exitCode, 1);
    // The whole message is compared, since the line number is the point: the zero byte stands in
    // the second line of the text.
    EXPECT_EQ(run.err, "r2-tool: doc.txt: line 2: quoted text holds a raw zero byte\n");
    EXPECT_FALSE(fs::exists(dir.path() / "doc.r2"));
}

TEST(ToolInputLimits, EmptyFileValueDumpsAsEmpty) {
    test::TempDir dir;
    WadWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFile("D\\A.BIN", {}, WadStorage::Stored, true, error));
    ASSERT_TRUE(writer.AddFile("D\\B.BIN", std::vector<std::uint8_t>{0x12}, WadStorage::Stored, true, error));
    std::vector<std::uint8_t> toc;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(writer.Build(toc, data, error)) << error;
    WriteBytes(dir, "wad.r2", toc);
    WriteBytes(dir, "wad.r2f", data);
    ToolRun run = RunTool(dir, "r2-tool", "dump wad.r2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // An entry without data must show as <> rather than fail or borrow the byte of B.BIN, the one
    // byte in the data file. The indent of 12 blanks is three levels deep: wad, D and the file.
    EXPECT_NE(run.out.find("A.BIN {\n            bool compressed = false\n            file file = <>\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("file file = <12>\n"), std::string::npos) << run.out;

    // Without its data file the values cannot be shown.
    fs::remove(dir.path() / "wad.r2f");
    run = RunTool(dir, "r2-tool", "dump wad.r2");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("data file wad.r2f is missing"), std::string::npos) << run.err;
}

// A .SIN/.SOF pair: the texts, and one u32 offset per number.
void WriteTable(const test::TempDir& dir, const std::string& texts,
                const std::vector<std::uint32_t>& offsets) {
    // Both files share the stem T, since the tests pass only T.SIN to the tool and it has to find
    // the offsets itself.
    dir.write("T.SIN", texts);
    ByteWriter sof;
    for (std::uint32_t offset : offsets) sof.u32(offset);
    WriteBytes(dir, "T.SOF", sof.take());
}

TEST(ToolInputLimits, ManyOffsetsIntoOneLongTextAreRefused) {
    test::TempDir dir;
    std::string text(65535, 'a');
    text.push_back('\0');
    // All 4096 offsets are 0, so each number names the same long text. Every offset is valid by
    // itself; only their sum is out of proportion to the files.
    WriteTable(dir, text, std::vector<std::uint32_t>(4096, 0));
    ToolRun run = RunTool(dir, "string-table-tool", "dump T.SIN");
    EXPECT_EQ(run.exitCode, 1);
    // 4096 numbers x 65535 bytes = 268431360 bytes from 65536 + 16384 bytes.
    EXPECT_NE(run.err.find("T.SIN refused: its 4096 numbers name 268431360 bytes of text"), std::string::npos)
        << run.err;
    // Nothing may be printed before the refusal, so the total has to be worked out ahead of the
    // first text.
    EXPECT_TRUE(run.out.empty());
}

TEST(ToolInputLimits, RefusedOffsetsAreNamedAndFailTheDump) {
    test::TempDir dir;
    // The text file is 6 bytes long: 0 and 3 begin "ab" and "cd", 999 is far outside, and 6 is the
    // first offset past the end, the edge an off-by-one check would let through.
    WriteTable(dir, std::string("ab\0cd\0", 6), {0, 999, 3, 6});
    ToolRun run = RunTool(dir, "string-table-tool", "dump T.SIN");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("2 numbers refused (offset outside the text file): 1, 3\n"), std::string::npos)
        << run.err;
    // Refused numbers do not stop the dump: the good texts are still written under their own
    // numbers, and only the exit status and the message report the failure.
    EXPECT_EQ(run.out,
              "0 ab\n"
              "# 1 refused: its offset does not name a text inside the .SIN file\n"
              "2 cd\n"
              "# 3 refused: its offset does not name a text inside the .SIN file\n");
}

}  // namespace
}  // namespace varnok
