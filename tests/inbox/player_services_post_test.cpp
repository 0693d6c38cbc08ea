#include <gtest/gtest.h>

#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_world.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/support/sample_leagues.h"

namespace varnok {
namespace {

using PlayerServicesPostTest = test::InboxTest;

// The player rules post through their services; by default those reach the
// current world's inbox with the references as typed arguments.
TEST_F(PlayerServicesPostTest, DefaultServicesPostIntoTheCurrentWorldsInbox) {
    auto world = StartSampleWorld();
    ASSERT_NE(world, nullptr) << "no sample data folder";
    SetMessageFilterEnabled(false);
    MessagePostRecorder recorder;

    OutgoingMessage message;
    message.id = 1;
    message.subject = ObjectRef{5, 3};
    message.args[0] = ObjectRef{2, 15};
    message.argCount = 1;
    message.secondRef = ObjectRef{9, 14};
    ASSERT_TRUE(GetPlayerServices().PostMessage(message));

    ASSERT_EQ(recorder.Count(1), 1);
    const RecordedPost* post = recorder.Last(1);
    ASSERT_EQ(post->args.size(), 1u);
    EXPECT_EQ(post->args[0].AsRef(), (ObjectRef{2, 15}));
    EXPECT_TRUE(post->posted);
    EXPECT_GE(world->Informer().FindByIdAndSecondRef(1, ObjectRef{9, 14}), 1);

    // An argument count beyond the record's three slots never reads past them.
    message.argCount = 7;
    message.secondRef = ObjectRef{};
    GetPlayerServices().PostMessage(message);
    EXPECT_EQ(recorder.Last(1)->args.size(), 3u);
}

// The built-in view answers the world's own players: a player's name tokens
// expand to his names, not to nothing.
TEST_F(PlayerServicesPostTest, PlayerTokensExpandFromTheWorldsPlayers) {
    auto world = StartSampleWorld();
    ASSERT_NE(world, nullptr) << "no sample data folder";
    SetMessageWorld(nullptr);
    SetMessageFilterEnabled(false);
    ASSERT_EQ(test::LoadSampleLeagues(*world), 0);
    const Player* player = world->Players().GetItem(1);
    ASSERT_NE(player, nullptr);
    // %pf is the first name's initial, %ps the surname.
    const std::string name = std::string(1, player->GetFirstName()[0]) + " " + player->GetSurname();
    ASSERT_GT(std::string(player->GetSurname()).size(), 0u);

    InboxMessage* posted =
        world->Informer().PostMessage(ObjectRef{0, 61}, 295, {MessageArg(player->GetRef())});
    ASSERT_NE(posted, nullptr);
    const std::string body = posted->body.GetText() ? posted->body.GetText() : "";
    EXPECT_NE(body.find("made an offer for " + name + "."), std::string::npos) << body;
}

TEST_F(PlayerServicesPostTest, NothingIsPostedWithoutAWorld) {
    MessagePostRecorder recorder;
    OutgoingMessage message;
    message.id = 1;
    ASSERT_EQ(CurrentWorld(), nullptr);
    EXPECT_FALSE(GetPlayerServices().PostMessage(message));
    EXPECT_EQ(recorder.Count(1), 0);
}

}  // namespace
}  // namespace varnok
