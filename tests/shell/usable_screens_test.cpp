// Screens a person can use, in the game's window under a virtual display,
// looked at in captures of the window itself (xwd): the hub's third level
// (WORLD > a country > its league > the league's clubs) lies wholly inside
// the window; a club page's squad, longer than its eight rows, scrolls to
// its last player when its bar's thumb is dragged to the end; and the
// training grid's slot the keys move to shows its focus. The captures are
// kept in the build folder (usable_screens/) for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(60) * kWaitScale;

// The colour of a tree menu row's body on the hub's panel, and of its
// letters and highlight bar.
constexpr std::uint32_t kMenuRowBody = 0x223E7Au;
constexpr std::uint32_t kWhite = 0xFFFFFFu;

class UsableScreensTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(FindProgram("xwd").empty())
            << "the screen capture tool xwd (Debian package x11-apps) is missing";
        kept_ = std::filesystem::path(TestOutputFolder()) / "usable_screens";
        std::error_code error;
        std::filesystem::create_directories(kept_, error);
    }

    // The 640 x 512 view of a capture of the game's window, kept under
    // `name`, once the game has drawn what the input sent before changed (a
    // picture it writes proves the input taken) and, given `shows`, once the
    // view shows that (captured again until then, within the answer time).
    Screen Capture(const std::string& name, const std::function<bool(const Screen&)>& shows = nullptr) {
        const auto until = std::chrono::steady_clock::now() + UnderLoad(kAnswer);
        for (;;) {
            EXPECT_FALSE(Shoot().empty()) << game_->ErrorText();
            const Screen view = CaptureNow(name);
            if (!shows || shows(view) || std::chrono::steady_clock::now() >= until) return view;
        }
    }
    Screen CaptureNow(const std::string& name) {
        const std::string dump = (dir_.path() / "window.xwd").string();
        GameProcess capture(FindProgram("xwd"),
                            {"-name", shell::FrameCaption(), "-silent", "-display", display_, "-out", dump},
                            {});
        EXPECT_EQ(capture.WaitForExit(kGameDeadline), 0) << capture.ErrorText();
        Screen window;
        std::string error;
        EXPECT_TRUE(ReadWindowDump(dump, &window, &error)) << error;
        const Screen view = ViewArea(window, 512);
        SavePng((kept_ / (name + ".png")).string(), view);
        return view;
    }
    // The menu the chart enters next, from the flow trace; empty when none
    // within `wait`.
    std::string NextMenu(std::chrono::seconds wait = kAnswer) { return EnteredMenu(wait); }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments = {"key", "--delay", "80"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }

    std::filesystem::path kept_;
};

std::uint32_t At(const Screen& view, int x, int y) {
    if (x < 0 || y < 0 || x >= view.width || y >= view.height) return 0;
    return view.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                       static_cast<std::size_t>(x)] &
           0xFFFFFFu;
}

// The number of pixels of `colour` in the columns [left, right) of the view.
int CountInColumns(const Screen& view, int left, int right, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = left; x < right; ++x) n += At(view, x, y) == colour ? 1 : 0;
    return n;
}

bool Yellowish(std::uint32_t p) {
    const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
              b = static_cast<int>(p & 0xFF);
    return r > 200 && g > 170 && b < 90;
}

// The yellow pixels of the focus frame around the training slot centred at
// (x, y), 32 units square: on its four bars, 3 units wide.
int FramePixels(const Screen& view, int x, int y) {
    int n = 0;
    for (int dy = -19; dy <= 19; ++dy)
        for (int dx = -19; dx <= 19; ++dx) {
            // The picture covers -16 .. 15 about its centre.
            const bool bar = dx <= -17 || dx >= 16 || dy <= -17 || dy >= 16;
            if (bar && Yellowish(At(view, x + dx, y + dy))) ++n;
        }
    return n;
}

bool White(std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230;
}

// The rows of the view's column x, between y0 and y1, that are white (the
// scroll bar's thumb).
int WhiteRows(const Screen& view, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += White(At(view, x, y)) ? 1 : 0;
    return n;
}

