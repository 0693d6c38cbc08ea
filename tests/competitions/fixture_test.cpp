#include "competitions/fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "competitions/competition_system.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "tests/competitions/fixture_world.h"
#include "world/club_table.h"
#include "world/stadium.h"

namespace varnok::test {
namespace {

class FixtureTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        league_ = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition));
        matchDay_ = Day(league_, PackedDate::Make(2002, 8, 10));
    }
    // A fixture of the competition between two clubs on the match day.
    Fixture* Make(Competition* c, const DayEntry* day, std::uint16_t home, std::uint16_t away,
                  std::uint32_t leg = 0) {
        Fixture* f = Fixtures().AddFixture(ObjectRef(), day, c, ClubRef(home), ClubRef(away), leg);
        EXPECT_NE(f, nullptr);
        return f;
    }

    Competition* league_ = nullptr;
    const DayEntry* matchDay_ = nullptr;
};

// Checksum literal: id 1 + home 3 + minute 13 + hour 19 + gate 2 + away 4 +
// leg 1 + competition 1, the report empty.
TEST_F(FixtureTest, PackedFieldsKeepTheirWidthsAndAResetLeavesGateCategory2) {
    Fixture f;
    EXPECT_EQ(f.GateCategory(), 2u);
    f.SetId(8191);
    f.SetHomeId(2047);
    f.SetAwayId(2048);
    EXPECT_EQ(f.Id(), 8191u);
    EXPECT_EQ(f.HomeId(), 2047u);
    EXPECT_EQ(f.AwayId(), 0u);
    // A kick-off of 19:45 is kept (and compared) as 19:13.
    f.SetKickOffHour(19);
    f.SetKickOffMinute(45);
    EXPECT_EQ(f.KickOffMinute(), 13u);
    f.Reset();
    EXPECT_EQ(f.Id(), 0u);
    EXPECT_EQ(f.GateCategory(), 2u);
    f.SetId(1);
    f.SetHomeId(3);
    f.SetAwayId(4);
    f.SetKickOffHour(19);
    f.SetKickOffMinute(45);
    f.SetLeg(1);
    f.SetCompetitionIndex(1);
    EXPECT_EQ(f.Checksum(), 44u);
    EXPECT_FALSE(f.IsPlayed());
    // Opponents by index; the away club only for a club reference.
    EXPECT_TRUE(f.HasClub(ObjectRef(3, ObjectType::kChairman)));
    EXPECT_EQ(f.GetOpponent(ClubRef(3)), ClubRef(4));
    EXPECT_EQ(f.GetOpponent(ObjectRef(3, ObjectType::kChairman)), ClubRef(3));
    EXPECT_EQ(f.GetOpponent(ClubRef(4)), ClubRef(3));
    EXPECT_EQ(f.GetOpponent(ClubRef(5)), ObjectRef());
}

TEST_F(FixtureTest, KitChoiceTakesTheFirstPairThatDoesNotClash) {
    struct Case {
        const char* name;
        std::int32_t home[4];  // main, main second, change, change second
        std::int32_t away[4];
        std::int32_t homeColour, awayColour, homeSecond, awaySecond;
    } cases[] = {
        // Row 0 has no 35: both wear their main kits.
        {"white_against_35", {0, 1, 2, 3}, {35, 36, 20, 21}, 0, 35, 1, 36},
        // Row 35 lists 0: the away side changes (35 against 10 is clear).
        {"35_against_white", {35, 36, 20, 21}, {0, 1, 10, 11}, 35, 10, 36, 11},
        // 4 clashes with 5 and 13; home changes to 10 against 13: clear.
        {"home_changes", {4, 40, 10, 41}, {5, 42, 13, 43}, 10, 13, 41, 43},
        // 10 and 15 against 20 and 21: all four clash; black, change seconds.
        {"all_clash", {10, 1, 15, 2}, {20, 3, 21, 4}, 9, 9, 2, 4},
        // An away colour 32 never clashes; a home 32 clashes with 3.
        {"away_32", {3, 1, 2, 5}, {32, 6, 3, 7}, 3, 32, 1, 6},
        {"home_32", {32, 1, 10, 5}, {3, 6, 3, 7}, 10, 3, 5, 6},
        // Ids of 56 and above lie outside the table: they never clash.
        {"ids_56_and_up", {60, 1, 2, 3}, {60, 4, 5, 6}, 60, 60, 1, 4},
        {"id_63_home", {63, 1, 2, 3}, {0, 4, 5, 6}, 63, 0, 1, 4},
    };
    Fixture* f = Make(league_, matchDay_, 1, 2);
    ASSERT_NE(f, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetKits(1, c.home[0], c.home[1], c.home[2], c.home[3]);
        SetKits(2, c.away[0], c.away[1], c.away[2], c.away[3]);
        EXPECT_EQ(f->HomeKitColour(), c.homeColour);
        EXPECT_EQ(f->AwayKitColour(), c.awayColour);
        EXPECT_EQ(f->HomeSecondKitColour(), c.homeSecond);
        EXPECT_EQ(f->AwaySecondKitColour(), c.awaySecond);
    }
    EXPECT_EQ(f->KitColour(2), 9);
    EXPECT_EQ(f->SecondKitColour(-1), 9);
    // A club missing from the clubs table wears black.
    Fixture* lost = Make(league_, matchDay_, 3, kClubCount + 1);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->HomeKitColour(), 9);
    EXPECT_EQ(lost->AwaySecondKitColour(), 9);
}

