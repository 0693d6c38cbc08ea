/*
 * Tests the player table from its pool of elements up to whole files: reading database records,
 * looking players up, deleting generated ones, saving and loading through chunks, and building
 * sample squads. The fixture creates the table, registers the save chunks and keeps a save slot in
 * a temporary folder. A typical test fills the table with LoadImage, saves, empties or damages
 * something, loads again and compares the table, the rosters, the pool and the random stream. The
 * sample tests at the end work without the fixture and start the base system themselves.
 */
#include "people/player_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/output_hooks.h"
#include "base/pool_heap.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/player_record_io.h"
#include "people/player_services.h"
#include "platform/path.h"
#include "tests/people/people_world.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_leagues.h"
#include "tests/support/save_slot.h"
#include "tests/support/temp_dir.h"
#include "tests/world/save_file_bytes.h"
#include "tools/sample_players.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_globals.h"
#include "world/world_data_file.h"

using namespace varnok;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Clubs that exist, and the roster entries the loaders ask for.
class ClubServices : public PlayerServices {
public:
    explicit ClubServices(std::set<std::uint16_t> clubs) : clubs_(std::move(clubs)) {
        // Installs itself as the services used by the whole process and puts null back when
        // destroyed, so one instance at a time can be active and it must live as long as the loads
        // that need it.
        SetPlayerServices(this);
    }
    ~ClubServices() override { SetPlayerServices(nullptr); }

    bool GetClubEntries(ObjectRef club, ClubCompetitionEntries*) const override {
        // Answers whether the club exists and leaves the entries unfilled; the tests here depend
        // on the answer alone.
        return club.type == ObjectType::kClub && clubs_.count(club.index) != 0;
    }
    void AddRosterMember(ObjectRef club, ObjectRef person) override {
        // Keeps the order of the calls, so a test can check the order in which players were added
        // as well as who they were.
        rosters[club.index].push_back(person.index);
    }

    std::map<std::uint16_t, std::vector<std::uint16_t>> rosters;

private:
    std::set<std::uint16_t> clubs_;
};

constexpr std::uint16_t kClubA = 7;
constexpr std::uint16_t kClubB = 9;
constexpr std::uint16_t kMissingClub = 99;
constexpr std::uint8_t kCountryIndex = 34;

// A record of a player at a club with every attribute at 50.
PlayerFileRecord Record(std::uint32_t index, std::uint32_t club, std::uint16_t firstName = 1) {
    PlayerFileRecord r;
    r.indexWord = static_cast<std::uint16_t>(index);
    r.firstNameId = firstName;
    r.surnameId = 2;
    r.clubWord = PlayerFileRecord::ClubIndexBits::Set(0, club);
    // Country, base ability and squad number share one word. Each Set takes the word so far and
    // returns it with one field replaced, so the calls must be chained, as starting again from 0
    // would lose the earlier fields.
    std::uint32_t w = PlayerFileRecord::CountryIndexBits::Set(0, kCountryIndex);
    w = PlayerFileRecord::BaseAbilityBits::Set(w, 60);
    r.word20 = PlayerFileRecord::SquadNumberBits::Set(w, 4);
    r.word24 = PlayerFileRecord::PositionCodeBits::Set(0, 11);
    for (std::int32_t a = 7; a <= 26; ++a) r.SetAttribute(a, 50);
    return r;
}

// Little-endian u32 at a byte offset of a fixture.
void SetU32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    // The checked access throws when an offset lies beyond the fixture, so a wrong offset shows up
    // as a failed test rather than a stray write.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes RecordBytes(const Player& player) {
    // Turns a player into the bytes his save record would hold, so that comparing two of these
    // compares the saved fields at once, without naming them one by one.
    PlayerSaveRecord record;
    player.SaveRecord(record);
    ByteWriter out;
    record.Write(out);
    return out.take();
}

