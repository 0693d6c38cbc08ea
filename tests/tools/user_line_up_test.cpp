// The user's side of a watched match on the sample world when his line-up
// names players who cannot play: the side's set-up tops up his squad, the
// kick-off is refused while the line-up still names them, and the user,
// picking again as the world runner's watcher does for him, finds the
// players the top-up made.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/world_runner.h"
#include "tools/watched_fixtures.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

// Seed 8 with the user at club 2 (Kestrow Rovers): his first league fixture
// is on day 41 (5 August 2006).
constexpr std::uint32_t kSeed = 8;
constexpr std::int32_t kUserClub = 2;
constexpr std::int32_t kFirstMatchDay = 41;
// A squad is topped up to this many fit players.
constexpr std::size_t kFilledSquad = 16;
// Fit players left to the user's club before his match.
constexpr std::size_t kLeftFit = 11;

void Injure(Player& player, std::uint32_t now) {
    Injury& injury = player.GetInjury();
    injury.kind = 1;
    injury.start = now;
    injury.duration = 30 * 1440;
}

// What the test saw on the user's match day.
struct MatchDay {
    bool reached = false;
    std::size_t fitBefore = 0;
    std::size_t fitAfterSetup = 0;
    std::int32_t generatedBefore = 0;
    std::int32_t generatedAfter = 0;
    std::int32_t kickOff = 99;
    // Players in his chosen tactic after the watcher's day, and the
    // generated ones among them.
    std::int32_t tacticAfterWatch = 0;
    std::int32_t generatedInTactic = 0;
};

std::int32_t CountGenerated(const ClubRoster& roster) {
    std::int32_t generated = 0;
    for (ObjectRef ref : roster.FitPlayers(ObjectRef())) {
        const Player* player = refs::ToPlayer(ref);
        generated += player && player->IsGenerated() ? 1 : 0;
    }
    return generated;
}

// The players of the user's chosen tactic: his line-up as he picked it.
std::vector<ObjectRef> TacticPlayers(const Club& club) {
    std::vector<ObjectRef> refs;
    UserManager* user = club.GetRoster() ? refs::ToUser(club.GetRoster()->GetManager()) : nullptr;
    const Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic) return refs;
    for (const TacticSlot& slot : tactic->slots) refs.push_back(slot.player);
    for (ObjectRef ref : tactic->substitutes) refs.push_back(ref);
    return refs;
}

// Fault: the set-up of the user's side never topped up his squad when his
// line-up held injured or suspended players; only the runner's own re-pick
// (a team sheet selection) filled it. On his first match day, after the
// day's other matches, his goalkeeper stays fit, one starter is suspended,
// the other nine starters are injured and more of his squad until 11 fit
// players are left. Setting up the watched match by the real code brings the
// squad back to 16 fit players with 5 generated ones before anybody picks;
// the kick-off is refused (code 0: a starter cannot play). The watcher then
// picks his team again as the user would and the match is watched, with the
// 16 fit players, the generated ones among them, in his chosen line-up.
TEST(UserLineUp, InjuredAndSuspendedPlayersInTheUsersLineUpTopUpHisSquadBeforeHePicks) {
    const std::string data = test::SampleDataFolder();
    ASSERT_TRUE(!data.empty() && std::filesystem::is_directory(data)) << "no sample data set: " << data;
    WatchedFixtures watcher{WatchSettings{}};
    ASSERT_EQ(watcher.Start(), "");
    MatchDay seen;
    WorldRunOptions options;
    options.dataDir = data;
    options.seed = kSeed;
    options.days = kFirstMatchDay;
    options.userClub = kUserClub;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer& serve) -> std::string {
        const ObjectRef user = CurrentUserClub();
        PackedDate today;
        world.Clock().GetDate(today);
        today.ClearTime();
        FixtureList* day = world.Competitions().GetFixtureSystem()->GetDayList(today);
        Fixture* fixture = day ? day->FindClubFixture(user, ObjectRef(), false) : nullptr;
        if (!fixture || seen.reached) return watcher.AfterDay(world, serve);
        seen.reached = true;
        Club* club = refs::ToClub(user);
        if (!club || !club->GetRoster() || !club->GetTeamSheet()) return "the user's club has no squad";
        ClubRoster& roster = *club->GetRoster();
        TeamSheet& sheet = *club->GetTeamSheet();
        const ObjectRef competition = fixture->GetDefinitionRef();
        const std::uint32_t now = world.Clock().GetMinutes();
        Player* suspended = refs::ToPlayer(sheet.starters[1].player);
        if (!suspended) return "the user's line-up has no starter 2";
        SetDomesticBanStart(suspended->MatchCounters(), now - 1);
        for (std::size_t s = 2; s < sheet.starters.size(); ++s) {
            if (Player* p = refs::ToPlayer(sheet.starters[s].player)) Injure(*p, now);
        }
        for (ObjectRef ref : roster.FitPlayers(competition)) {
            if (roster.FitPlayers(competition).size() <= kLeftFit) break;
            if (ref == sheet.starters[0].player) continue;
            if (Player* p = refs::ToPlayer(ref)) Injure(*p, now);
        }
        seen.fitBefore = roster.FitPlayers(competition).size();
        seen.generatedBefore = CountGenerated(roster);

        LiveMatch& match = world.GetLiveMatch();
        if (!match.SetupFixture(fixture)) return "the watched match could not be set up";
        seen.fitAfterSetup = roster.FitPlayers(competition).size();
        seen.generatedAfter = CountGenerated(roster);
        seen.kickOff = match.KickOff(256.0f);
        match.Reset();

        const std::string stopped = watcher.AfterDay(world, serve);
        for (ObjectRef ref : TacticPlayers(*club)) {
            const Player* player = refs::ToPlayer(ref);
            seen.tacticAfterWatch += player ? 1 : 0;
            seen.generatedInTactic += player && player->IsGenerated() ? 1 : 0;
        }
        return stopped;
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(watcher.Finish(), "");
    ASSERT_TRUE(seen.reached);
    EXPECT_EQ(seen.fitBefore, kLeftFit);
    EXPECT_EQ(seen.fitAfterSetup, kFilledSquad);
    EXPECT_EQ(seen.generatedAfter - seen.generatedBefore, static_cast<std::int32_t>(kFilledSquad - kLeftFit));
    EXPECT_EQ(seen.kickOff, 0);
    ASSERT_EQ(watcher.Matches().size(), 1u);
    EXPECT_TRUE(watcher.Matches()[0].watched) << watcher.Matches()[0].note;
    EXPECT_EQ(seen.tacticAfterWatch, 16);
    EXPECT_EQ(seen.generatedInTactic, 5);
}

}  // namespace