TEST_F(FixtureTest, VenuesOfFinalsPlayOffsAndOrdinaryMatches) {
    Competition* euroFinal =
        AddCompetition(2, ObjectRef(31, ObjectType::kCupDefinition), Competition::kRoundFinal, 1);
    Competition* final29 =
        AddCompetition(3, ObjectRef(40, ObjectType::kCupDefinition), Competition::kRoundFinal, 1);
    Competition* final45 =
        AddCompetition(4, ObjectRef(33, ObjectType::kCupDefinition), Competition::kRoundFinal, 1);
    Competition* final50 =
        AddCompetition(5, ObjectRef(44, ObjectType::kCupDefinition), Competition::kRoundFinal, 1);
    Competition* playOff29 = AddCompetition(6, ObjectRef(40, ObjectType::kCupDefinition), 4, 1);
    struct Case {
        const char* name;
        Competition* competition;
        std::uint16_t home, away;
        std::uint16_t venue;
    } cases[] = {
        {"league_home_ground", league_, 7, 8, 7},
        // 10 and 364 leave 145, 283, 192; generator seeded 10: first output
        // 168070, 168070 mod 3 = 1.
        {"european_final_drawn", euroFinal, 10, 364, 283},
        // Seeded 364: first output 6117748, mod 4 (145, 10, 283, 192) = 0.
        {"european_final_other_way", euroFinal, 364, 7, 145},
        {"country_29_neutral", final29, 7, 8, 10},
        {"country_29_venue_plays", final29, 10, 8, 12},
        {"country_29_both_play", final29, 12, 10, 2},
        {"country_45_venue_plays_anyway", final45, 245, 8, 245},
        {"country_without_table", final50, 7, 8, 7},
        {"play_off_of_country_29", playOff29, 7, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DayEntry* day =
            Day(c.competition, PackedDate::Make(2002, 3, 2 + static_cast<std::uint32_t>(&c - cases)));
        Fixture* f = Make(c.competition, day, c.home, c.away);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetVenueClub(), ClubRef(c.venue));
        EXPECT_EQ(f->GetVenue(), ObjectRef(static_cast<std::uint16_t>(500 + c.venue), ObjectType::kStadium));
        // The same fixture always gives the same ground.
        EXPECT_EQ(f->GetVenueClub(), ClubRef(c.venue));
    }
    // A named ground whose club does not exist: the home club's own.
    world_.Clubs().DeleteAt(10);
    Fixture* f = Make(final29, Day(final29, PackedDate::Make(2002, 4, 6)), 7, 8);
    EXPECT_EQ(f->GetVenueClub(), ClubRef(7));
    // Without a home club there is no venue.
    world_.Clubs().DeleteAt(7);
    EXPECT_EQ(f->GetVenue(), ObjectRef());
    EXPECT_EQ(f->GetVenueStadium(), nullptr);
}

