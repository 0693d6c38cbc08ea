/*
 * Tests that a running game world survives a trip through a save file, and that altered records
 * are refused with the expected codes. The fixture writes a small world to disk, starts a game and
 * registers the world's chunk functions with a save image. Most tests then save, look up a chunk's
 * offset by name, patch a few bytes there, load, and compare world state or the returned code. The
 * chunk functions receive no world as argument, and the random generator and some held values live
 * outside the world object, so the fixture resets that shared state between tests. Registration
 * has to follow each new game.
 */
#include "world/save_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/world_table.h"
#include "people/stats_key_library.h"
#include "tests/support/save_slot.h"
#include "tests/world/save_file_bytes.h"
#include "tests/world/small_world.h"
#include "world/clock_chunk.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/save_globals.h"
#include "world/stadium.h"

using namespace varnok;
using varnok::test::SmallWorld;

namespace {

using Bytes = std::vector<std::uint8_t>;

const PackedDate kStart = PackedDate::Make(2006, 7, 1, 9, 30);

// Goes through the clock's own writer, so comparing two results covers whatever that writer puts
// out and not just the date.
Bytes ClockBytes(const GameClock& clock) {
    ByteWriter out;
    clock.Write(out);
    return out.take();
}

// Four bytes a value, in ByteWriter's byte order. Expected records and patches are both built this
// way, so that order has to match the one the file uses.
Bytes U32s(std::initializer_list<std::uint32_t> values) {
    ByteWriter out;
    for (std::uint32_t v : values) out.u32(v);
    return out.take();
}

// Ties one world, one image and one save slot together. The tests change the world or the saved
// file through these helpers and then load into the same world object.
class SaveChunksTest : public varnok::test::WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        SmallWorld().WriteTo(dir_);
        // Held values are kept outside the world object, so one left behind by an earlier test
        // would otherwise show up in this one.
        ResetHeldGlobals();
        world_ = std::make_unique<GameWorld>();
        StartGame(777);
    }
    void TearDown() override {
        // The world goes before the held values are reset and before the base class tears down its
        // part, the reverse of the order in SetUp.
        world_.reset();
        ResetHeldGlobals();
        WorldFolderTest::TearDown();
    }

    // A new game empties the world, and with it the image's registry.
    void StartGame(std::uint32_t seed) {
        // Registering appends pairs, so the image is emptied first. Otherwise a second game in one
        // test would register the same functions twice, and a full image would refuse them with 4.
        image_.Reset();
        // The ASSERT macros return from the function they stand in, which is why this helper has
        // to return void. The calling test is not left by them.
        ASSERT_EQ(world_->NewGame(kStart, seed, nullptr, nullptr, nullptr, nullptr, 0), 0);
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
    std::string Slot() const { return slot_.Path(); }
    std::int32_t Save() { return slot_.Save(image_); }
    std::int32_t Load() { return slot_.Load(image_); }
    Bytes Stream() { return test::SaveSlot::Stream(image_); }
    // Gives the place of the chunk's first record in the unpacked stream, just behind its 28-byte
    // header. The header's count is therefore at this offset minus 28 and its size at minus 26.
    std::uint64_t RecordOffset(const char* chunk) const {
        return test::SaveSlot::RecordOffset(image_, chunk);
    }
    // The offset counts bytes of the unpacked stream, as RecordOffset does, and not bytes of the
    // packed file.
    void PatchSavedFile(std::uint64_t offset, const Bytes& bytes) { slot_.Patch(offset, bytes); }
    // Moves the world on: the clock by two days, the generator by a few draws.
    void ChangeWorld() {
        // The clock counts in minutes: 2 days of 1,440 make 2,880, so a game begun on 1 July at
        // 9:30 stands at 3 July, 9:30.
        world_->Clock().Advance(2880);
        for (int i = 0; i < 5; ++i) NextGlobalRandom();
    }

    std::unique_ptr<GameWorld> world_;
    SaveImage image_;
    // The folder member belongs to the base class, so it is already constructed when this
    // initializer asks for its path.
    test::SaveSlot slot_{dir_.path()};
};

