// The standing measures: each turns one aspect of the world into a
// dissatisfaction value from 0 (content) to 100 (worst) for a subject, or -1
// when it does not apply. Question opinions are weighted means of them.

#include <algorithm>
#include <cstdint>

#include "economy/contract_list.h"
#include "economy/offer.h"
#include "economy/staff_contract.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/standing/standing_measures.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

constexpr std::uint8_t kTypeChairman = 13;
constexpr std::uint8_t kTypeSupporters = 62;
constexpr std::int32_t kNone = -1;

// The subject's club: a person's club, a club itself, or the club of a
// chairman or the supporters (index = club index).
Club* SubjectClub(ObjectRef subject) {
    if (subject.index == 0) return nullptr;
    if (subject.IsClub()) return refs::ToClub(subject);
    if (subject.type == kTypeChairman || subject.type == kTypeSupporters) {
        return refs::ToClub(ObjectRef(subject.index, ObjectRef::kTypeClub));
    }
    if (subject.IsUser()) {
        UserManager* user = refs::ToUser(subject);
        return user && user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    }
    if (Person* person = refs::ToPerson(subject)) {
        const ObjectRef club = person->GetClubRef();
        return club.IsClub() ? refs::ToClub(club) : nullptr;
    }
    return nullptr;
}

Club* UserClub() {
    GameWorld* world = CurrentWorld();
    return world ? world->Users().GetCurrentClub() : nullptr;
}

std::int32_t Unknown(ObjectRef) { return kNone; }

const Player* SubjectPlayer(ObjectRef subject) { return subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr; }

std::int32_t SelectionPolicy(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    return player ? 100 - PlayingTimePercent(*player) : kNone;
}

std::int32_t PlayerPerformance(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    return player ? PerformanceValue(AverageRating(*player)) : kNone;
}

template <Offer* (Club::*Facility)() const>
std::int32_t FacilityMeasure(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    const Offer* offer = club ? (club->*Facility)() : nullptr;
    if (!offer) return kNone;
    return FacilityLevelValue(offer->ValidLevel());
}

std::int32_t FinancialSituation(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    std::int64_t money = club->m_money;
    GameWorld* world = CurrentWorld();
    if (world && club->IsHumanManaged()) {
        if (UserManager* user = world->Users().FindUserByClub(club->m_ref)) money = user->ledger.balance;
    }
    return FinancialValue(static_cast<std::int32_t>(club->LevelValue()), money);
}

// The squad players of the subject's club, through the roster.
template <typename Fn>
std::int32_t ForSquad(ObjectRef subject, Fn&& each) {
    const Club* club = SubjectClub(subject);
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return 0;
    RefList players;
    roster->ListSquadPlayers(&players);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < players.Count(); ++i) {
        if (const Player* player = refs::ToPlayer(*players.At(i))) {
            each(*player);
            ++count;
        }
    }
    return count;
}

std::int32_t AverageSquadAge(ObjectRef subject, bool& any) {
    std::int64_t sum = 0;
    const std::int32_t n = ForSquad(subject, [&](const Player& p) { sum += p.GetAge(); });
    any = n > 0;
    return n > 0 ? static_cast<std::int32_t>(sum / n) : 0;
}

std::int32_t SquadTooOld(ObjectRef subject) {
    bool any = false;
    const std::int32_t age = AverageSquadAge(subject, any);
    return any ? SquadTooOldValue(age) : kNone;
}

std::int32_t SquadTooYoung(ObjectRef subject) {
    bool any = false;
    const std::int32_t age = AverageSquadAge(subject, any);
    return any ? SquadTooYoungValue(age) : kNone;
}

std::int32_t OtherPlayerMorale(ObjectRef subject) {
    std::int32_t settled = 0;
    const std::int32_t n = ForSquad(subject, [&](const Player& p) { settled += p.GetTransferStatus() == 1 ? 1 : 0; });
    if (n == 0) return kNone;
    return 100 - settled * 100 / n;
}