// Without a test estimate the home club works the crowd out itself. Two
// clubs of 100,000 supporters at a ground of 1,000 seats sell it out: a
// league match fills the seats its figures leave (500 home, 100 away) plus
// the fixed gate (40 % of the seats, 400), a friendly fills 800 home and
// 200 away seats; either way the ground holds exactly 1,000.
TEST_F(FixtureTest, ASoldOutMatchFillsItsGroundFromTheClubsOwnFigures) {
    ASSERT_EQ(world_.Stadiums().Create("Stadiums", 4), 0);
    ASSERT_EQ(world_.Stadiums().AddAt(1), 1);
    Stadium& ground = *world_.Stadiums().GetItem(1);
    ground.ref = ObjectRef(1, ObjectType::kStadium);
    ground.capacity = 1000;
    for (std::uint16_t id : {300, 301}) {
        Club& club = *world_.Clubs().GetItem(id);
        club.m_stadium = ObjectRef(1, ObjectType::kStadium);
        club.m_supporters = 100000;
        club.SetLevel(1);
        EXPECT_EQ(club.m_crowd_capacity, 400u);
    }
    Fixture* league = Make(league_, matchDay_, 300, 301);
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(league->ComputeAttendance(), 1000);
    Fixture* friendly = Make(league_, matchDay_, 300, 301);
    ASSERT_NE(friendly, nullptr);
    friendly->SetFriendly(true);
    EXPECT_EQ(friendly->ComputeAttendance(), 1000);
    EXPECT_EQ(friendly->AttendanceMatchKind(), kMatchKindFriendly);
    world_.Stadiums().Clear();
}

// The ledger of a user who manages one club.
class OneUserFinances : public FinanceWorld {
public:
    explicit OneUserFinances(FinanceLedger& ledger) : ledger_(ledger) { previous_ = SetFinanceWorld(this); }
    ~OneUserFinances() override { SetFinanceWorld(previous_); }
    FinanceLedger* FindUserLedger(ObjectRef club) const override {
        return club.IsClub() && club.Equals(ledger_.club) ? &ledger_ : nullptr;
    }

private:
    FinanceLedger& ledger_;
    FinanceWorld* previous_ = nullptr;
};

// A human-managed club books its gate after a played match: at home the
// home crowd at its level's fee (level 1: 25 a head) as gate receipts, and a
// quarter of it to the ground's owner (an expense); away the away crowd.
// The sold-out league match of the test above: 500 home seats sold plus the
// fixed gate of 400, which pays nothing, and 100 away.
TEST_F(FixtureTest, AHumanManagedClubBooksItsGateAndTheGroundsShare) {
    ASSERT_EQ(world_.Stadiums().Create("Stadiums", 4), 0);
    ASSERT_EQ(world_.Stadiums().AddAt(1), 1);
    Stadium& ground = *world_.Stadiums().GetItem(1);
    ground.ref = ObjectRef(1, ObjectType::kStadium);
    ground.capacity = 1000;
    for (std::uint16_t id : {300, 301}) {
        Club& club = *world_.Clubs().GetItem(id);
        club.m_ref = ClubRef(id);
        club.m_stadium = ObjectRef(1, ObjectType::kStadium);
        club.m_supporters = 100000;
        club.SetLevel(1);
    }
    ASSERT_TRUE(league_->Table().AddClub(ClubRef(300)) && league_->Table().AddClub(ClubRef(301)));
    const std::int32_t gate = FinanceLedger::BucketOfCategory(22);
    const std::int32_t share = FinanceLedger::BucketOfCategory(32);
    ScriptedQuickMatch match;

    for (const bool home : {true, false}) {
        SCOPED_TRACE(home ? "at home" : "away");
        const std::uint16_t user = home ? 300 : 301;
        Club& club = *world_.Clubs().GetItem(user);
        club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
        FinanceLedger ledger;
        ledger.club = ClubRef(user);
        ledger.priceLevels[0] = 3;  // the normal price
        OneUserFinances finances(ledger);
        Fixture* f = Make(league_, matchDay_, 300, 301);
        ASSERT_EQ(f->Play(), 1);
        EXPECT_EQ(f->Attendance(), 1000u);
        EXPECT_EQ(ledger.buckets[FinanceLedger::kThisMonth][gate], home ? 12500 : 2500);
        EXPECT_EQ(ledger.buckets[FinanceLedger::kThisMonth][share], home ? 3125 : 0);
        club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 0);
    }
    world_.Stadiums().Clear();
}

