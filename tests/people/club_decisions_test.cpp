#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "people/club.h"
#include "people/club_attendance.h"
#include "people/club_loan_desk.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "people/playing_position.h"
#include "people/squad_groups.h"
#include "people/tactic.h"
#include "people/team_strength_memo.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/daily_pass.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr std::uint8_t kGoalkeeper = 5;
constexpr std::uint8_t kLeftBack = 1;
constexpr std::uint8_t kCentreBack = 8;
constexpr std::uint8_t kMidfield = 11;
constexpr std::uint8_t kForward = 6;

// Records the transfer statuses the club decisions ask for and stores them.
class StatusRecorder : public PlayerServices {
public:
    StatusRecorder() { SetPlayerServices(this); }
    ~StatusRecorder() override { SetPlayerServices(nullptr); }
    void ChangeTransferStatus(Player& player, std::uint16_t value) override {
        changes.push_back({player.GetRef(), value});
        player.StoreTransferStatus(value);
    }
    struct Change {
        ObjectRef player;
        std::uint16_t value;
    };
    std::vector<Change> changes;
};

// Records the loan requests of the clubs' loan searches.
class LoanRecorder : public ClubLoanDesk {
public:
    LoanRecorder() { SetClubLoanDesk(this); }
    ~LoanRecorder() override { SetClubLoanDesk(nullptr); }
    bool AddLoan(ObjectRef player, ObjectRef borrower) override {
        requests.push_back({player, borrower});
        return true;
    }
    std::vector<std::pair<ObjectRef, ObjectRef>> requests;
};

class ClubDecisions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        // Tactic 1, every club's own: a 4-4-2 of eight position groups.
        Tactic& tactic = *W().Tactics().GetTactic(1);
        const std::uint8_t positions[kTacticSlots] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3, 9,
                                                      kMidfield,   kMidfield, 10,          kForward,    15};
        tactic.ref = ObjectRef(1, ObjectType::kTactic);
        for (std::size_t s = 0; s < kTacticSlots; ++s) tactic.slots[s].position = positions[s];
        SetGlobalRandomState(12345);
    }

    GameWorld& W() { return world_.World(); }

    Club& AddClub(std::uint16_t index) {
        Club& club = test::AddTestClub(W(), index);
        club.m_tactic = ObjectRef(1, ObjectType::kTactic);
        return club;
    }

    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating, Club* club) {
        Player& p = test::AddTestPlayer(W(), index, position, rating);
        p.StoreTransferStatus(kStatusNormal);
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
};

TEST_F(ClubDecisions, TopThreeBestOfAGroupAndTeamStrength) {
    Club& club = AddClub(4);
    EXPECT_EQ(club.ClampedTeamStrength(), 1);  // no players yet
    AddPlayer(1, kLeftBack, 60, &club);
    AddPlayer(2, kCentreBack, 70, &club);
    AddPlayer(3, kMidfield, 70, &club);
    AddPlayer(4, kCentreBack, 80, &club);
    const Club::TopThree top = club.ListTopThreePlayers();
    EXPECT_EQ(top[0], ObjectRef(4, 3));
    EXPECT_EQ(top[1], ObjectRef(2, 3));  // the first of the two rated 70
    EXPECT_EQ(top[2], ObjectRef(3, 3));
    EXPECT_TRUE(club.IsTopThreePlayer(ObjectRef(3, 3)));
    EXPECT_FALSE(club.IsTopThreePlayer(ObjectRef(1, 3)));
    EXPECT_EQ(club.TeamStrength(), 70);  // (80 + 70 + 70 + 60) / 4

    // The same places by this season's average match rating (domestic and
    // European points over matches): the left-back (7.20), then the first
    // centre-back and the midfielder (6.50 each, the earlier in the squad
    // first), and never the second centre-back, who has not played.
    const auto played = [&](std::uint16_t index, std::int32_t domestic, std::int32_t european,
                            std::int32_t matches) {
        Player& p = *W().Players().GetItem(index);
        p.SetSeasonDomesticRatingSum(domestic);
        p.SetEuropeanRatingSum(european);
        p.SetDomesticAppearances(matches);
    };
    played(1, 1400, 760, 3);
    played(3, 1300, 0, 2);
    played(2, 650, 650, 2);
    const Club::TopThree byAverage = club.ListTopThreeByAverage();
    EXPECT_EQ(byAverage[0], ObjectRef(1, ObjectType::kPlayer));
    EXPECT_EQ(byAverage[1], ObjectRef(2, ObjectType::kPlayer));
    EXPECT_EQ(byAverage[2], ObjectRef(3, ObjectType::kPlayer));

    ObjectRef best[4];
    EXPECT_TRUE(club.ListBestPlayers(best, 4, ObjectRef(1, 3), kGroupDefender));
    EXPECT_EQ(best[0], ObjectRef(4, 3));
    EXPECT_EQ(best[1], ObjectRef(2, 3));
    EXPECT_EQ(best[2], ObjectRef(1, 3));
    EXPECT_TRUE(best[3].IsNull());
    EXPECT_FALSE(club.ListBestPlayers(best, 4, ObjectRef(3, 3), kGroupDefender));
    EXPECT_TRUE(club.IsInTopFifteen(ObjectRef(1, 3)));

    // The weekly cache answers until it is cleared.
    club.m_strength_override = 55;
    AddPlayer(5, kForward, 99, &club);
    EXPECT_EQ(club.TeamStrength(), 55);
}

