// A club without a manager finds one by itself: a week after the last one
// left it collects candidates (computer managers without a club; the human
// users' candidates while users exist), keeps those it can attract and
// appoints a computer manager at once. The contract length a club offers a
// manager comes with it.

#include <algorithm>
#include <vector>

#include "base/club_chairman.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "economy/player_contract.h"
#include "inbox/message_ids.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_services.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The wait is compared with <=, so at exactly one week the club still holds back; the search
// begins a minute later.
constexpr std::uint32_t kManagerSearchWait = kMinutesPerWeek;
// The band is open below and closed above: with a strength of 60, levels 51 to 70 qualify, while
// 50 does not.
constexpr std::int32_t kNearStrengthBand = 10;

// The three Pick methods test this before they ask for a level, so a reference of another type is
// skipped and not rated.
bool IsCandidateType(std::uint8_t type) {
    return type == ObjectType::kPlayer || IsManagerType(type);
}

// A candidate's level: half a player's current rating, a manager's ability;
// -1 for a reference that names nobody.
std::int32_t CandidateLevel(ObjectRef ref) {
    if (ref.type == ObjectType::kPlayer) {
        // The halving uses whole numbers and cuts the remainder: a rating of 85 gives 42. Players
        // and managers are then compared on this one scale.
        const Player* player = refs::ToPlayer(ref);
        return player ? player->CurrentRating() * 50 / 100 : -1;
    }
    const Person* person = IsManagerType(ref.type) ? refs::ToPerson(ref) : nullptr;
    return person ? person->GetAbility() : -1;
}

// The player's current contract; null when he has none.
PlayerContract* OwnClubContract(ObjectRef player) {
    // The kind is checked before the static_cast because the list hands back a plain Contract; a
    // contract of another kind counts as none.
    GameWorld* world = CurrentWorld();
    if (!world) return nullptr;
    Contract* contract = world->Contracts().FindPlayerContract(player);
    return contract && contract->GetKind() == kPlayerContractKind ? static_cast<PlayerContract*>(contract)
                                                                  : nullptr;
}

// A player already approached for a manager's job is passed over.
bool AlreadyApproached(ObjectRef ref) {
    // Managers carry no such mark, so they pass through here untouched.
    if (ref.type != ObjectType::kPlayer) return false;
    const PlayerContract* contract = OwnClubContract(ref);
    return contract && contract->IsApproached();
}

// A chosen player is marked as approached through his contract with his
// club; a player without such a contract gives nobody.
ObjectRef MarkApproached(ObjectRef chosen) {
    if (chosen.type != ObjectType::kPlayer) return chosen;
    PlayerContract* contract = OwnClubContract(chosen);
    if (!contract) return ObjectRef();
    // The mark is set on the contract and not on the player, which is why the choice has to be
    // given up when there is no contract to hold it.
    contract->MarkApproached();
    return chosen;
}

// The year in which no player is yet a manager candidate.

}  // namespace

// Years grow with the manager's reputation measured against the club's strength. Reputation 70 at
// strength 50 gives x = 20 and four years; 50 against 70 gives -20 and two. The limits fall toward
// the middle: -15 and 15 still mean three years, -45 means two and 45 means four.
std::int32_t Club::ManagerContractYears(std::int32_t reputation) const {
    if (reputation < 0) reputation = 0;
    const std::int32_t x = reputation - ClampedTeamStrength();
    if (x < -45) return 1;
    if (x < -15) return 2;
    if (x > 45) return 5;
    if (x > 15) return 4;
    return 3;
}

