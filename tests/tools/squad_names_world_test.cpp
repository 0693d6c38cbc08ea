// No squad shows two players by one name: the short name ("F surname") the
// screens show each player by. The sample world's squads hold none twice
// from the new game on, and new players take names their club does not hold
// yet: on the sample world (seed 8, one day in) a computer club that makes
// twenty players to fill its squad gets twenty short names none of its other
// players shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

std::string ShortName(const Player& player) {
    char name[64];
    player.GetShortName(name, sizeof(name));
    return name;
}

using SampleSquadNames = test::SampleWorldTest;

TEST_F(SampleSquadNames, NoSquadShowsTwoPlayersByOneName) {
    std::map<std::uint16_t, std::map<std::string, std::int32_t>> squads;
    std::int32_t players = 0;
    for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
        const Player* player = world_->Players().GetItem(i);
        if (!player || !player->GetClubRef().IsClub()) continue;
        ++squads[player->GetClubRef().index][ShortName(*player)];
        ++players;
    }
    EXPECT_GE(squads.size(), 50u);
    EXPECT_GT(players, 1000);
    std::vector<std::string> clashes;
    for (const auto& [club, names] : squads) {
        for (const auto& [name, count] : names) {
            if (count > 1)
                clashes.push_back("club " + std::to_string(club) + ": " + name + " x" +
                                  std::to_string(count));
        }
    }
    EXPECT_TRUE(clashes.empty()) << clashes.size() << " clashes, the first " << clashes.front();
}

TEST(SquadNames, AClubsNewPlayersTakeNamesItDoesNotHold) {
    constexpr std::int32_t kMade = 20;
    std::vector<std::string> clashes;
    std::int32_t made = 0;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 1;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        Club* club = world.Clubs().GetItem(2);
        if (!club || !club->GetRoster()) return std::string("no club 2");
        for (std::int32_t i = 0; i < kMade; ++i) {
            const ObjectRef ref = club->CreateGeneratedPlayer(static_cast<std::uint8_t>(1 + i % 8));
            const Player* player = ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
            if (!player) return std::string("no generated player");
            ++made;
            for (const ObjectRef& member : club->GetRoster()->Members()) {
                const Player* other = member.IsPlayer() && member != ref ? refs::ToPlayer(member) : nullptr;
                if (other && ShortName(*other) == ShortName(*player)) clashes.push_back(ShortName(*player));
            }
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(made, kMade);
    EXPECT_TRUE(clashes.empty()) << clashes.size() << " clashes, the first " << clashes.front();
}

}  // namespace
}  // namespace varnok
