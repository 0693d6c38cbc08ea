/*
 * Covers the life of a game world, from construction through a new game to reset and destruction,
 * and the process-wide state that goes with it. Constructing a world or starting a game on it
 * makes it the current one, and the free functions for strings, texts and the date read from that
 * world. One test keeps several worlds alive at once to check which of them is seen. The fixture
 * writes a small sample world to a folder before each test.
 */
#include "world/game_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/string_table.h"
#include "tests/world/small_world.h"
#include "world/city.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/stadium.h"

using namespace varnok;
using varnok::test::SmallWorld;

namespace {

const PackedDate kStart = PackedDate::Make(2006, 7, 1, 9, 30);

class GameWorldTest : public varnok::test::WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        SmallWorld().WriteTo(dir_);
    }
    // Has no effect when called; the tests compare its address to see which hook slots are set.
    static void Hook() {}
};

TEST_F(GameWorldTest, ConstructionMakesAnEmptyCurrentWorld) {
    // 99 differs from the 54321 expected below, so the check proves that construction itself sets
    // the random state.
    SetGlobalRandomState(99);
    auto world = std::make_unique<GameWorld>();
    EXPECT_EQ(CurrentWorld(), world.get());
    EXPECT_EQ(GlobalRandomState(), 54321u);
    EXPECT_EQ(world->GameStarted(), 0);
    EXPECT_EQ(world->BusyWord(), GameWorld::kBusyIdle);
    EXPECT_EQ(world->Countries().UsedCount(), 0);
    EXPECT_EQ(world->GetWorldStrings(), nullptr);
    EXPECT_EQ(WorldStrings(), nullptr);
    EXPECT_EQ(CurrentCalendarTexts().strings, nullptr);
    world.reset();
    EXPECT_EQ(CurrentWorld(), nullptr);
    EXPECT_EQ(LanguageStrings(), nullptr);
}

TEST_F(GameWorldTest, ResetEmptiesAStartedWorld) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 777, &Hook, &Hook, nullptr, nullptr, 0), 0);
    world.SetSecondPostPassHook(&Hook);
    world.SetRequestWord(3);
    world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
    // The draw moves the random state on, so the 54321 seen after Reset cannot be a leftover.
    NextGlobalRandom();

    world.Reset();
    EXPECT_EQ(world.GameStarted(), 0);
    EXPECT_EQ(world.WorldSeed(), 0u);
    EXPECT_EQ(world.RequestWord(), 0);
    EXPECT_EQ(world.PreAdvanceHook(), nullptr);
    EXPECT_EQ(world.PostPassHook(), nullptr);
    EXPECT_EQ(world.SecondPostPassHook(), nullptr);
    EXPECT_EQ(world.Language(), 1);
    EXPECT_STREQ(world.Settings().languageDirs[1], "");
    // The three tables are viewed through their common base class, so one set of checks serves
    // them all.
    for (const WorldTableBase* table :
         {static_cast<WorldTableBase*>(&world.Countries()), static_cast<WorldTableBase*>(&world.Cities()),
          static_cast<WorldTableBase*>(&world.Stadiums())}) {
        EXPECT_EQ(table->UsedCount(), 0);
        EXPECT_FALSE(table->IsCreated());
        EXPECT_STREQ(table->Name(), "");
    }
    EXPECT_EQ(world.GetWorldStrings(), nullptr);
    EXPECT_EQ(world.GetLanguageStrings(), nullptr);
    EXPECT_EQ(world.Clock().GetMinutes(), 0u);
    EXPECT_EQ(world.Clock().GetPreviousMinutes(), 0u);
    // The other clock fields keep their values.
    EXPECT_EQ(world.Clock().Date().Value(), kStart.Value());
    EXPECT_NE(world.Clock().GetTarget(), 0u);
    EXPECT_EQ(GlobalRandomState(), 54321u);
}

TEST_F(GameWorldTest, NewGameKeepsItsHooksAndArchive) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 1, &Hook, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(world.PreAdvanceHook(), &Hook);
    EXPECT_EQ(world.PostPassHook(), nullptr);
    EXPECT_EQ(world.Archive(), nullptr);
    CalendarTexts texts = CurrentCalendarTexts();
    EXPECT_EQ(texts.strings, world.GetLanguageStrings());
    EXPECT_EQ(texts.language, 1);
}

