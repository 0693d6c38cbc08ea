// Script actions on the user's staff: the staff-terms forms of hires and
// renewals, dismissals, the coach's willingness to come, friendlies he
// arranges and the friendly-date form. Without a user club (or the person
// the talk is about) the actions do nothing and answer 0.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/staff_contract.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Seed offsets of the contract length drawn for each kind of form.
constexpr std::uint32_t kScoutSeed = 0;
constexpr std::uint32_t kCoachRenewalSeed = 0;
constexpr std::uint32_t kCoachHireSeed = 483596;
constexpr std::uint32_t kPhysioSeed = 453543;
constexpr std::uint32_t kCommercialSeed = 67917;

StaffContract* RunningContract(ObjectRef club, ObjectRef person) {
    GameWorld* world = script::World();
    if (!world) return nullptr;
    Contract* contract = world->Contracts().FindActiveByClubAndHolder(club, person);
    return contract && contract->GetKind() == kStaffContractKind ? static_cast<StaffContract*>(contract)
                                                                 : nullptr;
}

std::int32_t BeginStaffTerms(ScriptPlayer& player, std::uint32_t seedOffset, bool renewal) {
    const ObjectRef club = script::UserClubRef(player);
    const Person* person = script::PartnerPerson(player);
    if (club.IsNull() || !person || person->IsStaff() == 0) return 0;
    std::int32_t salary = person->GetAskingWage(club);
    if (renewal) {
        if (const StaffContract* running = RunningContract(club, person->GetRef())) {
            salary = std::max(salary, running->GetSalary());
        }
    }
    StaffTermsForm form;
    form.person = person->GetRef();
    form.salary = FormRow{salary, StaffTermsForm::kMinSalary, StaffTermsForm::kMaxSalary, 0};
    const std::uint32_t years = 2u + script::SeededStep(script::Packed(form.person) + seedOffset) % 2u;
    form.years = FormRow{static_cast<std::int32_t>(years), 1, 8, 1};
    player.SetBuffer(EncodeForm(form));
    return 0;
}

enum class Settle { kHireOnly, kHireOrRenew };

// The person weighs the form's terms; on acceptance he is hired (or his
// running contract renewed). A hire the club has no place for is refused.
std::int32_t FinishStaffTerms(ScriptPlayer& player, Settle settle, bool strict, bool formPerson) {
    StaffTermsForm form;
    UserManager* user = script::User(player);
    const ObjectRef club = script::UserClubRef(player);
    if (!user || club.IsNull() || !DecodeForm(player.Buffer(), form)) return 0;
    const ObjectRef ref = formPerson ? form.person : player.Partner();
    Person* person = refs::ToPerson(ref);
    if (!person || person->IsStaff() == 0) return 0;
    const std::int32_t salary = form.salary.Clamped(StaffTermsForm::kMinSalary, StaffTermsForm::kMaxSalary);
    const std::int32_t years = form.years.Clamped(1, 8);
    const std::int32_t verdict = person->ConsiderOffer(salary, years, club, strict);
    if (verdict != 1) return verdict;
    if (settle == Settle::kHireOrRenew) {
        if (RunningContract(club, ref)) {
            // Physios and commercial managers sign their renewal themselves.
            if (ref.type == ObjectType::kPhysio || ref.type == ObjectType::kCommercialManager) {
                person->SignStaffContract(salary, years);
            } else {
                user->ExtendPersonContract(ref, salary, years);
            }
        } else if (user->HireStaff(ref, NewStaffContract(club, ref, salary, years)) == 0) {
            return 2;
        }
        user->RemoveStaffApplicant(ref);
        return 1;
    }
    return user->HireStaff(ref, NewStaffContract(club, ref, salary, years)) == 0 ? 2 : 1;
}

std::int32_t BeginScoutRenewal(ScriptPlayer& p) {
    return BeginStaffTerms(p, kScoutSeed, true);
}
std::int32_t BeginScoutHire(ScriptPlayer& p) {
    return BeginStaffTerms(p, kScoutSeed, false);
}
std::int32_t BeginCoachRenewal(ScriptPlayer& p) {
    return BeginStaffTerms(p, kCoachRenewalSeed, true);
}
std::int32_t BeginCoachHire(ScriptPlayer& p) {
    return BeginStaffTerms(p, kCoachHireSeed, false);
}
std::int32_t BeginPhysioRenewal(ScriptPlayer& p) {
    return BeginStaffTerms(p, kPhysioSeed, true);
}
std::int32_t BeginPhysioHire(ScriptPlayer& p) {
    return BeginStaffTerms(p, kPhysioSeed, false);
}
std::int32_t BeginCommercialHire(ScriptPlayer& p) {
    return BeginStaffTerms(p, kCommercialSeed, false);
}
std::int32_t BeginCommercialRenewal(ScriptPlayer& p) {
    return BeginStaffTerms(p, kCommercialSeed, true);
}

