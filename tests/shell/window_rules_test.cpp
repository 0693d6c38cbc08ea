// The main window's rules in the real game under a virtual display: a side
// edge dragged keeps the picture at 640:512, "System View" keeps the window
// on its screen, and SIGTERM ends the game while the close question waits,
// keeping the window's place as closing does.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/menu_bar.h"
#include "shell/frame_menus.h"
#include "shell/game_app.h"
#include "shell/main_frame_caption.h"
#include "shell/main_frame_commands.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kWait = std::chrono::seconds(60) * kWaitScale;
constexpr auto kNewGame = std::chrono::seconds(60) * kWaitScale;

bool Before(std::chrono::steady_clock::time_point until) {
    return std::chrono::steady_clock::now() < until;
}

// The centre of the element `name` in the scene source of `menu` ("mainmenu"),
// in the 640 x 512 view's pixels; x < 0 when it is not there.
std::pair<int, int> ElementCentre(const std::string& menu, const std::string& name) {
    const std::vector<std::string> lines =
        ReadLines(std::filesystem::path(SceneSourceFolder()) / (menu + ".txt"));
    const auto value = [](const std::string& line, const std::string& key, float& out) {
        const std::string prefix = "float " + key + " = ";
        const std::size_t at = line.find(prefix);
        if (at != std::string::npos) out = std::stof(line.substr(at + prefix.size()));
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("string name = \"" + name + "\"") == std::string::npos) continue;
        float x = -1, y = -1;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].find("string name = ") == std::string::npos;
             ++j) {
            value(lines[j], "pos_x", x);
            value(lines[j], "pos_y", y);
        }
        return {static_cast<int>(x), static_cast<int>(y)};
    }
    return {-1, -1};
}

class WindowRulesTest : public XvfbGameTest {
protected:
    void Start(const std::vector<std::string>& arguments, const std::string& screen,
               const std::map<std::string, std::string>& extra = {}) {
        bar_.SetMenus(shell::FrameMenus(shell::kDeveloperMenuId));
        StartGame(extra, arguments, screen);
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(FindProgram("xwd").empty())
            << "the screen capture tool xwd (Debian package x11-apps) is missing";
    }
    std::filesystem::path ProfileFile() const { return dir_.path() / "config" / "varnok" / "varnok.ini"; }
    // The game window's place and size as the X server has them; false when
    // they could not be read.
    bool Geometry(int* x, int* y, int* width, int* height) {
        GameProcess tool("/bin/sh",
                         {"-c", "xdotool search --name '^" + shell::FrameCaption() +
                                    "$' getwindowgeometry --shell %1 >&2"},
                         {{"DISPLAY", display_}});
        if (tool.WaitForExit(kGameDeadline) != 0) return false;
        const std::string text = "\n" + tool.ErrorText();
        const auto read = [&text](const std::string& key) {
            const std::size_t at = text.find("\n" + key + "=");
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 2);
        };
        *x = read("X");
        *y = read("Y");
        *width = read("WIDTH");
        *height = read("HEIGHT");
        return *width > 0 && *height > 0;
    }
    // Waits (bounded) until the window's geometry satisfies `ready`.
    bool WaitForGeometry(const std::function<bool(int, int, int, int)>& ready, std::string* last) {
        int x = 0, y = 0, w = 0, h = 0;
        for (const auto until = std::chrono::steady_clock::now() + UnderLoad(kWait); Before(until);) {
            if (Geometry(&x, &y, &w, &h) && ready(x, y, w, h)) return true;
        }
        *last =
            std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    // The menu bar's title, then its item.
    void Choose(const std::string& title, std::int32_t command) {
        std::int32_t menu = -1;
        for (std::size_t i = 0; i < bar_.Menus().size(); ++i)
            if (bar_.Menus()[i].title == title) menu = static_cast<std::int32_t>(i);
        ASSERT_GE(menu, 0) << title;
        const platform::ControlRect at = bar_.TitleRect(menu);
        Click(at.x + at.w / 2, at.y + at.h / 2);
        platform::WindowMessage press;
        press.type = platform::WindowMessageType::kLButtonDown;
        press.x = at.x + at.w / 2;
        press.y = at.y + at.h / 2;
        bar_.OnMouse(press, nullptr, nullptr);
        const platform::ControlRect drop = bar_.DropDownRect();
        const auto& items = bar_.Menus()[static_cast<std::size_t>(menu)].items;
        for (std::int32_t y = drop.y; y < drop.y + drop.h; ++y) {
            const std::int32_t index = bar_.ItemAt(drop.x + 10, y);
            if (index >= 0 && items[static_cast<std::size_t>(index)].id == command) {
                Click(drop.x + 10, y + 3);
                bar_.Close();
                return;
            }
        }
        FAIL() << title << " has no item " << command;
    }
    void Click(int x, int y) {
        EXPECT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window",
                           "%1", std::to_string(x), std::to_string(y), "click", "1"}),
                  0);
    }
    // Clicks the element of the open menu until the chart enters a menu;
    // the menu's file, or empty.
    std::string Go(const std::string& menu, const std::string& name) {
        const auto [x, y] = ElementCentre(menu, name);
        EXPECT_GE(x, 0) << name;
        // A menu just entered ignores clicks for its first moments; a picture
        // written (Print Screen acts on the key's release) shows them over,
        // where a click held there would wait out the answer time.
        EXPECT_FALSE(Shoot().empty()) << menu << " takes no input";
        for (int attempt = 0; attempt < 4 && x >= 0; ++attempt) {
            Click(x, y + ViewTop());
            std::string line;
            if (game_->WaitForLineMatching(
                    [](const std::string& text) { return text.rfind("Flow: entered menu ", 0) == 0; },
                    kNewGame / 4, &line))
                return line.substr(line.find_last_of(' ') + 1);
        }
        return {};
    }

    platform::MenuBar bar_;
};

