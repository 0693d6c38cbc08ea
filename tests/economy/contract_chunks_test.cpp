/*
 * Saves the contract list and loads it back, checking the six contract chunks first alone and then
 * inside a whole world's save. The first fixture registers just the contract callbacks in its own
 * image, so a captured stream can be walked header by header, record sizes being supplied by the
 * test. The second starts a small world, empties its contracts and works through that world's
 * image and one save slot. In both, a load goes into the same world that was saved, so expected
 * checksums must be taken before it, and contract pointers from before it must not be used
 * afterwards.
 */
#include "economy/contract_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "economy/contract_list.h"
#include "economy/transfer_list.h"
#include "tests/economy/test_contracts.h"
#include "tests/support/save_slot.h"
#include "tests/support/temp_dir.h"
#include "tests/world/small_world.h"
#include "world/game_world.h"
#include "world/save_globals.h"
#include "world/save_image.h"

using namespace varnok;
using varnok::test::NewContract;
using varnok::test::TestContract;
using varnok::test::TestKindsInstalled;

namespace {

// One chunk header as read back. The size field counts the header too, so a chunk of two 80-byte
// records shows 28 + 2 * 80 = 188.
struct ChunkSeen {
    std::string name;
    std::uint16_t count;
    std::uint16_t size;
    std::uint8_t options;
};

// The chunk headers of a logical stream that holds only the contract chunks.
std::vector<ChunkSeen> Headers(const std::vector<std::uint8_t>& stream,
                               const std::vector<std::int32_t>& sizes) {
    std::vector<ChunkSeen> seen;
    std::size_t at = 0;
    // The caller gives one record size per chunk, in save order, because the step to the next
    // header is computed from it and not from the size field under test. The fields read here, 2 +
    // 2 + 2 + 1 + 21 bytes, make up the 28-byte header.
    for (std::int32_t recordSize : sizes) {
        ByteReader in(stream.data() + at, stream.size() - at);
        ChunkSeen chunk;
        chunk.count = in.u16();
        chunk.size = in.u16();
        in.u16();
        chunk.options = in.u8();
        chunk.name = in.fixedString(21);
        seen.push_back(chunk);
        at += SaveChunkHeader::kSize + static_cast<std::size_t>(recordSize) * chunk.count;
    }
    // A wrong record size or an extra chunk leaves the walk short of the stream's end or past it,
    // so this also checks the sizes the caller passed in.
    EXPECT_EQ(at, stream.size());
    return seen;
}

class ContractChunksTest : public ::testing::Test {
protected:
    // The callbacks are given no world here; the tests look for the results in world_.
    void SetUp() override { ASSERT_EQ(image_.Register(&LoadContractsChunks, &SaveContractsChunks), 1); }

    // Returns a borrowed pointer, or nullptr when the list does not take the contract. It is good
    // for changing the contract before a save, not for use after a load.
    TestContract* Add(ObjectRef holder, ObjectRef club, std::int32_t kind, std::int32_t payload) {
        auto contract = NewContract(holder, club, kind);
        contract->payload = payload;
        // Taken before the move below, which leaves the unique_ptr empty.
        TestContract* raw = contract.get();
        return world_.Contracts().Add(std::move(contract)) == 1 ? raw : nullptr;
    }
    std::vector<std::uint8_t> Capture() {
        std::vector<std::uint8_t> stream;
        EXPECT_EQ(image_.CaptureLogicalStream(stream), 0);
        return stream;
    }
    // Answers the save's error if there is one, otherwise the load's result, so 0 means both
    // worked. The list is not cleared in between: the load itself has to replace what is there.
    std::int32_t SaveAndLoad() {
        const std::string path = (dir_.path() / "contracts.sav").string();
        std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
        const std::int32_t saved =
            image_.Save(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize);
        if (saved != 0) return saved;
        return image_.Load(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize);
    }

    GameWorld world_;
    SaveImage image_;
    varnok::test::TempDir dir_;
};

TEST_F(ContractChunksTest, EmptyKindsWriteTheirPlaceholders) {
    // With a count of 0 the record size is multiplied away, so 1 serves for each chunk.
    const std::vector<ChunkSeen> seen = Headers(Capture(), {1, 1, 1, 1, 1, 1});
    const char* names[] = {"CONUSER", "CONSTAFF", "CONSHOP", "CONSPONS", "CONTV", "CONTRANS"};
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].name, names[i]);
        EXPECT_EQ(seen[i].count, 0);
        EXPECT_EQ(seen[i].size, 28);  // the header alone
        EXPECT_EQ(seen[i].options, 3);
    }
    // An empty save loads into an empty list, whatever kinds this build has.
    ASSERT_EQ(SaveAndLoad(), 0);
    EXPECT_EQ(world_.Contracts().Count(), 0);
}

