// The computer managers' database and records, stadium levels, and the
// countries' lists and flags.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/object_types.h"
#include "base/random.h"
#include "people/manager.h"
#include "tests/world/small_world.h"
#include "world/country.h"
#include "world/manager_table.h"
#include "world/stadium.h"
#include "world/world_data_file.h"

using namespace varnok;
using varnok::test::SmallWorld;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds one file record. Index, tactic and ability vary by test, while birth date, name ids 11
// and 12 and country 29 stay fixed, and ARecordMakesAnActiveComputerManager expects exactly those
// values back, so a change here must be made there too.
ManagerFileRecord ManagerRecord(std::uint16_t index, std::uint8_t tactic, std::uint8_t ability) {
    ManagerFileRecord record;
    record.birthDate = 60000000;
    record.tactic = tactic;
    record.firstNameId = 11;
    record.index = index;
    record.surnameId = 12;
    record.country = 29;
    record.ability = ability;
    return record;
}

TEST(ManagersFile, RecordLayout) {
    // Each value is chosen so that packing shows in the bytes. Tactic 21 is 0x15 and first name 11
    // shifted by 5 is 0x160, together 0x175, stored low byte first as 75 01. Index 0xABC with
    // surname 12 shifted by 12 (0xC000) gives 0xCABC, stored as BC CA.
    ManagerFileRecord record = ManagerRecord(0xABC, 21, 99);
    // The largest 31-bit value, so the fourth byte reads 0x7F with its top bit clear.
    record.birthDate = 0x7FFFFFFFu;
    ByteWriter out;
    record.Write(out);
    // Birth date in 31 bits; tactic in bits 0-4 and the first name from bit
    // 5; the index in bits 0-11 and the surname from bit 12; two unread
    // bytes; the country; the ability in 7 bits.
    EXPECT_EQ(out.take(),
              Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x75, 0x01, 0x00, 0x00, 0xBC, 0xCA, 0x00, 0x00, 0, 0, 29, 99}));
}

