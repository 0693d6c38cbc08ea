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

// A stale temporary file is removed and the replacement goes on; a link, a
// folder or a FIFO at the temporary's name is nobody's temporary: it stays
// (a link's file is never written through), the target stays, and the
// refusal names its path and what it is.
TEST(FileReplacement, WhatStandsAtTheTemporaryNameIsRemovedOnlyWhenASaveLeftIt) {
    test::TempDir dir;
    const std::filesystem::path target = dir.path() / "game.sav";
    const std::filesystem::path temporary = dir.path() / "game.sav.tmp";
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    dir.write("game.sav", "earlier");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* kind;  // null: a stale temporary
    } cases[] = {
        {"stale file", [&] { dir.write("game.sav.tmp", "cut off"); }, nullptr},
        {"link", [&] { std::filesystem::create_symlink(elsewhere, temporary); }, "a symbolic link"},
        {"folder", [&] { std::filesystem::create_directory(temporary); }, "a folder"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0); }, "a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temporary);
        dir.write("elsewhere", "someone's");
        c.make();
        FileReplacement replacement;
        const ReplaceResult begun = replacement.Begin(target.string(), ".tmp");
        if (c.kind) {
            EXPECT_EQ(begun, ReplaceResult::kTemporaryInTheWay);
            EXPECT_EQ(replacement.InTheWay(), temporary.string());
            EXPECT_EQ(replacement.Refusal(), temporary.string() + " is in the way (" + c.kind + ")");
            EXPECT_EQ(replacement.File(), nullptr);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
            EXPECT_EQ(ReadAll(target), "earlier");
            EXPECT_EQ(ReadAll(elsewhere), "someone's");
            continue;
        }
        ASSERT_EQ(begun, ReplaceResult::kOk);
        EXPECT_EQ(replacement.InTheWay(), "");
        EXPECT_EQ(replacement.Refusal(), "");
        std::fputs("later", replacement.File());
        ASSERT_TRUE(replacement.Commit());
        EXPECT_EQ(ReadAll(target), "later");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
        dir.write("game.sav", "earlier");
    }
}

// A link at the target leads a save to the file it names (the link stays),
// and refuses a new file that must not land elsewhere (a picture); a folder
// there is refused either way. Each refusal names the target's own name.
TEST(FileReplacement, ALinkAtTheTargetIsFollowedOrRefusedAsAsked) {
    test::TempDir dir;
    const std::filesystem::path target = dir.path() / "screen1.png";
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    const struct {
        const char* name;
        bool folder;
        TargetLinks links;
        ReplaceResult result;
        const char* said;
    } cases[] = {
        {"link followed", false, TargetLinks::kFollow, ReplaceResult::kOk, ""},
        {"link refused", false, TargetLinks::kRefuse, ReplaceResult::kNotRegular,
         " is in the way (a symbolic link)"},
        {"folder, links followed", true, TargetLinks::kFollow, ReplaceResult::kNotRegular,
         " is in the way (a folder)"},
        {"folder, links refused", true, TargetLinks::kRefuse, ReplaceResult::kNotRegular,
         " is in the way (a folder)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(target);
        dir.write("elsewhere", "someone's");
        if (c.folder)
            std::filesystem::create_directory(target);
        else
            std::filesystem::create_symlink(elsewhere, target);
        FileReplacement replacement;
        ASSERT_EQ(replacement.Begin(target.string(), ".tmp", c.links), c.result);
        if (c.result == ReplaceResult::kOk) {
            std::fputs("picture", replacement.File());
            ASSERT_TRUE(replacement.Commit());
            EXPECT_TRUE(std::filesystem::is_symlink(target));
            EXPECT_EQ(ReadAll(elsewhere), "picture");
            continue;
        }
        EXPECT_EQ(replacement.InTheWay(), target.string());
        EXPECT_EQ(replacement.Refusal(), target.string() + c.said);
        EXPECT_EQ(ReadAll(elsewhere), "someone's");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target.string() + ".tmp")));
    }
}

}  // namespace
}  // namespace varnok::platform