TEST_F(SaveChunksTest, RegistrySweep) {
    const std::span<const SaveChunkPair> pairs = SaveChunkPairs();
    ASSERT_FALSE(pairs.empty());
    std::set<std::string> names;
    std::vector<std::string> expectedOrder;
    // Starting from 0 forces the first position to be at least 1. Positions must rise strictly but
    // may skip numbers.
    std::int32_t lastPosition = 0;
    for (const SaveChunkPair& pair : pairs) {
        SCOPED_TRACE(pair.position);
        EXPECT_GT(pair.position, lastPosition);
        EXPECT_LE(pair.position, kSaveChunkPositions);
        lastPosition = pair.position;
        EXPECT_NE(pair.load, nullptr);
        EXPECT_NE(pair.save, nullptr);
        ASSERT_NE(pair.chunks[0], nullptr);
        // The name array has a fixed length and is padded with nulls. Once a null has been seen, a
        // further name would mean a gap.
        bool ended = false;
        for (const char* name : pair.chunks) {
            if (!name) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "names follow each other without gaps";
            const std::size_t length = std::strlen(name);
            EXPECT_GE(length, 1u);
            EXPECT_LE(length, SaveChunkHeader::kMaxNameLength) << name;
            // The set is shared by the whole sweep, so a name used by two different pairs is
            // caught as well as one repeated within a pair.
            EXPECT_TRUE(names.insert(name).second) << "duplicate chunk " << name;
            expectedOrder.emplace_back(name);
        }
    }
    EXPECT_EQ(pairs.back().position, kSaveChunkPositions) << "the checksum pair comes last";

    // Registered in the same order.
    ASSERT_EQ(image_.PairCount(), static_cast<std::int32_t>(pairs.size()));
    // The index here is the place in the registry, not the pair's position, which may skip
    // numbers.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(image_.LoadFunction(static_cast<std::int32_t>(i)), pairs[i].load);
        EXPECT_EQ(image_.SaveFunction(static_cast<std::int32_t>(i)), pairs[i].save);
    }

    // A save writes exactly the listed chunks, in order, and a load finds them.
    ASSERT_EQ(Save(), 0);
    std::vector<std::string> written;
    for (const SaveChunkMark& mark : image_.Chunks()) written.push_back(mark.name);
    EXPECT_EQ(written, expectedOrder);
    ASSERT_EQ(Load(), 0);
    std::vector<std::string> found;
    // The list must hold the load's chunks alone. If the load added to the marks left by the save,
    // every name would appear twice.
    for (const SaveChunkMark& mark : image_.Chunks()) found.push_back(mark.name);
    EXPECT_EQ(found, expectedOrder);

    // A full image refuses the registry.
    SaveImage full;
    // Register answers 0 once the table is full, which ends the loop.
    while (full.Register(pairs[0].load, pairs[0].save)) {
    }
    EXPECT_EQ(RegisterWorldSaveChunks(full), 4);
}

TEST_F(SaveChunksTest, SaveChangeLoadRestoresTheWorldAndSavesTheSameStream) {
    // Moving the world before the save makes the saved state differ from that of a fresh game, so
    // a load that restored nothing could not pass.
    ChangeWorld();
    const Bytes clock = ClockBytes(world_->Clock());
    const std::uint32_t randomState = GlobalRandomState();
    const Bytes before = Stream();
    ASSERT_EQ(Save(), 0);
    const Bytes file = test::ReadFileBytes(Slot());

    // The same game started again and moved elsewhere.
    StartGame(777);
    // Two moves here against one before the save. The stream check below confirms that the worlds
    // really differ before the load is trusted to bring them together.
    ChangeWorld();
    ChangeWorld();
    ASSERT_NE(Stream(), before);

    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(ClockBytes(world_->Clock()), clock);
    EXPECT_EQ(GlobalRandomState(), randomState);
    EXPECT_EQ(Stream(), before);
    ASSERT_EQ(Save(), 0);
    // Compares the whole file, so block boundaries, packed bytes and filler have to repeat as well
    // as the records.
    EXPECT_EQ(test::ReadFileBytes(Slot()), file);
}

