// Messages the transfer negotiation and the new user's first job post on the
// sample world, checked for reaching the inbox with the arguments their
// variant selectors read: a computer buyer pulling out over an injury (1077),
// a free move the user's club has agreed (2297) and the press welcome a new
// user gets with his club (431).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/random.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_job_offer.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr ObjectRef kClub{1, ObjectType::kClub};
constexpr ObjectRef kOtherClub{2, ObjectType::kClub};
constexpr std::uint32_t kMedical = 12;
constexpr std::uint32_t kAgreed = 13;
constexpr std::uint32_t kWaiting = 2;
constexpr std::uint32_t kClosed = 3;

class NegotiationMessagesTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterActionHandlers();
        SetGlobalRandomState(54321);
    }

    void StartCareer() {
        ASSERT_EQ(StartLoggedUserCareer(kClub), 1);
        club_ = refs::ToClub(kClub);
        ASSERT_NE(club_, nullptr);
        EmptyInbox();
    }

    Club* club_ = nullptr;
};

// A computer club's bid for one of the user's players reaches the medical
// and the player is injured: the user hears that the buyer pulled out over
// the player's injury, and the bid is off.
TEST_F(NegotiationMessagesTest, AnInjuredPlayersBuyerPullsOutAndTheUserIsTold) {
    StartCareer();
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    Player* mine = refs::ToPlayer(*squad.begin());
    ASSERT_NE(mine, nullptr);
    TransferRecord* bid = world_->Transfers().StartBid(mine->GetRef(), kOtherClub, false);
    ASSERT_NE(bid, nullptr);
    Injury& injury = mine->GetInjury();
    injury.kind = 1;
    injury.start = world_->Clock().GetMinutes();
    injury.duration = 20 * 1440;
    ASSERT_TRUE(mine->IsInjured());
    bid->SetState(kMedical);
    bid->Process(true);
    EXPECT_EQ(bid->GetState(), kClosed);
    const std::int32_t slot = Informer().FindById(1077);
    ASSERT_GE(slot, 0);
    const InboxMessage* message = Informer().GetMessage(slot);
    EXPECT_EQ(message->subject, mine->GetRef());
    EXPECT_EQ(message->secondRef, bid->GetOwnRef());
    const std::string body(message->body.GetText() ? message->body.GetText() : "");
    EXPECT_NE(body.find("have pulled out of the deal because"), std::string::npos) << body;
    EXPECT_NE(body.find(mine->GetSurname()), std::string::npos) << body;
}

// The user's club has agreed a free move: he is asked whether to sign the
// player (2297, carrying the bid), and the first answer lets the move wait
// for the summer.
TEST_F(NegotiationMessagesTest, AnAgreedFreeMoveAsksTheUserToSignAndHisYesMovesItOn) {
    StartCareer();
    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    TransferRecord* bid = world_->Transfers().StartBid(target->GetRef(), kClub, false);
    ASSERT_NE(bid, nullptr);
    bid->SetRecordFlags(static_cast<std::uint8_t>(bid->GetRecordFlags() | TransferRecord::kFlagFreeMove));
    bid->SetState(kAgreed);
    bid->Process(true);
    EXPECT_EQ(bid->GetState(), kWaiting);
    const std::int32_t slot = Informer().FindById(2297);
    ASSERT_GE(slot, 0);
    InboxMessage* message = Informer().GetMessage(slot);
    EXPECT_EQ(message->subject, target->GetRef());
    EXPECT_EQ(message->secondRef, bid->GetOwnRef());
    MessagePostRecorder posts;
    Informer().SetCurrentMessage(slot);
    const MessageDefinition* definition = message->GetDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->CallFirstHandler(message), 0);
    EXPECT_EQ(bid->GetState(), 15u);
    ASSERT_EQ(posts.Count(2300), 1);
    EXPECT_TRUE(posts.Last(2300)->posted);
}

// The new user's first job: the press welcome (431) comes from one of the
// club's own press voices, not from the shared one at index 0, and names the
// club and its country.
TEST_F(NegotiationMessagesTest, TheNewUsersPressWelcomeComesFromTheClubsPressVoice) {
    ASSERT_EQ(CurrentUserManager(), nullptr);
    ScriptPlayer job;
    job.SetPartner(ObjectRef(kClub.index, ObjectType::kChairman));
    ASSERT_EQ(OfferJobAtStart(job), 0);
    MessagePostRecorder posts;
    ASSERT_EQ(AcceptJobAtStart(job), 1);
    ASSERT_EQ(posts.Count(431), 1);
    const RecordedPost* welcome = posts.Last(431);
    EXPECT_EQ(welcome->subject.type, ObjectType::kPublic);
    // World seed 8, generator state 54321 (index 0 before), the squad's
    // contracts drawn before the welcome.
    EXPECT_EQ(welcome->subject.index, 28722);
    ASSERT_EQ(welcome->args.size(), 1u);
    EXPECT_EQ(welcome->args[0].AsRef(), kClub);
    EXPECT_TRUE(welcome->posted);
}

}  // namespace
}  // namespace varnok::test