// Under a memo each club's strength is worked out once: a squad change
// meanwhile is not seen until the memo ends; an inner memo starts afresh.
TEST_F(ClubDecisions, AStrengthMemoKeepsEachClubsFirstFigure) {
    Club& club = AddClub(4);
    Club& other = AddClub(5);
    AddPlayer(1, kCentreBack, 60, &club);
    AddPlayer(2, kMidfield, 40, &other);
    {
        const TeamStrengthMemo memo;
        EXPECT_EQ(club.TeamStrength(), 60);
        EXPECT_EQ(other.TeamStrength(), 40);
        AddPlayer(3, kForward, 80, &club);
        EXPECT_EQ(club.TeamStrength(), 60);
        {
            const TeamStrengthMemo inner;
            EXPECT_EQ(club.TeamStrength(), 70);  // (60 + 80) / 2
        }
        EXPECT_EQ(club.TeamStrength(), 60);
    }
    EXPECT_EQ(club.TeamStrength(), 70);
    EXPECT_EQ(TeamStrengthMemo::Current(), nullptr);
}

TEST_F(ClubDecisions, GroupsFollowTheFormationAndKeepEightBestPerGroup) {
    Club& club = AddClub(2);
    // Nine centre backs rated 50..90 (the lowest added last), a keeper.
    for (std::uint16_t i = 0; i < 9; ++i)
        AddPlayer(static_cast<std::uint16_t>(i + 1), kCentreBack, 90 - 5 * i, &club);
    AddPlayer(10, kGoalkeeper, 65, &club);
    Player& listed = *W().Players().GetItem(9);
    listed.StoreTransferStatus(kStatusListedByClub);
    SquadGroups groups;
    club.GroupSquadByPosition(&groups, false);
    EXPECT_EQ(groups.total, 10u);
    EXPECT_EQ(groups.listed, 1u);
    EXPECT_EQ(groups.notListed, 9u);
    // 5, 1, 8 (two slots), 3, 9, 11 (two slots), 10, 6 with 15 (two slots).
    ASSERT_EQ(groups.groupCount, 8u);
    const std::uint8_t positions[8] = {kGoalkeeper, kLeftBack, kCentreBack, 3, 9, kMidfield, 10, kForward};
    const std::uint32_t slots[8] = {1, 1, 2, 1, 1, 2, 1, 2};
    for (std::size_t g = 0; g < 8; ++g) {
        EXPECT_EQ(groups.groups[g].position, positions[g]) << g;
        EXPECT_EQ(groups.groups[g].slots, slots[g]) << g;
    }
    const SquadGroup& backs = groups.groups[2];
    EXPECT_EQ(backs.players, 8u);  // the ninth, rated 50, dropped out
    EXPECT_EQ(backs.candidates[0].player, ObjectRef(1, 3));
    EXPECT_FLOAT_EQ(backs.candidates[0].score, 90 * 1.1f);
    EXPECT_EQ(backs.candidates[7].player, ObjectRef(8, 3));

    // An equal score goes before the one already there.
    Player& twin = AddPlayer(11, kCentreBack, 55, nullptr);
    Club::AddToSquadGroups(twin, groups, false);
    EXPECT_EQ(groups.groups[2].candidates[7].player, ObjectRef(11, 3));

    // Squad status: place / slots, at most 3.
    club.UpdateSquadStatus(true);
    const std::int32_t expected[9] = {0, 0, 1, 1, 2, 2, 3, 3, 3};
    for (std::uint16_t i = 0; i < 9; ++i) {
        EXPECT_EQ(W().Players().GetItem(i + 1)->GetSquadStatus(), expected[i]) << i;
    }
    EXPECT_EQ(W().Players().GetItem(10)->GetSquadStatus(), 0);
}