std::int32_t SquadNationality(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    std::int32_t foreign = 0;
    const std::int32_t n = ForSquad(subject, [&](const Player& p) {
        foreign += p.GetCountryRef().index != club->m_country.index ? 1 : 0;
    });
    if (n == 0) return kNone;
    return foreign * 100 / n;
}

// 100 - the ability of the staff member: the subject when it is one of the
// kind, else the user club's.
template <typename Staff, Staff* (ClubRoster::*Get)() const, std::uint8_t Type>
std::int32_t RespectFor(ObjectRef subject) {
    const Person* person = nullptr;
    if (subject.type == Type) person = refs::ToPerson(subject);
    if (!person) {
        const Club* club = UserClub();
        ClubRoster* roster = club ? club->GetRoster() : nullptr;
        person = roster ? (roster->*Get)() : nullptr;
    }
    return person ? 100 - person->GetAbility() : kNone;
}

template <std::int32_t Role>
std::int32_t RespectForCoach(ObjectRef subject) {
    const Coach* coach = subject.type == 7 ? refs::ToCoach(subject) : nullptr;
    if (!coach || coach->role != Role) {
        const Club* club = UserClub();
        ClubRoster* roster = club ? club->GetRoster() : nullptr;
        coach = roster ? roster->GetCoachOfRole(Role) : nullptr;
    }
    return coach ? 100 - coach->GetAbility() : kNone;
}

std::int32_t AbilityComparedToClub(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    std::int32_t rating = -1;
    if (const Player* player = subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr) {
        rating = player->CurrentRating();
    } else if (const Person* person = refs::ToPerson(subject)) {
        rating = person->GetAbility();
    }
    if (!club || rating < 0) return kNone;
    const std::int32_t a = rating - club->TeamStrength();
    if (a < -25) return 0;
    return 2 * std::min(a, 25) + 50;
}

std::int32_t StadiumMeasure(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    GameWorld* world = CurrentWorld();
    if (!club || !world) return kNone;
    const Stadium* stadium = world->Stadiums().GetItem(club->m_stadium.index);
    return StadiumValue(stadium ? static_cast<std::int32_t>(stadium->capacity) : 0);
}

std::int32_t Rehabilitation(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    return (11 - club->MedicalLevel()) * 100 / 11;
}

std::int32_t ChairmanStatus(ObjectRef subject) {
    if (subject.type != kTypeChairman && subject.type != kTypeSupporters) return kNone;
    const Club* club = SubjectClub(subject);
    return club ? 100 - 25 * club->ChairmanWealth() : kNone;
}

std::int32_t MoneyForPlayers(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    GameWorld* world = CurrentWorld();
    UserManager* user = world && club ? world->Users().FindUserByClub(club->m_ref) : nullptr;
    if (!club || !user) return kNone;
    const std::int32_t b = club->ChairmanFunds();
    const std::int32_t c = user->chairmanFunds;
    if (c > b) return 0;
    if (c > 0) return 100 - static_cast<std::int32_t>(static_cast<std::int64_t>(c) * 100 / b);
    return 100;
}

// A staff member's salary against what he would ask for.
std::int32_t ContractSalary(ObjectRef subject) {
    GameWorld* world = CurrentWorld();
    if (!world || subject.IsPlayer()) return kNone;
    const Person* person = refs::ToPerson(subject);
    if (!person) return kNone;
    const Contract* contract = world->Contracts().FindActiveByClubAndHolder(person->GetClubRef(), subject);
    const auto* staff = dynamic_cast<const StaffContract*>(contract);
    const std::int32_t g = staff ? staff->GetSalary() : 0;
    if (person->IsStaff() == 0) return kNone;
    // A scout asks by the club's strength; the other staff ask their base wage.
    const auto* scout = dynamic_cast<const Scout*>(person);
    const std::int32_t f = scout ? scout->GetAskingWage(person->GetClubRef()) : person->GetBaseWage();
    return ContractSalaryValue(g, f);
}

}  // namespace

