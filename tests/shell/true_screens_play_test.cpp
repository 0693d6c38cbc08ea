// What the screens say in the game's window under a virtual display, read
// from the flow trace (each data-bound text that comes to show another text
// writes "Flow: text <element's identifier> <text>") and kept as window captures (xwd)
// in the build folder (true_screens/): a new game's home moves its date on
// with each NEXT DAY; the hub's competitions show the chosen cup and the
// chosen division, each under its own name (the pictures show their clubs).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/game_process.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5);
// A click that makes a world is answered once it is made.
constexpr auto kSlowAnswer = std::chrono::seconds(60);

class TrueScreensPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "true_screens";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_);
    }

    // The next trace line that starts with `prefix` within `wait`: the rest
    // of it, or "(none)". Lines before it are passed over.
    std::string NextLine(const std::string& prefix, std::chrono::seconds wait = kAnswer) {
        std::string line;
        if (!game_->WaitForLineMatching([&](const std::string& text) { return text.rfind(prefix, 0) == 0; },
                                        wait, &line))
            return "(none)";
        return line.substr(prefix.size());
    }
    // What the element `name` of the scene `menuFile` comes to show next
    // ("Flow: <what> <its identifier> ...", `what` "text" or "rows").
    std::string NextTrace(const std::string& what, const std::string& menuFile, const std::string& name) {
        return NextLine("Flow: " + what + " " + Id(menuFile, name) + " ");
    }
    // The identifier of the element `name` in the scene source of `menuFile`.
    static std::string Id(const std::string& menuFile, const std::string& name) {
        std::string id;
        for (const std::string& line : SceneElementLines(menuFile, name)) {
            const std::size_t at = line.find("int id = ");
            if (at != std::string::npos && id.empty()) id = std::to_string(std::stoul(line.substr(at + 9)));
        }
        EXPECT_FALSE(id.empty()) << name << " has no identifier in " << menuFile;
        return id;
    }
    // A click on the element of the open menu and the menu the chart enters.
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds wait = kAnswer) {
        return ClickElement(menuFile, name, wait);
    }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments = {"key", "--delay", "80"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    // The hub opened with the middle button over the screen, then for each
    // step `down` rows down and Return (a sub-menu row opens its sub-menu,
    // the last one jumps): the menu the last row's jump entered.
    std::string HubPath(const std::vector<int>& steps) {
        // A screen just entered ignores the buttons for its first moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(ClickView(320, 300, 2), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The hub opens as it was left: its sub-menus closed first.
        Keys({"Left", "Left", "Left", "Left"});
        for (int down : steps) {
            // From the first row (Up stops there): the hub keeps its cursor
            // where it was left.
            std::vector<std::string> keys(8, "Up");
            keys.insert(keys.end(), static_cast<std::size_t>(down), "Down");
            keys.push_back("Return");
            Keys(keys);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return EnteredMenu(kAnswer);
    }
    // The game's window captured with xwd, kept as `name`.png.
    void Keep(const std::string& name) {
        const std::string xwd = FindProgram("xwd");
        if (xwd.empty()) return;
        // The screen's fade-in is over within a second of its game clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::string dump = (dir_.path() / "window.xwd").string();
        GameProcess capture(xwd, {"-name", "Varnok", "-silent", "-display", display_, "-out", dump}, {});
        ASSERT_EQ(capture.WaitForExit(kGameDeadline), 0) << capture.ErrorText();
        Screen screen;
        std::string error;
        ASSERT_TRUE(ReadWindowDump(dump, &screen, &error)) << error;
        EXPECT_TRUE(SavePng((kept_ / (name + ".png")).string(), screen));
    }

    std::filesystem::path kept_;
};

TEST_F(TrueScreensPlayTest, HomesDateAndTheChosenCompetitionsShowInTheWindow) {
    ASSERT_EQ(Click("mainmenu.mnu", "NewGame"), "newgamemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("newgamemenu.mnu", "TakeJob", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTrace("text", "homemenu.mnu", "HomeDate"), "Sun. 25.Jun.2006");
    // Three days, one NEXT DAY each; a day with mail stops on the inbox.
    for (const char* day : {"Mon. 26.Jun.2006", "Tue. 27.Jun.2006", "Wed. 28.Jun.2006"}) {
        const std::string entered = Click("homemenu.mnu", "NavNextDay", kSlowAnswer);
        if (entered == "inboxmenu.mnu") {
            ASSERT_EQ(Click("inboxmenu.mnu", "NavHome"), "homemenu.mnu");
        }
        EXPECT_EQ(NextTrace("text", "homemenu.mnu", "HomeDate"), day);
    }
    Keep("home_three_days_on");

    // COMPETITIONS (the hub's sixth row), the first country in play
    // (Albrenn, after "all countries"): each of its competitions in turn,
    // until a division other than the user's and a cup have been seen, each
    // under its own name (their clubs in the pictures kept).
    bool division = false;
    bool cup = false;
    for (int row = 0; row < 6 && !(division && cup); ++row) {
        const std::string entered = HubPath({5, 1, row});
        if (entered == "tablemenu.mnu") {
            const std::string name = NextTrace("text", "tablemenu.mnu", "League");
            EXPECT_NE(name, "(none)");
            if (name != "Albrenn Division One") {
                division = true;
                Keep("table_other_division");
            }
        } else if (entered == "cupmenu.mnu") {
            const std::string name = NextTrace("text", "cupmenu.mnu", "Competition");
            EXPECT_NE(name.find("Albrenn"), std::string::npos) << name;
            if (!cup) Keep("cup");
            cup = true;
        } else {
            ADD_FAILURE() << "row " << row << " entered \"" << entered << "\"";
            break;
        }
        ASSERT_EQ(Click(entered, "NavHome"), "homemenu.mnu");
    }
    EXPECT_TRUE(division);
    EXPECT_TRUE(cup);
}

}  // namespace
}  // namespace varnok::test
