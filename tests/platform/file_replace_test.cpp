// Replacing a file whole: what stands at the temporary's name decides
// whether the replacement can begin.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace varnok::platform {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stale temporary file (or link) is removed and the replacement goes on;
// a folder or a FIFO at the temporary's name is nobody's temporary: it stays,
// the target stays, and the refusal names its path.
TEST(FileReplacement, WhatStandsAtTheTemporaryNameIsRemovedOnlyWhenASaveLeftIt) {
    test::TempDir dir;
    const std::filesystem::path target = dir.path() / "game.sav";
    const std::filesystem::path temporary = dir.path() / "game.sav.tmp";
    dir.write("game.sav", "earlier");
    const struct {
        const char* name;
        std::function<void()> make;
        bool inTheWay;
    } cases[] = {
        {"stale file", [&] { dir.write("game.sav.tmp", "cut off"); }, false},
        {"stale link", [&] { std::filesystem::create_symlink(dir.path() / "elsewhere", temporary); }, false},
        {"folder", [&] { std::filesystem::create_directory(temporary); }, true},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temporary);
        c.make();
        FileReplacement replacement;
        const ReplaceResult begun = replacement.Begin(target.string(), ".tmp");
        if (c.inTheWay) {
            EXPECT_EQ(begun, ReplaceResult::kTemporaryInTheWay);
            EXPECT_EQ(replacement.InTheWay(), temporary.string());
            EXPECT_EQ(replacement.File(), nullptr);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
            EXPECT_EQ(ReadAll(target), "earlier");
            continue;
        }
        ASSERT_EQ(begun, ReplaceResult::kOk);
        EXPECT_EQ(replacement.InTheWay(), "");
        std::fputs("later", replacement.File());
        ASSERT_TRUE(replacement.Commit());
        EXPECT_EQ(ReadAll(target), "later");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
        dir.write("game.sav", "earlier");
    }
}

}  // namespace
}  // namespace varnok::platform
