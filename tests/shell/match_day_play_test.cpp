// The match day in the game's window under a virtual display, driven with
// the mouse as a person plays it: a quick start, fast-forward to the eve of
// the first fixture, the next day's match-day message, PLAY (with an unfit
// line-up put right on the tactics page), and the watched match kicked off
// at the default speed: its players are seen moving within three seconds of
// the kick-off. Then, at the options' fastest speed, a second game in the
// same run: its match is watched, without skip, to its first goal or to
// half-time, and its inbox, saved, shows what the same game loaded in a
// fresh run of the program shows. The pictures are kept in the build folder
// (match_day/).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kSkipDeadline = std::chrono::seconds(180);
constexpr auto kClickAnswer = std::chrono::seconds(5);
constexpr auto kSlowAnswer = std::chrono::seconds(45);
// The players of the watched match move within this long of its kick-off.
constexpr auto kMotionWithin = std::chrono::seconds(3);

using Box = SceneBox;

// The element `name` of the scene source of `menuFile`: its centre and
// size in the 640 x 512 view's pixels.
Box ElementBox(const std::string& menuFile, const std::string& name) {
    return SceneElementBox(menuFile, name);
}

class MatchDayPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "match_day";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_, error);
    }
    void TearDown() override {
        if (HasFailure() && game_) std::ofstream(kept_ / "game.log") << game_->ErrorText();
        XvfbGameTest::TearDown();
    }

    // The program started again on the same display and user folders (a
    // fresh run), up to its first menu.
    void RestartGame(const std::map<std::string, std::string>& extra) { LaunchGame(extra, {}); }
    // A picture taken once the box of the view stands still (two pictures
    // in a row alike there, as the screen's fade ends), or the last of a
    // bounded number; empty when none came.
    std::filesystem::path ShootSettled(const Box& box) {
        std::filesystem::path previous = Shoot();
        for (int attempt = 0; attempt < 30 && !previous.empty(); ++attempt) {
            const std::filesystem::path next = Shoot();
            if (next.empty() || Crop(next, box) == Crop(previous, box)) return next.empty() ? previous : next;
            previous = next;
        }
        return previous;
    }
    void Keep(const std::filesystem::path& picture, const std::string& name) {
        std::error_code error;
        std::filesystem::copy_file(picture, kept_ / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    // The menu just entered takes clicks once a picture of it is written.
    void WaitForInput() { ASSERT_FALSE(Shoot().empty()) << game_->ErrorText(); }
    void Press(const std::string& menuFile, const std::string& name) {
        const Box at = ElementBox(menuFile, name);
        ASSERT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        EXPECT_EQ(ClickView(at.x, at.y), 0);
    }
    // Clicks the element and waits for the menu the chart enters; its file,
    // or empty when none within the answer time (the click sent again a few
    // times). A refused line-up's trace line is kept in `refused_`.
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds answer = kClickAnswer) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Press(menuFile, name);
            std::string line;
            if (game_->WaitForLineMatching(
                    [this](const std::string& text) {
                        if (text.rfind("Flow: line-up refused, rows", 0) == 0) refused_ = text;
                        return text.rfind("Flow: entered menu ", 0) == 0;
                    },
                    answer, &line))
                return line.substr(line.find_last_of(' ') + 1);
        }
        return {};
    }
    void Go(const std::string& menuFile, const std::string& name, const std::string& expected,
            std::chrono::seconds answer = kClickAnswer) {
        ASSERT_EQ(Click(menuFile, name, answer), expected) << name << " of " << menuFile;
        WaitForInput();
    }
    bool WaitForTrace(const std::string& prefix, std::chrono::seconds deadline, std::string* got = nullptr) {
        return game_->WaitForLineMatching(
            [&prefix](const std::string& text) { return text.rfind(prefix, 0) == 0; }, deadline, got);
    }
    // The pixels of a box of the view in a picture of it (Print Screen
    // writes the view, without the window's menu bar).
    static std::vector<std::uint32_t> Crop(const std::filesystem::path& picture, const Box& box) {
        constexpr int top = 0;
        std::uint32_t width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadPng(picture.string(), width, height);
        std::vector<std::uint32_t> part;
        for (int y = box.y - box.h / 2 + top; y < box.y + box.h / 2 + top; ++y)
            for (int x = box.x - box.w / 2; x < box.x + box.w / 2; ++x)
                if (x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < width &&
                    static_cast<std::uint32_t>(y) < height)
                    part.push_back(pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]);
        return part;
    }
    // The line-up's first refused row given a squad player from beyond the
    // sixteen, on the tactics page's line-up sheet, by the keys and a drag:
    // the keys bring the reserve's row to the cursor, the last shown row; the
    // left button is pressed on that row, each move above the sheet's top
    // edge takes the cursor a row up (scrolling once it stands on the first
    // shown row), and the button is released on the row the cursor then
    // stands on, the refused one (the two rows exchange their players).
    void PutRightTheLineUp(int reserve) {
        std::istringstream rows(refused_.substr(std::string("Flow: line-up refused, rows").size()));
        int row = -1, code = 0;
        char colon = 0;
        ASSERT_TRUE(static_cast<bool>(rows >> row >> colon >> code)) << refused_;
        ASSERT_LT(row, reserve) << refused_;
        const Box sheet = ElementBox("tacticsmenu.mnu", "PCSS_LINE-UP");
        const int visible = SheetKey("tacticsmenu.mnu", "PCSS_LINE-UP", "m_focus_dim_y");
        const int title = SheetKey("tacticsmenu.mnu", "PCSS_LINE-UP", "m_title_height");
        const int cell = SheetKey("tacticsmenu.mnu", "PCSS_LINE-UP", "m_cell_height");
        ASSERT_GT(sheet.w, 0);
        ASSERT_GT(visible, 0);
        ASSERT_GT(cell, 0);
        const int top = sheet.y - sheet.h / 2;
        auto rowY = [&](int shown) { return top + title + cell * shown + cell / 2; };
        WaitForInput();
        // The pointer onto the sheet, which takes the keys: the cursor to the
        // reserve's row, which the scrolling leaves the last shown one.
        ASSERT_EQ(Xdotool({"search", "--name", "^Varnok$", "mousemove", "--window", "%1",
                           std::to_string(sheet.x + 12), std::to_string(sheet.y + ViewTop()), "mousemove",
                           "--window", "%1", std::to_string(sheet.x), std::to_string(sheet.y + ViewTop())}),
                  0);
        std::vector<std::string> keys = {"key", "--delay", "30", "Home"};
        for (int i = 0; i < reserve; ++i) keys.push_back("Down");
        ASSERT_EQ(Xdotool(keys), 0);
        const int rowsUp = reserve - row;
        const int from = rowY(visible - 1);
        const int onto = rowY(std::max(0, visible - 1 - rowsUp));
        std::vector<std::string> drag = {"search",
                                         "--name",
                                         "^Varnok$",
                                         "mousemove",
                                         "--window",
                                         "%1",
                                         std::to_string(sheet.x - 20),
                                         std::to_string(from + ViewTop()),
                                         "mousedown",
                                         "1"};
        auto move = [&](int x, int at) {
            for (const std::string& word :
                 {std::string("mousemove"), std::string("--window"), std::string("%1"), std::to_string(x),
                  std::to_string(at + ViewTop())})
                drag.push_back(word);
        };
        move(sheet.x - 10, from);
        move(sheet.x, from);
        const int above = top - 12;
        for (int i = 0; i < rowsUp; ++i) move(sheet.x + (i % 2 == 0 ? 6 : -6), above);
        move(sheet.x, onto);
        drag.push_back("mouseup");
        drag.push_back("1");
        ASSERT_EQ(Xdotool(drag), 0);
    }
    // An int key of the element `name` of the scene source of `menuFile`;
    // 0 when it is not there.
    static int SheetKey(const std::string& menuFile, const std::string& name, const std::string& key) {
        return static_cast<int>(SceneKey(menuFile, name, key, 0));
    }

    std::filesystem::path kept_;
    std::string refused_;

    // From home: fast-forward to the eve of the first fixture, the next
    // day's match-day message, its pre-match and PLAY (an unfit line-up put
    // right on the tactics page, whose refusal picture is kept once), until
    // the watched match's screen.
    void ToTheMatch(const std::string& name) {
        // Fast-forward runs on its own screen, then comes home.
        ASSERT_EQ(Click("homemenu.mnu", "NavFastForward", kSlowAnswer), "fastforwardmenu.mnu");
        ASSERT_TRUE(WaitForTrace("Flow: entered menu 12 homemenu.mnu", kSlowAnswer)) << game_->ErrorText();
        WaitForInput();
        ASSERT_EQ(Click("homemenu.mnu", "NavNextDay", kSlowAnswer), "inboxmenu.mnu");
        WaitForInput();
        Go("inboxmenu.mnu", "NextMatch", "prematchmenu.mnu");
        int reserve = 16;
        std::string entered;
        for (int attempt = 0; attempt < 8; ++attempt) {
            refused_.clear();
            entered = Click("prematchmenu.mnu", "NavPlay");
            if (entered == "matchmenu.mnu") break;
            ASSERT_EQ(entered, "tacticsmenu.mnu");
            ASSERT_FALSE(refused_.empty()) << "PLAY was refused without a reason";
            if (attempt == 0) {
                WaitForInput();
                const std::filesystem::path tactics = Shoot();
                ASSERT_FALSE(tactics.empty());
                Keep(tactics, name + "_tactics_refused");
            }
            PutRightTheLineUp(reserve++);
            Go("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
            Go("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
            Go("inboxmenu.mnu", "NextMatch", "prematchmenu.mnu");
        }
        ASSERT_EQ(entered, "matchmenu.mnu") << "PLAY was refused every time";
        WaitForInput();
    }
    // Continue kicks off; within three seconds two pictures of the pitch
    // panel differ: its players move. The moving picture is kept.
    void KickOffAndSeeThePlayersMove(const std::string& name) {
        Press("matchmenu.mnu", "PCB_start");
        ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
        const auto kickOff = std::chrono::steady_clock::now();
        const Box pitch = ElementBox("matchmenu.mnu", "MNU_PITCH_POS");
        ASSERT_GT(pitch.w, 0);
        std::filesystem::path previous = Shoot();
        ASSERT_FALSE(previous.empty());
        std::filesystem::path moving;
        while (moving.empty() && std::chrono::steady_clock::now() - kickOff < kMotionWithin) {
            const std::filesystem::path next = Shoot();
            ASSERT_FALSE(next.empty());
            if (Crop(next, pitch) != Crop(previous, pitch)) moving = next;
            previous = next;
        }
        const auto seen =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kickOff);
        ASSERT_FALSE(moving.empty()) << "the players stood still for " << seen.count()
                                     << " ms after the kick-off";
        Keep(moving, name + "_moving");
        // A moment on, still within the three seconds: the walk-out under way.
        std::this_thread::sleep_for(kMotionWithin - std::chrono::milliseconds(800) -
                                    std::min<std::chrono::steady_clock::duration>(
                                        std::chrono::steady_clock::now() - kickOff, kMotionWithin));
        const std::filesystem::path later = Shoot();
        ASSERT_FALSE(later.empty());
        Keep(later, name + "_walking");
        std::printf("match-day: %s: the players moved %lld ms after the kick-off\n", name.c_str(),
                    static_cast<long long>(seen.count()));
        std::fflush(stdout);
    }
    // Skip plays the match to its result (tried again while play stands
    // still), continue leaves it, and the day's results lead home.
    void SkipToTheEndAndHome() {
        // Delete brings the match's menu back (the match waits meanwhile).
        WaitForInput();
        ASSERT_EQ(Xdotool({"key", "Delete"}), 0);
        WaitForInput();
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 20) << "skip was refused every time";
            Press("matchmenu.mnu", "PCB_skip");
            std::string answer;
            if (WaitForTrace("Flow: skip ", kClickAnswer, &answer) &&
                answer.rfind("Flow: skip taken", 0) == 0)
                break;
            // Skip is dead while play stands still (the walk-out, a throw-in):
            // a press is refused, or not taken at all by the button out of
            // use. Continue lets the match wait, Delete brings the menu back,
            // continue lets play go on; a moment later the menu comes back
            // and skip is tried again.
            Press("matchmenu.mnu", "PCB_start");
            WaitForInput();
            ASSERT_EQ(Xdotool({"key", "Delete"}), 0);
            WaitForInput();
            Press("matchmenu.mnu", "PCB_start");
            std::this_thread::sleep_for(std::chrono::seconds(3));
            ASSERT_EQ(Xdotool({"key", "Delete"}), 0);
            WaitForInput();
        }
        // The skip waits for play to stand still (at the default speed that can
        // take more than a minute of a busy machine's frames), then plays the
        // match on.
        ASSERT_TRUE(game_->WaitForLine("Flow: match skipped to its end", kSkipDeadline))
            << game_->ErrorText();
        WaitForInput();
        std::string entered = Click("matchmenu.mnu", "PCB_start", kSlowAnswer);
        if (entered == "resultsmenu.mnu") {
            WaitForInput();
            entered = Click("resultsmenu.mnu", "Continue");
        }
        ASSERT_EQ(entered, "homemenu.mnu");
        WaitForInput();
    }
};

