/*
 * Checks how a quick-simulated match moves forward with two QuickSide states. One state holds what
 * is already committed; the other is a projection filled with events, goals, bookings and passes.
 * Commit takes a projection and a minute window, carries over what belongs to that window and then
 * realigns the projection with the result. A state needs its sheets first, from CreateSheets or
 * Init, before players can be looked up or events committed. The global random state and the
 * QuickSimEvents counter live outside both states, so the tests seed the first and compare
 * differences in the second.
 */
#include "match/quick_side.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "tests/match/live_match_world.h"
#include "tests/match/watched_match_support.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/save_globals.h"

namespace varnok {
namespace {

using B = QuickSideBlock;
using E = QuickSheetEntry;

// The player indices serve as labels for the expected order. Minute 50 gives 2 then 5, minute 30
// gives 1 then 3, and minute 10 gives 4, so a late insertion at 50 still goes behind the earlier
// one at 50.
TEST(QuickSideEvents, ListRunsFromTheHighestMinuteEqualMinutesInInsertionOrder) {
    QuickSide side;
    side.AddEvent(QuickEvent::kInjured, 30, ObjectRef(1, 3), 0, 4);
    side.AddEvent(QuickEvent::kSendingOff, 50, ObjectRef(2, 3), 1, 1);
    side.AddEvent(QuickEvent::kInjuryFoul, 30, ObjectRef(3, 3), 1, 4);
    side.AddEvent(QuickEvent::kInjured, 10, ObjectRef(4, 3), 0, 4);
    side.AddEvent(QuickEvent::kInjured, 50, ObjectRef(5, 3), 0, 4);
    const std::uint16_t order[] = {2, 5, 1, 3, 4};
    ASSERT_EQ(side.Events().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(side.Events()[i].player.index, order[i]) << i;

    // The first key event after the minute is the latest one.
    ASSERT_NE(side.FindKeyEvent(0), nullptr);
    EXPECT_EQ(side.FindKeyEvent(0)->player.index, 2);
    // The minute passed in is itself excluded: 49 still finds the sending-off at 50, while 50
    // finds nothing because the other key event, the injury foul, is at 30.
    EXPECT_EQ(side.FindKeyEvent(49)->player.index, 2);
    EXPECT_EQ(side.FindKeyEvent(50), nullptr);
    // The lower bound is included here, unlike in FindKeyEvent, so 30 to 32 finds the injury at
    // 30. The range 11 to 29 falls just between the injuries at 10 and 30 and gives null.
    EXPECT_EQ(side.FindEvent(QuickEvent::kInjured, 30, 32)->player.index, 1);
    EXPECT_EQ(side.FindEvent(QuickEvent::kInjured, 11, 29), nullptr);
    // The count is per side, the fourth argument of AddEvent. Players 1, 4 and 5 make three
    // injuries for side 0, and the one injury foul was added for side 1, so side 0 has none.
    EXPECT_EQ(side.CountEvents(QuickEvent::kInjured, 0), 3);
    EXPECT_EQ(side.CountEvents(QuickEvent::kInjuryFoul, 0), 0);
    side.Reset();
    EXPECT_TRUE(side.Events().empty());
}

// The length changes from 90 to 120 with kNormalTimeOver; kExtraTime by itself leaves it at 90.
// Code that scales by the match length therefore must not take kExtraTime as a sign of 120
// minutes.
TEST(QuickSideEvents, MatchLengthFollowsTheNormalTimeFlag) {
    QuickSide side;
    EXPECT_EQ(side.MatchLength(), 90);
    side.flags = QuickSide::kExtraTime;
    EXPECT_EQ(side.MatchLength(), 90);
    side.flags = QuickSide::kNormalTimeOver;
    EXPECT_EQ(side.MatchLength(), 120);
}

// A committed state A and a projection B over the same two sheets: home
// players 1..11 with bench 21..25, away players 31..41 with bench 51..55.
class QuickCommit : public ::testing::Test {
protected:
    // The player table is created but no player is added to it. The refs on the sheets lead to
    // sheet entries but to no Player object, which is why an injury foul in these tests stops
    // after its draw.
    void SetUp() override {
        ASSERT_EQ(W().Players().Create(), 0);
        for (QuickSide* side : {&a_, &b_}) {
            side->CreateSheets(5, 3);
            for (std::int32_t s = 0; s < 2; ++s) {
                QuickTeamSheet& sheet = *side->GetSheet(s);
                // The two number ranges must not overlap, because FindSheetEntry is given a player
                // and no side. Bench numbers start 20 above the base, so home gets 1 + 20 = 21 and
                // away 31 + 20 = 51.
                const std::uint16_t base = s == 0 ? 1 : 31;
                for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
                    sheet.Starter(i).player = static_cast<std::uint16_t>(base + i);
                    sheet.Starter(i).position = static_cast<std::uint8_t>(i == 0 ? 5 : 11);
                }
                for (std::int32_t i = 0; i < QuickTeamSheet::kBench; ++i) {
                    sheet.BenchEntry(i).player = static_cast<std::uint16_t>(base + 20 + i);
                }
            }
        }
        // A fixed seed makes each draw predictable, so a test can tell from the final state
        // whether a draw was taken.
        SetGlobalRandomState(12345);
    }
    // The random state is global to the process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    GameWorld& W() { return world_.World(); }
    // Returns a reference into the sheet, so tests can both prepare and read entries through it.
    // The lookup result is dereferenced directly, so the player must be on one of the two sheets.
    QuickSheetEntry& InA(std::uint16_t player) { return *a_.FindSheetEntry(ObjectRef(player, 3)); }
    QuickSheetEntry& InB(std::uint16_t player) { return *b_.FindSheetEntry(ObjectRef(player, 3)); }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
    QuickSide a_;
    QuickSide b_;
};

// The latest key event ends the window: the injury foul at 60 is applied
// (one draw, then nothing more: the fouling player is not in the world) and
// the sending-off at 20 before it is not.
TEST_F(QuickCommit, LatestKeyEventOfTheWindowIsTheOneApplied) {
    b_.AddEvent(QuickEvent::kSendingOff, 20, ObjectRef(4, 3), 0, 1);
    b_.AddEvent(QuickEvent::kInjuryFoul, 60, ObjectRef(33, 3), 1, 4);
    b_.AddEvent(QuickEvent::kInjured, 61, ObjectRef(5, 3), 0, 4);
    // The window passed to Commit ends on the minute of this key event. The plain injury at 61
    // comes first in the list but is no key event, so it is passed over.
    ASSERT_EQ(b_.FindKeyEvent(0)->minute, 60);
    const std::uint32_t discipline = QuickSimEvents();
    EXPECT_EQ(a_.Commit(b_, 0, 60), 0);
    // 12345 x 16807 = 207482415, a single step of the generator. A second draw would leave another
    // value.
    EXPECT_EQ(GlobalRandomState(), 207482415u);  // one step from 12345
    EXPECT_EQ(E::RedCardMinute::Get(InA(4).w1), 0u);
    EXPECT_TRUE(InA(4).IsInPlay());
    EXPECT_EQ(B::SendingsOff::Get(a_.HomeBlock().word2), 0u);
    EXPECT_EQ(a_.GetSheet(0)->playersLost, 0);
    EXPECT_EQ(QuickSimEvents(), discipline);
    EXPECT_EQ(a_.HomeBlock().injuries[0].kind, 0);
}

// A sending-off with value 1 at minute 40: red card, kind 1, off the pitch,
// a booking at 40 - trunc(20 x U), U = 50655/524288 from state 12345, so 39.
TEST_F(QuickCommit, SendingOffAsSecondBookingAddsTheBookingBeforeIt) {
    b_.AddEvent(QuickEvent::kSendingOff, 40, ObjectRef(35, 3), 1, 1);
    // A booking projected for him earlier is not committed over it.
    InB(35).w1 = E::BookingMinute::Set(0, 10);
    InB(35).w3 = E::Bookings::Set(0, 1);
    const std::uint32_t discipline = QuickSimEvents();
    a_.Commit(b_, 0, 40);
    const QuickSheetEntry& off = InA(35);
    EXPECT_EQ(E::RedCardMinute::Get(off.w1), 40u);
    EXPECT_EQ(E::SendingOffKind::Get(off.w4), 1u);
    EXPECT_EQ(E::OffPitch::Get(off.w4), 1u);
    EXPECT_FALSE(off.IsInPlay());
    // One booking, not two: the projected one at minute 10 is dropped and the one derived from the
    // sending-off is kept.
    EXPECT_EQ(E::Bookings::Get(off.w3), 1u);
    EXPECT_EQ(E::BookingMinute::Get(off.w1), 39u);
    EXPECT_EQ(B::SendingsOff::Get(a_.AwayBlock().word2), 1u);
    EXPECT_EQ(B::SendingsOff::Get(a_.HomeBlock().word2), 0u);
    EXPECT_EQ(a_.GetSheet(1)->playersLost, 1);
    // The counter rises once for the sending-off and once for the booking added with it; a booking
    // alone adds one, as the next test shows.
    EXPECT_EQ(QuickSimEvents(), discipline + 2);
    EXPECT_EQ(GlobalRandomState(), 207482415u);
}

TEST_F(QuickCommit, GoalsPenaltiesAndBookingsOfTheWindowAreCarried) {
    B& home = b_.HomeBlock();
    // Goals count when their minute lies after the start and before the end, so 12, 33 and 39 pass
    // while 0 and 40 do not. A key event differs: one exactly on the end minute is applied.
    home.goals[0] = {ObjectRef(5, 3), {}, 0, 0};  // minute 0: never committed
    home.goals[1] = {ObjectRef(7, 3), {}, 0, 12};
    home.goals[2] = {ObjectRef(8, 3), {}, 0, 40};  // the window's end is outside
    home.goals[3] = {ObjectRef(9, 3), {}, 1, 33};
    b_.AwayBlock().goals[0] = {ObjectRef(40, 3), {}, 0, 39};
    home.penalties[0] = {9, 3, 33};
    home.penalties[1] = {6, 3, 45};
    InB(2).w1 = E::BookingMinute::Set(0, 25);
    InB(2).w3 = E::Bookings::Set(0, 1);
    InB(3).w1 = E::BookingMinute::Set(0, 50);
    InB(3).w3 = E::Bookings::Set(0, 1);
    InA(6).w1 = E::RedCardMinute::Set(0, 5);  // sent off in A: no booking
    InB(6).w1 = E::BookingMinute::Set(0, 20);
    // The projection holds a total for the full match length, and Commit takes the share that
    // belongs to the window.
    home.word1 = B::Passes::Set(0, 300);
    const std::uint32_t discipline = QuickSimEvents();

    a_.Commit(b_, 0, 40);
    const B& committed = a_.HomeBlock();
    EXPECT_EQ(committed.GoalCount(), 2);
    EXPECT_EQ(committed.goals[0].scorer, ObjectRef(7, 3));
    EXPECT_EQ(committed.goals[0].minute, 12);
    // Committed goals are packed without gaps: slot 3 of the projection lands in slot 1, right
    // behind the goal at 12.
    EXPECT_EQ(committed.goals[1].scorer, ObjectRef(9, 3));
    EXPECT_EQ(committed.goals[1].penalty, 1);
    EXPECT_EQ(E::Goals::Get(InA(7).w3), 1u);
    EXPECT_EQ(E::Goals::Get(InA(5).w3), 0u);
    EXPECT_EQ(a_.AwayBlock().GoalCount(), 1);
    EXPECT_EQ(committed.penalties[0].taker, 9);
    EXPECT_EQ(committed.penalties[0].minute, 33);
    EXPECT_EQ(committed.penalties[1].minute, 0);
    // The penalty is recorded with the taker's side but counted as conceded on the other side's
    // block. The one at 45 lies past the window and adds nothing.
    EXPECT_EQ(B::PenaltiesConceded::Get(a_.AwayBlock().word0), 1u);
    EXPECT_EQ(B::PenaltiesConceded::Get(committed.word0), 0u);
    EXPECT_EQ(E::BookingMinute::Get(InA(2).w1), 25u);
    EXPECT_EQ(E::Bookings::Get(InA(2).w3), 1u);
    EXPECT_EQ(E::BookingMinute::Get(InA(3).w1), 0u);
    EXPECT_EQ(E::BookingMinute::Get(InA(6).w1), 0u);
    EXPECT_EQ(B::Bookings::Get(committed.word1), 1u);
    // Only the booking of player 2 moves the counter; the goals and the penalty leave it alone.
    EXPECT_EQ(QuickSimEvents(), discipline + 1);
    EXPECT_EQ(B::Passes::Get(committed.word1), 133u);  // trunc(300 x 40 / 90)
    // No key event: no draw.
    EXPECT_EQ(GlobalRandomState(), 12345u);
}

TEST_F(QuickCommit, EightGoalsIsTheMostASideCommits) {
    // The stored count decides the next free slot, so with 7 set the first goal goes to goals[7]
    // and fills the array's last usable place. The second goal is dropped whole, and its scorer
    // gets no goal on his sheet entry either.
    a_.HomeBlock().word0 = B::Goals::Set(0, 7);
    b_.HomeBlock().goals[0] = {ObjectRef(7, 3), {}, 0, 12};
    b_.HomeBlock().goals[1] = {ObjectRef(8, 3), {}, 0, 14};
    a_.Commit(b_, 0, 90);
    EXPECT_EQ(a_.HomeBlock().GoalCount(), 8);
    EXPECT_EQ(a_.HomeBlock().goals[7].scorer, ObjectRef(7, 3));
    EXPECT_EQ(E::Goals::Get(InA(8).w3), 0u);
}

TEST_F(QuickCommit, AfterTheCommitTheProjectionEqualsTheCommittedState) {
    b_.AddEvent(QuickEvent::kSendingOff, 40, ObjectRef(35, 3), 1, 1);
    b_.AddEvent(QuickEvent::kInjured, 10, ObjectRef(3, 3), 0, 4);
    b_.balance.bytes[3] = 55;
    b_.HomeBlock().word1 = B::Passes::Set(0, 300);
    InB(4).w1 = E::Passes::Set(0, 30);
    // Made at 30, inside the window, yet it is not an event, so Commit has to discard it along
    // with the rest of the projected sheet.
    b_.GetSheet(0)->Substitute(ObjectRef(9, 3), ObjectRef(21, 3), 30);
    a_.Commit(b_, 0, 40);
    for (std::int32_t s = 0; s < 2; ++s) {
        const QuickTeamSheet& mine = *a_.GetSheet(s);
        const QuickTeamSheet& theirs = *b_.GetSheet(s);
        for (std::int32_t i = 0; i < QuickTeamSheet::kEntries; ++i) {
            EXPECT_EQ(theirs.entries[i].player, mine.entries[i].player);
            EXPECT_EQ(theirs.entries[i].w1, mine.entries[i].w1);
            EXPECT_EQ(theirs.entries[i].w2, mine.entries[i].w2);
            EXPECT_EQ(theirs.entries[i].w3, mine.entries[i].w3);
            EXPECT_EQ(theirs.entries[i].w4, mine.entries[i].w4);
        }
        // The log is read from index 1, where the first substitution is written, so a zero there
        // shows that the projected change is gone.
        EXPECT_EQ(theirs.substitutionsMade, 0);
        EXPECT_EQ(theirs.log[1].off, 0);
    }
    // The projected substitution was not committed: player 9 still starts.
    EXPECT_EQ(a_.GetSheet(0)->Starter(8).player, 9);
    EXPECT_EQ(E::Passes::Get(InA(4).w1), 13u);  // trunc(30 x 4/9 + 0.5)
    // Only the sheets are copied back. The event list, the balance and the projection's block word
    // start empty again, so a new projection has to fill them afresh.
    EXPECT_TRUE(b_.Events().empty());
    EXPECT_EQ(b_.balance.bytes[3], 0);
    EXPECT_EQ(b_.HomeBlock().word1, 0u);
}

TEST_F(QuickCommit, AssignMakesAnIndependentCopy) {
    a_.AddEvent(QuickEvent::kInjured, 10, ObjectRef(3, 3), 0, 4);
    a_.flags = QuickSide::kNormalTimeOver;
    a_.competitionIndex = 7;
    a_.HomeBlock().word0 = B::Goals::Set(0, 2);
    b_.Assign(a_);
    EXPECT_EQ(b_.Events().size(), 1u);
    EXPECT_EQ(b_.flags, QuickSide::kNormalTimeOver);
    EXPECT_EQ(b_.competitionIndex, 7);
    EXPECT_EQ(b_.HomeBlock().GoalCount(), 2);
    // Each state has its own sheets. If the pointers were shared, changing the projection would
    // change the committed lineup as well, as the write of 99 below would show.
    ASSERT_NE(b_.GetSheet(0), a_.GetSheet(0));
    b_.GetSheet(0)->Starter(0).player = 99;
    EXPECT_EQ(a_.GetSheet(0)->Starter(0).player, 1);
    // Assigning a state to itself must keep its contents; clearing the target before copying would
    // lose the event.
    a_.Assign(a_);
    EXPECT_EQ(a_.Events().size(), 1u);
}

// Two computer clubs of sixteen players each, tactic 1 a 4-4-2.
class QuickSideInit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        Tactic& tactic = *W().Tactics().GetTactic(1);
        const std::uint8_t positions[kTacticSlots] = {5, 1, 8, 8, 3, 9, 11, 11, 10, 6, 15};
        tactic.ref = ObjectRef(1, ObjectType::kTactic);
        for (std::size_t s = 0; s < kTacticSlots; ++s) tactic.slots[s].position = positions[s];
        // The first eleven repeat the tactic's positions in order, and the last five supply the
        // bench.
        const std::uint8_t squad[16] = {5, 1, 8, 8, 3, 9, 11, 11, 10, 6, 15, 5, 8, 11, 6, 3};
        for (std::uint16_t c = 1; c <= 2; ++c) {
            Club& club = test::AddTestClub(W(), c);
            club.m_tactic = ObjectRef(1, ObjectType::kTactic);
            for (std::uint16_t i = 0; i < 16; ++i) {
                // Club 1 gets players 100 to 115 and club 2 gets 200 to 215, so dividing an index
                // by 100 gives the club number.
                const auto index = static_cast<std::uint16_t>(c * 100 + i);
                Player& p = test::AddTestPlayer(W(), index, squad[i], 50 + i);
                p.SetClub(club.m_ref);
                club.GetRoster()->AddMember(p.GetRef());
            }
        }
        fixture_.SetHomeId(1);
        fixture_.SetAwayId(2);
        fixture_.SetId(77);
    }