// The attendance marks the match played: within 1 .. 131,071 once computed.
TEST_F(FixtureTest, ComputedAttendanceStaysWithinOneAndTheFieldWidth) {
    static AttendanceQuery seen;
    static std::int32_t answer = 0;
    FixtureHooks hooks;
    hooks.estimateAttendance = [](Club&, const AttendanceQuery& q) {
        seen = q;
        return answer;
    };
    hooks.fixedGate = [](const Club&) { return 500; };
    HooksScope scope(hooks);
    struct Case {
        const char* name;
        std::int32_t estimate;
        bool friendly;
        std::int32_t stored;
        std::int32_t kind;
    } cases[] = {
        {"estimate_plus_fixed_gate", 20000, false, 20500, kMatchKindLeague},
        {"estimate_of_0_still_played", -500, false, 1, kMatchKindLeague},
        {"estimate_past_17_bits", 200000, false, 131071, kMatchKindLeague},
        {"friendly_no_fixed_gate", 300, true, 300, kMatchKindFriendly},
        {"friendly_of_0", 0, true, 1, kMatchKindFriendly},
    };
    std::uint16_t club = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.estimate;
        Fixture* f = Make(league_, matchDay_, club, static_cast<std::uint16_t>(club + 1));
        club = static_cast<std::uint16_t>(club + 2);
        ASSERT_NE(f, nullptr);
        f->SetFriendly(c.friendly);
        EXPECT_EQ(f->ComputeAttendance(), c.stored);
        EXPECT_EQ(f->Attendance(), static_cast<std::uint32_t>(c.stored));
        EXPECT_TRUE(f->IsPlayed());
        EXPECT_EQ(seen.matchKind, c.kind);
        EXPECT_EQ(seen.gateCategory, 2u);
        EXPECT_EQ(seen.opponent, f->AwayRef());
    }
    // A cup match of a type-38 definition is kind 1; the venue's index goes along.
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 1);
    answer = 100;
    Fixture* f = Make(cup, Day(cup, PackedDate::Make(2002, 9, 7)), 50, 51);
    EXPECT_EQ(f->ComputeAttendance(), 100);
    EXPECT_EQ(seen.matchKind, kMatchKindCup);
    // Without a club: 0 and nothing stored.
    Fixture orphan;
    EXPECT_EQ(orphan.ComputeAttendance(), 0);
    EXPECT_FALSE(orphan.IsPlayed());
}

TEST_F(FixtureTest, WinnerOfSingleMatches) {
    SetRule(league_, &Competition::PenaltiesField::Set, 1);
    struct Case {
        const char* name;
        ScriptedQuickMatch::Score score;
        bool penaltiesAllowed;
        ObjectRef winner;
    } cases[] = {
        {"home_win", {2, 1}, true, ClubRef(1)},
        {"away_win", {1, 2}, true, ClubRef(2)},
        {"draw", {1, 1}, true, ObjectRef()},
        {"shootout_home", {1, 1, 4, 3}, true, ClubRef(1)},
        {"shootout_level_goes_away", {1, 1, 3, 3}, true, ClubRef(2)},
        {"shootout_without_penalties_rule", {1, 1, 4, 3}, false, ObjectRef()},
    };
    SetRule(league_, &Competition::ReplayAllowedField::Set, 0);
    Fixture* f = Make(league_, matchDay_, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRule(league_, &Competition::PenaltiesField::Set, c.penaltiesAllowed ? 1 : 0);
        f->Report().Clear();
        ScriptedQuickMatch::Write(*f, c.score);
        EXPECT_EQ(f->GetWinner(), c.winner);
    }
    // A replayed tie is settled on the day: its shoot-out decides without a
    // penalties rule.
    SetRule(league_, &Competition::PenaltiesField::Set, 0);
    SetRule(league_, &Competition::ReplayAllowedField::Set, 1);
    f->Report().Clear();
    ScriptedQuickMatch::Write(*f, {1, 1, 4, 3});
    EXPECT_EQ(f->GetWinner(), ClubRef(1));
}

