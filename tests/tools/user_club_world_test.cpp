// The user's club on the sample world: what belongs to it resolves from any
// reference related to it, its medical centre's first treatment request
// waits for the first anniversary of a top-level upgrade, and a generated
// player's template search runs its full course.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/object_types.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "economy/loan.h"
#include "economy/offer.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_generation.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

constexpr std::int32_t kUserClub = 1;
constexpr std::uint32_t kSeed = 8;

WorldRunOptions UserRun(std::int32_t days, WorldDayHook hook) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = kSeed;
    options.days = days;
    options.userClub = kUserClub;
    options.afterDay = std::move(hook);
    return options;
}

// The related objects of the user's club and of a computer club, through
// references of every kind that belongs to a club.
std::string CheckResolvers(GameWorld& world) {
    const ObjectRef clubRef = world.Users().GetCurrentClubRef();
    Club* club = refs::ToClub(clubRef);
    UserManager* user = world.Users().CurrentUser();
    if (!club || !user || !club->GetRoster()) return "no user club";
    const ClubRoster& roster = *club->GetRoster();
    Physio* physio = roster.GetPhysio();
    if (!physio) return "the user's club has no physio";
    const ObjectRef chairman(clubRef.index, ObjectType::kChairman);

    if (refs::GetClub(chairman) != club || refs::GetClub(physio->GetRef()) != club) return "GetClub";
    if (!refs::GetClubRef(physio->GetRef()).Equals(clubRef) || !refs::GetClubRef(clubRef).Equals(clubRef)) {
        return "GetClubRef";
    }
    if (refs::GetPhysio(chairman) != physio || refs::GetPhysio(physio->GetRef()) != physio)
        return "GetPhysio";
    if (refs::GetCommercialManager(clubRef) != roster.GetCommercialManager()) return "GetCommercialManager";
    if (refs::GetManager(clubRef) != user || refs::GetManager(user->GetRef()) != user) return "GetManager";
    if (refs::GetTactic(clubRef) != user->PreferredTactic() || !user->PreferredTactic())
        return "GetTactic (user)";
    if (!club->GetClubShop() || refs::GetOfferRecord(clubRef) != club->GetClubShop()) return "GetOfferRecord";
    if (refs::GetClub(club->GetClubShop()->ownRef) != club) return "GetClub of the club shop";
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    if (!league || refs::GetClubCompetition(clubRef) != league ||
        refs::GetCompetition(physio->GetRef()) != league) {
        return "GetClubCompetition";
    }
    if (refs::GetCountry(clubRef) != refs::ToCountry(club->m_country) || !refs::GetCountry(chairman) ||
        refs::GetCountry(club->m_league) != refs::ToCountry(league->Country())) {
        return "GetCountry";
    }
    if (!refs::GetStadium(clubRef) ||
        refs::GetStadium(physio->GetRef()) != refs::ToStadium(club->m_stadium)) {
        return "GetStadium";
    }
    if (refs::GetCity(clubRef) != refs::ToCity(club->m_city)) return "GetCity";
    if (Coach* coach = roster.GetFirstTeamCoach()) {
        const char* name = refs::GetTypeName(coach->GetRef());
        if (!name || std::string(name) != coach->RoleName() || !*coach->RoleName()) {
            return std::string("GetTypeName of a coach: '") + (name ? name : "null") + "' for '" +
                   coach->RoleName() + "'";
        }
    }

    // A computer club: its manager and his preferred tactic; its club shop
    // is not the user's, so no offer record.
    for (std::uint16_t index = 1; index < 400; ++index) {
        const ObjectRef other(index, ObjectType::kClub);
        const Club* found = refs::ToClub(other);
        if (!found || other.Equals(clubRef) || !found->GetRoster()) continue;
        const ObjectRef managerRef = found->GetRoster()->GetManager();
        const Manager* manager = refs::ToManager(managerRef);
        if (!manager) continue;
        if (refs::GetManager(other) != manager) return "GetManager (computer)";
        if (refs::GetTactic(other) !=
            refs::ToTactic(ObjectRef(manager->preferredTactic.index, ObjectType::kTactic))) {
            return "GetTactic (computer)";
        }
        if (refs::GetOfferRecord(other) != nullptr) return "GetOfferRecord of a computer club";
        return {};
    }
    return "no computer club with a manager";
}

}  // namespace

TEST(UserClubWorldTest, EverythingOfTheUsersClubResolvesFromItsRelatedReferences) {
    std::string fault = "not run";
    const WorldRunResult result = RunWorld(UserRun(1, [&](GameWorld& world, const WorldRequestServer&) {
        fault = CheckResolvers(world);
        return std::string();
    }));
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(fault, "");
}

