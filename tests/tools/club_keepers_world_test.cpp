// Goalkeepers of the computer clubs over seasons of the sample world, run
// through the world runner as varnok-world runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "people/club.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/team_sheet.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

// A club whose fit players hold no goalkeeper (its last one sold, or the
// only fit one sold while another is injured) still has a goalkeeper in
// goal: the line-up picked for its next match gets a generated one instead
// of putting an outfield player in goal. Seed 1 sells Ostenbrack Nord's only
// fit keeper on day 1118 and Brackenfold United's last keeper on day 1286;
// every line-up's goal slot is read after every day.
TEST(ClubKeepersWorld, EveryLineUpHasAGoalkeeperInGoal) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 1;
    options.days = 1300;
    std::int32_t day = 0;
    std::vector<std::string> outfieldInGoal;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
            const Club* club = world.Clubs().GetItem(i);
            const TeamSheet* sheet = club ? club->GetTeamSheet() : nullptr;
            if (!sheet) continue;
            const Player* inGoal = refs::ToPlayer(sheet->starters[0].player);
            if (inGoal && PositionGroup(inGoal->GetPosition().Code()) != kGroupGoalkeeper &&
                outfieldInGoal.size() < 10) {
                outfieldInGoal.push_back("day " + std::to_string(day) + ": " + club->GetName());
            }
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    std::string found;
    for (const std::string& line : outfieldInGoal) found += line + "\n";
    EXPECT_TRUE(outfieldInGoal.empty()) << found;
}

}  // namespace
}  // namespace varnok
