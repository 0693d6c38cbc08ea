#pragma once
// What the tests of posted messages set up in a small world: the message
// definitions made from message source text (the format of data/messages,
// one range of ids a line) and a human user, Ann Lee, at a club.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "inbox/message_manager.h"
#include "tools/lib/message_source.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::test {

// Loads `source` into the manager; a failure of the caller when the source
// does not parse or build.
inline void LoadMessageSource(MessageManager& manager, const std::string& source) {
    std::vector<MessageSourceEntry> entries;
    MessageFilesImage image;
    std::string error;
    ASSERT_TRUE(ParseMessageSource(source, entries, error)) << error;
    ASSERT_TRUE(BuildMessageFiles(entries, image, error)) << error;
    manager.InitFromMemory(image.bin, image.sof, image.sin);
}

// The current user, Ann Lee, managing `club`: his reference, empty (with a
// failure of the caller) when the users table refuses him.
inline ObjectRef AddAnnLee(GameWorld& world, ObjectRef club) {
    UserNameRecord record;
    std::snprintf(record.firstName, sizeof(record.firstName), "Ann");
    std::snprintf(record.surname, sizeof(record.surname), "Lee");
    record.club = club;
    const ObjectRef user = world.Users().AddUser(record, true);
    EXPECT_FALSE(user.IsNull());
    return user;
}

}  // namespace varnok::test