// The quick start, then three screens. The league's first club (22 to 25
// players, as every sample club) stands for a long squad.
TEST_F(UsableScreensTest, TheHubsThirdLevelTheClubSquadsBarAndATrainingSlotsFocus) {
    // The main menu ignores clicks for its first moments; a picture written
    // (Print Screen acts on the key's release) shows them over, where a
    // click held there would wait out the quick start's long answer time.
    ASSERT_FALSE(Shoot().empty()) << game_->ErrorText();
    ASSERT_EQ(ClickElement("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu")
        << game_->ErrorText();
    ASSERT_FALSE(Shoot().empty());

    // The hub by the middle button; WORLD (its fifth row), the first
    // country, its first league: the league's clubs open at the third level.
    ASSERT_EQ(ClickView(320, 300, 2), 0);
    ASSERT_FALSE(Shoot().empty());
    Keys({"Down", "Down", "Down", "Down", "Right", "Right", "Right"});
    const Screen third = Capture(
        "hub_third_level", [](const Screen& view) { return CountInColumns(view, 400, 620, kWhite) > 300; });
    // The clubs' rows (white letters, the highlighted row's white bar) stand
    // right of the hub and end before the window's right edge, where the
    // third level's names were once cut: the panel keeps its right cap and
    // arrow space (26 units) inside the window.
    EXPECT_GT(CountInColumns(third, 400, 620, kWhite), 300) << "no sub-menu rows right of the hub";
    EXPECT_EQ(CountInColumns(third, 634, 640, kWhite), 0) << "a sub-menu's rows run into the window's edge";
    // The level's panel itself lies inside: its row bodies stand left of
    // the edge.
    EXPECT_GT(CountInColumns(third, 600, 634, kMenuRowBody), 100);

    // The first club's page: its squad (22 to 25 players) shows 8 rows and
    // a bar beside them.
    Keys({"Return"});
    ASSERT_EQ(NextMenu(), "clubmenu.mnu") << game_->ErrorText();
    ASSERT_FALSE(Shoot().empty());
    const SceneBox sheet = SceneElementBox("clubmenu.mnu", "PCSS_CLUB_SQUAD");
    ASSERT_EQ(sheet.w, 600);
    // The bar's middle, 8 right of the sheet's right edge; its track runs
    // 98 above and below 10 under the sheet's middle.
    const int barX = sheet.x + sheet.w / 2 + 8;
    const int trackTop = sheet.y + 10 - 98;
    const int trackBottom = sheet.y + 10 + 98;
    const Screen top = Capture(
        "club_page", [&](const Screen& view) { return WhiteRows(view, barX, trackTop, sheet.y) > 20; });
    const int upperThumb = WhiteRows(top, barX, trackTop, sheet.y);
    EXPECT_GT(upperThumb, 20) << "the thumb does not stand at the top of the bar";
    EXPECT_EQ(WhiteRows(top, barX, sheet.y + 40, trackBottom), 0);
    // The thumb dragged down to the track's end: the last rows show, the
    // thumb at the bottom.
    ASSERT_EQ(Xdotool({"search",
                       "--name",
                       "^" + shell::FrameCaption() + "$",
                       "mousemove",
                       "--window",
                       "%1",
                       std::to_string(barX),
                       std::to_string(trackTop + 30 + ViewTop()),
                       "mousedown",
                       "1",
                       "mousemove",
                       "--window",
                       "%1",
                       std::to_string(barX),
                       std::to_string(sheet.y + ViewTop()),
                       "mousemove",
                       "--window",
                       "%1",
                       std::to_string(barX),
                       std::to_string(trackBottom - 2 + ViewTop()),
                       "mouseup",
                       "1"}),
              0);
    const Screen bottom = Capture("club_page_last_player", [&](const Screen& view) {
        return WhiteRows(view, barX, sheet.y + 40, trackBottom) > 20;
    });
    EXPECT_GT(WhiteRows(bottom, barX, sheet.y + 40, trackBottom), 20) << "the thumb did not reach the bottom";
    EXPECT_EQ(WhiteRows(bottom, barX, trackTop, sheet.y - 20), 0);
    // The rows changed: other players stand in them.
    int changed = 0;
    for (int y = sheet.y - sheet.h / 2 + 40; y < sheet.y + sheet.h / 2; ++y)
        for (int x = sheet.x - sheet.w / 2; x < sheet.x + sheet.w / 2; ++x)
            changed += At(top, x, y) != At(bottom, x, y) ? 1 : 0;
    EXPECT_GT(changed, 500);

    // Home, then the training page: the keys move the focus onto the grid's
    // slots, and the slot they reach wears a yellow frame that moves with
    // them.
    ASSERT_EQ(ClickElement("clubmenu.mnu", "NavHome", kAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_FALSE(Shoot().empty());
    ASSERT_EQ(ClickElement("homemenu.mnu", "NavTraining", kAnswer), "trainingmenu.mnu") << game_->ErrorText();
    ASSERT_FALSE(Shoot().empty());
    // The pointer away from the grid, so that only the keys move the focus.
    ASSERT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window", "%1",
                       "630", std::to_string(500 + ViewTop())}),
              0);
    // The 42 slots, by day and session.
    const char* const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    std::vector<SceneBox> slots;
    for (const char* day : days)
        for (int n = 1; n <= 6; ++n)
            slots.push_back(
                SceneElementBox("trainingmenu.mnu", "trn_" + std::string(day) + std::to_string(n)));
    ASSERT_GT(slots.front().x, 0);
    auto framedSlot = [&](const Screen& view) {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (FramePixels(view, slots[i].x, slots[i].y) > 100) return static_cast<int>(i);
        return -1;
    };
    // Up until the focus stands on a slot of the grid.
    int on = -1;
    for (int step = 0; step < 12 && on < 0; ++step) {
        Keys({"Up"});
        on = framedSlot(Capture("training_keys"));
    }
    ASSERT_GE(on, 0) << "no slot the keys reach shows the focus";
    // One step sideways: the frame moves to the next session of the day.
    const bool last = on % 6 == 5;
    Keys({last ? "Left" : "Right"});
    const int next = on + (last ? -1 : 1);
    const Screen moved =
        Capture("training_slot_focus", [&](const Screen& view) { return framedSlot(view) == next; });
    EXPECT_EQ(framedSlot(moved), next) << "the frame did not follow the keys";
    EXPECT_LT(
        FramePixels(moved, slots[static_cast<std::size_t>(on)].x, slots[static_cast<std::size_t>(on)].y), 20)
        << "the slot left behind keeps its frame";
}

}  // namespace
}  // namespace varnok::test