// Fills the caller's contract and returns that same object. A reference that resolves to no
// manager is rated with reputation 0, and without a world the term is counted from minute 0.
ManagerContract& Club::MakeManagerContractOffer(ManagerContract& out, ObjectRef manager) const {
    std::int32_t reputation = 0;
    if (const Manager* found = refs::ToManager(manager)) reputation = found->GetReputation();
    const GameWorld* world = CurrentWorld();
    const std::uint32_t now = world ? world->Clock().GetMinutes() : 0;
    const std::uint32_t years = static_cast<std::uint32_t>(ManagerContractYears(reputation));
    // The end is an absolute game minute: the present time plus the whole years from
    // ManagerContractYears.
    out.Init(static_cast<std::int32_t>(ManagerSalaryOffer(manager)), now + years * kMinutesPerYear, manager,
             m_ref);
    return out;
}

// Answers with a code. 1 means the demand scores no more than 100 against the offer, or that no
// bonus stands out; the others name the point that weighs most: 2 the salary, 7 the length, 3 to 6
// a single bonus, 8 the bonuses as a sum and 9 all points together.
std::int32_t Club::EvaluateManagerDemand(const ManagerContract& offer, const ManagerContract& demand) const {
    const GameWorld* world = CurrentWorld();
    GameClock idle;
    const GameClock& clock = world ? world->Clock() : idle;
    if (demand.Score(offer, clock) <= 100) return 1;
    // Each comparison is reduced by its own allowance, 80 for the salary and 10 for the other two,
    // so that the three excesses can be weighed against each other. 64 bits keep the sum below
    // from overflowing.
    const std::int64_t a = static_cast<std::int64_t>(demand.CompareSalary(offer)) - 80;
    const std::int64_t b = static_cast<std::int64_t>(demand.CompareLength(offer, clock)) - 10;
    const std::int64_t c = static_cast<std::int64_t>(demand.CompareBonuses(offer)) - 10;
    // Comparisons of 180, 70 and 50 leave 100, 60 and 40; their sum of 200 is just enough for this
    // answer.
    if (a + b + c >= 200) return 9;
    // The order settles ties: salary goes before length, and length before the bonuses. Past these
    // two tests the bonuses are strictly the largest excess.
    if (a >= b && a >= c) return 2;
    if (b >= c) return 7;
    const std::uint32_t offerSalary = static_cast<std::uint32_t>(offer.GetSalary());
    // The division comes first and drops the remainder: an offered salary of 1,050 gives 10 * 70 =
    // 700, and a bonus sum of 701 is too much.
    if (demand.BonusSum() > offerSalary / 100 * 70) return 8;
    const bool topLevel = LevelValue() == 1;
    // The answer when the offer leaves out a bonus the demand asks for.
    const std::int32_t missing[3] = {topLevel ? 3 : 4, 5, 6};
    std::uint32_t ratio[3];
    for (std::int32_t i = 0; i < 3; ++i) {
        // Bonuses are numbered from 1, the arrays here from 0.
        const std::uint32_t asked = static_cast<std::uint32_t>(demand.GetBonus(i + 1));
        const std::uint32_t offered = static_cast<std::uint32_t>(offer.GetBonus(i + 1));
        if (offered != 0) {
            // The product is widened to 64 bits, as a bonus above about 42.9 million times 100 no
            // longer fits in 32. Asking 150,000 against 100,000 offered gives 150.
            ratio[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(asked) * 100 / offered);
        } else if (asked != 0) {
            // Leaves at once, so the first bonus missing from the offer decides, whatever the
            // ratios of the others.
            return missing[i];
        } else {
            // Absent on both sides: the small value keeps this bonus from winning against one that
            // is really in dispute.
            ratio[i] = 1;
        }
    }
    if (ratio[0] == 1 && ratio[1] == 1 && ratio[2] == 1) return 1;
    // Equal ratios go to the bonus with the lower number.
    if (ratio[0] >= ratio[1] && ratio[0] >= ratio[2]) return topLevel ? 3 : 4;
    if (ratio[1] >= ratio[2]) return 5;
    if (ratio[2] > ratio[0] && ratio[2] > ratio[1]) return 6;
    return 1;
}

