/*
 * Checks an ini-style settings store through its file on disk. What one Profile writes is read
 * back by another, so a value kept only in memory would fail the test. Load() returns false both
 * for a file that is missing and for one it refuses, and Problem() tells the two apart: it is
 * empty for the missing file, which may then be written, and set for the refused one, whose writes
 * fail too. The recent-files test takes the longer way, through CWinApp, and meets the same file
 * by way of XDG_CONFIG_HOME.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app_framework.h"
#include "tests/support/temp_dir.h"

namespace varnok::platform {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Profile, ValuesAreWrittenThroughAndReadBackWithDefaultsForWhatIsMissing) {
    test::TempDir dir;
    const std::string path = (dir.path() / "varnok.ini").string();
    {
        Profile profile(path);
        EXPECT_FALSE(profile.Load());  // no file yet
        EXPECT_TRUE(profile.WriteInt("Frame", "Width", 800));
        EXPECT_TRUE(profile.WriteString("Recent File List", "File1", "save one.GGG111"));
    }
    Profile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetInt("Frame", "Width", 0), 800);
    EXPECT_EQ(again.GetString("Recent File List", "File1", ""), "save one.GGG111");
    // The caller's default comes back unchanged, negative or not.
    EXPECT_EQ(again.GetInt("Frame", "Height", -5), -5);
    EXPECT_EQ(again.GetInt("Recent File List", "File1", 7), 7);  // not a number
    EXPECT_EQ(again.GetString("Nothing", "here", "fallback"), "fallback");
}

TEST(Profile, AWriteCannotMakeALineOfItsOwn) {
    test::TempDir dir;
    const std::string path = (dir.path() / "varnok.ini").string();
    Profile profile(path);
    ASSERT_TRUE(profile.WriteString("Frame]\n[Evil", "Key=\nInjected", "value\nOther=1"));
    const std::string text = ReadAll(path);
    // Section: the brackets and the newline are dropped. Key: the newline is dropped and '='
    // becomes '_'. Value: only the newline is dropped, so "Other=1" stays part of the value.
    EXPECT_EQ(text, "[FrameEvil]\nKey_Injected=valueOther=1\n");
    Profile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetString("FrameEvil", "Other", "none"), "none");
}

TEST(Profile, TheApplicationLoadsAtMostItsNumberOfRecentFiles) {
    test::TempDir dir;
    // Copied into a string at once, as setenv may overwrite what getenv points to.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", dir.path().string().c_str(), 1);
    {
        // The path is asked for after setenv, and with the name given to SetRegistryKey below;
        // otherwise the application would look in another file.
        Profile profile(Profile::DefaultPath("recent"));
        for (int i = 1; i <= 6; ++i)
            profile.WriteString("Recent File List", "File" + std::to_string(i), "save" + std::to_string(i));
    }
    CWinApp app;
    app.SetRegistryKey("recent");
    app.LoadStdProfileSettings(5);
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"save1", "save2", "save3", "save4", "save5"}));
    if (saved.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
}

TEST(Profile, OnlyARegularFileWithinTheBoundIsReadAndWhatIsRefusedIsNeverReplaced) {
    test::TempDir dir;
    const std::string fifo = dir.path().string() + "/fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string endless = dir.path().string() + "/zero.ini";
    // /dev/zero never ends yet reports a size of 0, so a check of the reported size alone would
    // let it through.
    ASSERT_EQ(::symlink("/dev/zero", endless.c_str()), 0);
    const std::string folder = dir.path().string() + "/folder.ini";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // A key at the very end of a file one byte over the bound.
    const std::string large = dir.path().string() + "/large.ini";
    const std::string tail = "\n[Frame]\nTop=5\n";
    // The tail's leading newline ends the filler line, so [Frame] starts a line of its own. The
    // temporary stream closes with the statement, so the file is complete before it is loaded.
    std::ofstream(large, std::ios::binary) << std::string(Profile::kMaxBytes + 1 - tail.size(), ';') << tail;
    for (const std::string& path : {fifo, endless, folder, large}) {
        // A FIFO with no writer would hold a blocking open for ever.
        Profile profile(path);
        EXPECT_FALSE(profile.Load()) << path;
        EXPECT_FALSE(profile.Problem().empty()) << path;
        // Reading large.ini only up to the bound would lose just its final newline and still find
        // Top=5; -1 shows the file is refused whole.
        EXPECT_EQ(profile.GetInt("Frame", "Top", -1), -1) << path;
        EXPECT_FALSE(profile.WriteInt("Frame", "Top", 1)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(endless));
    EXPECT_EQ(std::filesystem::file_size(large), Profile::kMaxBytes + 1);

    // At the bound it is read whole, the last key included.
    std::filesystem::resize_file(large, Profile::kMaxBytes - tail.size());
    // The resize left kMaxBytes less the tail, all filler, so appending the tail lands exactly on
    // the bound.
    std::ofstream(large, std::ios::binary | std::ios::app) << tail;
    Profile bounded(large);
    EXPECT_TRUE(bounded.Load());
    EXPECT_TRUE(bounded.Problem().empty());
    EXPECT_EQ(bounded.GetInt("Frame", "Top", -1), 5);
    // A profile that is missing is no problem, and is written.
    Profile missing(dir.path().string() + "/missing.ini");
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.Problem().empty());
    EXPECT_TRUE(missing.WriteInt("Frame", "Top", 1));
}

}  // namespace
}  // namespace varnok::platform
