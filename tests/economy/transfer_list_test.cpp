#include "economy/transfer_list.h"

#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "fake_transfer_world.h"

namespace varnok::test {
namespace {

class TransferListTest : public ::testing::Test {
protected:
    TransferListTest() : installed_(world) {
        AddStandardPlayer(world);
        world.list = &list;
        world.now = 100000;
    }

    // A bid for player `index` (created on first use, at the seller club).
    TransferRecord Bid(std::uint16_t index, ObjectRef buyer, std::uint32_t state = 1) {
        const ObjectRef player(index, 3);
        if (!world.players.count(index + (3u << 16))) world.AddPlayer(player, kSellerClub).transferStatus = 1;
        TransferRecord r = TransferRecord::Empty();
        r.SetPlayer(player);
        r.SetBuyer(buyer);
        r.SetState(state);
        return r;
    }

    void Fill(std::uint32_t state) {
        for (std::uint16_t i = 0; i < TransferList::kRecords; ++i)
            ASSERT_EQ(list.Add(Bid(100 + i, kBuyerClub, state)), 1);
    }

    FakeTransferWorld world;
    FakeTransferWorldInstalled installed_;
    TransferList list;
};

TEST_F(TransferListTest, SerialsNeverGiveOutZero) {
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub)), 1);
    EXPECT_EQ(list.FirstUsed()->GetOwnRef(), ObjectRef(1, ObjectType::kTransferRecord));
    list.SetSerialCounter(65534);
    EXPECT_EQ(list.NextSerial(), 65534);
    EXPECT_EQ(list.SerialCounter(), 0);
    EXPECT_EQ(list.NextSerial(), 1);
    EXPECT_EQ(list.NextSerial(), 2);
}

TEST_F(TransferListTest, AddRefusesRecordsWithoutAPlayerAndMarksSetPrices) {
    TransferRecord none = TransferRecord::Empty();
    none.SetBuyer(kBuyerClub);
    EXPECT_EQ(list.Add(none), 0);
    A(world).setPrice = 5000000;
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub)), 1);
    EXPECT_NE(list.FirstUsed()->GetRecordFlags() & TransferRecord::kFlagSetPrice, 0);
    EXPECT_EQ(list.HighWater(), 1);
    EXPECT_EQ(list.CountUsed(), 1);
}

TEST_F(TransferListTest, FullListMakesRoomOnlyForTheUsersBid) {
    world.AddClub(kUserClub, 1, 50).humanManaged = true;
    world.userClub = kUserClub;
    Fill(3);
    // Slots 2, 5, 10, 11 and 14 wait in the states a replacement never takes;
    // slots 40 and 41 are new bids, the lowest state of all.
    for (std::uint32_t state : {2u, 5u, 10u, 11u, 14u})
        list.Slot(static_cast<std::int32_t>(state)).SetState(state);
    list.Slot(40).SetState(1);
    list.Slot(41).SetState(1);
    EXPECT_EQ(list.TurnedAway(), 0);
    EXPECT_EQ(list.Add(Bid(7, kBuyerClub)), 0);
    EXPECT_EQ(list.TurnedAway(), 1);
    ASSERT_EQ(list.Add(Bid(7, kUserClub)), 1);
    EXPECT_EQ(list.Slot(40).GetPlayer(), kPlayerA);
    EXPECT_EQ(list.Slot(41).GetState(), 1u);
    ASSERT_EQ(list.Add(Bid(8, kUserClub)), 1);
    EXPECT_EQ(list.Slot(41).GetPlayer(), ObjectRef(8, ObjectType::kPlayer));
    EXPECT_EQ(list.HighWater(), TransferList::kRecords);
    // Only the bid that found no slot counts as turned away.
    EXPECT_EQ(list.TurnedAway(), 1);
}

TEST_F(TransferListTest, FullListOfProtectedRecordsRefusesTheUser) {
    world.AddClub(kUserClub, 1, 50).humanManaged = true;
    world.userClub = kUserClub;
    Fill(2);
    EXPECT_EQ(list.Add(Bid(7, kUserClub)), 0);
    // Records about a user's players are never replaced either.
    for (std::int32_t i = 0; i < TransferList::kRecords; ++i) list.Slot(i).SetState(1);
    for (auto& [key, facts] : world.players) facts.club = kUserClub;
    EXPECT_EQ(list.Add(Bid(7, kUserClub)), 0);
    EXPECT_EQ(list.TurnedAway(), 2);
    list.Reset();
    EXPECT_EQ(list.TurnedAway(), 0);
}

