/*
 * Keeps the running contracts in a linked list that owns them, and offers searches, bulk removals
 * and the daily pass over it. Each search is a walk from the head or from a given node, so list
 * order decides which of several matches is answered. The bulk removals share RemoveWhere, which
 * also resets the contract flags of player holders; Remove, and with it DailyUpdate, leaves those
 * flags alone.
 */
#include "economy/contract_list.h"

#include <vector>

#include "people/player.h"
#include "people/player_database.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok {

namespace {

Player* FindWorldPlayer(ObjectRef ref) {
    if (!ref.IsPlayer()) return nullptr;
    GameWorld* world = CurrentWorld();
    return world ? world->Players().GetPlayer(ref.index) : nullptr;
}

}  // namespace

void ClearPlayerContractFlags(ObjectRef player) {
    if (Player* found = FindWorldPlayer(player)) found->SetContractFlags(0);
}

std::int32_t ContractList::Add(std::unique_ptr<Contract> contract) {
    if (!contract) return 0;
    // Only player holders are checked for duplicates; other holders may have several running
    // contracts with one club.
    if (contract->holder.type == ObjectType::kPlayer &&
        FindActiveByClubAndHolder(contract->club, contract->holder)) {
        return 0;
    }
    // From here the list owns the contract and frees it on removal.
    contracts_.Append(contract.release());
    return 1;
}

std::int32_t ContractList::Remove(const Contract* contract) {
    Node* node = FindNode(contract);
    if (!node) return 0;
    contracts_.DeleteNode(node);
    return 1;
}

ContractList::Node* ContractList::FindNode(const Contract* contract) const {
    if (!contract) return nullptr;
    // Compares addresses without reading through the given pointer, so a contract that was already
    // freed can still be asked about.
    for (Node* node = contracts_.First(); node; node = node->next) {
        if (node->item == contract) return node;
    }
    return nullptr;
}

Contract* ContractList::FindBySource(ObjectRef ref) const {
    for (Node* node = contracts_.First(); node; node = node->next) {
        if (node->item->source == ref) return node->item;
    }
    return nullptr;
}

ContractList::Node* ContractList::FindNextBySourceType(const Node* from, std::uint8_t type) const {
    // Starts after `from`, so a caller can pass the last node found to get the next one.
    for (Node* node = from ? from->next : contracts_.First(); node; node = node->next) {
        if (node->item->source.type == type) return node;
    }
    return nullptr;
}

ContractList::Node* ContractList::FindNextByParty(const Node* from, ObjectRef ref) const {
    // Starts at `from` itself, so a caller who wants the next match passes the found node's
    // successor. At the end of the list that successor is null, which would start again at the
    // head, so it has to be tested first.
    for (Node* node = from ? const_cast<Node*>(from) : contracts_.First(); node; node = node->next) {
        if (node->item->club == ref || node->item->holder == ref) return node;
    }
    return nullptr;
}

Contract* ContractList::FindActiveByClubAndHolder(ObjectRef club, ObjectRef holder) const {
    Contract* found = nullptr;
    for (Node* node = contracts_.First(); node; node = node->next) {
        const Contract* c = node->item;
        // No early exit: a later match replaces an earlier one.
        if (c->club == club && c->holder == holder && !c->IsEnded()) found = node->item;
    }
    return found;
}

Contract* ContractList::FindPlayerContract(ObjectRef player) const {
    const Player* found = FindWorldPlayer(player);
    if (!found) return nullptr;
    const ObjectRef club = found->GetClubRef();
    for (Node* node = contracts_.First(); node; node = node->next) {
        // Ended contracts count here too, unlike in FindActiveByClubAndHolder.
        if (node->item->holder == player && node->item->club == club) return node->item;
    }
    return nullptr;
}

template <typename Pick>
void ContractList::RemoveWhere(Pick pick) {
    Node* node = contracts_.First();
    while (node) {
        // The successor is read first because DeleteNode frees the node.
        Node* next = node->next;
        if (pick(*node->item)) {
            // Must precede the deletion, since the holder is read from the contract. The flags go
            // even if the player has another contract left in the list.
            if (node->item->holder.type == ObjectType::kPlayer) ClearPlayerContractFlags(node->item->holder);
            contracts_.DeleteNode(node);
        }
        node = next;
    }
}

void ContractList::RemoveByHolderTypeAndClub(std::uint8_t holderType, ObjectRef club) {
    RemoveWhere([&](const Contract& c) { return c.holder.type == holderType && c.club == club; });
}

void ContractList::RemoveBetween(ObjectRef holder, ObjectRef club) {
    // Holder and club are copies, so the test still works when the caller passed the fields of a
    // contract that is freed on the way.
    RemoveWhere([&](const Contract& c) { return c.holder == holder && c.club == club; });
}

void ContractList::RemoveAllPlayerContracts() {
    RemoveWhere([](const Contract& c) { return c.holder.type == ObjectType::kPlayer; });
}

void ContractList::Clear() {
    contracts_.Clear();
    changed_ = 0;
}

std::uint32_t ContractList::Checksum() const {
    std::uint32_t sum = 0;
    // A plain sum does not depend on order, so the regrouping by kind that a load causes does not
    // change it.
    for (Node* node = contracts_.First(); node; node = node->next) sum += node->item->Checksum();
    return sum;
}

std::int32_t ContractList::DailyUpdate(const GameClock& clock, std::int32_t step) {
    // A periodic action may add or remove contracts (a staff member leaving
    // takes his contract with him), so the pass walks the contracts listed
    // when it began and skips any that an earlier one removed; contracts added
    // meanwhile first run on the next step.
    std::vector<Contract*> listed;
    for (Node* node = contracts_.First(); node; node = node->next) listed.push_back(node->item);
    for (Contract* contract : listed) {
        if (!FindNode(contract)) continue;
        const std::int32_t answer = contract->Update(clock);
        if (answer == Contract::kActionDue || answer == Contract::kEndedAfterAction) {
            contract->DoPeriodicAction(step);
        }
        // Remove looks the contract up again, so nothing happens if its own periodic action has
        // already removed it.
        if (answer == Contract::kEndedAfterAction || answer == Contract::kRemove) Remove(contract);
    }
    return 0;
}

std::int32_t ContractList::CountOfKind(std::int32_t kind) const {
    std::int32_t count = 0;
    for (Node* node = contracts_.First(); node; node = node->next)
        count += node->item->GetKind() == kind ? 1 : 0;
    return count;
}

}  // namespace varnok