std::int32_t FinishHireOrRenew(ScriptPlayer& p) {
    return FinishStaffTerms(p, Settle::kHireOrRenew, false, false);
}
std::int32_t FinishCoachRenewal(ScriptPlayer& p) {
    return FinishStaffTerms(p, Settle::kHireOrRenew, false, true);
}
std::int32_t FinishHire(ScriptPlayer& p) {
    return FinishStaffTerms(p, Settle::kHireOnly, false, false);
}
std::int32_t FinishStrictHire(ScriptPlayer& p) {
    return FinishStaffTerms(p, Settle::kHireOnly, true, false);
}

// Every contract between the person and the user's club ends and he leaves
// its roster.
void Dismiss(const ScriptPlayer& player, ObjectRef person, bool dropApplicant) {
    GameWorld* world = script::World();
    Club* club = script::UserClub(player);
    UserManager* user = script::User(player);
    if (!world || !club || !user || person.IsNull()) return;
    world->Contracts().RemoveBetween(person, club->m_ref);
    if (ClubRoster* roster = club->GetRoster()) roster->RemoveMember(person);
    if (dropApplicant) user->RemoveStaffApplicant(person);
}

std::int32_t DismissCoach(ScriptPlayer& p) {
    if (p.Partner().type == ObjectType::kCoach) Dismiss(p, p.Partner(), true);
    return 0;
}
std::int32_t DismissPartner(ScriptPlayer& p) {
    Dismiss(p, p.Partner(), false);
    return 0;
}
std::int32_t DismissPhysio(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    const Physio* physio = club && club->GetRoster() ? club->GetRoster()->GetPhysio() : nullptr;
    if (physio) Dismiss(p, physio->GetRef(), false);
    return 0;
}
std::int32_t WarnAndDismissPartner(ScriptPlayer& p) {
    const Person* person = script::PartnerPerson(p);
    if (!person) return 0;
    if (StaffContract* running = RunningContract(person->GetClubRef(), person->GetRef()))
        running->SetWarned(true);
    Dismiss(p, person->GetRef(), false);
    return 0;
}

Coach* PartnerCoach(const ScriptPlayer& p) {
    return p.Partner().type == ObjectType::kCoach ? refs::ToCoach(p.Partner()) : nullptr;
}

std::int32_t ArrangeFriendlies(ScriptPlayer& p, std::int32_t least, bool maybeOneMore) {
    const Coach* coach = PartnerCoach(p);
    if (!coach) return 0;
    std::int32_t n = least;
    if (maybeOneMore && (NextGlobalRandom() & 1u) == 0) ++n;
    coach->ArrangeFriendlyMatches(n);
    return 0;
}
std::int32_t ArrangeFourOrFiveFriendlies(ScriptPlayer& p) {
    return ArrangeFriendlies(p, 4, true);
}
std::int32_t ArrangeTwoOrThreeFriendlies(ScriptPlayer& p) {
    return ArrangeFriendlies(p, 2, true);
}
std::int32_t ArrangeOneFriendly(ScriptPlayer& p) {
    return ArrangeFriendlies(p, 1, false);
}

// Chance in percent that a coach of the ability band comes to a club of the
// strength decile.
constexpr std::array<std::array<std::uint8_t, 6>, 10> kComeChance{{
    {100, 100, 0, 0, 0, 0},
    {100, 100, 0, 0, 0, 0},
    {100, 100, 50, 0, 0, 0},
    {100, 100, 100, 0, 0, 0},
    {100, 100, 100, 50, 0, 0},
    {100, 100, 100, 100, 0, 0},
    {100, 100, 100, 100, 50, 0},
    {100, 100, 100, 100, 100, 0},
    {100, 100, 100, 100, 100, 50},
    {100, 100, 100, 100, 100, 100},
}};

std::int32_t CoachWillingToCome(ScriptPlayer& p) {
    const Coach* coach = PartnerCoach(p);
    const Club* club = script::UserClub(p);
    if (!coach || !club) return 0;
    const std::int32_t decile = std::clamp(club->TeamStrength(), 0, 99) / 10;
    const std::int32_t band = coach->GetAbilityBand();
    if (band < 1 || band > 6) return 2;
    const std::uint32_t chance =
        kComeChance[static_cast<std::size_t>(decile)][static_cast<std::size_t>(band - 1)];
    return NextGlobalRandom() % 100u < chance ? 1 : 2;
}

std::int32_t BranchOnCoachAboveClub(ScriptPlayer& p) {
    const Coach* coach = PartnerCoach(p);
    const Club* club = script::UserClub(p);
    if (!coach || !club) return 0;
    return coach->GetAbility() > club->TeamStrength() + 10 ? 2 : 1;
}

std::int32_t BeginFriendlyDateForm(ScriptPlayer& p) {
    if (!script::UserClub(p)) return 0;
    p.SetBuffer(EncodeForm(FriendlyDateForm{}));
    return 0;
}

