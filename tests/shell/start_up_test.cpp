// Start-up against what a person's machine may hold: no game data where the
// program looks, and a settings profile gone wrong. The built program runs
// headless on the sample data set.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/sanitizers.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(120) * kWaitScale;
// The unprivileged user and group ("nobody", "nogroup").
constexpr int kNobody = 65534;

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { folders_.data = SampleDataWithout(dir_.path() / "data", {"Movies"}); }
    std::map<std::string, std::string> Environment() const { return folders_.Environment(); }
    std::filesystem::path LogFile() const { return folders_.LogFile(); }
    std::filesystem::path ProfileFile() const { return folders_.ProfileFile(); }
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = ReadLines(LogFile());
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The sample data set linked entry by entry into dir/data, down to the
    // folder of `where` ("data/..."), which itself is left free for the test
    // to put something in its place.
    void LinkDataSetWithout(const std::string& where) {
        const std::filesystem::path target = dir_.path() / where;
        std::filesystem::path linked = dir_.path() / "data";
        std::filesystem::path from = SampleData();
        std::filesystem::create_directories(linked);
        for (const auto& part : std::filesystem::path(where).lexically_relative("data")) {
            for (const auto& entry : std::filesystem::directory_iterator(from)) {
                if (entry.path().filename() != part)
                    std::filesystem::create_symlink(entry.path(), linked / entry.path().filename());
            }
            from /= part;
            linked /= part;
            if (linked != target) std::filesystem::create_directory(linked);
        }
        folders_.data = dir_.path() / "data";
    }

    TempDir dir_;
    GameFolders folders_{dir_.path(), {}};
};

TEST_F(StartUpTest, WithoutItsDataTheGameSaysWhereItLookedAndEndsWith1) {
    // The program in a folder of its own, started from another folder and
    // without VARNOK_DATA: it looks beside itself, not in the working folder.
    const std::filesystem::path alone = dir_.path() / "alone";
    std::filesystem::create_directories(alone);
    std::error_code error;
    std::filesystem::create_hard_link(GamePath(), alone / "varnok", error);
    if (error) std::filesystem::copy_file(GamePath(), alone / "varnok");
    std::map<std::string, std::string> env = Environment();
    env["VARNOK_DATA"] = "";
    GameProcess game("/bin/sh",
                     {"-c", "cd \"$0\" && exec \"$@\"", SampleData().string(), (alone / "varnok").string(),
                      "--headless", "--frames", "400"},
                     env);
    EXPECT_EQ(game.WaitForExit(kDeadline), 1) << game.ErrorText();
    const std::string& text = game.ErrorText();
    EXPECT_NE(text.find("Varnok: Varnok cannot start: its game data is missing."), std::string::npos) << text;
    EXPECT_NE(text.find("The archive library/wad.r2 could not be opened."), std::string::npos) << text;
    EXPECT_NE(text.find("The flow chart assets/world/varnok.prj could not be loaded."), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("Looked in: " + alone.string() + ", " + alone.string() + "/sample (beside the program)."),
        std::string::npos)
        << text;
    // Start-up itself went on through every step.
    EXPECT_TRUE(Logged("Kick-Starting the 3D View"));
    EXPECT_TRUE(Logged("Registering Exception Flags"));
}

TEST_F(StartUpTest, TheDefaultDataIsFoundFromTheProgramsPlaceWhateverTheWorkingFolder) {
    const std::filesystem::path beside = std::filesystem::path(GamePath()).parent_path() / "sample";
    if (std::filesystem::weakly_canonical(beside) != std::filesystem::weakly_canonical(SampleData()))
        GTEST_SKIP() << "the sample data set is not beside the program";
    std::map<std::string, std::string> env = Environment();
    env["VARNOK_DATA"] = "";
    GameProcess game("/bin/sh", {"-c", "cd / && exec \"$0\" --headless --frames 5", GamePath()}, env);
    EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
    EXPECT_EQ(game.ErrorText().find("Problem."), std::string::npos) << game.ErrorText();
}

