// The friendlies the user's coach arranges before the season, for the user
// at every club of the sample world in turn: each lies on a day still to
// come when it is arranged, never on a day already gone (a match there
// would be named as the next match with a past date and played unseen).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/packed_date.h"
#include "base/time_units.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/user_flags.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

// From the new game (1 July) past the league's start in early August.
constexpr std::int32_t kPreSeasonDays = 42;
// More clubs than the sample world has: the run for a club it lacks ends
// the sweep.
constexpr std::int32_t kClubsTried = 200;

std::string DayText(std::uint32_t day) {
    PackedDate date;
    date.SetFromMinutes(day * kMinutesPerDay);
    return std::to_string(date.Day()) + "/" + std::to_string(date.Month()) + "/" +
           std::to_string(date.Year());
}

TEST(PreSeasonFriendlies, EveryFriendlyTheCoachArrangesLiesOnADayStillToCome) {
    const std::string data = test::SampleDataFolder();
    ASSERT_FALSE(data.empty());
    std::int32_t clubsRun = 0;
    std::int32_t friendlies = 0;
    for (std::int32_t club = 1; club <= kClubsTried; ++club) {
        // Each friendly of the user's club by its id, with the day it was
        // first seen.
        std::map<std::uint16_t, std::uint32_t> seen;
        WorldRunOptions options;
        options.dataDir = data;
        options.seed = static_cast<std::uint32_t>(club);
        options.days = kPreSeasonDays;
        options.userClub = club;
        options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
            // The user leaves the friendlies to his coach, who arranges
            // them when the league's draw comes.
            if (UserManager* user = world.Users().CurrentUser())
                user->userFlags |= kUserFlagCoachArrangesFriendlies;
            const std::uint32_t today = world.Clock().GetMinutes() / kMinutesPerDay;
            RefList list;
            FixtureFilter filter;
            filter.out = &list;
            filter.club = world.Users().GetCurrentClubRef();
            filter.friendly = 2;
            world.Competitions().GetFixtureSystem()->ListFixtures(filter);
            for (const ObjectRef& ref : list) {
                const Fixture* fixture = world.Competitions().GetFixtureSystem()->GetFixture(ref);
                if (!fixture || seen.count(ref.index)) continue;
                seen[ref.index] = today;
                ++friendlies;
                const std::uint32_t day = fixture->KickOffMinutes() / kMinutesPerDay;
                if (day <= today) {
                    return "club " + std::to_string(club) + ": a friendly arranged on " + DayText(today) +
                           " is dated " + DayText(day);
                }
            }
            return {};
        };
        const WorldRunResult result = RunWorld(options);
        if (result.code == kRunNoSuchClub) break;
        ++clubsRun;
        EXPECT_EQ(result.code, 0) << result.error;
    }
    EXPECT_GE(clubsRun, 50);
    EXPECT_GT(friendlies, 0);
}

}  // namespace
