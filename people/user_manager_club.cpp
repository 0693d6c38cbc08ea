// The user taking and leaving a club, and his tactics: everything that
// belongs to a human-run club begins in JoinClub and ends in
// LeaveClubSteps; both run only through UserManager::SetClub.

#include <algorithm>
#include <memory>

#include "base/core_flags.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/random.h"
#include "base/random_range.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/manager_contract.h"
#include "economy/offer_list.h"
#include "economy/transfer_list.h"
#include "economy/tv_contract.h"
#include "economy/user_stadium.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok {

namespace {

constexpr std::int32_t kSquadListed = 50;
constexpr std::int32_t kSubstitutesPicked = 5;
constexpr float kSuitabilityNeeded = 0.75f;
constexpr std::int32_t kSackingReputationLoss = 7;
// A week before the season start the expectation is no longer announced
// in advance.
constexpr std::uint32_t kExpectationLead = kMinutesPerWeek;
constexpr std::int32_t kExpectationMatchDays = 15;
constexpr std::int8_t kExpectationDelay = 2;
// The job messages a new job makes obsolete.

bool SaveOrLoadRunning() {
    GameWorld* world = CurrentWorld();
    return world && world->Image().IsSavingOrLoading();
}

// The squad as the tactic fill sees it: at most 50 players.
struct Squad {
    RefList players;
    std::array<bool, kSquadListed> taken{};

    explicit Squad(const Club& club) {
        if (club.GetRoster()) club.GetRoster()->ListSquadPlayers(&players);
        if (players.Count() > kSquadListed) players.SetCount(kSquadListed);
    }
    std::int32_t Count() const { return players.Count(); }
    ObjectRef At(std::int32_t i) const { return *players.At(i); }
    std::int32_t Find(ObjectRef player) const {
        for (std::int32_t i = 0; i < Count(); ++i) {
            if (At(i) == player) return i;
        }
        return -1;
    }
    // The first player not yet taken who passes the test; -1 when none.
    template <typename Test>
    std::int32_t FirstFree(Test test) const {
        for (std::int32_t i = 0; i < Count(); ++i) {
            if (!taken[static_cast<std::size_t>(i)] && test(At(i))) return i;
        }
        return -1;
    }
};

std::uint8_t PositionOf(ObjectRef ref) {
    const Player* player = refs::ToPlayer(ref);
    return player ? player->GetPosition().Code() : 0;
}

// Eleven players and five substitutes copied, positions kept.
void CopyPlayers(const Tactic& from, Tactic& to) {
    for (std::int32_t s = 0; s < kTacticSlots; ++s) {
        to.slots[static_cast<std::size_t>(s)].player = from.slots[static_cast<std::size_t>(s)].player;
    }
    to.substitutes = from.substitutes;
}

// The first squad player who is neither a starter nor a substitute.
ObjectRef FirstUnused(const RefList& squad, const Tactic& tactic) {
    for (const ObjectRef& ref : squad) {
        if (tactic.FindStarter(ref) < 0 && tactic.FindSubstitute(ref) < 0) return ref;
    }
    return ObjectRef();
}

}  // namespace

std::int32_t UserManager::SetClub(const ObjectRef& club) {
    const ObjectRef old = GetClubRef();
    if (club == old) return club.index;
    Person::SetClub(club);
    if (old.index != 0 && old.type != 0) LeaveClubSteps(old);
    if (club.index != 0) JoinClub(club);
    return club.index;
}