TEST_F(MatchDayPlayTest, TheWatchedMatchMovesAfterItsKickOffAndASecondGameShowsOnlyItsOwnInbox) {
    // The first game: its match kicked off at the default speed moves at
    // once; it is skipped to its result.
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    ToTheMatch("first");
    ASSERT_FALSE(HasFatalFailure());
    KickOffAndSeeThePlayersMove("first_default_speed");
    ASSERT_FALSE(HasFatalFailure());
    SkipToTheEndAndHome();
    ASSERT_FALSE(HasFatalFailure());
    // The options' fastest match speed (the pointer on its spinner, Right
    // seven times), so that the next match reaches half-time in minutes.
    Go("homemenu.mnu", "NavOptions", "optionsmenu.mnu");
    const Box speed = ElementBox("optionsmenu.mnu", "PCSB_match_speed");
    ASSERT_GT(speed.w, 0);
    ASSERT_EQ(Xdotool({"search", "--name", "^Varnok$", "mousemove", "--window", "%1",
                       std::to_string(speed.x + 12), std::to_string(speed.y + ViewTop()), "mousemove",
                       "--window", "%1", std::to_string(speed.x), std::to_string(speed.y + ViewTop())}),
              0);
    ASSERT_EQ(
        Xdotool({"key", "--delay", "60", "Right", "Right", "Right", "Right", "Right", "Right", "Right"}), 0);
    WaitForInput();
    // Back returns to home below the options' dialog (no menu is entered);
    // the game is quit.
    Press("optionsmenu.mnu", "Back");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    WaitForInput();
    Go("homemenu.mnu", "NavQuit", "quitmenu.mnu");
    Go("quitmenu.mnu", "Yes", "mainmenu.mnu");

    // The second game: its match is watched, without skip, to its first
    // goal or to half-time.
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    ToTheMatch("second");
    ASSERT_FALSE(HasFatalFailure());
    KickOffAndSeeThePlayersMove("second_fastest_speed");
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t logBefore = game_->ErrorText().size();
    std::string turn;
    ASSERT_TRUE(game_->WaitForLineMatching(
        [](const std::string& text) { return text == "Flow: match goal" || text == "Flow: match half-time"; },
        std::chrono::seconds(600), &turn))
        << "neither a goal nor half-time came\n"
        << game_->ErrorText();
    const std::filesystem::path turnPicture = Shoot();
    ASSERT_FALSE(turnPicture.empty());
    Keep(turnPicture, turn == "Flow: match goal" ? "second_goal" : "second_half_time");
    EXPECT_EQ(game_->ErrorText().find("Flow: skip", logBefore), std::string::npos) << "skip was pressed";
    SkipToTheEndAndHome();
    ASSERT_FALSE(HasFatalFailure());

    // Its inbox; the game is saved there, and the same game loaded in a
    // fresh run of the program must show the same inbox, picture for picture.
    Go("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
    const Box list = ElementBox("inboxmenu.mnu", "PCSS_INBOX");
    ASSERT_GT(list.w, 0);
    const std::filesystem::path second = ShootSettled(list);
    ASSERT_FALSE(second.empty());
    Keep(second, "second_game_inbox");
    Go("inboxmenu.mnu", "NavHome", "homemenu.mnu");
    Go("homemenu.mnu", "NavSave", "savemenu.mnu");
    Go("savemenu.mnu", "Save", "homemenu.mnu", kSlowAnswer);
    ASSERT_TRUE(std::filesystem::exists(user_ / "varnok" / "Varnok_0.SAV"));

    game_->Signal(SIGTERM);
    game_->WaitForExit(kGameDeadline);
    RestartGame({{"VARNOK_FLOW_TRACE", "1"}});
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& entry : std::filesystem::directory_iterator(user_ / "varnok"))
        if (entry.path().filename().string().rfind("screen", 0) == 0) std::filesystem::remove(entry.path());
    shot_ = 0;
    WaitForInput();
    Go("mainmenu.mnu", "LoadGame", "loadmenu.mnu");
    Go("loadmenu.mnu", "Load", "homemenu.mnu", kSlowAnswer);
    Go("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
    const std::filesystem::path fresh = ShootSettled(list);
    ASSERT_FALSE(fresh.empty());
    Keep(fresh, "fresh_run_inbox");
    // (The second game's picture is read from its kept copy: the run's own
    // pictures were cleared for the fresh run.)
    const std::vector<std::uint32_t> secondList = Crop(kept_ / "second_game_inbox.png", list);
    ASSERT_FALSE(secondList.empty());
    EXPECT_TRUE(secondList == Crop(fresh, list))
        << "the second game's inbox list differs from the same game's in a fresh run";
}

}  // namespace
}  // namespace varnok::test
