// scene-tool and scene-render run as a user runs them.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

namespace varnok::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        {"action in an event outside the element's [base info]",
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

// A scene whose events hold actions is built, dumped back to text and built
// again into the same bytes.
TEST(SceneTool, ActionsAreBuiltDumpedAndBuiltAgainUnchanged) {
    const std::string text =
        "scene { object_1 { \"[poly]\" { \"[base info]\" {\n"
        "  int id = 1493172225 int ev_amount = 2\n"
        "  \"[ev_sys]\" {\n"
        "    \"[event]\" { int e_type = 101 int ani_amount = 3 \"[ani_sys]\" {\n"
        "      \"[ani]\" { int event_type = 1 \"[ani_base]\" { int t_end = 50 } float dx_pos = 300 }\n"
        "      \"[ani]\" { int event_type = 10 \"[ani_base]\" { int t_start = 5 int t_end = 20 }\n"
        "                 \"[start]\" { float v1_r = 0 } \"[dest]\" { float v2_a = 0.5 } }\n"
        "      \"[ani]\" { int event_type = 33 string FileName = \"theme\" int Loop = 0 } } }\n"
        "    \"[event]\" { int e_type = 510 int ani_amount = 1 \"[ani_sys]\" {\n"
        "      \"[ani]\" { int event_type = 20 int out_index = 3 } } } } } } } }\n";
    TempDir dir;
    dir.write("scene.txt", text);
    ASSERT_EQ(RunTool(dir, "scene-tool", "build scene.txt first.mnb").exitCode, 0);
    const ToolRun dump = RunTool(dir, "scene-tool", "dump first.mnb");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    for (const char* key : {"float dx_pos = 300", "int t_start = 5", "string FileName = \"theme\"",
                            "int out_index = 3", "int e_type = 510"}) {
        EXPECT_NE(dump.out.find(key), std::string::npos) << key << "\n" << dump.out;
    }
    dir.write("dump.txt", dump.out);
    ASSERT_EQ(RunTool(dir, "scene-tool", "build dump.txt second.mnb").exitCode, 0);
    EXPECT_EQ(ReadAll(dir.path() / "first.mnb"), ReadAll(dir.path() / "second.mnb"));
    // An action of no known kind is refused, not dropped.
    dir.write("bad.txt", text.substr(0, text.find("event_type = 20")) + "event_type = 21" +
                             text.substr(text.find("event_type = 20") + 15));
    EXPECT_EQ(RunTool(dir, "scene-tool", "build bad.txt bad.mnb").exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.mnb"));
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
    for (const char* bad :
         {"TESTMENU.mnb", "--data", "--hub 7 TESTMENU.mnb a.png", "--steps -1 TESTMENU.mnb a.png",
          "--steps x TESTMENU.mnb a.png", "--steps 1 --steps 2 TESTMENU.mnb a.png",
          "--data x --data y TESTMENU.mnb a.png", "--bogus TESTMENU.mnb a.png", "--days 2 TESTMENU.mnb a.png",
          "--new-game x TESTMENU.mnb a.png", "--new-game 1 --days 4000 TESTMENU.mnb a.png",
          "--object 3 TESTMENU.mnb a.png", "--object 0 1 TESTMENU.mnb a.png",
          "--object 3 70000 TESTMENU.mnb a.png", "--object 3 1 --object 3 2 TESTMENU.mnb a.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RunTool(dir, "scene-render", bad).exitCode, 2);
    }
    const ToolRun help = RunTool(dir, "scene-render", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("rows 1..6 open a sub-menu"), std::string::npos) << help.out;
}

// A list of drawings names its line that is no drawing, and draws nothing.
TEST(SceneRender, AListsLineThatIsNoDrawingIsNamed) {
    const std::string data = "'" + SampleDataFolder() + "'";
    const struct {
        const char* list;
        const char* said;
    } cases[] = {
        {"TESTMENU.mnb a.png\n--steps x TESTMENU.mnb b.png\n", "line 2"},
        {"# the title\n\n--data elsewhere TESTMENU.mnb a.png\n", "line 3"},
        {"--new-game 1 TESTMENU.mnb a.png\n--new-game 2 TESTMENU.mnb b.png\n", "line 2: every drawing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TempDir dir;
        dir.write("list.txt", c.list);
        const ToolRun run = RunTool(dir, "scene-render", "--data " + data + " --list list.txt");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));
    }
    TempDir dir;
    const ToolRun missing = RunTool(dir, "scene-render", "--list none.txt");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(RunTool(dir, "scene-render", "--list none.txt --jobs 0").exitCode, 2);
    EXPECT_EQ(RunTool(dir, "scene-render", "--list none.txt TESTMENU.mnb").exitCode, 2);
}

// The new game is the flow chart's test world; its days pass through the
// next-day questions and the core worker.
TEST(SceneRender, ANewGameIsBuiltAndItsDaysPassedBeforeTheFrame) {
    const std::string data = "'" + SampleDataFolder() + "'";
    TempDir dir;
    const ToolRun run =
        RunTool(dir, "scene-render", "--data " + data + " --new-game 8 --days 2 TESTMENU.mnb a.png");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.png"));
    EXPECT_NE(run.out.find("wrote"), std::string::npos) << run.out;
}

// The league-table menu after 120 days of a new game: its spreadsheets are
// filled through the real registry, the user's club is the one row written
// in the highlight gold, and the top scorers are listed beside the table.
TEST(SceneRender, TheTableMenuShowsTheLeagueWithTheUsersClubInGold) {
    const std::string data = "'" + SampleDataFolder() + "'";
    TempDir dir;
    const ToolRun run =
        RunTool(dir, "scene-render", "--data " + data + " --new-game 1 --days 120 TABLEMENU.mnb table.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir.path() / "table.png").string().c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Gold text lies in one row band of the table (left of the scorers).
    std::set<std::uint32_t> goldRows;
    std::uint32_t goldRight = 0;
    std::uint32_t whiteInScorers = 0;
    for (std::uint32_t y = 60; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            if (p[0] == 255 && p[1] == 215 && p[2] == 0) {
                goldRows.insert(y / 18);
                goldRight = std::max(goldRight, x);
            }
            if (x > 440 && p[0] == 255 && p[1] == 255 && p[2] == 255) ++whiteInScorers;
        }
    }
    EXPECT_FALSE(goldRows.empty());
    EXPECT_LE(goldRows.size(), 2u);
    EXPECT_LT(goldRight, 420u);
    EXPECT_GT(whiteInScorers, 100u);
}

// The tactics scene after 60 frames of a new game: the page's eleven
// markers, shirts in the colours of their position groups, all on its pitch
// (380..630 x 75..275 of the frame).
TEST(SceneRender, TheTacticsSceneShowsTheUsersFormationOnItsPitch) {
    const std::string data = "'" + SampleDataFolder() + "'";
    TempDir dir;
    const ToolRun run =
        RunTool(dir, "scene-render", "--data " + data + " --new-game 1 --steps 60 TACTICSMENU.mnb t.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::vector<std::uint32_t> pixels = ReadPng((dir.path() / "t.png").string(), width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 512u);
    // Goalkeeper, defender, midfielder, attacker.
    const std::uint32_t shirts[4] = {0xFF32CD32u, 0xFF64C8FFu, 0xFFFFFF64u, 0xFFFF6432u};
    std::int32_t inside[4] = {};
    std::int32_t outside = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::int32_t g = 0; g < 4; ++g) {
                if (pixels[y * width + x] != shirts[g]) continue;
                if (x >= 380 && x < 630 && y >= 75 && y < 275) {
                    ++inside[g];
                } else {
                    ++outside;
                }
            }
        }
    }
    for (std::int32_t g = 0; g < 4; ++g) EXPECT_GT(inside[g], 0) << g;
    EXPECT_EQ(outside, 0);
}

