#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_text.h"
#include "base/r2_tree.h"
#include "tests/support/temp_dir.h"

namespace varnok {
namespace {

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

struct Built {
    R2Tree tree;
    std::vector<std::uint8_t> data;
    Built() { tree.Init(8192, 4096, 4096); }
};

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
    EXPECT_EQ(v.GetBool(nullptr, 0), 7);

    R2Block assets, logo;
    root.FindBlock(2, assets, "assets");
    assets.FindBlock(2, logo, "LOGO.PNG");
    ASSERT_EQ(logo.found, 1);
    test::TempDir dir;
    const auto dataPath = dir.write("wad.r2f", std::string(b.data.begin(), b.data.end()));
    ASSERT_EQ(b.tree.OpenDataFile(dataPath.c_str()), 1);
    ASSERT_EQ(logo.FindValue("file", v), 1);
    char bytes[8] = {};
    v.GetFile(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "\x89PNG");
}

TEST(R2Text, LooseInputIsWrittenBackInCanonicalForm) {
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
        const char* text;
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
        {"a {\n  file f = <>\n}\n", "line 2: file data cannot be empty"},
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
    ASSERT_TRUE(R2TextToTree("a {\n  file f = <0102>\n}\n", b.tree, b.data, error)) << error;
    std::string text;
    EXPECT_FALSE(R2TreeToText(b.tree, {}, text, error));  // no data file
    EXPECT_EQ(error, "file value \"f\" lies past the end of the data file");

    R2Tree open;
    open.Init(256, 256, 256);
    open.BeginBlock("a");
    EXPECT_FALSE(R2TreeToText(open, {}, text, error));
}

}  // namespace
}  // namespace varnok