TEST_F(ContractChunksTest, KindWithoutClassFailsTheLoad) {
    // Saved by a build that has the television kind, loaded by one that has not.
    Add(ObjectRef(1, 7), ObjectRef(1, 15), kTvContractKind, 0);
    const ContractMaker tv = SetContractMaker(kTvContractKind, nullptr);
    EXPECT_EQ(SaveAndLoad(), kBadContractChunk);
    // The maker table outlives this test, so the old maker goes back before anything else can need
    // it.
    SetContractMaker(kTvContractKind, tv);
    // The contract added above is gone as well: the failed load does not leave the old list
    // standing.
    EXPECT_EQ(world_.Contracts().Count(), 0);
}

TEST_F(ContractChunksTest, EachKindIsWrittenWithItsChunksRecordSize) {
    // Has to stay in scope for the whole test, since contracts are made through the installed
    // kinds.
    TestKindsInstalled kinds;
    Add(ObjectRef(1, 23), ObjectRef(1, 15), kManagerContractKind, 1);
    Add(ObjectRef(5, 3), ObjectRef(1, 15), kPlayerContractKind, 2);
    Add(ObjectRef(6, 3), ObjectRef(1, 15), kPlayerContractKind, 3);
    Add(ObjectRef(1, 15), ObjectRef(1, 28), kSponsorContractKind, 4);
    Add(ObjectRef(9, 6), ObjectRef(1, 15), kStaffContractKind, 5);
    Add(ObjectRef(1, 30), ObjectRef(1, 15), kShopContractKind, 6);
    Add(ObjectRef(1, 61), ObjectRef(1, 15), kTvContractKind, 7);

    // In save order: CONUSER 60, CONSTAFF 48, CONSHOP 60, CONSPONS 56, CONTV 192, CONTRANS 80.
    const std::vector<ChunkSeen> seen = Headers(Capture(), {60, 48, 60, 56, 192, 80});
    // The counts follow save order, not the order of the adds. Both player contracts land in the
    // last chunk, CONTRANS, hence the 2 at the end.
    const std::uint16_t counts[] = {1, 1, 1, 1, 1, 2};
    const std::uint16_t sizes[] = {88, 76, 88, 84, 220, 188};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].count, counts[i]) << seen[i].name;
        EXPECT_EQ(seen[i].size, sizes[i]) << seen[i].name;
    }
}

TEST_F(ContractChunksTest, SaveAndLoadGiveTheSameContractsKindByKind) {
    TestKindsInstalled kinds;
    TestContract* a = Add(ObjectRef(5, 3), ObjectRef(1, 15), kPlayerContractKind, 11);
    a->SetActive(true);
    a->start = 1000;
    a->end = 99999;
    a->interval = 1440;
    a->lastAction = 500;
    a->source = ObjectRef(4, 37);
    Add(ObjectRef(1, 23), ObjectRef(1, 15), kManagerContractKind, 22);
    Add(ObjectRef(9, 6), ObjectRef(2, 15), kStaffContractKind, 33)->SetEnded(true);
    // The list goes in as player, manager, staff and comes back as manager, staff, player, so the
    // match after the load also shows that the sum does not depend on this order.
    const std::uint32_t sum = world_.Contracts().Checksum();

    ASSERT_EQ(SaveAndLoad(), 0);
    ContractList& list = world_.Contracts();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Checksum(), sum);
    // Back in chunk order: CONUSER, CONSTAFF, ..., CONTRANS.
    std::vector<std::int32_t> kindsSeen;
    for (ContractList::Node* node = list.First(); node; node = node->next)
        kindsSeen.push_back(node->item->GetKind());
    EXPECT_EQ(kindsSeen, (std::vector<std::int32_t>{1, 6, 5}));
    // The player contract was added first but is third now, because CONTRANS is the last chunk. It
    // is a new object, so it is reached through the list and not through the pointer a.
    const auto* back = static_cast<const TestContract*>(list.First()->next->next->item);
    EXPECT_EQ(back->payload, 11);
    EXPECT_EQ(back->source, ObjectRef(4, 37));
    EXPECT_EQ(back->lastAction, 500u);
    EXPECT_TRUE(back->IsActive());
    EXPECT_TRUE(list.First()->next->item->IsEnded());
}