// Closes the wait that FindNewManager opened. The pending slot is emptied whatever the answer, so
// that the club can take applications again. After a yes this method deals with contracts alone;
// the roster's manager is not set here.
void Club::ResolvePendingManager(ObjectRef manager, bool hired, std::unique_ptr<Contract> contract) {
    m_pending_manager = ObjectRef();
    if (!hired) {
        // A refusal is noted in the roster, whose history FindNewManager hands on as the list of
        // excluded people.
        if (m_roster) m_roster->RememberManager(manager);
        return;
    }
    GameWorld* world = CurrentWorld();
    if (!world) return;
    if (const Person* person = refs::ToPerson(manager)) {
        const ObjectRef current = person->GetClubRef();
        // The old contract goes before the new one is added; in the reverse order, a manager whose
        // current club is this one could lose the new contract as well.
        if (current.IsClub()) world->Contracts().RemoveBetween(manager, current);
    }
    // Ownership passes to the world's contract list. On the earlier returns the contract is
    // destroyed together with the parameter.
    if (contract) world->Contracts().Add(std::move(contract));
}

// Files an application for the current user and returns false when the club already waits for
// somebody, has a manager, or there is no user. The application stays with the user until
// ChooseManagerCandidate looks at it; nothing is decided here.
bool Club::ApplyForJob() {
    if (m_pending_manager.type != 0) return false;
    if (m_roster && !m_roster->GetManager().IsNull()) return false;
    UserManager* user = CurrentUserManager();
    if (!user) return false;
    user->AddJobApplication(m_ref, 0);
    return true;
}

// Refills the list from scratch and returns its size. Computer managers come first, then users and
// players, and this order matters because the Pick methods keep the earlier of two equal
// candidates.
std::int32_t Club::ListManagerCandidates(std::vector<ObjectRef>& out) const {
    out.clear();
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    world->Managers().ForEach([&](Manager& manager) {
        if (manager.IsHuman() || HasNoClub(manager) == 0) return 0;
        out.push_back(manager.GetRef());
        return 0;
    });
    // Those some club is waiting on drop out: the clubs are walked once (and
    // only when a manager is free), not once for every free manager.
    if (!out.empty()) {
        ClubTable& clubs = world->Clubs();
        std::vector<ObjectRef> pending;
        // Starts at 1, since index 0 stands for no object.
        for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
            const Club* club = clubs.GetItem(i);
            if (club && !club->m_pending_manager.IsNull()) pending.push_back(club->m_pending_manager);
        }
        // Runs before the users and players are added below, so it thins out computer managers
        // alone.
        std::erase_if(out, [&](ObjectRef ref) {
            return std::find(pending.begin(), pending.end(), ref) != pending.end();
        });
    }
    // The users: a jobless user himself, and the players of a user's club
    // who would take a manager's job and have not been approached yet.
    const CompetitionDefinition* league =
        m_league.index != 0 ? world->Definitions().GetItem(m_league.index) : nullptr;
    // Users and their players join the list only for a club that is not marked as relegated and
    // whose league has the lowest flag bit set; other clubs make do with the free computer
    // managers.
    if (SeasonState::Get(m_kit_season_word) == kSeasonStateRelegated || !league ||
        (league->Flags1() & 1u) == 0) {
        return static_cast<std::int32_t>(out.size());
    }
    PackedDate today;
    today.SetFromMinutes(world->Clock().GetMinutes());
    world->Users().ForEach([&](UserManager& user) {
        const ObjectRef clubRef = user.GetClubRef();
        const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
        if (!club) {
            out.push_back(user.GetRef());
            return 0;
        }
        // Comes after the test for a jobless user, so in the first game year users without a club
        // are still listed while players are not.
        if (today.Year() == kFirstGameYear || !club->GetRoster()) return 0;
        RefList squad;
        club->GetRoster()->ListSquadPlayers(&squad);
        for (const ObjectRef& player : squad) {
            const PlayerContract* contract = OwnClubContract(player);
            if (contract && contract->IsManagerCandidate()) out.push_back(player);
        }
        return 0;
    });
    return static_cast<std::int32_t>(out.size());
}

