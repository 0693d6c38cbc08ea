#include "economy/transfer_world.h"

#include "economy/finance_ledger.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/player_value.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

TransferWorld g_builtIn;
TransferWorld* g_installed = &g_builtIn;
TransferSwitches g_switches;

}  // namespace

TransferSwitches& GetTransferSwitches() {
    return g_switches;
}

bool TransferWorld::GetPlayer(ObjectRef player, TransferPlayerFacts* facts) const {
    if (!player.IsPlayer()) return false;
    const Player* found = refs::ToPlayer(player);
    if (!found) return false;
    if (!facts) return true;
    facts->ref = player;
    facts->club = found->GetClubRef();
    facts->age = static_cast<std::int32_t>(found->GetAge());
    facts->currentRating = found->CurrentRating();
    facts->rawAbility = found->GetPotential();
    facts->declineAge = DeclineAge(*found);
    facts->group = found->GetPosition().Group();
    facts->playingTimePercent = PlayingTimePercent(*found);
    facts->matchCount = found->GetAppearances();
    facts->averageRating = AverageRating(*found);
    facts->setPrice = found->GetFixedAskingPrice();
    facts->transferStatus = found->GetTransferStatus();
    facts->monthsLeft = found->ContractMonthsLeft();
    facts->freeAgent = found->IsFreeAgent();
    facts->optionB = false;
    facts->premiumClass = 0;
    facts->wageLevel = ComputeValue(*found);
    facts->contractState = 0;
    return true;
}

bool TransferWorld::GetClub(ObjectRef club, TransferClubFacts* facts) const {
    if (!club.IsClub()) return false;
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (!facts) return true;
    *facts = TransferClubFacts{};
    facts->ref = club;
    facts->level = static_cast<std::int32_t>(found->LevelValue());
    facts->teamStrength = found->TeamStrength();
    facts->humanManaged = found->IsHumanManaged();
    return true;
}

std::vector<ObjectRef> TransferWorld::ClubPlayers(ObjectRef club) const {
    std::vector<ObjectRef> players;
    const Club* found = club.IsClub() ? refs::ToClub(club) : nullptr;
    if (!found || !found->GetRoster()) return players;
    for (const ObjectRef& member : found->GetRoster()->Members()) {
        if (member.IsPlayer()) players.push_back(member);
    }
    return players;
}

std::uint32_t TransferWorld::ValueSeed() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->WorldSeed() : 0;
}

std::uint32_t TransferWorld::Now() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Clock().GetMinutes() : 0;
}

std::int32_t TransferWorld::CurrentYear() const {
    const GameWorld* world = CurrentWorld();
    if (!world) return 1800;
    PackedDate date;
    return world->Clock().GetDate(date).Year();
}

ObjectRef TransferWorld::CurrentUserClub() const {
    return ObjectRef();
}

bool TransferWorld::UserReputationFlag() const {
    return false;
}

bool TransferWorld::UserTransferBudget(std::int32_t*) const {
    return false;
}

std::int32_t TransferWorld::AddToShortlist(ObjectRef, ObjectRef) {
    return -1;
}

void TransferWorld::RemoveFromShortlist(ObjectRef, ObjectRef) {}

void TransferWorld::NoteUserDeal(ObjectRef, ObjectRef, ObjectRef, std::uint32_t) {}

void TransferWorld::SignPlayerContract(ObjectRef player, std::uint32_t end, bool, std::int32_t, std::int32_t) {
    if (Player* found = refs::ToPlayer(player)) found->SetContractEnd(end);
}

void TransferWorld::PostTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount, std::int32_t category) {
    PostClubTransaction(payee, payer, amount, category);
}

bool TransferWorld::PostMessage(const OutgoingMessage& message) {
    return GetPlayerServices().PostMessage(message);
}

void TransferWorld::DeleteMessagesWithSecondRef(ObjectRef ref) {
    if (GameWorld* world = CurrentWorld()) world->Informer().DeleteAllWithSecondRef(ref);
}

TransferList* TransferWorld::Transfers() const {
    GameWorld* world = CurrentWorld();
    return world ? &world->Transfers() : nullptr;
}

ContractList* TransferWorld::Contracts() const {
    GameWorld* world = CurrentWorld();
    return world ? &world->Contracts() : nullptr;
}

TransferWorld& GetTransferWorld() {
    return *g_installed;
}

TransferWorld* SetTransferWorld(TransferWorld* view) {
    TransferWorld* previous = g_installed;
    g_installed = view ? view : &g_builtIn;
    return previous;
}

}  // namespace varnok
