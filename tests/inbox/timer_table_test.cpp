// The script timers: values capped at 150, the daily fall by the decrement,
// look-ups at the table's edge, a full table, and the readers outside the
// scripts (the bid and contract evaluations' seam and the board's patience
// in the user's daily turn).

#include "inbox/scripts/timer_table.h"

#include <gtest/gtest.h>

#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/player_services.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/game_clock.h"

namespace varnok {
namespace {

constexpr ObjectRef kPlayer{7, 3};

GameClock NewDayClock() {
    GameClock clock;
    clock.SetFlags(GameClock::kNewDay);
    return clock;
}

TimerEntry Made(std::int32_t key, std::int32_t value, ObjectRef subject) {
    TimerEntry e;
    e.Set(key, value);
    e.subject = subject;
    return e;
}

TEST(TimerTable, AnEntryOfOneIsGoneTheNextNewDay) {
    TimerTable table;
    const std::int32_t at = table.Add(Made(5, 1, kPlayer));
    ASSERT_EQ(at, 0);
    table.DailyUpdate(NewDayClock());
    EXPECT_FALSE(table.GetEntry(at)->IsActive());
    EXPECT_EQ(table.Find(0, 5, kPlayer), -1);
}

TEST(TimerTable, EntriesFallByTwoADayAndOnlyOnANewDay) {
    TimerTable table;
    table.Add(Made(5, 100, kPlayer));
    table.DailyUpdate(GameClock());  // a step without the new-day flag
    EXPECT_EQ(table.ValueOf(5, kPlayer), 100);
    // 100 lasts 50 days: 49 new days leave 2, the 50th ends it.
    for (int day = 0; day < 49; ++day) table.DailyUpdate(NewDayClock());
    EXPECT_EQ(table.ValueOf(5, kPlayer), 2);
    table.DailyUpdate(NewDayClock());
    EXPECT_EQ(table.Find(0, 5, kPlayer), -1);
}

TEST(TimerEntry, SetValueCapsAt150AndResetsAtZeroOrLess) {
    struct Case {
        std::int32_t set;
        bool active;
        std::int32_t stored;
    };
    const Case cases[] = {{200, true, 150}, {150, true, 150}, {1, true, 1}, {0, false, 0}, {-5, false, 0}};
    for (const Case& c : cases) {
        TimerEntry e = Made(9, 40, kPlayer);
        e.SetValue(c.set);
        EXPECT_EQ(e.IsActive(), c.active) << c.set;
        EXPECT_EQ(e.value, c.stored) << c.set;
        if (!c.active) {
            EXPECT_EQ(e.key, 0);
            EXPECT_TRUE(e.subject.IsNull());
            EXPECT_EQ(e.decrement, 2);
        }
    }
}

TEST(TimerTable, FindFrom499ScansTheLastEntryAnd500AnswersNone) {
    TimerTable table;
    for (std::int32_t i = 0; i < TimerTable::kCapacity; ++i) ASSERT_EQ(table.Add(Made(3, 50, kPlayer)), i);
    EXPECT_EQ(table.Find(499, 3, kPlayer), 499);
    EXPECT_EQ(table.Find(500, 3, kPlayer), -1);
    EXPECT_EQ(table.Find(-1, 3, kPlayer), -1);
    EXPECT_EQ(table.GetEntry(500), nullptr);
    EXPECT_EQ(table.GetEntry(-1), nullptr);
    ASSERT_NE(table.GetEntry(499), nullptr);
    // Full: nothing more is added.
    EXPECT_EQ(table.Add(Made(4, 10, kPlayer)), -1);
    // A freed slot is the next one filled.
    table.GetEntry(17)->Reset();
    EXPECT_EQ(table.Add(Made(4, 10, kPlayer)), 17);
}

TEST(TimerTable, FindMatchesKeyAndBothHalvesOfTheSubject) {
    TimerTable table;
    table.Add(Made(3, 10, ObjectRef(7, 15)));  // same index, a club
    table.Add(Made(2, 20, kPlayer));           // another key
    table.Add(Made(3, 30, kPlayer));
    EXPECT_EQ(table.Find(0, 3, kPlayer), 2);
    EXPECT_EQ(table.Find(3, 3, kPlayer), -1);
    EXPECT_EQ(table.ValueOf(3, ObjectRef(7, 15)), 10);
}

// The seam the bid and contract evaluations read answers from the world's table.
TEST(TimerTable, TheEvaluationsReadTheWorldTable) {
    test::PeopleWorld world({}, {});
    std::int32_t value = -1;
    EXPECT_FALSE(GetPlayerServices().ScriptTimerValue(3, kPlayer, &value));
    world.World().Timers().Add(Made(3, 120, kPlayer));
    ASSERT_TRUE(GetPlayerServices().ScriptTimerValue(3, kPlayer, &value));
    EXPECT_EQ(value, 120);
    world.World().Reset();
    EXPECT_EQ(world.World().Timers().ActiveCount(), 0);
}

// The chairman's patience timer in the user's daily turn: at 100 or more
// message 277; below it the impatience flag (bit 9) is cleared.
TEST(TimerTable, TheBoardOutOfPatiencePosts277AndBelow100ClearsBit9) {
    struct Case {
        std::int32_t timer;  // 0: no timer
        std::int32_t posts;
        bool flagKept;
    };
    const Case cases[] = {{0, 0, true}, {99, 0, false}, {100, 1, true}, {150, 1, true}};
    for (const Case& c : cases) {
        test::PeopleWorld world({}, {});
        ASSERT_EQ(world.World().Clubs().CreateTable(), 0);
        Club& club = test::AddTestClub(world.World(), 4);
        UserManager user;
        user.Person::SetClub(club.m_ref);
        user.userFlags |= 1u << 9;
        const ObjectRef chairman(4, 13);
        if (c.timer > 0) world.World().Timers().Add(Made(TimerTable::kKeyPatience, c.timer, chairman));
        MessagePostRecorder recorder;
        user.DailyUpdate(NewDayClock(), 0);
        EXPECT_EQ(recorder.Count(277), c.posts) << c.timer;
        if (c.posts > 0) {
            EXPECT_EQ(recorder.Last(277)->subject, chairman);
        }
        EXPECT_EQ((user.userFlags & (1u << 9)) != 0, c.flagKept) << c.timer;
    }
}

}  // namespace
}  // namespace varnok