class PlayerDatabaseTest : public ::testing::Test {
protected:
    // The names are the ids 1 and 2 that Record uses and the countries include its index 34. Clubs
    // 7 and 9 exist for the services; 99 is left out so that a record can name a club that is not
    // there.
    PlayerDatabaseTest()
        : people_({{1, "Tavin"}, {2, "Ormsgrave"}}, {}, {29, kCountryIndex}), services_({kClubA, kClubB}) {}
    void SetUp() override {
        ASSERT_EQ(Players().Create(), kTableOk);
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
    // The hook is a global that one of the tests sets to a source of its own, so it is cleared
    // after every test.
    void TearDown() override { YouthCandidateHook = nullptr; }

    PlayerDatabase& Players() { return people_.World().Players(); }
    std::int32_t LoadImage(const std::vector<PlayerFileRecord>& records) {
        return Players().LoadFileImage(BuildWorldFile(records));
    }
    std::string Slot() const { return slot_.Path(); }
    std::int32_t Save() { return slot_.Save(image_); }
    std::int32_t Load() { return slot_.Load(image_); }
    std::uint64_t RecordOffset(const char* chunk) const {
        return test::SaveSlot::RecordOffset(image_, chunk);
    }
    void PatchSave(std::uint64_t offset, const Bytes& bytes) { slot_.Patch(offset, bytes); }

    test::PeopleWorld people_;
    ClubServices services_;
    test::TempDir dir_;
    SaveImage image_;
    // Takes the path of dir_, so it has to stay declared below it: members are initialised in the
    // order of their declaration.
    test::SaveSlot slot_{dir_.path()};
};

TEST_F(PlayerDatabaseTest, TableIsCreatedWithItsSlotsAndAPlayerSizedPool) {
    PlayerDatabase& players = Players();
    EXPECT_STREQ(players.Name(), "Players");
    // Slot 0 is never used, hence one slot more than the capacity. Of the 15226 usable ones, 14226
    // are for database players and 1000 for generated ones.
    EXPECT_EQ(players.SlotCount(), PlayerDatabase::kCapacity + 1);
    EXPECT_EQ(players.DatabaseSlots(), 14226);
    EXPECT_EQ(players.GeneratedSlots(), 1000);
    ASSERT_NE(players.Pool(), nullptr);
    EXPECT_EQ(players.Pool()->GivenElementSize(), sizeof(Player));
    // One element per slot, and the pool's spare.
    EXPECT_EQ(players.Pool()->ElementCount(), static_cast<std::uint32_t>(PlayerDatabase::kCapacity) + 1);

    // Players are built in the pool, and emptying a slot gives the element back.
    ASSERT_EQ(players.AddAt(5), 5);
    // Three refusals: a slot already taken, index 0, and an index one past the last slot. None of
    // them may take an element from the pool, as the count of two used blocks below confirms.
    EXPECT_EQ(players.AddAt(5), kNoIndex);
    EXPECT_EQ(players.AddAt(0), kNoIndex);
    EXPECT_EQ(players.AddAt(PlayerDatabase::kCapacity + 1), kNoIndex);
    EXPECT_EQ(players.AddAtFirstFree(), 1);
    EXPECT_TRUE(players.Pool()->Contains(players.GetItem(5)));
    EXPECT_EQ(players.Pool()->CountUsedBlocks(), 2);
    EXPECT_EQ(players.DeleteGeneratedPlayer(ObjectRef(5, 3)), 1);
    // Deleting the same player twice reports 0 the second time, and so does a reference of type
    // 15, even though its index 1 is occupied. Player 1 therefore stays.
    EXPECT_EQ(players.DeleteGeneratedPlayer(ObjectRef(5, 3)), 0);
    EXPECT_EQ(players.DeleteGeneratedPlayer(ObjectRef(1, 15)), 0);
    EXPECT_EQ(players.UsedCount(), 1);
    EXPECT_EQ(players.Pool()->CountUsedBlocks(), 1);
    players.Clear();
    EXPECT_EQ(players.Pool(), nullptr);
    EXPECT_FALSE(players.IsCreated());
}

TEST_F(PlayerDatabaseTest, FileRecordsAreSkippedOrPlacedAsTheirFieldsSay) {
    std::vector<PlayerFileRecord> records;
    records.push_back(Record(3, kClubA, 1));
    records.push_back(Record(0, kClubA));               // index 0: skipped
    records.push_back(Record(3, kClubB, 2));            // slot taken: skipped, the first stays
    records.push_back(Record(4, kMissingClub));         // no such club: skipped
    PlayerFileRecord listed = Record(6, kMissingClub);  // flag L without F: loaded, listed, no club
    listed.birthWord = PlayerFileRecord::LoadFlagLBits::Set(listed.birthWord, 1);
    records.push_back(listed);
    PlayerFileRecord settled = Record(8, 0);  // flags L and F: loaded, settling in
    settled.birthWord = PlayerFileRecord::LoadFlagLBits::Set(settled.birthWord, 1);
    settled.word20 = PlayerFileRecord::FlagFBits::Set(settled.word20, 1);
    records.push_back(settled);
    // Odd fields: a base of 12, a loan, attributes 0 and 3, position 9, not selectable.
    PlayerFileRecord odd = Record(10, kClubB);
    odd.word20 = PlayerFileRecord::BaseAbilityBits::Set(odd.word20, 12);
    odd.clubWord = PlayerFileRecord::LoanClubIndexBits::Set(odd.clubWord, kClubA);
    // The loan end shares its word with the not-selectable flag, so the flag is set on top of an
    // arbitrary date.
    odd.loanEndWord = PlayerFileRecord::NotSelectableBits::Set(12345, 1);
    odd.SetAttribute(8, 0);
    odd.SetAttribute(9, 3);
    odd.word24 = PlayerFileRecord::PositionCodeBits::Set(odd.word24, 9);
    records.push_back(odd);
    PlayerFileRecord keeper = Record(11, kClubA);
    keeper.word24 = PlayerFileRecord::PositionCodeBits::Set(keeper.word24, 0);  // unknown code
    records.push_back(keeper);

    ASSERT_EQ(LoadImage(records), 0);
    PlayerDatabase& players = Players();
    // The records with indexes 3, 6, 8, 10 and 11 survive. A skipped record does not stop the
    // load, so the result is still 0.
    EXPECT_EQ(players.UsedCount(), 5);
    EXPECT_EQ(players.GetItem(4), nullptr);

    const Player& first = *players.GetItem(3);
    EXPECT_EQ(first.GetFirstNameId(), 1);
    EXPECT_TRUE(first.GetRef() == ObjectRef(3, 3));
    EXPECT_EQ(first.IsActive(), 1);
    EXPECT_TRUE(first.GetClubRef() == ObjectRef(kClubA, 15));
    EXPECT_TRUE(first.GetCountryRef() == ObjectRef(kCountryIndex, ObjectType::kCountry));
    EXPECT_EQ(first.GetSquadNumber(), 4);
    EXPECT_EQ(first.GetPosition().Code(), 11);
    EXPECT_EQ(first.GetBaseAbility(), 60);
    EXPECT_GT(first.GetContractEnd(), people_.World().Clock().GetMinutes());
    EXPECT_EQ(first.GetTransferStatus(), kStatusNormal);
    char name[32];
    refs::GetName(ObjectRef(3, 3), name, sizeof(name));
    // The name is the initial of first name 1 and the whole of surname 2. It is found through the
    // reference, which shows that the loaded player can be reached from the world.
    EXPECT_STREQ(name, "T Ormsgrave");
    EXPECT_EQ(refs::GetCountry(ObjectRef(3, 3)), people_.World().Countries().GetItem(kCountryIndex));

    const Player& free = *players.GetItem(6);
    // The missing club is replaced by index 0 with the club type kept, which is how a player
    // without a club is stored.
    EXPECT_TRUE(free.StoredClubRef() == ObjectRef(0, 15));
    EXPECT_TRUE(free.IsFreeAgent());
    EXPECT_EQ(free.GetTransferStatus(), kStatusListedByClub);

    const Player& settling = *players.GetItem(8);
    EXPECT_EQ(settling.GetDatabaseFlagF(), 1);
    EXPECT_EQ(settling.GetSettlingMonths(), 9);
    EXPECT_EQ(settling.GetContractEnd(), 0u);  // no club in the record: no contract
    EXPECT_NE(settling.GetTransferStatus(), kStatusListedByClub);

    const Player& p = *players.GetItem(10);
    // Out-of-range fields are corrected rather than refused: the base of 12 is raised to 30 and
    // position 9 becomes 2. The loan club in the record is not taken over, so he belongs to club B
    // alone.
    EXPECT_EQ(p.GetBaseAbility(), 30);
    EXPECT_EQ(p.GetLoanClub(), 0);
    EXPECT_TRUE(p.GetClubRef() == ObjectRef(kClubB, 15));
    EXPECT_EQ(p.GetNotSelectable(), 1);
    EXPECT_EQ(p.GetPosition().Code(), 2);
    for (std::int32_t a = 7; a <= 26; ++a) {
        // Covers the attributes stored as 0 and 3 along with the ordinary ones: whatever the
        // record says, the effective value does not fall below 10. The one given as 3 also has to
        // stay low, at 19 or less.
        EXPECT_GE(EffectiveAttribute(p, p.GetStoredAttribute(a), a), 10) << a;
    }
    EXPECT_LE(EffectiveAttribute(p, p.GetStoredAttribute(9), 9), 19);
    EXPECT_EQ(players.GetItem(11)->GetPosition().Code(), kGoalkeeperCode);

    // Each player at an existing club went onto its roster.
    EXPECT_EQ(services_.rosters[kClubA], (std::vector<std::uint16_t>{3, 11}));
    EXPECT_EQ(services_.rosters[kClubB], (std::vector<std::uint16_t>{10}));
}

TEST_F(PlayerDatabaseTest, DamagedOrMissingFilesFailWithTheirCodes) {
    const Bytes good = BuildWorldFile(std::vector<PlayerFileRecord>{Record(1, kClubA), Record(2, kClubA)});
    Bytes truncated = good;
    truncated.resize(truncated.size() - 5);
    Bytes countPastFile = good;
    // The count of records sits at byte 8 of the header. The file holds two, so a count of 3 asks
    // for more than there is.
    SetU32(countPastFile, 8, 3);
    Bytes hugeCount = good;
    SetU32(hugeCount, 8, 0xFFFFFFFFu);
    // The placed column tells how far a load got. The file's size is checked against its count
    // before any record is read, so a truncated file places nobody, although its first record is
    // whole. A bad index is found while reading: record 1 stays, 16000 lies beyond the 15226
    // slots, and record 2 is never reached.
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t result;
        std::int32_t placed;
    } cases[] = {
        {"truncated_record", truncated, 4, 0},
        {"count_past_file", countPastFile, 4, 0},
        {"count_wraps", hugeCount, 4, 0},
        {"shorter_than_header", Bytes(10, 0), 4, 0},
        {"index_beyond_table",
         BuildWorldFile(
             std::vector<PlayerFileRecord>{Record(1, kClubA), Record(16000, kClubA), Record(2, kClubA)}),
         4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for each case, so the used count shows what this load placed and
        // nothing left from the case before.
        Players().DeleteAll();
        EXPECT_EQ(Players().LoadFileImage(c.file), c.result);
        EXPECT_EQ(Players().UsedCount(), c.placed);
    }

    // Through the file system: the folder's file, and a missing one.
    const Bytes file = BuildWorldFile(std::vector<PlayerFileRecord>{Record(1, kClubA)});
    dir_.write("LEAGUE/PLAYERS.BIN", AsText(file));
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(dir_.path().string());
    // Paths already resolved belong to the old base folder, so the cache is dropped whenever the
    // base changes, here and again after it is restored.
    platform::InvalidatePathCache();
    Players().DeleteAll();
    // The folder is asked for in lower case while it was written as LEAGUE: the lookup must not
    // depend on case, even on a file system that does.
    EXPECT_EQ(Players().LoadFile("league", nullptr), 0);
    EXPECT_EQ(Players().UsedCount(), 1);
    EXPECT_EQ(Players().LoadFile("NOWHERE", nullptr), PlayerDatabase::kMissingFile);
    EXPECT_EQ(Players().LoadFile(nullptr, nullptr), PlayerDatabase::kMissingFile);
    platform::SetBaseFolder(saved);
    platform::InvalidatePathCache();
}

TEST_F(PlayerDatabaseTest, GetPlayerAnswersTableSlotsAndOnlyFiveYouthCandidates) {
    ASSERT_EQ(Players().AddAt(1), 1);
    ASSERT_EQ(Players().AddAt(PlayerDatabase::kCapacity), PlayerDatabase::kCapacity);
    // Static because the source lambda below becomes a plain function pointer and so cannot
    // capture anything; a static array can be used without a capture.
    static Player candidates[PlayerDatabase::kYouthCandidates];
    Player* first = Players().GetItem(1);
    Player* last = Players().GetItem(PlayerDatabase::kCapacity);
    struct Case {
        std::uint32_t index;
        bool withUser;
        Player* expected;
    } cases[] = {
        {0, true, nullptr},
        {1, false, first},
        {2, true, nullptr},
        {PlayerDatabase::kCapacity, false, last},
        {PlayerDatabase::kCapacity + 1, true, nullptr},
        {49999, true, nullptr},
        {50000, false, nullptr},  // no current user
        {50000, true, &candidates[0]},
        {50004, true, &candidates[4]},
        {50005, true, nullptr},
        {60000, true, nullptr},
        {0xFFFFFFFFu, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        YouthCandidateSource source = [](std::int32_t i) { return &candidates[i]; };
        // Without a hook there is no user whose candidates could be returned, so 50000 gives null.
        // With one, 50000 to 50004 map to candidates 0 to 4, and the indexes on either side must
        // give null without calling the source.
        YouthCandidateHook = c.withUser ? source : nullptr;
        EXPECT_EQ(Players().GetPlayer(c.index), c.expected);
    }
    // Reference resolution goes through the table alone.
    EXPECT_EQ(refs::ToPlayer(ObjectRef(1, 3)), first);
    EXPECT_EQ(refs::ToPlayer(ObjectRef(1, 15)), nullptr);
    // The checked lookup refuses a reference whose type is not a player, while the unchecked one
    // goes by the index alone and finds player 1.
    EXPECT_EQ(refs::ToPlayerUnchecked(ObjectRef(1, 15)), first);
    EXPECT_EQ(refs::ToPerson(ObjectRef(1, 3)), first);
    EXPECT_EQ(GetPlayerServices().FindPlayer(ObjectRef(1, 3)), first);
}

TEST_F(PlayerDatabaseTest, RandomDrawsEndOnAnEmptyOrNearlyEmptyTable) {
    EXPECT_EQ(Players().GetRandomItem(), nullptr);
    ASSERT_EQ(Players().AddAt(777), 777);
    MinStdRandom generator(1);
    // One player among 15,227 slots: found by the draws or the bounded scan.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Players().GetRandomItem(&generator), Players().GetItem(777));
}

TEST_F(PlayerDatabaseTest, GeneratedPlayersAreCountedAndDeletedApart) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA), Record(3, kClubA)}), 0);
    for (std::int32_t index : {2, 3}) Players().GetItem(index)->SetGenerated(1);
    // The two buckets get different values, because the clearing must empty bucket 1 and leave
    // bucket 0 as it is.
    Players().GetItem(1)->Stats().Bucket(1).words[0] = 5;
    Players().GetItem(1)->Stats().Bucket(0).words[0] = 6;
    EXPECT_EQ(Players().ClearAllStatistics(), 1);
    EXPECT_EQ(Players().GetItem(1)->Stats().Bucket(1).words[0], 0u);
    EXPECT_EQ(Players().GetItem(1)->Stats().Bucket(0).words[0], 6u);

    // The 1 is not the number deleted: both generated players go and the result is still 1.
    EXPECT_EQ(Players().DeleteAllGenerated(), 1);
    EXPECT_EQ(Players().UsedCount(), 1);
    EXPECT_NE(Players().GetItem(1), nullptr);
    EXPECT_EQ(Players().GetItem(2), nullptr);
    EXPECT_EQ(Players().GeneratedCount(), 0);
}

