// A player leaving his club: the release an empty club brings, and what a
// club, its human manager, the scouts and the transfer list forget of him.

#include <gtest/gtest.h>

#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok {
namespace {

class PlayerLeaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRandom_ = GlobalRandomState();
        world_.SetNow(PackedDate::Make(2006, 9, 4).ToMinutes());
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
        home_ = &test::AddTestClub(W(), 1);
        away_ = &test::AddTestClub(W(), 2);
        // Players 1..14 at club 1 (positions 1..14), 15..28 at club 2.
        for (std::uint16_t i = 1; i <= 28; ++i) {
            test::AddTestPlayer(W(), i, static_cast<std::uint8_t>((i - 1) % 14 + 1), 40 + i % 14);
            (i <= 14 ? home_ : away_)->GetRoster()->AddMember(Ref(i));
        }
    }
    void TearDown() override { SetGlobalRandomState(savedRandom_); }

    GameWorld& W() { return world_.World(); }
    static ObjectRef Ref(std::uint16_t index) { return ObjectRef(index, ObjectType::kPlayer); }
    Player& P(std::uint16_t index) { return *W().Players().GetItem(index); }
    bool OnRoster(const Club& club, std::uint16_t index) {
        for (const ObjectRef& member : club.GetRoster()->Members()) {
            if (member == Ref(index)) return true;
        }
        return false;
    }
    UserManager& ManageHome() {
        UserNameRecord record;
        record.club = home_->m_ref;
        EXPECT_FALSE(W().Users().AddUser(record, true).IsNull());
        return *W().Users().CurrentUser();
    }
    // Club 2 plays a 4-4-2 and picks its team roles from the line-up its
    // sheet selects (players 15..28 play positions 1..14).
    void AwayPicksItsRoles() {
        Tactic& tactic = *W().Tactics().GetTactic(1);
        tactic.ref = ObjectRef(1, ObjectType::kTactic);
        const std::uint8_t positions[] = {5, 1, 7, 8, 3, 9, 11, 11, 10, 6, 15};
        for (std::size_t s = 0; s < std::size(positions); ++s) tactic.slots[s].position = positions[s];
        away_->SetTactic(ObjectRef(1, ObjectType::kTactic));
        away_->PickRoleHolders();
    }
    // A bid of the club for the player, added to the transfer list.
    TransferRecord* Bid(std::uint16_t player, const Club& buyer) {
        TransferRecord record;
        record.InitBid(Ref(player), buyer.m_ref);
        EXPECT_EQ(W().Transfers().Add(record), 1);
        return W().Transfers().FindByPlayer(Ref(player));
    }

    test::PeopleWorld world_{{}, {}};
    Club* home_ = nullptr;
    Club* away_ = nullptr;
    std::uint32_t savedRandom_ = 0;
};

// An empty club releases him first: status 1024, no contract end, off his
// club's roster; a player whose status guards against it (on loan, frozen)
// only loses his club reference.
TEST_F(PlayerLeaveTest, AnEmptyClubReleasesAPlayerUnlessHisStatusGuardsHim) {
    struct Case {
        const char* name;
        void (*prepare)(Player&);
        std::uint16_t status;
    };
    const Case cases[] = {
        {"content", [](Player&) {}, kStatusReleased},
        {"listed", [](Player& p) { p.StoreTransferStatus(kStatusListedByClub); }, kStatusReleased},
        {"on loan", [](Player& p) { p.StoreTransferStatus(kStatusOnLoan); }, kStatusOnLoan},
        {"frozen", [](Player& p) { p.StoreTransferStatus(kStatusFrozen); }, kStatusFrozen},
    };
    std::uint16_t index = 15;
    for (const Case& c : cases) {
        Player& p = P(index);
        c.prepare(p);
        p.SetContractEnd(PackedDate::Make(2008, 6, 30).ToMinutes());
        p.SetClub(ObjectRef(0, ObjectType::kClub));
        EXPECT_EQ(p.GetTransferStatus(), c.status) << c.name;
        EXPECT_FALSE(p.GetClubRef().IsClub()) << c.name;
        // The release takes him off the roster and ends his contract.
        EXPECT_EQ(OnRoster(*away_, index), c.status != kStatusReleased) << c.name;
        EXPECT_EQ(p.GetContractEnd() == 0u, c.status == kStatusReleased) << c.name;
        ++index;
    }
    // A move to another club is no release.
    Player& moved = P(20);
    home_->GetRoster()->AddMember(Ref(20));
    EXPECT_EQ(moved.GetClubRef(), home_->m_ref);
    EXPECT_EQ(moved.GetTransferStatus(), kStatusNormal);
}