TEST_F(ClubDecisions, APlayerRatedExactlyTheTeamStrengthIsNotWanted) {
    Club& buyer = AddClub(3);
    buyer.m_money = 100000000;
    buyer.m_strength_override = 70;
    Player& player = AddPlayer(1, kCentreBack, 70, nullptr);
    const std::uint32_t before = GlobalRandomState();
    EXPECT_FALSE(buyer.WantsPlayer(&player));
    EXPECT_EQ(GlobalRandomState(), before);  // refused before the draw
    buyer.m_second_kit_word = Club::HumanManaged::Set(buyer.m_second_kit_word, 1);
    EXPECT_FALSE(buyer.WantsPlayer(&player));
}

TEST_F(ClubDecisions, SurplusListingTakesTheCrowdedGroupAndNeverItsFirst) {
    StatusRecorder services;
    Club& club = AddClub(5);
    club.m_level_word = Club::Level::Set(club.m_level_word, 1);
    club.m_money = 0;  // wealth class 1 at level 1
    // 22 players: every group has someone, and the keepers' group (one
    // slot) holds the most per slot: three keepers.
    const std::uint8_t positions[] = {
        kGoalkeeper, kGoalkeeper, kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3,           9,
        kMidfield,   kMidfield,   10,          kForward,  15,          kLeftBack,   kCentreBack, 3,
        9,           kMidfield,   10,          kForward,  15,          kMidfield};
    std::uint16_t index = 1;
    for (std::uint8_t position : positions) {
        AddPlayer(index, position, 80 - index, &club);
        ++index;
    }
    SquadGroups groups;
    club.GroupSquadByPosition(&groups, false);
    ASSERT_EQ(groups.total, 22u);
    ASSERT_EQ(groups.groups[0].players, 3u);
    for (int round = 0; round < 20; ++round) {
        services.changes.clear();
        for (std::uint16_t i = 1; i <= 3; ++i) W().Players().GetItem(i)->StoreTransferStatus(kStatusNormal);
        club.ListSurplusPlayer(groups);
        ASSERT_EQ(services.changes.size(), 1u);
        EXPECT_NE(services.changes[0].player, ObjectRef(1, 3));  // never the group's best
        EXPECT_EQ(services.changes[0].value, kStatusListedByClub);
    }
    // A squad of 20 lists nobody.
    groups.total = 20;
    services.changes.clear();
    club.ListSurplusPlayer(groups);
    EXPECT_TRUE(services.changes.empty());
}

TEST_F(ClubDecisions, APoorClubOfTwentyReviewsByLoansOnly) {
    StatusRecorder services;
    LoanRecorder loans;
    Club& club = AddClub(6);
    club.m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    club.m_level_word = Club::Level::Set(club.m_level_word, 1);
    club.m_money = 0;  // wealth class 1 at level 1
    for (std::uint16_t i = 1; i <= 20; ++i) AddPlayer(i, i <= 2 ? kGoalkeeper : kCentreBack, 50, &club);
    // A second club with a spare striker (squad status 3) rated 60.
    Club& other = AddClub(7);
    Player& striker = AddPlayer(30, kForward, 60, &other);
    striker.SetSquadStatus(3);
    W().Clock().SetMinutes(PackedDate::Make(2006, 7, 3, 12, 0).ToMinutes());
    W().Clock().ComputeSeasonDates();
    club.m_next_review_time = 0;
    club.ReviewSquad();
    EXPECT_TRUE(services.changes.empty());      // nobody listed
    EXPECT_EQ(W().Transfers().CountUsed(), 0);  // no transfer bid
    EXPECT_GT(club.m_next_review_time, CurrentGameMinutes());
    for (const auto& [player, borrower] : loans.requests) EXPECT_EQ(borrower, club.m_ref);
}

