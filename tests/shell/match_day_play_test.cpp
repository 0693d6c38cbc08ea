// The match day in the game's window under a virtual display, driven with
// the mouse as a person plays it: a quick start, fast-forward to the eve of
// the first fixture, the next day's match-day message, PLAY (with an unfit
// line-up put right on the tactics page), and the watched match kicked off
// at the default speed: its players are seen moving within three seconds of
// the kick-off. Then, at the options' fastest speed, a second game in the
// same run: its match is watched, without skip, to its first goal or to
// half-time, and its inbox, saved, shows what the same game loaded in a
// fresh run of the program shows. The pictures are kept in the build folder
// (match_day/). And the same match day reached by home's MATCH.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/font_metrics.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60) * kWaitScale;
constexpr auto kSkipDeadline = std::chrono::seconds(180) * kWaitScale;
constexpr auto kClickAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;
// The players of the watched match move within this long of its kick-off.
constexpr auto kMotionWithin = std::chrono::seconds(3) * kWaitScale;
// A skip reaches full time within this long.
constexpr auto kSkipWithin = std::chrono::seconds(10) * kWaitScale;
// The view's height in the window, below the menu bar.
constexpr std::int32_t kViewHeight = 512;
// A box holds a text when this many of its pixels differ from its commonest
// colour.
constexpr int kTextInk = 12;
// The widest a match button's title makes it.
constexpr int kButtonWidth = 170;
// The play states the skips are told apart by: the first half's walk-out
// (the match not yet in play before it) and the second half's walk-out.
constexpr int kWalkOutState = 2;
constexpr int kSecondWalkOutState = 8;
// The break at half-time.
constexpr int kHalfTimeState = 7;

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
        // The main menu ignores clicks for its first moments: a click held
        // there would wait out the quick start's long answer time.
        WaitForInput();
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
        EXPECT_FALSE(error) << picture << " not kept as " << name << ": " << error.message();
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
        ASSERT_EQ(
            Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window", "%1",
                     std::to_string(sheet.x + 12), std::to_string(sheet.y + ViewTop()), "mousemove",
                     "--window", "%1", std::to_string(sheet.x), std::to_string(sheet.y + ViewTop())}),
            0);
        std::vector<std::string> keys = {"key", "--delay", "30", "Home"};
        for (int i = 0; i < reserve; ++i) keys.push_back("Down");
        ASSERT_EQ(Xdotool(keys), 0);
        const int rowsUp = reserve - row;
        const int from = rowY(visible - 1);
        const int onto = rowY(std::max(0, visible - 1 - rowsUp));
        std::vector<std::string> drag = {
            "search",    "--name", "^" + shell::FrameCaption() + "$", "mousemove",
            "--window",  "%1",     std::to_string(sheet.x - 20),      std::to_string(from + ViewTop()),
            "mousedown", "1"};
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
    // The game's window as the X server shows it (the capture tool's dump,
    // not the game's own Print Screen): its view, below the menu bar.
    Screen Window() {
        const std::string dump = (dir_.path() / "window.xwd").string();
        Screen screen;
        for (int attempt = 0; attempt < 5; ++attempt) {
            GameProcess capture(
                FindProgram("xwd"),
                {"-name", shell::FrameCaption(), "-silent", "-display", display_, "-out", dump}, {});
            if (capture.WaitForExit(kGameDeadline) != 0) continue;
            std::string error;
            if (ReadWindowDump(dump, &screen, &error)) return ViewArea(screen, kViewHeight);
        }
        ADD_FAILURE() << "no capture of the window";
        return screen;
    }
    void Keep(const Screen& screen, const std::string& name) {
        EXPECT_TRUE(SavePng((kept_ / (name + ".png")).string(), screen)) << name;
    }
    static std::vector<std::uint32_t> Crop(const Screen& screen, const Box& box) {
        std::vector<std::uint32_t> part;
        for (int y = box.y - box.h / 2; y < box.y + box.h / 2; ++y)
            for (int x = box.x - box.w / 2; x < box.x + box.w / 2; ++x)
                if (x >= 0 && y >= 0 && x < screen.width && y < screen.height)
                    part.push_back(screen.pixels[static_cast<std::size_t>(y) * screen.width + x]);
        return part;
    }
    // The pixels of the box that differ from its commonest colour: a text's
    // ink on its box's ground.
    static int Ink(const Screen& screen, const Box& box) {
        const std::vector<std::uint32_t> part = Crop(screen, box);
        std::map<std::uint32_t, int> counts;
        for (std::uint32_t pixel : part) ++counts[pixel];
        int most = 0;
        for (const auto& [pixel, count] : counts) most = std::max(most, count);
        return static_cast<int>(part.size()) - most;
    }
    // The pixels of the box light enough to be a text's letters (every
    // channel above 170): none on the crowd's dark ground.
    static int Letters(const Screen& screen, const Box& box) {
        int count = 0;
        for (std::uint32_t pixel : Crop(screen, box)) {
            const bool light =
                ((pixel >> 16) & 0xFFu) > 170 && ((pixel >> 8) & 0xFFu) > 170 && (pixel & 0xFFu) > 170;
            count += light ? 1 : 0;
        }
        return count;
    }
    // The box of an element placed from its parent's middle.
    static Box ChildBox(const std::string& menuFile, const std::string& parent, const std::string& child) {
        const Box from = ElementBox(menuFile, parent);
        Box box = ElementBox(menuFile, child);
        box.x += from.x;
        box.y += from.y;
        return box;
    }
    static Box ScoreLineBox(const std::string& name) { return ChildBox("matchmenu.mnu", "PCTL_TABS", name); }
    // The pointer moved onto the box (twice, so that the game sees it move).
    void PointAt(const Box& box) {
        ASSERT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window",
                           "%1", std::to_string(box.x + 6), std::to_string(box.y + ViewTop()), "mousemove",
                           "--window", "%1", std::to_string(box.x), std::to_string(box.y + ViewTop())}),
                  0);
    }
    // From home: the options' fastest match speed (the pointer on its
    // spinner, Right seven times), back home.
    void FastestMatchSpeed() {
        Go("homemenu.mnu", "NavOptions", "optionsmenu.mnu");
        const Box speed = ElementBox("optionsmenu.mnu", "PCSB_match_speed");
        ASSERT_GT(speed.w, 0);
        PointAt(speed);
        ASSERT_EQ(
            Xdotool({"key", "--delay", "60", "Right", "Right", "Right", "Right", "Right", "Right", "Right"}),
            0);
        WaitForInput();
        // Back returns to home below the options' dialog (no menu is
        // entered).
        Press("optionsmenu.mnu", "Back");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        WaitForInput();
    }
    // The watched match's screen before its kick-off: both clubs' names, the
    // score and the menu's title have ink in their boxes.
    void ExpectTheScoreLine(const Screen& screen) {
        for (const char* name : {"val_match_home", "val_match_score", "val_match_away", "val_match_clock"})
            EXPECT_GT(Ink(screen, ScoreLineBox(name)), kTextInk) << name << " shows nothing";
    }
    // SKIP (by the mouse, or with `keys` pressed on the focused menu) ends
    // the match within seconds at full time, whose picture is kept; its
    // continue leaves for home. The play state it was skipped from (-1 when
    // the trace did not say).
    int SkipToFullTimeAndHome(const std::string& name, const std::vector<std::string>& keys = {}) {
        const auto pressed = std::chrono::steady_clock::now();
        if (keys.empty()) {
            PointAt(ElementBox("matchmenu.mnu", "PCB_skip"));
            Press("matchmenu.mnu", "PCB_skip");
        } else {
            std::vector<std::string> command = {"key", "--delay", "120"};
            command.insert(command.end(), keys.begin(), keys.end());
            EXPECT_EQ(Xdotool(command), 0);
        }
        const std::string prefix = "Flow: match skipped from play state ";
        std::string line;
        int state = -1;
        if (WaitForTrace(prefix, kSkipWithin, &line)) state = std::stoi(line.substr(prefix.size()));
        EXPECT_GE(state, 0) << game_->ErrorText();
        EXPECT_TRUE(WaitForTrace("Flow: match skipped to its end", kSkipWithin)) << game_->ErrorText();
        EXPECT_TRUE(WaitForTrace("Flow: match full time", kSkipWithin)) << game_->ErrorText();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        WaitForInput();
        const Screen fullTime = Window();
        Keep(fullTime, name + "_full_time");
        ExpectTheScoreLine(fullTime);
        EXPECT_GT(Ink(fullTime, ChildBox("matchmenu.mnu", "MENU_ACTIONS", "val_match_stage")), kTextInk)
            << "full time does not say so";
        std::string entered = Click("matchmenu.mnu", "PCB_start", kSlowAnswer);
        if (entered == "resultsmenu.mnu") {
            WaitForInput();
            entered = Click("resultsmenu.mnu", "Continue");
        }
        EXPECT_EQ(entered, "homemenu.mnu");
        std::printf("match-day: %s: skipped from play state %d to full time in %.1f s\n", name.c_str(), state,
                    seconds);
        std::fflush(stdout);
        return state;
    }
    // A refused PLAY lands on the tactics' line-up (not the tab last left
    // open) with the unfit rows named under it.
    void ExpectTheRefusalOnTheLineUp(const std::string& name) {
        const Screen refused = Window();
        Keep(refused, name + "_refused_line_up");
        EXPECT_GT(Ink(refused, ElementBox("tacticsmenu.mnu", "UnfitRows")), kTextInk)
            << "the unfit rows are not named";
        EXPECT_GT(Ink(refused, ElementBox("tacticsmenu.mnu", "PCSS_LINE-UP")), kTextInk * 10)
            << "no line-up shows";
    }
    // An int key of the element `name` of the scene source of `menuFile`;
    // 0 when it is not there.
    static int SheetKey(const std::string& menuFile, const std::string& name, const std::string& key) {
        return static_cast<int>(SceneKey(menuFile, name, key, 0));
    }

    std::filesystem::path kept_;
    std::string refused_;
    int refusals_ = 0;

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
                ExpectTheRefusalOnTheLineUp(name);
                ++refusals_;
            }
            PutRightTheLineUp(reserve++);
            Go("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
            Go("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
            Go("inboxmenu.mnu", "NextMatch", "prematchmenu.mnu");
        }
        ASSERT_EQ(entered, "matchmenu.mnu") << "PLAY was refused every time";
        WaitForInput();
    }
    // Continue kicks off; within three seconds (on a quiet machine; longer
    // under load) two pictures of the pitch panel differ: its players move.
    // The moving picture is kept.
    void KickOffAndSeeThePlayersMove(const std::string& name) {
        Press("matchmenu.mnu", "PCB_start");
        ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
        const auto kickOff = std::chrono::steady_clock::now();
        const auto motionWithin = UnderLoad(kMotionWithin);
        const Box pitch = ElementBox("matchmenu.mnu", "MNU_PITCH_POS");
        ASSERT_GT(pitch.w, 0);
        std::filesystem::path previous = Shoot();
        ASSERT_FALSE(previous.empty());
        std::filesystem::path moving;
        while (moving.empty() && std::chrono::steady_clock::now() - kickOff < motionWithin) {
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

    // The hub opened over the match by the middle button, and the row at
    // the end of `path` (row indices from the hub down) chosen by the keys.
    void ChooseHubRow(const std::vector<int>& path) {
        ASSERT_EQ(ClickView(320, 300, 2), 0);
        ASSERT_TRUE(WaitForTrace("Flow: tree menu 1 rows ", kClickAnswer)) << game_->ErrorText();
        for (std::size_t depth = 0; depth < path.size(); ++depth) {
            std::vector<std::string> keys = {"key", "--delay", "60"};
            for (int i = 0; i < path[depth]; ++i) keys.push_back("Down");
            keys.push_back("Return");
            ASSERT_EQ(Xdotool(keys), 0);
            if (depth + 1 < path.size()) {
                ASSERT_TRUE(WaitForTrace("Flow: tree menu ", kClickAnswer)) << game_->ErrorText();
            }
        }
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
    // The options' fastest match speed, so that the next match reaches
    // half-time in minutes; the game is quit.
    FastestMatchSpeed();
    ASSERT_FALSE(HasFatalFailure());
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
        std::chrono::seconds(600) * kWaitScale, &turn))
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
    // The list as the second game shows it, held for the fresh run (whose
    // start clears the pictures).
    const std::vector<std::uint32_t> secondList = Crop(second, list);
    ASSERT_FALSE(secondList.empty());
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
    EXPECT_TRUE(secondList == Crop(fresh, list))
        << "the second game's inbox list differs from the same game's in a fresh run";
}

