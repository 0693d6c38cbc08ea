// A player in the news and under the user's hand, on a small world built in
// code with every message id defined: the news of his form and his goals
// after his club's matches, the news of his transfer, and the actions of the
// user's context menu.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "tests/support/message_source_inbox.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/user_table.h"

namespace varnok {
namespace {

const ObjectRef kUserClub(1, 15), kOtherClub(2, 15);

class PlayerNewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRandom_ = GlobalRandomState();
        W().Clock().StartNewGame(PackedDate::Make(2006, 10, 10));
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
        test::AddTestClub(W(), 1);
        test::AddTestClub(W(), 2);
        // Players 1..8 at the user's club 1 and 11..18 at club 2, all in
        // position 1 and rated 60; player 20 (position 6) has no club.
        for (std::uint16_t i = 1; i <= 8; ++i) AddPlayer(i, 1, kUserClub);
        for (std::uint16_t i = 11; i <= 18; ++i) AddPlayer(i, 1, kOtherClub);
        test::AddTestPlayer(W(), 20, 6, 60);
        // Computer manager 7 runs club 2.
        ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
        ASSERT_EQ(W().Managers().CreateAt(7), 7);
        Manager& manager = *W().Managers().GetItem(7);
        manager.SetRef(ObjectRef(7, 4));
        manager.SetActive(1);
        W().Clubs().GetItem(2)->GetRoster()->ReplaceManager(ObjectRef(7, 4));
        ASSERT_FALSE(test::AddAnnLee(W(), kUserClub).IsNull());
        test::LoadMessageSource(W().Informer(), "1-2383 | 0 | 1 | 0 | s | b\n");
        ASSERT_FALSE(HasFatalFailure());
        // Every post reaches the inbox, whoever it is about.
        SetMessageFilterEnabled(false);
    }
    void TearDown() override {
        SetMessageFilterEnabled(true);
        SetGlobalRandomState(savedRandom_);
    }

    GameWorld& W() { return world_.World(); }
    UserManager& User() { return *W().Users().CurrentUser(); }
    static ObjectRef Ref(std::uint16_t index) { return ObjectRef(index, ObjectType::kPlayer); }
    Player& P(std::uint16_t index) { return *W().Players().GetItem(index); }
    void AddPlayer(std::uint16_t index, std::uint8_t position, ObjectRef club) {
        test::AddTestPlayer(W(), index, position, 60);
        W().Clubs().GetItem(club.index)->GetRoster()->AddMember(Ref(index));
    }
    // A season of `games` league games at an average rating of `average`
    // hundredths.
    void Season(Player& p, std::int32_t games, std::int32_t average) {
        p.SetDomesticAppearances(games);
        p.SetSeasonDomesticRatingSum(games * average);
    }
    // The delay of the latest inbox message of the id; -1 when none.
    std::int32_t DelayOf(std::int32_t id) {
        const std::int32_t slot = W().Informer().FindById(id);
        const InboxMessage* message = slot > 0 ? W().Informer().GetMessage(slot) : nullptr;
        return message ? message->delay : -1;
    }

    test::PeopleWorld world_{{}, {}};
    MessagePostRecorder posts;
    std::uint32_t savedRandom_ = 0;
};

// Global generator states whose next draw is known: from 13 the next draw
// is 218,491 (91 mod 100, 1 mod 10, 1 mod 5); from 1 it is 16,807 (7 mod
// 100); from 10 it is 168,070 (70 mod 100, 0 mod 10, 0 mod 5).
constexpr std::uint32_t kDrawsNinetyOne = 13;
constexpr std::uint32_t kDrawsSeven = 1;

