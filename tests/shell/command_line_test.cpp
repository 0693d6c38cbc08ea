// The game's command line as a script or a person types it: what each line
// prints, on which stream, and the exit status; run with a display set (a
// virtual one when Xvfb is installed), so that any box the game opened would
// hold the run until the deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60) * kWaitScale;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = ":97";  // a display that does not answer, without Xvfb
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) return;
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
    }
    void TearDown() override {
        if (!server_) return;
        server_->Signal(SIGTERM);
        server_->WaitForExit(kDeadline);
    }
    std::map<std::string, std::string> Environment() const {
        std::map<std::string, std::string> env = GameFolders{dir_.path(), SampleData()}.OnDisplay(display_);
        env["VARNOK_TEST_OUT"] = (dir_.path() / "stdout.txt").string();
        return env;
    }

    TempDir dir_;
    std::string display_;
    std::unique_ptr<GameProcess> server_;
};

TEST_F(CommandLineTest, EachLinePrintsOnItsStreamAndEndsWithItsStatusWithoutABox) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;    // in standard output ("" : nothing there)
        std::string error;  // in standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: varnok [--headless] [--developer] [--frames N] [--help]\n", ""},
        {{"-h", "--headless"}, 0, "  --frames N   end after N passes", ""},
        {{"--headless", "--bogus"}, 2, "", "varnok: unknown option --bogus\nUsage: varnok"},
        {{"--bogus"}, 2, "", "varnok: unknown option --bogus\nUsage: varnok"},
        {{"--headless", "--frames", "-3"},
         2,
         "",
         "varnok: --frames needs a number of frames (0 or more), not '-3'\n"},
        {{"--frames", "-3"}, 2, "", "not '-3'\nUsage: varnok"},
        {{"--headless", "--frames", "many"}, 2, "", "not 'many'"},
        {{"--headless", "--frames", "12x"}, 2, "", "not '12x'"},
        {{"--headless", "--frames", "+5"}, 2, "", "not '+5'"},
        {{"--headless", "--frames", "99999999999999999999"}, 2, "", "not '99999999999999999999'"},
        {{"--headless", "--frames"}, 2, "", "varnok: --frames needs a number of frames (0 or more)\n"},
        {{"--headless", "season.GGG111"}, 2, "", "unexpected argument 'season.GGG111'"},
        {{"season.GGG111"}, 2, "", "unexpected argument 'season.GGG111'"},
    };
    const std::filesystem::path out = dir_.path() / "stdout.txt";
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        // The shell sends the game's standard output to a file; its
        // standard error comes through the pipe.
        std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" >\"$VARNOK_TEST_OUT\"", GamePath()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        GameProcess game("/bin/sh", arguments, Environment());
        EXPECT_EQ(game.WaitForExit(kDeadline), c.status) << line << "\n" << game.ErrorText();
        const std::string printed = ReadAll(out);
        if (c.out.empty()) {
            EXPECT_EQ(printed, "") << line;
        } else {
            EXPECT_NE(printed.find(c.out), std::string::npos) << line << "\n" << printed;
        }
        if (c.error.empty()) {
            EXPECT_EQ(game.ErrorText(), "") << line;
        } else {
            EXPECT_NE(game.ErrorText().find(c.error), std::string::npos) << line << "\n" << game.ErrorText();
        }
        // Nothing started: no log was written.
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "user" / "varnok" / "varnok.log")) << line;
    }
}

}  // namespace
}  // namespace varnok::test