TEST_F(ContractChunksTest, ALoadDropsASecondActivePlayerContract) {
    TestKindsInstalled kinds;
    Add(ObjectRef(5, 3), ObjectRef(1, 15), kPlayerContractKind, 1);
    // Listed behind the list's back: two unended contracts for one player.
    auto twin = NewContract(ObjectRef(5, 3), ObjectRef(1, 15), kPlayerContractKind);
    // The twin is added under player 6 and given player 5's ref only afterwards, so Add never sees
    // two contracts for one player.
    twin->holder = ObjectRef(6, 3);
    TestContract* raw = twin.get();
    ASSERT_EQ(world_.Contracts().Add(std::move(twin)), 1);
    raw->holder = ObjectRef(5, 3);
    ASSERT_EQ(SaveAndLoad(), 0);
    // The duplicate is dropped quietly: the load still answers 0 and keeps one contract.
    EXPECT_EQ(world_.Contracts().Count(), 1);
}

// Bad chunks, each built in code from a good one: the load answers 4 and adds
// nothing.
TEST_F(ContractChunksTest, BadChunksAddNothing) {
    TestKindsInstalled kinds;
    TestContract good(kStaffContractKind);
    good.holder = ObjectRef(9, 6);
    good.club = ObjectRef(1, 15);
    ByteWriter record;
    good.SaveRecord(record);
    std::vector<std::uint8_t> bytes = record.take();
    // Pads the record to the 48 bytes that CONSTAFF uses per record.
    bytes.resize(48, 0);
    const ContractChunk& staff = kContractChunks[1];
    ASSERT_EQ(staff.kind, kStaffContractKind);

    struct Fixture {
        const char* name;
        std::uint16_t count;
        std::uint16_t size;
        std::size_t offset;
        std::uint8_t value;
        std::size_t length;
    };
    // The first case claims 88 bytes where one record needs 28 + 48 = 76, and its patch leaves the
    // kind byte at 6. The second turns that byte into kind 1, and the third sets a high byte of
    // the holder's type. The last has a size that agrees with its count of 2, but only 48 of the
    // 96 bytes are there.
    const Fixture fixtures[] = {
        {"header_size_mismatch", 1, 28 + 60, 0, 6, 48},
        {"record_of_another_kind", 1, 28 + 48, 0, 1, 48},
        {"holder_type_beyond_8_bits", 1, 28 + 48, 13, 1, 48},
        {"truncated_records", 2, 28 + 96, 0, 6, 48},
    };
    for (const Fixture& f : fixtures) {
        // Each case patches its own copy, so bytes is still a good record for the check after the
        // loop.
        std::vector<std::uint8_t> data = bytes;
        data[f.offset] = f.value;
        data.resize(f.length);
        SaveChunkHeader header;
        header.count = f.count;
        header.size = f.size;
        ByteReader in(data.data(), data.size());
        ContractList list;
        EXPECT_EQ(ReadContractChunk(list, staff, header, in), kBadContractChunk) << f.name;
        EXPECT_EQ(list.Count(), 0) << f.name;
    }

    // A kind this build has no class for cannot hold records.
    SetContractMaker(kStaffContractKind, nullptr);
    // Count, size and record all fit here, which leaves the missing maker as the only reason to
    // refuse the chunk.
    SaveChunkHeader header;
    header.count = 1;
    header.size = 28 + 48;
    ByteReader in(bytes.data(), bytes.size());
    ContractList list;
    EXPECT_EQ(ReadContractChunk(list, staff, header, in), kBadContractChunk) << "kind_without_class";
}

TEST_F(ContractChunksTest, TheWorldChecksumCoversTheContracts) {
    TestKindsInstalled kinds;
    Add(ObjectRef(9, 6), ObjectRef(2, 15), kStaffContractKind, 33);
    WorldChecksums sums;
    ComputeWorldChecksums(world_, sums);
    // holder 9 + club 2 + source 0 + payload 33
    EXPECT_EQ(sums.sums[kSumContracts], 44u);
}

}  // namespace

namespace {

// The contract chunks as part of a whole world's save: in their place in the
// file, and covered by the CHECKSUM chunk.
class WorldContractsTest : public varnok::test::WorldFolderTest {
protected:
    // The small world's files must be in the folder before NewGame runs.
    void SetUp() override {
        WorldFolderTest::SetUp();
        varnok::test::SmallWorld().WriteTo(dir_);
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 7, 1), 777, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        // The new game's television deal is a real kind-4 contract, which the
        // test kinds installed here cannot read back: these tests start empty.
        world_->Contracts().Clear();
    }
    void TearDown() override {
        // The world goes before the base class tears down the folder it was started from.
        world_.reset();
        WorldFolderTest::TearDown();
    }
    std::int32_t Save() { return slot_.Save(world_->Image()); }
    std::int32_t Load() { return slot_.Load(world_->Image()); }

