// The message definition record: its flags, its reset, its first-answer call
// and the post filter that reads its flags, with a real user on the sample
// world.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "platform/path.h"
#include "tests/support/sample_world_test.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Seven differs from the 1 that CallFirstHandler returns when nothing runs, so the result shows
// that the handler was reached.
std::int32_t AnswerSeven(InboxMessage*) {
    return 7;
}
// A zero result shows that the second-answer flag falls because a handler ran, whatever that
// handler returns.
std::int32_t AnswerZero(InboxMessage*) {
    return 0;
}

TEST(MessageDefinitionRecord, SetFlagsTakesBit0OfEachArgumentAndKeepsBit9Up) {
    MessageDefinition definition;
    // Bit 9 lies outside the nine arguments of SetFlags, which cover bits 0 to 8, so it has to be
    // raised on its own.
    definition.SetFlag(9, true);
    // The fifth argument is large but even, so bit 4 stays clear: an argument counts by its lowest
    // bit and not by being nonzero.
    definition.SetFlags(2, 3, 0, 1, 0xFFFFFFFEu, 1, 0, 0, 5);
    // a=2 -> 0, b=3 -> 1, d -> 1, f -> 1, i=5 -> 1; bit 9 stays set.
    EXPECT_EQ(definition.Flags(), (1u << 1) | (1u << 3) | (1u << 5) | (1u << 8) | (1u << 9));
    definition.SetFlags(0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(definition.Flags(), 1u << 9);
}

TEST(MessageDefinitionRecord, ResetKeepsKindWordFlagsAndTextNumbersAndDropsHandlers) {
    MessageDefinition definition;
    definition.Fill(17, 3, 2, 400, 401, "body", "subject");
    definition.SetFlags(1, 0, 0, 0, 0, 0, 0, 1, 0);
    definition.SetFirstHandler(&AnswerSeven);
    definition.SetSecondHandler(&AnswerZero);
    // Taken after SetFlags, so the comparison below covers the word as it stands just before the
    // reset.
    const std::uint32_t kind = definition.KindWord();
    EXPECT_EQ(definition.Reset(), 0);
    EXPECT_EQ(definition.Id(), 0);
    EXPECT_EQ(definition.BodyTemplate(), nullptr);
    EXPECT_EQ(definition.SubjectTemplate(), nullptr);
    EXPECT_EQ(definition.FirstHandler(), nullptr);
    EXPECT_EQ(definition.SecondHandler(), nullptr);
    EXPECT_EQ(definition.KindWord(), kind);
    EXPECT_EQ(definition.Delay(), 3);
    EXPECT_EQ(definition.Class(), 2);
    EXPECT_EQ(definition.Flags(), (1u << 0) | (1u << 7));
    EXPECT_EQ(definition.BodyTextNumber(), 400);
    EXPECT_EQ(definition.SubjectTextNumber(), 401);
    // Reset has already dropped the handler, so one is set again to show that Refresh drops it
    // too.
    definition.SetFirstHandler(&AnswerSeven);
    EXPECT_EQ(definition.Refresh(), 0);
    EXPECT_EQ(definition.FirstHandler(), nullptr);
}

TEST(MessageDefinitionRecord, FirstAnswerClearsTheSecondAnswerFlagOnlyWhenAHandlerRuns) {
    MessageManager manager;
    MessageDefinition definition;
    // The second-answer flag belongs to the manager, so the definition needs its owner before a
    // call can clear it.
    definition.SetOwner(&manager);
    std::unique_ptr<InboxMessage> message = InboxMessage::Create(1);
    // A null message would take the path that returns 1 without running a handler, so the test
    // stops here if none was created.
    ASSERT_NE(message, nullptr);

    manager.SetSecondAnswerFlag(true);
    EXPECT_EQ(definition.CallFirstHandler(message.get()), 1);  // no handler
    EXPECT_TRUE(manager.SecondAnswerFlag());
    definition.SetFirstHandler(&AnswerSeven);
    EXPECT_EQ(definition.CallFirstHandler(nullptr), 1);  // no message
    EXPECT_TRUE(manager.SecondAnswerFlag());
    EXPECT_EQ(definition.CallFirstHandler(message.get()), 7);
    EXPECT_FALSE(manager.SecondAnswerFlag());
    // The previous call cleared the flag; unless it is raised again, the last check would hold
    // without the handler doing anything.
    manager.SetSecondAnswerFlag(true);
    definition.SetFirstHandler(&AnswerZero);
    EXPECT_EQ(definition.CallFirstHandler(message.get()), 0);
    EXPECT_FALSE(manager.SecondAnswerFlag());
}

class PostFilterWithUserTest : public SampleWorldTest {
protected:
    // Each call builds a fresh definition with just the listed flags and resets the parameters, so
    // the answer depends only on those flags and the current user.
    bool Passes(std::initializer_list<std::int32_t> flags) {
        MessageDefinition definition;
        for (std::int32_t flag : flags) definition.SetFlag(flag, true);
        MessageParameters params;
        params.Reset();
        return world_->Informer().PassesFilter(definition, params);
    }
    // Slot 0 is skipped and a slot counts only when its club is set up. With no such club the null
    // reference comes back, which the caller must check.
    ObjectRef FirstClub() {
        for (std::int32_t i = 1; i < world_->Clubs().SlotCount(); ++i) {
            if (world_->Clubs().GetItem(i) && world_->Clubs().GetItem(i)->IsSetUp()) {
                return ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kClub);
            }
        }
        return {};
    }
};

// Flag 8 alone decides here: {0, 8} passes through its 8, while flags 0 to 7 together still fail.
TEST_F(PostFilterWithUserTest, AUserWithoutAClubReceivesOnlyFlag8Messages) {
    ASSERT_EQ(StartLoggedUserCareer(ObjectRef()), 1);
    // Confirms the starting condition, since a user who had been given a club would fall under the
    // opposite rules tested below.
    ASSERT_FALSE(world_->Users().GetCurrentClubRef().IsClub());
    EXPECT_TRUE(Passes({8}));
    EXPECT_TRUE(Passes({0, 8}));
    EXPECT_FALSE(Passes({0}));
    EXPECT_FALSE(Passes({7}));
    EXPECT_FALSE(Passes({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PostFilterWithUserTest, AUserWithAClubReceivesEveryFlag0Or7Message) {
    const ObjectRef club = FirstClub();
    ASSERT_FALSE(club.IsNull());
    ASSERT_EQ(StartLoggedUserCareer(club), 1);
    ASSERT_EQ(world_->Users().GetCurrentClubRef(), club);
    EXPECT_TRUE(Passes({0}));
    EXPECT_TRUE(Passes({7}));
    EXPECT_TRUE(Passes({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Passes({7, 8}));
    // Without bit 0 or 7 only a test of bits 1-6 lets it through: none holds
    // for a message about nobody, and with none set nothing is posted.
    EXPECT_FALSE(Passes({1, 2, 3, 4, 5, 6}));
    // The same flag that lets a message through to a user without a club is not enough once the
    // user has one; {7, 8} above passes because of its 7.
    EXPECT_FALSE(Passes({8}));
    EXPECT_FALSE(Passes({}));
}

}  // namespace
}  // namespace varnok::test