TEST_F(SaveChunksTest, GlobalsRecordLayoutAndWrongCount) {
    SetGlobalRandomState(123456);
    ASSERT_EQ(Save(), 0);
    const std::uint64_t at = RecordOffset("GLOBALS");
    const Bytes stream = test::ReadSaveFile(Slot()).Stream();
    // Quick-simulation events 0 and 32 statistics keys after a reset, then
    // the random state and the world seed.
    EXPECT_EQ(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + 16)),
              U32s({0, 32, 123456, 777}));
    // The header starts 28 bytes before the record: count 1, then size 28 + 4 × 4 = 44, both
    // stored low byte first.
    EXPECT_EQ(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at - 28),
                    stream.begin() + static_cast<std::ptrdiff_t>(at - 24)),
              Bytes({1, 0, 44, 0}));

    // Values held for their subsystems come back from a load and go out again.
    PatchSavedFile(at, U32s({9, 40, 123456, 777}));
    ASSERT_EQ(Load(), 0);
    const GlobalsRecord held = GatherGlobals(*world_);
    EXPECT_EQ(held.quickSimEvents, 9u);
    EXPECT_EQ(held.statsKeysInUse, 40u);
    EXPECT_EQ(world_->StatsKeys().Count(), 40);
    // The two values live in different places. This call clears the event count, while the key
    // count comes from the world's library and needs the Reset below to return to 32.
    ResetHeldGlobals();
    EXPECT_EQ(GatherGlobals(*world_).quickSimEvents, 0u);
    world_->StatsKeys().Reset();
    EXPECT_EQ(GatherGlobals(*world_).statsKeysInUse, 32u);

    // The saved seed goes back to the world, whatever seed the loading game had.
    StartGame(5);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(world_->WorldSeed(), 777u);

    // globals_count_not_one: refused with 18, the values untouched.
    PatchSavedFile(at - 28, Bytes({2, 0}));
    StartGame(5);
    // Random state 99 and seed 5 differ from the file's 123456 and 777, so a record applied before
    // being refused would show in the checks below.
    SetGlobalRandomState(99);
    EXPECT_EQ(Load(), kBadLoadChecksum);
    EXPECT_EQ(GlobalRandomState(), 99u);
    EXPECT_EQ(world_->WorldSeed(), 5u);
    EXPECT_EQ(GatherGlobals(*world_).quickSimEvents, 0u);
}

TEST_F(SaveChunksTest, AClockDateOutsideTheCalendarIsRefusedBeforeAnythingCountsWithIt) {
    ASSERT_EQ(Save(), 0);
    // The record's date word follows nine words of counters.
    const std::uint64_t at = RecordOffset(kTimeChunkName) + 36;
    const PackedDate before = world_->Clock().Date();
    // Covers a month above 12, a day February lacks, month 0 and day 0. Each round overwrites the
    // same four bytes, so no earlier patch remains.
    for (const PackedDate bad : {PackedDate::Make(2006, 13, 1), PackedDate::Make(2006, 2, 30),
                                 PackedDate::Make(2006, 0, 1), PackedDate::Make(2006, 7, 0)}) {
        SCOPED_TRACE(bad.Value());
        PatchSavedFile(at, U32s({bad.Value()}));
        EXPECT_EQ(Load(), kTableFailed);
        EXPECT_EQ(world_->Clock().Date().Value(), before.Value());
    }
    // A real leap day has to pass, so the check must take the year into account and not stop at 28
    // days for February.
    PatchSavedFile(at, U32s({PackedDate::Make(2008, 2, 29, 9, 30).Value()}));
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(world_->Clock().Date().Day(), 29);
}

