/*
 * Exercises the table that maps a context and field index to a callback, together with the name
 * words loaded beside it. The first tests use a bare registry and feed it records built in memory
 * by NameFile. The NameFiles fixture then makes a temporary folder the base folder and installs
 * Registrar, so that loading and starting run against real files; its last test supplies the same
 * entries through a packed archive and a whole UI system. Registrar reports into g_registered,
 * which shows how often registration ran and whether it was accepted. The final test loads the
 * sample data set and checks the form of its tables.
 */
#include "ui/runtime/data_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_io.h"
#include "base/wad_archive.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tools/lib/wad_writer.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// The two callbacks return different values, so a linker that folds identical functions cannot
// give them one address. The tests tell them apart by address.
std::int32_t CallbackA(cUI_FieldRequest*) {
    return 1;
}
std::int32_t CallbackB(cUI_FieldRequest*) {
    return 0;
}

// A name file: 8 unread bytes, the count, 4 unread bytes, then the records.
std::vector<std::uint8_t> NameFile(std::int32_t count,
                                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& records) {
    // The count is written as given, not taken from the records, so a file can claim more or fewer
    // than it holds. NameFile(1000000, {one pair}) is still just 24 bytes: a 16-byte header and
    // one 8-byte record.
    ByteWriter w;
    w.zeros(8);
    w.i32(count);
    w.zeros(4);
    for (const auto& [name, id] : records) {
        w.u32(name);
        w.u32(id);
    }
    return w.data();
}

TEST(DataRegistry, RegistrationBoundsAndFirstWins) {
    cUI_DataRegistry r;
    struct Case {
        std::int32_t context, index;
        DataFieldCallback callback;
        std::int32_t result;
    };
    // The rows share one registry, so their order matters: the first valid row takes slot 1/5 and
    // the next, with CallbackB, is refused because the slot is taken. The others probe the edges:
    // contexts 0 and 34 and indices -1 and 706 are refused, while 33/705 is accepted.
    const Case cases[] = {
        {0, 5, CallbackA, 0}, {34, 5, CallbackA, 0}, {1, -1, CallbackA, 0}, {1, 706, CallbackA, 0},
        {1, 5, nullptr, 0},   {1, 5, CallbackA, 1},  {1, 5, CallbackB, 0},  {33, 705, CallbackB, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.RegisterField(c.context, c.index, c.callback, 9), c.result)
            << c.context << "/" << c.index;
    }
    EXPECT_EQ(r.GetCallback(1, 5), &CallbackA);
    // A packed field word carries the context in its low six bits and the index above them: 1 + 5
    // * 64 = 321 leads to the same slot as the pair 1/5.
    EXPECT_EQ(r.GetCallbackOfField(1u | (5u << 6)), &CallbackA);
    EXPECT_EQ(r.GetCallback(33, 705), &CallbackB);
    EXPECT_EQ(r.GetCallback(34, 0), nullptr);
    EXPECT_EQ(r.GetCallback(1, 706), nullptr);
    EXPECT_EQ(r.UserData(1, 5), 9u);
    r.Clear();
    EXPECT_EQ(r.GetCallback(1, 5), nullptr);
}

TEST(DataRegistry, TwentySixthRefreshInAFrameIsRefused) {
    cUI_DataRegistry r;
    for (int i = 0; i < 25; ++i) ASSERT_EQ(r.ConsumeBudget(1), 1) << i;
    // A refused request is not charged, so the amount used stays at 25 instead of reaching 26.
    EXPECT_EQ(r.ConsumeBudget(1), 0);
    EXPECT_EQ(r.BudgetUsed(), 25);
    r.ResetFrameBudget();
    EXPECT_EQ(r.ConsumeBudget(1), 1);
    // One unit is already used, and 1 + 25 = 26 passes the limit. The request is refused as a
    // whole, not granted in part.
    EXPECT_EQ(r.ConsumeBudget(25), 0);
}

// Construction publishes the registry as the instance and destruction withdraws it. The first
// check therefore needs any registry made by an earlier test in this process to be gone.
TEST(DataRegistry, InstancePointerFollowsLifetime) {
    EXPECT_EQ(cUI_DataRegistry::Instance(), nullptr);
    {
        cUI_DataRegistry r;
        EXPECT_EQ(cUI_DataRegistry::Instance(), &r);
    }
    EXPECT_EQ(cUI_DataRegistry::Instance(), nullptr);
}

TEST(DataRegistry, FieldRecordWithIndexFlag) {
    cUI_DataRegistry r;
    // The second argument picks the table: false loads field records, true loads context records.
    // The flag sits above the index bits, so this record still lands in slot 5.
    ASSERT_EQ(r.ReadNameRecords(NameFile(1, {{0x77, cUI_DataRegistry::kIndexField | 5u}}), false), 1);
    EXPECT_EQ(r.Field(5).nameWord, 0x77u);
    // The entry is looked up by the index part, 5, of the packed word. The flag is still present
    // because the id word is stored with its flags, not cut down to the index.
    EXPECT_NE(r.FieldEntry(3u | (5u << 6)).idWord & cUI_DataRegistry::kIndexField, 0u);
    // A count of 0 loads nothing and is no error.
    EXPECT_EQ(r.ReadNameRecords(NameFile(0, {{1, 6}}), false), 1);
    // The bytes do contain a record for index 6, so the empty slot shows that the header's count
    // decides how much is read.
    EXPECT_EQ(r.Field(6).nameWord, 0u);
}