TEST_F(TransferListTest, FindersAndBulkChanges) {
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub, 6)), 1);
    ASSERT_EQ(list.Add(Bid(7, ObjectRef(6, ObjectType::kClub), 13)), 1);
    ASSERT_EQ(list.Add(Bid(8, kBuyerClub, 4)), 1);
    ASSERT_EQ(list.Add(Bid(7, ObjectRef(11, ObjectType::kClub), 1)), 1);
    TransferRecord* first = list.FindByPlayer(kPlayerA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list.FindById(ObjectRef(3, ObjectType::kTransferRecord))->GetPlayer(),
              ObjectRef(8, ObjectType::kPlayer));
    EXPECT_EQ(list.FindAgreedByPlayer(kPlayerA)->GetBuyer(), ObjectRef(6, ObjectType::kClub));
    EXPECT_EQ(list.FindByPlayerAndBuyer(kPlayerA, ObjectRef(11, ObjectType::kClub))->GetOwnRef(),
              ObjectRef(4, ObjectType::kTransferRecord));
    EXPECT_EQ(list.FindByBuyer(kBuyerClub), first);
    EXPECT_TRUE(list.PlayerHasAdvancedBid(first));
    EXPECT_EQ(list.FindRecordOfUserBuyer(kPlayerA), nullptr);
    // State 13 is neither stale nor waiting: settling answers 1 at once.
    EXPECT_EQ(list.SettleStaleBids(kPlayerA), 1);

    world.now = 200000;
    list.CancelOtherBids(kPlayerA, first);
    EXPECT_EQ(list.FindById(ObjectRef(2, ObjectType::kTransferRecord))->GetState(), 3u);
    EXPECT_EQ(list.FindById(ObjectRef(2, ObjectType::kTransferRecord))->GetStateAt(1), 13u);
    EXPECT_EQ(list.FindById(ObjectRef(4, ObjectType::kTransferRecord))->GetDeadline(), 200000u);
    EXPECT_EQ(first->GetState(), 6u);
    EXPECT_EQ(world.deletedFor, (std::vector<ObjectRef>{ObjectRef(2, ObjectType::kTransferRecord),
                                                        ObjectRef(4, ObjectType::kTransferRecord)}));

    list.ExpireBidsForPlayer(ObjectRef(8, ObjectType::kPlayer));
    TransferRecord* expired = list.FindById(ObjectRef(3, ObjectType::kTransferRecord));
    EXPECT_EQ(expired->GetState(), 2u);
    EXPECT_EQ(expired->GetDeadline(), 200000u + 20160u);
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].id, 482);
    EXPECT_EQ(world.messages[0].subject, kBuyerClub);
    EXPECT_EQ(world.messages[0].secondRef, ObjectRef(3, ObjectType::kTransferRecord));

    list.CancelBidsByBuyer(kBuyerClub);
    EXPECT_EQ(first->GetState(), 3u);
    EXPECT_EQ(list.CountUsed(), 4);
    first->Close();
    EXPECT_EQ(list.CountUsed(), 3);
    EXPECT_EQ(list.FirstUsed()->GetOwnRef(), ObjectRef(2, ObjectType::kTransferRecord));
}

TEST_F(TransferListTest, SettlingStaleBidsLeavesTheAgreedOnes) {
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub, 1)), 1);
    ASSERT_EQ(list.Add(Bid(7, ObjectRef(6, ObjectType::kClub), 4)), 1);
    ASSERT_EQ(list.Add(Bid(7, ObjectRef(11, ObjectType::kClub), 5)), 1);
    ASSERT_EQ(list.Add(Bid(8, ObjectRef(11, ObjectType::kClub), 1)), 1);
    EXPECT_EQ(list.SettleStaleBids(kPlayerA), 0);
    EXPECT_EQ(list.FindById(ObjectRef(1, ObjectType::kTransferRecord))->GetState(), 3u);
    EXPECT_EQ(list.FindById(ObjectRef(2, ObjectType::kTransferRecord))->GetState(), 3u);
    EXPECT_EQ(list.FindById(ObjectRef(3, ObjectType::kTransferRecord))->GetState(), 5u);
    EXPECT_EQ(list.FindById(ObjectRef(4, ObjectType::kTransferRecord))->GetState(), 1u);
    // Closing the others of one record keeps that one and other players'.
    TransferRecord* agreed = list.FindById(ObjectRef(3, ObjectType::kTransferRecord));
    agreed->SetState(12);
    list.FindById(ObjectRef(1, ObjectType::kTransferRecord))->SetState(6);
    list.CloseOtherRecordsForPlayer(agreed);
    EXPECT_EQ(list.FindById(ObjectRef(1, ObjectType::kTransferRecord))->GetState(), 3u);
    EXPECT_EQ(agreed->GetState(), 12u);
    EXPECT_EQ(list.FindById(ObjectRef(4, ObjectType::kTransferRecord))->GetState(), 1u);
    EXPECT_TRUE(world.deletedFor.empty());
    list.CloseRecord(agreed);
    EXPECT_EQ(agreed->GetState(), 3u);
}