TEST(ManagersFile, RecordsArePlacedSkippedOrRefused) {
    struct Case {
        const char* name;
        std::vector<ManagerFileRecord> records;
        std::size_t cut;  // bytes cut off the end of the file
        // The load's return code: 0 when the file is read to its end, even if records were
        // skipped, and 4 when it is cut short.
        std::int32_t result;
        std::int32_t used;
    };
    // Index 2726 is the last slot of the 2727 and 2727 the first past it; 4095 is the highest
    // value the 12-bit index can hold. In truncated_records the first record is whole, yet the
    // count stays 0: a file cut short places no manager at all.
    const std::vector<Case> cases = {
        {"two_managers", {ManagerRecord(5, 3, 40), ManagerRecord(2726, 25, 127)}, 0, 0, 2},
        {"index_zero_skipped", {ManagerRecord(0, 3, 40), ManagerRecord(6, 3, 40)}, 0, 0, 1},
        {"taken_index_skipped",
         {ManagerRecord(6, 3, 40), ManagerRecord(6, 9, 80), ManagerRecord(7, 1, 1)},
         0,
         0,
         2},
        {"index_beyond_table_skipped", {ManagerRecord(2727, 3, 40), ManagerRecord(4095, 3, 40)}, 0, 0, 0},
        {"truncated_records", {ManagerRecord(5, 3, 40), ManagerRecord(6, 3, 40)}, 1, 4, 0},
        {"truncated_header", {}, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = BuildWorldFile(c.records);
        // One byte is enough to make a file short. With no records the cut falls in the header,
        // otherwise in the last record.
        file.resize(file.size() - c.cut);
        ManagerTable table;
        EXPECT_EQ(table.LoadFileImage(file), c.result);
        EXPECT_EQ(table.UsedCount(), c.used);
    }
    // The first record of a taken index wins.
    ManagerTable table;
    // Asserted, not just expected, because GetItem(6) is dereferenced below.
    ASSERT_EQ(
        table.LoadFileImage(BuildWorldFile(std::vector{ManagerRecord(6, 3, 40), ManagerRecord(6, 9, 80)})),
        0);
    EXPECT_EQ(table.GetItem(6)->GetAbility(), 40);
    EXPECT_STREQ(table.Name(), "PnP Managers");
    EXPECT_EQ(table.SlotCount(), 2727);
}

TEST(ManagersFile, ARecordMakesAnActiveComputerManager) {
    ManagerTable table;
    ASSERT_EQ(
        table.LoadFileImage(BuildWorldFile(std::vector{ManagerRecord(5, 0, 40), ManagerRecord(8, 17, 3)})),
        0);
    const Manager& first = *table.GetItem(5);
    EXPECT_EQ(first.GetRef(), ObjectRef(5, ObjectType::kComputerManager));
    EXPECT_EQ(first.GetBirthDate(), 60000000u);
    EXPECT_EQ(first.GetFirstNameId(), 11);
    EXPECT_EQ(first.GetSurnameId(), 12);
    EXPECT_EQ(first.GetCountryRef(), ObjectRef(29, ObjectType::kCountry));
    EXPECT_EQ(first.GetAbility(), 40);
    // The record has no field for being active, so the load itself has to set it.
    EXPECT_EQ(first.IsActive(), 1);
    EXPECT_FALSE(first.IsHuman());
    // Tactic bits 0 read as tactic 1.
    EXPECT_EQ(first.preferredTactic, ObjectRef(1, ObjectType::kTactic));
    EXPECT_EQ(table.GetItem(8)->preferredTactic, ObjectRef(17, ObjectType::kTactic));
    EXPECT_EQ(HasNoClub(first), 1);
    // Slots 1 .. capacity - 2 other than his own: one manager of ability 3.
    EXPECT_EQ(table.AbilityPercentile(first), 100);
    // The only other manager has ability 40, above his 3, so nobody ranks below him and the result
    // is 0. The line before shows the reverse case.
    EXPECT_EQ(table.AbilityPercentile(*table.GetItem(8)), 0);
}

// Each lower-case vowel moves to the next one, a to e, e to i, i to o, o to u, and u wraps round
// to a. Capitals and other letters stay, so "Ossory" becomes "Ossury".
TEST(ManagerNames, VowelsRotateAndTheStoredTextStays) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Hartsell", "Hertsill"},
        {"aeiou", "eioua"},
        {"AEIOU Ossory", "AEIOU Ossury"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A separate copy, so that the comparison after the call would notice if the rotation were
        // done in place.
        std::string stored = c.text;
        EXPECT_STREQ(RotateVowels(stored.c_str()), c.shown);
        EXPECT_EQ(stored, c.text);
    }
    // Null is accepted and gives an empty text, so the result can be used without a check.
    EXPECT_STREQ(RotateVowels(nullptr), "");
    // A text of more than 255 bytes is cut to 255.
    const std::string longText(300, 'a');
    EXPECT_EQ(std::strlen(RotateVowels(longText.c_str())), 255u);
}

TEST(ManagerAbility, BandsAndChecksum) {
    // Pairs of ability and expected band. Both sides of the steps at 15, 30, 60 and 80 are tried,
    // and 127 is the most the file's 7 bits can carry.
    const std::int32_t cases[][2] = {{0, 1},  {14, 1}, {15, 2}, {29, 2}, {30, 3}, {45, 4},
                                     {59, 4}, {60, 5}, {79, 5}, {80, 6}, {127, 6}};
    for (const auto& c : cases) {
        Manager manager;
        manager.SetAbility(c[0]);
        EXPECT_EQ(manager.GetAbilityBand(), c[1]) << c[0];
    }
    Manager manager;
    manager.SetRef(ObjectRef(10, ObjectType::kComputerManager));
    manager.SetAbility(50);
    manager.reputation = 60;
    manager.wins = 3;
    // Large on purpose: if either hundred were summed, the checksum would be 227 or 327 and not
    // 127.
    manager.awards = 100;
    manager.matchRecord[0][0] = 100;
    manager.preferredTactic = ObjectRef(4, ObjectType::kTactic);
    // Own index 10 + ability 50 + tactic 4 + reputation 60 + wins 3; awards
    // and the match record are not summed.
    EXPECT_EQ(manager.Checksum(), 127u);
}

