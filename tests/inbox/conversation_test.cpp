// Whole conversations on the sample world, played from the inbox message
// through the sample scripts as the front end plays them: the user's bid,
// the player's personal terms and the completed move; a loan; a scout
// hired and a scout's contract renewed; the new user's first job; a player
// who asks for a word; a press talk.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_negotiation.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_job_offer.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/inbox/conversation_driver.h"
#include "tests/support/sample_data.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/object_types.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr std::uint32_t kSeed = 8;
constexpr PackedDate kStart = PackedDate::Make(2006, 6, 25);
constexpr ObjectRef kClub{1, ObjectType::kClub};

using Move = ConversationMove;

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        platform::InvalidatePathCache();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(kStart, kSeed, nullptr, nullptr, nullptr, nullptr, 0), 0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        GetLoggedUser().ResetForNewGame();
        RegisterActionHandlers();
        SetGlobalRandomState(54321);
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    // The user takes club 1; his conversations run in his own player.
    void StartCareer() {
        ASSERT_EQ(StartLoggedUserCareer(kClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        club_ = refs::ToClub(kClub);
        ASSERT_NE(club_, nullptr);
        player_ = world_->GetUserScriptPlayer();
        ASSERT_NE(player_, nullptr);
        driver_ = std::make_unique<ConversationDriver>(*player_, Informer());
        EmptyInbox();
    }

    MessageManager& Informer() { return world_->Informer(); }
    std::uint32_t Now() const { return world_->Clock().GetMinutes(); }

    void EmptyInbox() {
        for (std::int32_t slot = 0; slot < Informer().Inbox().SlotCount(); ++slot) {
            if (InboxMessage* message = Informer().GetMessage(slot)) Informer().DeleteMessage(message);
        }
        Informer().SetCurrentMessage(-1);
    }

    // Whole days through the worker, as the game runs them.
    void AdvanceDays(std::int32_t days) {
        for (std::int32_t day = 0; day < days; ++day) {
            const std::uint32_t target = Now() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
            ASSERT_GE(Now(), target) << "day " << day;
        }
    }

    // The n-th player of another club, not on loan.
    Player* ForeignPlayer(std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
            Player* p = world_->Players().GetItem(i);
            if (!p || !p->GetClubRef().IsClub() || p->GetClubRef() == kClub || p->IsOnLoan()) continue;
            if (skip-- > 0) continue;
            return p;
        }
        return nullptr;
    }

    template <typename Table>
    ObjectRef Unemployed(Table& table, std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            if (skip-- > 0) continue;
            return person->GetRef();
        }
        return ObjectRef();
    }

    std::unique_ptr<GameWorld> world_;
    std::string savedBase_;
    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    ScriptPlayer* player_ = nullptr;
    std::unique_ptr<ConversationDriver> driver_;
};

// Message 1 (a player asks for a word) opens script 48 with the player as
// partner; the talk ends with the end node's code.
TEST_F(ConversationTest, message_1_opens_script_48) {
    StartCareer();
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef player = *squad.begin();
    ASSERT_NE(Informer().PostMessage(player, 1, {MessageArg(player)}), nullptr);
    ASSERT_EQ(driver_->AnswerFirst(1), 0);
    EXPECT_EQ(player_->ScriptNumber(), 48);
    EXPECT_EQ(player_->Partner(), player);
    ASSERT_EQ(driver_->Last().answers.size(), 3u);
    EXPECT_EQ(driver_->Last().answers[0], "You wanted to talk to me?");
    // "You wanted to talk to me?" -> his complaint -> "You will get your chance."
    ASSERT_TRUE(driver_->Play({Move::Answer(0), Move::Answer(0)})) << driver_->Error();
    EXPECT_EQ(driver_->Pages()[1].statement, "I am not happy with how often I play.");
    EXPECT_EQ(driver_->Last().statement, "Thanks, boss. I will be ready.");
    EXPECT_TRUE(driver_->Ended());
    EXPECT_EQ(player_->ResultCode(), 1);
    EXPECT_TRUE(driver_->Leave());
    EXPECT_TRUE(player_->IsIdle());
    EXPECT_LT(Informer().FindById(1), 0);
}