TEST_F(TransferListTest, WindowOpenTimeIsTheLaterClosedWindow) {
    TransferRecord bid = Bid(7, kBuyerClub);
    EXPECT_EQ(bid.WindowOpenTime(), 0u);
    world.C(kBuyerClub).windowClosed = true;
    world.C(kBuyerClub).nextWindowOpening = 5000;
    EXPECT_EQ(bid.WindowOpenTime(), 5000u);
    world.C(kSellerClub).windowClosed = true;
    world.C(kSellerClub).nextWindowOpening = 7000;
    EXPECT_EQ(bid.WindowOpenTime(), 7000u);
    // No selling club: no wait.
    bid.SetSeller(ObjectRef());
    EXPECT_EQ(bid.WindowOpenTime(), 0u);
}

TEST_F(TransferListTest, BetterBidPrefersSatisfactionThenStrength) {
    world.AddClub(ObjectRef(6, ObjectType::kClub), 1, 75);
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub, 8)), 1);
    ASSERT_EQ(list.Add(Bid(7, ObjectRef(6, ObjectType::kClub), 8)), 1);
    TransferRecord* mine = list.FindById(ObjectRef(1, ObjectType::kTransferRecord));
    TransferRecord* other = list.FindById(ObjectRef(2, ObjectType::kTransferRecord));
    mine->SetWage(1250);
    other->SetWage(1250);
    // Equal terms: the stronger buyer (75 against 60) is better.
    EXPECT_EQ(list.FindBetterBid(mine), other);
    EXPECT_EQ(list.FindBetterBid(other), other);
    // Twenty points more satisfaction win whatever the strength.
    mine->SetWage(1500);
    EXPECT_EQ(list.FindBetterBid(other), mine);
}

TEST_F(TransferListTest, UserBidActions) {
    A(world).transferStatus = 2048;
    TransferRecord bid = Bid(7, kBuyerClub);
    EXPECT_EQ(list.UserBidAction(nullptr, 1), 0);
    EXPECT_EQ(list.UserBidAction(&bid, 2), 1);
    EXPECT_EQ(list.CountUsed(), 0);
    EXPECT_EQ(list.UserBidAction(&bid, 3), 1);
    ASSERT_EQ(list.CountUsed(), 1);
    EXPECT_NE(list.FirstUsed()->GetRecordFlags() & TransferRecord::kFlagFreeMove, 0);
    A(world).transferStatus = 1;
    EXPECT_EQ(list.UserBidAction(&bid, 3), 0);
    EXPECT_EQ(list.UserBidAction(&bid, 1), 1);
    EXPECT_EQ(list.CountUsed(), 2);
    world.shortlistRoom = world.shortlist.size();
    EXPECT_EQ(list.UserBidAction(&bid, 4), 0);
    EXPECT_EQ(list.UserBidAction(&bid, 5), 1);
    EXPECT_EQ(world.removed.size(), 1u);
    EXPECT_EQ(list.UserBidAction(&bid, 9), 1);
}

TEST_F(TransferListTest, RecordsRoundTripAndLoadContinuesTheSerials) {
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub, 6)), 1);
    ASSERT_EQ(list.Add(Bid(8, kBuyerClub, 8)), 1);
    list.FirstUsed()->SetOwnRef(ObjectRef(900, ObjectType::kTransferRecord));
    ByteWriter out;
    list.WriteRecords(out);
    ASSERT_EQ(out.size(), 160u);
    TransferList back;
    ByteReader in(out.data().data(), out.size());
    ASSERT_EQ(back.ReadRecords(in, 2), 0);
    EXPECT_EQ(back.CountUsed(), 2);
    EXPECT_EQ(back.SerialCounter(), 901);
    ByteWriter again;
    back.WriteRecords(again);
    EXPECT_EQ(again.data(), out.data());
}

