// scene-tool and scene-render run as a user runs them.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

namespace varnok::test {
namespace {

// One poly element whose event holds what `event` says.
std::string PolyScene(const std::string& event) {
    return "scene {\n"
           "    object_1 {\n"
           "        \"[poly]\" {\n"
           "            \"[base info]\" {\n"
           "                string name = \"[ani]\"\n"
           "                int id = 1493172225\n"
           "            }\n"
           "            \"[ev_sys]\" {\n"
           "                \"[event]\" {\n"
           "                    int e_type = 101\n" +
           event +
           "                }\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "}\n";
}

TEST(SceneTool, AnEventsAnimationActionIsRefusedWithItsLineInsteadOfDropped) {
    struct Case {
        const char* name;
        std::string event;
        int exitCode;
        const char* line;  // expected in the message, or null
    };
    const Case cases[] = {
        {"event without actions", "", 0, nullptr},
        {"action in the event's action list",
         "                    \"[ani_sys]\" {\n                        \"[ani]\" { int event_type = 23 }\n"
         "                    }\n",
         1, "line 12:"},
        {"action right in the event",
         "                    \"[ani]\"\n                    { int event_type = 23 }\n", 1, "line 11:"},
        {"a name text that looks like an action", "                    string note = \"[ani]\"\n", 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("scene.txt", PolyScene(c.event));
        const ToolRun run = RunTool(dir, "scene-tool", "build scene.txt scene.mnb");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.line) {
            EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("[ani]"), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "scene.mnb"));
        } else {
            EXPECT_TRUE(std::filesystem::exists(dir.path() / "scene.mnb"));
        }
    }
}

TEST(SceneRender, OptionsComeInAnyOrderAndAnUnwritableOutputIsNamed) {
    const std::string data = "'" + SampleDataFolder() + "'";
    for (const std::string& args :
         {"--data " + data + " TESTMENU.mnb a.png", "TESTMENU.mnb --data " + data + " a.png",
          "TESTMENU.mnb a.png --data " + data}) {
        SCOPED_TRACE(args);
        TempDir dir;
        const ToolRun run = RunTool(dir, "scene-render", args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.png"));
    }
    TempDir dir;
    const ToolRun unwritable = RunTool(dir, "scene-render", "--data " + data + " TESTMENU.mnb missing/a.png");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("missing/a.png"), std::string::npos) << unwritable.err;
    for (const char* bad : {"TESTMENU.mnb", "--data", "--hub 7 TESTMENU.mnb a.png",
                            "--data x --data y TESTMENU.mnb a.png", "--bogus TESTMENU.mnb a.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RunTool(dir, "scene-render", bad).exitCode, 2);
    }
    const ToolRun help = RunTool(dir, "scene-render", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("rows 1..6 open a sub-menu"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace varnok::test
