// Two keys one millisecond apart in the game's window under a virtual
// display: Return on a row of the hub or of a pop-up menu and Space straight
// after it, which reach the game within one frame. The inbox's row of the
// hub (a question, then the inbox) once ended the game this way, as the
// question called through the hub Space had deleted; it is taken twenty
// times, then every other row of the hub and every row of a player's menu
// once. After each pair the game still runs and answers Print Screen with a
// picture.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(60) * kWaitScale;
// Print Screen pressed this often until it writes a picture.
constexpr auto kPressEvery = std::chrono::milliseconds(150);

class SameFramePlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        // A menu just entered ignores clicks for its first moments: a
        // picture written after them shows them over.
        ASSERT_FALSE(Shoot(kPressEvery).empty());
        ASSERT_EQ(ClickElement("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu")
            << game_->ErrorText();
        screen_ = "homemenu.mnu";
        ExpectRunning("home");
    }

    // The trace's lines from here on: the menus entered and the pop-up
    // menus made (their rows: J a screen, S a sub-menu, A an action).
    void Read(std::chrono::milliseconds wait, const std::string& until = "") {
        game_->WaitForLineMatching(
            [&](const std::string& line) {
                if (line.rfind("Flow: entered menu ", 0) == 0)
                    screen_ = line.substr(line.find_last_of(' ') + 1);
                static const std::string kMenu = "Flow: tree menu ";
                if (line.rfind(kMenu, 0) == 0) {
                    const std::size_t at = line.find(" rows");
                    rows_ = at != std::string::npos && at + 6 <= line.size() ? line.substr(at + 6) : "";
                    menuKind_ = std::stoi(line.substr(kMenu.size()));
                }
                return !until.empty() && line.rfind(until, 0) == 0;
            },
            wait, nullptr);
    }
    // Sends keys with `delay` milliseconds between them.
    void Keys(const std::vector<std::string>& keys, int delay = 60) {
        std::vector<std::string> words = {"key", "--delay", std::to_string(delay)};
        words.insert(words.end(), keys.begin(), keys.end());
        ASSERT_EQ(Xdotool(words), 0);
    }
    // The input sent so far is taken once a picture is written after it;
    // the game has not ended.
    void ExpectRunning(const std::string& what) {
        const bool answered = game_->Running() && !Shoot(kPressEvery).empty();
        Read(std::chrono::milliseconds(1));
        ASSERT_TRUE(game_->Running()) << what << ": the game ended (" << game_->EndText() << ")\n"
                                      << game_->ErrorText();
        ASSERT_TRUE(answered) << what << ": the game stopped answering";
    }
    // The hub's menus opened along `path` (the sub-menus' rows) by the
    // middle button and the keys: the rows of the innermost.
    std::string OpenHub(const std::vector<int>& path) {
        rows_.clear();
        // The pointer stays off the hub, whose rows it would pick.
        EXPECT_EQ(ClickView(632, 504, 2), 0);
        Read(kAnswer, "Flow: tree menu 1 ");
        for (int row : path) {
            std::vector<std::string> keys(static_cast<std::size_t>(row), "Down");
            keys.push_back("Right");
            rows_.clear();
            Keys(keys);
            Read(kAnswer, "Flow: tree menu ");
        }
        return rows_;
    }
    // Return on row `row` of the open menu, and Space one millisecond after.
    void ReturnAndSpace(int row, const std::string& what) {
        std::vector<std::string> keys(static_cast<std::size_t>(row), "Down");
        if (!keys.empty()) Keys(keys);
        menuKind_ = 0;
        below_ = screen_;
        Keys({"Return", "space"}, 1);
        ExpectRunning(what);
    }
    // Back to a screen the hub opens over: a hub Space opened closes, and a
    // dialog the row entered is left by its Back.
    void Leave() {
        if (menuKind_ == 1) Keys({"BackSpace"});
        const bool dialog =
            SceneElementBox(screen_, "NavHome").x < 0 && SceneElementBox(screen_, "Back").x >= 0;
        if (!dialog) return;
        // Leaving a dialog enters no menu: the one below it is on view again.
        const SceneBox back = SceneElementBox(screen_, "Back");
        EXPECT_EQ(ClickView(back.x, back.y), 0);
        screen_ = below_;
        ExpectRunning("leaving the dialog");
    }

    std::string screen_;
    // The screen on view before the last row was taken.
    std::string below_;
    std::string rows_;
    int menuKind_ = 0;
};

TEST_F(SameFramePlayTest, ReturnAndSpaceOneMillisecondApartOnTheHubsRowsLeaveTheGameRunning) {
    const std::string top = OpenHub({});
    ASSERT_FALSE(top.empty());
    ASSERT_EQ(top[0], 'J') << "the hub's first row, the inbox, enters a screen";
    Keys({"BackSpace"});
    for (int i = 0; i < 20; ++i) {
        OpenHub({});
        ReturnAndSpace(0, "the inbox's row, time " + std::to_string(i + 1));
        if (HasFatalFailure()) return;
        EXPECT_EQ(screen_, "inboxmenu.mnu");
        Leave();
    }
    // Every other row of the hub and of its sub-menus that enters a screen.
    int rows = 1;
    for (std::size_t i = 1; i < top.size(); ++i) {
        if (top[i] != 'S') continue;
        const std::string sub = OpenHub({static_cast<int>(i)});
        Keys({"BackSpace"});
        for (std::size_t k = 0; k < sub.size(); ++k) {
            if (sub[k] != 'J') continue;
            OpenHub({static_cast<int>(i)});
            ReturnAndSpace(static_cast<int>(k),
                           "hub row " + std::to_string(i + 1) + "/" + std::to_string(k + 1));
            if (HasFatalFailure()) return;
            ++rows;
            Leave();
        }
    }
    EXPECT_GE(rows, 15);
}

TEST_F(SameFramePlayTest, ReturnAndSpaceOneMillisecondApartOnAPlayersMenuLeaveTheGameRunning) {
    const SceneBox squad = SceneElementBox("squadmenu.mnu", "PCSS_SQUAD");
    const float title = SceneKey("squadmenu.mnu", "PCSS_SQUAD", "m_title_height");
    const float cell = SceneKey("squadmenu.mnu", "PCSS_SQUAD", "m_cell_height");
    ASSERT_GT(cell, 0);
    // The second row of the squad, right clicked: its player's menu.
    const int x = squad.x - squad.w / 4;
    const int y = static_cast<int>(static_cast<float>(squad.y - squad.h / 2) + title + cell * 1.5f);
    int taken = 0;
    for (int k = 0;; ++k) {
        if (screen_ != "squadmenu.mnu") {
            if (screen_ != "homemenu.mnu") {
                screen_ = ClickElement(screen_, "NavHome", kAnswer);
                ASSERT_EQ(screen_, "homemenu.mnu");
                ExpectRunning("home");
            }
            screen_ = ClickElement("homemenu.mnu", "NavSquad", kAnswer);
            ASSERT_EQ(screen_, "squadmenu.mnu");
            ExpectRunning("the squad");
        }
        rows_.clear();
        ASSERT_EQ(ClickView(x, y, 3), 0);
        Read(kAnswer, "Flow: tree menu ");
        ASSERT_FALSE(rows_.empty()) << "no menu opened on the squad's row";
        if (k >= static_cast<int>(rows_.size())) break;
        ReturnAndSpace(k, "the player's menu row " + std::to_string(k + 1));
        if (HasFatalFailure()) return;
        ++taken;
        Leave();
    }
    EXPECT_GE(taken, 3);
}

}  // namespace
}  // namespace varnok::test