TEST_F(SaveChunksTest, TamperedChecksumIsRefusedWithTheFirstGroupInComparisonOrder) {
    struct Fixture {
        const char* name;
        // Rows with two altered groups show the order of comparison: the one expected log line
        // names the group compared first, and a second line would fail the test.
        std::vector<ChecksumGroup> tampered;
        const char* line;
    };
    const Fixture fixtures[] = {
        {"players_and_clubs", {kSumClubs, kSumPlayers}, "Bad Load Checksum - Players"},
        // The stadium sum is stored before the competition groups but compared after them.
        {"stadiums_and_fixtures", {kSumStadiums, kSumFixtureSystem}, "Bad Load Checksum - Fix System"},
        {"stadiums_and_coaches", {kSumStadiums, kSumCoaches}, "Bad Load Checksum - Stadiums"},
        {"competition_definitions", {kSumCompetitionDefinitions}, "Bad Load Checksum - PnP_Comp_System"},
        {"commercial_managers", {kSumCommercialManagers}, "Bad Load Checksum - Com Managers"},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Saves again in each round, because the file from the round before still holds altered
        // sums.
        ASSERT_EQ(Save(), 0);
        const std::uint64_t at = RecordOffset("CHECKSUM");
        const Bytes stream = test::ReadSaveFile(Slot()).Stream();
        for (ChecksumGroup group : f.tampered) {
            // Sums are four-byte words indexed by group, so group g lies at the record's start
            // plus 4 × g. Adding 1 is enough to break the match.
            const std::uint64_t sumAt = at + 4 * group;
            PatchSavedFile(sumAt, U32s({test::GetU32(stream, sumAt) + 1}));
        }
        log().clear();
        EXPECT_EQ(Load(), kBadLoadChecksum);
        EXPECT_EQ(log(), std::vector<std::string>{f.line});
    }
    // The untouched save passes every comparison.
    ASSERT_EQ(Save(), 0);
    log().clear();
    EXPECT_EQ(Load(), 0);
    EXPECT_TRUE(log().empty());
}

// A record index or count from the file that the table cannot take fails
// the load with the chunk's own code (19 for STADIUM, 9 for an empty one,
// 4 for MANAGER), before any record is placed out of bounds or into an
// empty slot.
TEST_F(SaveChunksTest, StadiumAndManagerChunksRefuseIndicesTheyCannotPlace) {
    struct Fixture {
        const char* name;
        const char* chunk;
        // Patch at the record's first byte (the index) or, when true, at the
        // chunk header's count.
        bool header;
        std::uint16_t value;
        std::int32_t code;
    };
    // The small world holds stadium 5 and managers 3 and 9.
    const Fixture fixtures[] = {
        {"stadium_index_zero", "STADIUM", false, 0, 19},
        {"stadium_empty_slot", "STADIUM", false, 2, 19},
        {"stadium_beyond_table", "STADIUM", false, 988, 19},
        {"stadium_count_zero_with_stadiums", "STADIUM", true, 0, 9},
        {"stadium_count_mismatch", "STADIUM", true, 2, 19},
        {"manager_index_zero", "MANAGER", false, 0, 4},
        {"manager_beyond_table", "MANAGER", false, 2727, 4},
        {"manager_repeated_index", "MANAGER", false, 9, 4},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // A refused load may already have placed some records, so each row begins with a new game.
        StartGame(777);
        ASSERT_EQ(Save(), 0);
        const std::uint64_t at = RecordOffset(f.chunk) - (f.header ? SaveChunkHeader::kSize : 0);
        // Low byte first: 988 is 0x03DC and goes out as DC 03.
        PatchSavedFile(
            at, Bytes({static_cast<std::uint8_t>(f.value & 0xFF), static_cast<std::uint8_t>(f.value >> 8)}));
        EXPECT_EQ(Load(), f.code);
    }
}

