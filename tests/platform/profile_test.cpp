#include "platform/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace varnok::platform