void UserManager::JoinClub(ObjectRef ref) {
    if (SaveOrLoadRunning()) return;
    GameWorld* world = CurrentWorld();
    Club* club = refs::ToClub(ref);
    if (!world || !club) return;
    ClubRoster* roster = club->GetRoster();

    // 1. Every player of the club gets a contract with it: his asking terms,
    // without a signing-on fee (he signs nothing new).
    if (roster) MakeClubPlayerContracts(ref);
    // 2.-5. The club becomes human-run, with its staff and facilities.
    club->m_second_kit_word = Club::HumanManaged::Set(club->m_second_kit_word, 1);
    club->SetTacticChosen(true);
    if (roster) {
        roster->HireScouts();
        roster->HireCoaches();
        roster->HirePhysio();
        roster->HireCommercialManager();
    }
    // 4. His stadium project starts from the club's ground.
    world->GetUserStadium().Attach(club->m_stadium);
    club->CreateFacilities();
    // 6.-7. The books and the television deal.
    ledger.AttachToClub(ref);
    if (TvContract* deal = world->TvDeal()) deal->active = 1;
    // 8. The coach plans the training.
    schedule.HandOverToCoach();
    // 9.-10. The team sheet, the tactics and the penalty takers.
    if (TeamSheet* sheet = GetClubTeamSheet()) {
        sheet->club = ref;
        sheet->tactic = world->Tactics().GetTactic(preferredTactic.index);
        sheet->AutoSelect(sheet->tactic, kSubstitutesPicked, club->m_league);
    }
    FillPreferredTactic();
    RefreshPenaltyOrder();
    // 11. His own players leave his shortlist.
    for (ObjectRef& entry : shortlist) {
        if (!entry.IsNull() && world->Users().FindUserByPlayer(entry) == this) entry = ObjectRef();
    }
    // 12. The board's expectation follows two days after joining during a
    // season that still has at least 15 match days.
    expectationCountdown = -1;
    if (const CompetitionDefinition* league = FindDefinition(club->m_league)) {
        const std::uint32_t now = world->Clock().GetMinutes();
        const std::uint32_t start = static_cast<std::uint32_t>(league->SeasonStart());
        if (now + kExpectationLead >= start) {
            const Competition* competition = league->GetCompetition();
            if (competition && competition->CountRemainingMatchDays() >= kExpectationMatchDays) {
                expectationCountdown = kExpectationDelay;
            }
        }
    }
    // 13.-14. Fresh flags and reputation figures.
    userFlags &= ~kUserFlagsJoinCleared;
    seasonChange = 0;
    lastSeasonReputation = 0;
    monthChange = 0;
    lastMonthReputation = 0;
    reputationBaseline = reputation;
    expectation = std::clamp(club->TeamStrength(), 1, 100);
    // 15. His youth intake at the new club.
    RegenerateAllYouthCandidates();
    // 16. His salary from his contract with the club.
    if (const Contract* contract = world->Contracts().FindActiveByClubAndHolder(ref, GetRef())) {
        if (contract->GetKind() == kManagerContractKind) {
            salary = static_cast<const ManagerContract*>(contract)->GetSalary();
            SetFlagBit1(1);
        }
    }
    // 17.-18. Bit 11: the club plays in a European competition.
    userFlags &= ~kUserFlagEuropeanClub;
    if (world->Definitions().IsClubInEuropeanCompetition(ref)) userFlags |= kUserFlagEuropeanClub;
    userFlags |= kUserFlagClubJoined;
    chairmanFunds = club->ChairmanFunds();
    // 19.-20.
    // Every other club's offer or approach is turned down (so that club
    // looks elsewhere) and goes.
    world->Informer().DeclineAndRemoveApproaches();
    ++jobsTaken;
}

