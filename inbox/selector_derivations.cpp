/*
 * Answers questions about people, clubs and deals by resolving a reference to its record and
 * reading one field or asking one of the world's systems. The lookups build on each other: a staff
 * member leads to his club and on to its manager, a club to its league, the league's running
 * competition and then a fixture. A step that finds nothing hands on an empty reference or null,
 * so callers need to test only the final answer.
 */
#include "inbox/selector_derivations.h"

#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::derive {

bool IsManagerRef(ObjectRef ref) {
    return ref.IsManagerOrUser();
}

ObjectRef ClubOf(ObjectRef person) {
    const Person* found = refs::ResolvePerson(person);
    return found ? found->GetClubRef() : ObjectRef();
}

ObjectRef LeagueOf(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    return found ? found->m_league : ObjectRef();
}

ObjectRef StadiumOf(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    return found ? found->m_stadium : ObjectRef();
}

ObjectRef CountryOf(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    return found ? found->m_country : ObjectRef();
}

// A club without a roster answers empty, the same as an unknown club.
ObjectRef ManagerOf(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    const ClubRoster* roster = found ? found->GetRoster() : nullptr;
    return roster ? roster->GetManager() : ObjectRef();
}

bool IsHumanClub(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    return found && found->IsHumanManaged();
}

// Asks for human control first, so the roster's own manager entry is not read for a human-run
// club.
ObjectRef ManagerOrUserOf(ObjectRef club) {
    return IsHumanClub(club) ? CurrentUserRef() : ManagerOf(club);
}

ObjectRef StaffManagerOf(ObjectRef staff) {
    const ObjectRef club = ClubOf(staff);
    const ObjectRef userClub = CurrentUserClubRef();
    // The null test matters when neither the staff member nor the user has a club: two empty
    // references could otherwise match and name the user as manager.
    if (!club.IsNull() && club == userClub) return CurrentUserRef();
    return ManagerOf(club);
}

// An empty reference is turned away before the search, so it cannot match a record.
TransferRecord* FindTransfer(ObjectRef ownRef) {
    GameWorld* world = CurrentWorld();
    return world && !ownRef.IsNull() ? world->Transfers().FindById(ownRef) : nullptr;
}

Loan* FindLoan(ObjectRef ownRef) {
    GameWorld* world = CurrentWorld();
    return world && !ownRef.IsNull() ? world->Loans().FindById(ownRef) : nullptr;
}

TransferRecord* FindTransferOf(ObjectRef player, ObjectRef buyer) {
    GameWorld* world = CurrentWorld();
    return world ? world->Transfers().FindByPlayerAndBuyer(player, buyer) : nullptr;
}

// The league reference's index serves as the definition id by which the running competition is
// found. The competition's own reference is returned, not the league's.
ObjectRef LeagueCompetitionOf(ObjectRef club) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const ObjectRef league = LeagueOf(club);
    const Competition* running =
        system && !league.IsNull() ? system->FindByDefinitionId(league.index) : nullptr;
    return running ? running->GetRef() : ObjectRef();
}

// Fixtures name their competition (a running one, type 63), not its
// definition: the league's running competition is what they are matched by.
Fixture* NextLeagueFixture(ObjectRef club) {
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    const ObjectRef competition = LeagueCompetitionOf(club);
    if (!fixtures || competition.IsNull()) return nullptr;
    return fixtures->FindNextFixture(club, competition, 0, 0);
}

// Goes through the same running competition as NextLeagueFixture, so both answer null when the
// league has none running.
Fixture* PreviousLeagueFixture(ObjectRef club) {
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    const ObjectRef competition = LeagueCompetitionOf(club);
    if (!fixtures || competition.IsNull()) return nullptr;
    return fixtures->FindPreviousFixture(club, competition, 0);
}

}  // namespace varnok::derive
