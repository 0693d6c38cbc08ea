// The clubs' seasons on the sample world, run through the world runner as
// varnok-world runs them: managers sacked and appointed, the clubs' season
// end, the 20 June pass, the user's departures and his job changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/manager_contract.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_tally.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

class ClubSeasonsWorld : public ::testing::Test {
protected:
    // A run of the sample world from seed 8 with the hook after every day.
    WorldRunResult Run(std::int32_t days, std::int32_t userClub, WorldDayHook hook, bool report = false) {
        WorldRunOptions options;
        options.dataDir = test::SampleDataFolder();
        options.seed = 8;
        options.days = days;
        options.userClub = userClub;
        options.report = report;
        options.afterDay = std::move(hook);
        WorldRunResult result = RunWorld(options);
        EXPECT_EQ(result.code, 0) << result.error;
        return result;
    }

    static std::int32_t Attempts(const GameWorld& world, std::int32_t id) {
        return world.Informer().PostTally().Of(id).attempts;
    }
    static std::int32_t Posts(const GameWorld& world, std::int32_t id) {
        return world.Informer().PostTally().Of(id).posted;
    }
};

// Three seasons: a computer club sacks its manager the day after he falls
// under threat; a sacked manager is out of work (no club reference left, so
// he is a candidate for the next vacancy) and the vacancies are filled. The
// report counts the sackings and the appointments.
TEST_F(ClubSeasonsWorld, ThreatenedManagersAreSackedAndTheVacanciesFilled) {
    std::map<std::int32_t, std::int32_t> threatenedSince;  // manager index -> day
    std::int32_t day = 0, keptUnderThreat = 0, staleClubs = 0, sacked = 0, jobless = 0;
    std::set<std::int32_t> wereSacked, hiredAgain;
    std::map<std::int32_t, ObjectRef> clubOf;
    const WorldRunResult result = Run(
        1100, -1,
        [&](GameWorld& world, const WorldRequestServer&) {
            ++day;
            world.Managers().ForEach([&](Manager& manager) {
                const std::int32_t i = manager.GetRef().index;
                const ObjectRef club = manager.GetClubRef();
                const Club* at = club.IsClub() ? refs::ToClub(club) : nullptr;
                // A club reference always names the club whose roster holds him.
                bool listed = false;
                if (at && at->GetRoster()) {
                    for (const ObjectRef& member : at->GetRoster()->Members())
                        listed = listed || member == manager.GetRef();
                }
                if (at && !listed) ++staleClubs;
                if (clubOf[i].IsClub() && !club.IsClub()) {
                    ++sacked;
                    wereSacked.insert(i);
                    jobless += HasNoClub(manager);
                }
                if (!clubOf[i].IsClub() && club.IsClub() && wereSacked.count(i)) hiredAgain.insert(i);
                clubOf[i] = club;
                if (at && listed && manager.IsUnderThreat()) {
                    if (threatenedSince.count(i) && threatenedSince[i] < day - 1) ++keptUnderThreat;
                    if (!threatenedSince.count(i)) threatenedSince[i] = day;
                } else {
                    threatenedSince.erase(i);
                }
                return 0;
            });
            return std::string();
        },
        true);
    EXPECT_EQ(keptUnderThreat, 0);
    EXPECT_EQ(staleClubs, 0);
    EXPECT_GT(sacked, 0);
    EXPECT_EQ(jobless, sacked);
    const std::size_t line = result.report.find("managers sacked / appointed: ");
    ASSERT_NE(line, std::string::npos) << result.report;
    int sackings = 0, appointments = 0;
    ASSERT_EQ(std::sscanf(result.report.c_str() + line, "managers sacked / appointed: %d / %d", &sackings,
                          &appointments),
              2);
    EXPECT_EQ(sackings, sacked);
    EXPECT_GE(appointments, sackings);
    EXPECT_NE(result.report.find("clubs without a manager: 0\n"), std::string::npos) << result.report;
}

