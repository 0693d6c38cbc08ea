#include "match/quick_match.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "people/club.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_database.h"
#include "people/stats_key_library.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/stadium.h"

namespace varnok {
namespace {

using B = QuickSideBlock;
using E = QuickSheetEntry;

constexpr std::uint32_t kSeed = 12345;
constexpr std::int32_t kSlot = 3;

// A world with one cup competition (slot 3) and a fixture of it between
// clubs 1 and 2; the quick match's committed state has both sheets: home
// keeper 1 and outfielders 2..11, away keeper 31 and outfielders 32..41.
class QuickMatchSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        test::AddTestClub(W(), 1);
        test::AddTestClub(W(), 2);
        ASSERT_EQ(W().Competitions().Create("Comp Sys", 16), 0);
        std::unique_ptr<CompetitionNode> node = std::make_unique<CupCompetition>();
        competition_ = static_cast<Competition*>(node.get());
        competition_->SetRef(ObjectRef(kSlot, ObjectType::kCompetitionNode));
        competition_->SetRules2(Competition::NumPenTakersField::Set(0, 5));
        ASSERT_EQ(W().Competitions().Adopt(kSlot, node), kSlot);
        fixture_.SetCompetitionIndex(kSlot);
        fixture_.SetHomeId(1);
        fixture_.SetAwayId(2);
        match_.SetFixture(&fixture_);
        for (QuickSide* side : {&match_.Committed(), &match_.Working()}) side->CreateSheets(5, 3);
        for (std::int32_t s = 0; s < 2; ++s) {
            const std::uint16_t base = s == 0 ? 1 : 31;
            for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
                const auto index = static_cast<std::uint16_t>(base + i);
                Player& p = test::AddTestPlayer(W(), index, i == 0 ? 5 : 11, 60);
                for (std::int32_t k = 0; k < 28; ++k) p.SetStoredAttribute(k, 40);
                for (QuickSide* side : {&match_.Committed(), &match_.Working()}) {
                    side->GetSheet(s)->Starter(i).player = index;
                    side->GetSheet(s)->Starter(i).position = static_cast<std::uint8_t>(i == 0 ? 5 : 11);
                }
            }
            match_.Committed().record.Block(s).club = ObjectRef(static_cast<std::uint16_t>(s + 1), 15);
        }
        SetGlobalRandomState(kSeed);
    }
    void TearDown() override {
        match_.SetFixture(nullptr);
        SetGlobalRandomState(kInitialGlobalRandomState);
    }

    GameWorld& W() { return world_.World(); }
    Player& P(std::uint16_t index) { return *W().Players().GetItem(index); }
    QuickSide& A() { return match_.Committed(); }
    QuickSheetEntry& InA(std::uint16_t player) { return *A().FindSheetEntry(ObjectRef(player, 3)); }

    // Every keeper's value is 40 (attributes 7, 15, 19, 20 at 40). The
    // first `scorers` outfielders of the side take their kicks first
    // (attribute 21 of 90 and down) and always score: 0.6 x a21 + 0.4 x 99
    // is above 70, out of reach of 40 + 20 V1 - 10 V2. The others (a21 of
    // 15 and down, a14 of 1) value under 10 and always miss. The keepers'
    // own a21 of 1 puts them last.
    void Kickers(std::int32_t side, std::int32_t scorers) {
        const std::uint16_t base = side == 0 ? 1 : 31;
        P(base).SetStoredAttribute(kAttributeFinishing, 1);
        P(base).SetStoredAttribute(kAttributeShotPower, 1);
        for (std::int32_t i = 0; i < 10; ++i) {
            Player& p = P(static_cast<std::uint16_t>(base + 1 + i));
            const bool scores = i < scorers;
            p.SetStoredAttribute(kAttributeFinishing, scores ? 90 - i : 15 - i);
            p.SetStoredAttribute(kAttributeShotPower, scores ? 99 : 1);
        }
    }
    std::int32_t ShootOutGoals(std::int32_t side) {
        return static_cast<std::int32_t>(B::ShootOutGoals::Get(A().record.Block(side).word2));
    }
    // 0 no kick, 1 missed, 2 scored: of the k-th taker (0-based) of a side.
    std::int32_t Kick(std::int32_t side, std::int32_t k) {
        const QuickSheetEntry& e = InA(static_cast<std::uint16_t>((side == 0 ? 2 : 32) + k));
        if (E::ShootOutKick::Get(e.w4) == 0) return 0;
        return E::ShootOutScored::Get(e.w4) != 0 ? 2 : 1;
    }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
    Competition* competition_ = nullptr;
    Fixture fixture_;
    QuickMatch match_{&world_.World()};
};