// Leaving a club a human manages: the team sheet lets him go, the user's
// ledger, talks, shortlist and tactics forget him, and every bid for him is
// cancelled.
TEST_F(PlayerLeaveTest, APlayerLeavingTheUsersClubIsForgottenEverywhere) {
    UserManager& user = ManageHome();
    constexpr std::uint16_t kLeaver = 5;
    TeamSheet& sheet = *home_->GetTeamSheet();
    if (sheet.FindStarter(Ref(kLeaver)) < 0) sheet.starters[3].player = Ref(kLeaver);
    user.ledger.starSigning = Ref(kLeaver);
    ASSERT_GE(user.AddTransferTalk(Ref(kLeaver)), 0);
    user.shortlist[4] = Ref(kLeaver);
    Tactic& tactic = *user.tactics.GetTactic(0);
    if (tactic.FindStarter(Ref(kLeaver)) < 0) tactic.slots[6].player = Ref(kLeaver);
    TransferRecord* bid = Bid(kLeaver, *away_);
    ASSERT_NE(bid, nullptr);
    const std::uint32_t bidState = bid->GetState();

    home_->GetRoster()->RemoveMember(Ref(kLeaver));

    Player& leaver = P(kLeaver);
    EXPECT_FALSE(leaver.GetClubRef().IsClub());
    EXPECT_EQ(leaver.GetTransferStatus(), kStatusReleased);
    EXPECT_EQ(sheet.FindStarter(Ref(kLeaver)), -1);
    EXPECT_EQ(sheet.FindSubstitute(Ref(kLeaver)), -1);
    EXPECT_TRUE(user.ledger.starSigning.IsNull());
    EXPECT_EQ(user.FindTransferTalk(Ref(kLeaver)), -1);
    EXPECT_EQ(user.FindInShortlist(Ref(kLeaver)), -1);
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        EXPECT_EQ(user.tactics.GetTactic(n)->FindStarter(Ref(kLeaver)), -1) << n;
        EXPECT_EQ(user.tactics.GetTactic(n)->FindSubstitute(Ref(kLeaver)), -1) << n;
    }
    EXPECT_NE(bid->GetState(), bidState);
    EXPECT_EQ(bid->GetState(), 3u);
}

// At a computer club the user's lists are not touched: a player of club 2
// on the user's shortlist stays there when he leaves club 2. The club picks
// a new captain when its captain leaves; his bids are cancelled all the
// same.
TEST_F(PlayerLeaveTest, LeavingAComputerClubLeavesTheUsersListsAlone) {
    UserManager& user = ManageHome();
    AwayPicksItsRoles();
    const ObjectRef captain = away_->GetRoleHolder(0);
    ASSERT_TRUE(captain.IsPlayer());
    ASSERT_GE(user.AddToShortlist(captain), 0);
    TransferRecord* bid = Bid(captain.index, *home_);
    ASSERT_NE(bid, nullptr);
    away_->GetRoster()->RemoveMember(captain);
    EXPECT_GE(user.FindInShortlist(captain), 0);
    EXPECT_TRUE(away_->GetRoleHolder(0).IsPlayer());
    EXPECT_NE(away_->GetRoleHolder(0), captain);
    EXPECT_EQ(away_->GetTeamSheet()->FindStarter(captain), -1);
    EXPECT_EQ(bid->GetState(), 3u);
}

// While a save or load runs the club does not pick its team roles again.
GameWorld* g_world = nullptr;
ObjectRef g_leaver;
TEST_F(PlayerLeaveTest, LeavingDuringASaveKeepsTheTeamRoles) {
    AwayPicksItsRoles();
    const ObjectRef captain = away_->GetRoleHolder(0);
    ASSERT_TRUE(captain.IsPlayer());
    g_world = &W();
    g_leaver = captain;
    SaveImage& image = W().Image();
    image.Reset();
    const SaveChunkFunction leave = [](SaveImage&) -> std::int32_t {
        Player* player = g_world->Players().GetItem(g_leaver.index);
        g_world->Clubs().GetItem(player->GetClubRef().index)->GetRoster()->RemoveMember(g_leaver);
        return 0;
    };
    ASSERT_EQ(image.Register(leave, leave), 1);
    std::vector<std::uint8_t> stream;
    image.CaptureLogicalStream(stream);
    g_world = nullptr;
    EXPECT_FALSE(P(captain.index).GetClubRef().IsClub());
    EXPECT_EQ(away_->GetRoleHolder(0), captain);
    // Outside a save the roles are picked again.
    const ObjectRef defender = away_->GetRoleHolder(6);
    ASSERT_TRUE(defender.IsPlayer());
    away_->GetRoster()->RemoveMember(defender);
    EXPECT_NE(away_->GetRoleHolder(6), defender);
}

}  // namespace
}  // namespace varnok