TEST_F(FixtureTest, TwoLeggedTiesAggregateAwayGoalsAndShootouts) {
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 2);
    SetRule(cup, &Competition::ExtraTimeField::Set, 1);
    SetRule(cup, &Competition::PenaltiesField::Set, 1);
    Fixture* first = Make(cup, Day(cup, PackedDate::Make(2002, 9, 7)), 1, 2, 0);
    Fixture* second = Make(cup, Day(cup, PackedDate::Make(2002, 9, 21)), 2, 1, 1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(second->IsMultiLegTie());
    EXPECT_EQ(second->FindOtherLeg(), first);
    EXPECT_EQ(first->FindOtherLeg(), nullptr);
    struct Case {
        const char* name;
        ScriptedQuickMatch::Score firstLeg, secondLeg;
        ObjectRef winner;
    } cases[] = {
        // 1-0 each: aggregate and away goals level, the second leg's home club wins.
        {"each_home_side_1_0", {1, 0}, {1, 0}, ClubRef(2)},
        {"shootout_decides", {1, 0}, {1, 0, 3, 4}, ClubRef(1)},
        {"shootout_level_goes_away", {1, 0}, {1, 0, 3, 3}, ClubRef(1)},
        // 2-1 then 1-0: 2-2, club 2 scored 1 away, club 1 none.
        {"away_goals", {2, 1}, {1, 0}, ClubRef(2)},
        {"away_goals_for_visitors", {1, 0}, {2, 1}, ClubRef(1)},
        {"aggregate", {3, 0}, {2, 0}, ClubRef(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->Report().Clear();
        second->Report().Clear();
        ScriptedQuickMatch::Write(*first, c.firstLeg);
        ScriptedQuickMatch::Write(*second, c.secondLeg);
        EXPECT_EQ(second->GetWinner(), c.winner);
    }
    // First leg 2-1 for the club now away, 1-0 now: 2-2, and away goals
    // decide before extra time when the rule is 1, after it when 2. A tie
    // the rule decides needs no shoot-out, and a shoot-out played anyway
    // does not overrule the rule's away goals; after extra time rule 1's
    // away goals no longer count.
    first->Report().Clear();
    ScriptedQuickMatch::Write(*first, {2, 1});
    struct Rule {
        std::uint32_t awayGoals;
        bool extraTime, penalties, penaltiesAfterExtraTime;
        ObjectRef winnerOnShootout;
    } rules[] = {{0, true, true, true, ClubRef(1)},
                 {1, false, false, true, ClubRef(2)},
                 {2, true, false, false, ClubRef(2)}};
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.awayGoals);
        SetRule(cup, &Competition::AwayGoalsField::Set, r.awayGoals);
        EXPECT_EQ(second->NeedsExtraTime(1, 0), r.extraTime);
        EXPECT_EQ(second->NeedsPenalties(1, 0), r.penalties);
        EXPECT_EQ(second->NeedsPenalties(1, 0, true), r.penaltiesAfterExtraTime);
        // Club 1, away, wins the shoot-out 4-3.
        second->Report().Clear();
        ScriptedQuickMatch::Write(*second, {1, 0, 3, 4});
        EXPECT_EQ(second->GetWinner(), r.winnerOnShootout);
    }
    second->Report().Clear();
    SetRule(cup, &Competition::AwayGoalsField::Set, 0);
    EXPECT_FALSE(second->NeedsExtraTime(2, 0));  // aggregate 3-2
    EXPECT_FALSE(first->NeedsExtraTime(1, 1));   // a first leg never goes to extra time
    SetRule(cup, &Competition::ReplayAllowedField::Set, 1);
    EXPECT_FALSE(second->NeedsReplay(1, 1));  // never for a tie
}

