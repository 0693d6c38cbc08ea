// A user without a job on the sample world (seed 8): a saved game goes on as
// the unbroken one (he hears of a job on the day the saved game would have),
// also over the season soak's chained seasons, and an offer he leaves
// unanswered lets its club go back to its search.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/season_soak.h"
#include "tools/lib/world_check.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr std::uint32_t kSeed = 8;
constexpr std::int32_t kJobless = 0;

WorldRunOptions JoblessRun(std::int32_t days) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = kSeed;
    options.days = days;
    options.userClub = kJobless;
    return options;
}

// Saved on day 20 and loaded into a new game of another seed, the game
// reaches day 75 as the unbroken one: over two months in which the user
// hears of jobs on days of the month drawn before the save.
TEST(JoblessUser, ASavedGameGoesOnAsTheUnbrokenOne) {
    constexpr std::int32_t kSaveDay = 20, kDays = 75;
    test::TempDir dir;
    const std::string slot = (dir.path() / "jobless.sav").string();

    const WorldRunResult whole = RunWorld(JoblessRun(kDays));
    ASSERT_EQ(whole.code, 0) << whole.error;

    WorldRunOptions saving = JoblessRun(kSaveDay);
    saving.savePath = slot;
    const WorldRunResult saved = RunWorld(saving);
    ASSERT_EQ(saved.code, 0) << saved.error;

    WorldRunOptions going = JoblessRun(kDays - kSaveDay);
    going.seed = 5;
    going.loadPath = slot;
    going.attributeRandomState = saved.attributeRandomState;
    const WorldRunResult continued = RunWorld(going);
    ASSERT_EQ(continued.code, 0) << continued.error;
    EXPECT_EQ(test::FirstStreamDifference({continued.stream, continued.chunks}, {whole.stream, whole.chunks}),
              "");
    EXPECT_EQ(continued.checksum, whole.checksum);
}

// The season soak with the jobless user: two seasons, the second loaded
// from the first's save, hold every invariant (no club waits on an offer
// past its answer) and end on the unbroken run's stream.
TEST(JoblessUser, ChainedSeasonsHoldAndEndAsTheUnbrokenRun) {
    test::TempDir dir;
    SeasonSoakOptions soak;
    soak.dataDir = test::SampleDataFolder();
    soak.seed = kSeed;
    soak.seasons = 2;
    soak.userClub = kJobless;
    soak.workDir = dir.path().string();
    const SeasonSoakResult chained = RunSeasons(soak);
    ASSERT_EQ(chained.code, 0) << chained.error;
    const WorldRunResult whole = RunWorld(JoblessRun(chained.daysRun));
    ASSERT_EQ(whole.code, 0) << whole.error;
    EXPECT_EQ(test::FirstStreamDifference({chained.stream, chained.chunks}, {whole.stream, whole.chunks}),
              "");
}

// The user is offered a job (280) and the day ends without an answer: the
// offer is turned down as it goes, so the club waits on him no longer and
// finds a manager within its search's week. No club is left waiting on an
// offer nobody can answer.
TEST(JoblessUser, AnUnansweredOfferLetsTheClubGoBackToItsSearch) {
    std::map<std::int32_t, std::int32_t> waitingSince;  // club index -> day
    std::int32_t day = 0, offers = 0, longestWait = 0;
    std::string fault;
    WorldRunOptions options = JoblessRun(120);
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        const UserManager* user = CurrentUserManager();
        if (!user) return std::string("no user");
        for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
            const Club* club = world.Clubs().GetItem(i);
            const bool waits = club && club->m_pending_manager == user->GetRef();
            if (waits && !waitingSince.count(i)) {
                waitingSince[i] = day;
                ++offers;
            }
            if (!waits && waitingSince.count(i)) waitingSince.erase(i);
        }
        for (const auto& [club, since] : waitingSince) longestWait = std::max(longestWait, day - since);
        if (fault.empty()) fault = CheckWorldDay(world);
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_GT(offers, 0) << "the user was offered no job";
    EXPECT_LE(longestWait, 2);
    EXPECT_EQ(fault, "");
}

// The soak's check names a club still waiting on an offer well past the
// time to answer it; one whose manager left ten days ago and that waits on
// an offer made since is within it.
TEST(JoblessUser, TheWorldCheckNamesAClubWaitingPastTheAnswer) {
    struct Case {
        std::uint32_t daysSinceLeft;
        bool named;
    } cases[] = {{10, false}, {18, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysSinceLeft);
        std::string fault;
        WorldRunOptions options = JoblessRun(1);
        options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
            Club* club = world.Clubs().GetItem(4);
            const UserManager* user = CurrentUserManager();
            if (!club || !club->GetRoster() || !user) return std::string("no club 4 or no user");
            ClubRoster& roster = *club->GetRoster();
            roster.RemoveMember(roster.GetManager());
            roster.managerLeftAt = world.Clock().GetMinutes() - c.daysSinceLeft * 1440;
            club->m_pending_manager = user->GetRef();
            fault = CheckWorldDay(world);
            return std::string();
        };
        const WorldRunResult result = RunWorld(options);
        ASSERT_EQ(result.code, 0) << result.error;
        if (c.named) {
            EXPECT_NE(fault.find("club waiting on an offer past its answer"), std::string::npos) << fault;
        } else {
            EXPECT_EQ(fault, "");
        }
    }
}

}  // namespace
}  // namespace varnok