// A match followed by mouse at the fastest speed, in the window as the X
// server shows it: a refused PLAY (the quick start's line-up mostly holds an
// injured player) lands on the line-up naming the unfit row; the screen
// shows both clubs' names, the score and the clock before and during play
// (the clock moves); the score line changes with a goal, whose pop-up names
// the scorer; the first button pauses (the clock stands, the button's title
// changes to the resume) and resumes; half-time says so; SKIP in the second
// half reaches full time within seconds, and continue leaves for home.
TEST_F(MatchDayPlayTest, AFollowedMatchShowsItsScoreLinePausesByMouseAndIsSkippedInTheSecondHalf) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    FastestMatchSpeed();
    ASSERT_FALSE(HasFatalFailure());
    ToTheMatch("followed");
    ASSERT_FALSE(HasFatalFailure());
    std::printf("match-day: followed: %d refused PLAY\n", refusals_);
    const Screen before = Window();
    Keep(before, "followed_before_kick_off");
    ExpectTheScoreLine(before);
    EXPECT_GT(Ink(before, ChildBox("matchmenu.mnu", "MENU_ACTIONS", "val_match_stage")), kTextInk);
    // (The button's box: its centre and height from the scene, the width its
    // title takes at most.)
    Box start = ElementBox("matchmenu.mnu", "PCB_start");
    start.w = kButtonWidth;
    const Box clock = ScoreLineBox("val_match_clock");
    const Box score = ScoreLineBox("val_match_score");
    // The score line as the screen's texts read once filled in.
    std::string line;
    ASSERT_TRUE(WaitForTrace("Flow: match score ", kClickAnswer, &line)) << game_->ErrorText();
    EXPECT_NE(line.find(" 0 - 0 "), std::string::npos) << line;
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
    WaitForInput();
    const Screen playing = Window();
    Keep(playing, "followed_playing");
    ExpectTheScoreLine(playing);
    // The clock moves.
    Screen later = playing;
    for (int i = 0; i < 20 && Crop(later, clock) == Crop(playing, clock); ++i) later = Window();
    EXPECT_NE(Crop(later, clock), Crop(playing, clock)) << "the clock stood still";
    // The first goal, or half-time.
    std::string turn;
    ASSERT_TRUE(game_->WaitForLineMatching(
        [](const std::string& text) {
            return text.rfind("Flow: match goal", 0) == 0 || text == "Flow: match half-time";
        },
        std::chrono::seconds(240) * kWaitScale, &turn))
        << game_->ErrorText();
    bool halfTime = turn == "Flow: match half-time";
    if (!halfTime) {
        const Screen goal = Window();
        Keep(goal, "followed_goal");
        EXPECT_GT(Ink(goal, ChildBox("matchmenu.mnu", "MENU_GOAL_SCORED", "val_goal_scorer")), kTextInk)
            << "the goal's pop-up names no scorer";
        ASSERT_TRUE(WaitForTrace("Flow: match score ", kClickAnswer, &line)) << game_->ErrorText();
        EXPECT_EQ(line.find(" 0 - 0 "), std::string::npos) << line;
        WaitForInput();
        EXPECT_NE(Crop(Window(), score), Crop(playing, score)) << "the score line did not change";
        // The first button pauses: the clock stands and the button names the
        // resume; pressed again it plays on.
        const Screen running = Window();
        Press("matchmenu.mnu", "PCB_start");
        std::string paused;
        ASSERT_TRUE(game_->WaitForLineMatching(
            [](const std::string& text) {
                return text == "Flow: match paused" || text == "Flow: match half-time";
            },
            kClickAnswer, &paused))
            << game_->ErrorText();
        halfTime = paused == "Flow: match half-time";
        if (!halfTime) {
            WaitForInput();
            const Screen first = Window();
            Keep(first, "followed_paused");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const Screen second = Window();
            EXPECT_EQ(Crop(first, clock), Crop(second, clock)) << "the clock ran on while paused";
            EXPECT_NE(Crop(first, start), Crop(running, start)) << "the button still names the pause";
            Press("matchmenu.mnu", "PCB_start");
            EXPECT_TRUE(WaitForTrace("Flow: match resumed", kClickAnswer)) << game_->ErrorText();
        }
    }
    if (!halfTime) {
        ASSERT_TRUE(WaitForTrace("Flow: match half-time", std::chrono::seconds(240) * kWaitScale))
            << game_->ErrorText();
    }
    WaitForInput();
    const Screen half = Window();
    Keep(half, "followed_half_time");
    EXPECT_GT(Ink(half, ChildBox("matchmenu.mnu", "MENU_ACTIONS", "val_match_stage")), kTextInk)
        << "half-time does not say so";
    Press("matchmenu.mnu", "PCB_start");
    // Into the second half (its clock moving on from where the walk-out
    // holds it), SKIP by the mouse.
    WaitForInput();
    const Screen resumed = Window();
    const auto until = std::chrono::steady_clock::now() + UnderLoad(kDeadline);
    while (Crop(Window(), clock) == Crop(resumed, clock) && std::chrono::steady_clock::now() < until) {
    }
    EXPECT_GT(SkipToFullTimeAndHome("followed"), kSecondWalkOutState)
        << "the skip came before the second half";
}