struct ShootOutCase {
    const char* name;
    std::int32_t takers;
    std::int32_t homeScorers;
    std::int32_t awayScorers;
    std::int32_t homeGoals;
    std::int32_t awayGoals;
    // Each side's five takers: 0 no kick, 1 missed, 2 scored.
    std::int32_t home[5];
    std::int32_t away[5];
};

const ShootOutCase kShootOutCases[] = {
    // Rounds 1-4 scored by both, round 5 missed by both: 4-4, and the away
    // side's last scorer is counted as missing.
    {"four_all", 5, 4, 4, 4, 3, {2, 2, 2, 2, 1}, {2, 2, 2, 1, 1}},
    // Nobody scores: the home side's last taker counts as scoring.
    {"nil_nil", 5, 0, 0, 1, 0, {1, 1, 1, 1, 2}, {1, 1, 1, 1, 1}},
    // 3-0 after round 3 with two rounds left is decided.
    {"three_nil_decides", 5, 3, 0, 3, 0, {2, 2, 2, 0, 0}, {1, 1, 1, 0, 0}},
    // 2-0 after round 3 is not; 2-0 after round 4 with one left is.
    {"two_nil_goes_on", 5, 2, 0, 2, 0, {2, 2, 1, 1, 0}, {1, 1, 1, 1, 0}},
    // The away side's fifth kick would level 5-4: counted as missed, then
    // the tie rule annuls the fourth: 5-3.
    {"five_four", 5, 5, 5, 5, 3, {2, 2, 2, 2, 2}, {2, 2, 2, 1, 1}},
    // Three takers: rounds 4 and 5 are not played and the tie rule applies
    // to 3-2.
    {"three_takers", 3, 3, 2, 3, 1, {2, 2, 2, 0, 0}, {2, 1, 1, 0, 0}},
};

class ShootOut : public QuickMatchSteps, public ::testing::WithParamInterface<ShootOutCase> {};