// A save writes the used records in slot order and a load puts them back
// from slot 0: a record closed in the middle leaves a gap the loaded list
// has not. Adding after the last used record, and closing the gaps before
// the day's pass, keep the unbroken list and the loaded one writing the
// same records in the same order (a game saved and played on went otherwise
// when a new bid filled the gap in one list only).
TEST_F(TransferListTest, ASavedAndLoadedListAddsWhereTheUnbrokenOneDoes) {
    for (std::uint16_t player : {7, 8, 9}) ASSERT_EQ(list.Add(Bid(player, kBuyerClub, 6)), 1);
    list.Slot(1).Close();
    ByteWriter saved;
    list.WriteRecords(saved);
    TransferList loaded;
    ByteReader in(saved.data().data(), saved.size());
    ASSERT_EQ(loaded.ReadRecords(in, 2), 0);
    world.list = &loaded;
    ASSERT_EQ(loaded.Add(Bid(10, kBuyerClub, 6)), 1);
    world.list = &list;
    ASSERT_EQ(list.Add(Bid(10, kBuyerClub, 6)), 1);
    EXPECT_EQ(list.Slot(3).GetPlayer(), ObjectRef(10, ObjectType::kPlayer));
    ByteWriter unbroken, again;
    list.WriteRecords(unbroken);
    loaded.WriteRecords(again);
    EXPECT_EQ(unbroken.data(), again.data());
    // The gaps close with the order kept; with no free slot after the last
    // used one the first free slot is taken.
    list.CloseGaps();
    const ObjectRef order[] = {ObjectRef(7, ObjectType::kPlayer), ObjectRef(9, ObjectType::kPlayer),
                               ObjectRef(10, ObjectType::kPlayer)};
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(list.Slot(i).GetPlayer(), order[i]) << i;
    EXPECT_FALSE(list.Slot(3).InUse());
    for (std::uint16_t i = 3; i < TransferList::kRecords; ++i)
        ASSERT_EQ(list.Add(Bid(100 + i, kBuyerClub, 6)), 1);
    list.Slot(1).Close();
    ASSERT_EQ(list.Add(Bid(11, kBuyerClub, 6)), 1);
    EXPECT_EQ(list.Slot(1).GetPlayer(), ObjectRef(11, ObjectType::kPlayer));
}

TEST_F(TransferListTest, MalformedTransfersChunkChangesNothing) {
    ASSERT_EQ(list.Add(Bid(7, kBuyerClub, 6)), 1);
    ByteWriter one;
    list.WriteRecords(one);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 257; ++i) bytes.insert(bytes.end(), one.data().begin(), one.data().end());
    struct Case {
        const char* name;
        std::uint32_t count;
        std::size_t size;
        std::int32_t code;
    };
    for (const Case& c : {Case{"more_than_256_records", 257, bytes.size(), TransferList::kTooManyRecords},
                          Case{"truncated_records", 3, 200, TransferList::kBadRecord}}) {
        ByteReader in(bytes.data(), c.size);
        EXPECT_EQ(list.ReadRecords(in, c.count), c.code) << c.name;
        EXPECT_EQ(list.CountUsed(), 1) << c.name;
        EXPECT_EQ(list.SerialCounter(), 2) << c.name;
    }
    std::vector<std::uint8_t> badTag = one.data();
    badTag[77] = 0;
    ByteReader in(badTag.data(), badTag.size());
    EXPECT_EQ(list.ReadRecords(in, 1), TransferList::kBadRecord);
    // Exactly 256 records load.
    ByteReader full(bytes.data(), 256 * 80);
    EXPECT_EQ(list.ReadRecords(full, 256), 0);
    EXPECT_EQ(list.CountUsed(), 256);
}

TEST_F(TransferListTest, HistoryKeepsAYearOfMoves) {
    list.NewGame();
    world.now = 1000;
    list.RecordMove(kPlayerA, kBuyerClub, kSellerClub, 2500000);
    ASSERT_EQ(list.CountHistory(), 1);
    const TransferHistoryEntry& e = list.HistoryEntry(0);
    EXPECT_EQ(e.time, 1000u);
    EXPECT_EQ(e.status, 1u);
    // (7 + 3 x 2^24) + (5 + 15 x 2^24) + (9 + 15 x 2^24) + 1000 + 2,500,000 + 1.
    EXPECT_EQ(e.Checksum(), 553648149u + 2501001u);

    // Fill the rest; a full, young history takes nothing more.
    for (int i = 1; i < TransferList::kHistoryEntries; ++i)
        list.RecordMove(kPlayerA, kBuyerClub, kSellerClub, i);
    ASSERT_EQ(list.CountHistory(), TransferList::kHistoryEntries);
    world.now = 1000 + 525600;
    list.RecordMove(kPlayerA, kUserClub, kSellerClub, 77);
    EXPECT_EQ(list.HistoryEntry(0).fee, 2500000u);
    // A year and a minute on, the oldest entry is overwritten.
    world.now = 1001 + 525600;
    list.RecordMove(kPlayerA, kUserClub, kSellerClub, 77);
    EXPECT_EQ(list.HistoryEntry(0).fee, 77u);
    EXPECT_EQ(list.HistoryEntry(1).fee, 1u);
}