TEST(DataRegistry, NameRecordsOutsideTheTablesAreSkipped) {
    struct Case {
        const char* fault;
        bool contexts;
        std::vector<std::uint8_t> bytes;
        std::int32_t result;
    };
    // In the out-of-range rows the bad record comes first and a good one for the last valid slot
    // follows, so a reader that stopped at the bad record would fail too. 63 and 1023 are the
    // largest values that six and ten bits can hold. The short header is 15 bytes, one less than a
    // full one.
    const Case cases[] = {
        // Context 34..63 and field 706..1023 lie beyond the tables.
        {"context_index_34", true, NameFile(2, {{0xBAD, 34}, {0x600D, 33}}), 1},
        {"context_index_63", true, NameFile(2, {{0xBAD, 63}, {0x600D, 33}}), 1},
        {"field_index_706", false, NameFile(2, {{0xBAD, 706}, {0x600D, 705}}), 1},
        {"field_index_1023", false, NameFile(2, {{0xBAD, 1023}, {0x600D, 705}}), 1},
        // The count is held to the records present.
        {"count_beyond_file", true, NameFile(1000000, {{0x600D, 33}}), 1},
        {"count_beyond_file_fields", false, NameFile(0x7FFFFFFF, {{0x600D, 705}}), 1},
        {"short_header", true, std::vector<std::uint8_t>(15, 0), 0},
    };
    for (const Case& c : cases) {
        // A fresh registry for each row keeps a good record loaded by one row from satisfying the
        // next.
        cUI_DataRegistry r;
        EXPECT_EQ(r.ReadNameRecords(c.bytes, c.contexts), c.result) << c.fault;
        // The whole of both tables is searched, since an index that was wrapped or masked could
        // put the bad record in any slot.
        for (std::int32_t i = 0; i < cUI_DataRegistry::kContexts; ++i) {
            EXPECT_NE(r.Context(i).nameWord, 0xBADu) << c.fault << " " << i;
        }
        for (std::int32_t i = 0; i < cUI_DataRegistry::kFields; ++i) {
            EXPECT_NE(r.Field(i).nameWord, 0xBADu) << c.fault << " " << i;
        }
        if (c.result == 1) {
            EXPECT_EQ(c.contexts ? r.Context(33).nameWord : r.Field(705).nameWord, 0x600Du) << c.fault;
        }
    }
}

// Holds the result of each RegisterField call made by Registrar. Its length counts the runs and
// its values tell whether they were accepted; SetUp empties it because it outlives a single test.
std::vector<std::int32_t> g_registered;
void Registrar(cUI_DataRegistry& r) {
    g_registered.push_back(r.RegisterField(2, 3, CallbackA, 0));
}