TEST_F(StartUpTest, AProfileGoneWrongIsNamedInTheLogAndTheGameStartsAtTheDefaultPlace) {
    const struct {
        std::string name;
        std::string frame;  // the [Frame] values, or "fifo" / "zero" for what stands at the path
        std::string logged;
    } cases[] = {
        {"16384", "Status=1\nTop=0\nLeft=0\nBottom=16384\nRight=16384\n",
         "Window placement: size 16384 x 16384 refused"},
        {"65536", "Status=1\nTop=0\nLeft=0\nBottom=65536\nRight=65536\n",
         "Window placement: size 65536 x 65536 refused"},
        {"int max", "Status=1\nTop=0\nLeft=0\nBottom=2147483647\nRight=2147483647\n",
         "Window placement: size 2147483647 x 2147483647 refused"},
        {"far positions",
         "Status=2\nTop=-2147483648\nLeft=-2147483648\nBottom=-2147483136\nRight=-2147483008\n",
         "Window placement: position -2147483648, -2147483648 refused"},
        {"a rectangle past the int range",
         "Status=1\nTop=-2147483648\nLeft=-2147483648\nBottom=2147483647\nRight=2147483647\n",
         "Window placement: size 2147483647 x 2147483647 refused"},
        {"fifo", "fifo", "refused: not a regular file"},
        {"zero", "zero", "refused: not a regular file"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir_.path() / "config");
        std::filesystem::remove_all(dir_.path() / "user");
        std::filesystem::create_directories(ProfileFile().parent_path());
        if (c.frame == "fifo") {
            ASSERT_EQ(::mkfifo(ProfileFile().c_str(), 0600), 0);
        } else if (c.frame == "zero") {
            std::filesystem::create_symlink("/dev/zero", ProfileFile());
        } else {
            dir_.write("config/varnok/varnok.ini", "[Frame]\n" + c.frame);
        }
        GameProcess game(GamePath(), {"--headless", "--frames", "30"}, Environment());
        EXPECT_EQ(game.WaitForExit(kDeadline), 0) << c.name << "\n" << game.ErrorText();
        const std::vector<std::string> lines = ReadLines(LogFile());
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.logged) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.name << "\n" << game.ErrorText();
        EXPECT_TRUE(Logged("Registering Exception Flags")) << c.name;
    }
}

// A FIFO where the game expects a file of its own (the user folder) or of its
// data: the open never waits on it. The file is named as refused and left
// out; the game goes on to its menu, or, without the archive's table, stops
// with its start-up message. Each run ends by itself within seconds.
TEST_F(StartUpTest, AFifoInPlaceOfAnyFileNeverHoldsStartUp) {
    const std::string started = "varnok: first frame presented";
    const struct {
        std::string where;
        int exitCode;
        std::string said;
    } cases[] = {
        {"user/varnok/varnok.log", 0, started},
        {"user/varnok/texgph.bin", 0, started},
        {"data/KV_DEF.CHR", 0, started},
        {"data/prefs.r2", 0, started},
        {"data/Movies/qnt_logo.avi", 0, started},
        {"data/library/wad.r2", 1,
         "Varnok cannot start: its game data cannot be read. The archive library/wad.r2 is not a regular "
         "file."},
        {"data/library/wad.r2f", 0, started},
    };
    for (const auto& c : cases) {
        const std::string& where = c.where;
        SCOPED_TRACE(where);
        std::filesystem::remove_all(dir_.path() / "user");
        std::filesystem::remove_all(dir_.path() / "data");
        const std::filesystem::path fifo = dir_.path() / where;
        if (where.rfind("data/", 0) == 0) {
            LinkDataSetWithout(where);
            // Without its movie the game goes on to its menu at once.
            if (where.rfind("data/Movies/", 0) != 0) std::filesystem::remove(folders_.data / "Movies");
        } else {
            folders_.data = SampleDataWithout(dir_.path() / "data", {"Movies"});
            std::filesystem::create_directories(fifo.parent_path());
        }
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        GameProcess game(GamePath(), {"--headless", "--frames", "30"}, Environment());
        EXPECT_EQ(game.WaitForExit(kDeadline), c.exitCode) << game.ErrorText();
        const std::string refused = "The file " + fifo.string() + " is not a regular file: it is not opened.";
        const std::string& text = game.ErrorText();
        EXPECT_NE(text.find(refused), std::string::npos) << text;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        // With a log to read: start-up went through every step.
        if (LogFile() != fifo) {
            EXPECT_TRUE(Logged("Registering Exception Flags"));
        }
    }
}

