#pragma once
// The world's list of every running contract, in the order they were added.
// The daily pass runs each contract once per step and removes those that
// have ended; the rest of the game finds contracts by party or source and
// removes them when people leave clubs. The list owns its contracts:
// removing one frees it.

#include <cstdint>
#include <memory>

#include "base/object_ref.h"
#include "base/ptr_list.h"
#include "economy/contract.h"

namespace varnok {

class GameClock;

class ContractList {
public:
    using Node = PtrListNode<Contract>;

    ContractList() = default;
    ContractList(const ContractList&) = delete;
    ContractList& operator=(const ContractList&) = delete;

    // Appends the contract: 1. A contract whose holder is a player is refused
    // when an unended contract between the same club and player is already
    // listed: 0, and the refused contract is freed (as is a null one).
    std::int32_t Add(std::unique_ptr<Contract> contract);
    // Unlinks and frees the contract: 1, or 0 when it is not listed.
    std::int32_t Remove(const Contract* contract);
    // The node holding the contract, or null.
    Node* FindNode(const Contract* contract) const;

    // The first contract whose source is `ref`, or null.
    Contract* FindBySource(ObjectRef ref) const;
    // From the node after `from` (the head when null), the first node whose
    // contract's source has the type; null when none.
    Node* FindNextBySourceType(const Node* from, std::uint8_t type) const;
    // From `from` itself (the head when null), the first node whose contract
    // names `ref` as club or holder; null when none.
    Node* FindNextByParty(const Node* from, ObjectRef ref) const;
    // The last contract in list order between the club and the holder whose
    // ended bit is clear, or null.
    Contract* FindActiveByClubAndHolder(ObjectRef club, ObjectRef holder) const;
    // The first contract whose holder is the player and whose club is the
    // player's current club (his loan club while he has one); null when the
    // player does not exist or has none.
    Contract* FindPlayerContract(ObjectRef player) const;

    // Removes every contract with that holder type and club; player holders
    // lose their two contract flag bits first.
    void RemoveByHolderTypeAndClub(std::uint8_t holderType, ObjectRef club);
    // Removes every contract between exactly that holder and club; a player
    // holder loses his two contract flag bits.
    void RemoveBetween(ObjectRef holder, ObjectRef club);
    // Removes every contract held by a player, clearing each player's two
    // contract flag bits (the user leaving a club).
    void RemoveAllPlayerContracts();
    // Frees every contract and clears the changed flag (a new game, a load).
    void Clear();

    // The sum of every contract's checksum (wrapping).
    std::uint32_t Checksum() const;

    // Runs every listed contract once, from the head: kActionDue runs its
    // periodic action, kEndedAfterAction runs it and removes the contract,
    // kRemove removes it. A contract an earlier action removed is skipped;
    // one added during the pass first runs on the next step. Always 0.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t step);

    bool Changed() const { return changed_ != 0; }
    void MarkChanged() { changed_ = 1; }
    void ClearChanged() { changed_ = 0; }

    Node* First() const { return contracts_.First(); }
    std::int32_t Count() const { return contracts_.Count(); }
    // How many contracts of the kind are listed.
    std::int32_t CountOfKind(std::int32_t kind) const;

private:
    // Removes every contract the test picks, clearing the contract flag bits
    // of each player holder first.
    template <typename Pick>
    void RemoveWhere(Pick pick);

    std::int32_t changed_ = 0;
    PtrList<Contract> contracts_;
};

// Clears a player's two contract flag bits; nothing for a reference that
// names no player of the current world.
void ClearPlayerContractFlags(ObjectRef player);

}  // namespace varnok