TEST_P(ShootOut, RoundsEarlyEndAndTieRule) {
    const ShootOutCase& c = GetParam();
    competition_->SetRules2(Competition::NumPenTakersField::Set(0, static_cast<std::uint32_t>(c.takers)));
    Kickers(0, c.homeScorers);
    Kickers(1, c.awayScorers);
    match_.PenaltyShootOut();
    EXPECT_EQ(ShootOutGoals(0), c.homeGoals);
    EXPECT_EQ(ShootOutGoals(1), c.awayGoals);
    for (std::int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(Kick(0, k), c.home[k]) << "home taker " << k;
        EXPECT_EQ(Kick(1, k), c.away[k]) << "away taker " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShootOut, ::testing::ValuesIn(kShootOutCases),
                         [](const ::testing::TestParamInfo<ShootOutCase>& info) { return info.param.name; });

// Each kick takes two signed draws of two steps each: ten kicks are forty
// steps of the generator from 12345 (state 227397275, worked out apart).
TEST_F(QuickMatchSteps, EveryKickTakesFourDraws) {
    Kickers(0, 0);
    Kickers(1, 0);
    match_.PenaltyShootOut();
    EXPECT_EQ(GlobalRandomState(), 227397275u);
}

TEST_F(QuickMatchSteps, NoKeeperNoShootOut) {
    Kickers(0, 5);
    Kickers(1, 0);
    match_.Working().GetSheet(1)->Starter(0).position = 11;
    match_.PenaltyShootOut();
    EXPECT_EQ(GlobalRandomState(), kSeed);
    EXPECT_EQ(ShootOutGoals(0), 0);
    EXPECT_EQ(Kick(0, 0), 0);
}

// Player 2 with a domestic foul count of 250 commits 8 fouls (wraps to 2),
// player 3 is booked, player 4 booked and sent off; player 21 on the bench
// is counted too.
TEST_F(QuickMatchSteps, DisciplineCountsFoulsCardsAndWrapsTheFoulCount) {
    A().GetSheet(0)->BenchEntry(0).player = 21;
    test::AddTestPlayer(W(), 21, 11, 60);
    SetGlobalRandomState(kSeed);
    AddDomesticMatchFigure(P(2).MatchCounters(), 250);
    InA(2).w3 = E::Fouls::Set(0, 8);
    InA(3).w1 = E::BookingMinute::Set(0, 30);
    InA(4).w1 = E::RedCardMinute::Set(E::BookingMinute::Set(0, 55), 60);
    InA(21).w3 = E::Fouls::Set(0, 3);
    match_.CreditDiscipline();
    using F = BookingFields;
    EXPECT_EQ(F::DomesticFigureSum::Get(P(2).MatchCounters().Word(F::kDomesticWord)), 2u);
    EXPECT_EQ(F::DomesticFigureSum::Get(P(21).MatchCounters().Word(F::kDomesticWord)), 3u);
    EXPECT_EQ(P(3).MatchCounters().GetBookings(), 1);
    EXPECT_EQ(P(3).MatchCounters().GetDismissals(), 0);
    EXPECT_EQ(P(4).MatchCounters().GetBookings(), 1);
    EXPECT_EQ(P(4).MatchCounters().GetDismissals(), 1);
    EXPECT_EQ(P(5).MatchCounters().GetBookings(), 0);
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

TEST_F(QuickMatchSteps, AFriendlyCountsFoulsAndSendingsOffButNoBookings) {
    fixture_.SetFriendly(true);
    InA(3).w1 = E::BookingMinute::Set(0, 30);
    InA(3).w3 = E::Fouls::Set(0, 4);
    InA(4).w1 = E::RedCardMinute::Set(E::BookingMinute::Set(0, 55), 60);
    match_.CreditDiscipline();
    using F = BookingFields;
    EXPECT_EQ(F::DomesticFigureSum::Get(P(3).MatchCounters().Word(F::kDomesticWord)), 4u);
    EXPECT_EQ(P(3).MatchCounters().GetBookings(), 0);
    EXPECT_EQ(P(4).MatchCounters().GetBookings(), 0);
    EXPECT_EQ(P(4).MatchCounters().GetDismissals(), 1);
}

// Goals go to the domestic tally, and a side without goals is passed over.
TEST_F(QuickMatchSteps, GoalsCreditTheScorersTally) {
    P(7).SetDomesticGoals(126);
    InA(7).w3 = E::Goals::Set(0, 2);
    InA(33).w3 = E::Goals::Set(0, 1);
    A().HomeBlock().word0 = B::Goals::Set(0, 2);
    match_.CreditGoals();
    EXPECT_EQ(P(7).GetDomesticGoals(), 0);  // 126 + 2 wraps in 7 bits
    EXPECT_EQ(P(7).GetEuropeanGoals(), 0);
    EXPECT_EQ(P(33).GetDomesticGoals(), 0);  // the away side scored none
}

// The rating formula of a keeper: 6 + 0.4 x own goals + 0.2 x saves, then +1
// without goals against, else - 0.4 x goals against. 2-0: the home keeper
// 7.8 -> 8, the away keeper 6 - 0.8 = 5.2 -> 5 (the away flag makes the
// home goals the ones against him). An unused substitute gets nothing.
TEST_F(QuickMatchSteps, RatingsAddPointsCountsAndAppearances) {
    A().GetSheet(0)->BenchEntry(0).player = 21;
    test::AddTestPlayer(W(), 21, 11, 60);
    InA(1).w2 = E::MinutesPlayed::Set(0, 90);
    InA(31).w2 = E::MinutesPlayed::Set(0, 90);
    A().HomeBlock().word0 = B::Goals::Set(0, 2);
    A().BuildPlayerEntries();
    EXPECT_EQ(A().RatePlayer(ObjectRef(1, 3), 0), 8.0f);
    EXPECT_EQ(A().RatePlayer(ObjectRef(31, 3), 1), 5.0f);
    EXPECT_EQ(A().RatePlayer(ObjectRef(31, 0), 1), 0.0f);
    EXPECT_EQ(A().RatePlayer(ObjectRef(60, 3), 1), 0.0f);
    P(1).SetDomesticAppearances(14);
    match_.RatePlayers();
    EXPECT_EQ(P(1).GetWeekRatingSum(), 800);
    EXPECT_EQ(P(1).GetMonthDomesticRatingSum(), 800);
    EXPECT_EQ(P(1).GetSeasonDomesticRatingSum(), 800);
    EXPECT_EQ(P(1).GetWeekMatchCount(), 1);
    EXPECT_EQ(P(1).GetMonthDomesticMatches(), 1);
    EXPECT_EQ(P(1).GetDomesticAppearances(), 15);
    EXPECT_EQ(P(1).GetOverFourteenAppearances(), 1);
    EXPECT_EQ(P(31).GetSeasonDomesticRatingSum(), 500);
    EXPECT_EQ(P(31).GetDomesticAppearances(), 1);
    EXPECT_EQ(P(21).GetDomesticAppearances(), 0);
    EXPECT_EQ(P(21).GetWeekMatchCount(), 0);
}

// Without both fan bases: fixed gate F plus trunc((0.4 + 0.3 U) x (C - F)).
// State 852438695 steps to 1073737728, whose U is exactly 0.5.
TEST_F(QuickMatchSteps, AttendanceFromTheGroundWithoutFanBases) {
    struct Case {
        std::uint32_t capacity;
        std::uint32_t attendance;
        std::uint32_t variable;
    };
    const Case cases[] = {{30000, 21000, 11000}, {5000, 7250, static_cast<std::uint32_t>(-2750)}};
    ASSERT_EQ(W().Stadiums().Create("Stadiums", 8), 0);
    ASSERT_EQ(W().Stadiums().AddAt(4), 4);
    W().Clubs().GetItem(1)->m_crowd_capacity = 10000;
    A().record.header.venue = ObjectRef(4, 16);
    for (const Case& c : cases) {
        W().Stadiums().GetItem(4)->capacity = c.capacity;
        SetGlobalRandomState(852438695u);
        EXPECT_EQ(match_.SetAttendance(), static_cast<std::int32_t>(c.attendance));
        EXPECT_EQ(A().record.header.attendance, c.attendance);
        EXPECT_EQ(A().record.header.words[1], c.variable);
    }
    // A missing club: nothing stored.
    fixture_.SetAwayId(9);
    A().record.header.attendance = 0;
    EXPECT_EQ(match_.SetAttendance(), 0);
    EXPECT_EQ(A().record.header.attendance, 0u);
}

TEST_F(QuickMatchSteps, OutcomeAskedOnlyOnceNormalTimeIsOver) {
    EXPECT_EQ(match_.DecideOutcome(), QuickMatch::kGoOn);
    EXPECT_EQ(GlobalRandomState(), kSeed);
    A().flags = QuickSide::kNormalTimeOver;
    // A cup competition with no extra time, penalties or replays set.
    EXPECT_EQ(match_.DecideOutcome(), QuickMatch::kMatchOver);
    EXPECT_EQ(GlobalRandomState(), 207482415u);  // one step from 12345
}

// A competition that would replay a level tie gets no replay fixture: the
// tie goes to extra time and, still level, to a shoot-out.
TEST_F(QuickMatchSteps, ATieThatWouldBeReplayedIsSettledOnTheDay) {
    competition_->SetRules2(
        Competition::ReplayAllowedField::Set(Competition::NumPenTakersField::Set(0, 5), 1));
    A().flags = QuickSide::kNormalTimeOver;
    EXPECT_EQ(match_.DecideOutcome(), QuickMatch::kExtraTimeDue);
    A().flags |= QuickSide::kExtraTime;
    EXPECT_EQ(match_.DecideOutcome(), QuickMatch::kPenaltiesDue);
    A().HomeBlock().word0 = B::Goals::Set(0, 1);
    EXPECT_EQ(match_.DecideOutcome(), QuickMatch::kMatchOver);
}

// The record of a played quick match: player 4 went off at 60 for 21 (the
// sheet keeps 21 in 4's starter slot and 4 on the bench with the
// substitution), so 4 gets the fourth line and 21 the twelfth.
TEST_F(QuickMatchSteps, RecordFromThePlayedMatchWithSubstituteLinesAndKeys) {
    test::AddTestPlayer(W(), 21, 11, 60);
    QuickTeamSheet& home = *A().GetSheet(0);
    home.Starter(3).player = 21;
    home.BenchEntry(0).player = 4;
    home.BenchEntry(0).w4 = E::SubstitutionPartner::Set(E::SubstitutionMinute::Set(0, 60), 21);
    home.BenchEntry(0).w2 = E::MinutesPlayed::Set(0, 60);
    home.Starter(3).w2 = E::MinutesPlayed::Set(0, 30);
    InA(7).w2 = E::MinutesPlayed::Set(E::ShotsOnTarget::Set(E::Shots::Set(0, 3), 2), 90);
    InA(7).w3 = E::Fouls::Set(E::Goals::Set(0, 2), 1);
    InA(7).w1 = E::PassCompletion::Set(E::Passes::Set(0, 40), 75);
    InA(3).w1 = E::BookingMinute::Set(0, 30);
    InA(2).w4 = E::ShootOutScored::Set(E::ShootOutKick::Set(0, 1), 1);
    InA(3).w4 = E::ShootOutKick::Set(0, 1);
    B& block = A().HomeBlock();
    block.word0 = B::Goals::Set(0, 2);
    block.goals[0] = {ObjectRef(7, 3), ObjectRef(), 1, 23};
    block.goals[1] = {ObjectRef(7, 3), ObjectRef(), 0, 80};
    block.injuries[1] = {ObjectRef(9, 3), 12, ObjectRef(35, 3), 44};
    A().record.header.attendance = 21000;
    A().flags = QuickSide::kNormalTimeOver | QuickSide::kExtraTime | QuickSide::kPenalties;
    A().BuildPlayerEntries();

    W().StatsKeys().AssignStatsKeys(A());
    // Everybody without figures shares the first new key; player 7 gets the
    // next one.
    EXPECT_EQ(A().record.FindEntry(ObjectRef(1, 3))->statsKey, 32);
    EXPECT_EQ(A().record.FindEntry(ObjectRef(7, 3))->statsKey, 33);
    EXPECT_EQ(W().StatsKeys().Count(), 34);

    MatchReport report;
    report.BuildFromMatch(A());
    EXPECT_EQ(report.Attendance(), 21000u);
    EXPECT_EQ(report.ScoreNibble(0), 2);
    EXPECT_EQ(report.ScoreNibble(1), 0);
    EXPECT_TRUE(report.ExtraTimePlayed());
    EXPECT_TRUE(report.ShootoutPlayed());
    std::uint32_t goal = 0;
    ASSERT_EQ(report.GetGoal(0, 0, goal), 1);
    EXPECT_EQ(goal, 7u | (23u << 16) | (1u << 23));
    ASSERT_EQ(report.GetGoal(0, 1, goal), 1);
    EXPECT_EQ(goal, 7u | (80u << 16));
    EXPECT_EQ(report.GetGoal(0, 2, goal), 0);
    EXPECT_EQ(report.GetMatchInjury(0, 1).player, 9);
    EXPECT_EQ(report.GetMatchInjury(0, 1).kind, 12);
    EXPECT_EQ(report.GetMatchInjury(0, 1).minute, 44);
    std::uint32_t on = 0;
    std::uint32_t off = 0;
    std::int32_t minute = 0;
    ASSERT_EQ(report.GetSubstitution(0, 0, on, off, minute), 1);
    EXPECT_EQ(on, 21u);
    EXPECT_EQ(off, 4u);
    EXPECT_EQ(minute & 0x7F, 60);
    std::uint32_t booking = 0;
    ASSERT_EQ(report.GetBooking(0, 0, booking), 1);
    EXPECT_EQ(booking, 3u | (30u << 16));

    EXPECT_EQ(report.GetLinePlayer(0, 3), ObjectRef(4, 3));
    EXPECT_EQ(report.LineMinutes(0, 3), 60);
    EXPECT_EQ(report.GetLinePlayer(0, 11), ObjectRef(21, 3));
    EXPECT_EQ(report.LineMinutes(0, 11), 30);
    const MatchLine seven = report.ReadLine(0, 6);
    EXPECT_EQ(seven.player, 7u);
    EXPECT_EQ(seven.statsKey, 33u);
    EXPECT_EQ(seven.figure7, 40);
    EXPECT_EQ(seven.success, 75);
    EXPECT_EQ(seven.minutes, 90);
    EXPECT_EQ(seven.selection, 11);
    EXPECT_EQ(report.LineShootout(0, 1), 2);
    EXPECT_EQ(report.LineShootout(0, 2), 1);
    EXPECT_EQ(report.LineShootout(0, 4), 0);
    EXPECT_EQ(report.GetLinePlayer(1, 0), ObjectRef(31, 3));
    EXPECT_EQ(report.CountShootoutScorers(0), 1);
}

}  // namespace
}  // namespace varnok