void UserManager::LeaveClubSteps(ObjectRef ref) {
    GameWorld* world = CurrentWorld();
    Club* club = refs::ToClub(ref);
    if (!world || !club) return;
    ClubRoster* roster = club->GetRoster();
    // 1. His club's negotiations and contracts end.
    world->Transfers().CancelBidsByBuyer(ref);
    world->Loans().EndLoansOfBorrower(ref);
    world->Contracts().RemoveByHolderTypeAndClub(kRefType, ref);
    // 2. The television deal and the books.
    if (TvContract* deal = world->TvDeal()) deal->active = 0;
    ledger.DetachFromClub();
    // 3.-4. The club is computer-run again, without the user's staff.
    club->m_second_kit_word = Club::HumanManaged::Set(club->m_second_kit_word, 0);
    club->SetTacticChosen(true);
    if (roster) {
        roster->FireScouts();
        roster->FireCoaches();
        roster->FirePhysios();
        roster->FireCommercialManager();
        // 5. The transfer code prices his players afresh.
        for (const ObjectRef& member : roster->Members()) {
            if (Player* player = refs::ToPlayer(member)) player->SetFixedAskingPrice(Player::kNoAskingPrice);
        }
    }
    // 6. Only human-run clubs have facility records.
    club->EndFacilityContracts();
    world->Offers().RemoveByType(ObjectType::kClubShop);
    world->Offers().RemoveByType(ObjectType::kMedicalCentre);
    world->Offers().RemoveByType(ObjectType::kTrainingCentre);
    // 7.-9.
    userFlags &= ~kUserFlagsLeaveCleared;
    expectationCountdown = -1;
    for (ScoutReportSlot& slot : scoutReports) slot = ScoutReportSlot{};
    coachAssessments.fill(CoachAssessment{});
    world->GetUserStadium().ClearProject();
    penaltyOrder.fill(ObjectRef());
    recordPurchase = TransferHistoryEntry{};
    recordPurchase.status = 1;
    recordSale = TransferHistoryEntry{};
    recordSale.status = 1;
    positionHistory.fill(0);
}

void UserManager::OnSacked() {
    if (GetCoreFlags().m_user_sackings != 0) return;
    LeaveAsDismissal(true);
}

void UserManager::Resign() {
    LeaveAsDismissal(false);
}

void UserManager::LeaveAsDismissal(bool sacked) {
    const ObjectRef ref = GetClubRef();
    Club* club = ref.IsClub() ? refs::ToClub(ref) : nullptr;
    if (club && club->GetRoster()) club->GetRoster()->RemoveMember(GetRef());
    if (sacked) {
        reputation -= kSackingReputationLoss;
        reputationBaseline = reputation;
    }
    SetClub(ObjectRef(0, ObjectType::kClub));
    if (!club) return;
    club->BlockApproaches();
    // Whatever is bound to the old club goes: its people's and chairman's
    // messages, its deals and its match notices.
    if (GameWorld* world = CurrentWorld()) world->Informer().DeleteClubBound(ref);
}

void UserManager::SetPreferredTactic(ObjectRef tactic) {
    Tactic* old = tactics.GetTactic(preferredTactic.index);
    preferredTactic = tactic;
    SetFlagBit1(1);
    TeamSheet* sheet = GetClubTeamSheet();
    Tactic* chosen = tactics.GetTactic(tactic.index);
    if (!sheet || !chosen) return;
    if (old && old != chosen) CopyPlayers(*old, *chosen);
    sheet->CopyFromTactic(chosen);
}

std::int32_t UserManager::FillPreferredTactic() {
    Club* club = refs::ToClub(GetClubRef());
    Tactic* tactic = PreferredTactic();
    TeamSheet* sheet = GetClubTeamSheet();
    if (!club || !tactic || !sheet) return 0;
    sheet->changed = 1;
    sheet->AutoSelect(tactic, kSubstitutesPicked, club->m_league);
    tactic->CopyFromClubSheet(club->m_ref);

    Squad squad(*club);
    for (TacticSlot& slot : tactic->slots) {
        const ObjectRef current = slot.player;
        std::int32_t pick =
            squad.FirstFree([&](ObjectRef p) { return p != current && PositionOf(p) == slot.position; });
        if (pick < 0) {
            const std::int32_t own = squad.Find(current);
            if (own < 0) continue;
            if (!squad.taken[static_cast<std::size_t>(own)]) {
                pick = own;
            } else {
                pick = squad.FirstFree([&](ObjectRef p) {
                    return PositionSuitability(slot.position, PositionOf(p)) > kSuitabilityNeeded;
                });
                if (pick < 0) pick = squad.FirstFree([](ObjectRef) { return true; });
                if (pick < 0) continue;
            }
        }
        slot.player = squad.At(pick);
        squad.taken[static_cast<std::size_t>(pick)] = true;
    }
    for (ObjectRef& substitute : tactic->substitutes) {
        const std::int32_t pick = squad.FirstFree([](ObjectRef) { return true; });
        if (pick < 0) continue;
        substitute = squad.At(pick);
        squad.taken[static_cast<std::size_t>(pick)] = true;
    }
    for (std::int32_t n = 1; n < kTacticSetSize; ++n) {
        Tactic* other = tactics.GetTactic(n);
        if (other == tactic || other->ref.type != ObjectType::kTactic || other->ref.index == 0) continue;
        CopyPlayers(*tactic, *other);
    }
    return 1;
}