// Looks for the highest level inside the band around the club's strength. With strength 60 and
// compatriots at 55, 64 and 62, it takes 55, replaces it by 64 and passes over 62. The result is
// null when nobody fits, and the caller then tries PickClosestCandidate.
ObjectRef Club::PickCandidateNearStrength(const std::vector<ObjectRef>& candidates) const {
    const std::int32_t s = ClampedTeamStrength();
    std::int32_t best = s - kNearStrengthBand;
    ObjectRef chosen;
    for (const ObjectRef& ref : candidates) {
        if (ref.index == 0 || !IsCandidateType(ref.type)) continue;
        const std::int32_t level = CandidateLevel(ref);
        if (level <= best || level > s + kNearStrengthBand) continue;
        const Person* person = refs::ToPerson(ref);
        const bool compatriot = person && person->GetCountryRef() == m_country;
        // A foreigner needs a level above 80 and a lucky draw, four values out of eight. As the
        // band ends at strength + 10, clubs up to strength 70 get compatriots alone. The random
        // number is drawn just for such foreigners, so reordering the tests changes the global
        // random sequence.
        if (compatriot || (level > 80 && NextGlobalRandom() % 8 > 3)) {
            best = level;
            chosen = ref;
        }
    }
    return MarkApproached(chosen);
}

// The fallback has no band, no country test and no chance in it: the smallest distance to the
// club's strength wins. At strength 60, levels 55 and 65 are equally far, and the one listed first
// stays.
ObjectRef Club::PickClosestCandidate(const std::vector<ObjectRef>& candidates) const {
    const std::int32_t s = ClampedTeamStrength();
    std::int32_t bestDistance = 0x7FFFFFFF;
    ObjectRef chosen;
    for (const ObjectRef& ref : candidates) {
        if (ref.index == 0 || !IsCandidateType(ref.type)) continue;
        if (AlreadyApproached(ref)) continue;
        const std::int32_t level = CandidateLevel(ref);
        // Without this, a reference that names nobody would compete with a distance of strength +
        // 1 and could win at a weak club.
        if (level < 0) continue;
        const std::int32_t distance = level > s ? level - s : s - level;
        if (distance < bestDistance) {
            bestDistance = distance;
            chosen = ref;
        }
    }
    return MarkApproached(chosen);
}

// Ignores the club's strength, because ChooseManagerCandidate has already put each entry through
// AcceptsCandidate. The first of equal levels is kept.
ObjectRef Club::PickStrongestCandidate(const std::vector<ObjectRef>& candidates) {
    std::int32_t best = -100000;
    ObjectRef chosen;
    for (const ObjectRef& ref : candidates) {
        if (ref.index == 0 || !IsCandidateType(ref.type) || AlreadyApproached(ref)) continue;
        const std::int32_t level = CandidateLevel(ref);
        if (level > best) {
            best = level;
            chosen = ref;
        }
    }
    return MarkApproached(chosen);
}

