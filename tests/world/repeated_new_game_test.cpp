// New games one after another in one process, as when the player goes back
// to the menu and starts again: what a world leaves behind when it is
// destroyed must not reach the next new game. The world, its tables and the
// global generator start from the seed; the players' attribute generator is
// the one piece of state that runs on from program start to program end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/random.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/save_globals.h"

namespace varnok {
namespace {

constexpr PackedDate kStart = PackedDate::Make(2006, 6, 25);
constexpr std::uint32_t kSeed = 8;

// A world as the checksums of a save see it, the players injured on its
// clock and the global generator's state.
struct WorldPrint {
    WorldChecksums sums;
    std::int32_t injured = 0;
    std::uint32_t globalRandom = 0;
};

WorldPrint PrintOf(const GameWorld& world) {
    WorldPrint print;
    ComputeWorldChecksums(world, print.sums);
    world.Players().ForEachConst(
        [&print](const Player& p) { print.injured += p.GetInjury().IsActive() ? 1 : 0; });
    print.globalRandom = GlobalRandomState();
    return print;
}

void ExpectSame(const WorldPrint& a, const WorldPrint& b, const char* when) {
    SCOPED_TRACE(when);
    for (std::size_t g = 0; g < kChecksumGroups; ++g)
        EXPECT_EQ(a.sums.sums[g], b.sums.sums[g]) << "group " << g;
    EXPECT_EQ(a.injured, b.injured);
    EXPECT_EQ(a.globalRandom, b.globalRandom);
}

class RepeatedNewGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        ProgramStartFlags();
    }
    void TearDown() override {
        GetLoggedUser().ResetForNewGame();
        ProgramStartFlags();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }
    static void ProgramStartFlags() {
        GetCoreFlags() = CoreFlags{};
        GetCoreFlags().Reset();
    }

    // A new game on the sample data (the sample runs' countries active, the
    // competitions kick-started), printed as it starts and after `days`
    // days; the world is destroyed on return.
    static void NewGame(std::uint32_t seed, std::int32_t days, WorldPrint* atStart, WorldPrint* later) {
        auto world = std::make_unique<GameWorld>();
        ASSERT_EQ(world->NewGame(kStart, seed, nullptr, nullptr, nullptr, nullptr, 0), 0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        ASSERT_EQ(world->KickstartCompetitions(0), 0);
        GetLoggedUser().ResetForNewGame();
        if (atStart) *atStart = PrintOf(*world);
        for (std::int32_t day = 0; day < days; ++day) {
            world->Clock().SetTarget(world->Clock().GetMinutes() + 1440);
            for (int run = 0; run < 8 && world->Clock().GetTarget() != 0; ++run) world->WorkerTick();
            ASSERT_EQ(world->Clock().GetTarget(), 0u) << "day " << day;
        }
        if (later) *later = PrintOf(*world);
    }

    std::string savedBase_;
};

TEST_F(RepeatedNewGameTest, AfterAnotherWorldPlayedDaysTheSameSeedGivesTheSameWorld) {
    // The first game of a program run.
    ResetAttributeRandom();
    WorldPrint fresh;
    WorldPrint freshLater;
    NewGame(kSeed, 5, &fresh, &freshLater);
    ASSERT_FALSE(HasFatalFailure());

    // Another world plays on another seed and is destroyed.
    NewGame(3, 10, nullptr, nullptr);
    ASSERT_FALSE(HasFatalFailure());

    // A new game that starts a program run of its own.
    ResetAttributeRandom();
    WorldPrint again;
    WorldPrint againLater;
    NewGame(kSeed, 5, &again, &againLater);
    ASSERT_FALSE(HasFatalFailure());
    ExpectSame(fresh, again, "at the start");
    ExpectSame(freshLater, againLater, "after five days");
}

// The players' attribute generator is never reseeded: a second new game in
// the same program run draws its players' fitness where the first left the
// generator, so its players differ while everything else is the seed's.
TEST_F(RepeatedNewGameTest, OnlyThePlayersAttributeGeneratorRunsOnIntoTheNextNewGame) {
    ResetAttributeRandom();
    WorldPrint first;
    NewGame(kSeed, 0, &first, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t afterFirst = AttributeRandomState();
    EXPECT_NE(afterFirst, kInitialGlobalRandomState);

    WorldPrint second;
    NewGame(kSeed, 0, &second, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t secondPlayers = second.sums.sums[kSumPlayers];
    EXPECT_NE(secondPlayers, first.sums.sums[kSumPlayers]);
    second.sums.sums[kSumPlayers] = first.sums.sums[kSumPlayers];
    ExpectSame(first, second, "every other group");

    // Put back where the first game left it, the generator gives the second
    // game's players again.
    SetAttributeRandomState(afterFirst);
    WorldPrint third;
    NewGame(kSeed, 0, &third, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(third.sums.sums[kSumPlayers], secondPlayers);
}

}  // namespace
}  // namespace varnok