// Home's MATCH on a quick start's first match day, by mouse, in the window
// as the X server shows it. Before the day the pre-match page says there is
// no match and takes no PLAY. On the day it names both clubs, and the
// user's eleven and substitutes are TACTICS' (the flow trace's shirt numbers
// of both pages). PLAY is refused for an unfit line-up: the tactics page
// names every unfit row, each line of it inked inside its box. Each row put
// right by a drag on the line-up leaves the line; the last one clears it.
// HOME, MATCH, PLAY check the line-up afresh each time, and once it is fit
// the match kicks off.
TEST_F(MatchDayPlayTest, HomesMatchOnTheMatchDayPlaysTheFixtureWithTheTacticsLineUp) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    Go("homemenu.mnu", "NavMatch", "prematchmenu.mnu");
    ASSERT_TRUE(WaitForTrace("Flow: pre-match without a match today", kClickAnswer)) << game_->ErrorText();
    const Screen none = Window();
    Keep(none, "home_match_before_the_day");
    EXPECT_GT(Ink(none, ElementBox("prematchmenu.mnu", "NoMatchNotice")), kTextInk) << "no word of no match";
    // PLAY is not offered: a click where it stands leads nowhere.
    Press("prematchmenu.mnu", "NavPlay");
    EXPECT_FALSE(WaitForTrace("Flow: entered menu", std::chrono::seconds(2))) << "PLAY was taken";
    Go("prematchmenu.mnu", "NavHome", "homemenu.mnu");

    // The eve of the match day by fast-forward, the day by NEXT DAY.
    ASSERT_EQ(Click("homemenu.mnu", "NavFastForward", kSlowAnswer), "fastforwardmenu.mnu");
    ASSERT_TRUE(WaitForTrace("Flow: entered menu 12 homemenu.mnu", kSlowAnswer)) << game_->ErrorText();
    WaitForInput();
    ASSERT_EQ(Click("homemenu.mnu", "NavNextDay", kSlowAnswer), "inboxmenu.mnu");
    WaitForInput();
    Go("inboxmenu.mnu", "NavHome", "homemenu.mnu");
    const std::string tacticsPrefix = "Flow: tactics line-up";
    std::string tactics;
    Go("homemenu.mnu", "NavTactics", "tacticsmenu.mnu");
    ASSERT_TRUE(WaitForTrace(tacticsPrefix, kClickAnswer, &tactics)) << game_->ErrorText();
    Go("tacticsmenu.mnu", "NavHome", "homemenu.mnu");

    // The metrics of the small font the refusal is written in.
    const std::string metricsText = ReadAll(SampleData() / "fonts" / "VERDAN12.MET");
    ui::cUI_Font_Metrics metrics;
    ASSERT_EQ(metrics.Parse(metricsText.data(), static_cast<std::int32_t>(metricsText.size())), 0);
    const int lineHeight = static_cast<int>(metrics.Glyph('X').height);
    ASSERT_GT(lineHeight, 0);
    const Box unfitBox = ElementBox("tacticsmenu.mnu", "UnfitRows");
    ASSERT_GT(unfitBox.w, 0);

    int reserve = 16;
    int refused = 0;
    std::string entered;
    for (int attempt = 0; attempt < 8; ++attempt) {
        Go("homemenu.mnu", "NavMatch", "prematchmenu.mnu");
        std::string user;
        ASSERT_TRUE(WaitForTrace("Flow: pre-match ", kClickAnswer, &user)) << game_->ErrorText();
        if (user.find(" user ") == std::string::npos) {
            ASSERT_TRUE(WaitForTrace("Flow: pre-match ", kClickAnswer, &user)) << game_->ErrorText();
        }
        EXPECT_EQ(user.substr(user.find(" user ") + 5), tactics.substr(tacticsPrefix.size()))
            << "the pre-match page's user side is not TACTICS' line-up";
        if (attempt == 0) {
            // Kept once both line-ups have faded in (their panels inked).
            WaitForInput();
            Screen page = Window();
            for (int look = 0;
                 look < 60 && (Ink(page, ElementBox("prematchmenu.mnu", "HOME_PLAYERS")) <= kTextInk * 10 ||
                               Ink(page, ElementBox("prematchmenu.mnu", "AWAY_PLAYERS")) <= kTextInk * 10);
                 ++look)
                page = Window();
            Keep(page, "home_match_pre_match");
            for (const char* name : {"HomeClubName", "AwayClubName", "HomeSubstitutes", "AwaySubstitutes"})
                EXPECT_GT(Ink(page, ElementBox("prematchmenu.mnu", name)), kTextInk)
                    << name << " shows nothing";
        }
        refused_.clear();
        entered = Click("prematchmenu.mnu", "NavPlay");
        if (entered == "matchmenu.mnu") break;
        ASSERT_EQ(entered, "tacticsmenu.mnu");
        ASSERT_FALSE(refused_.empty()) << "PLAY was refused without a reason";
        ++refused;
        // Every refused row named, each line of the text inked in the box.
        std::string said;
        ASSERT_TRUE(WaitForTrace("Flow: tactics refusal ", kClickAnswer, &said)) << game_->ErrorText();
        std::istringstream rows(refused_.substr(std::string("Flow: line-up refused, rows").size()));
        int row = 0, code = 0;
        char colon = 0;
        while (rows >> row >> colon >> code)
            EXPECT_NE(said.find("row " + std::to_string(row + 1) + " "), std::string::npos) << said;
        const std::size_t colonAt = said.find(" lines: ");
        ASSERT_NE(colonAt, std::string::npos) << said;
        const std::string text = said.substr(colonAt + 8);
        const int lines = std::stoi(said.substr(std::string("Flow: tactics refusal ").size()));
        EXPECT_EQ(
            lines,
            static_cast<int>(
                ui::LayoutWrappedText(metrics, text.c_str(), static_cast<float>(unfitBox.w), 1.0e6f).size()))
            << said;
        WaitForInput();
        const Screen refusal = Window();
        if (refused == 1) Keep(refusal, "home_match_refused");
        const int top = unfitBox.y - unfitBox.h / 2;
        for (int k = 0; k < lines; ++k) {
            const Box band{unfitBox.x, top + k * lineHeight + lineHeight / 2, unfitBox.w, lineHeight};
            EXPECT_GT(Ink(refusal, band), kTextInk) << "line " << k + 1 << " of " << lines << ": " << text;
        }
        // The first refused row put right by a drag: what the line said of
        // it (its player) leaves the line, which is cleared once no row is
        // left.
        std::istringstream first(refused_.substr(std::string("Flow: line-up refused, rows").size()));
        ASSERT_TRUE(static_cast<bool>(first >> row >> colon >> code));
        const std::size_t from = text.find("row " + std::to_string(row + 1) + " ");
        ASSERT_NE(from, std::string::npos) << text;
        const std::string phrase = text.substr(from, text.find(')', from) + 1 - from);
        PutRightTheLineUp(reserve++);
        ASSERT_FALSE(HasFatalFailure());
        std::string after;
        ASSERT_TRUE(WaitForTrace("Flow: tactics refusal ", kClickAnswer, &after)) << game_->ErrorText();
        EXPECT_EQ(after.find(phrase), std::string::npos) << after;
        if (after == "Flow: tactics refusal cleared") {
            WaitForInput();
            Keep(Window(), "home_match_line_up_put_right");
        }
        Go("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
        // TACTICS' line-up as it now stands.
        Go("homemenu.mnu", "NavTactics", "tacticsmenu.mnu");
        ASSERT_TRUE(WaitForTrace(tacticsPrefix, kClickAnswer, &tactics)) << game_->ErrorText();
        Go("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
    }
    ASSERT_EQ(entered, "matchmenu.mnu") << "PLAY was refused every time";
    std::printf("match-day: home's MATCH: %d refused PLAY\n", refused);
    std::fflush(stdout);
    WaitForInput();
    Press("matchmenu.mnu", "PCB_start");
    EXPECT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
}

// SKIP during the walk-out, by the keys (Down from the first button, which
// the click left focused, reaches SKIP; Return presses it): the match is at
// full time within seconds (SKIP used to be dead while play stood still, and
// one taken before play began left the whole match to be played afterwards)
// and continue leaves for home; nothing kicks off again.
TEST_F(MatchDayPlayTest, AMatchSkippedDuringTheWalkOutByTheKeysEndsAtFullTime) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    ToTheMatch("walk_out");
    ASSERT_FALSE(HasFatalFailure());
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
    const std::size_t kickedOff = game_->ErrorText().size();
    EXPECT_LE(SkipToFullTimeAndHome("walk_out", {"Down", "Return"}), kWalkOutState)
        << "the skip came after the walk-out";
    EXPECT_EQ(game_->ErrorText().find("Flow: match kicked off", kickedOff), std::string::npos)
        << "the skipped match kicked off again";
}