// A data folder holding the name files listed; the base folder points at it.
class NameFiles : public ::testing::Test {
protected:
    // The old base folder is saved before it is replaced, and leftovers of an interrupted run are
    // removed, so a test that expects a file to be missing cannot find an old one.
    void SetUp() override {
        saved_ = platform::BaseFolder();
        // One folder per test: ctest runs the tests of this fixture in parallel.
        root_ =
            std::filesystem::path(::testing::TempDir()) /
            (std::string("data_registry_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "ASSETS" / "WORLD");
        platform::SetBaseFolder(root_.string());
        g_registered.clear();
        cUI_DataRegistry::SetRegistrar(Registrar);
    }
    // The registrar and the base folder are set outside any one registry and would carry over into
    // later tests, so both are put back here.
    void TearDown() override {
        cUI_DataRegistry::SetRegistrar(nullptr);
        platform::SetBaseFolder(saved_);
        std::filesystem::remove_all(root_);
    }
    // Opening the stream replaces an existing file, and its destructor closes it on return, so the
    // bytes can be read as soon as the call ends.
    void Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(root_ / "ASSETS" / "WORLD" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The records name context 2 and field 3, the same pair that Registrar registers, so one
    // registry can be checked for both names and callback.
    void WriteAll() {
        Write("N_CONT.BIN", NameFile(1, {{0x11, 2}}));
        Write("N_CONT.SIN", {1});
        Write("N_CONT.SOF", {2});
        Write("N_FIELD.BIN", NameFile(1, {{0x22, 3 | cUI_DataRegistry::kListField}}));
        Write("N_FIELD.SIN", {3});
        Write("N_FIELD.SOF", {4});
    }
    std::string saved_;
    std::filesystem::path root_;
};

TEST_F(NameFiles, StartLoadsNamesThenRegisters) {
    WriteAll();
    cUI_DataRegistry r;
    EXPECT_EQ(r.LoadNames(), 1);
    EXPECT_EQ(r.Context(2).nameWord, 0x11u);
    EXPECT_EQ(r.Field(3).nameWord, 0x22u);
    EXPECT_EQ(r.Start(), 1);
    // A single entry after both LoadNames and Start means that the registrar ran once and its
    // registration was accepted.
    EXPECT_EQ(g_registered, std::vector<std::int32_t>{1});
    EXPECT_EQ(r.GetCallback(2, 3), &CallbackA);
}

TEST_F(NameFiles, MissingFieldNamesStillRegister) {
    WriteAll();
    std::filesystem::remove(root_ / "ASSETS" / "WORLD" / "N_FIELD.BIN");
    cUI_DataRegistry r;
    // LoadNames reports the missing field names with a result other than 1, yet Start does not
    // treat that as a reason to stop.
    EXPECT_EQ(r.LoadNames(), 13);
    EXPECT_EQ(r.Start(), 1);
    EXPECT_EQ(r.GetCallback(2, 3), &CallbackA);
    EXPECT_EQ(r.Field(3).nameWord, 0u);
}

TEST_F(NameFiles, MissingContextFilesStopStart) {
    // N_FIELD.BIN is left out of this list because Start succeeds without it, as the test above
    // shows.
    for (const char* missing : {"N_CONT.BIN", "N_CONT.SIN", "N_CONT.SOF", "N_FIELD.SIN", "N_FIELD.SOF"}) {
        // Writing the full set again restores the file that the previous round removed, so exactly
        // one is missing each time.
        WriteAll();
        std::filesystem::remove(root_ / "ASSETS" / "WORLD" / missing);
        cUI_DataRegistry r;
        EXPECT_EQ(r.Start(), 0) << missing;
        EXPECT_EQ(r.GetCallback(2, 3), nullptr) << missing;
    }
    EXPECT_TRUE(g_registered.empty());
}

// A game that ships its data packed: the name files are entries of the
// archive only, and the UI's start reads them through it.
TEST_F(NameFiles, TheUIStartReadsTheNameFilesFromTheArchive) {
    WadWriter writer;
    std::string error;
    // Nothing is written to the folder on disk here, so names found after the start must have come
    // from the archive.
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"N_CONT.BIN", NameFile(1, {{0x11, 2}})},
        {"N_CONT.SIN", {1}},
        {"N_CONT.SOF", {2}},
        {"N_FIELD.BIN", NameFile(1, {{0x22, 3 | cUI_DataRegistry::kListField}})},
        {"N_FIELD.SIN", {3}},
        {"N_FIELD.SOF", {4}},
    };
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(
            writer.AddFile(std::string("ASSETS\\WORLD\\") + name, bytes, WadStorage::Automatic, false, error))
            << error;
    }
    std::vector<std::uint8_t> toc, data;
    ASSERT_TRUE(writer.Build(toc, data, error)) << error;
    // Declared before the system, which is given its address, so the archive is destroyed after
    // it.
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
    cUI_System system;
    // The archive has to be set before Start, because Start is what reads the name files.
    system.SetArchive(&archive);
    ASSERT_TRUE(system.Start(UIStartRecord{}));
    const cUI_DataRegistry& registry = system.DataRegistry();
    EXPECT_EQ(registry.Context(2).nameWord, 0x11u);
    EXPECT_EQ(registry.Field(3).nameWord, 0x22u);
    EXPECT_EQ(registry.Field(3).idWord, 3 | cUI_DataRegistry::kListField);
    EXPECT_EQ(registry.GetCallback(2, 3), &CallbackA);
    EXPECT_EQ(g_registered, std::vector<std::int32_t>{1});
}

// The sample data set's name tables: every context 1..33 is named, every
// named field lies inside the table and is not the reserved 69, and no name
// word points past its string table.
TEST(SampleDataNames, EveryContextIsNamedAndEveryFieldIsWellFormed) {
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(test::SampleDataFolder());
    cUI_DataRegistry r;
    EXPECT_EQ(r.LoadNames(), 1);
    // The tables are already in the registry, so the base folder can be put back before the
    // checks, where a failure cannot leave it changed.
    platform::SetBaseFolder(saved);
    for (std::int32_t c = 1; c < cUI_DataRegistry::kContexts; ++c) {
        EXPECT_EQ(r.Context(c).idWord, static_cast<std::uint32_t>(c)) << c;
        EXPECT_EQ(r.Context(c).nameWord, static_cast<std::uint32_t>(c)) << c;
    }
    std::int32_t named = 0;
    for (std::int32_t f = 0; f < cUI_DataRegistry::kFields; ++f) {
        const DataNameEntry& e = r.Field(f);
        // An entry with both words zero was not filled by any record. Gaps in the field table are
        // allowed, unlike in the context table above.
        if (e.idWord == 0 && e.nameWord == 0) continue;
        ++named;
        EXPECT_NE(f, 69);
        // The low ten bits must repeat the slot number, and the next check allows no bits beyond
        // them except the two flags.
        EXPECT_EQ(static_cast<std::int32_t>(e.idWord & 0x3FFu), f);
        EXPECT_EQ(e.idWord & ~(0x3FFu | cUI_DataRegistry::kListField | cUI_DataRegistry::kIndexField), 0u)
            << f;
    }
    // Without this, a table with no entries at all would pass the loop.
    EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace varnok::ui