// A user folder the game cannot write its log in (a file stands in its place,
// or the folder is read-only): the game starts all the same and says once, on
// standard error, that it runs without a log. Root writes into a read-only
// folder, so that case runs the game as the unprivileged user there.
TEST_F(StartUpTest, AUserFolderThatTakesNoLogIsSaidOnceOnStandardError) {
    const std::filesystem::path folder = LogFile().parent_path();
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"a file", [&] { dir_.write("user/varnok", "not a folder"); }, " (Not a directory)"},
        {"read-only",
         [&] {
             std::filesystem::create_directories(folder);
             std::filesystem::permissions(
                 folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
         },
         " (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path() / "user");
        c.make();
        std::vector<std::string> program = {GamePath(), "--headless", "--frames", "30"};
        if (::geteuid() == 0) {
            // The unprivileged user reads the data and keeps its settings and
            // its lock in folders open to it.
            for (const char* open : {"config", "run"}) {
                std::filesystem::create_directories(dir_.path() / open);
                std::filesystem::permissions(dir_.path() / open, std::filesystem::perms::all);
            }
            program.insert(program.begin(),
                           {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                            "--clear-groups", "--pdeathsig=KILL"});
            const std::string setpriv = FindProgram("setpriv");
            if (setpriv.empty()) GTEST_SKIP() << "setpriv (Debian package util-linux) is not installed";
            program.insert(program.begin(), setpriv);
        }
        GameProcess game(program.front(), {program.begin() + 1, program.end()}, Environment());
        EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
        const std::string& text = game.ErrorText();
        const std::string said = "The log file " + LogFile().string() + " cannot be written" + c.why +
                                 ": the game runs without a log.\n";
        const std::size_t at = text.find(said);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("runs without a log", at + said.size()), std::string::npos) << text;
        EXPECT_NE(text.find("varnok: first frame presented"), std::string::npos) << text;
    }
}