TEST_F(TransferListTest, HistoryChunkLoadsAFullHistoryAndRefusesMore) {
    list.NewGame();
    for (int i = 0; i < TransferList::kHistoryEntries; ++i)
        list.RecordMove(kPlayerA, kBuyerClub, ObjectRef(), i);
    ByteWriter out;
    list.WriteHistory(out);
    ASSERT_EQ(out.size(), 2500u * 24u);
    EXPECT_EQ(out.data()[22], 211);
    TransferList back;
    ByteReader in(out.data().data(), out.size());
    ASSERT_EQ(back.ReadHistory(in, 2500), 0);
    EXPECT_EQ(back.HistoryChecksum(), list.HistoryChecksum());

    std::vector<std::uint8_t> more = out.data();
    more.insert(more.end(), out.data().begin(), out.data().begin() + 24);
    ByteReader tooMany(more.data(), more.size());
    EXPECT_EQ(back.ReadHistory(tooMany, 2501), TransferList::kTooManyRecords);
    std::vector<std::uint8_t> badTag(out.data().begin(), out.data().begin() + 48);
    badTag[46] = 210;
    ByteReader bad(badTag.data(), badTag.size());
    EXPECT_EQ(back.ReadHistory(bad, 2), TransferList::kBadRecord);
    EXPECT_EQ(back.HistoryChecksum(), list.HistoryChecksum());
}

TEST_F(TransferListTest, EveryRosterPlayerGetsAContractOnHisOwnTerms) {
    ContractList contracts;
    world.contracts = &contracts;
    TransferPlayerFacts second = A(world);
    second.ref = ObjectRef(8, ObjectType::kPlayer);
    world.players[8 + (3u << 16)] = second;
    MakeClubPlayerContracts(kSellerClub);
    ASSERT_EQ(contracts.Count(), 2);
    std::vector<ObjectRef> holders;
    for (const ContractList::Node* node = contracts.First(); node; node = node->next) {
        const auto* c = dynamic_cast<const PlayerContract*>(node->item);
        ASSERT_NE(c, nullptr);
        holders.push_back(c->holder);
        EXPECT_EQ(c->club, kSellerClub);
        EXPECT_EQ(c->GetSigningFee(), 0);
        EXPECT_EQ(c->GetFlags() & PlayerContract::kSigningFeeDue, 0);
        // The club's own bid price: between his value and the highest asking
        // price (x 1.25 x 1.25).
        EXPECT_GE(c->GetFee(), 5700000);
        EXPECT_LE(c->GetFee(), 8900000);
        // His asking wage satisfies him: at least 110 eightieths of 1000 less
        // the other terms' 41 points.
        EXPECT_GE(c->GetWage(), 750);
    }
    EXPECT_EQ(holders, (std::vector<ObjectRef>{kPlayerA, ObjectRef(8, ObjectType::kPlayer)}));
    EXPECT_EQ(world.signings.size(), 2u);
}

struct ChanceCase {
    const char* name;
    void (*change)(FakeTransferWorld&);
    std::int32_t adjustment;
    std::int32_t chance;
};

