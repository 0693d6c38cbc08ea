// A window test whose steps are read from the flow trace and whose window
// captures are kept: the game started under its virtual display with the
// trace on, a folder of the build's test output emptied for its pictures,
// and the inputs every such test sends (a click once the screen takes it,
// keys, the first scout's menu), each answered before the next.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {

class KeptWindowTest : public XvfbGameTest {
protected:
    static constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
    // A click that makes a world or passes a day is answered once it is done.
    static constexpr auto kSlowAnswer = std::chrono::seconds(60) * kWaitScale;
    // The game's view: 640 x 512 below the window's menu bar.
    static constexpr std::int32_t kViewWidth = 640;
    static constexpr std::int32_t kViewHeight = 512;

    // The game started with the flow trace (and `arguments` on its command
    // line); its captures go to `folder` of the test output, emptied first.
    void StartTracedGame(const std::string& folder, const std::vector<std::string>& arguments = {}) {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}}, arguments);
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / folder;
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_);
    }

    // Waits (bounded) until the input sent so far is taken: the screen just
    // entered ignores clicks and key releases for its first moments, and a
    // picture written after them proves those over.
    void WaitForInput() { ASSERT_FALSE(Shoot().empty()) << game_->ErrorText(); }
    // A click on the element of the open menu once it takes clicks, and the
    // menu the chart enters.
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds wait = kAnswer) {
        WaitForInput();
        return ClickElement(menuFile, name, wait);
    }
    // Keys sent one after another, `delayMs` apart.
    void Keys(const std::vector<std::string>& keys, int delayMs = 30) {
        std::vector<std::string> arguments = {"key", "--delay", std::to_string(delayMs)};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    // The next text the element `name` of `menuFile` shows ("(none)" when
    // none within the answer time).
    std::string NextText(const std::string& menuFile, const std::string& name) {
        const std::string lead = "Flow: text " + SceneElementId(menuFile, name) + " ";
        std::string line;
        if (!game_->WaitForLineMatching([&](const std::string& text) { return text.rfind(lead, 0) == 0; },
                                        kAnswer, &line))
            return "(none)";
        return line.substr(lead.size());
    }

    // On the staff page, the pointer moved over the first scout's name shows
    // ACTIONS beside it; a click on it opens his menu.
    void OpenFirstScoutsMenu() {
        const SceneBox name = SceneElementBox("staffmenu.mnu", "val_scout1");
        for (const int dx : {50, 60}) {
            EXPECT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window",
                               "%1", std::to_string(name.x - dx), std::to_string(name.y + ViewTop())}),
                      0);
        }
        WaitForInput();
        const SceneBox actions = SceneElementBox("staffmenu.mnu", "ACTIVATOR_MENU_SCOUT");
        EXPECT_EQ(ClickView(actions.x, actions.y), 0);
    }

    // The game's window captured with xwd once its fades are over (a second
    // of its clock) into `screen`, kept as `name`.png; false, with `screen`
    // left as it was, when xwd is not installed.
    bool Capture(const std::string& name, Screen& screen) {
        const std::string xwd = FindProgram("xwd");
        if (xwd.empty()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const std::string dump = (dir_.path() / "window.xwd").string();
        GameProcess capture(
            xwd, {"-name", shell::FrameCaption(), "-silent", "-display", display_, "-out", dump}, {});
        EXPECT_EQ(capture.WaitForExit(kGameDeadline), 0) << capture.ErrorText();
        std::string error;
        EXPECT_TRUE(ReadWindowDump(dump, &screen, &error)) << error;
        EXPECT_TRUE(SavePng((kept_ / (name + ".png")).string(), screen));
        return true;
    }
    // The input sent so far taken, then the window captured into `name`.png:
    // the game's 640 x 512 view of it.
    Screen Keep(const std::string& name) {
        WaitForInput();
        Screen screen;
        if (!Capture(name, screen)) {
            ADD_FAILURE() << "xwd is not installed";
            return screen;
        }
        return ViewArea(screen, kViewHeight);
    }
    // How many pixels inside `box` (its left and top edges in, its right and
    // bottom ones out) differ between two views; -1 when their sizes differ.
    static std::int32_t ChangedInside(const Screen& a, const Screen& b, const SceneBox& box) {
        if (a.pixels.size() != b.pixels.size()) return -1;
        std::int32_t changed = 0;
        for (std::int32_t y = std::max(0, box.y - box.h / 2); y < box.y + box.h / 2 && y < a.height; ++y)
            for (std::int32_t x = std::max(0, box.x - box.w / 2); x < box.x + box.w / 2 && x < a.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                       static_cast<std::size_t>(x);
                if (a.pixels[at] != b.pixels[at]) ++changed;
            }
        return changed;
    }

    std::filesystem::path kept_;
};

}  // namespace varnok::test