// Where the two clubs also meet the same way round as the second leg (a
// league's return meeting made a tie, listed first), the tie's first leg is
// the one at the second leg's away club, whatever the order of their ids.
TEST_F(FixtureTest, ASecondLegPrefersTheFirstLegPlayedAtItsVisitorsGround) {
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 2);
    Fixture* sameWayRound = Make(cup, Day(cup, PackedDate::Make(2002, 8, 3)), 2, 1, 0);
    Fixture* firstLeg = Make(cup, Day(cup, PackedDate::Make(2002, 8, 10)), 1, 2, 0);
    Fixture* secondLeg = Make(cup, Day(cup, PackedDate::Make(2002, 8, 24)), 2, 1, 1);
    ASSERT_TRUE(sameWayRound && firstLeg && secondLeg);
    ASSERT_LT(sameWayRound->Id(), firstLeg->Id());
    EXPECT_EQ(secondLeg->FindOtherLeg(), firstLeg);
}

// A club that goes through the rounds of a two-legged cup has a first leg in
// each: a second leg's first leg is its own tie's (the same two clubs), not
// the club's earliest first leg in the cup, nor a later meeting.
TEST_F(FixtureTest, ASecondLegFindsItsOwnTiesFirstLegAmongTheClubsOtherRounds) {
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 2);
    SetRule(cup, &Competition::AwayGoalsField::Set, 1);
    Fixture* firstRoundFirst = Make(cup, Day(cup, PackedDate::Make(2002, 8, 10)), 3, 2, 0);
    Fixture* firstRoundSecond = Make(cup, Day(cup, PackedDate::Make(2002, 8, 24)), 2, 3, 1);
    Fixture* secondRoundFirst = Make(cup, Day(cup, PackedDate::Make(2002, 9, 7)), 1, 2, 0);
    Fixture* secondRoundSecond = Make(cup, Day(cup, PackedDate::Make(2002, 9, 21)), 2, 1, 1);
    Fixture* laterMeeting = Make(cup, Day(cup, PackedDate::Make(2002, 10, 5)), 2, 1, 0);
    ASSERT_TRUE(firstRoundFirst && firstRoundSecond && secondRoundFirst && secondRoundSecond && laterMeeting);
    EXPECT_EQ(firstRoundSecond->FindOtherLeg(), firstRoundFirst);
    EXPECT_EQ(secondRoundSecond->FindOtherLeg(), secondRoundFirst);

    // Club 3 won the first round's first leg 3-0; the second round is 2-1 for
    // club 1 at home, then 1-0 for club 2: 2-2, and club 2's away goal wins.
    ScriptedQuickMatch::Write(*firstRoundFirst, {3, 0});
    ScriptedQuickMatch::Write(*firstRoundSecond, {4, 0});
    ScriptedQuickMatch::Write(*secondRoundFirst, {2, 1});
    ScriptedQuickMatch::Write(*secondRoundSecond, {1, 0});
    EXPECT_EQ(firstRoundSecond->GetWinner(), ClubRef(2));
    EXPECT_EQ(secondRoundSecond->GetWinner(), ClubRef(2));
    EXPECT_FALSE(secondRoundSecond->NeedsExtraTime(1, 0));
    // 0-0 in the second leg: 1-2 on aggregate, club 1 through.
    secondRoundSecond->Report().Clear();
    ScriptedQuickMatch::Write(*secondRoundSecond, {0, 0});
    EXPECT_EQ(secondRoundSecond->GetWinner(), ClubRef(1));
}