// The end of the first league seasons: every club of an ended league has
// closed its season (state 1, or 2 / 3 for the relegated and promoted
// ones, whose marks the season end does not overwrite), the runners-up and
// the clubs below them are news (88), and the user's club, when it does not
// win its league, hears from its chairman (697, 899) and from one of its
// best players (2196): twice, since club 1 also plays a Champions Cup group
// in the first season, a league-format round whose end it does not win. The
// chairman's review and the player's word name a league, so only the
// league's end posts them; the sponsor's word (899) comes with both ends.
// The standing's season word starts again when the user's league has ended.
TEST_F(ClubSeasonsWorld, TheSeasonEndClosesEveryClubsSeason) {
    std::int32_t day = 0, standingBefore = -1, standingReset = 0;
    std::set<std::uint32_t> statesSeen;
    std::int32_t relegated = 0, promoted = 0;
    std::int32_t news88 = 0, chairman697 = 0, chairman899 = 0, player2196 = 0;
    std::int32_t posted697 = 0, posted899 = 0, posted2196 = 0;
    Run(380, 1, [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        const std::int32_t counter = world.Standing().DayCounter();
        if (standingBefore > 10 && counter < standingBefore) ++standingReset;
        standingBefore = counter;
        if (day != 380) return std::string();
        for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
            const Club* club = world.Clubs().GetItem(i);
            if (!club) continue;
            statesSeen.insert(club->SeasonStateValue());
            relegated += club->SeasonStateValue() == Club::kSeasonStateRelegated ? 1 : 0;
            promoted += club->SeasonStateValue() == Club::kSeasonStatePromoted ? 1 : 0;
        }
        news88 = Attempts(world, 88);
        chairman697 = Attempts(world, 697);
        chairman899 = Attempts(world, 899);
        player2196 = Attempts(world, 2196);
        posted697 = Posts(world, 697);
        posted899 = Posts(world, 899);
        posted2196 = Posts(world, 2196);
        return std::string();
    });
    EXPECT_TRUE(statesSeen.count(Club::kSeasonStateOver)) << "no club closed its season";
    EXPECT_GT(relegated, 0);
    EXPECT_GT(promoted, 0);
    EXPECT_GT(news88, 10);
    EXPECT_EQ(chairman697, 2);
    EXPECT_EQ(chairman899, 2);
    EXPECT_EQ(player2196, 2);
    EXPECT_EQ(posted697, 1);
    EXPECT_EQ(posted899, 2);
    EXPECT_EQ(posted2196, 1);
    EXPECT_EQ(standingReset, 1);
}

// 20 June: the generated players (made when a squad runs short) leave their
// clubs and the player database, unless a loan or a transfer holds them; a
// human club keeps 16 players. Two are made on the first day: one at a
// computer club, one at the user's club, whose roster has more than 16.
TEST_F(ClubSeasonsWorld, TheTwentiethOfJuneRemovesTheGeneratedPlayers) {
    ObjectRef atComputerClub, atUserClub;
    std::int32_t day = 0, before = -1, after = -1, userSquadAfter = -1;
    bool computerStayed = true, userStayed = true;
    Run(400, 1, [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        Club* computer = world.Clubs().GetItem(2);
        Club* human = world.Clubs().GetItem(1);
        if (!computer || !human) return std::string("no clubs 1 and 2");
        if (day == 1) {
            atComputerClub = computer->CreateGeneratedPlayer(1);
            atUserClub = human->CreateGeneratedPlayer(1);
        }
        PackedDate today;
        world.Clock().GetDate(today);
        if (today.Year() != 2007 || today.Month() != 6) return std::string();
        if (today.Day() == 19) before = world.Players().GeneratedCount();
        if (today.Day() == 21) {
            after = world.Players().GeneratedCount();
            const auto member = [](const Club& club, ObjectRef ref) {
                for (const ObjectRef& m : club.GetRoster()->Members()) {
                    if (m == ref) return true;
                }
                return false;
            };
            computerStayed = member(*computer, atComputerClub);
            userStayed = member(*human, atUserClub);
            userSquadAfter = human->GetRoster()->CountMembers(ObjectType::kPlayer);
        }
        return std::string();
    });
    ASSERT_TRUE(atComputerClub.IsPlayer());
    ASSERT_TRUE(atUserClub.IsPlayer());
    ASSERT_GT(before, 0);
    EXPECT_LE(after, before - 2);
    EXPECT_FALSE(computerStayed);
    EXPECT_FALSE(userStayed);
    EXPECT_GE(userSquadAfter, 16);
}

// The 20 June pass leaves a computer club the generated players it needs for
// an eleven (a club of the sample world sold down to ten players and made an
// eleventh had none left to field before).
TEST_F(ClubSeasonsWorld, TheTwentiethOfJuneLeavesAComputerClubItsEleven) {
    std::int32_t squadAfter = -1;
    bool generatedStayed = false;
    Run(1, 1, [&](GameWorld& world, const WorldRequestServer&) {
        Club* club = world.Clubs().GetItem(3);
        if (!club || !club->GetRoster()) return std::string("no club 3");
        ClubRoster& roster = *club->GetRoster();
        RefList players;
        if (!players.Resize(100)) return std::string("no room");
        roster.ListMembers(ObjectType::kPlayer, players);
        for (const ObjectRef& ref : players) {
            if (roster.CountMembers(ObjectType::kPlayer) <= 10) break;
            if (ref.IsPlayer()) roster.RemoveMember(ref);
        }
        if (roster.CountMembers(ObjectType::kPlayer) != 10) return std::string("not ten players");
        const ObjectRef generated = club->CreateGeneratedPlayer(1);
        if (!generated.IsPlayer()) return std::string("no generated player");
        world.Clubs().RemoveGeneratedPlayers();
        squadAfter = roster.CountMembers(ObjectType::kPlayer);
        for (const ObjectRef& m : roster.Members()) generatedStayed = generatedStayed || m == generated;
        return std::string();
    });
    EXPECT_EQ(squadAfter, 11);
    EXPECT_TRUE(generatedStayed);
}