TEST(ManagerRecords, SaveRecordLayout) {
    Manager manager;
    manager.SetRef(ObjectRef(0x0102, ObjectType::kComputerManager));
    manager.SetAbility(100);
    manager.SetActive(1);
    manager.matchRecord[0][0] = 7;
    manager.awards = 3;
    // Three different bytes show the byte order at offset 120. The value must also stay within
    // kMaxCareerCount, or reading the record back below would be refused.
    manager.draws = 0x000B0C0D;
    manager.preferredTactic = ObjectRef(9, ObjectType::kTactic);
    manager.managerFlags = 1;
    ByteWriter out;
    manager.WriteSaveRecord(out);
    const Bytes bytes = out.take();
    ASSERT_EQ(bytes.size(), 132u);
    // The manager's own reference opens the record: index 0x0102 low byte first, then the type.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), Bytes({2, 1, 4}));
    // The marker 1234, then active and the ability in bits 5-11.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 28), Bytes({0xD2, 4, 0, 0, 0x81, 0x0C, 0, 0}));
    // The match record starts at 28 and the awards at 76, which leaves room for twelve four-byte
    // counts between them.
    EXPECT_EQ(bytes[28], 7);
    EXPECT_EQ(bytes[76], 3);
    // The last twelve bytes are the draws, the preferred tactic's reference and the manager flags,
    // four bytes each.
    EXPECT_EQ(Bytes(bytes.begin() + 120, bytes.end()),
              Bytes({0x0D, 0x0C, 0x0B, 0x00, 9, 0, 22, 0, 1, 0, 0, 0}));
    Manager back;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ReadSaveRecord(in));
    EXPECT_EQ(in.remaining(), 0u);
    // The reference still has the computer manager type, so being human comes from the saved flags
    // and not from the type.
    EXPECT_TRUE(back.IsHuman());
    EXPECT_EQ(back.preferredTactic, ObjectRef(9, ObjectType::kTactic));
    EXPECT_EQ(back.Checksum(), manager.Checksum());
    // One byte less than the 132 must make the read fail.
    ByteReader shortRecord(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(Manager().ReadSaveRecord(shortRecord));
}

// A count below 0 or past a career's reach, or a reputation figure past its
// range, is refused: playing on with it would overflow. The ends of each
// range load.
TEST(ManagerRecords, FiguresOutsideTheirRangesAreRefused) {
    struct Field {
        const char* name;
        // Byte position of the four-byte figure within the save record. These offsets follow the
        // layout that WriteSaveRecord produces and must move with it.
        std::size_t offset;
        // Both ends are inclusive.
        std::int32_t low, high;
    };
    const std::int32_t count = Manager::kMaxCareerCount;
    const std::int32_t rep = Manager::kReputationLimit;
    const std::int32_t change = Manager::kReputationChangeLimit;
    const Field fields[] = {
        {"match record, all won", 28, 0, count},
        {"match record, European lost", 72, 0, count},
        {"awards", 76, 0, count},
        {"season change", 80, -change, change},
        {"last season reputation", 84, -rep, rep},
        {"month change", 88, -change, change},
        {"last month reputation", 92, -rep, rep},
        {"reputation", 100, -rep, rep},
        {"expectation", 104, -rep, rep},
        {"reputation baseline", 108, -rep, rep},
        {"wins", 112, 0, count},
        {"losses", 116, 0, count},
        {"draws", 120, 0, count},
    };
    Manager manager;
    manager.SetRef(ObjectRef(5, ObjectType::kComputerManager));
    ByteWriter out;
    manager.WriteSaveRecord(out);
    // A record that loads as it stands, so a refusal below can only come from the one figure that
    // was overwritten.
    const Bytes sound = out.take();
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        // The values are 64 bits wide so that one below the low end and one above the high end
        // cannot overflow.
        for (const std::int64_t value :
             {std::int64_t{f.low} - 1, std::int64_t{f.low}, std::int64_t{f.high}, std::int64_t{f.high} + 1}) {
            Bytes bytes = sound;
            // Writes the low 32 bits, low byte first. A negative value goes in as two's
            // complement: -1 becomes FF FF FF FF and must be read back as signed.
            for (std::size_t i = 0; i < 4; ++i)
                bytes[f.offset + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
            Manager back;
            ByteReader in(bytes.data(), bytes.size());
            EXPECT_EQ(back.ReadSaveRecord(in), value >= f.low && value <= f.high) << value;
        }
    }
}