// Gives every saved field of the player a value of its own.
void FillEveryField(Player& p, std::uint32_t salt) {
    p.SetKnownAsNameId(static_cast<std::uint16_t>(300 + salt));
    p.SetLoanSquadNumber(31);
    p.SetSpareRef(ObjectRef(static_cast<std::uint16_t>(1000 + salt), 22));
    for (int i = 0; i < 6; ++i) p.SetAttributeWord(i, 0x0ABCDEF0u + salt * 7 + static_cast<std::uint32_t>(i));
    p.SetLastInjuryWord(0x00000011u);
    p.GetInjury().kind = 12;
    p.GetInjury().start = 123456 + salt;
    p.GetInjury().duration = 20160;
    p.GetInjury().flag = 1;
    for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
        for (int w = 0; w < StatsBucket::kWordCount; ++w) {
            // The value depends on the bucket, the word and the salt, so words stored in the wrong
            // place or swapped between two players would change the bytes compared later.
            p.Stats().Bucket(b).words[w] =
                0x01020304u * static_cast<std::uint32_t>(b + 1) + salt + static_cast<std::uint32_t>(w);
        }
    }
    // The loan moves the player to another roster on loading: his own club is A, but he has to
    // turn up at B.
    p.SetLoanClub(kClubB);
    p.StoreTransferStatus(kStatusListedPlayingTime | kStatusUnsettledAboveClub);
    for (int i = 0; i < 4; ++i)
        p.MatchCounters().SetWord(i, 0x11223344u + salt + static_cast<std::uint32_t>(i));
    p.SetLoanMarker(2);
    p.SetContractEnd(110000000u + salt);
    p.SetContractTalkDate(109000000u + salt);
    p.SetRelativeRating(-7);
    p.SetRecentMatchCount(13);
    p.SetRecentMatchBits(0x1ABCu);
    p.SetFixedAskingPrice(2500000);
    p.SetDomesticRatingsWord(0xDEADBEEFu + salt);
    p.SetWeeklyRatingsWord(0xCAFEF00Du);
    p.SetSpareCounter(777);
    p.SetSeasonWord(0xB2A5C3D7u);
    p.SetFormWord(0xFFFFFFFFu - salt);
    p.SetValueWord(0x8BFFFFFFu);         // a cached value of 262,143 among the rest
    p.SetStateWord(0x000EFFF0u + salt);  // every state bit but the generated flag
    p.SetAbility(77);
    p.SetBits9to11(5);
    p.SetFlagBit1(1);
}

