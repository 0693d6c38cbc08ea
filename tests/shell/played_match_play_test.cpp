// A played match is never played again, in the game's window under a virtual
// display, by mouse: on a quick start's first match day the inbox's NEXT
// MATCH opens the pre-match page, HOME leaves it open beneath, and NEXT DAY
// passes the day, which plays the match unwatched. The next day home's
// MATCH leads back to the page kept open: it says there is no match today
// (never the played one) and a click where PLAY stands enters nothing. The
// pictures are kept in the build folder (played_match/) with the league
// table's.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kClickAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;
// The view's height in the window, below the menu bar.
constexpr std::int32_t kViewHeight = 512;
// A box holds a text when this many of its pixels differ from its commonest
// colour.
constexpr int kTextInk = 12;

class PlayedMatchPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "played_match";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_, error);
        WaitForInput();
    }
    void TearDown() override {
        if (HasFailure() && game_) std::ofstream(kept_ / "game.log") << game_->ErrorText();
        XvfbGameTest::TearDown();
    }
    // The menu just entered takes clicks once a picture of it is written.
    void WaitForInput() { ASSERT_FALSE(Shoot().empty()) << game_->ErrorText(); }
    void Go(const std::string& menuFile, const std::string& name, const std::string& expected,
            std::chrono::seconds answer = kClickAnswer) {
        ASSERT_EQ(ClickElement(menuFile, name, answer), expected) << name << " of " << menuFile;
        WaitForInput();
    }
    bool WaitForTrace(const std::string& prefix, std::chrono::seconds deadline) {
        return game_->WaitForLineMatching(
            [&prefix](const std::string& text) { return text.rfind(prefix, 0) == 0; }, deadline, nullptr);
    }
    // The game's window as the X server shows it: its view, below the menu bar.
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
    // The pixels of the box that differ from its commonest colour.
    static int Ink(const Screen& screen, const SceneBox& box) {
        std::map<std::uint32_t, int> counts;
        int all = 0;
        for (int y = box.y - box.h / 2; y < box.y + box.h / 2; ++y)
            for (int x = box.x - box.w / 2; x < box.x + box.w / 2; ++x)
                if (x >= 0 && y >= 0 && x < screen.width && y < screen.height) {
                    ++counts[screen.pixels[static_cast<std::size_t>(y) * screen.width + x]];
                    ++all;
                }
        int most = 0;
        for (const auto& [pixel, count] : counts) most = std::max(most, count);
        return all - most;
    }

    std::filesystem::path kept_;
};

TEST_F(PlayedMatchPlayTest, ThePreMatchPageLeftForHomeNeverOffersTheMatchTheDayPlayed) {
    Go("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer);
    // The eve of the first match day by fast-forward, the day by NEXT DAY.
    ASSERT_EQ(ClickElement("homemenu.mnu", "NavFastForward", kSlowAnswer), "fastforwardmenu.mnu");
    ASSERT_TRUE(WaitForTrace("Flow: entered menu 12 homemenu.mnu", kSlowAnswer)) << game_->ErrorText();
    WaitForInput();
    Go("homemenu.mnu", "NavNextDay", "inboxmenu.mnu", kSlowAnswer);
    // The match day's page names the user's side.
    ASSERT_EQ(ClickElement("inboxmenu.mnu", "NextMatch", kClickAnswer), "prematchmenu.mnu");
    EXPECT_TRUE(WaitForTrace("Flow: pre-match home ", kClickAnswer)) << game_->ErrorText();
    WaitForInput();
    Keep(Window(), "match_day_pre_match");
    Go("prematchmenu.mnu", "NavHome", "homemenu.mnu");
    // The day passes, its match played unwatched.
    const std::string next = ClickElement("homemenu.mnu", "NavNextDay", kSlowAnswer);
    ASSERT_TRUE(next == "inboxmenu.mnu" || next == "homemenu.mnu" || next == "resultsmenu.mnu") << next;
    WaitForInput();
    if (next != "homemenu.mnu") {
        Go(next, next == "resultsmenu.mnu" ? "Continue" : "NavHome", "homemenu.mnu");
    }
    Keep(Window(), "next_day_home");
    // Home's MATCH leads back to the page kept open: no match today.
    ASSERT_EQ(ClickElement("homemenu.mnu", "NavMatch", kClickAnswer), "prematchmenu.mnu");
    ASSERT_TRUE(WaitForTrace("Flow: pre-match without a match today", kClickAnswer)) << game_->ErrorText();
    WaitForInput();
    const Screen none = Window();
    Keep(none, "next_day_pre_match");
    EXPECT_GT(Ink(none, SceneElementBox("prematchmenu.mnu", "NoMatchNotice")), kTextInk)
        << "no word of no match";
    // PLAY is not offered: a click where it stands leads nowhere.
    const SceneBox play = SceneElementBox("prematchmenu.mnu", "NavPlay");
    ASSERT_GE(play.x, 0);
    EXPECT_EQ(ClickView(play.x, play.y), 0);
    EXPECT_TRUE(EnteredMenu(std::chrono::seconds(2)).empty()) << "PLAY was taken";
    EXPECT_EQ(game_->ErrorText().find("Flow: match kicked off"), std::string::npos);
    Go("prematchmenu.mnu", "NavHome", "homemenu.mnu");
    Go("homemenu.mnu", "NavTable", "tablemenu.mnu");
    Keep(Window(), "table_after_the_first_round");
}

}  // namespace
}  // namespace varnok::test
