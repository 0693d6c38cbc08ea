/*
 * Hires and dismisses a club's scouts, coaches, physios and commercial managers. Scouts and
 * coaches are drawn from people without a club and get their terms from a generator seeded with
 * the club's index; the other two kinds are random table entries rewritten to suit the club. All
 * hires end in Hire, which makes the contract through the installed factory and then adds the
 * member. Dismissals go through RemoveAll, with the contract clean-up done per person or once at
 * the end.
 */
#include "people/club_roster_staff.h"

#include <vector>

#include "base/random.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/staff_contract.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/name_pools.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "world/game_world.h"
#include "world/staff_tables.h"

namespace varnok {

namespace {

// Shared by all rosters, so a replacement affects each club's hires until the old factory is put
// back.
StaffContractFactory g_factory = &NewStaffContract;

// Draws of a random staff member before the roster looks through the table.
constexpr std::int32_t kUnemployedDraws = 1000;

template <typename Table>
auto* DrawUnemployedFrom(Table& table) {
    using Item = std::remove_pointer_t<decltype(table.GetItem(1))>;
    // An empty table answers null at once instead of going through a thousand useless draws.
    if (table.UsedCount() < 1) return static_cast<Item*>(nullptr);
    Item* drawn = nullptr;
    for (std::int32_t d = 0; d < kUnemployedDraws; ++d) {
        drawn = table.GetRandomItem();
        if (drawn && !drawn->GetClubRef().IsClub()) return drawn;
    }
    // A table whose members nearly all have clubs: the first free one.
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        Item* member = table.GetItem(i);
        if (member && !member->GetClubRef().IsClub()) return member;
    }
    return static_cast<Item*>(nullptr);
}

// Ability about the team strength and a contract of 1..5 years, both from
// the club's own generator.
struct HireTerms {
    std::int32_t ability;
    std::int32_t years;
};

HireTerms DrawTerms(MinStdRandom& generator, std::int32_t strength) {
    // The cast cuts toward zero, so the change stays within 15 either way. Strength 60 with a draw
    // of 0.5 gives 67 and with -0.5 gives 53; strength 95 with 0.9 gives 108, which is cut to 100.
    std::int32_t ability = strength + static_cast<std::int32_t>(15.0f * MinStdRandomSignedUnit(&generator));
    if (ability < 1) ability = 1;
    if (ability > 100) ability = 100;
    // The shift leaves 0 to 524287, so the share is above 0 and at most 1. A share of 0.6 gives
    // -2.4, cut to -2, hence 3 years; 5 years come up only when the share is exactly 1. This draw
    // follows the one for ability, and swapping them would change every club's terms.
    const float share = static_cast<float>((generator.Next() >> 12) + 1) / 524288.0f;
    const std::int32_t years = 1 - static_cast<std::int32_t>(-4.0f * share);
    return {ability, years};
}

}  // namespace

StaffContractFactory SetStaffContractFactory(StaffContractFactory factory) {
    StaffContractFactory old = g_factory;
    g_factory = factory;
    return old;
}

namespace {

// Adds the person as a member with a new staff contract at his base wage.
void Hire(ClubRoster& roster, Person& person, std::int32_t years) {
    Club* owner = roster.Owner();
    GameWorld* world = CurrentWorld();
    if (!owner || !world) return;
    if (g_factory) {
        // The wage is read here, after the callers have set the ability. When the factory answers
        // null, the person still joins, only without a contract.
        if (auto contract = g_factory(owner->m_ref, person.GetRef(), person.GetBaseWage(), years)) {
            world->Contracts().Add(std::move(contract));
        }
    }
    roster.AddMember(person.GetRef());
}

// The physio's and the commercial manager's hire: any member of the table,
// made a person of the club's country about its strength.
template <typename Table>
std::int32_t HireLocal(ClubRoster& roster, Table& table) {
    Club* owner = roster.Owner();
    if (!owner) return 0;
    const std::int32_t strength = owner->TeamStrength();
    const bool up = NextGlobalRandom() % 2 != 0;
    // A change of 0 to 5 points in the direction drawn above: strength 60 with a change of 4 gives
    // 64 or 56.
    const std::int32_t change = static_cast<std::int32_t>(NextGlobalRandom() % 6);
    const std::int32_t ability = up ? strength + change : strength - change;
    auto* person = table.GetRandomItem();
    if (!person) return 0;
    person->SetAbility(ability);
    person->SetCountryRef(owner->m_country);
    GameWorld* world = CurrentWorld();
    // Drawn whether or not there is a world, so the global generator advances equally in both
    // cases.
    const std::uint32_t firstSeed = NextGlobalRandom();
    person->SetFirstNameId(world ? world->Names().RandomFirstName(firstSeed, owner->m_country) : 0);
    const std::uint32_t surnameSeed = NextGlobalRandom();
    person->SetSurnameId(world ? world->Names().RandomSurname(surnameSeed, owner->m_country) : 0);
    Hire(roster, *person, 1);
    return 1;
}

// Every member of the type leaves; then `after` runs for him.
template <typename After>
void RemoveAll(ClubRoster& roster, std::uint8_t type, After after) {
    // The references are copied out first because RemoveMember erases from the very vector
    // Members() refers to, which would invalidate a loop running over it.
    std::vector<ObjectRef> leaving;
    for (ObjectRef member : roster.Members()) {
        if (member.type == type) leaving.push_back(member);
    }
    for (ObjectRef member : leaving) {
        roster.RemoveMember(member);
        after(member);
    }
}

}  // namespace