TEST_F(ClubDecisions, BidsSearchTheRangeInEitherOrder) {
    Club& buyer = AddClub(8);
    buyer.m_money = 50000000;
    // A squad of strength 74 that players will talk to.
    for (std::uint16_t i = 1; i <= 11; ++i) AddPlayer(i, kMidfield, 74, &buyer);
    // Free agents (no club) of the buyer's position, rated 65, 75 and 85.
    for (std::uint16_t i = 0; i < 3; ++i) {
        Player& p = AddPlayer(static_cast<std::uint16_t>(20 + i), kCentreBack, 65 + 10 * i, nullptr);
        p.StoreTransferStatus(kStatusReleased);
    }
    SquadGroup backs;
    backs.position = kCentreBack;
    // Seeds whose draws keep the one candidate in range.
    bool bid = false;
    for (std::uint32_t seed = 1; seed < 20 && !bid; ++seed) {
        SetGlobalRandomState(seed);
        buyer.m_watch_list.fill(ObjectRef());
        buyer.BidForPlayer(backs, 80, 70);
        if (const TransferRecord* record = W().Transfers().FindByBuyer(buyer.m_ref)) {
            EXPECT_EQ(record->GetPlayer(), ObjectRef(21, 3));  // the one rated 75
            EXPECT_TRUE(buyer.IsRememberedTarget(ObjectRef(21, 3)));
            bid = true;
        }
    }
    EXPECT_TRUE(bid);
    // With a bid in the list the club makes no second one.
    const std::int32_t used = W().Transfers().CountUsed();
    buyer.BidForPlayer(backs, 60, 90);
    EXPECT_EQ(W().Transfers().CountUsed(), used);
}

// Loans in are counted by the loan table; the club's eight loan places.
class LoansIn : public ClubLoanDesk {
public:
    LoansIn() { SetClubLoanDesk(this); }
    ~LoansIn() override { SetClubLoanDesk(nullptr); }
    std::int32_t CountLoansIn(ObjectRef, bool fromLeagueOne) const override {
        return fromLeagueOne ? fromTop : all;
    }
    std::int32_t fromTop = 0;
    std::int32_t all = 0;
};

TEST_F(ClubDecisions, LoanRoomByLimitAndPlaces) {
    LoansIn desk;
    Club& borrower = AddClub(3);
    Club& lender = AddClub(4);
    borrower.m_league = lender.m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    Player& player = AddPlayer(1, kForward, 70, &lender);
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 1);
    desk.fromTop = 2;  // two from league 1 clubs: the limit between league 1 clubs
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 254);
    lender.m_league = ObjectRef(2, ObjectType::kLeagueDefinition);
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 1);  // the limit of 5 counts all loans
    desk.all = 5;
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 254);
    desk.all = 0;
    for (std::uint16_t i = 0; i < Club::kLoanSlots; ++i) borrower.m_loan_list[i] = ObjectRef(100 + i, 3);
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 253);
    borrower.m_loan_list[5] = player.GetRef();
    EXPECT_EQ(borrower.CanTakeLoan(player.GetRef()), 1);
}

TEST_F(ClubDecisions, BidsTheSellerCannotTakeNow) {
    Club& seller = AddClub(3);
    Club& buyer = AddClub(4);
    Player& player = AddPlayer(1, kForward, 70, &seller);
    TransferRecord bid;
    bid.InitBid(player.GetRef(), buyer.m_ref);
    player.SetLoanMarker(1);
    EXPECT_EQ(seller.EvaluateTransferBid(bid), 11);  // held by a loan
    player.SetLoanMarker(0);
    bid.SetSeller(buyer.m_ref);
    EXPECT_EQ(seller.EvaluateTransferBid(bid), 11);  // not his club
    bid.SetSeller(seller.m_ref);
    player.SetSettlingMonths(4);
    EXPECT_EQ(seller.EvaluateTransferBid(bid), 10);  // still settling in
    player.SetSettlingMonths(3);
    EXPECT_LT(seller.EvaluateTransferBid(bid), 10);
}

// --- Attendance --------------------------------------------------------------

AttendanceSide Side(std::uint16_t index, std::uint32_t fans, std::int32_t level, std::int32_t position) {
    AttendanceSide side;
    side.ref = ObjectRef(index, ObjectType::kClub);
    side.scaledFans = fans;
    side.level = level;
    side.positionPercent = position;
    return side;
}