TEST_F(PlayerDatabaseTest, ChunksRoundTripEveryFieldAndTheChecksum) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA), Record(5, kClubB), Record(9, kClubA)}), 0);
    FillEveryField(*Players().GetItem(2), 1);
    FillEveryField(*Players().GetItem(9), 2);
    Players().GetItem(5)->SetGenerated(1);

    std::map<std::int32_t, Bytes> before;
    Players().ForEach([&](Player& p) {
        // Keyed by index, so that the comparison also notices a player who is missing or one too
        // many.
        before[p.GetRef().index] = RecordBytes(p);
        return 0;
    });
    const std::uint32_t checksum = Players().Checksum();
    // Read before the save because nothing in this test sets the seed byte, so the expected value
    // has to come from the player himself.
    const std::uint32_t seed = Players().GetItem(2)->GetSeedByte();
    ASSERT_EQ(Save(), 0);

    // The world moves on before the load.
    Players().DeleteAll();
    // Player 3 is not in the save. He has to be gone after the load, which shows that loading
    // replaces the table and does not add to it.
    ASSERT_EQ(LoadImage({Record(3, kClubA)}), 0);
    services_.rosters.clear();

    ASSERT_EQ(Load(), 0);  // the CHECKSUM chunk agrees
    std::map<std::int32_t, Bytes> after;
    Players().ForEach([&](Player& p) {
        after[p.GetRef().index] = RecordBytes(p);
        return 0;
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(Players().Checksum(), checksum);
    EXPECT_EQ(Players().GetItem(2)->GetCachedValue(), 262143);
    EXPECT_EQ(Players().GetItem(2)->GetSeedByte(), static_cast<std::int32_t>(seed));
    EXPECT_EQ(Players().GetItem(3), nullptr);
    EXPECT_EQ(Players().GeneratedCount(), 1);
    // The pool holds the database players and a thousand more (and its spare).
    EXPECT_EQ(Players().Pool()->ElementCount(), 3u + 1000u + 1u);
    // The loaded players are back on the rosters; a player on loan at his loan club.
    EXPECT_EQ(services_.rosters[kClubB], (std::vector<std::uint16_t>{2, 5, 9}));
    EXPECT_EQ(services_.rosters[kClubA], (std::vector<std::uint16_t>{1}));
    // The loan changes the roster he is on, not the club stored as his own, which is still A.
    EXPECT_TRUE(Players().GetItem(2)->StoredClubRef() == ObjectRef(kClubA, 15));
    // The load also recounts the players of each country. All four records name country 34.
    EXPECT_EQ(people_.World().Countries().GetItem(kCountryIndex)->playerCount, 4);

    // The stored layout: counts, then each record's fields at their fixed
    // offsets.
    ASSERT_EQ(Save(), 0);
    const Bytes stream = test::ReadSaveFile(Slot()).Stream();
    // Generated and database players are counted in separate chunks, one and three here, while the
    // PLAYER chunk holds the records of both.
    EXPECT_EQ(test::GetU32(stream, RecordOffset("BOT_AM")), 1u);
    EXPECT_EQ(test::GetU32(stream, RecordOffset("PL_AM")), 3u);
    const std::size_t second = RecordOffset("PLAYER") + PlayerSaveRecord::kSize;  // player 2
    EXPECT_EQ(stream[second + 0], 2);                                             // own index
    EXPECT_EQ(stream[second + 28] | stream[second + 29] << 8, 301);               // known-as name
    EXPECT_EQ(stream[second + 31], 31);                                           // loan squad number
    EXPECT_EQ(stream[second + 156], kClubB);                                      // loan club
    EXPECT_EQ(test::GetU32(stream, second + 200), 2500000u);                      // asking price
    EXPECT_EQ(stream[second + 221], seed);                                        // seed byte
    // The cached value takes the low 18 bits of its word, so the mask is 0x3FFFF and the largest
    // value is 262143. The bits above it belong to other fields and are not zero.
    EXPECT_EQ(test::GetU32(stream, second + 228) & 0x3FFFFu, 262143u);            // cached value
    EXPECT_EQ(test::GetU32(stream, second + 236), 777u);                          // marker
}

// Loading the players takes the same draws from the game's random stream as
// it always did (one as each old player goes, two as each loaded one is made),
// so every chunk read after them finds the stream where it was. The state is
// read after the players' chunks alone, before any later chunk could set it.
TEST_F(PlayerDatabaseTest, LoadingPlayersDrawsTheRandomStreamAsBefore) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA), Record(5, kClubB), Record(9, kClubA)}), 0);
    Players().GetItem(5)->SetGenerated(1);
    // An image of its own with just the players' chunks, so that nothing loaded afterwards can
    // move the random state before it is read.
    SaveImage players;
    ASSERT_EQ(players.Register(&LoadPlayerChunks, &SavePlayerChunks), 1);
    ASSERT_EQ(slot_.Save(players), 0);
    Players().DeleteAll();
    ASSERT_EQ(LoadImage({Record(3, kClubA), Record(4, kClubB)}), 0);

    // Set after the table has been refilled, because making and dropping players draws from this
    // stream too.
    SetGlobalRandomState(1000);
    ASSERT_EQ(slot_.Load(players), 0);
    EXPECT_EQ(Players().UsedCount(), 4);
    // Ten steps from 1000: one for each of the two old players dropped, then two for each of the
    // four loaded.
    EXPECT_EQ(GlobalRandomState(), 1487982702u);
}

