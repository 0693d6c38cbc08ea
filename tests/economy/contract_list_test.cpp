/*
 * Checks the contract list of a GameWorld from outside: adding, searching, removing, the daily
 * update, the checksum and the changed mark. Tests fill the list through the fixture's Add and
 * keep raw pointers to contracts that the list owns. They use these to set fields and compare
 * search results, so a pointer must not be read once its contract has been removed. Insertion
 * order matters, because searches answer by position in the list.
 */
#include "economy/contract_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "people/player.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "tests/economy/test_contracts.h"
#include "world/game_world.h"

using namespace varnok;
using varnok::test::NewContract;
using varnok::test::TestContract;

namespace {

const ObjectRef kClubA(1, 15);
const ObjectRef kClubB(2, 15);
const ObjectRef kPlayer(5, 3);
const ObjectRef kCoach(8, 7);
const ObjectRef kUser(1, 23);

class ContractListTest : public ::testing::Test {
protected:
    // The player has to exist because the list looks him up for his current club and his contract
    // flags. His slot is kPlayer.index, 5.
    void SetUp() override {
        ASSERT_EQ(world_.Players().Create(), 0);
        ASSERT_EQ(world_.Players().AddAt(kPlayer.index), kPlayer.index);
        player_ = world_.Players().GetItem(kPlayer.index);
        player_->SetRef(kPlayer);
        player_->SetClub(kClubA);
    }

    // Answers null when the list refuses the contract. The raw pointer is taken before the move
    // and handed out only on an answer of 1, when the list has taken ownership.
    TestContract* Add(ObjectRef holder, ObjectRef club, std::int32_t kind = kManagerContractKind) {
        auto contract = NewContract(holder, club, kind);
        TestContract* raw = contract.get();
        return list().Add(std::move(contract)) == 1 ? raw : nullptr;
    }
    ContractList& list() { return world_.Contracts(); }

    GameWorld world_;
    Player* player_ = nullptr;
};

TEST_F(ContractListTest, ASecondActivePlayerContractWithTheSameClubIsRefused) {
    TestContract* first = Add(kPlayer, kClubA, kPlayerContractKind);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Add(kPlayer, kClubA, kPlayerContractKind), nullptr);
    EXPECT_EQ(list().Count(), 1);
    // With another club, or once the first has ended, it is taken.
    EXPECT_NE(Add(kPlayer, kClubB, kPlayerContractKind), nullptr);
    // Ending a contract lifts the refusal but leaves it in the list, so the count reaches 3: the
    // ended one, the one with kClubB and the new one.
    first->SetEnded(true);
    EXPECT_NE(Add(kPlayer, kClubA, kPlayerContractKind), nullptr);
    EXPECT_EQ(list().Count(), 3);
    // Holders that are not players are never refused.
    EXPECT_NE(Add(kCoach, kClubA), nullptr);
    EXPECT_NE(Add(kCoach, kClubA), nullptr);
}

TEST_F(ContractListTest, FindActiveByClubAndHolderAnswersTheLastUnended) {
    TestContract* first = Add(kCoach, kClubA);
    TestContract* second = Add(kCoach, kClubA);
    Add(kCoach, kClubB);
    EXPECT_EQ(list().FindActiveByClubAndHolder(kClubA, kCoach), second);
    second->SetEnded(true);
    EXPECT_EQ(list().FindActiveByClubAndHolder(kClubA, kCoach), first);
    first->SetEnded(true);
    EXPECT_EQ(list().FindActiveByClubAndHolder(kClubA, kCoach), nullptr);
}