std::int32_t ClubRoster::HireScouts() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return 0;
    // The seed depends only on the club's index, so the same club gets the same number of scouts
    // and, at equal strength, the same terms. Which people are drawn is decided by the table
    // instead.
    MinStdRandom generator(static_cast<std::uint32_t>(owner_->m_ref.index) + 10u);
    generator.Next();
    // The remainder is 0, 1 or 2, giving 2, 4 or 6.
    const std::int32_t count = 2 + 2 * static_cast<std::int32_t>(generator.Next() % 3);
    const std::int32_t strength = owner_->TeamStrength();
    std::int32_t hired = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        Scout* scout = DrawUnemployedFrom(world->Scouts());
        if (!scout) break;
        const HireTerms terms = DrawTerms(generator, strength);
        scout->SetAbility(terms.ability);
        // Joining gives the scout this club, so the next draw passes him over.
        Hire(*this, *scout, terms.years);
        ++hired;
    }
    return hired;
}

std::int32_t ClubRoster::HireCoaches() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return 0;
    MinStdRandom generator(static_cast<std::uint32_t>(owner_->m_ref.index) + 111u);
    const std::int32_t strength = owner_->TeamStrength();
    const std::int32_t t = strength & 0xFF;
    // Strengths 50, 51, 70 and 71 give 1, 3, 3 and 4 coaches.
    const std::int32_t roles = t > 70 ? 4 : (t > 50 ? 3 : 1);
    std::int32_t hired = 0;
    // Roles are filled from 0 upward, so when free coaches run out it is the later roles that stay
    // empty.
    for (std::int32_t role = 0; role < roles; ++role) {
        Coach* coach = DrawUnemployedFrom(world->Coaches());
        if (!coach) break;
        const HireTerms terms = DrawTerms(generator, strength);
        coach->SetAbility(terms.ability);
        coach->role = role;
        Hire(*this, *coach, terms.years);
        ++hired;
    }
    return hired;
}

std::int32_t ClubRoster::HirePhysio() {
    GameWorld* world = CurrentWorld();
    return world ? HireLocal(*this, world->Physios()) : 0;
}

std::int32_t ClubRoster::HireCommercialManager() {
    GameWorld* world = CurrentWorld();
    return world ? HireLocal(*this, world->CommercialManagers()) : 0;
}

void ClubRoster::FireScouts() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return;
    RemoveAll(*this, ObjectType::kScout, [world](ObjectRef ref) {
        if (Scout* scout = world->Scouts().GetItem(ref.index)) scout->Randomize();
    });
    // Sweeps up all contracts of this kind with the club in one go, after RemoveMember has marked
    // at most one for each person.
    world->Contracts().RemoveByHolderTypeAndClub(ObjectType::kScout, owner_->m_ref);
}

void ClubRoster::FireCoaches() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return;
    RemoveAll(*this, ObjectType::kCoach, [world](ObjectRef ref) {
        if (Coach* coach = world->Coaches().GetItem(ref.index)) coach->Regenerate();
    });
    world->Contracts().RemoveByHolderTypeAndClub(ObjectType::kCoach, owner_->m_ref);
}

void ClubRoster::FirePhysios() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return;
    const ObjectRef club = owner_->m_ref;
    RemoveAll(*this, ObjectType::kPhysio,
              [world, club](ObjectRef ref) { world->Contracts().RemoveBetween(ref, club); });
}

void ClubRoster::FireCommercialManager() {
    GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return;
    const ObjectRef club = owner_->m_ref;
    RemoveAll(*this, ObjectType::kCommercialManager,
              [world, club](ObjectRef ref) { world->Contracts().RemoveBetween(ref, club); });
}

}  // namespace varnok