// A load that stops at a record whose player is already in the table keeps
// the players made before it and gives back every pool element it took for
// the ones after; the random stream has taken two draws for each player made
// (after one for each old player dropped), as it always did.
TEST_F(PlayerDatabaseTest, ALoadStoppedAtADuplicatePlayerGivesBackTheElementsItTook) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA), Record(5, kClubB), Record(9, kClubA)}), 0);
    ASSERT_EQ(Save(), 0);
    const std::uint64_t third = RecordOffset("PLAYER") + 2 * PlayerSaveRecord::kSize;
    // The first two bytes of a record are its index, low byte first. The records are stored as 1,
    // 2, 5 and 9, so this turns player 5 into a second player 2.
    PatchSave(third, Bytes{2, 0});  // the third record names player 2 again
    Players().DeleteAll();
    ASSERT_EQ(LoadImage({Record(3, kClubA), Record(4, kClubB), Record(6, kClubB)}), 0);

    SetGlobalRandomState(1000);
    EXPECT_EQ(Load(), kTableFailed);
    EXPECT_EQ(Players().UsedCount(), 2);
    EXPECT_NE(Players().GetItem(2), nullptr);
    EXPECT_EQ(Players().GetItem(5), nullptr);
    // Two blocks for players 1 and 2. A higher number would mean that elements taken for the
    // records after the stop were not returned.
    EXPECT_EQ(Players().Pool()->CountUsedBlocks(), 2);
    EXPECT_EQ(Players().Pool()->Check(), 0);
    MinStdRandom oracle(1000);
    // Seven draws: three for the old players 3, 4 and 6, and two each for players 1 and 2. Records
    // from the duplicate onwards must not have drawn anything.
    for (int draw = 0; draw < 3 + 2 * 2; ++draw) oracle.Next();
    EXPECT_EQ(GlobalRandomState(), oracle.State());
}