void UserManager::RefreshPenaltyOrder() {
    const Tactic* tactic = PreferredTactic();
    if (!GetClubRef().IsClub() || !tactic) return;
    for (std::int32_t i = 0; i < kPenaltyTakers; ++i) {
        penaltyOrder[static_cast<std::size_t>(i)] = tactic->slots[static_cast<std::size_t>(10 - i)].player;
    }
}

void UserManager::OnPlayerLeft(ObjectRef player) {
    if (!GetClubRef().IsClub()) return;
    for (std::int32_t entry = 0; entry < kPenaltyTakers; ++entry) {
        if (penaltyOrder[static_cast<std::size_t>(entry)] != player) continue;
        const Tactic* tactic = PreferredTactic();
        if (!tactic) return;
        for (std::int32_t s = kTacticSlots - 1; s >= 0; --s) {
            const ObjectRef candidate = tactic->slots[static_cast<std::size_t>(s)].player;
            bool listed = false;
            for (const ObjectRef& taker : penaltyOrder) listed = listed || taker == candidate;
            if (candidate == player || listed) continue;
            penaltyOrder[static_cast<std::size_t>(entry)] = candidate;
            if (entry == 0) {
                if (Club* club = refs::ToClub(GetClubRef()))
                    club->m_role_holders[Club::kRolePenaltyTaker] = candidate;
            }
            break;
        }
    }
}

void UserManager::ReplacePlayerInTactics(ObjectRef player) {
    Club* club = refs::ToClub(GetClubRef());
    GameWorld* world = CurrentWorld();
    if (!player.IsPlayer() || !club || !club->GetRoster() || !world) return;
    RefList squad;
    club->GetRoster()->ListSquadPlayers(&squad);
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        Tactic& tactic = *tactics.GetTactic(n);
        if (const std::int32_t k = tactic.FindStarter(player); k >= 0) {
            ObjectRef replacement = FirstUnused(squad, tactic);
            if (replacement.IsNull()) {
                replacement = club->CreateGeneratedPlayer(tactic.slots[static_cast<std::size_t>(k)].position);
                club->GetRoster()->ListSquadPlayers(&squad);
            }
            tactic.slots[static_cast<std::size_t>(k)].player = replacement;
        } else if (const std::int32_t s = tactic.FindSubstitute(player); s >= 0) {
            ObjectRef replacement = FirstUnused(squad, tactic);
            if (replacement.IsNull()) {
                // The new player copies the position of an existing player of
                // the world, drawn among the occupied slots; an empty world
                // gives no new player.
                const Player* model = world->Players().GetRandomItem();
                if (!model) continue;
                replacement = club->CreateGeneratedPlayer(model->GetPosition().Code());
                club->GetRoster()->ListSquadPlayers(&squad);
            }
            tactic.substitutes[static_cast<std::size_t>(s)] = replacement;
        }
    }
}

ObjectRef UserManager::GetBestCoachRef() const {
    const Club* club = refs::ToClub(GetClubRef());
    const Coach* coach = club && club->GetRoster() ? club->GetRoster()->GetBestCoach() : nullptr;
    return coach ? coach->GetRef() : ObjectRef();
}

}  // namespace varnok