TEST_F(FixtureTest, SingleMatchRulesAndMissingCompetitions) {
    Competition* cup = AddCompetition(2, ObjectRef(40, ObjectType::kCupDefinition), 5, 1);
    Fixture* f = Make(cup, Day(cup, PackedDate::Make(2002, 9, 7)), 1, 2);
    struct Case {
        const char* name;
        bool extraTime, replay;
        std::uint32_t penalties;
        std::int32_t home, away;
        bool needsExtraTime, needsPenalties, needsReplay;
    } cases[] = {
        {"level_all_rules", true, true, 1, 1, 1, true, true, true},
        {"level_no_rules", false, false, 0, 2, 2, false, false, false},
        {"not_level", true, true, 1, 2, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRule(cup, &Competition::ExtraTimeField::Set, c.extraTime ? 1 : 0);
        SetRule(cup, &Competition::ReplayAllowedField::Set, c.replay ? 1 : 0);
        SetRule(cup, &Competition::PenaltiesField::Set, c.penalties);
        EXPECT_EQ(f->NeedsExtraTime(c.home, c.away), c.needsExtraTime);
        EXPECT_EQ(f->NeedsPenalties(c.home, c.away), c.needsPenalties);
        EXPECT_EQ(f->NeedsReplay(c.home, c.away), c.needsReplay);
    }
    EXPECT_TRUE(f->IsCupMatch());
    EXPECT_FALSE(f->IsLeagueMatch());
    // The competition's slot emptied: every rule answers false, the winner
    // comes from the score alone.
    world_.Competitions().DeleteAt(2);
    EXPECT_EQ(f->GetCompetition(), nullptr);
    EXPECT_EQ(f->GetCompetitionRef(), ObjectRef());
    EXPECT_FALSE(f->NeedsExtraTime(1, 1));
    EXPECT_FALSE(f->NeedsPenalties(1, 1));
    EXPECT_FALSE(f->NeedsReplay(1, 1));
    EXPECT_FALSE(f->IsCupMatch() || f->IsLeagueMatch() || f->IsPlayOff() || f->IsEuropeanMatch() ||
                 f->IsMultiLegTie());
    ScriptedQuickMatch::Write(*f, {0, 2});
    EXPECT_EQ(f->GetWinner(), ClubRef(2));
}

TEST_F(FixtureTest, PlayingHandsTheResultOnOnce) {
    Fixture* f = Make(league_, matchDay_, 1, 2);
    ASSERT_TRUE(league_->Table().AddClub(ClubRef(1)) && league_->Table().AddClub(ClubRef(2)));
    // Without a quick match nothing can be played.
    EXPECT_EQ(f->Play(), 0);
    EXPECT_FALSE(f->IsPlayed());

    static std::vector<ObjectRef> players;
    static std::vector<std::uint32_t> clubs;
    players.clear();
    clubs.clear();
    FixtureHooks hooks;
    hooks.playerAfterMatch = [](ObjectRef player, Fixture&) { players.push_back(player); };
    hooks.clubFixturePlayed = [](Club& club, Fixture&) { clubs.push_back(club.m_ref.index); };
    HooksScope scope(hooks);
    ScriptedQuickMatch match;
    match.refuse = true;
    EXPECT_EQ(f->Play(), 0);
    EXPECT_FALSE(f->IsPlayed());
    EXPECT_TRUE(match.played.empty());

    match.refuse = false;
    match.scores[f->Id()] = {3, 1};
    EXPECT_EQ(f->Play(), 1);
    EXPECT_TRUE(f->IsPlayed());
    EXPECT_EQ(f->Goals(0), 3);
    EXPECT_EQ(players, (std::vector<ObjectRef>{
                           ObjectRef(100, ObjectType::kPlayer), ObjectRef(101, ObjectType::kPlayer),
                           ObjectRef(200, ObjectType::kPlayer), ObjectRef(201, ObjectType::kPlayer)}));
    EXPECT_EQ(clubs.size(), 2u);
    const CompetitionTableRow* home = league_->Table().GetClubRow(ClubRef(1));
    const CompetitionTableRow* away = league_->Table().GetClubRow(ClubRef(2));
    ASSERT_TRUE(home && away);
    EXPECT_EQ(home->Points(), 3u);
    EXPECT_EQ(away->Lost(), 1u);
    // A second play changes nothing: the result is counted once.
    EXPECT_EQ(f->Play(), 0);
    EXPECT_EQ(home->Points(), 3u);
    EXPECT_EQ(match.played.size(), 1u);

    // A quick match that leaves the attendance out still marks the match
    // played through the attendance computation.
    match.computeAttendance = false;
    Fixture* g = Make(league_, matchDay_, 3, 4);
    EXPECT_EQ(g->Play(), 1);
    EXPECT_EQ(g->Attendance(), 1u);
    // A friendly is not added to the table.
    Fixture* friendly = Make(league_, matchDay_, 5, 6);
    friendly->SetFriendly(true);
    ASSERT_TRUE(league_->Table().AddClub(ClubRef(5)));
    EXPECT_EQ(friendly->Play(), 1);
    EXPECT_EQ(league_->Table().GetClubRow(ClubRef(5))->Points(), 0u);
}

}  // namespace
}  // namespace varnok::test