// A lock the game cannot open tells nothing of another copy: another user's
// lock (left by a run under sudo; root opens every file, so as root the game
// runs as the unprivileged user), or a folder at the lock's name. The game
// names the lock and why on standard error and, with no copy answering,
// holds its user folder instead and starts; a second copy started under the
// same lock finds the folder held, asks the first and ends without starting
// anything.
TEST_F(StartUpTest, ALockTheGameCannotOpenIsNamedAndTheLoneCopyAnswersASecondOne) {
    const std::filesystem::path folder = dir_.path() / "run" / "varnok";
    const std::filesystem::path lock = folder / "Varnok-088FA840-B10D-11D3-BC36-006067709674.lock";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
        bool unprivileged;
    } cases[] = {
        {"another user's lock",
         [&] {
             dir_.write("run/varnok/" + lock.filename().string(), "");
             std::filesystem::permissions(
                 lock, root ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                            : std::filesystem::perms::none);
         },
         "Permission denied", root},
        {"a folder at the lock", [&] { std::filesystem::create_directories(lock); }, "Is a directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path() / "run");
        std::filesystem::remove_all(dir_.path() / "user");
        c.make();
        std::vector<std::string> program = {GamePath(), "--headless"};
        if (c.unprivileged) {
            // The unprivileged user reads the data and keeps his settings,
            // log and runtime files in folders open to him; the lock is root's.
            for (const char* open : {"config", "user", "run", "run/varnok"}) {
                std::filesystem::create_directories(dir_.path() / open);
                std::filesystem::permissions(dir_.path() / open, std::filesystem::perms::all);
            }
            const std::string setpriv = FindProgram("setpriv");
            if (setpriv.empty()) GTEST_SKIP() << "setpriv (Debian package util-linux) is not installed";
            program.insert(program.begin(),
                           {setpriv, "--reuid=" + std::to_string(kNobody),
                            "--regid=" + std::to_string(kNobody), "--clear-groups", "--pdeathsig=KILL"});
        }
        GameProcess game(program.front(), {program.begin() + 1, program.end()}, Environment());
        ASSERT_TRUE(game.WaitForLine("varnok: first frame presented", kDeadline)) << game.ErrorText();
        // (Were it not to find the first, it would end after 30 frames.)
        std::vector<std::string> again(program.begin() + 1, program.end());
        again.insert(again.end(), {"--frames", "30"});
        GameProcess second(program.front(), again, Environment());
        EXPECT_EQ(second.WaitForExit(kDeadline), 0) << second.ErrorText();
        EXPECT_EQ(second.ErrorText().find("Initialising"), std::string::npos) << second.ErrorText();
        EXPECT_EQ(second.ErrorText().find("the game starts"), std::string::npos) << second.ErrorText();
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
        const std::string& text = game.ErrorText();
        EXPECT_NE(text.find("varnok: the lock " + lock.string() + " cannot be opened (" + c.why +
                            "): the game holds its user folder " +
                            (dir_.path() / "user" / "varnok").string() + " instead.\n"),
                  std::string::npos)
            << text;
    }
}

// Under a file-size limit of nothing (`ulimit -f 0`) every write to a file
// fails: the log cannot take a line. The game goes on to its menu and ends
// normally; a write past the limit is an error it already meets, not the
// signal that would end it.
TEST_F(StartUpTest, AFileSizeLimitOfNothingEndsNoStartUp) {
#if defined(VARNOK_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's runtime writes a file of its own before main, which the limit refuses";
#endif
    GameProcess game("/bin/sh",
                     {"-c", "ulimit -f 0 && exec \"$0\" \"$@\"", GamePath(), "--headless", "--frames", "30"},
                     Environment());
    EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
    EXPECT_NE(game.ErrorText().find("varnok: first frame presented"), std::string::npos) << game.ErrorText();
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(LogFile(), error), 0u);
}

// The archive's table there but unusable: the start-up message says what is
// wrong with it (not a regular file, or not readable as a table) instead of
// calling the data missing.
TEST_F(StartUpTest, AnArchiveThatCannotBeUsedIsNamedForWhatItIs) {
    const std::string notRegular =
        "Varnok cannot start: its game data cannot be read. The archive library/wad.r2 is not a regular "
        "file.";
    const struct {
        std::string name;
        std::string said;
    } cases[] = {
        {"folder", notRegular},
        {"zero", notRegular},
        {"garbage",
         "Varnok cannot start: its game data cannot be read. The archive library/wad.r2 could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path() / "user");
        std::filesystem::remove_all(dir_.path() / "data");
        LinkDataSetWithout("data/library/wad.r2");
        std::filesystem::remove(folders_.data / "Movies");
        const std::filesystem::path table = folders_.data / "library" / "wad.r2";
        if (c.name == "folder") {
            std::filesystem::create_directory(table);
        } else if (c.name == "zero") {
            std::filesystem::create_symlink("/dev/zero", table);
        } else {
            dir_.write("data/library/wad.r2", "not the table of an archive\n");
        }
        GameProcess game(GamePath(), {"--headless", "--frames", "30"}, Environment());
        EXPECT_EQ(game.WaitForExit(kDeadline), 1) << game.ErrorText();
        const std::string& text = game.ErrorText();
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(text.find("missing"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace varnok::test