// The branch keys of the friendly-date form's answer: the talk says
// "arranged" only on the first two.
constexpr std::int32_t kFriendlyArranged = 1;         // booked; free days remain
constexpr std::int32_t kFriendlyArrangedLastDay = 2;  // booked on the last free day
constexpr std::int32_t kFriendlyNoClub = 3;           // no club chosen: nothing booked
constexpr std::int32_t kFriendlyNoFreeDay = 4;        // no free day chosen: nothing booked
constexpr std::int32_t kFriendlyNotBooked = 5;        // the league took no fixture

// A friendly on the chosen free day of the user's league against the chosen
// club, at home when the form's home flag is set (the venue the screen
// showed), else away. Booked: 2 once the club has no free day left, else 1.
// Nothing booked: 3 without a chosen club (another than the user's own), 4
// when the chosen day is not one of the club's free days (none was offered,
// or it is taken since), 5 when the league would not take the fixture.
std::int32_t ArrangeChosenFriendly(ScriptPlayer& p) {
    FriendlyDateForm form;
    GameWorld* world = script::World();
    Club* club = script::UserClub(p);
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!club || !fixtures || !DecodeForm(p.Buffer(), form)) return 0;
    if (!form.ref.IsClub() || form.ref == club->m_ref || !refs::ToClub(form.ref)) return kFriendlyNoClub;
    std::vector<const DayEntry*> days;
    fixtures->ListFreeDays(club->m_league, &days, club->m_ref, ObjectRef());
    const auto day = std::find_if(days.begin(), days.end(), [&form](const DayEntry* d) {
        return form.date != 0 && d && d->date == form.date;
    });
    if (day == days.end()) return kFriendlyNoFreeDay;
    if (!club->ArrangeFriendly(*day, form.ref, form.home != 0)) return kFriendlyNotBooked;
    days.clear();
    return fixtures->ListFreeDays(club->m_league, &days, club->m_ref, ObjectRef()) == 0
               ? kFriendlyArrangedLastDay
               : kFriendlyArranged;
}

constexpr std::array kEntries{
    ScriptActionEntry{44, {&CoachWillingToCome, nullptr, nullptr}},
    ScriptActionEntry{45, {&BranchOnCoachAboveClub, nullptr, nullptr}},
    ScriptActionEntry{46, {nullptr, &BeginCoachHire, &FinishStrictHire}},
    ScriptActionEntry{48, {nullptr, &BeginCoachHire, &FinishHire}},
    ScriptActionEntry{49, {&ArrangeFourOrFiveFriendlies, nullptr, nullptr}},
    ScriptActionEntry{50, {&ArrangeTwoOrThreeFriendlies, nullptr, nullptr}},
    ScriptActionEntry{51, {&ArrangeOneFriendly, nullptr, nullptr}},
    ScriptActionEntry{52, {nullptr, &BeginFriendlyDateForm, &ArrangeChosenFriendly}},
    ScriptActionEntry{53, {nullptr, &BeginCommercialHire, &FinishHireOrRenew}},
    ScriptActionEntry{55, {nullptr, &BeginCommercialRenewal, &FinishHireOrRenew}},
    ScriptActionEntry{57, {&WarnAndDismissPartner, nullptr, nullptr}},
    ScriptActionEntry{58, {nullptr, &BeginCoachRenewal, &FinishCoachRenewal}},
    ScriptActionEntry{59, {&DismissCoach, nullptr, nullptr}},
    ScriptActionEntry{61, {nullptr, &BeginCoachHire, &FinishHire}},
    ScriptActionEntry{63, {nullptr, &BeginCoachRenewal, &FinishCoachRenewal}},
    ScriptActionEntry{64, {&DismissCoach, nullptr, nullptr}},
    ScriptActionEntry{66, {nullptr, &BeginCoachHire, &FinishHire}},
    ScriptActionEntry{86, {nullptr, &BeginPhysioRenewal, &FinishHireOrRenew}},
    ScriptActionEntry{87, {&DismissPhysio, nullptr, nullptr}},
    ScriptActionEntry{89, {nullptr, &BeginPhysioHire, &FinishHire}},
    ScriptActionEntry{91, {nullptr, &BeginScoutRenewal, &FinishHireOrRenew}},
    ScriptActionEntry{92, {&DismissPartner, nullptr, nullptr}},
    ScriptActionEntry{94, {nullptr, &BeginScoutHire, &FinishHire}},
    ScriptActionEntry{135, {nullptr, &BeginCoachRenewal, &FinishCoachRenewal}},
    ScriptActionEntry{136, {&DismissCoach, nullptr, nullptr}},
    ScriptActionEntry{138, {nullptr, &BeginCoachHire, &FinishHire}},
    ScriptActionEntry{140, {nullptr, &BeginCoachRenewal, &FinishCoachRenewal}},
    ScriptActionEntry{141, {&DismissCoach, nullptr, nullptr}},
    ScriptActionEntry{142, {&DismissCoach, nullptr, nullptr}},
};

}  // namespace

std::span<const ScriptActionEntry> StaffActionEntries() {
    return kEntries;
}

}  // namespace varnok
