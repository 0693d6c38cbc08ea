// The game run as a user runs it: the built program on the sample data set.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "shell/game_app.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(120) * kWaitScale;

class GameRun : public ::testing::Test {
protected:
    void SetUp() override { folders_.data = SampleDataWithout(dir_.path() / "data", {"Movies"}); }

    // The user folders, the runtime folder and the data folder of this test.
    std::map<std::string, std::string> Environment() const { return folders_.Environment(); }
    std::filesystem::path LogFile() const { return folders_.LogFile(); }

    TempDir dir_;
    GameFolders folders_{dir_.path(), {}};
};

// The log without the display modes the engine lists before its mode.
std::vector<std::string> WithoutVideoModes(const std::vector<std::string>& lines) {
    static const std::regex mode(R"(Video Mode \d+:|\d+x\d+x\d+|\(EXCLUSIVE\))");
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!std::regex_match(line, mode)) kept.push_back(line);
    }
    return kept;
}

TEST_F(GameRun, HeadlessStartUpLogsItsStepsInOrderAndEndsAfterItsFrames) {
    GameProcess game(test::GamePath(), {"--headless", "--frames", "5"}, Environment());
    ASSERT_TRUE(game.Started());
    ASSERT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
    const std::vector<std::string> lines = ReadLines(LogFile());
    // Without the movie the flow registers on the first pass of the loop; the
    // lines of the base system and the character map come before the log
    // window exists and are never seen.
    const std::vector<std::string> expected = {"Initialising WAD System",
                                               "OK.",
                                               "Initialising 3D Engine",
                                               "OK.",
                                               "Initialising CORE HEAPS",
                                               "OK.",
                                               "Registering menu callbacks",
                                               "OK.",
                                               "Initialising UI System",
                                               "OK.",
                                               "OK.",
                                               "Initialising the sound system",
                                               "OK.",
                                               "Kick-Starting the 3D View",
                                               "Registering RealTime Flow System",
                                               "OK.",
                                               "Registering RealTime Flow System Questions",
                                               "OK.",
                                               "Registering Exception Flags",
                                               "OK."};
    EXPECT_EQ(WithoutVideoModes(lines), expected) << game.ErrorText();
    // The engine lists the modes before the first 640 x 480 x 32 exclusive one.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Video Mode 0:");
    for (const std::string& line : lines) EXPECT_NE(line, "640x480x32");
    // Standard error carries the same lines.
    EXPECT_NE(game.ErrorText().find("Registering Exception Flags\nOK.\n"), std::string::npos);
}

TEST_F(GameRun, AnArchiveThatDoesNotOpenIsAProblemStartUpGoesOnAndTheGameEndsWith1) {
    // A data folder without the archive (and without the movie).
    const std::filesystem::path bare = SampleDataWithout(dir_.path() / "bare", {"Movies", "library"});
    std::map<std::string, std::string> env = Environment();
    env["VARNOK_DATA"] = bare.string();
    GameProcess game(test::GamePath(), {"--headless", "--frames", "400"}, env);
    ASSERT_EQ(game.WaitForExit(kDeadline), 1) << game.ErrorText();
    // Nothing can be played: the person is told where the data was looked for.
    EXPECT_NE(game.ErrorText().find("The archive library/wad.r2 could not be opened. Looked in: " +
                                    bare.string() + " (named by VARNOK_DATA)."),
              std::string::npos)
        << game.ErrorText();
    const std::vector<std::string> lines = WithoutVideoModes(ReadLines(LogFile()));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Initialising WAD System");
    EXPECT_EQ(lines[1], "Problem.");
    EXPECT_EQ(lines[2], "Initialising 3D Engine");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Kick-Starting the 3D View"), lines.end());
}

TEST_F(GameRun, ASecondCopyEndsAtOnceAndSigtermEndsTheFirstAsQuitDoes) {
    GameProcess first(test::GamePath(), {"--headless"}, Environment());
    ASSERT_TRUE(first.WaitForLine("varnok: first frame presented", kDeadline)) << first.ErrorText();
    GameProcess second(test::GamePath(), {"--headless"}, Environment());
    EXPECT_EQ(second.WaitForExit(kDeadline), 0) << second.ErrorText();
    // The second copy started nothing: it never reached the log.
    EXPECT_EQ(second.ErrorText().find("Initialising"), std::string::npos);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(kDeadline), 0) << first.ErrorText();
}