// Today and a text by id, as every layer reads them: the clock's date (and
// the same day at 00:00), and "" rather than null for a text that is missing,
// with or without a world.
TEST_F(GameWorldTest, TodayAndLanguageTextsReadTheCurrentWorld) {
    // No world exists at this point, so the date is the zero value and the text is empty.
    EXPECT_EQ(WorldToday().Value(), 0u);
    ASSERT_NE(LanguageText(1), nullptr);
    EXPECT_STREQ(LanguageText(1), "");
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 1, &Hook, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(WorldToday().Value(), kStart.Value());
    EXPECT_EQ(WorldDay().Value(), PackedDate::Make(2006, 7, 1).Value());
    ASSERT_NE(LanguageText(0x7FFFFFFF), nullptr);
    EXPECT_STREQ(LanguageText(0x7FFFFFFF), "");
}

// Each round is a whole new game: the normal run plays a few, the sanitizer
// run (which looks for memory faults between one world and the next) plays 40.
#if defined(VARNOK_SANITIZED)
constexpr int kWorldRounds = 40;
#else
constexpr int kWorldRounds = 3;
#endif

TEST_F(GameWorldTest, WorldsCanBeCreatedResetAndDestroyedManyTimes) {
    for (int round = 0; round < kWorldRounds; ++round) {
        SCOPED_TRACE(round);
        auto world = std::make_unique<GameWorld>();
        ASSERT_EQ(
            world->NewGame(kStart, static_cast<std::uint32_t>(round), nullptr, nullptr, nullptr, nullptr, 0),
            0);
        ASSERT_EQ(world->KickstartCompetitions(0), 0);
        EXPECT_STREQ(world->Countries().GetItem(7)->GetName(), "Southmark");
        // Odd rounds reset before destruction and even ones do not, so both ways of ending a world
        // are followed by a new one. With three rounds, only round 1 resets.
        if (round % 2) world->Reset();
        world.reset();
        EXPECT_EQ(CurrentWorld(), nullptr);
    }
}

TEST_F(GameWorldTest, TheLatestWorldIsCurrentAndOutlivesAnEarlierOne) {
    auto first = std::make_unique<GameWorld>();
    ASSERT_EQ(first->NewGame(kStart, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    auto second = std::make_unique<GameWorld>();
    EXPECT_EQ(CurrentWorld(), second.get());
    // The current world's tables are the ones every subsystem sees.
    EXPECT_EQ(WorldStrings(), nullptr);
    // The second world was constructed later and is current, so destroying the first has to leave
    // the current pointer alone; clearing it without a check would lose the living world.
    first.reset();
    EXPECT_EQ(CurrentWorld(), second.get());
    // A new game makes its world current again.
    GameWorld third;
    // Constructing the third world took the current place from the second, so the checks below
    // hold only if NewGame claims it back.
    ASSERT_EQ(second->NewGame(kStart, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(CurrentWorld(), second.get());
    EXPECT_EQ(WorldStrings(), second->GetWorldStrings());
}

TEST_F(GameWorldTest, KickstartRunsOnlyFromIdleOrLoading) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    struct Case {
        std::int32_t busy;
        std::int32_t afterLoad;
        bool runs;
    } cases[] = {
        {GameWorld::kBusyIdle, 0, true},       {GameWorld::kBusyLoading, 1, true},
        {GameWorld::kBusySaving, 0, false},    {GameWorld::kBusyAdvancing, 0, false},
        {GameWorld::kBusyKickstart, 1, false}, {GameWorld::kBusyProcessing, 1, false},
    };
    // KickstartCompetitions returns 0 whether it runs or not, so the busy word and the progress
    // text tell the two apart. A run ends at idle, even from loading; a call that does not run
    // leaves the word as set and reports nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        world.SetBusyWord(c.busy);
        // Text left from the case before would otherwise make a call that did nothing look like a
        // run.
        progress().clear();
        EXPECT_EQ(world.KickstartCompetitions(c.afterLoad), 0);
        if (c.runs) {
            EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
            ASSERT_FALSE(progress().empty());
            EXPECT_EQ(progress().back(), "Core Part 2 - Completed Sucessfully\n");
        } else {
            EXPECT_EQ(world.BusyWord(), c.busy);
            EXPECT_TRUE(progress().empty());
        }
    }
}

}  // namespace