    GameWorld& W() { return world_.World(); }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
    Fixture fixture_;
};

TEST_F(QuickSideInit, SheetsAreTheClubsSelectedLineups) {
    QuickSide side;
    // The event and flag are leftovers set on purpose, to show that Init replaces the earlier
    // state instead of adding to it.
    side.AddEvent(QuickEvent::kInjured, 10, ObjectRef(3, 3), 0, 4);
    side.flags = QuickSide::kPenalties;
    EXPECT_EQ(side.Init(fixture_.GetRef(), fixture_, 1), 0);
    EXPECT_TRUE(side.Events().empty());
    EXPECT_EQ(side.flags, 0);
    EXPECT_EQ(side.ownerFlag, 1);
    EXPECT_EQ(side.fixtureRef, ObjectRef(77, 14));
    EXPECT_EQ(side.HomeBlock().club, ObjectRef(1, 15));
    EXPECT_EQ(side.AwayBlock().club, ObjectRef(2, 15));
    for (std::int32_t s = 0; s < 2; ++s) {
        const QuickTeamSheet& quick = *side.GetSheet(s);
        const TeamSheet& sheet = *W().Clubs().GetItem(static_cast<std::uint16_t>(s + 1))->GetTeamSheet();
        // No competition: the default bench rules.
        EXPECT_EQ(quick.benchSize, 5);
        EXPECT_EQ(quick.maxSubstitutions, 3);
        EXPECT_EQ(quick.header[0], ObjectRef(static_cast<std::uint16_t>(s + 1), 15));
        EXPECT_EQ(quick.CountStarters(), 11) << "side " << s;
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            EXPECT_EQ(quick.Starter(i).player, sheet.starters[i].player.index);
            EXPECT_EQ(quick.Starter(i).position, sheet.starters[i].position);
            EXPECT_EQ(quick.Starter(i).w2, 0u);
        }
        for (std::int32_t i = 0; i < QuickTeamSheet::kBench; ++i) {
            EXPECT_EQ(quick.BenchEntry(i).player, sheet.substitutes[i].player.index);
        }
        EXPECT_EQ(quick.Starter(0).position, 5);
        EXPECT_EQ(quick.Starter(0).player / 100, s + 1);
    }
}

