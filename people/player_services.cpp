#include "people/player_services.h"

#include <atomic>
#include <vector>

#include "inbox/message_args.h"
#include "inbox/message_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

PlayerServices g_defaultServices;
std::atomic<PlayerServices*> g_services{nullptr};

}  // namespace

bool PlayerServices::FindDefinition(ObjectRef, DefinitionFacts*) const {
    return false;
}

Player* PlayerServices::FindPlayer(ObjectRef player) const {
    return refs::ToPlayer(player);
}

bool PlayerServices::GetClubEntries(ObjectRef, ClubCompetitionEntries*) const {
    return false;
}

bool PlayerServices::IsHumanClub(ObjectRef) const {
    return false;
}

ObjectRef PlayerServices::FirstTeamCoach(ObjectRef) const {
    return ObjectRef();
}

ObjectRef PlayerServices::BestCoach(ObjectRef) const {
    return ObjectRef();
}

ObjectRef PlayerServices::CurrentUser() const {
    return ObjectRef();
}

float PlayerServices::QuestionOpinion(ObjectRef, std::int32_t) const {
    return 0.0f;
}

bool PlayerServices::QuickMatchRating(std::int32_t, ObjectRef, float*) const {
    return false;
}

bool PlayerServices::HasMessageAbout(std::int32_t, ObjectRef) const {
    return false;
}

bool PlayerServices::PostMessage(const OutgoingMessage& message) {
    GameWorld* world = CurrentWorld();
    if (!world) return false;
    std::vector<MessageArg> args;
    const std::int32_t count = message.argCount < 0                          ? 0
                               : message.argCount > OutgoingMessage::kMaxArgs ? OutgoingMessage::kMaxArgs
                                                                              : message.argCount;
    for (std::int32_t i = 0; i < count; ++i) args.emplace_back(message.args[i]);
    InboxMessage* posted = world->Informer().PostMessage(message.subject, message.id, args);
    if (!posted) return false;
    if (!message.secondRef.IsNull()) posted->secondRef = message.secondRef;
    return true;
}

bool PlayerServices::GetClubFacts(ObjectRef, ClubFacts*) const {
    return false;
}

bool PlayerServices::GetDefinitionFlagByte(ObjectRef, std::uint8_t*) const {
    return false;
}

bool PlayerServices::MedicalInjuryReduction(ObjectRef, std::int32_t*) {
    return false;
}

void PlayerServices::RecountSquadGroups(ObjectRef) {}

std::int32_t PlayerServices::FitSquadTotal(ObjectRef) {
    return 0;
}

std::int32_t PlayerServices::CountFitPlayers(ObjectRef) const {
    return 0;
}

void PlayerServices::BidForLoan(ObjectRef, std::uint8_t, std::int32_t, std::int32_t) {}

ObjectRef PlayerServices::ClubPhysio(ObjectRef) const {
    return ObjectRef();
}

void PlayerServices::RemoveRosterMember(ObjectRef, ObjectRef) {}

void PlayerServices::AddRosterMember(ObjectRef, ObjectRef) {}

void PlayerServices::CancelTransferBids(ObjectRef) {}

void PlayerServices::EndLoans(ObjectRef) {}

std::uint16_t PlayerServices::RandomFirstName(std::uint32_t, ObjectRef) const {
    return 0;
}

std::uint16_t PlayerServices::RandomSurname(std::uint32_t, ObjectRef) const {
    return 0;
}

void PlayerServices::RemovePlayerContract(ObjectRef player, ObjectRef club) {
    if (GameWorld* world = CurrentWorld()) world->Contracts().RemoveBetween(player, club);
}

ObjectRef PlayerServices::CreateManagerFromPlayer(const Player&) {
    return ObjectRef();
}

bool PlayerServices::FindPlayerContract(ObjectRef, PlayerContractTerms*) const {
    return false;
}

std::int32_t PlayerServices::JoinChance(const Player&, ObjectRef) const {
    return 0;
}

bool PlayerServices::ScriptTimerValue(std::int32_t, ObjectRef, std::int32_t*) const {
    return false;
}

void PlayerServices::ChangeTransferStatus(Player&, std::uint16_t) {}

PlayerServices& GetPlayerServices() {
    PlayerServices* services = g_services.load(std::memory_order_acquire);
    return services ? *services : g_defaultServices;
}

void SetPlayerServices(PlayerServices* services) {
    g_services.store(services, std::memory_order_release);
}

}  // namespace varnok