TEST_F(PlayerDatabaseTest, DamagedCountsAreRefusedBeforeAnythingChanges) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA)}), 0);
    ASSERT_EQ(Save(), 0);
    const std::uint64_t generated = RecordOffset("BOT_AM");
    const std::uint64_t others = RecordOffset("PL_AM");
    const std::uint64_t records = RecordOffset("PLAYER");
    // Kept in memory so that each case starts from the good file and carries a single damaged
    // value.
    const Bytes file = test::ReadFileBytes(Slot());

    // The save has two database players and no generated ones. A generated count of 15226 would
    // fit by itself, but with those two it passes the capacity; a count of 1 is a fair number that
    // no longer matches the records present. The untouched column separates counts, which are
    // refused while the old players are still there, from a bad index, which is met only after the
    // table has begun to change.
    struct Case {
        const char* name;
        std::uint64_t at;
        std::uint32_t value;
        std::int32_t result;
        bool untouched;
    } cases[] = {
        {"database_count_beyond_capacity", others, 16000, 4, true},
        {"database_count_huge", others, 0x7FFFFFFFu, 4, true},
        {"database_count_negative", others, 0xFFFFFFFFu, 9, true},
        {"generated_count_negative", generated, 0x80000000u, 4, true},
        {"counts_past_capacity_together", generated, 15226, 4, true},
        {"record_count_mismatch", generated, 1, 4, true},
        {"record_index_beyond_table", records, 16000, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(Slot(), file);
        Bytes value(4);
        SetU32(value, 0, c.value);
        // An index takes two bytes, so the patch is cut to that size; four would also overwrite
        // the field behind it.
        if (c.at == records) value.resize(2);
        PatchSave(c.at, value);
        Players().DeleteAll();
        // Player 4 is not in the save, so finding him alone in the table afterwards proves that
        // the refused load did not touch it.
        ASSERT_EQ(LoadImage({Record(4, kClubA)}), 0);
        EXPECT_EQ(Load(), c.result);
        if (c.untouched) {
            EXPECT_EQ(Players().UsedCount(), 1);
            EXPECT_NE(Players().GetItem(4), nullptr);
        }
    }

    // A world without players saves and loads.
    Players().DeleteAll();
    ASSERT_EQ(Save(), 0);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(Players().UsedCount(), 0);
}

