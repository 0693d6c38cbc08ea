/*
 * Checks how a team record takes over the figures of a projected match and how those of a finished
 * side are rebuilt from its players. Spread adds a window's share of the projected totals to the
 * packed words of a committed record, so successive windows build on each other. Further tests
 * cover entry lookup within the stored counts and what the two clearing calls keep. The fixture at
 * the end fills a home sheet, turns it into record entries and sums them into the block, where
 * goals without a matching shot on target are credited to players.
 */
#include "match/quick_team_record.h"

#include <gtest/gtest.h>

#include "match/quick_side.h"

namespace varnok {
namespace {

using B = QuickSideBlock;
using E = QuickSheetEntry;

// A projected home block: shots 30, on target 12, dead 4, spare bits 5,
// corners 9, secondary 7, passes 450, completion 77, tackles 60, fouls 14,
// and the event-carried figures goals 3, penalties conceded 1, bookings 2,
// sendings-off 1, shoot-out goals 4.
QuickTeamRecord Projected() {
    // Only the home block is filled, so a later check that the away block is still zero also shows
    // that the two sides are not mixed up.
    QuickTeamRecord r;
    B& b = r.homeBlock;
    // Each Set takes a word and returns it with one field replaced, so the innermost call starts
    // from 0 and the outer ones build on its result.
    b.word0 = B::Shots::Set(B::ShotsOnTarget::Set(B::DeadShots::Set(B::Spare::Set(0, 5), 4), 12), 30);
    // Starts from the present word, not from 0; otherwise the shot figures packed just above would
    // be lost.
    b.word0 = B::Goals::Set(B::PenaltiesConceded::Set(b.word0, 1), 3);
    b.word1 =
        B::Corners::Set(B::SecondaryShots::Set(B::Passes::Set(B::PassCompletion::Set(0, 77), 450), 7), 9);
    b.word1 = B::Bookings::Set(b.word1, 2);
    b.word2 = B::Tackles::Set(B::Fouls::Set(B::SendingsOff::Set(B::ShootOutGoals::Set(0, 4), 1), 14), 60);
    return r;
}

// Filled by position from braced lists: a change to the member order must be made in Read and in
// every expected list too, as a swap would still compile.
struct Totals {
    std::uint32_t shots, onTarget, dead, spare, corners, secondary, passes, completion, tackles, fouls;
};

Totals Read(const B& b) {
    return {B::Shots::Get(b.word0),  B::ShotsOnTarget::Get(b.word0),  B::DeadShots::Get(b.word0),
            B::Spare::Get(b.word0),  B::Corners::Get(b.word1),        B::SecondaryShots::Get(b.word1),
            B::Passes::Get(b.word1), B::PassCompletion::Get(b.word1), B::Tackles::Get(b.word2),
            B::Fouls::Get(b.word2)};
}

// Uses EXPECT rather than ASSERT, so one run reports every figure that differs, each labelled with
// the window it belongs to.
void ExpectTotals(const B& b, const Totals& t, const char* what) {
    const Totals got = Read(b);
    EXPECT_EQ(got.shots, t.shots) << what;
    EXPECT_EQ(got.onTarget, t.onTarget) << what;
    EXPECT_EQ(got.dead, t.dead) << what;
    EXPECT_EQ(got.spare, t.spare) << what;
    EXPECT_EQ(got.corners, t.corners) << what;
    EXPECT_EQ(got.secondary, t.secondary) << what;
    EXPECT_EQ(got.passes, t.passes) << what;
    EXPECT_EQ(got.completion, t.completion) << what;
    EXPECT_EQ(got.tackles, t.tackles) << what;
    EXPECT_EQ(got.fouls, t.fouls) << what;
}

TEST(QuickTeamRecord, SpreadOfTheWholeMatchCopiesTotalsButNotEventFigures) {
    QuickTeamRecord committed;
    // The window covers 90 of 90 minutes, so the share is 1 and each total arrives whole.
    committed.Spread(Projected(), 0, 90, 90);
    ExpectTotals(committed.homeBlock, {30, 12, 4, 5, 9, 7, 450, 77, 60, 14}, "x = 1");
    EXPECT_EQ(B::Goals::Get(committed.homeBlock.word0), 0u);
    EXPECT_EQ(B::PenaltiesConceded::Get(committed.homeBlock.word0), 0u);
    EXPECT_EQ(B::Bookings::Get(committed.homeBlock.word1), 0u);
    EXPECT_EQ(B::SendingsOff::Get(committed.homeBlock.word2), 0u);
    EXPECT_EQ(B::ShootOutGoals::Get(committed.homeBlock.word2), 0u);
    ExpectTotals(committed.awayBlock, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "away untouched");
}

// x = 30/90 then 60/90, worked by hand: truncation loses the fractions
// (dead shots 1 + 2 of 4, secondary 2 + 4 of 7, completion 25 + 51 of 77),
// fouls are rounded (trunc(4.67 + 0.5) = 5, trunc(9.33 + 0.5) = 9).
TEST(QuickTeamRecord, SpreadOfTwoWindowsTruncatesEachShare) {
    QuickTeamRecord committed;
    committed.Spread(Projected(), 0, 30, 90);
    ExpectTotals(committed.homeBlock, {10, 4, 1, 1, 3, 2, 150, 25, 20, 5}, "window 0-30");
    // Adds to what the first window left. Pass completion is summed like a count, 25 + 51 = 76,
    // and the spare bits give trunc(1.67) + trunc(3.33) = 1 + 3 = 4 of 5.
    committed.Spread(Projected(), 30, 90, 90);
    ExpectTotals(committed.homeBlock, {30, 12, 3, 4, 9, 6, 450, 76, 60, 14}, "window 30-90");
}

// In extra time the match is 120 minutes: 90-120 adds a quarter (shots 7.5
// -> 7, passes 112.5 -> 112, fouls trunc(3.5 + 0.5) = 4).
TEST(QuickTeamRecord, ExtraTimeWindowAddsAQuarter) {
    QuickTeamRecord committed;
    // The share is 30/120, as the last argument is the match length. Corners give trunc(2.25) = 2,
    // secondary shots trunc(1.75) = 1 and completion trunc(19.25) = 19.
    committed.Spread(Projected(), 90, 120, 120);
    ExpectTotals(committed.homeBlock, {7, 3, 1, 1, 2, 1, 112, 19, 15, 4}, "window 90-120");
}

TEST(QuickTeamRecord, SpreadWrapsWithinTheFieldWidth) {
    QuickTeamRecord committed;
    committed.homeBlock.word1 = B::Passes::Set(0, 1000);
    // The projection holds one sending-off. This 7 must come through unchanged while the fouls in
    // the same word grow from 0 to 14.
    committed.homeBlock.word2 = B::SendingsOff::Set(0, 7);
    committed.Spread(Projected(), 0, 90, 90);
    EXPECT_EQ(B::Passes::Get(committed.homeBlock.word1), 426u);  // (1000 + 450) mod 1024
    EXPECT_EQ(B::SendingsOff::Get(committed.homeBlock.word2), 7u);
    EXPECT_EQ(B::Fouls::Get(committed.homeBlock.word2), 14u);
}

TEST(QuickTeamRecord, FindEntrySearchesHomeFirstAndOnlyWithinTheCounts) {
    QuickTeamRecord r;
    r.SetEntryCount(0, 2);
    r.SetEntryCount(1, 3);
    // Player 5 is on both sides, so the home entry must win. Player 9 is also on both, but his
    // home entry lies past the count of 2, so the away one is found.
    r.home[0].player = 5;
    r.home[1].player = 6;
    r.home[2].player = 9;  // beyond the home count
    r.away[0].player = 7;
    r.away[1].player = 5;
    r.away[2].player = 9;
    r.away[3].player = 8;  // beyond the away count
    EXPECT_EQ(r.FindEntry(ObjectRef(5, 3)), &r.home[0]);
    EXPECT_EQ(r.FindEntry(ObjectRef(9, 3)), &r.away[2]);
    EXPECT_EQ(r.FindEntry(ObjectRef(6, 0)), &r.home[1]);  // the type is not compared
    EXPECT_EQ(r.FindEntry(ObjectRef(8, 3)), nullptr);
    // Counts of zero or less are ignored: the stored 2 and 3 stay as they were.
    r.SetEntryCount(0, 0);
    r.SetEntryCount(1, -1);
    EXPECT_EQ(r.EntryCount(0), 2);
    EXPECT_EQ(r.EntryCount(1), 3);
}

TEST(QuickTeamRecord, ClearStatisticsKeepsClubsVenueAndCounts) {
    QuickTeamRecord r = Projected();
    r.homeBlock.club = ObjectRef(4, 15);
    r.awayBlock.club = ObjectRef(8, 15);
    r.homeBlock.goals[0].minute = 12;
    r.header.venue = ObjectRef(3, 16);
    r.header.attendance = 20000;
    r.header.words[1] = 77;
    r.SetEntryCount(0, 12);
    r.home[0].player = 5;
    // Empties the entries themselves but leaves their count at 12, so a count alone does not show
    // that the entries hold players.
    r.ClearStatistics();
    EXPECT_EQ(r.homeBlock.club, ObjectRef(4, 15));
    EXPECT_EQ(r.awayBlock.club, ObjectRef(8, 15));
    EXPECT_EQ(r.header.venue, ObjectRef(3, 16));
    EXPECT_EQ(r.homeBlock.word0, 0u);
    EXPECT_EQ(r.homeBlock.goals[0].minute, 0);
    EXPECT_EQ(r.header.attendance, 0u);
    EXPECT_EQ(r.header.words[1], 0u);
    EXPECT_EQ(r.home[0].player, 0);
    EXPECT_EQ(r.EntryCount(0), 12);
    // Goes further than ClearStatistics by dropping the clubs and the venue too, yet the entry
    // count still survives.
    r.Clear();
    EXPECT_TRUE(r.homeBlock.club.IsNull());
    EXPECT_TRUE(r.header.venue.IsNull());
    EXPECT_EQ(r.EntryCount(0), 12);
}

// Home starters 1..11 and bench players 21 and 22; player 3 took two shots,
// one on target, and the side scored the number of goals given.
class EndOfMatchEntries : public ::testing::Test {
protected:
    // Fills the home sheet only, then runs the two end-of-match steps in their required order: the
    // entries must exist before the totals can be summed from them. The sheets are gone
    // afterwards, so the sheet reference must not be used past those calls.
    void Build(std::int32_t goals, std::int32_t starters, bool bench) {
        side_.CreateSheets(5, 3);
        QuickTeamSheet& sheet = *side_.GetSheet(0);
        for (std::int32_t i = 0; i < starters; ++i) {
            // Numbers start at 1 because player 0 marks an empty slot.
            sheet.Starter(i).player = static_cast<std::uint16_t>(i + 1);
            sheet.Starter(i).position = static_cast<std::uint8_t>(i == 0 ? 5 : 11);
            sheet.Starter(i).w1 = E::Passes::Set(E::PassCompletion::Set(0, 70), 10);
            sheet.Starter(i).w2 = E::Tackles::Set(0, 2);
        }
        // Builds on player 3's existing word to keep his 2 tackles, which the expected team total
        // of 22 includes.
        sheet.Starter(2).w2 = E::Shots::Set(E::ShotsOnTarget::Set(sheet.Starter(2).w2, 1), 2);
        if (bench) {
            // Bench slots 1 and 3 are used and 0 and 2 left empty, to show that gaps are closed
            // up: the two players follow the starters directly, at indexes 11 and 12.
            sheet.BenchEntry(1).player = 21;
            sheet.BenchEntry(1).position = 6;
            sheet.BenchEntry(1).w3 = E::DeadShots::Set(E::SecondaryShots::Set(0, 3), 1);
            sheet.BenchEntry(3).player = 22;
            sheet.BenchEntry(3).position = 8;
        }
        // The goals must be in the block before the calls below, since the shots on target are
        // raised to match them.
        side_.HomeBlock().word0 = B::Goals::Set(0, static_cast<std::uint32_t>(goals));
        // Differs from the starters' 70, so a completion recomputed from the players would show
        // up.
        side_.HomeBlock().word1 = B::PassCompletion::Set(0, 55);
        side_.BuildPlayerEntries();
        side_.TotalsFromPlayers();
    }
    // The player must have an entry: FindEntry answers null for an unknown one and the result is
    // dereferenced at once.
    std::uint32_t OnTarget(std::uint16_t player) {
        return E::ShotsOnTarget::Get(side_.record.FindEntry(ObjectRef(player, 3))->w2);
    }
    std::uint32_t Shots(std::uint16_t player) {
        return E::Shots::Get(side_.record.FindEntry(ObjectRef(player, 3))->w2);
    }

