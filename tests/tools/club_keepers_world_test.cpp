// Goalkeepers of the computer clubs over seasons of the sample world, run
// through the world runner as varnok-world runs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/team_sheet.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_check.h"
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

bool IsDay(const GameWorld& world, std::int32_t day, std::int32_t month, std::int32_t year) {
    const PackedDate date = world.Clock().Date();
    return date.Day() == day && date.Month() == month && date.Year() == year;
}

// The goalkeepers on a club's roster.
std::vector<ObjectRef> RosterKeepers(const Club& club) {
    std::vector<ObjectRef> keepers;
    for (const ObjectRef member : club.GetRoster()->Members()) {
        const Player* player = member.type == ObjectType::kPlayer ? refs::ToPlayer(member) : nullptr;
        if (player && player->GetPosition().Group() == kGroupGoalkeeper) keepers.push_back(member);
    }
    return keepers;
}

// The yearly removal of generated players on 20 June takes a computer club's
// generated goalkeeper with the others, even when he is its only one. The
// club then has no goalkeeper on its roster, and its squad review, finding
// the goalkeeper's group empty, bids for one in the summer window: before
// its first match of the season a bought (not generated) keeper is on its
// roster, and no day breaks an invariant. Club 1's keepers are made centre
// backs on 10 June 2007 and a generated keeper joins in their place.
TEST(ClubKeepersWorld, AClubLeftWithoutAKeeperOnTheTwentiethOfJuneBuysOneBeforeItsFirstMatch) {
    constexpr std::uint16_t kClub = 1;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 4;
    options.days = 420;
    ObjectRef generated;
    bool afterReset = false, generatedGone = false;
    std::int32_t keepersAfterReset = -1;
    std::int32_t boughtAtFirstMatch = -1;
    std::string broken;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        Club* club = world.Clubs().GetItem(kClub);
        if (!club) return std::string("no club");
        if (IsDay(world, 10, 6, 2007)) {
            for (const ObjectRef keeper : RosterKeepers(*club)) refs::ToPlayer(keeper)->SetPositionCode(8);
            generated = club->FillGoalkeeperSlot(ObjectRef());
        } else if (IsDay(world, 21, 6, 2007)) {
            afterReset = true;
            generatedGone = refs::ToPlayer(generated) == nullptr;
            keepersAfterReset = static_cast<std::int32_t>(RosterKeepers(*club).size());
        }
        if (!afterReset) return std::string();
        if (broken.empty()) broken = CheckWorldDay(world);
        if (boughtAtFirstMatch >= 0) return std::string();
        // The first day after the reset on which the club played.
        const std::uint32_t now = world.Clock().GetMinutes();
        const std::uint32_t today = now - now % kMinutesPerDay;
        const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
        for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
            if (day->item->Minutes() + kMinutesPerDay != today) continue;
            for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
                const Fixture& f = *node->item;
                if (!f.IsPlayed() || (f.HomeId() != kClub && f.AwayId() != kClub)) continue;
                boughtAtFirstMatch = 0;
                for (const ObjectRef keeper : RosterKeepers(*club))
                    boughtAtFirstMatch += refs::ToPlayer(keeper)->IsGenerated() ? 0 : 1;
            }
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_FALSE(generated.IsNull());
    EXPECT_TRUE(generatedGone);
    EXPECT_EQ(keepersAfterReset, 0);
    EXPECT_GT(boughtAtFirstMatch, 0);
    EXPECT_EQ(broken, "");
}

}  // namespace
}  // namespace varnok