    TestKindsInstalled kinds_;
    std::unique_ptr<GameWorld> world_;
    varnok::test::SaveSlot slot_{dir_.path()};
};

TEST_F(WorldContractsTest, ContractsSaveWithTheWorldAndATamperedOneFailsTheChecksum) {
    auto staff = NewContract(ObjectRef(9, 6), ObjectRef(2, 15), kStaffContractKind);
    staff->payload = 33;
    ASSERT_EQ(world_->Contracts().Add(std::move(staff)), 1);
    ASSERT_EQ(Save(), 0);

    std::vector<std::string> names;
    for (const SaveChunkMark& mark : world_->Image().Chunks()) names.push_back(mark.name);
    const std::vector<std::string> contracts{"CONUSER",  "CONSTAFF", "CONSHOP",
                                             "CONSPONS", "CONTV",    "CONTRANS"};
    // Searching for the whole run of six names also proves that the chunks stand side by side in
    // this order.
    auto at = std::search(names.begin(), names.end(), contracts.begin(), contracts.end());
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at - 2), "PLAYER");     // after the players' chunks
    EXPECT_EQ(*(at - 1), "USER");       // and the users' chunk
    EXPECT_EQ(*(at + 6), "FACCLUB");    // before the facility records'
    EXPECT_EQ(*(at + 9), "TRANSFERS");  // and the transfer list's

    // Emptied so that the contract found after the load can only have come from the file.
    world_->Contracts().Clear();
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(world_->Contracts().Count(), 1);
    EXPECT_EQ(static_cast<const TestContract*>(world_->Contracts().First()->item)->payload, 33);

    // The kind's own word, 40 bytes into the CONSTAFF record, changed in the file.
    const std::uint64_t record = varnok::test::SaveSlot::RecordOffset(world_->Image(), "CONSTAFF");
    // Turns the payload from 33 into 34, low byte first. The record stays well formed, so the
    // chunk itself still reads and only the checksum can tell the difference.
    slot_.Patch(record + 40, {34, 0, 0, 0});
    // A fatal failure inside a helper only returns from that helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    // Leaves the failed load's message as the only line to compare.
    log().clear();
    EXPECT_EQ(Load(), kBadLoadChecksum);
    EXPECT_EQ(log(), std::vector<std::string>{"Bad Load Checksum - Contracts"});
}

// The transfer list's two chunks in a whole world's save: in their places,
// and back with every negotiation and completed move after a load.
TEST_F(WorldContractsTest, TransfersAndCompletedMovesSaveWithTheWorld) {
    TransferList& list = world_->Transfers();
    TransferRecord bid = TransferRecord::Empty();
    bid.SetPlayer(ObjectRef(3, 3));
    bid.SetBuyer(ObjectRef(2, 15));
    bid.SetState(6);
    bid.SetFee(1500000);
    ASSERT_EQ(list.Add(bid), 1);
    list.RecordMove(ObjectRef(4, 3), ObjectRef(2, 15), ObjectRef(1, 15), 250000);
    const std::uint32_t history = list.HistoryChecksum();
    ASSERT_EQ(Save(), 0);

    std::vector<std::string> names;
    for (const SaveChunkMark& mark : world_->Image().Chunks()) names.push_back(mark.name);
    auto transfers = std::find(names.begin(), names.end(), "TRANSFERS");
    auto moves = std::find(names.begin(), names.end(), "COMP_TRANS");
    ASSERT_NE(transfers, names.end());
    ASSERT_NE(moves, names.end());
    EXPECT_EQ(*(transfers - 1), "FACTRAN");  // after the contracts and the facility records
    EXPECT_LT(transfers, moves);

    // Drops the bid and the completed move, so both must be restored by the load.
    list.NewGame();
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(list.CountUsed(), 1);
    EXPECT_EQ(list.FirstUsed()->GetOwnRef(), ObjectRef(1, 37));
    EXPECT_EQ(list.FirstUsed()->GetFee(), 1500000u);
    EXPECT_EQ(list.FirstUsed()->GetState(), 6u);
    EXPECT_EQ(list.CountHistory(), 1);
    EXPECT_EQ(list.HistoryChecksum(), history);
    // The serials go on from the highest loaded one.
    EXPECT_EQ(list.NextSerial(), 2);
}

}  // namespace