// The user's medical centre is upgraded to the top level on the first day
// with a band-5 physio: the first request comes 90 days after the first
// anniversary of the completion (before, an unsigned difference from the
// completion date still ahead wrapped, and the request came 90 days after
// the upgrade began).
TEST(UserClubWorldTest, TheMedicalCentreFirstRequestWaitsForItsAnniversary) {
    FacMedOffer* centre = nullptr;
    std::uint32_t completion = 0;
    std::uint32_t eventBefore = 0;
    std::uint32_t changedOn = 0;
    std::uint32_t eventThen = 0;
    std::string fault;
    const WorldRunResult result = RunWorld(UserRun(480, [&](GameWorld& world, const WorldRequestServer&) {
        const std::uint32_t now = world.Clock().GetMinutes();
        if (!centre) {
            Club* club = refs::ToClub(world.Users().GetCurrentClubRef());
            Physio* physio = club && club->GetRoster() ? club->GetRoster()->GetPhysio() : nullptr;
            centre = club ? static_cast<FacMedOffer*>(club->GetMedicalCentre()) : nullptr;
            if (!physio || !centre) return std::string("no physio or medical centre");
            physio->SetAbility(80);
            UpgradeTerms terms;
            if (centre->MakeRandom(3, terms) == 0 || centre->Accept(terms) == 0)
                return std::string("no upgrade");
            completion = centre->topLevelDate;
            if (completion <= now) return std::string("no completion ahead");
            eventBefore = centre->eventDate;
            return std::string();
        }
        if (changedOn == 0 && centre->eventDate != eventBefore) {
            changedOn = now;
            eventThen = centre->eventDate;
        }
        return std::string();
    }));
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_NE(completion, 0u);
    ASSERT_NE(changedOn, 0u) << "no request date within the run";
    // The day after the year since the completion has passed, the next
    // request is 90 days away.
    EXPECT_GT(changedOn, completion + kMinutesPerYear);
    EXPECT_LE(changedOn, completion + kMinutesPerYear + 1440u);
    EXPECT_EQ(eventThen, changedOn + FacMedOffer::kRequestInterval);
}

// A player generated for bounds that leave no rating in range (62 and 31
// are raised by 8, low is capped at 70 and high is raised to 40): the template
// search draws all its 10,000 times (each draw takes at least one step of
// the global generator) before it takes the last player drawn.
TEST(UserClubWorldTest, ATemplateSearchWithoutAPlayerInRangeDrawsTenThousandTimes) {
    std::uint32_t steps = 0;
    std::int32_t generated = 0;
    const WorldRunResult result = RunWorld(UserRun(1, [&](GameWorld& world, const WorldRequestServer&) {
        const Club* club = refs::ToClub(world.Users().GetCurrentClubRef());
        if (!club) return std::string("no club");
        Player fresh;
        const std::uint32_t before = GlobalRandomState();
        generated = Generate(fresh, ObjectRef(), club->m_country, 17, 62, 31);
        const std::uint32_t after = GlobalRandomState();
        SetGlobalRandomState(before);
        while (GlobalRandomState() != after && steps < 100000000u) {
            NextGlobalRandom();
            ++steps;
        }
        return std::string();
    }));
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(generated, 1);
    EXPECT_GE(steps, 10000u);
}

// A computer club of the sample world that wants a player of another club
// (asked up to 30 times: one of the conditions is a draw) stops wanting him
// once the players it has lent out bring its squad to 32: they come back.
TEST(UserClubWorldTest, PlayersLentOutCountInTheSquadAClubBuysFor) {
    std::string fault = "not run";
    std::int32_t wantedBefore = 0;
    std::int32_t wantedAfter = 0;
    const WorldRunResult result = RunWorld(UserRun(1, [&](GameWorld& world, const WorldRequestServer&) {
        const auto timesWanted = [](const Club& club, const Player& player) {
            std::int32_t wanted = 0;
            for (int i = 0; i < 30; ++i) wanted += club.WantsPlayer(&player) ? 1 : 0;
            return wanted;
        };
        for (std::uint16_t c = 1; c < 400; ++c) {
            const Club* club = refs::ToClub(ObjectRef(c, ObjectType::kClub));
            if (!club || club->IsHumanManaged() || !club->GetRoster()) continue;
            const std::int32_t members = club->GetRoster()->CountMembers(ObjectType::kPlayer);
            if (members >= 32 || members < 1) continue;
            for (std::uint16_t p = 1; p < 3000; ++p) {
                const Player* player = refs::ToPlayer(ObjectRef(p, ObjectType::kPlayer));
                if (!player || player->StoredClubRef().Equals(club->m_ref)) continue;
                wantedBefore = timesWanted(*club, *player);
                if (wantedBefore == 0) continue;
                // Its own players lent to the player's club, up to 32.
                const ObjectRef lent = club->GetRoster()->FirstOfType(ObjectType::kPlayer);
                for (std::int32_t n = members; n < 32; ++n) {
                    Loan loan(lent, player->StoredClubRef());
                    loan.SetOwner(club->m_ref);
                    loan.SetState(Loan::kRunning);
                    if (world.Loans().Add(loan, true) == 0) return std::string("no room for a loan");
                }
                if (club->GetRoster()->CountMembers(ObjectType::kPlayer, true) != 32) {
                    return std::string("the loans do not count");
                }
                wantedAfter = timesWanted(*club, *player);
                fault.clear();
                return std::string();
            }
        }
        return std::string();
    }));
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_EQ(fault, "") << "no computer club wants a player";
    EXPECT_GT(wantedBefore, 0);
    EXPECT_EQ(wantedAfter, 0);
}