// A player who leaves the user's club leaves the user's penalty order: the
// next player of his preferred tactic takes his place and, in the first
// place, the club's penalty-taker role.
TEST_F(ClubSeasonsWorld, APenaltyTakerWhoLeavesLeavesTheUsersOrder) {
    ObjectRef taker, firstAfter, roleAfter;
    bool done = false;
    Run(2, 1, [&](GameWorld&, const WorldRequestServer&) {
        if (done) return std::string();
        done = true;
        UserManager* user = CurrentUserManager();
        Club* club = refs::ToClub(ObjectRef(1, ObjectType::kClub));
        if (!user || !club) return std::string("no user at club 1");
        taker = user->penaltyOrder[0];
        club->GetRoster()->RemoveMember(taker);
        firstAfter = user->penaltyOrder[0];
        roleAfter = club->GetRoleHolder(7);
        return std::string();
    });
    ASSERT_TRUE(taker.IsPlayer());
    EXPECT_TRUE(firstAfter.IsPlayer());
    EXPECT_NE(firstAfter, taker);
    EXPECT_EQ(roleAfter, firstAfter);
}

// A relegated club turns down the user's application for its job (45) and
// forgets it: club 5 of the sample world loses its manager, the user at club
// 1 applies, and the club goes down from its running league.
TEST_F(ClubSeasonsWorld, ARelegatedClubTurnsDownTheUsersApplication) {
    std::int32_t appliedAnswer = -1, stillApplied = -1, refusalsBefore = -1, refusalsAfter = -1;
    std::int32_t day = 0;
    Run(61, 1, [&](GameWorld& world, const WorldRequestServer&) {
        if (++day != 60) return std::string();
        UserManager* user = CurrentUserManager();
        // The first computer club in a running league.
        Club* club = nullptr;
        const CompetitionDefinition* league = nullptr;
        Competition* running = nullptr;
        Manager* manager = nullptr;
        for (std::int32_t i = 2; i < world.Clubs().SlotCount() && !club; ++i) {
            Club* candidate = world.Clubs().GetItem(i);
            if (!candidate || !candidate->GetRoster()) continue;
            running = candidate->RunningLeague(&league);
            manager = dynamic_cast<Manager*>(refs::ResolvePerson(candidate->GetRoster()->GetManager()));
            if (running && league && manager) club = candidate;
        }
        if (!user || !club) return std::string("no user or no club in a running league");
        manager->OnSacked();
        appliedAnswer = user->AddJobApplication(club->m_ref, 0);
        refusalsBefore = Attempts(world, 45);
        club->Relegate(*running, league->SecondLink());
        refusalsAfter = Attempts(world, 45);
        stillApplied = user->HasJobApplication(club->m_ref);
        return std::string();
    });
    ASSERT_EQ(appliedAnswer, 0);
    EXPECT_EQ(refusalsAfter, refusalsBefore + 1);
    EXPECT_EQ(stillApplied, 0);
}

// Taking a job turns down the other clubs' offers (so they look elsewhere)
// and removes them; leaving a job removes what is bound to the old club,
// its chairman's messages too.
TEST_F(ClubSeasonsWorld, TakingAndLeavingAJobSettleTheOtherMessages) {
    const ObjectRef taken(3, ObjectType::kClub), other(5, ObjectType::kClub);
    ObjectRef otherPending{1, 1};
    std::int32_t offersLeft = -1, chairmanLeft = -1;
    bool done = false;
    Run(2, 0, [&](GameWorld& world, const WorldRequestServer&) {
        if (done) return std::string();
        done = true;
        UserManager* user = CurrentUserManager();
        Club* a = refs::ToClub(taken);
        Club* b = refs::ToClub(other);
        if (!user || !a || !b) return std::string("no jobless user or clubs");
        MessageManager& informer = world.Informer();
        for (Club* club : {a, b}) {
            user->AddJobApplication(club->m_ref, 0);
            club->m_pending_manager = user->GetRef();
            if (!informer.PostMessage(club->m_ref, 42, {MessageArg(club->m_ref)}))
                return std::string("offer 42 not posted");
        }
        ManagerContract offer;
        a->MakeManagerContractOffer(offer, user->GetRef());
        GetLoggedUser().TakeClubJob(taken, &offer);
        if (!(user->GetClubRef() == taken)) return std::string("the job was not taken");
        otherPending = b->m_pending_manager;
        offersLeft = informer.FindByIdAndSubject(42, b->m_ref);
        const ObjectRef chairman(taken.index, ObjectType::kChairman);
        const ObjectRef opponent = other;
        if (!informer.PostMessage(chairman, 939, {MessageArg(opponent)}) &&
            !informer.PostMessage(chairman, 959, {MessageArg(opponent)}))
            return std::string("no chairman message posted");
        GetLoggedUser().Resign();
        chairmanLeft =
            std::max(informer.FindByIdAndSubject(939, chairman), informer.FindByIdAndSubject(959, chairman));
        return std::string();
    });
    EXPECT_TRUE(otherPending.IsNull());
    EXPECT_LE(offersLeft, 0);
    EXPECT_LE(chairmanLeft, 0);
}

}  // namespace
}  // namespace varnok