TEST_F(PlayerDatabaseTest, AChangedPlayerRecordFailsTheLoadChecksum) {
    ASSERT_EQ(LoadImage({Record(1, kClubA), Record(2, kClubA)}), 0);
    ASSERT_EQ(Save(), 0);
    // 99 in place of 4 is still a readable record, so nothing but the checksum can notice the
    // change.
    PatchSave(RecordOffset("PLAYER") + 30, Bytes{99});  // player 1's squad number
    std::vector<std::string> lines;
    // The hook is a plain function pointer and its lambda cannot capture the local vector, so a
    // static pointer leads to it.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    DebugOutputHook = [](const char* line) { sink->emplace_back(line); };
    EXPECT_EQ(Load(), kBadLoadChecksum);
    // Put back before the vector goes out of scope, since the lambda would otherwise write through
    // a pointer to a dead object.
    DebugOutputHook = &NoOutput;
    EXPECT_EQ(lines, std::vector<std::string>{"Bad Load Checksum - Players"});
}

TEST(SamplePlayers, SquadsFollowTheOptionsAndTheSeed) {
    Base().Start();
    using sampledata::SampleClub;
    using sampledata::SamplePlayerOptions;
    const std::vector<SampleClub> clubs{{3, 29}, {8, 34}};
    const std::vector<std::uint8_t> countries{29, 34, 45};
    const std::vector<sampledata::SampleName> names{{1, "Alba"}, {2, "Brin"}, {3, "Cora"}};
    std::vector<PlayerFileRecord> players;
    std::string error;

    SamplePlayerOptions smallest;
    smallest.playersPerClub = SamplePlayerOptions::kMinPerClub;
    ASSERT_TRUE(sampledata::BuildSamplePlayers(clubs, countries, names, names, smallest, players, error))
        << error;
    // Two clubs at the smallest squad size of five.
    ASSERT_EQ(players.size(), 10u);
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < 5; ++i) codes.push_back(players[i].PositionCode());
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{5, 5, 8, 11, 15}));  // two keepers, one of each group
    // Player indexes start at 1 and run on through the clubs, so the tenth player has index 10 and
    // belongs to the second club.
    EXPECT_EQ(players[9].Index(), 10u);
    EXPECT_EQ(players[9].ClubIndex(), 8u);

    // The same seed gives the same file.
    std::vector<PlayerFileRecord> again;
    ASSERT_TRUE(sampledata::BuildSamplePlayers(clubs, countries, names, names, smallest, again, error));
    EXPECT_EQ(BuildWorldFile(again), BuildWorldFile(players));

    // The first two cases lie one step outside the allowed squad sizes. In the third the size is
    // allowed, but 29 clubs of it need more than the table's slots for database players.
    struct Case {
        const char* name;
        std::int32_t perClub;
        std::size_t clubCount;
    } refused[] = {
        {"below_the_smallest_squad", SamplePlayerOptions::kMinPerClub - 1, 2},
        {"above_the_largest_squad", SamplePlayerOptions::kMaxPerClub + 1, 2},
        {"past_the_database_slots", SamplePlayerOptions::kMaxPerClub, 29},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        SamplePlayerOptions options;
        options.playersPerClub = c.perClub;
        std::vector<SampleClub> many(c.clubCount, SampleClub{1, 29});
        error.clear();
        // The vector still holds the ten players built above and is passed in on purpose: a
        // refusal must explain itself in the error text and leave the output alone.
        EXPECT_FALSE(sampledata::BuildSamplePlayers(many, countries, names, names, options, players, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(players.size(), 10u) << "the output stays as it was";
    }
}

// Two hundred generated squads on the default seed: the clubs' strengths
// bunch as a league's do, with a few well above and below; first choices
// outrank the bench; keepers keep and outfield players do not.
TEST(SamplePlayers, SquadsLookLikeALeaguesSquads) {
    Base().Start();
    // Birth years are worked out from minutes further down, which needs the calendar. It belongs
    // to the process, so it is built only if no earlier test has done so.
    if (!IsCalendarReady()) BuildCalendar(1800, 600);
    std::vector<sampledata::SampleClub> clubs;
    for (std::uint16_t i = 1; i <= 200; ++i) clubs.push_back({i, 29});
    const std::vector<std::uint8_t> countries{29};
    const std::vector<sampledata::SampleName> names{{1, "Alba"}, {2, "Brin"}, {3, "Cora"}};
    std::vector<PlayerFileRecord> players;
    std::string error;
    ASSERT_TRUE(sampledata::BuildSamplePlayers(clubs, countries, names, names, {}, players, error)) << error;
    std::vector<std::int32_t> sum(201, 0), count(201, 0);
    std::int32_t keeperKeeping = 0, keepers = 0, outfieldKeeping = 0, outfield = 0;
    std::int32_t ages[40] = {};
    for (const PlayerFileRecord& r : players) {
        sum[r.ClubIndex()] += static_cast<std::int32_t>(r.BaseAbility());
        ++count[r.ClubIndex()];
        // Judges keeping by the mean of attributes 7, 15, 19 and 20, the same four for both
        // groups, so that the two averages can be compared.
        const std::int32_t keeping =
            (r.Attribute(7) + r.Attribute(15) + r.Attribute(19) + r.Attribute(20)) / 4;
        if (r.PositionCode() == kGoalkeeperCode) {
            keeperKeeping += keeping;
            ++keepers;
        } else {
            outfieldKeeping += keeping;
            ++outfield;
        }
        PackedDate born;
        born.SetFromMinutes(PlayerFileRecord::BirthDateBits::Get(r.birthWord));
        // Counts players by the year of birth set against 2006, without regard to the month.
        ++ages[2006 - born.Year()];
    }
    std::int32_t close = 0, far = 0;
    for (std::size_t club = 1; club <= 200; ++club) {
        // Integer division cuts the mean down, so a squad averaging 63.9 still counts as 63 and
        // falls inside the close band.
        const std::int32_t mean = sum[club] / count[club];
        if (mean >= 55 && mean <= 63) ++close;
        if (mean <= 50 || mean >= 68) ++far;
    }
    // These are exact figures for the default seed, not tolerances: 111 of the 200 clubs lie
    // within 55 to 63 and 24 lie at 50 or below or at 68 or above. A change to how the samples
    // draw their numbers will move them.
    EXPECT_EQ(close, 111);
    EXPECT_EQ(far, 24);
    EXPECT_EQ(keeperKeeping / keepers, 66);
    EXPECT_EQ(outfieldKeeping / outfield, 23);
    // Most players are 22 to 30.
    std::int32_t prime = 0;
    for (std::int32_t age = 22; age <= 30; ++age) prime += ages[age];
    EXPECT_EQ(prime * 100 / static_cast<std::int32_t>(players.size()), 69);
}

// The generated sample world's players, loaded the way the competition
// definitions load a data folder after a new game.
TEST(SamplePlayers, LoadThroughANewGameWithFullSquads) {
    const std::string folder = varnok::test::SampleDataFolder();
    ASSERT_TRUE(platform::FolderExists(folder)) << "no sample data folder: " << folder;
    Base().Start();
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(folder);
    platform::InvalidatePathCache();

    std::set<std::uint16_t> clubs;
    for (std::uint16_t i = 1; i <= 1062; ++i) clubs.insert(i);
    // Declared before the world, so it is destroyed after it and the services stay installed for
    // as long as the world exists.
    ClubServices services(clubs);
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_TRUE(world.Players().IsCreated());
    ASSERT_EQ(varnok::test::LoadSampleLeagues(world), 0);

    std::map<std::uint16_t, std::vector<const Player*>> squads;
    std::set<std::uint16_t> nationalities;
    world.Players().ForEachConst([&](const Player& p) {
        // Grouped by the stored club, so a player without one would be filed under club 0, which
        // the first check below requires to be absent.
        squads[p.StoredClubRef().index].push_back(&p);
        nationalities.insert(p.GetCountryRef().index);
    });
    EXPECT_EQ(squads.count(0), 0u) << "every player has a club";
    EXPECT_EQ(squads.size(), 68u);
    for (const auto& [club, squad] : squads) {
        SCOPED_TRACE(club);
        EXPECT_GE(squad.size(), 22u);
        EXPECT_LE(squad.size(), 25u);
        std::map<std::int32_t, int> groups;
        // Counts by position group rather than position code, since the squad rules ask for two or
        // three goalkeepers and at least three players in each other group.
        for (const Player* p : squad) ++groups[p->GetPosition().Group()];
        EXPECT_GE(groups[kGroupGoalkeeper], 2);
        EXPECT_LE(groups[kGroupGoalkeeper], 3);
        for (std::int32_t g : {kGroupDefender, kGroupMidfielder, kGroupAttacker})
            EXPECT_GE(groups[g], 3) << g;
    }
    // Every nationality is a country of the world, and every country has players.
    world.Countries().ForEach([&](Country& c) {
        EXPECT_EQ(nationalities.count(c.ref.index), 1u) << c.ref.index;
        return 0;
    });
    // With each country already found among the nationalities, equal sizes show that no player has
    // a nationality from outside the world.
    EXPECT_EQ(nationalities.size(), static_cast<std::size_t>(world.Countries().UsedCount()));

    // The base folder and the path cache are shared by the process, so both are put back for the
    // tests that follow.
    platform::SetBaseFolder(saved);
    platform::InvalidatePathCache();
}

}  // namespace
