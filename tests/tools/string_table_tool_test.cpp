/*
 * Tests the text form of string tables and the binary pair it is built into, one image of
 * zero-terminated texts and one of 4-byte offsets. The parser is tried alone on good and bad
 * sources. The round trip then goes from texts to image, to a loaded table, to a dump, and back
 * through the parser to an equal image. Since a dump must parse again, numbers the table refuses
 * are written as comment lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/string_table.h"
#include "tools/lib/string_table_text.h"

using namespace varnok;

TEST(StringTableText, ParsesNumberedTextsWithEscapesCommentsAndGaps) {
    const char* source =
        "# month names\r\n"
        "\n"
        "3 March\r\n"
        "0 Tab\\there\n"
        "   # an indented comment\n"
        "1\n"
        "5  two leading blanks kept as one\n"
        "6 back\\\\slash \\x7F \\n line\n";
    // The list is as long as the highest number plus one, here 6 + 1, whatever order the lines
    // come in: March is given before number 0 yet lands at index 3.
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(ParseStringTableText(source, texts, error)) << error;
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Tab\there");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "");  // a gap
    EXPECT_EQ(texts[3], "March");
    EXPECT_EQ(texts[5], " two leading blanks kept as one");
    EXPECT_EQ(texts[6], "back\\slash \x7F \n line");
}

TEST(StringTableText, RejectsBadLinesNamingTheLine) {
    using namespace std::string_view_literals;
    // The sources are string views with the sv suffix because one holds raw zero bytes, where a
    // plain C string would end. That literal is also split before its "0", as \0 followed by the
    // digit 0 would be read as one octal escape.
    struct Case {
        std::string_view source;
        const char* message;
    } cases[] = {
        {"0 a\nx b\n"sv, "line 2"},
        {"1 a\n1 b\n"sv, "given twice"},
        {"0 bad \\q escape\n"sv, "unknown escape"},
        {"0 ends with \\"sv, "backslash ends"},
        {"0 nul \\x00 inside\n"sv, "\\x00"},
        {"0 short \\x4\n"sv, "two hex digits"},
        {"1000000 too big\n"sv, "line 1"},
        {"-1 negative\n"sv, "line 1"},
        {" 4 indented\n"sv, "must start with its number"},
        // Found by fuzzing: a raw NUL byte would have split the text in the .SIN file.
        {"2 a\\t\x03\0\0\0"
         "0\n5\n"sv,
         "NUL byte"},
    };
    for (const Case& c : cases) {
        // A parse that fails must leave the caller's list as it was, even when the lines before
        // the bad one were good.
        std::vector<std::string> texts{"kept"};
        std::string error;
        EXPECT_FALSE(ParseStringTableText(c.source, texts, error)) << c.source;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.source << " -> " << error;
        EXPECT_EQ(texts, std::vector<std::string>{"kept"});
    }
}

TEST(StringTableText, BuildLoadDumpAndParseBackGiveTheSameTexts) {
    std::vector<std::string> texts = {"Home", "", "Away", "Home", "line\nbreak\t\\", "\x01\x1F\xE9t\xE9"};
    StringTableImage image = BuildStringTableImage(texts);
    // Equal texts are stored once: "Home" twice, and the empty text.
    const char kStored[] = "Home\0\0Away\0line\nbreak\t\\\0\x01\x1F\xE9t\xE9";
    // sizeof counts the literal's own closing zero, which stands for the end of the last text.
    EXPECT_EQ(image.sin, std::vector<std::uint8_t>(kStored, kStored + sizeof(kStored)));
    EXPECT_EQ(image.sof.size(), texts.size() * 4);

    StringTable table;
    table.LoadFromMemory(image.sin, image.sof);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(table.GetString(static_cast<std::int32_t>(i)), texts[i]);

    std::string dumped = FormatStringTableText(table);
    // An empty text is dumped as its bare number with no blank after it: "0 Home\n" is 7
    // characters and "1\n" the other 2.
    EXPECT_EQ(dumped.substr(0, 9), "0 Home\n1\n");
    std::vector<std::string> again;
    std::string error;
    ASSERT_TRUE(ParseStringTableText(dumped, again, error)) << error;
    EXPECT_EQ(again, texts);
    StringTableImage rebuilt = BuildStringTableImage(again);
    EXPECT_EQ(rebuilt.sin, image.sin);
    EXPECT_EQ(rebuilt.sof, image.sof);
}

TEST(StringTableText, ADumpNamesRefusedNumbersAsComments) {
    std::vector<std::uint8_t> sin = {'o', 'k', 0};
    // Two little-endian offsets, 0 and 9. The text image has only 3 bytes, so number 1 points
    // outside it.
    std::vector<std::uint8_t> sof = {0, 0, 0, 0, 9, 0, 0, 0};
    StringTable table;
    table.LoadFromMemory(sin, sof);
    std::string dumped = FormatStringTableText(table);
    EXPECT_EQ(dumped, "0 ok\n# 1 refused: its offset does not name a text inside the .SIN file\n");
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(ParseStringTableText(dumped, texts, error));
    EXPECT_EQ(texts, std::vector<std::string>{"ok"});
}
