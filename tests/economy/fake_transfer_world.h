#pragma once
// A transfer market world built in code: players and clubs by reference, a
// clock, a current user's club, and a record of every payment, message and
// signed contract. Installing it (FakeTransferWorldInstalled) also pins the
// global generator and puts everything back afterwards.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/transfer_list.h"
#include "economy/transfer_world.h"
#include "people/player_services.h"

namespace varnok::test {

struct Payment {
    ObjectRef payee;
    ObjectRef payer;
    std::int32_t amount;
    std::int32_t category;
};

struct Signing {
    ObjectRef player;
    std::uint32_t end;
    bool optionB;
    std::int32_t wage;
    std::int32_t state;
};

class FakeTransferWorld : public TransferWorld {
public:
    bool GetPlayer(ObjectRef player, TransferPlayerFacts* facts) const override {
        auto it = players.find(Key(player));
        if (it == players.end()) return false;
        if (facts) *facts = it->second;
        return true;
    }
    bool GetClub(ObjectRef club, TransferClubFacts* facts) const override {
        auto it = clubs.find(Key(club));
        if (it == clubs.end()) return false;
        if (facts) *facts = it->second;
        return true;
    }
    std::vector<ObjectRef> ClubPlayers(ObjectRef club) const override {
        std::vector<ObjectRef> out;
        for (const auto& [key, facts] : players) {
            if (facts.club == club) out.push_back(facts.ref);
        }
        return out;
    }
    std::uint32_t ValueSeed() const override { return seed; }
    std::uint32_t Now() const override { return now; }
    std::int32_t CurrentYear() const override { return year; }
    ObjectRef CurrentUserClub() const override { return userClub; }
    bool UserReputationFlag() const override { return reputation; }
    bool UserTransferBudget(std::int32_t* budget) const override {
        if (userClub.IsNull()) return false;
        *budget = userBudget;
        return true;
    }
    std::int32_t AddToShortlist(ObjectRef, ObjectRef player) override {
        if (shortlist.size() >= shortlistRoom) return -1;
        shortlist.push_back(player);
        return static_cast<std::int32_t>(shortlist.size() - 1);
    }
    void RemoveFromShortlist(ObjectRef, ObjectRef player) override { removed.push_back(player); }
    void SignPlayerContract(ObjectRef player, std::uint32_t end, bool optionB, std::int32_t wage,
                            std::int32_t state) override {
        signings.push_back({player, end, optionB, wage, state});
    }
    void PostTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount,
                         std::int32_t category) override {
        payments.push_back({payee, payer, amount, category});
    }
    bool PostMessage(const OutgoingMessage& message) override {
        messages.push_back(message);
        return true;
    }
    void DeleteMessagesWithSecondRef(ObjectRef ref) override { deletedFor.push_back(ref); }
    TransferList* Transfers() const override { return list; }
    ContractList* Contracts() const override { return contracts; }

    // A player with his facts; the reference and club are filled in.
    TransferPlayerFacts& AddPlayer(ObjectRef ref, ObjectRef club) {
        TransferPlayerFacts& facts = players[Key(ref)];
        facts.ref = ref;
        facts.club = club;
        return facts;
    }
    TransferClubFacts& AddClub(ObjectRef ref, std::int32_t level, std::int32_t strength) {
        TransferClubFacts& facts = clubs[Key(ref)];
        facts.ref = ref;
        facts.level = level;
        facts.teamStrength = strength;
        return facts;
    }

    TransferPlayerFacts& P(ObjectRef ref) { return players.at(Key(ref)); }
    TransferClubFacts& C(ObjectRef ref) { return clubs.at(Key(ref)); }

    std::map<std::uint32_t, TransferPlayerFacts> players;
    std::map<std::uint32_t, TransferClubFacts> clubs;
    std::uint32_t seed = 0;
    std::uint32_t now = 0;
    std::int32_t year = 2007;
    ObjectRef userClub;
    bool reputation = false;
    std::int32_t userBudget = 0;
    std::size_t shortlistRoom = 100;
    std::vector<ObjectRef> shortlist;
    std::vector<ObjectRef> removed;
    std::vector<Signing> signings;
    std::vector<Payment> payments;
    std::vector<OutgoingMessage> messages;
    std::vector<ObjectRef> deletedFor;
    TransferList* list = nullptr;
    ContractList* contracts = nullptr;

private:
    static std::uint32_t Key(ObjectRef ref) {
        return ref.index + (static_cast<std::uint32_t>(ref.type) << 16);
    }
};

// Installs the fake and restores the previous view, the switches and the
// global generator afterwards.
class FakeTransferWorldInstalled {
public:
    explicit FakeTransferWorldInstalled(FakeTransferWorld& world)
        : previous_(SetTransferWorld(&world)),
          state_(GlobalRandomState()),
          switches_(GetTransferSwitches()) {}
    ~FakeTransferWorldInstalled() {
        SetTransferWorld(previous_);
        SetGlobalRandomState(state_);
        GetTransferSwitches() = switches_;
    }
    FakeTransferWorldInstalled(const FakeTransferWorldInstalled&) = delete;
    FakeTransferWorldInstalled& operator=(const FakeTransferWorldInstalled&) = delete;

private:
    TransferWorld* previous_;
    std::uint32_t state_;
    TransferSwitches switches_;
};

// References used throughout.
inline constexpr ObjectRef kSellerClub{9, 15};
inline constexpr ObjectRef kBuyerClub{5, 15};
inline constexpr ObjectRef kUserClub{2, 15};
inline constexpr ObjectRef kPlayerA{7, 3};

// The buyer {5, 15} and player {7, 3} words add up to 301,989,900; with this
// world seed the asking-price draw is seeded with 1 and gives 16807, so its
// random factor is 1 + (16807 % 26) / 100 = 1.11.
inline constexpr std::uint32_t kSeedForFactor111 = 3992977397u;

// A 25-year-old midfielder rated 80 with raw ability 90 at a top-level club:
// mix (240 + 180) / 5 = 84, 84^4 x 0.12 x 0.95 = 5,675,733, so his value is
// 5,700,000 (fee steps of 100,000).
inline void AddStandardPlayer(FakeTransferWorld& world) {
    world.AddClub(kSellerClub, 1, 70);
    world.AddClub(kBuyerClub, 1, 60);
    TransferPlayerFacts& p = world.AddPlayer(kPlayerA, kSellerClub);
    p.age = 25;
    p.declineAge = 30;
    p.currentRating = 80;
    p.rawAbility = 90;
    p.group = 2;
    p.playingTimePercent = 100;
    p.monthsLeft = 24;
    p.transferStatus = 1;
    p.wageLevel = 1000.0f;
    world.seed = kSeedForFactor111;
}

inline TransferPlayerFacts& A(FakeTransferWorld& world) {
    return world.P(kPlayerA);
}

}  // namespace varnok::test
