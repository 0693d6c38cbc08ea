// The user's training on the sample world (seed 8, user at club 1): a new
// schedule is neutral and leaves every skill as the player's age shows it;
// weeks of the coach's plan raise the skills of the user's players, and only
// theirs.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr std::int32_t kFirstSkill = 7, kLastSkill = 26;

// The gains (effective minus untrained) over the skills of a club's
// players, each skill's value below 90 so that no clamp hides a gain.
std::set<std::int32_t> Gains(const Club& club) {
    std::set<std::int32_t> gains;
    for (const ObjectRef& ref : club.GetRoster()->Members()) {
        const Player* player = ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
        if (!player) continue;
        for (std::int32_t k = kFirstSkill; k <= kLastSkill; ++k) {
            const std::int32_t untrained = UntrainedAttribute(*player, player->GetStoredAttribute(k));
            if (untrained < 90) gains.insert(EffectiveAttribute(*player, k) - untrained);
        }
    }
    return gains;
}

TEST(UserTraining, ANeutralScheduleChangesNothingAndWeeksOfTrainingRaiseTheSkills) {
    std::set<std::int32_t> first, later, computer;
    std::int32_t day = 0;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 120;
    options.userClub = 1;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        const Club* user = world.Clubs().GetItem(1);
        const Club* other = world.Clubs().GetItem(2);
        if (!user || !other) return std::string("no clubs 1 and 2");
        if (day == 1) first = Gains(*user);
        if (day == 120) {
            later = Gains(*user);
            computer = Gains(*other);
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(first, std::set<std::int32_t>{0});
    // Seventeen weeks of the plan lift each balance figure to about 0.5:
    // (4 + 2) x 0.5, less a tenth for the club's first-level training
    // centre, rounded.
    EXPECT_EQ(later, std::set<std::int32_t>{3});
    EXPECT_EQ(computer, std::set<std::int32_t>{0});
}

}  // namespace
}  // namespace varnok