// Which tactic the user's club's sheet names: a slot of the user's own set,
// or a standard tactic of the world.
std::string SheetTactic(GameWorld& world) {
    Club* club = refs::ToClub(ObjectRef(kUserClub, ObjectType::kClub));
    UserManager* user = club ? world.Users().FindUserByClub(club->m_ref) : nullptr;
    const TeamSheet* sheet = club ? club->GetTeamSheet() : nullptr;
    if (!user || !sheet || !sheet->tactic) return "none";
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        if (user->tactics.GetTactic(n) == sheet->tactic) return "user's slot " + std::to_string(n);
    }
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        if (world.Tactics().GetTactic(n) == sheet->tactic) return "standard " + std::to_string(n);
    }
    return "elsewhere";
}

// Seed 4's user at club 2, saved at the season's end (22 June 2007) and
// loaded into a fresh world, names on the next day the tactic the unbroken
// game names: his own preferred one. Before, the loaded sheet named the world's standard tactic
// of the same number, so a player who later left his club stayed in the
// user's line-up (and a chained run drifted from the unbroken one).
TEST(UserLineUp, ALoadedUsersSheetNamesTheTacticTheSavedOneNamed) {
    const test::TempDir dir;
    const std::filesystem::path save = dir.path() / "user_sheet.sav";
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 4;
    options.userClub = kUserClub;
    options.days = 362;
    options.savePath = save.string();
    const WorldRunResult saved = RunWorld(options);
    ASSERT_EQ(saved.code, 0) << saved.error;

    std::string unbroken;
    options.savePath.clear();
    options.days = 363;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        unbroken = SheetTactic(world);
        return std::string();
    };
    ASSERT_EQ(RunWorld(options).code, 0);

    WorldRunOptions load;
    load.dataDir = options.dataDir;
    load.seed = 5;
    load.userClub = kUserClub;
    load.loadPath = save.string();
    load.attributeRandomState = saved.attributeRandomState;
    load.days = 1;
    std::string loaded;
    load.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        loaded = SheetTactic(world);
        return std::string();
    };
    const WorldRunResult after = RunWorld(load);
    ASSERT_EQ(after.code, 0) << after.error;
    EXPECT_EQ(unbroken, "user's slot 1");
    EXPECT_EQ(loaded, unbroken);
}

// A player of the user's line-up who leaves his club is replaced in the
// user's own tactics, so the user's club keeps eleven starters: before, his
// club's sheet, which names the user's preferred tactic, dropped him from
// that tactic first, and the user's replacement then found no slot of his
// to fill, leaving the user's team one man short for every match to come.
TEST(UserLineUp, AUsersClubKeepsElevenWhenAStarterLeaves) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = kSeed;
    options.userClub = kUserClub;
    options.days = 1;
    std::vector<std::string> faults;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        Club* club = refs::ToClub(ObjectRef(kUserClub, ObjectType::kClub));
        UserManager* user = club ? world.Users().FindUserByClub(club->m_ref) : nullptr;
        // He picks his team, as on the team page: his sheet then names his tactic.
        if (user) user->FillPreferredTactic();
        Tactic* tactic = user ? user->PreferredTactic() : nullptr;
        if (!tactic || club->GetTeamSheet()->tactic != tactic) {
            faults.push_back("the user's club sheet does not name his preferred tactic");
            return std::string();
        }
        const ObjectRef leaver = tactic->slots[3].player;
        if (!leaver.IsPlayer() || club->GetRoster()->RemoveMember(leaver) == 0) {
            faults.push_back("no starter left the club");
            return std::string();
        }
        for (const TacticSlot& slot : tactic->slots) {
            if (!slot.player.IsPlayer()) faults.push_back("an empty starter slot");
            if (slot.player == leaver) faults.push_back("the leaver still starts");
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_TRUE(faults.empty()) << faults.front();
}
