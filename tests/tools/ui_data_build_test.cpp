/*
 * Feeds short texts to the UI data builders and checks the returned flag, the summary or error
 * text and the bytes they produce. The project, question and table builders share one signature,
 * so a single table of cases drives them through a function pointer. BuildDataNames fills several
 * images in one call and is tested apart: once on good input, where the field image is read back
 * through the UI's registry, and once on rejected lines, where the whole error text is compared.
 */
#include "tools/ui_data_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnok::tools {
namespace {

// Start node 1 leading to menu 10 (con_id 0x0100000A).
constexpr const char* kProject =
    "project { general { objects { int obj_amount = 2\n"
    "  object_1 { int o_type = 5 object { int id = 83886081 }\n"
    "             outputs { int output_amount = 1 out_1 { plug { int index = 0 int con_id = 16777226 } } } "
    "}\n"
    "  object_2 { int o_type = 1 string menu_filename = \"main.mnu\" object { int id = 16777226 }\n"
    "             outputs { } } } } }\n";

TEST(UiDataBuild, EachFileIsCheckedWithTheGamesLoader) {
    struct Case {
        const char* name;
        bool (*build)(const std::string&, std::vector<std::uint8_t>&, std::string&, std::string&);
        std::string text;
        bool ok;
        std::string out;  // summary or error
    };
    // In kProject the con_id 16777226 equals the id of object_2. As 0x0100000A it has top byte 1
    // and low part 10, which the summary gives as "id 10 kind 1".
    const std::vector<Case> cases = {
        {"project", BuildFlowProject, kProject, true, "2 nodes; the start node leads to id 10 kind 1\n"},
        {"project without start", BuildFlowProject, "project { general { objects { int obj_amount = 0 } } }",
         false, "no start node leading to a node of the project"},
        {"project without objects", BuildFlowProject, "project { general { } }", false,
         "no \"general\" block holding an \"objects\" block"},
        {"bad text", BuildFlowProject, "project {", false, ""},
        {"questions", BuildQuestions, "quest { info { int amount = 2 } q_1 { } q_2 { } }", true,
         "2 questions\n"},
        {"questions without info", BuildQuestions, "quest { q_1 { } }", false, "no \"info\" block"},
        {"table", BuildDataTable,
         "table { string name = \"Days\" int amount = 2 string s_0 = \"Mon\" string s_1 = \"Tue\" }", true,
         "table \"Days\": 2 strings\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image;
        std::string summary;
        std::string error;
        EXPECT_EQ(c.build(c.text, image, summary, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(summary, c.out);
            EXPECT_FALSE(image.empty());
        } else if (!c.out.empty()) {
            EXPECT_EQ(error, c.out);
        } else {
            // An empty expected text on a failing case accepts any error as long as there is one,
            // so the wording for unparsable input is not pinned.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(UiDataBuild, DataNamesWriteBothTablesWithTheirFlags) {
    DataNameImages images;
    std::string summary, error;
    const std::string text =
        "# comment\n"
        "context 1 Player\n"
        "context 33 Transfer News\n"
        "field 5 index Shirt Number\n"
        "field 6 list Squad\n"
        "field 7 list+index Both\n"
        "field 705 - Last\n";
    // Stops the test on failure, since the checks below read the images this call fills.
    ASSERT_TRUE(BuildDataNames(text, images, summary, error)) << error;
    EXPECT_EQ(summary, "2 contexts, 4 fields\n");
    // Header: 8 unread bytes, the count, 4 unread bytes; then {text number, id word}.
    const std::vector<std::uint8_t> contexts = {0, 0, 0, 0, 0, 0, 0, 0, 2,  0, 0, 0, 0,  0, 0, 0,
                                                1, 0, 0, 0, 1, 0, 0, 0, 33, 0, 0, 0, 33, 0, 0, 0};
    // A 16-byte header and two 8-byte records make 32 bytes. Numbers are stored low byte first,
    // and context 33 has 33 as both text number and id.
    EXPECT_EQ(images.contexts, contexts);
    ui::cUI_DataRegistry registry;
    ASSERT_EQ(registry.ReadNameRecords(images.fields, false), 1);
    EXPECT_EQ(registry.Field(5).idWord, 5u | (1u << 22));  // the index-field flag
    EXPECT_EQ(registry.Field(6).idWord, 6u | (1u << 20));  // the list flag
    // "list+index" sets both bits, 20 and 22, above the field's own number.
    EXPECT_EQ(registry.Field(7).idWord, 7u | (1u << 20) | (1u << 22));
    EXPECT_EQ(registry.Field(705).nameWord, 705u);
    // The names are the string table's texts of those numbers.
    const std::string sin(images.fieldSin.begin(), images.fieldSin.end());
    EXPECT_NE(sin.find("Shirt Number"), std::string::npos);
    // The offsets are indexed by text number, so the highest context, 33, needs 34 entries of 4
    // bytes although only two contexts are given.
    EXPECT_EQ(images.contextSof.size(), 34u * 4u);  // offsets of texts 0..33
}

TEST(UiDataBuild, DataNameErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"context 0 None\n", "line 1: context outside 1..33"},
        {"context 34 Beyond\n", "line 1: context outside 1..33"},
        {"context 2 A\ncontext 2 B\n", "line 2: context given twice"},
        {"field 706 - Beyond\n", "line 1: field index outside 0..705"},
        {"field 69 - Reserved\n", "line 1: field index 69 means no field"},
        {"field 3 sorted Name\n", "line 1: field flags must be -, list, index or list+index"},
        {"field x - Name\n", "line 1: a number must follow \"field\""},
        {"\n# ok\nrow 3 x\n", "line 3: unknown entry \"row\" (context or field)"},
    };
    for (const Case& c : cases) {
        DataNameImages images;
        std::string summary, error;
        EXPECT_FALSE(BuildDataNames(c.text, images, summary, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace varnok::tools