// The fixtures menu 80 days into a new game: every fixture listed is one of
// the user's club, so each of the 14 visible rows (24 pixels from y = 112)
// shows his club's name in the highlight gold, in the home or the away
// column and nowhere else.
TEST(SceneRender, EveryRowOfTheFixturesMenuNamesTheUsersClubInGold) {
    const std::string data = "'" + SampleDataFolder() + "'";
    TempDir dir;
    const ToolRun run =
        RunTool(dir, "scene-render", "--data " + data + " --new-game 1 --days 80 FIXTURESMENU.mnb f.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::vector<std::uint32_t> pixels = ReadPng((dir.path() / "f.png").string(), width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 512u);
    std::set<std::uint32_t> rows;
    std::uint32_t outsideClubColumns = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (pixels[y * width + x] != 0xFFFFD700u) continue;
            if (y >= 112) rows.insert((y - 112) / 24);
            const bool home = x >= 165 && x < 335;
            const bool away = x >= 445 && x < 615;
            if (!home && !away) ++outsideClubColumns;
        }
    }
    EXPECT_EQ(rows, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(outsideClubColumns, 0u);
}

// The review pictures of the main screens: the build's script draws each
// screen of one new game into a folder and lists them; every listed
// picture is a whole 640 x 512 frame, none is one flat colour and no two
// are the same; the squad drawn late enough shows its status markers.
TEST(SceneRender, TheScreenScriptDrawsEveryMainScreenOnceAndListsIt) {
    TempDir dir;
    const std::filesystem::path script =
        std::filesystem::path(SceneSourceFolder()) / ".." / ".." / ".." / "cmake" / "render_screens.cmake";
    ASSERT_TRUE(std::filesystem::exists(script)) << script;
    const std::string command = "cmake -DRENDER='" + ToolPath("scene-render") + "' -DDATA='" +
                                SampleDataFolder() + "' -DOUT='" + (dir.path() / "screens").string() +
                                "' -P '" + script.string() + "' >'" + (dir.path() / "log").string() +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadHostFile(dir.path() / "log");
    std::ifstream list(dir.path() / "screens" / "screens.txt");
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) files.push_back(line.substr(0, line.find(' ')));
    // The title, new game, home and hub, and the game's screens.
    EXPECT_GE(files.size(), 20u);
    std::vector<std::vector<std::uint32_t>> seen;
    for (const std::string& file : files) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        const std::vector<std::uint32_t> pixels =
            ReadPng((dir.path() / "screens" / file).string(), width, height);
        ASSERT_EQ(width, 640u) << file;
        ASSERT_EQ(height, 512u) << file;
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()),
                  static_cast<std::ptrdiff_t>(pixels.size()))
            << file << " is blank";
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(seen[i], pixels) << file << " repeats " << files[i];
        seen.push_back(pixels);
    }
    // The squad's status column (x 532..567 of rows 110..444): no marker
    // on day 30, the white contract markers of the players whose contracts
    // run out by day 1000.
    auto whiteInStatusColumn = [&](const char* file) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        const std::vector<std::uint32_t> pixels =
            ReadPng((dir.path() / "screens" / file).string(), width, height);
        std::size_t white = 0;
        for (std::uint32_t y = 110; y < 445 && width == 640u; ++y)
            for (std::uint32_t x = 532; x < 568; ++x)
                white += (pixels[y * width + x] & 0xFFFFFFu) == 0xFFFFFFu;
        return white;
    };
    EXPECT_EQ(whiteInStatusColumn("squad.png"), 0u);
    EXPECT_GT(whiteInStatusColumn("squad_markers.png"), 100u);
}

}  // namespace
}  // namespace varnok::test