TEST_F(ContractListTest, FindsBySourceTypeAndParty) {
    TestContract* shop = Add(ObjectRef(1, 30), kClubA, kShopContractKind);
    shop->source = ObjectRef(1, 30);
    TestContract* sponsorA = Add(kClubA, ObjectRef(1, 28), kSponsorContractKind);
    sponsorA->source = ObjectRef(1, 28);
    TestContract* sponsorB = Add(kClubB, ObjectRef(2, 28), kSponsorContractKind);
    sponsorB->source = ObjectRef(2, 28);

    EXPECT_EQ(list().FindBySource(ObjectRef(2, 28)), sponsorB);
    EXPECT_EQ(list().FindBySource(ObjectRef(3, 28)), nullptr);

    // A null node starts at the head; otherwise this search begins after the given node, so the
    // last hit can be passed straight back. The shop contract comes first but has source type 30
    // and is passed over.
    ContractList::Node* node = list().FindNextBySourceType(nullptr, 28);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, sponsorA);
    node = list().FindNextBySourceType(node, 28);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, sponsorB);
    EXPECT_EQ(list().FindNextBySourceType(node, 28), nullptr);

    // By party: as holder or as club, starting at the given node itself.
    node = list().FindNextByParty(nullptr, kClubA);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, shop);
    EXPECT_EQ(list().FindNextByParty(node, kClubA), node);
    // This search includes the node it is given, so going on means passing node->next. Null would
    // start again from the head, so a loop has to stop at the end of the list.
    node = list().FindNextByParty(node->next, kClubA);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, sponsorA);
    EXPECT_EQ(list().FindNextByParty(node->next, kClubA), nullptr);
}

TEST_F(ContractListTest, FindPlayerContractFollowsHisCurrentClub) {
    Add(kPlayer, kClubB, kPlayerContractKind);
    TestContract* withA = Add(kPlayer, kClubA, kPlayerContractKind);
    EXPECT_EQ(list().FindPlayerContract(kPlayer), withA);
    // On loan, kClubB counts as his club, so the answer switches to the first contract although
    // neither contract has changed.
    player_->SetLoanClub(kClubB.index);
    EXPECT_EQ(list().FindPlayerContract(kPlayer), list().First()->item);
    EXPECT_EQ(list().FindPlayerContract(ObjectRef(6, 3)), nullptr);  // no such player
}

TEST_F(ContractListTest, RemovalsClearThePlayersContractFlags) {
    struct Case {
        const char* name;
        void (*remove)(ContractList& list);
        std::int32_t left;
    };
    const Case cases[] = {
        {"between", [](ContractList& l) { l.RemoveBetween(kPlayer, kClubA); }, 2},
        {"by holder type and club", [](ContractList& l) { l.RemoveByHolderTypeAndClub(3, kClubA); }, 2},
        {"all player contracts", [](ContractList& l) { l.RemoveAllPlayerContracts(); }, 1},
    };
    for (const Case& c : cases) {
        // The world is shared by the cases, so what the previous one left has to go first. The
        // first two cases take the player's contract with kClubA and leave 2; the last takes both
        // of his and leaves the coach's.
        list().Clear();
        Add(kPlayer, kClubA, kPlayerContractKind);
        Add(kPlayer, kClubB, kPlayerContractKind);
        Add(kCoach, kClubA);
        // Set after the adds, so that a 0 afterwards comes from the removal. In the first two
        // cases the flags are cleared although his contract with kClubB is still listed.
        player_->SetContractFlags(3);
        c.remove(list());
        EXPECT_EQ(list().Count(), c.left) << c.name;
        EXPECT_EQ(player_->GetContractFlags(), 0) << c.name;
    }
    // Removing another holder's contracts leaves his flags alone.
    player_->SetContractFlags(3);
    list().RemoveBetween(kCoach, kClubA);
    EXPECT_EQ(player_->GetContractFlags(), 3);
}

TEST_F(ContractListTest, RemoveAndFindNode) {
    TestContract* a = Add(kCoach, kClubA);
    TestContract* b = Add(kCoach, kClubB);
    EXPECT_EQ(list().FindNode(b)->item, b);
    EXPECT_EQ(list().Remove(a), 1);
    // From here a is just a value to look for. A contract that is not in the list is answered with
    // 0.
    EXPECT_EQ(list().Remove(a), 0);
    EXPECT_EQ(list().FindNode(a), nullptr);
    EXPECT_EQ(list().Count(), 1);
}

