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
    "             outputs { int output_amount = 1 out_1 { plug { int index = 0 int con_id = 16777226 } } } }\n"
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
    const std::vector<Case> cases = {
        {"project", BuildFlowProject, kProject, true, "2 nodes; the start node leads to id 10 kind 1\n"},
        {"project without start", BuildFlowProject, "project { general { objects { int obj_amount = 0 } } }", false,
         "no start node leading to a node of the project"},
        {"project without objects", BuildFlowProject, "project { general { } }", false,
         "no \"general\" block holding an \"objects\" block"},
        {"bad text", BuildFlowProject, "project {", false, ""},
        {"questions", BuildQuestions, "quest { info { int amount = 2 } q_1 { } q_2 { } }", true, "2 questions\n"},
        {"questions without info", BuildQuestions, "quest { q_1 { } }", false, "no \"info\" block"},
        {"table", BuildDataTable, "table { string name = \"Days\" int amount = 2 string s_0 = \"Mon\" string s_1 = \"Tue\" }",
         true, "table \"Days\": 2 strings\n"},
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
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
}  // namespace varnok::tools
