// Real key presses and clicks on the game's window under a virtual display:
// xdotool types into the window and the test waits, each wait bounded, for
// what the game writes in answer (its screenshots).

#include <gtest/gtest.h>
#include <unistd.h>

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

#include "tests/shell/xvfb_game_test.h"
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
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < until) {
                if (std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) return true;
                std::this_thread::yield();
            }
        }
        return false;
    }
};

TEST_F(WindowInputTest, PrintScreenWritesPicturesAndAClickOnAnItemLeavesTheMainMenu) {
    // Pictures until two in a row match: the menu's fade-in is over.
    int shot = 1;
    ASSERT_TRUE(ShootUntilWritten("screen1.png")) << game_->ErrorText();
    bool settled = false;
    for (; shot < 40 && !settled; ++shot) {
        const std::string next = "screen" + std::to_string(shot + 1) + ".png";
        ASSERT_TRUE(ShootUntilWritten(next)) << game_->ErrorText();
        settled = ReadAll(user_ / "varnok" / ("screen" + std::to_string(shot) + ".png")) ==
                  ReadAll(user_ / "varnok" / next);
    }
    ASSERT_TRUE(settled);
    // A click on the main menu's first item ("NEW GAME") leaves the menu: the
    // next picture shows another screen.
    ASSERT_EQ(Xdotool({"search", "--name", "^Varnok$", "mousemove", "--window", "%1", "320",
                       std::to_string(130 + ViewTop()), "click", "1"}),
              0);
    const std::string after = "screen" + std::to_string(shot + 1) + ".png";
    ASSERT_TRUE(ShootUntilWritten(after)) << game_->ErrorText();
    EXPECT_NE(ReadAll(user_ / "varnok" / ("screen" + std::to_string(shot) + ".png")),
              ReadAll(user_ / "varnok" / after));
}

}  // namespace
}  // namespace varnok::test