// The standard player: rated 80, mix 84, at a club of strength 70; the
// buyer's strength is 60. Chances follow 100 - s x (d - k).
const ChanceCase kChanceCases[] = {
    // Premium class 0, column 4: d = 70 - 60 = 10, 100 - 20 x 15 < 0.
    {"premium_0_stronger_own_club", [](FakeTransferWorld&) {}, 0, 0},
    // d = 10 - 12 = -2: 100 - 20 x 3 = 40.
    {"adjustment", [](FakeTransferWorld&) {}, 12, 40},
    // Column 0 (premium 1): d = 10, k = -1: clamped to 0. With own club at
    // 55: d = -5, 100 - 20 x -4 -> 100.
    {"premium_1_weaker_own_club",
     [](FakeTransferWorld& w) {
         A(w).premiumClass = 1;
         w.C(kSellerClub).teamStrength = 55;
     },
     0, 100},
    // Column 1 (premium 2): d = 84 - 60 = 24 clamped, 100 - 10 x 25 -> 0;
    // with the buyer at 80: d = 4, 100 - 10 x 5 = 50.
    {"premium_2_mix",
     [](FakeTransferWorld& w) {
         A(w).premiumClass = 2;
         w.C(kBuyerClub).teamStrength = 80;
     },
     0, 50},
    // Released, rated 75 with mix 10 above L: 100 - 10 x (10 - 5) = 50.
    {"released_rated_75",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 1024;
         A(w).currentRating = 75;
         A(w).rawAbility = 75;
         w.C(kBuyerClub).teamStrength = 65;
     },
     0, 50},
    // Rated 65 with mix 10 above L: k = 10, 100.
    {"released_rated_65",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 1024;
         A(w).currentRating = 65;
         A(w).rawAbility = 65;
         w.C(kBuyerClub).teamStrength = 55;
     },
     0, 100},
    // A buying club one division higher gains 4: d = 10 - 4 = 6 in column 2
    // (listed 16, k = 5): 100 - 10 x 1 = 90; one lower loses 2: d = 12, 30.
    {"listed_higher_division",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         w.C(kSellerClub).level = 2;
     },
     0, 90},
    {"listed_lower_division",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         w.C(kBuyerClub).level = 2;
     },
     0, 30},
    // Contract ending (2048), column 5: d = 10, no player's club: d = -10.
    {"contract_ending_no_club",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 2048;
         A(w).club = ObjectRef();
     },
     0, 100},
    // A selling buyer (sales class 2) loses 3: column 2, d = 13: 20.
    {"selling_club_buyer",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         w.C(kBuyerClub).salesClass = 2;
     },
     0, 20},
    // A weak manager (ability 20) costs 2: d = 12, 30; a great one (95)
    // gains 2: d = 8, 70.
    {"weak_manager",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         w.C(kBuyerClub).managerAbility = 20;
     },
     0, 30},
    {"great_manager",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         w.C(kBuyerClub).managerAbility = 95;
     },
     0, 70},
    // A user club high in its started league gains 2, and 2 more with the
    // user's reputation: d = 6, 90.
    {"user_club_top_of_league",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         TransferClubFacts& b = w.C(kBuyerClub);
         b.humanManaged = true;
         b.leagueStarted = true;
         b.leagueRow = 2;
         b.leagueTeams = 20;
         w.reputation = true;
     },
     0, 90},
    // Near the bottom (row 18 of 20): -2, d = 12, 30.
    {"user_club_near_bottom",
     [](FakeTransferWorld& w) {
         A(w).transferStatus = 16;
         TransferClubFacts& b = w.C(kBuyerClub);
         b.humanManaged = true;
         b.leagueStarted = true;
         b.leagueRow = 18;
         b.leagueTeams = 20;
     },
     0, 30},
};

TEST(PlayerJoinChance, TableOfClubsAndPlayers) {
    for (const ChanceCase& c : kChanceCases) {
        FakeTransferWorld world;
        AddStandardPlayer(world);
        c.change(world);
        FakeTransferWorldInstalled installed(world);
        EXPECT_EQ(PlayerJoinChance(kPlayerA, kBuyerClub, c.adjustment), c.chance) << c.name;
    }
}

TEST(PlayerJoinChance, AlwaysAcceptSwitchForUserClubs) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    FakeTransferWorldInstalled installed(world);
    GetTransferSwitches().playersAlwaysAccept = 1;
    EXPECT_EQ(PlayerJoinChance(kPlayerA, kBuyerClub, 0), 0);
    world.C(kBuyerClub).humanManaged = true;
    EXPECT_EQ(PlayerJoinChance(kPlayerA, kBuyerClub, 0), 100);
    // State 1 draws 16807: MinStdRandomInRange(0, 100) gives 0.
    SetGlobalRandomState(1);
    EXPECT_TRUE(PlayerWillTalk(kPlayerA, kBuyerClub));
    world.C(kBuyerClub).humanManaged = false;
    SetGlobalRandomState(1);
    EXPECT_FALSE(PlayerWillTalk(kPlayerA, kBuyerClub));
}

}  // namespace
}  // namespace varnok::test