// SKIP at half-time, by the mouse, at the fastest speed: full time within
// seconds, and continue leaves for home.
TEST_F(MatchDayPlayTest, AMatchSkippedAtHalfTimeByTheMouseEndsAtFullTime) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    FastestMatchSpeed();
    ASSERT_FALSE(HasFatalFailure());
    ToTheMatch("half_time");
    ASSERT_FALSE(HasFatalFailure());
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
    ASSERT_TRUE(WaitForTrace("Flow: match half-time", std::chrono::seconds(300) * kWaitScale))
        << game_->ErrorText();
    WaitForInput();
    EXPECT_EQ(SkipToFullTimeAndHome("half_time"), kHalfTimeState);
}

// The hub during the watched match, in the window: every row the hub offers
// (its rows and its sub-menus' as the game lists them when each opens,
// walked with the keys from the middle button) is opened and left by its
// own exits. The tactics page, a new formation stepped on it the first
// time, goes back by its MATCH (the match's markers rebuilt, its menu up
// again, CONTINUE playing on); the settings go back by BACK; every other
// screen is refused with words beside the pitch while the match plays on.
// The match left for a screen is the one come back to, at the clock and
// score it stood at; SKIP takes it to full time, and home's MATCH then
// finds no match to play today. The pictures are kept (match_day/hub_*).
TEST_F(MatchDayPlayTest, EveryHubEntryDuringTheWatchedMatchLeadsBackToItOrIsRefused) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    ToTheMatch("hub");
    ASSERT_FALSE(HasFatalFailure());
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();

    // Where the match stands, from a trace line "... at <clock> <score>".
    auto standing = [](const std::string& line) {
        const std::size_t at = line.rfind(" at ");
        return at == std::string::npos ? std::string() : line.substr(at + 4);
    };
    // The hub opened by the middle button and the sub-menu rows of `path`
    // taken by the keys: the rows of the innermost menu, as the game lists
    // them ("J" a screen, "S" a sub-menu).
    auto openHub = [&](const std::vector<int>& path) {
        std::string line;
        EXPECT_EQ(ClickView(320, 300, 2), 0);
        EXPECT_TRUE(WaitForTrace("Flow: tree menu 1 rows ", kClickAnswer, &line)) << game_->ErrorText();
        for (int row : path) {
            std::vector<std::string> keys = {"key", "--delay", "60"};
            for (int i = 0; i < row; ++i) keys.push_back("Down");
            keys.push_back("Return");
            EXPECT_EQ(Xdotool(keys), 0);
            line.clear();
            EXPECT_TRUE(WaitForTrace("Flow: tree menu ", kClickAnswer, &line)) << game_->ErrorText();
        }
        const std::size_t rows = line.find(" rows");
        return rows == std::string::npos || rows + 6 > line.size() ? std::string() : line.substr(rows + 6);
    };
    int refused = 0, tactics = 0, dialogs = 0, entries = 0;
    std::string firstRefusal, lastRefusal;
    bool thirdLevelKept = false;
    std::function<void(const std::vector<int>&)> sweep = [&](const std::vector<int>& path) {
        // A sub-menu with nothing to list (a country without running
        // leagues) does not open.
        const std::string rows = openHub(path);
        if (path.size() == 2 && !rows.empty() && !thirdLevelKept) {
            // The hub's three levels open over the match: none covers another,
            // nor does the match's picture lie over them.
            thirdLevelKept = true;
            WaitForInput();
            Keep(Window(), "hub_third_level_over_the_match");
        }
        EXPECT_EQ(ClickView(320, 300, 2), 0);  // the hub closed again
        WaitForInput();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            std::vector<int> here = path;
            here.push_back(static_cast<int>(row));
            if (rows[row] == 'S') {
                sweep(here);
                if (HasFatalFailure()) return;
                continue;
            }
            if (rows[row] != 'J') continue;
            ++entries;
            std::string where;
            for (int i : here) where += "/" + std::to_string(i + 1);
            SCOPED_TRACE("hub row " + where);
            openHub(path);
            std::vector<std::string> keys = {"key", "--delay", "60"};
            for (std::size_t i = 0; i < row; ++i) keys.push_back("Down");
            keys.push_back("Return");
            ASSERT_EQ(Xdotool(keys), 0);
            std::string left, entered;
            ASSERT_TRUE(game_->WaitForLineMatching(
                [&](const std::string& text) {
                    if (text.rfind("Flow: hub ", 0) == 0) left = text;
                    if (text.rfind("Flow: entered menu ", 0) == 0)
                        entered = text.substr(text.find_last_of(' ') + 1);
                    return text.rfind("Flow: hub screen refused", 0) == 0 || !entered.empty();
                },
                kClickAnswer, nullptr))
                << "the row did nothing";
            if (entered.empty()) {
                ++refused;
                if (firstRefusal.empty()) firstRefusal = standing(left);
                lastRefusal = standing(left);
                if (refused == 1) {
                    WaitForInput();
                    const Screen screen = Window();
                    Keep(screen, "hub_refused");
                    EXPECT_GT(Ink(screen, ElementBox("matchmenu.mnu", "val_hub_refused")), kTextInk)
                        << "the refusal says nothing";
                }
                continue;
            }
            // The match waits beneath the screen entered, where it stood.
            WaitForInput();
            if (entered == "tacticsmenu.mnu") {
                ++tactics;
                if (tactics == 1) {
                    // A new formation, stepped by the pointer on its button and Right.
                    PointAt(ElementBox("tacticsmenu.mnu", "PCSB_formation"));
                    ASSERT_EQ(Xdotool({"key", "--delay", "60", "Right"}), 0);
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    WaitForInput();
                    Keep(Window(), "hub_tactics_over_the_match");
                }
                ASSERT_EQ(Click("tacticsmenu.mnu", "NavMatch"), "matchmenu.mnu");
                EXPECT_TRUE(WaitForTrace("Flow: match markers rebuilt", kClickAnswer)) << game_->ErrorText();
            } else {
                ++dialogs;
                Press(entered, "Back");
            }
            std::string back;
            ASSERT_TRUE(WaitForTrace("Flow: match back on screen", kClickAnswer, &back))
                << game_->ErrorText();
            EXPECT_EQ(standing(back), standing(left)) << left << " / " << back;
            WaitForInput();
            if (entered == "tacticsmenu.mnu") {
                if (tactics == 1) Keep(Window(), "hub_back_from_tactics");
                // The menu is up again over the match: CONTINUE plays on.
                Press("matchmenu.mnu", "PCB_start");
                EXPECT_TRUE(WaitForTrace("Flow: match resumed", kClickAnswer)) << game_->ErrorText();
            }
        }
    };
    sweep({});
    ASSERT_FALSE(HasFatalFailure());
    std::printf("match-day: hub during the match: %d entries, %d refused, %d tactics, %d dialogs\n", entries,
                refused, tactics, dialogs);
    std::fflush(stdout);
    EXPECT_EQ(tactics, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(refused, entries - tactics - dialogs);
    EXPECT_GT(refused, 10);
    // The match played on through the refusals.
    EXPECT_NE(firstRefusal, lastRefusal) << "the match stood still";

    SkipToFullTimeAndHome("hub");
    ASSERT_FALSE(HasFatalFailure());
    // The fixture was played once: home's MATCH finds no match to play today
    // (its pre-match screen says so).
    WaitForInput();
    EXPECT_EQ(Click("homemenu.mnu", "NavMatch"), "prematchmenu.mnu");
    EXPECT_TRUE(WaitForTrace("Flow: pre-match without a match today", kClickAnswer))
        << "home's MATCH found the match to play again";
    WaitForInput();
    Keep(Window(), "hub_no_match_after_it");
}
// The match page through every road back to it, in the window at the
// fastest speed: the hub's tactics page (the user's screens, TACTICS) left
// by its MATCH, the hub's settings (the game's screens) left by BACK, and a
// refused row (the hub's first), then the match watched to half-time and
// skipped to full time. The score line follows the match after them (each
// change of its score text is traced): at full time it shows the match's
// score (it used to stand at the score of the tactics page's visit, 0 - 0
// at full time under a scorer's line). The refusal's words stand beside
// the pitch, read seconds later, until the next key. The pictures are kept
// (match_day/roads_*).
TEST_F(MatchDayPlayTest, TheMatchPageFollowsItsFixtureToFullTimeAfterEveryRoadBackToIt) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    FastestMatchSpeed();
    ASSERT_FALSE(HasFatalFailure());
    ToTheMatch("roads");
    ASSERT_FALSE(HasFatalFailure());
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match kicked off", kDeadline)) << game_->ErrorText();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The tactics page over the match, and its MATCH.
    ChooseHubRow({1, 5});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForTrace("Flow: entered menu 1035 tacticsmenu.mnu", kClickAnswer)) << game_->ErrorText();
    WaitForInput();
    ASSERT_EQ(Click("tacticsmenu.mnu", "NavMatch"), "matchmenu.mnu");
    ASSERT_TRUE(WaitForTrace("Flow: match back on screen", kClickAnswer)) << game_->ErrorText();
    WaitForInput();
    Keep(Window(), "roads_back_from_tactics");
    Press("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(WaitForTrace("Flow: match resumed", kClickAnswer)) << game_->ErrorText();
    // The settings over the match, and their BACK.
    ChooseHubRow({6, 1});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForTrace("Flow: entered menu 2511 settingsmenu.mnu", kClickAnswer)) << game_->ErrorText();
    WaitForInput();
    Press("settingsmenu.mnu", "Back");
    ASSERT_TRUE(WaitForTrace("Flow: match back on screen", kClickAnswer)) << game_->ErrorText();
    // A refused row: its words stand seconds later, and go at the next key.
    ChooseHubRow({0});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForTrace("Flow: hub screen refused", kClickAnswer)) << game_->ErrorText();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    WaitForInput();
    const Box refusal = ElementBox("matchmenu.mnu", "val_hub_refused");
    const Screen standing = Window();
    Keep(standing, "roads_refusal_seconds_later");
    const int letters = Letters(standing, refusal);
    EXPECT_GT(letters, kTextInk) << "the refusal went before it could be read";
    ASSERT_EQ(Xdotool({"key", "Down"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    WaitForInput();
    const Screen after = Window();
    Keep(after, "roads_refusal_after_a_key");
    std::printf("match-day: roads back: the refusal's letters %d, after a key %d\n", letters,
                Letters(after, refusal));
    EXPECT_LE(Letters(after, refusal), kTextInk) << "the refusal stayed after the next key";

    // On to half-time, watched: each change of the score line's score, and
    // the first goal's picture (its pop-up over the scorer's line). The
    // score of a line "Flow: match score <home> <h> - <a> <away> at <clock>".
    auto scoreOf = [](const std::string& line) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos || dash == 0) return std::string();
        const std::size_t from = line.rfind(' ', dash - 1);
        const std::size_t to = line.find(' ', dash + 3);
        return from == std::string::npos ? std::string() : line.substr(from + 1, to - from - 1);
    };
    std::string lastScore = "0 - 0", fullTime;
    bool goalKept = false, halfTime = false;
    // The match's trace lines taken in turn until `done` holds, each within
    // `limit` of the one before (stretched by the load).
    auto follow = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        std::string line;
        while (!done() && game_->WaitForLineMatching(
                              [](const std::string& text) {
                                  return text.rfind("Flow: match score ", 0) == 0 ||
                                         text == "Flow: match goal" ||
                                         text.rfind("Flow: match full time", 0) == 0 ||
                                         text == "Flow: match half-time";
                              },
                              limit, &line)) {
            if (line.rfind("Flow: match score ", 0) == 0) {
                lastScore = scoreOf(line);
            } else if (line == "Flow: match goal" && !goalKept) {
                goalKept = true;
                Keep(Window(), "roads_goal");
            } else if (line == "Flow: match half-time") {
                halfTime = true;
            } else if (line.rfind("Flow: match full time", 0) == 0) {
                fullTime = line;
            }
        }
    };
    follow([&] { return halfTime || !fullTime.empty(); }, kSkipDeadline);
    ASSERT_TRUE(halfTime) << "no half-time: " << game_->ErrorText();
    // SKIP plays the second half unseen (the watched half at the fastest
    // speed takes a minute of the window's frames); the score line then
    // shows full time's score.
    WaitForInput();
    PointAt(ElementBox("matchmenu.mnu", "PCB_skip"));
    for (int attempt = 0; attempt < 3 && fullTime.empty(); ++attempt) {
        Press("matchmenu.mnu", "PCB_skip");
        follow([&] { return !fullTime.empty(); }, kSkipWithin);
    }
    ASSERT_FALSE(fullTime.empty()) << "no full time: " << game_->ErrorText();
    const std::size_t at = fullTime.rfind(" at ");
    ASSERT_NE(at, std::string::npos) << fullTime;
    const std::string finalScore = fullTime.substr(fullTime.find(' ', at + 4) + 1);
    // The score line's text is read again every few frames: it reaches the
    // last goal's score a moment after full time, if not before.
    follow([&] { return lastScore == finalScore; }, kClickAnswer);
    std::printf("match-day: roads back: full time %s, the score line last read %s\n", finalScore.c_str(),
                lastScore.c_str());
    std::fflush(stdout);
    EXPECT_EQ(lastScore, finalScore) << "the score line stood still";
    WaitForInput();
    const Screen ended = Window();
    Keep(ended, "roads_full_time");
    ExpectTheScoreLine(ended);
}
}  // namespace
}  // namespace varnok::test