TEST_F(WindowRulesTest, ASideEdgeOrTheBottomEdgeDraggedKeepsThePictureAt640By512) {
    Start({}, "1280x1024x24");
    if (IsSkipped() || HasFatalFailure()) return;
    const int bar = ViewTop();
    std::string last;
    ASSERT_TRUE(WaitForGeometry([&](int, int, int w, int h) { return w == 640 && h == 512 + bar; }, &last))
        << last;
    // The right edge to 800: the height follows.
    ASSERT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "windowsize", "%1", "800",
                       std::to_string(512 + bar)}),
              0);
    EXPECT_TRUE(WaitForGeometry(
        [&](int, int, int w, int h) { return w == 800 && std::abs((h - bar) - 640) <= 1 && h != 512 + bar; },
        &last))
        << "the picture is not 800 x 640 under the menu bar of " << bar << ": " << last;
    // The bottom edge down by 100: the width follows (740 x 1.25 = 925).
    ASSERT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "windowsize", "%1", "800",
                       std::to_string(740 + bar)}),
              0);
    EXPECT_TRUE(WaitForGeometry(
        [&](int, int, int w, int h) { return std::abs(w - 925) <= 1 && h == 740 + bar; }, &last))
        << last;
}

TEST_F(WindowRulesTest, SystemViewKeepsTheWindowOnItsScreen) {
    // The window was last closed low on a 700-line screen.
    dir_.write("config/varnok/varnok.ini", "[Frame]\nStatus=1\nTop=150\nLeft=40\nBottom=662\nRight=680\n");
    Start({"--developer"}, "1024x700x24");
    if (IsSkipped() || HasFatalFailure()) return;
    const int bar = ViewTop();
    std::string last;
    ASSERT_TRUE(WaitForGeometry(
        [&](int x, int y, int w, int h) { return x == 40 && y == 150 && w == 640 && h == 512 + bar; }, &last))
        << last;
    Choose("&View", shell::kCmdSystemView);
    const int grown = 512 + bar + shell::CMainFrame::LogBarHeight();
    ASSERT_LE(grown, 700);
    EXPECT_TRUE(WaitForGeometry(
        [&](int, int y, int w, int h) { return w == 640 && h == grown && y + h <= 700; }, &last))
        << "the window of " << grown << " rows does not fit the 700-line screen: " << last;
}

TEST_F(WindowRulesTest, SigtermWhileTheCloseQuestionWaitsEndsTheGameAndKeepsItsPlace) {
    Start({"--developer"}, "1024x768x24", {{"VARNOK_FLOW_TRACE", "1"}});
    if (IsSkipped() || HasFatalFailure()) return;
    // A world: the close question asks only while there is one.
    ASSERT_EQ(Go("mainmenu", "NewGame"), "newgamemenu.mnu") << game_->ErrorText();
    std::string entered = Go("newgamemenu", "TakeJob");
    if (entered == "newgamemenu.mnu") entered = Go("newgamemenu", "QuickStartGame");
    ASSERT_EQ(entered, "homemenu.mnu") << game_->ErrorText();
    ASSERT_FALSE(std::filesystem::exists(ProfileFile()));

    Choose("&File", shell::kCmdExit);
    ASSERT_TRUE(
        game_->WaitForLine("Quit Varnok: Quit the game? Anything you have not saved will be lost.", kWait))
        << game_->ErrorText();
    // The box is a window of its own beside the game's, named by the
    // question's caption.
    bool shown = false;
    for (const auto until = std::chrono::steady_clock::now() + UnderLoad(kWait); Before(until) && !shown;) {
        GameProcess count("/bin/sh",
                          {"-c", "test \"$(xdotool search --onlyvisible --name '^(Quit Varnok|" +
                                     shell::FrameCaption() + ")$' | wc -l)\" -ge 2"},
                          {{"DISPLAY", display_}});
        shown = count.WaitForExit(kGameDeadline) == 0;
    }
    ASSERT_TRUE(shown) << "the close question never showed";
    // The screen with the question, kept for a person to look at.
    const std::string dump = (dir_.path() / "screen.xwd").string();
    GameProcess capture(FindProgram("xwd"), {"-root", "-silent", "-display", display_, "-out", dump}, {});
    Screen screen;
    std::string error;
    if (capture.WaitForExit(kGameDeadline) == 0 && ReadWindowDump(dump, &screen, &error))
        SavePng((std::filesystem::path(TestOutputFolder()) / "close_question.png").string(), screen);

    const auto sent = std::chrono::steady_clock::now();
    game_->Signal(SIGTERM);
    EXPECT_EQ(game_->WaitForExit(std::chrono::seconds(10) * kWaitScale), 0) << game_->ErrorText();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2) * kWaitScale);
    game_.reset();
    // The place was kept, as a close keeps it.
    const std::vector<std::string> profile = ReadLines(ProfileFile());
    for (const char* value : {"Status=1", "Left=", "Top=", "Right=", "Bottom="}) {
        const bool found = std::any_of(profile.begin(), profile.end(),
                                       [&](const std::string& line) { return line.rfind(value, 0) == 0; });
        EXPECT_TRUE(found) << value;
    }
}

}  // namespace
}  // namespace varnok::test