// Two copies started together on one user folder, again and again: one
// runs, and the other asks it and ends without starting anything (and
// without giving up on an answer), whether the lock works or no copy can
// take it (a folder at its name: the user folder then decides which runs).
TEST_F(GameRun, OfTwoCopiesStartedTogetherOneRunsAndTheOtherEnds) {
    const std::filesystem::path lock =
        dir_.path() / "run" / "varnok" / (std::string(shell::kInstanceMutexName) + ".lock");
    const struct {
        const char* name;
        bool lockRefused;
    } cases[] = {{"a working lock", false}, {"a lock no copy can take", true}};
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            std::filesystem::remove_all(dir_.path() / "run");
            if (c.lockRefused) std::filesystem::create_directories(lock);
            GameProcess first(test::GamePath(), {"--headless"}, Environment());
            GameProcess second(test::GamePath(), {"--headless"}, Environment());
            ASSERT_TRUE(first.Started() && second.Started());
            const int ended = GameProcess::WaitForFirstExit({&first, &second}, kDeadline);
            ASSERT_GE(ended, 0) << first.ErrorText() << second.ErrorText();
            GameProcess& asked = ended == 0 ? second : first;
            GameProcess& asking = ended == 0 ? first : second;
            EXPECT_EQ(asking.WaitForExit(kDeadline), 0) << asking.ErrorText();
            EXPECT_EQ(asking.ErrorText().find("Initialising"), std::string::npos) << asking.ErrorText();
            EXPECT_EQ(asking.ErrorText().find("did not answer"), std::string::npos) << asking.ErrorText();
            EXPECT_TRUE(asked.WaitForLine("varnok: first frame presented", kDeadline)) << asked.ErrorText();
            asked.Signal(SIGTERM);
            EXPECT_EQ(asked.WaitForExit(kDeadline), 0) << asked.ErrorText();
        }
    }
}

TEST_F(GameRun, SigintEndsTheLoopToo) {
    GameProcess game(test::GamePath(), {"--headless"}, Environment());
    ASSERT_TRUE(game.WaitForLine("Registering Exception Flags", kDeadline)) << game.ErrorText();
    game.Signal(SIGINT);
    EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
}

TEST_F(GameRun, AFileNameOnTheCommandLineEndsTheProgramAtOnce) {
    GameProcess game(test::GamePath(), {"--headless", "season.GGG111"}, Environment());
    EXPECT_EQ(game.WaitForExit(kDeadline), 2) << game.ErrorText();
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(GameRun, WithoutADisplayTheProgramSaysSoAndFails) {
    std::map<std::string, std::string> env = Environment();
    env["DISPLAY"] = "";
    env["WAYLAND_DISPLAY"] = "";
    env["SDL_VIDEODRIVER"] = "";
    GameProcess game(test::GamePath(), {}, env);
    EXPECT_NE(game.WaitForExit(kDeadline), 0);
    EXPECT_NE(game.ErrorText().find("no display"), std::string::npos) << game.ErrorText();
}

// A window that cannot open is said in the game's words with SDL's own
// reason beside them, also where a display is named (a video driver SDL
// does not have: its reason names the driver); a display nobody serves, on
// which SDL falls back to a driver that shows nothing, is named.
TEST_F(GameRun, AWindowThatCannotOpenIsSaidWithSdlsReason) {
    const struct {
        const char* name;
        const char* driver;
        const char* display;
        const char* said;
        const char* named;  // what SDL's reason names
    } cases[] = {
        {"a driver SDL lacks", "nonesuch", ":0",
         "Varnok cannot open its window: SDL's video did not start: ", "nonesuch"},
        {"a display nobody serves", "", ":7919",
         "Varnok cannot open its window: the display :7919 cannot be used (SDL fell back to a driver that "
         "shows "
         "nothing)",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> env = Environment();
        env["SDL_VIDEODRIVER"] = c.driver;
        env["DISPLAY"] = c.display;
        env["WAYLAND_DISPLAY"] = "";
        GameProcess game(test::GamePath(), {}, env);
        EXPECT_EQ(game.WaitForExit(kDeadline), 1) << game.ErrorText();
        const std::string& text = game.ErrorText();
        const std::size_t at = text.find(c.said);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t end = text.find(". Start it with --headless", at);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string reason = text.substr(at + std::strlen(c.said), end - at - std::strlen(c.said));
        EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
        EXPECT_EQ(text.find("is DISPLAY set?"), std::string::npos) << text;
    }
}

TEST_F(GameRun, AnUnknownOptionIsRefused) {
    GameProcess game(test::GamePath(), {"--frames", "many"}, Environment());
    EXPECT_EQ(game.WaitForExit(kDeadline), 2);
    EXPECT_NE(game.ErrorText().find("--frames needs a number"), std::string::npos) << game.ErrorText();
}

}  // namespace
}  // namespace varnok::test
