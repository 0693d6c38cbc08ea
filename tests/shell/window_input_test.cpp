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

#include "tests/shell/game_process.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(120);

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = FindProgram("Xvfb");
        xdotool_ = FindProgram("xdotool");
        if (xvfb.empty() || xdotool_.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
        server_ = std::make_unique<GameProcess>(
            xvfb,
            std::vector<std::string>{"-displayfd", "2", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{});
        std::string number;
        ASSERT_TRUE(server_->WaitForLineMatching(
            [](const std::string& line) {
                return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
            },
            kDeadline, &number))
            << server_->ErrorText();
        display_ = ":" + number;
        user_ = dir_.path() / "user";
        std::map<std::string, std::string> env = {{"DISPLAY", display_},
                                                  {"SDL_VIDEODRIVER", ""},
                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                  {"XDG_DATA_HOME", user_.string()},
                                                  {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                                  {"XDG_RUNTIME_DIR", (dir_.path() / "run").string()},
                                                  {"VARNOK_DATA", SampleData().string()}};
        game_ = std::make_unique<GameProcess>(GamePath(), std::vector<std::string>{}, env);
        ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kDeadline)) << game_->ErrorText();
        // The window takes the keyboard.
        ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^Varnok$", "windowfocus", "--sync"}), 0);
    }
    void TearDown() override {
        if (game_) {
            game_->Signal(SIGTERM);
            game_->WaitForExit(kDeadline);
        }
        if (server_) {
            server_->Signal(SIGTERM);
            server_->WaitForExit(kDeadline);
        }
    }
    int Xdotool(std::vector<std::string> arguments) {
        GameProcess tool(xdotool_, arguments, {{"DISPLAY", display_}});
        return tool.WaitForExit(kDeadline);
    }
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

    TempDir dir_;
    std::string xdotool_;
    std::string display_;
    std::filesystem::path user_;
    std::unique_ptr<GameProcess> server_;
    std::unique_ptr<GameProcess> game_;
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
    ASSERT_EQ(
        Xdotool({"search", "--name", "^Varnok$", "mousemove", "--window", "%1", "320", "130", "click", "1"}),
        0);
    const std::string after = "screen" + std::to_string(shot + 1) + ".png";
    ASSERT_TRUE(ShootUntilWritten(after)) << game_->ErrorText();
    EXPECT_NE(ReadAll(user_ / "varnok" / ("screen" + std::to_string(shot) + ".png")),
              ReadAll(user_ / "varnok" / after));
}

}  // namespace
}  // namespace varnok::test
