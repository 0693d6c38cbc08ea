// Real key presses and clicks on the game's window under a virtual display:
// xdotool types into the window and the test waits, each wait bounded, for
// what the game writes in answer (its screenshots).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

class WindowInputTest : public XvfbGameTest {
protected:
    void SetUp() override { StartGame(); }
    // Presses `key` until the game writes the screenshot file `name` (the
    // menu ignores key releases for a moment after it is entered); bounded.
    bool ShootUntilWritten(const std::string& name) {
        const std::filesystem::path file = user_ / "varnok" / name;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (Xdotool({"key", "Print"}) != 0) return false;
            const auto until = std::chrono::steady_clock::now() + UnderLoad(std::chrono::seconds(1));
            while (std::chrono::steady_clock::now() < until) {
                if (PictureWritten(file)) return true;
                std::this_thread::sleep_for(kPictureLookEvery);
            }
        }
        return false;
    }
};

// A screenshot's rows above the main menu's lines (view rows 0 to 110): the
// focused line's box pulses for as long as it has the focus, and the
// crest's flakes pour below the lines for most of each cycle.
std::vector<std::uint32_t> OutsideTheLines(const std::filesystem::path& picture) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels = ReadPng(picture.string(), width, height);
    pixels.resize(std::min<std::size_t>(pixels.size(), std::size_t{110} * width));
    return pixels;
}

TEST_F(WindowInputTest, PrintScreenWritesPicturesAndAClickOnAnItemLeavesTheMainMenu) {
    // Pictures until two in a row match beside the menu's lines: the menu's
    // fade-in is over.
    int shot = 1;
    ASSERT_TRUE(ShootUntilWritten("screen1.png")) << game_->ErrorText();
    bool settled = false;
    for (; shot < 40 && !settled; ++shot) {
        const std::string next = "screen" + std::to_string(shot + 1) + ".png";
        ASSERT_TRUE(ShootUntilWritten(next)) << game_->ErrorText();
        const std::vector<std::uint32_t> before =
            OutsideTheLines(user_ / "varnok" / ("screen" + std::to_string(shot) + ".png"));
        settled = !before.empty() && before == OutsideTheLines(user_ / "varnok" / next);
    }
    ASSERT_TRUE(settled);
    // A click on the main menu's first item ("NEW GAME") leaves the menu: the
    // next picture shows another screen.
    ASSERT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window", "%1",
                       "320", std::to_string(130 + ViewTop()), "click", "1"}),
              0);
    const std::string after = "screen" + std::to_string(shot + 1) + ".png";
    ASSERT_TRUE(ShootUntilWritten(after)) << game_->ErrorText();
    EXPECT_NE(OutsideTheLines(user_ / "varnok" / ("screen" + std::to_string(shot) + ".png")),
              OutsideTheLines(user_ / "varnok" / after));
}

}  // namespace
}  // namespace varnok::test
