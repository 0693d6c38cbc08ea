// The frame's bars and dialogs in the real window under a virtual display:
// xdotool clicks the menu bar (the developer's menu) to dock the log, to
// open the options dialog and the system-information window, and each is
// captured and kept in the build folder for a person to look at
// (<build>/frame_pictures: window.png, options.png, system-information.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog_canvas.h"
#include "platform/menu_bar.h"
#include "shell/core_flags_dialog.h"
#include "shell/frame_menus.h"
#include "shell/main_frame_caption.h"
#include "shell/main_frame_commands.h"
#include "shell/options_dialog.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"

namespace varnok::test {
namespace {

// Every wait on the game (a window to open, to close, to settle) ends at
// its answer or after this long: a count of tries would end sooner on a
// busy machine, where each try is quick to fail but the game slow to act.
constexpr auto kWait = std::chrono::seconds(60) * kWaitScale;

bool Before(std::chrono::steady_clock::time_point until) {
    return std::chrono::steady_clock::now() < until;
}

class FramePicturesTest : public XvfbGameTest {
protected:
    void SetUp() override {
        bar_.SetMenus(shell::FrameMenus(shell::kDeveloperMenuId));
        StartGame({}, {"--developer"}, "1024x1024x24");
        ASSERT_NE(platform::CurrentDialogFont(), nullptr);
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "frame_pictures";
        std::error_code error;
        std::filesystem::create_directories(kept_, error);
    }
    // A click at (x, y) of the window named `name`.
    void ClickIn(const std::string& name, std::int32_t x, std::int32_t y) {
        EXPECT_EQ(Xdotool({"search", "--sync", "--name", name, "mousemove", "--window", "%1",
                           std::to_string(x), std::to_string(y), "click", "1"}),
                  0)
            << name;
    }
    // The menu bar's title, then its item (the game window's pixels).
    void Choose(const std::string& title, std::int32_t command) {
        std::int32_t menu = -1;
        for (std::size_t i = 0; i < bar_.Menus().size(); ++i)
            if (bar_.Menus()[i].title == title) menu = static_cast<std::int32_t>(i);
        ASSERT_GE(menu, 0) << title;
        const platform::ControlRect at = bar_.TitleRect(menu);
        ClickIn("^" + shell::FrameCaption() + "$", at.x + at.w / 2, at.y + at.h / 2);
        bar_.OnMouse(Press(at.x + at.w / 2, at.y + at.h / 2), nullptr, nullptr);
        const platform::ControlRect drop = bar_.DropDownRect();
        const auto& items = bar_.Menus()[static_cast<std::size_t>(menu)].items;
        for (std::int32_t y = drop.y; y < drop.y + drop.h; ++y) {
            const std::int32_t index = bar_.ItemAt(drop.x + 10, y);
            if (index >= 0 && items[static_cast<std::size_t>(index)].id == command) {
                ClickIn("^" + shell::FrameCaption() + "$", drop.x + 10, y + 3);
                bar_.Close();
                return;
            }
        }
        FAIL() << title << " has no item " << command;
    }
    static platform::WindowMessage Press(std::int32_t x, std::int32_t y) {
        platform::WindowMessage message;
        message.type = platform::WindowMessageType::kLButtonDown;
        message.x = x;
        message.y = y;
        return message;
    }
    // Captures the window named `name` until `ready` accepts the picture
    // (bounded); the last capture.
    Screen Capture(const std::string& name, const std::function<bool(const Screen&)>& ready) {
        Screen screen;
        const std::string dump = (dir_.path() / "capture.xwd").string();
        for (const auto until = std::chrono::steady_clock::now() + UnderLoad(kWait); Before(until);) {
            GameProcess capture(FindProgram("xwd"),
                                {"-name", name, "-silent", "-display", display_, "-out", dump}, {});
            if (capture.WaitForExit(kGameDeadline) != 0) continue;
            std::string error;
            if (ReadWindowDump(dump, &screen, &error) && ready(screen)) break;
        }
        return screen;
    }
    // Accepts a dialog's capture once it is `width` wide and painted: a
    // window is mapped before its first paint, when it is one fill; two
    // captures in a row alike with more than a fill in them.
    static std::function<bool(const Screen&)> Drawn(std::int32_t width) {
        return [width, previous = std::vector<std::uint32_t>()](const Screen& s) mutable {
            if (s.width != width) return false;
            const bool alike = s.pixels == previous;
            previous = s.pixels;
            return alike && std::set<std::uint32_t>(s.pixels.begin(), s.pixels.end()).size() > 8;
        };
    }
    void Keep(const Screen& screen, const std::string& file) {
        EXPECT_TRUE(SavePng((kept_ / file).string(), screen)) << file;
        std::set<std::uint32_t> colours(screen.pixels.begin(), screen.pixels.end());
        EXPECT_GT(colours.size(), 8u) << "blank: " << file;
    }