TEST_F(SaveChunksTest, StadiumAndManagerRecordsRoundTrip) {
    Stadium* stadium = world_->Stadiums().GetItem(5);
    ASSERT_NE(stadium, nullptr);
    // The values exercise widths and signs: 41,000 is above the signed 16-bit limit of 32,767, 200
    // is above 127, and the spare value is negative.
    stadium->SetCapacity(41000);
    stadium->spareValue = -7;
    stadium->spareByte = 200;
    Manager* manager = world_->Managers().GetItem(9);
    ASSERT_NE(manager, nullptr);
    manager->reputation = 73;
    manager->matchRecord[3][2] = 5;
    manager->awards = 2;
    const std::uint32_t stadiumSum = world_->Stadiums().Checksum();
    const std::uint32_t managerSum = manager->Checksum();
    ASSERT_EQ(Save(), 0);
    // The stadium record: index 5, type 16, valid, name 10, city 1 of type
    // 17, the spare value, the seats, no club, the spare bytes and 223.
    const Bytes stream = test::ReadSaveFile(Slot()).Stream();
    const std::uint64_t at = RecordOffset("STADIUM");
    const Bytes stadiumRecord(stream.begin() + static_cast<std::ptrdiff_t>(at),
                              stream.begin() + static_cast<std::ptrdiff_t>(at + 32));
    // 41,000 is 0xA028, stored as 28 A0, and -7 is stored as F9 FF FF FF. The spare byte 200 sits
    // at offset 25.
    EXPECT_EQ(stadiumRecord, Bytes({5,    0,    16, 0, 1, 0, 10, 0, 1, 0,   17, 0, 0xF9, 0xFF, 0xFF, 0xFF,
                                    0x28, 0xA0, 0,  0, 0, 0, 0,  0, 0, 200, 1,  0, 223,  0,    0,    0}));

    // The new game drops the edits made above, so the values checked after the load can come from
    // the file alone.
    StartGame(777);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(world_->Stadiums().GetItem(5)->GetCapacity(), 41000);
    EXPECT_EQ(world_->Stadiums().Checksum(), stadiumSum);
    const Manager* loaded = world_->Managers().GetItem(9);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->reputation, 73);
    EXPECT_EQ(loaded->matchRecord[3][2], 5);
    EXPECT_EQ(loaded->awards, 2);
    EXPECT_EQ(loaded->preferredTactic, ObjectRef(7, 22));
    EXPECT_EQ(loaded->Checksum(), managerSum);
    EXPECT_EQ(world_->Managers().UsedCount(), 2);
}

TEST_F(SaveChunksTest, StatsKeyLibraryRoundTripsWithItsCount) {
    StatsKeyLibrary& lib = world_->StatsKeys();
    // Indices 0 to 31 are reserved, so the first key added gets 32.
    EXPECT_EQ(lib.FindOrAdd(1, 2, 3, 4, 5), 32);
    EXPECT_EQ(lib.FindOrAdd(15, 0, 31, 0, 15), 33);
    ASSERT_EQ(Save(), 0);
    // Four bytes a record, 34 records (the 32 reserved ones included).
    const std::uint64_t at = RecordOffset("PLRLIB");
    const Bytes stream = test::ReadSaveFile(Slot()).Stream();
    EXPECT_EQ(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at - 28),
                    stream.begin() + static_cast<std::ptrdiff_t>(at - 26)),
              Bytes({34, 0}));
    // 1 | 2 << 4 | 3 << 8 | 4 << 13 | 5 << 18 = 0x148321.
    EXPECT_EQ(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at + 32 * 4),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + 33 * 4)),
              U32s({0x148321u}));
    lib.Reset();
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(world_->StatsKeys().Count(), 34);
    // The zero arguments leave bits 4 to 7 and 13 to 17 clear, so three terms give the whole key.
    EXPECT_EQ(world_->StatsKeys().Entry(33), 15u | (31u << 8) | (15u << 18));
    // Finding the key at 32 again shows that lookup works on loaded entries. A failed lookup would
    // have added a new one at 34.
    EXPECT_EQ(world_->StatsKeys().FindOrAdd(1, 2, 3, 4, 5), 32);
}

TEST_F(SaveChunksTest, ChunkFunctionsNeedAWorld) {
    // The image keeps its registered functions when the world is gone, so the capture still calls
    // them and must pass on their error.
    world_.reset();
    Bytes out;
    EXPECT_EQ(image_.CaptureLogicalStream(out), kSaveNoWorld);
    EXPECT_EQ(image_.LastError(), kSaveNoWorld);
}

}  // namespace