    // GoogleTest constructs a new fixture for each test, so credited shots do not carry over.
    QuickSide side_;
};

TEST_F(EndOfMatchEntries, EntriesAndLineupListStartersThenBench) {
    Build(0, 11, true);
    EXPECT_EQ(side_.GetSheet(0), nullptr);
    EXPECT_EQ(side_.GetSheet(1), nullptr);
    EXPECT_EQ(side_.record.EntryCount(0), 13);
    EXPECT_EQ(side_.record.EntryCount(1), 0);  // an empty sheet stores no count
    const auto& lineup = side_.Lineup(0);
    ASSERT_EQ(lineup.size(), 13u);
    EXPECT_EQ(lineup[0].player, ObjectRef(1, 3));
    EXPECT_EQ(lineup[0].position, 5);
    EXPECT_EQ(lineup[11].player, ObjectRef(21, 3));
    EXPECT_EQ(lineup[11].position, 6);
    EXPECT_EQ(lineup[12].player, ObjectRef(22, 3));
    EXPECT_EQ(side_.record.home[11].player, 21);
    EXPECT_EQ(side_.record.home[11].w3, E::DeadShots::Set(E::SecondaryShots::Set(0, 3), 1));
    EXPECT_TRUE(side_.Lineup(1).empty());
    // Totals: 13 players' passes and tackles (starters 10 and 2 each).
    const B& b = side_.HomeBlock();
    // Eleven starters with 10 passes each; the two bench players add none.
    EXPECT_EQ(B::Passes::Get(b.word1), 110u);
    EXPECT_EQ(B::Tackles::Get(b.word2), 22u);
    EXPECT_EQ(B::Shots::Get(b.word0), 2u);
    EXPECT_EQ(B::ShotsOnTarget::Get(b.word0), 1u);
    EXPECT_EQ(B::SecondaryShots::Get(b.word1), 3u);
    EXPECT_EQ(B::DeadShots::Get(b.word0), 1u);
    EXPECT_EQ(B::PassCompletion::Get(b.word1), 55u);  // not recounted
}

TEST_F(EndOfMatchEntries, TwoGoalsFromOneShotOnTargetCreditTheEleventhPlayer) {
    // Two goals against one shot on target leave one to credit. It raises both figures, shots from
    // 2 to 3 and on target from 1 to 2, and goes to the eleventh entry although the lineup has 13.
    Build(2, 11, true);
    const B& b = side_.HomeBlock();
    EXPECT_EQ(B::ShotsOnTarget::Get(b.word0), 2u);
    EXPECT_EQ(B::Shots::Get(b.word0), 3u);
    EXPECT_EQ(OnTarget(11), 1u);
    EXPECT_EQ(Shots(11), 1u);
    EXPECT_EQ(OnTarget(10), 0u);
}

// Ten players in the lineup: the walk starts at the tenth and goes back.
TEST_F(EndOfMatchEntries, ShortLineupStartsAtItsLastEntry) {
    // Three goals against one shot on target leave two to credit, one each to players 10 and 9.
    // The walk ends before player 8, and total shots become 2 + 2 = 4.
    Build(3, 10, false);
    const B& b = side_.HomeBlock();
    EXPECT_EQ(B::ShotsOnTarget::Get(b.word0), 3u);
    EXPECT_EQ(B::Shots::Get(b.word0), 4u);
    EXPECT_EQ(OnTarget(10), 1u);
    EXPECT_EQ(OnTarget(9), 1u);
    EXPECT_EQ(OnTarget(8), 0u);
    EXPECT_EQ(OnTarget(3), 1u);  // his own shot; not walked to
}

}  // namespace
}  // namespace varnok