std::int32_t FacilityLevelValue(std::int32_t level) { return 100 - level * 33; }

std::int32_t FinancialValue(std::int32_t division, std::int64_t money) {
    struct Bounds {
        std::int64_t low;
        std::int64_t high;
    };
    constexpr Bounds kBounds[] = {{-2000000, 20000000}, {-500000, 5000000}, {-200000, 2000000},
                                  {-100000, 1000000},   {-100000, 1000000}};
    const Bounds& b = kBounds[std::clamp(division, 1, 5) - 1];
    if (money <= b.low) return 100;
    if (money >= b.high) return 0;
    // (money - low) x 100 in 64 bits (it overflows 32 for the top division),
    // the share in real arithmetic, the result truncated.
    const double share = static_cast<double>((money - b.low) * 100) / static_cast<double>(b.high - b.low);
    return static_cast<std::int32_t>(100.0 - share);
}

std::int32_t SquadTooOldValue(std::int32_t age) {
    if (age <= 25) return 0;
    if (age >= 30) return 100;
    return (age - 25) * 20;
}

std::int32_t SquadTooYoungValue(std::int32_t age) {
    if (age >= 26) return 0;
    if (age <= 22) return 100;
    return 100 - (27 - age) * 20;
}

std::int32_t ContractSalaryValue(std::int32_t paid, std::int32_t asked) {
    if (paid >= asked) return 0;
    if (paid <= 0 || static_cast<std::int64_t>(asked) >= 2 * static_cast<std::int64_t>(paid)) return 100;
    return static_cast<std::int32_t>((static_cast<std::int64_t>(asked) - paid) * 100 / paid);
}

std::int32_t PerformanceValue(std::int32_t average) {
    if (average <= 50) return 0;
    if (average < 100) return 2 * average - 100;
    return 100;
}

std::int32_t StadiumValue(std::int32_t capacity) {
    if (capacity <= 0) return 0;
    if (capacity > 99999) return 100;
    if (capacity > 50000) return (20 * capacity - 1000000) / 50000 + 80;
    return capacity * 80 / 50000;
}

void ManagerStanding::InstallMeasures() {
    const std::pair<std::int32_t, MeasureFn> common[] = {
        {1, &Unknown},
        {2, &Unknown},
        {3, &Unknown},
        {4, &Unknown},
        {6, &ContractSalary},
        {8, &AbilityComparedToClub},
        {11, &FacilityMeasure<&Club::GetTrainingCentre>},
        {12, &FacilityMeasure<&Club::GetMedicalCentre>},
        {13, &FinancialSituation},
        {15, &Unknown},
        {16, &RespectForCoach<0>},
        {17, &RespectFor<Physio, &ClubRoster::GetPhysio, 8>},
        {18, &RespectFor<CommercialManager, &ClubRoster::GetCommercialManager, 26>},
        {19, &OtherPlayerMorale},
        {20, &RespectForCoach<2>},
        {21, &RespectForCoach<3>},
        {22, &StadiumMeasure},
        {23, &PlayerPerformance},
        {24, &SquadNationality},
        {25, &SquadTooOld},
        {29, &SquadTooYoung},
        {31, &FacilityMeasure<&Club::GetClubShop>},
        {32, &ChairmanStatus},
        {33, &MoneyForPlayers},
        {36, &Unknown},
    };
    for (std::int32_t c = 0; c < kCharacters; ++c) {
        for (const auto& [measure, fn] : common) SetMeasure(c, measure, fn);
    }
    SetMeasure(kUserPlayer, 5, &SelectionPolicy);
    SetMeasure(kBackgroundPlayer, 5, &SelectionPolicy);
    SetMeasure(kUserPlayer, 27, &Rehabilitation);
}

}  // namespace varnok