TEST(ClubAttendance, FiguresOfTheMatchKinds) {
    struct Case {
        const char* name;
        AttendanceSide t, v;
        TicketSettings tickets;
        std::int32_t kind;
        float factor;
        std::uint32_t capacity;
        std::uint32_t home, away, allocation;
        bool homeSoldOut;
    };
    AttendanceSide leagueHome = Side(1, 20000, 1, 50);
    leagueHome.crowdCapacity = 5000;
    AttendanceSide rivalsHome = leagueHome;
    rivalsHome.rivals[2] = ObjectRef(2, ObjectType::kClub);
    AttendanceSide humanHome = leagueHome;
    humanHome.humanManaged = humanHome.humanManager = true;
    const Case cases[] = {
        // H = 20000 - 5000, A = 20 % of 10000; home row 35-50 (-25 %, -15 %),
        // away row up to 15 (+10 %, +10 %); the crowd share is not added back.
        {"league", leagueHome, Side(2, 10000, 1, 10), {}, 0, 1.0f, 30000, 12375, 1870, 3000, false},
        {"rivals", rivalsHome, Side(2, 10000, 1, 10), {}, 0, 1.0f, 30000, 18562, 2805, 3000, false},
        {"human at level 3 with no percentage",
         humanHome,
         Side(2, 10000, 1, 10),
         {},
         0,
         1.0f,
         30000,
         12375,
         1870,
         3000,
         false},
        // Cup at home against a club two levels lower down (x = -2): H
        // lowered by 15 %, A doubled, then the factor 1.5.
        {"cup", Side(1, 10000, 1, 10), Side(2, 8000, 3, 10), {}, 1, 1.5f, 50000, 15427, 5808, 10000, false},
        // The home figure above the room: the room (80 % of 10000).
        {"sold out", Side(1, 100000, 1, 10), Side(2, 1000, 1, 10), {}, 1, 1.0f, 10000, 8000, 242, 2000, true},
        {"unknown kind", Side(1, 100000, 1, 10), Side(2, 1000, 1, 10), {}, 6, 1.0f, 10000, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const AttendanceFigures f =
            ComputeAttendanceFigures(c.t, c.v, c.tickets, c.kind, c.factor, c.capacity, false);
        EXPECT_EQ(f.home, c.home) << c.name;
        EXPECT_EQ(f.away, c.away) << c.name;
        EXPECT_EQ(f.awayAllocation, c.allocation) << c.name;
        EXPECT_EQ(f.homeSoldOut, c.homeSoldOut) << c.name;
        EXPECT_EQ(f.Total(), c.home + c.away) << c.name;
    }
}

// Ticket level 4 with a percentage above 7 lowers the home figure: (75 - 10p)
// per mille is worked out signed, not wrapped as an unsigned number.
TEST(ClubAttendance, TicketLevelFourAboveSevenPerCentLowersTheHomeFigure) {
    TicketSettings tickets;
    tickets.level = 4;
    tickets.percent = 10;
    const AttendanceFigures f = ComputeAttendanceFigures(Side(1, 10000, 1, 50), Side(2, 10000, 1, 50),
                                                         tickets, 1, 1.0f, 50000, false);
    // H 10000 - 250, A 2000 + 150; both rows 35-50: H -25 % then -15 %, A
    // -15 % then -25 %.
    EXPECT_EQ(f.home, 6217u);
    EXPECT_EQ(f.away, 1371u);
}

TEST(ClubAttendance, LevelFeesAndLevelsOutsideTheTable) {
    const std::pair<std::int32_t, std::int32_t> fees[] = {{1, 25}, {2, 20}, {3, 15}, {4, 10},
                                                          {0, 10}, {5, 10}, {7, 10}, {-1, 10}};
    for (auto [level, fee] : fees) EXPECT_EQ(LevelFee(level), fee) << level;
}

// --- Manager appointments ------------------------------------------------------

class ClubAppointments : public ClubDecisions {
protected:
    void SetUp() override {
        ClubDecisions::SetUp();
        ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
    }
    Manager& AddManager(std::uint16_t index, std::int32_t ability, std::uint16_t country) {
        EXPECT_EQ(W().Managers().CreateAt(index), index);
        Manager& m = *W().Managers().GetItem(index);
        m.SetRef(ObjectRef(index, ObjectType::kComputerManager));
        m.SetAbility(ability);
        m.SetCountryRef(ObjectRef(country, ObjectType::kCountry));
        m.SetActive(1);
        return m;
    }
};

TEST_F(ClubAppointments, ContractYearsByReputationGap) {
    Club& club = AddClub(3);
    club.m_strength_override = 55;
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {105, 5}, {101, 5}, {100, 4}, {71, 4}, {70, 3}, {60, 3}, {40, 3}, {39, 2}, {10, 2}, {9, 1}, {-5, 1}};
    for (auto [reputation, years] : cases)
        EXPECT_EQ(club.ManagerContractYears(reputation), years) << reputation;
}