TEST_F(ContractListTest, DailyUpdateRunsActionsAndRemovesEndedContracts) {
    world_.Clock().StartNewGame(PackedDate::Make(2006, 6, 25));
    const std::uint32_t now = world_.Clock().GetMinutes();
    TestContract* running = Add(kCoach, kClubA);
    running->end = now + 1000;
    TestContract* due = Add(kCoach, kClubB);
    due->end = now + 1000;
    due->interval = 10;
    // The gap of 10 minutes just reaches the interval, so the action is due.
    due->lastAction = now - 10;
    TestContract* ending = Add(kUser, kClubA);
    ending->end = now;
    ending->interval = 10;
    // The gap is 0, so no periodic action is due; the action this contract runs comes from
    // reaching its end.
    ending->lastAction = now;

    EXPECT_EQ(list().DailyUpdate(world_.Clock(), 7), 0);
    EXPECT_EQ(running->actions, 0);
    EXPECT_EQ(due->actions, 1);
    EXPECT_EQ(due->lastStep, 7);
    // The ended contract ran its action once more and is gone.
    EXPECT_EQ(list().Count(), 2);
    EXPECT_EQ(list().FindNode(running)->item, running);
}

// A periodic action that removes the contract after it in the list (a staff
// member leaving takes his contract with him) must not leave the pass
// walking a freed node.
TEST_F(ContractListTest, ActionRemovesNextContract) {
    world_.Clock().StartNewGame(PackedDate::Make(2006, 6, 25));
    const std::uint32_t now = world_.Clock().GetMinutes();
    TestContract* first = Add(kCoach, kClubA);
    first->end = now + 1000;
    first->interval = 1;
    first->onAction = [](TestContract&) { CurrentWorld()->Contracts().RemoveBetween(kUser, kClubA); };
    TestContract* second = Add(kUser, kClubA);
    second->end = now;  // would end (and be removed) this step
    Add(kCoach, kClubB)->end = now + 1000;

    EXPECT_EQ(list().DailyUpdate(world_.Clock(), 0), 0);
    EXPECT_EQ(first->actions, 1);
    EXPECT_EQ(list().Count(), 2);
}

TEST_F(ContractListTest, ThePlayerServicesRemoveHisContractWithTheClub) {
    Add(kPlayer, kClubA, kPlayerContractKind);
    Add(kPlayer, kClubB, kPlayerContractKind);
    player_->SetContractFlags(2);
    GetPlayerServices().RemovePlayerContract(kPlayer, kClubA);
    ASSERT_EQ(list().Count(), 1);
    EXPECT_EQ(list().First()->item->club, kClubB);
    EXPECT_EQ(player_->GetContractFlags(), 0);
}

// The first contract gives 8 + 1 + 100 = 109 and the second 8 + 2 + 1000 = 1010. The types of the
// references, 7 and 15, do not enter.
TEST_F(ContractListTest, ChecksumSumsEveryContract) {
    TestContract* a = Add(kCoach, kClubA);
    a->payload = 100;
    TestContract* b = Add(kCoach, kClubB);
    b->payload = 1000;
    // indexes 8 + 1 and 8 + 2, payloads 100 and 1000
    EXPECT_EQ(list().Checksum(), 1119u);
    list().Clear();
    EXPECT_EQ(list().Checksum(), 0u);
}

TEST_F(ContractListTest, SetActiveMarksTheListChangedOnlyOnAChange) {
    TestContract* a = Add(kCoach, kClubA);
    // Whatever the add did to the mark is dropped first. A new contract is inactive, so
    // SetActive(false) changes nothing, while the call after it does.
    list().ClearChanged();
    a->SetActive(false);
    EXPECT_FALSE(list().Changed());
    a->SetActive(true);
    EXPECT_TRUE(list().Changed());
    list().Clear();
    EXPECT_FALSE(list().Changed());
}

TEST_F(ContractListTest, TheDailyPassRunsTheContractsAndAResetEmptiesThem) {
    world_.Clock().StartNewGame(PackedDate::Make(2006, 6, 25));
    Add(kCoach, kClubA)->end = world_.Clock().GetMinutes();
    // About 69 days ahead, so it outlives the pass, while the first contract ends at the current
    // minute and goes.
    Add(kCoach, kClubB)->end = world_.Clock().GetMinutes() + 100000;
    world_.DailyPass(0);
    EXPECT_EQ(list().Count(), 1);
    world_.Reset();
    EXPECT_EQ(list().Count(), 0);
}

}  // namespace