// The two lookups differ. For 20,000 seats level 2 is nearest but holds fewer, so the smallest
// level that fits is 3. For 120,000 no level is large enough and SmallestLevelAtLeast answers 1,
// so a caller cannot take its result as proof that the seats fit.
TEST(StadiumLevels, NearestAndSmallestLevel) {
    struct Case {
        std::int32_t seats, nearest, smallest;
    } cases[] = {
        {30000, 3, 3},
        {20000, 2, 3},
        {120000, 6, 1},
        {0, 1, 1},
        {8750, 1, 1},
        // 25,812.5 lies between levels 2 and 3: 25,812 is nearer to level 2, 25,813 to level 3.
        {25812, 2, 3},
        {25813, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats);
        Stadium stadium;
        stadium.SetCapacity(c.seats);
        EXPECT_EQ(stadium.NearestModelLevel(), c.nearest);
        EXPECT_EQ(stadium.SmallestLevelAtLeast(), c.smallest);
    }
}

TEST(Countries, FlagsMainCountriesAndHomeNations) {
    // Flags are 25 by 15 in a 256 by 256 texture, ten to a row, counted from country 1. Country 11
    // is thus column 0 of row 1, and country 144 is column 3 of row 14, at 75 and 210.
    const FlagTexCoords eleven = GetFlagTexCoords(11);
    EXPECT_EQ(eleven.kind, 3);
    EXPECT_FLOAT_EQ(eleven.left, 0.0f);
    EXPECT_FLOAT_EQ(eleven.top, 15.0f / 256.0f);
    EXPECT_FLOAT_EQ(eleven.right, 25.0f / 256.0f);
    EXPECT_FLOAT_EQ(eleven.bottom, 30.0f / 256.0f);
    // Index 0 stands for no country and gets the top left corner.
    const FlagTexCoords none = GetFlagTexCoords(0);
    EXPECT_FLOAT_EQ(none.left, 0.0f);
    EXPECT_FLOAT_EQ(none.top, 0.0f);
    const FlagTexCoords last = GetFlagTexCoords(144);
    EXPECT_FLOAT_EQ(last.left, 75.0f / 256.0f);
    EXPECT_FLOAT_EQ(last.top, 210.0f / 256.0f);

    RefList main;
    // Asserted because the loop below dereferences six entries.
    ASSERT_EQ(ListMainCountries(main), 6);
    const std::uint16_t expected[] = {29, 34, 36, 45, 76, 82};
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(*main.At(i), ObjectRef(expected[i], ObjectType::kCountry));
    // Walks the whole index range, 0 included, so that an extra home nation would show as well as
    // a lacking one. Only 29 and 76 are both main countries and home nations.
    for (std::int32_t index = 0; index <= 144; ++index) {
        const bool home = index == 29 || index == 64 || index == 71 || index == 76 || index == 94;
        EXPECT_EQ(IsHomeNation(index), home) << index;
    }
    // Norvale shows the window months of Albrenn's Division One.
    EXPECT_EQ(WindowLeagueDefinition(76), 1);
    EXPECT_EQ(WindowLeagueDefinition(29), 1);
    EXPECT_EQ(WindowLeagueDefinition(82), 19);
    EXPECT_EQ(WindowLeagueDefinition(9), 0);
}

class CountryListTest : public varnok::test::WorldFolderTest {};