// An injury foul at 60 whose victim's event is at 61: one draw, then the
// injury is drawn and started, recorded in A's home block with the fouler
// and the victim's minute, and the victim is replaced from the bench.
TEST_F(QuickSideInit, InjuryFoulInjuresAndReplacesTheFouledPlayer) {
    QuickSide a;
    QuickSide b;
    ASSERT_EQ(a.Init(fixture_.GetRef(), fixture_, 1), 0);
    b.Assign(a);
    // Both refs and the position are read before the commit, because Starter(1) holds the
    // replacement afterwards.
    const ObjectRef victim = a.GetSheet(0)->Starter(1).PlayerRef();
    const ObjectRef fouler = a.GetSheet(1)->Starter(3).PlayerRef();
    const std::uint8_t slot = a.GetSheet(0)->Starter(1).position;
    b.AddEvent(QuickEvent::kInjuryFoul, 60, fouler, 1, 4);
    b.AddEvent(QuickEvent::kInjured, 61, victim, 0, 4);
    SetGlobalRandomState(12345);
    a.Commit(b, 0, 60);

    const Player& injured = *W().Players().GetItem(victim.index);
    EXPECT_TRUE(injured.IsInjured());
    const B::InjuryRecord& record = a.HomeBlock().injuries[0];
    EXPECT_EQ(record.player, victim);
    EXPECT_EQ(record.fouler, fouler);
    // The minute comes from the victim's event at 61, although the window ends with the foul at
    // 60.
    EXPECT_EQ(record.minute, 61);
    EXPECT_EQ(record.kind, injured.GetInjury().kind);
    EXPECT_NE(record.kind, 0);
    EXPECT_EQ(a.HomeBlock().injuries[1].kind, 0);
    EXPECT_EQ(a.AwayBlock().injuries[0].kind, 0);
    // The best bench player for the slot came on at 61.
    const QuickTeamSheet& sheet = *a.GetSheet(0);
    EXPECT_EQ(sheet.substitutionsMade, 1);
    EXPECT_EQ(sheet.log[1].off, victim.index);
    EXPECT_EQ(sheet.log[1].minute, 61);
    EXPECT_EQ(sheet.Starter(1).position, slot);
    EXPECT_NE(sheet.Starter(1).player, victim.index);
    // A replaced player stays findable on the sheet, now with his substitution minute filled in.
    const QuickSheetEntry* off = a.FindSheetEntry(victim);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(E::SubstitutionMinute::Get(off->w4), 61u);
    // A replaced player is not a lost one; the sending-off test is where this count goes up.
    EXPECT_EQ(sheet.playersLost, 0);

    // The same foul once more finds the victim injured already: the draw
    // is taken and nothing else happens.
    b.AddEvent(QuickEvent::kInjuryFoul, 70, fouler, 1, 4);
    b.AddEvent(QuickEvent::kInjured, 70, victim, 0, 4);
    SetGlobalRandomState(12345);
    // The second window starts where the first ended. The first commit emptied b's event list, so
    // both events had to be added again.
    a.Commit(b, 60, 70);
    EXPECT_EQ(GlobalRandomState(), 207482415u);
    EXPECT_EQ(a.HomeBlock().injuries[1].kind, 0);
    EXPECT_EQ(a.GetSheet(0)->substitutionsMade, 1);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST_F(QuickSideInit, MissingHomeClubLeavesTheStateEmpty) {
    // Only clubs 1 and 2 exist. With the home club missing, Init still returns 0 and leaves the
    // away side empty too, although club 2 is there; callers must check the club refs, not the
    // return value.
    fixture_.SetHomeId(9);
    QuickSide side;
    EXPECT_EQ(side.Init(fixture_.GetRef(), fixture_, 1), 0);
    EXPECT_TRUE(side.HomeBlock().club.IsNull());
    EXPECT_TRUE(side.AwayBlock().club.IsNull());
    ASSERT_NE(side.GetSheet(0), nullptr);
    EXPECT_EQ(side.GetSheet(0)->CountStarters(), 0);
    EXPECT_EQ(side.GetSheet(1)->CountStarters(), 0);
}

// The news of an injury in a quick-simulated match is no e-mail: it is
// posted with category 1, as the watched match posts it. The injured
// player's club plays in a running league, so the news is not refused.
TEST(QuickSideInjuryNews, TheInjuryNewsIsPostedWithCategory1) {
    test::LiveMatchWorld w;
    test::LoadSampleMessages(w);
    Fixture& fixture = w.LeagueFixture();
    ASSERT_NE(fixture.GetDefinition(), nullptr);
    fixture.GetDefinition()->SetActive(true);
    FixtureSystem* fixtures = CurrentFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    // The id goes in before the fixture is entered, because GetRef builds the ref from it.
    fixture.SetId(5);
    fixtures->EnterFixture(fixture);
    QuickSide a;
    QuickSide b;
    ASSERT_EQ(a.Init(fixture.GetRef(), fixture, 1), 0);
    b.Assign(a);
    const ObjectRef victim = a.GetSheet(0)->Starter(1).PlayerRef();
    const ObjectRef fouler = a.GetSheet(1)->Starter(3).PlayerRef();
    ASSERT_FALSE(victim.IsNull());
    b.AddEvent(QuickEvent::kInjuryFoul, 60, fouler, 1, 4);
    b.AddEvent(QuickEvent::kInjured, 61, victim, 0, 4);
    SetGlobalRandomState(12345);
    a.Commit(b, 0, 60);
    ASSERT_TRUE(w.World().Players().GetItem(victim.index)->IsInjured());
    MessageManager& inbox = w.World().Informer();
    const std::int32_t slot = inbox.FindById(QuickSide::kInjuryMessage);
    // FindById gives -1 when no such message was posted, so the slot must be checked before
    // GetMessage uses it.
    ASSERT_NE(slot, -1);
    EXPECT_EQ(inbox.GetMessage(slot)->delay, 1);
    EXPECT_EQ(inbox.GetMessage(slot)->subject, ObjectRef(0, ObjectType::kGeneralNews));
    // Takes the fixture out of the fixture system while the object is still alive, undoing
    // EnterFixture.
    fixtures->ClearFixtureSlot(fixture.GetRef());
    SetGlobalRandomState(kInitialGlobalRandomState);
}

}  // namespace
}  // namespace varnok
