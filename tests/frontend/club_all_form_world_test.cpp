// The form of all competitions (field 114) on the sample world with a user
// at club 1, which plays its league, its cup and a European group: the
// letters are the club's latest results by kick-off, oldest on the left,
// though the fixture table keeps each competition's fixtures together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_registrars.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr ObjectRef kUserClub{1, ObjectType::kClub};
constexpr std::size_t kLetters = 11;

// The letters of the played fixtures in the given order: the last eleven.
std::string Letters(const std::vector<const Fixture*>& fixtures) {
    std::string text;
    for (const Fixture* fixture : fixtures) {
        const ObjectRef winner = fixture->GetWinner();
        const std::int32_t id = winner.index == 0 ? 700 : winner.index == kUserClub.index ? 699 : 701;
        text.push_back(LanguageStrings()->GetString(id)[0]);
    }
    return text.size() > kLetters ? text.substr(text.size() - kLetters) : text;
}

TEST(ClubAllForm, TheLettersFollowTheKickOffsAcrossCompetitions) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 300;
    options.userClub = 1;
    std::string expected, shown;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        RefList list;
        list.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &list;
        filter.club = kUserClub;
        filter.to = world.Clock().GetMinutes() + 1440;
        filter.friendly = 1;
        filter.playedOnly = 1;
        world.Competitions().GetFixtureSystem()->ListFixtures(filter);
        std::vector<const Fixture*> inTable;
        for (const ObjectRef& ref : list) inTable.push_back(refs::ToFixture(ref));
        std::vector<const Fixture*> byKickOff = inTable;
        std::stable_sort(byKickOff.begin(), byKickOff.end(), [](const Fixture* a, const Fixture* b) {
            return a->KickOffMinutes() < b->KickOffMinutes();
        });
        // Wait for a day on which the two orders give other letters.
        if (Letters(inTable) == Letters(byKickOff)) return "";
        expected = Letters(byKickOff);
        ui::cUI_DataRegistry registry;
        frontend::RegisterDataFields(registry);
        ui::cUI_FieldRequest form;
        form.inputRef = kUserClub;
        if (registry.GetCallback(4, 114)(&form) != 1) return "114 answered 0";
        shown = form.Text();
        return "checked";
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, kRunDayHookFailed) << "no day where the orders differ: " << result.error;
    ASSERT_EQ(result.error.find("114 answered 0"), std::string::npos) << result.error;
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace varnok