// Works in two stages: applicants the club accepts go first, and the strongest of them ends the
// search. Only when none is accepted are the refusals sent and the free candidates listed,
// filtered and picked from. A null list gives a null reference.
ObjectRef Club::ChooseManagerCandidate(const RefList* applicants, const RefList* excluded) {
    if (!applicants || !excluded) return ObjectRef();
    const std::int32_t s = ClampedTeamStrength();
    std::vector<ObjectRef> accepted;
    for (const ObjectRef& ref : *applicants) {
        if (!IsManagerType(ref.type)) continue;
        // A computer manager (type 4) or a user's manager (type 23).
        const auto* manager = dynamic_cast<const Manager*>(refs::ResolvePerson(ref));
        if (!manager) continue;
        if (AcceptsCandidate(manager->GetAbility(), s, manager->IsHuman())) accepted.push_back(ref);
    }
    if (!accepted.empty()) return PickStrongestCandidate(accepted);
    // Every refused applicant: the current user hears of the refusal (45)
    // while his application for this club is unanswered.
    for (const ObjectRef& ref : *applicants) {
        if (!IsManagerType(ref.type)) continue;
        UserManager* user = CurrentUserManager();
        const JobApplication* application = user ? user->FindJobApplication(m_ref) : nullptr;
        if (!application || (application->flag & 1) != 0) continue;
        GetPlayerServices().PostMessage(MakeMessage(m_ref, msgid::kApplicationTurnedDown));
    }
    std::vector<ObjectRef> candidates;
    ListManagerCandidates(candidates);
    // The filter receives a bare pointer and a count, so it cannot shorten the vector; the Pick
    // methods therefore have to skip entries with index 0.
    FilterCandidates(candidates.data(), static_cast<std::int32_t>(candidates.size()), *excluded);
    const ObjectRef near = PickCandidateNearStrength(candidates);
    // A null result from the first pick leads to the wider one, unless there was nothing listed to
    // begin with.
    if (!near.IsNull() || candidates.empty()) return near;
    return PickClosestCandidate(candidates);
}

void Club::FindNewManager() {
    if (!m_roster) return;
    if (CurrentGameMinutes() - m_roster->managerLeftAt <= kManagerSearchWait) return;
    RefList excluded;
    // The list gets room for both kinds of history, former and remembered managers, before the
    // roster fills it; if that fails, the search is dropped for this call.
    if (!excluded.Resize(ClubRoster::kFormerManagers + ClubRoster::kRememberedManagers)) return;
    m_roster->ListManagerHistory(excluded);
    // The human users who applied for the job.
    RefList applicants;
    // Without a user table the list stays empty, and the choice goes straight on to the free
    // candidates.
    if (const UserTable* users = CurrentUsers()) users->ListApplicants(&applicants, m_ref);
    const ObjectRef chosen = ChooseManagerCandidate(&applicants, &excluded);
    // The type of the chosen reference decides how binding the choice is: a computer manager takes
    // over at once, a user has to answer first, and a null reference changes nothing, leaving a
    // later call to try again.
    switch (chosen.type) {
        case ObjectType::kComputerManager:
            m_roster->ReplaceManager(chosen);
            break;
        case ObjectType::kUserManager: {
            // Set before the current user is looked up, so the club counts as waiting and
            // ApplyForJob refuses further applications even if no message goes out.
            m_pending_manager = chosen;
            // The current user stands for every user candidate: with a club
            // his chairman tells him of the approach (48); without one, an
            // application not yet answered is accepted (42).
            UserManager* user = CurrentUserManager();
            if (!user) break;
            if (const Club* own = refs::ToClub(user->GetClubRef())) {
                GetPlayerServices().PostMessage(
                    MakeMessage(ChairmanOf(own->m_ref), msgid::kApproachForUser, {m_ref}, m_ref));
            } else if (const JobApplication* application = user->FindJobApplication(m_ref);
                       application && (application->flag & 1) == 0) {
                GetPlayerServices().PostMessage(MakeMessage(m_ref, msgid::kJobApproach, {m_ref}));
            }
            break;
        }
        case ObjectType::kPlayer:
            if (Player* player = refs::ToPlayer(chosen)) {
                const Club* club = refs::ToClub(player->GetClubRef());
                if (club && club->IsHumanManaged()) {
                    GetPlayerServices().PostMessage(
                        MakeMessage(chosen, msgid::kCoachingOfferForPlayer, {m_ref}));
                    // A player at a human-managed club is asked first; the club waits for the
                    // answer as it does with a user.
                    m_pending_manager = chosen;
                } else {
                    const ObjectRef manager = RetireToManager(*player);
                    // The roster takes the reference made by the retirement and not the player's
                    // own, and the type is checked first because the conversion may yield no
                    // computer manager.
                    if (manager.type == ObjectType::kComputerManager) m_roster->ReplaceManager(manager);
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace varnok