// Countries 9, 29, 61, 69, 73 and 94 named so that the nationality order
// differs from the index order.
TEST_F(CountryListTest, LanguageHeadsThenNationalityOrder) {
    SmallWorld small;
    // Name ids index this list, and id 0 is the empty text. Country 9 is therefore "Zed", 29
    // "Alpha", 61 "Mid", 69 "Beta", 73 "Omega" and 94 "Gamma".
    small.worldTexts = {"", "Zed", "Alpha", "Mid", "Beta", "Omega", "Gamma", "x", "x", "x", "x"};
    auto country = [](std::uint16_t name, std::uint8_t index) {
        CountryFileRecord record;
        record.nameId = name;
        record.nationalityId = name;
        record.index = index;
        return record;
    };
    small.countries = {country(1, 9),  country(2, 29), country(3, 61),
                       country(4, 69), country(5, 73), country(6, 94)};
    small.cities = {{0, 29, 8, 1}};
    small.stadiums = {};
    small.managers = {};
    small.WriteTo(dir_);
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 6, 25), 5, nullptr, nullptr, nullptr, nullptr, 0), 0);
    auto indices = [](const RefList& list) {
        std::vector<std::int32_t> out;
        for (const ObjectRef& ref : list) out.push_back(ref.index);
        return out;
    };
    struct Case {
        std::int32_t language;
        std::vector<std::int32_t> order;
    } cases[] = {
        // The head's countries that exist, in the head's order.
        {1, {29, 94, 61, 9, 69, 73}},
        // Language 6 leads with 73 and leaves 69 to the sorted rest.
        {6, {73, 29, 61, 94, 9, 69}},
        {7, {61, 29, 94, 9, 69, 73}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        RefList list;
        // Each country is listed once, whether it comes from the head or the rest. In language 1,
        // Zed (9) stands before Beta (69), which nationality order would not give, so 9 belongs to
        // the head there.
        EXPECT_EQ(world.Countries().ListForLanguage(list, c.language), 6);
        EXPECT_EQ(indices(list), c.order);
    }
    // By nationality alone: Alpha 29, Beta 69, Gamma 94, Mid 61, Omega 73, Zed 9.
    EXPECT_LT(CompareCountriesByName(29, 69), 0);
    EXPECT_GT(CompareCountriesByName(9, 73), 0);
    // Country 50 is not in this world; it still compares, and sorts ahead of Zed.
    EXPECT_LT(CompareCountriesByName(50, 9), 0);

    // Active countries; the user's main country first and not again.
    world.Countries().GetItem(9)->flags |= Country::kFlagActive;
    world.Countries().GetItem(29)->flags |= Country::kFlagActive;
    world.Countries().GetItem(94)->flags |= Country::kFlagActive;
    RefList active;
    EXPECT_EQ(world.Countries().ListActiveCountries(active), 3);
    // Active countries come in index order. By nationality they would be 29, 94, 9.
    EXPECT_EQ(indices(active), (std::vector<std::int32_t>{9, 29, 94}));
    RefList userFirst;
    EXPECT_EQ(world.Countries().ListActiveUserCountryFirst(userFirst, ObjectRef(29, ObjectType::kCountry)),
              3);
    EXPECT_EQ(indices(userFirst), (std::vector<std::int32_t>{29, 9, 94}));
    // Country 94 is not a main country: the plain order.
    RefList notMain;
    world.Countries().ListActiveUserCountryFirst(notMain, ObjectRef(94, ObjectType::kCountry));
    EXPECT_EQ(indices(notMain), (std::vector<std::int32_t>{9, 29, 94}));
}

// A table of one item among 65,535 slots still answers it: the draws are
// bounded and then the slots are scanned.
TEST(WorldTableRandomItem, SparseTableIsBounded) {
    WorldTable<Country> table;
    // The slots must be created before an item can be placed; AddAt then answers the index it
    // used.
    ASSERT_EQ(table.Create("Sparse", 65535), 0);
    ASSERT_EQ(table.AddAt(40000), 40000);
    MinStdRandom generator(1);
    // A single draw has about one chance in 65,535 of hitting slot 40000, so in practice the scan
    // finds the item.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.GetRandomItem(&generator), table.GetItem(40000));
    WorldTable<Country> empty;
    ASSERT_EQ(empty.Create("Empty", 10), 0);
    // With nothing to find, the call must end with null and not keep drawing.
    EXPECT_EQ(empty.GetRandomItem(&generator), nullptr);
}

}  // namespace