    platform::MenuBar bar_;
    std::filesystem::path kept_;
};

TEST_F(FramePicturesTest, TheMenuBarDocksTheLogAndOpensTheOptionsAndSystemInformationWindows) {
    ASSERT_FALSE(FindProgram("xwd").empty())
        << "the screen capture tool xwd (Debian package x11-apps) is missing";
    const std::int32_t menuHeight = platform::MenuBar::Height();
    // "System View": the window grows by the docked log below the view.
    Choose("&View", shell::kCmdSystemView);

    // The options dialog, modal in its own window; "Exit" closes it.
    Choose("&File", shell::kCmdOptions);
    const Screen options = Capture("Galdric 2006/2007 Options", Drawn(420));
    EXPECT_EQ(options.width, 420);
    EXPECT_EQ(options.height, 300);
    Keep(options, "options.png");
    const shell::Dlg_OptionsMenu model(nullptr);
    const platform::ControlRect exit = model.Model().Find(1)->rect;
    ClickIn("Galdric 2006/2007 Options", exit.x + exit.w / 2, exit.y + exit.h / 2);
    bool closed = false;
    for (const auto until = std::chrono::steady_clock::now() + UnderLoad(kWait); Before(until) && !closed;)
        closed = Xdotool({"search", "--name", "Galdric 2006/2007 Options"}) != 0;
    EXPECT_TRUE(closed) << "the options dialog stayed open";

    // The window with both bars, captured once the view shows the first
    // menu with its fade-in from black over: ten captures in a row with the
    // view alike, and more than a fill in it (a black view is one colour).
    // Only the view's rows above the menu's lines (0 to 110) are compared:
    // the focused line's box pulses for as long as it has the focus, and
    // the crest's flakes pour below the lines for most of each cycle.
    std::vector<std::uint32_t> previous;
    int alike = 0;
    const Screen window = Capture(shell::FrameCaption(), [&](const Screen& s) {
        if (s.width != 640 || s.height <= menuHeight + 512 + 40) return false;
        std::vector<std::uint32_t> view(
            s.pixels.begin() + static_cast<std::ptrdiff_t>(menuHeight) * s.width,
            s.pixels.begin() + static_cast<std::ptrdiff_t>(menuHeight + 512) * s.width);
        view.resize(110 * 640);
        const std::set<std::uint32_t> colours(view.begin(), view.end());
        alike = colours.size() > 8 && view == previous ? alike + 1 : 0;
        previous = view;
        return alike >= 10;
    });
    EXPECT_GE(alike, 10) << "the view never settled on the first menu";
    EXPECT_EQ(window.width, 640);
    EXPECT_GT(window.height, menuHeight + 512 + 40);
    // The bar's face colour at its right end, past the last title.
    ASSERT_FALSE(window.pixels.empty());
    EXPECT_EQ(window.pixels[639] & 0xFFFFFFu, platform::kColourFace & 0xFFFFFFu);
    Keep(window, "window.png");

    // The system information window, modeless beside the game.
    Choose("&Debug Options", shell::kCmdSystemInformation);
    const Screen info = Capture("System Information", Drawn(460));
    EXPECT_EQ(info.width, 460);
    EXPECT_EQ(info.height, 330);
    Keep(info, "system-information.png");
    std::printf("frame pictures kept in %s\n", kept_.c_str());
}

}  // namespace
}  // namespace varnok::test