TEST_F(ClubAppointments, NearStrengthTakesTheLastCompatriotInTheBand) {
    Club& club = AddClub(3);
    club.m_strength_override = 60;
    club.m_country = ObjectRef(7, ObjectType::kCountry);
    AddManager(1, 55, 7);
    AddManager(2, 65, 7);
    const ObjectRef low(1, ObjectType::kComputerManager), high(2, ObjectType::kComputerManager);
    EXPECT_EQ(club.PickCandidateNearStrength({low, high}), high);
    // The other way round the second is not above the first taken.
    EXPECT_EQ(club.PickCandidateNearStrength({high, low}), high);
    // Out of the band (above s + 10 or at s - 10): nobody near, the closest.
    AddManager(3, 71, 7);
    AddManager(4, 50, 7);
    const ObjectRef above(3, ObjectType::kComputerManager), below(4, ObjectType::kComputerManager);
    EXPECT_TRUE(club.PickCandidateNearStrength({above, below}).IsNull());
    EXPECT_EQ(club.PickClosestCandidate({above, below}), below);  // 10 from 60 against 11
    EXPECT_TRUE(club.PickClosestCandidate({ObjectRef(), ObjectRef()}).IsNull());
}

TEST_F(ClubAppointments, AClubWithoutAManagerAppointsOneAfterAWeek) {
    Club& club = AddClub(3);
    club.m_strength_override = 60;
    club.m_country = ObjectRef(7, ObjectType::kCountry);
    AddManager(1, 58, 7);
    Manager& former = AddManager(2, 61, 7);
    ClubRoster& roster = *club.GetRoster();
    W().Clock().SetMinutes(2000000);
    roster.AddMember(former.GetRef());
    roster.RemoveMember(former.GetRef());  // left now; he is the first former manager
    W().Clock().SetMinutes(2000000 + 10080);
    club.FindNewManager();
    EXPECT_TRUE(roster.GetManager().IsNull());  // seven days are not enough
    W().Clock().SetMinutes(2000000 + 10081);
    club.FindNewManager();
    EXPECT_EQ(roster.GetManager(), ObjectRef(1, ObjectType::kComputerManager));  // the former one is excluded
    EXPECT_EQ(W().Managers().GetItem(1)->GetClubRef(), club.m_ref);
    // The new manager is nobody's candidate any more.
    std::vector<ObjectRef> candidates;
    club.ListManagerCandidates(candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0], ObjectRef(2, ObjectType::kComputerManager));
}

// A jobless manager another club is waiting on is nobody else's candidate;
// the others are listed in table order, whichever clubs wait on whom.
TEST_F(ClubAppointments, AManagerAnotherClubWaitsOnIsNoCandidate) {
    Club& club = AddClub(3);
    Club& waiting = AddClub(4);
    Club& alsoWaiting = AddClub(5);
    for (std::uint16_t i = 1; i <= 4; ++i) AddManager(i, 60, 7);
    const auto manager = [](std::uint16_t i) { return ObjectRef(i, ObjectType::kComputerManager); };
    struct Case {
        const char* name;
        ObjectRef first, second;
        std::vector<ObjectRef> listed;
    } cases[] = {
        {"nobody_waited_on", {}, {}, {manager(1), manager(2), manager(3), manager(4)}},
        {"one_waited_on", manager(2), {}, {manager(1), manager(3), manager(4)}},
        {"first_and_last_waited_on", manager(4), manager(1), {manager(2), manager(3)}},
        {"a_user_waited_on",
         ObjectRef(1, ObjectType::kUserManager),
         {},
         {manager(1), manager(2), manager(3), manager(4)}},
    };
    std::vector<ObjectRef> candidates;
    for (const Case& c : cases) {
        waiting.m_pending_manager = c.first;
        alsoWaiting.m_pending_manager = c.second;
        EXPECT_EQ(club.ListManagerCandidates(candidates), static_cast<std::int32_t>(c.listed.size()))
            << c.name;
        EXPECT_EQ(candidates, c.listed) << c.name;
    }
}

TEST(DailyPassClubs, TheClubsRunAtTheirPlaceOnEveryStep) {
    const DailyPassList pass = DailyPassList::Standard();
    bool found = false;
    for (std::size_t i = 0; i < pass.Count(); ++i) {
        const DailyUpdate& entry = pass.At(i);
        if (entry.slot != DailySlot::kClubs) continue;
        found = true;
        EXPECT_FALSE(entry.newDayOnly);
        EXPECT_FALSE(entry.resultIgnored);
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace varnok
