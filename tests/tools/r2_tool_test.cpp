/*
 * Checks the conversion between the text form of an R2 document and its tree, in both directions.
 * Parsing splits a text in two: names, numbers and strings go into an initialised tree, while the
 * bytes of file values are collected in a separate vector, so a dump needs both halves of the same
 * build. Round trips compare the text exactly, which makes spacing, number format and escapes part
 * of what is tested. Other tests cover refused input, empty file values, deep nesting and output
 * to a stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/r2_text.h"
#include "tools/lib/wad_writer.h"

namespace varnok {
namespace {

using namespace std::string_view_literals;

// Canonical text: what the writer gives back for it.
constexpr const char* kCanonical =
    "wad {\n"
    "    int version = -3\n"
    "    float gamma = 1.25\n"
    "    float tiny = 1e-20\n"
    "    bool windowed = true\n"
    "    bool odd = 7\n"
    "    string title = \"Say \\\"hi\\\"\\n\\tand \\\\ \\xe9t\\xe9\"\n"
    "    empty {\n"
    "    }\n"
    "    ASSETS {\n"
    "        \"CLUBS BIN\" {\n"
    "            int \"size uncompressed\" = 0\n"
    "            bool compressed = false\n"
    "            int size = 4\n"
    "            file file = <00ff10ab>\n"
    "        }\n"
    "        logo.png {\n"
    "            file file = <89504e470d0a>\n"
    "            file again = <01>\n"
    "        }\n"
    "    }\n"
    "}\n";

// One parse target: the tree and the file bytes its file values point into. The constructor
// initialises the tree, so a test can parse into it at once; a fresh one per parse keeps earlier
// content out.
struct Built {
    R2Tree tree;
    std::vector<std::uint8_t> data;
    Built() { tree.Init(8192, 4096, 4096); }
};

// A refused dump is recorded as a failure with its reason but does not stop the test, so the
// caller's comparison still runs on whatever text came back.
std::string Dump(const R2Tree& tree, const std::vector<std::uint8_t>& data) {
    std::string text;
    std::string error;
    EXPECT_TRUE(R2TreeToText(tree, data, text, error)) << error;
    return text;
}

TEST(R2Text, BuildThenLoadThenDumpGivesTheSameText) {
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree(kCanonical, b.tree, b.data, error)) << error;
    EXPECT_EQ(Dump(b.tree, b.data), kCanonical);

    // The same through the image a file would hold.
    std::vector<std::uint8_t> image;
    // The image carries the tree without the file bytes, which is why the dump of the loaded tree
    // below still takes b.data.
    ASSERT_TRUE(b.tree.SaveToImage(image));
    R2Tree loaded;
    loaded.Init(8192, 4096, 4096);
    ASSERT_EQ(loaded.LoadFromMemory(image.data(), image.size(), "wad.r2"), 1);
    EXPECT_EQ(Dump(loaded, b.data), kCanonical);
}

TEST(R2Text, BuiltValuesReadBackThroughTheCursorsAndTheDataFile) {
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree(kCanonical, b.tree, b.data, error)) << error;
    // The bytes of the three file values lie end to end in text order with nothing between them:
    // four from "CLUBS BIN", six from logo.png's first value and one from its second.
    EXPECT_EQ(b.data,
              (std::vector<std::uint8_t>{0x00, 0xff, 0x10, 0xab, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x01}));

    R2Block root;
    root.SetToRoot(b.tree);
    R2Node v;
    ASSERT_EQ(root.FindValue("version", v), 1);
    EXPECT_EQ(v.GetInt(nullptr, 0), -3);
    ASSERT_EQ(root.FindValue("title", v), 1);
    char text[64];
    EXPECT_STREQ(v.GetString(text, sizeof text, ""), "Say \"hi\"\n\tand \\ \xe9t\xe9");
    ASSERT_EQ(root.FindValue("odd", v), 1);
    // The stored number comes back as 7 and is not reduced to 1, which is why the text form shows
    // such a bool as a number instead of true.
    EXPECT_EQ(v.GetBool(nullptr, 0), 7);

    R2Block assets, logo;
    // Both names are asked for in another case than the text has (ASSETS, logo.png), so this also
    // holds block lookup to ignoring case.
    root.FindBlock(2, assets, "assets");
    assets.FindBlock(2, logo, "LOGO.PNG");
    ASSERT_EQ(logo.found, 1);
    test::TempDir dir;
    // GetFile takes its bytes from the opened data file, so the collected bytes must be on disk
    // first. The value starts at offset 4, after the four bytes of "CLUBS BIN"; the first four of
    // its six bytes are 89 50 4e 47.
    const auto dataPath = dir.write("wad.r2f", std::string(b.data.begin(), b.data.end()));
    ASSERT_EQ(b.tree.OpenDataFile(dataPath.c_str()), 1);
    ASSERT_EQ(logo.FindValue("file", v), 1);
    char bytes[8] = {};
    v.GetFile(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "\x89PNG");
}

TEST(R2Text, LooseInputIsWrittenBackInCanonicalForm) {
    // Covers what the parser accepts but the writer never gives back: comments, needless quotes,
    // two values on one line, 1 for true, a plus sign and trailing zero, and hex digits in either
    // case spread over lines.
    const char* loose =
        "# preferences\n"
        "\"Prefs\"   {   # the root\n"
        "  int \"Width\"=640\n"
        "  bool on = 1   float f = +2.50\n"
        "  file blob = < 0A 0b\n  0c >\n"
        "}\n";
    const char* canonical =
        "Prefs {\n"
        "    int Width = 640\n"
        "    bool on = true\n"
        "    float f = 2.5\n"
        "    file blob = <0a0b0c>\n"
        "}\n";
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree(loose, b.tree, b.data, error)) << error;
    EXPECT_EQ(Dump(b.tree, b.data), canonical);
}

TEST(R2Text, EmptyTextIsTheEmptyDocument) {
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree("# nothing\n", b.tree, b.data, error)) << error;
    EXPECT_TRUE(b.tree.IsEmpty());
    EXPECT_EQ(Dump(b.tree, b.data), "");
}

TEST(R2Text, BadTextIsRefusedWithItsLine) {
    struct Case {
        // A view and not a plain pointer, so that the cases written with the sv suffix keep their
        // full length past the embedded zero byte.
        std::string_view text;
        const char* error;
    };
    const Case cases[] = {
        {"int x = 1\n", "line 1: a value must stand inside a block"},
        {"a {\n}\nb {\n}\n", "line 3: a document has only one root block"},
        {"a {\n  int x = 1\n", "line 1: block \"a\" is not closed"},
        {"a {\n}\n}\n", "line 3: '}' without an open block"},
        {"a {\n  int x = 1.5\n}\n", "line 2: expected an int value, found '1.5'"},
        {"a {\n  int x = 99999999999\n}\n", "line 2: expected an int value, found '99999999999'"},
        {"a {\n  bool b = 256\n}\n", "line 2: expected true, false or 0-255, found '256'"},
        {"a {\n  string s = \"\"\n}\n", "line 2: a string value cannot be empty"},
        {"a {\n  string s = \"\\x00\"\n}\n", "line 2: texts cannot hold a zero byte"},
        {"a {\n  string s = \"open\n}\n", "line 2: unterminated quoted text"},
        // A raw zero byte would cut the text where the document stores it.
        {"a {\n  string s = \"cut\0here\"\n}\n"sv, "line 2: quoted text holds a raw zero byte"},
        {"a {\n\n  string \"na\0me\" = \"x\"\n}\n"sv, "line 3: quoted text holds a raw zero byte"},
        {"a {\n  int x = 1 \x01\n}\n", "line 2: unexpected character '\\x01'"},
        {"a {\n  file f = <abc>\n}\n", "line 2: hex data has an odd number of digits"},
        {"a {\n  number x = 1\n}\n", "line 2: expected '{' or a value type before 'x'"},
        {"a {\n  int x 1\n}\n", "line 2: expected '=' after \"x\""},
        {"\"\" {\n}\n", "line 1: a block needs a name"},
        {"a {\n  int x = 1 ;\n}\n", "line 2: unexpected character ';'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Built b;
        std::string error;
        EXPECT_FALSE(R2TextToTree(c.text, b.tree, b.data, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(R2Text, ADocumentThatDoesNotFitIsRefused) {
    R2Tree tree;
    tree.Init(64, 64, 64);
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_FALSE(R2TextToTree("a {\n int x = 1\n int y = 2\n int z = 3\n int w = 4\n}\n", tree, data, error));
    EXPECT_EQ(error, "line 5: no room for \"w\"");
}

TEST(R2Text, DumpRefusesWhatItCannotShow) {
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree("a {\n  file f = <0102>\n  file g = <03>\n}\n", b.tree, b.data, error)) << error;
    std::string text;
    // A data file cut short: g starts past its end.
    EXPECT_FALSE(R2TreeToText(b.tree, std::span(b.data).first(1), text, error));
    // With one byte kept, f starts inside the data at offset 0 and g outside it at offset 2, so g
    // is the value named.
    EXPECT_EQ(error, "file value \"g\" lies past the end of the data file");

    R2Tree open;
    open.Init(256, 256, 256);
    // The block is never ended, and a tree with an open block is refused.
    open.BeginBlock("a");
    EXPECT_FALSE(R2TreeToText(open, {}, text, error));
}

// An empty file value points at the end of the data file and is shown as
// <>, wherever it sorts among values that hold bytes.
TEST(R2Text, EmptyFileValue) {
    const char* text =
        "a {\n"
        "    file early = <>\n"
        "    file bytes = <0102>\n"
        "    file late = <>\n"
        "    file more = <03>\n"
        "}\n";
    Built b;
    std::string error;
    ASSERT_TRUE(R2TextToTree(text, b.tree, b.data, error)) << error;
    // The empty values add no bytes, so the data is just 01 02 followed by 03.
    EXPECT_EQ(b.data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Dump(b.tree, b.data), text);

    // An archive table with empty entries on both sides of a full one.
    WadWriter writer;
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t> some = {0xAB, 0xCD};
    // The backslash splits the name into a block D and a block for the entry. In the dump below
    // the empty entries have no size line, while M.BIN shows its 2 bytes.
    ASSERT_TRUE(writer.AddFile("D\\A.BIN", none, WadStorage::Stored, true, error));
    ASSERT_TRUE(writer.AddFile("D\\M.BIN", some, WadStorage::Stored, true, error));
    ASSERT_TRUE(writer.AddFile("D\\Z.BIN", none, WadStorage::Stored, true, error));
    std::vector<std::uint8_t> toc;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(writer.Build(toc, data, error)) << error;
    R2Tree tree;
    tree.Init(8192, 4096, 4096);
    ASSERT_NE(tree.LoadFromMemory(toc.data(), toc.size(), "toc"), 0);
    std::string dumped;
    ASSERT_TRUE(R2TreeToText(tree, data, dumped, error)) << error;
    // Written by hand from the three entries above.
    EXPECT_EQ(dumped,
              "wad {\n"
              "    D {\n"
              "        A.BIN {\n"
              "            bool compressed = false\n"
              "            file file = <>\n"
              "        }\n"
              "        M.BIN {\n"
              "            bool compressed = false\n"
              "            int size = 2\n"
              "            file file = <abcd>\n"
              "        }\n"
              "        Z.BIN {\n"
              "            bool compressed = false\n"
              "            file file = <>\n"
              "        }\n"
              "    }\n"
              "}\n");
}

// A deeply nested document: the text grows with the document, written in
// pieces, and a damaged document writes nothing.
TEST(R2Text, DeepNestingDumpIsLinearAndStreamed) {
    R2Tree tree;
    tree.Init(1 << 16, 4096, 4096);
    // All the blocks are opened before the first is closed, which nests them 100 deep.
    for (int i = 0; i < 100; ++i) ASSERT_NE(tree.BeginBlock("b"), 0);
    for (int i = 0; i < 100; ++i) ASSERT_NE(tree.EndBlock("b"), 0);
    std::string text;
    std::string error;
    ASSERT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    // 100 "b {" and 100 "}" lines (6 bytes) with 4 spaces per level up to 32
    // levels: 600 + 8 * (0 + 1 + ... + 32 + 67 * 32) = 21976.
    EXPECT_EQ(text.size(), 21976u);
    // 32 levels of 4 spaces make 128, the deepest indent; deeper blocks keep it, so 129 spaces in
    // a row must not occur.
    EXPECT_NE(text.find(std::string(128, ' ') + "b {\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(129, ' ')), std::string::npos);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(R2TreeToStream(tree, {}, file, error)) << error;
    // The stream stands at its end after writing and needs repositioning before it can be read.
    std::rewind(file);
    std::string streamed;
    char chunk[4096];
    // Appends just the bytes each read returned: the 21976 bytes come as five full chunks of 4096
    // and a last one of 1496.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) streamed.append(chunk, got);
    std::fclose(file);
    EXPECT_EQ(streamed, text);

    R2Tree open;
    open.Init(256, 256, 256);
    open.BeginBlock("a");
    std::FILE* none = std::tmpfile();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(R2TreeToStream(open, {}, none, error));
    // A position of 0 shows that the open block was noticed before the first byte went out, so no
    // partial text is left behind.
    EXPECT_EQ(std::ftell(none), 0);
    std::fclose(none);
}

}  // namespace
}  // namespace varnok