// Form news needs 15 appearances and a draw of 90 or more; a poor season
// (below 6.5) with no rival makes 2236, a fine one (8.5 and up) the news of
// his position group, anything between nothing. Outside a human club the
// news waits two days.
TEST_F(PlayerNewsTest, FormNewsByAppearancesDrawAndAverage) {
    struct Case {
        const char* name;
        std::uint8_t position;
        std::int32_t games;
        std::int32_t average;
        std::uint32_t state;
        std::int32_t news;  // 0 = none
    };
    const Case cases[] = {
        {"fourteen games", 1, 14, 500, kDrawsNinetyOne, 0},
        {"low draw", 1, 15, 500, kDrawsSeven, 0},
        {"poor season", 1, 15, 500, kDrawsNinetyOne, 2236},
        {"ordinary season", 1, 20, 700, kDrawsNinetyOne, 0},
        {"fine attacker", 6, 20, 850, kDrawsNinetyOne, 2241},
        {"fine forward", 15, 20, 990, kDrawsNinetyOne, 2241},
        {"fine defender", 1, 20, 900, kDrawsNinetyOne, 2247},
        {"fine midfielder", 11, 20, 900, kDrawsNinetyOne, 2243},
        {"fine wide midfielder", 12, 20, 900, kDrawsNinetyOne, 2245},
        {"fine holding midfielder", 14, 20, 900, kDrawsNinetyOne, 2245},
        {"fine goalkeeper", 5, 20, 900, kDrawsNinetyOne, 2249},
    };
    for (const Case& c : cases) {
        Player& p = P(11);
        p.SetPositionCode(c.position);
        Season(p, c.games, c.average);
        posts.Clear();
        SetGlobalRandomState(c.state);
        FormNews(p);
        if (c.news == 0) {
            EXPECT_TRUE(posts.Posts().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(posts.Posts().size(), 1u) << c.name;
        EXPECT_EQ(posts.Posts()[0].id, c.news) << c.name;
        EXPECT_EQ(posts.Posts()[0].subject, ObjectRef(0, 61)) << c.name;
        EXPECT_EQ(posts.Posts()[0].args.at(0).AsRef(), Ref(11)) << c.name;
        EXPECT_TRUE(posts.Posts()[0].posted) << c.name;
        EXPECT_EQ(DelayOf(c.news), 2) << c.name;
    }
    // Fewer than 15 appearances take no draw.
    Season(P(11), 14, 500);
    SetGlobalRandomState(kDrawsNinetyOne);
    FormNews(P(11));
    EXPECT_EQ(GlobalRandomState(), kDrawsNinetyOne);
}

// At the user's club the news is not delayed.
TEST_F(PlayerNewsTest, FormNewsAtTheUsersClubIsNotDelayed) {
    Player& p = P(3);
    Season(p, 15, 500);
    SetGlobalRandomState(kDrawsNinetyOne);
    FormNews(p);
    ASSERT_EQ(posts.Count(2236), 1);
    EXPECT_EQ(DelayOf(2236), 0);
}

// The rivals for his place (same position, question 1 above 50, rating
// within 10): outside a human club the first rival's news 2239 ends it; at
// the user's club every rival makes news and 2236 follows.
ObjectRef g_rivals[2];
TEST_F(PlayerNewsTest, APoorSeasonNamesHisRivals) {
    // Question 1 of the background players and the user's players: 80 for
    // the rivals, 20 for everyone else.
    ManagerStanding& standing = W().Standing();
    for (std::int32_t character : {ManagerStanding::kBackgroundPlayer, ManagerStanding::kUserPlayer}) {
        auto& questions = standing.MutableQuestions(character);
        if (questions.size() < 2) questions.resize(2);
        questions[1].opinions = {ManagerStanding::Opinion{0, 1.0f}};
        standing.SetMeasure(character, 0, [](ObjectRef subject) -> std::int32_t {
            return subject == g_rivals[0] || subject == g_rivals[1] ? 80 : 20;
        });
    }
    // Club 2: players 12, 13 and 14 play his position 1. 12 is rated 75
    // (15 above him), 13 has an opinion of 20, 14 is his rival; 15 plays
    // position 2.
    for (std::uint16_t i : {12, 13, 14}) P(i).SetPositionCode(1);
    P(12).SetStoredAttribute(Player::kAttributePotential, 75);
    P(15).SetPositionCode(2);
    g_rivals[0] = Ref(12);
    g_rivals[1] = Ref(14);
    Player& p = P(11);
    p.SetPositionCode(1);
    Season(p, 15, 500);
    posts.Clear();
    SetGlobalRandomState(kDrawsNinetyOne);
    FormNews(p);
    ASSERT_EQ(posts.Posts().size(), 1u);
    EXPECT_EQ(posts.Posts()[0].id, 2239);
    EXPECT_EQ(posts.Posts()[0].args.at(0).AsRef(), Ref(11));
    EXPECT_EQ(posts.Posts()[0].args.at(1).AsRef(), Ref(14));
    EXPECT_EQ(DelayOf(2239), 2);

    // The same at the user's club: players 2 and 4 are his rivals.
    posts.Clear();
    for (std::uint16_t i : {2, 4}) P(i).SetPositionCode(1);
    g_rivals[0] = Ref(2);
    g_rivals[1] = Ref(4);
    Player& own = P(1);
    Season(own, 15, 500);
    SetGlobalRandomState(kDrawsNinetyOne);
    FormNews(own);
    ASSERT_EQ(posts.Posts().size(), 3u);
    EXPECT_EQ(posts.Posts()[0].id, 2239);
    EXPECT_EQ(posts.Posts()[0].args.at(1).AsRef(), Ref(2));
    EXPECT_EQ(posts.Posts()[1].id, 2239);
    EXPECT_EQ(posts.Posts()[1].args.at(1).AsRef(), Ref(4));
    EXPECT_EQ(posts.Posts()[2].id, 2236);
    g_rivals[0] = g_rivals[1] = ObjectRef();
}

// The transfer news: 1797 with the buyer of a free move waiting for July
// (state 15), else 344 about him; the second context action is the same.
TEST_F(PlayerNewsTest, TransferNewsNamesTheBuyerOfAWaitingFreeMove) {
    ASSERT_EQ(RunPlayerContextAction(P(12), context_action::kTransferNews), 1);
    ASSERT_EQ(posts.Count(344), 1);
    EXPECT_EQ(posts.Last(344)->subject, Ref(12));
    EXPECT_EQ(posts.Last(344)->args.at(0).AsRef(), Ref(12));

    TransferRecord bid;
    bid.InitBid(Ref(12), kUserClub);
    bid.SetState(6);
    ASSERT_EQ(W().Transfers().Add(bid), 1);
    TransferRecord freeMove;
    freeMove.InitBid(Ref(12), ObjectRef(7, 15));
    freeMove.SetState(15);
    ASSERT_EQ(W().Transfers().Add(freeMove), 1);
    P(12).Talk();
    EXPECT_EQ(posts.Count(344), 1);
    ASSERT_EQ(posts.Count(1797), 1);
    EXPECT_EQ(posts.Last(1797)->args.at(0).AsRef(), ObjectRef(7, 15));
}

// The messages of the context actions: 8 an enquiry, 11 the chairman offers
// him around (292) and, with no loan bid, says so (295, four days, second
// reference the player, once), 12 a scout's note from {n, 34} (7 without a
// club); an action players lack answers 0 and posts nothing.
TEST_F(PlayerNewsTest, ContextActionsPostTheirMessages) {
    ASSERT_EQ(RunPlayerContextAction(P(13), context_action::kEnquiry), 1);
    ASSERT_EQ(posts.Count(361), 1);
    EXPECT_EQ(posts.Last(361)->args.at(0).AsRef(), Ref(13));

    P(13).StoreTransferStatus(kStatusListedByClub);
    ASSERT_EQ(RunPlayerContextAction(P(13), context_action::kOfferAround), 1);
    ASSERT_EQ(posts.Count(292), 1);
    EXPECT_EQ(posts.Last(292)->subject, ObjectRef(2, 13));
    ASSERT_EQ(posts.Count(295), 1);
    EXPECT_EQ(posts.Last(295)->subject, ObjectRef(2, 13));
    EXPECT_EQ(DelayOf(295), 4);
    const std::int32_t slot = W().Informer().FindById(295);
    EXPECT_EQ(W().Informer().GetMessage(slot)->secondRef, Ref(13));
    // A listed player makes no news 364.
    EXPECT_EQ(posts.Count(364), 0);
    RunPlayerContextAction(P(13), context_action::kOfferAround);
    EXPECT_EQ(posts.Count(292), 2);
    EXPECT_EQ(posts.Count(295), 1);

    ASSERT_EQ(RunPlayerContextAction(P(20), context_action::kScoutNote), 1);
    ASSERT_EQ(posts.Count(428), 1);
    EXPECT_EQ(posts.Last(428)->subject, ObjectRef(7, 34));
    EXPECT_EQ(posts.Last(428)->args.at(0).AsRef(), Ref(20));
    RunPlayerContextAction(P(14), context_action::kScoutNote);
    EXPECT_EQ(posts.Last(428)->subject.type, 34);
    EXPECT_NE(posts.Last(428)->subject.index, 0);

    posts.Clear();
    for (std::int32_t action : {0, 1, 2, 6, 7, 10, 13})
        EXPECT_EQ(RunPlayerContextAction(P(13), action), 0) << action;
    EXPECT_TRUE(posts.Posts().empty());
}

// A content player offered for loan makes news 364 on half the draws; a
// listed one never.
TEST_F(PlayerNewsTest, AContentPlayerOfferedForLoanMakesNewsHalfTheTime) {
    SetGlobalRandomState(4711);
    for (std::int32_t i = 0; i < 40; ++i) OfferForLoan(P(14));
    EXPECT_GT(posts.Count(364), 5);
    EXPECT_LT(posts.Count(364), 35);
}

// A loan request goes to the loan table and the shortlist unless either
// club's transfer window is closed; without a user club there is none.
TEST_F(PlayerNewsTest, ALoanRequestWaitsForOpenWindows) {
    ASSERT_EQ(RunPlayerContextAction(P(15), context_action::kRequestLoan), 1);
    EXPECT_NE(W().Loans().FindByPlayerAndClub(Ref(15), kUserClub), nullptr);
    EXPECT_GE(User().FindInShortlist(Ref(15)), 0);
    // In October a league club's summer window is closed.
    W().Clubs().GetItem(2)->m_league = ObjectRef(1, 21);
    EXPECT_EQ(RequestLoan(P(16)), 0);
    EXPECT_EQ(W().Loans().FindByPlayerAndClub(Ref(16), kUserClub), nullptr);
    EXPECT_EQ(User().FindInShortlist(Ref(16)), -1);
}

// A bid is filed for the user's club and shortlists him; an end-of-contract
// bid only for a player whose contract is running out, as a free move.
TEST_F(PlayerNewsTest, BidsFromTheContextMenu) {
    ASSERT_EQ(RunPlayerContextAction(P(16), context_action::kBid), 1);
    const TransferRecord* bid = W().Transfers().FindByPlayerAndBuyer(Ref(16), kUserClub);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->GetRecordFlags() & TransferRecord::kFlagFreeMove, 0);
    EXPECT_GE(User().FindInShortlist(Ref(16)), 0);

    EXPECT_EQ(RunPlayerContextAction(P(17), context_action::kEndOfContractBid), 0);
    EXPECT_EQ(W().Transfers().FindByPlayerAndBuyer(Ref(17), kUserClub), nullptr);
    P(17).StoreTransferStatus(kStatusContractEnding);
    ASSERT_EQ(RunPlayerContextAction(P(17), context_action::kEndOfContractBid), 1);
    const TransferRecord* freeMove = W().Transfers().FindByPlayerAndBuyer(Ref(17), kUserClub);
    ASSERT_NE(freeMove, nullptr);
    EXPECT_NE(freeMove->GetRecordFlags() & TransferRecord::kFlagFreeMove, 0);
    EXPECT_GE(User().FindInShortlist(Ref(17)), 0);
}

}  // namespace
}  // namespace varnok