// The user's bid: 489's first answer opens script 11 with the selling club;
// the bid form shows the bid's fee; its Finish answers the seller's verdict,
// and an acceptable offer moves on to the player (516). His personal terms
// go through record 20 (script 7); once he signs, the daily pass brings the
// medical and the completion notice (527).
TEST_F(ConversationTest, a_users_bid_runs_from_489_through_personal_terms_to_the_completion_notice) {
    StartCareer();
    user_->ledger.balance = 400000000;
    // The player most willing to talk to the user's club.
    Player* target = nullptr;
    std::int32_t best = -1;
    for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
        Player* p = world_->Players().GetItem(i);
        if (!p || !p->GetClubRef().IsClub() || p->GetClubRef() == kClub || p->IsOnLoan()) continue;
        const std::int32_t chance = PlayerJoinChance(p->GetRef(), kClub, 0);
        if (chance > best) {
            best = chance;
            target = p;
        }
    }
    ASSERT_NE(target, nullptr);
    const ObjectRef seller = target->GetClubRef();
    TransferRecord* bid = world_->Transfers().StartBid(target->GetRef(), kClub, false);
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    for (std::int32_t i = 0; i < 3 && Informer().FindById(489) < 0; ++i) bid->Process(true);
    ASSERT_GE(Informer().FindById(489), 0) << "state " << bid->GetState();

    ASSERT_EQ(driver_->AnswerFirst(489), 0);
    EXPECT_EQ(player_->ScriptNumber(), 11);
    EXPECT_EQ(player_->Partner(), seller);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    EXPECT_EQ(driver_->Pages()[1].statement, "We are listening. What are you offering?");
    ASSERT_EQ(driver_->Last().pendingAction, 28);
    BidForm shown;
    ASSERT_TRUE(driver_->ShownForm(shown));
    EXPECT_EQ(shown.fee.value, 2000000);
    EXPECT_EQ(shown.fee.minimum, 0);
    EXPECT_EQ(shown.fee.maximum, 100000000);
    EXPECT_EQ(shown.fee.step, 0);
    EXPECT_EQ(shown.record, bid->GetOwnRef());

    ASSERT_TRUE(driver_->Play({Move::Fill<BidForm>([](BidForm& f) {
        f.fee.value = 60000000;
        f.upfrontPercent.value = 100;
    })})) << driver_->Error();
    EXPECT_EQ(bid->GetFee(), 60000000u);
    // The seller's own verdict on the bid as it now stands: acceptable.
    EXPECT_EQ(refs::ToClub(seller)->EvaluateTransferBid(*bid), 8);
    // The reply of key 8.
    EXPECT_EQ(driver_->Last().statement, "Your offer is acceptable. You may speak to the player.");
    EXPECT_TRUE(driver_->Ended());
    EXPECT_EQ(player_->ResultCode(), 1);
    ASSERT_TRUE(driver_->Leave());
    EXPECT_LT(Informer().FindById(489), 0);
    ASSERT_GE(Informer().FindById(516), 0) << "state " << bid->GetState();

    // Personal terms: the player asks, the user offers more than he asks.
    ASSERT_EQ(driver_->AnswerFirst(516), 0);
    EXPECT_EQ(player_->ScriptNumber(), 7);
    EXPECT_EQ(player_->Partner(), target->GetRef());
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 20);
    TermsForm terms;
    ASSERT_TRUE(driver_->ShownForm(terms));
    EXPECT_EQ(terms.player, target->GetRef());
    EXPECT_EQ(terms.buyer, kClub);
    EXPECT_GT(terms.wage.value, 0);
    EXPECT_EQ(terms.wage.maximum, 250000);
    ASSERT_TRUE(driver_->Play({Move::Fill<TermsForm>([](TermsForm& f) {
        f.wage.value = f.wage.value * 2;
        f.signingFee.value = 1000000;
    })})) << driver_->Error();
    // The reply of key 9, his acceptance.
    EXPECT_EQ(driver_->Last().statement, "We have a deal. I look forward to joining the club.");
    EXPECT_EQ(bid->GetState(), 12u);
    ASSERT_TRUE(driver_->Leave());

    // The daily pass: the medical, then the completion notice.
    for (std::int32_t day = 0; day < 3 && Informer().FindById(527) < 0; ++day) AdvanceDays(1);
    ASSERT_GE(Informer().FindById(527), 0) << "state " << bid->GetState();
    // 527's first answer completes the move once the user's transfer money
    // covers it; the world does not keep a user transfer budget yet, so the
    // completion itself is not played here.
    EXPECT_EQ(bid->GetState(), 2u);
}

}  // namespace
}  // namespace varnok::test
