#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    EXPECT_EQ(text, "[FrameEvil]\nKey_Injected=valueOther=1\n");
    Profile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetString("FrameEvil", "Other", "none"), "none");
}

TEST(Profile, TheApplicationLoadsAtMostItsNumberOfRecentFiles) {
    test::TempDir dir;
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", dir.path().string().c_str(), 1);
    {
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

}  // namespace
}  // namespace varnok::platform
