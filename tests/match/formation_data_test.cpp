// The formation data: the loader over an archive (record per "for" entry in
// the archive's order, a file that fails leaving its record cleared, a
// short or missing position table leaving the table as it was), cells
// outside their grid read as no cell, the tactic-to-record table, the
// mirrored look-up, and the sample data set's 25 formations.

#include "match/live/formation_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "platform/path.h"
#include "tests/match/live_match_world.h"
#include "tests/support/sample_data.h"
#include "tools/formation_design.h"
#include "tools/lib/wad_writer.h"
#include "world/game_world.h"

namespace varnok {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A formation file of the given counts and cells (column, row, fine).
Bytes FormationFile(std::int32_t back, std::int32_t mid, std::int32_t forwards,
                    std::vector<PitchCell> cells) {
    ByteWriter out;
    out.zeros(16);
    out.fixedString("test", 32);
    out.i32(back);
    out.i32(mid);
    out.i32(forwards);
    cells.resize(10, PitchCell{});
    for (const PitchCell& c : cells) {
        out.i16(c.column);
        out.i16(c.row);
        out.u8(c.fine);
        out.u8(0);
    }
    return out.take();
}

struct ArchiveFile {
    std::string path;
    Bytes bytes;
};

bool OpenArchive(WadArchive& archive, const std::vector<ArchiveFile>& files) {
    WadWriter writer;
    std::string error;
    for (const ArchiveFile& f : files) {
        if (!writer.AddFile(f.path, f.bytes, WadStorage::Stored, true, error)) return false;
    }
    Bytes toc;
    Bytes data;
    if (!writer.Build(toc, data, error)) return false;
    return archive.OpenFromMemory(toc, data) == WadArchive::kDone;
}

TEST(FormationDataLoad, OneRecordPerForEntryInTheArchivesOrder) {
    Bytes truncated = FormationFile(4, 4, 2, {});
    truncated.resize(FormationData::kFormationFileBytes - 1);
    WadArchive archive;
    ASSERT_TRUE(
        OpenArchive(archive, {
                                 {"Assets\\world\\a1.for", FormationFile(4, 4, 2, {{2, 3, 0}, {4, 3, 0}})},
                                 {"Assets\\world\\a2.FOR", FormationFile(3, 5, 2, {})},
                                 {"Assets\\world\\a3.for", truncated},
                                 {"Assets\\world\\a4.form", FormationFile(3, 5, 2, {})},
                                 {"Assets\\world\\a5.for", FormationFile(5, 4, 1, {{0, 0, 0}})},
                                 {"Assets\\world\\posinfo.bin", formationdesign::PositionFile()},
                             }));
    FormationData data;
    data.Load(&archive);
    ASSERT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(data.Record(0)->backLine, 4);
    EXPECT_EQ(data.Record(0)->cells[1], (PitchCell{4, 3, 0}));
    EXPECT_STREQ(data.Record(0)->name.data(), "test");
    // The short file's record stays cleared; later records keep their place.
    EXPECT_EQ(data.Record(1)->backLine, 0);
    EXPECT_EQ(data.Record(1)->cells[0], PitchCell{});
    EXPECT_EQ(data.Record(2)->backLine, 5);
    EXPECT_EQ(data.Record(2)->forwards, 1);
    // The position table loaded: home (6, 3) with the ball in (5, 8) and no
    // possession stands in (6, 4) (the sample design).
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 8), (PitchCell{6, 4, 0}));

    // Reloading from an archive without "posinfo.bin" or with a short one
    // keeps the table; the records are read again.
    Bytes shortTable = formationdesign::PositionFile();
    shortTable.resize(FormationData::kPositionFileBytes - 1);
    std::fill(shortTable.begin() + 16, shortTable.end(), 0);
    WadArchive other;
    ASSERT_TRUE(OpenArchive(other, {{"Assets\\world\\posinfo.bin", shortTable}}));
    data.Load(&other);
    EXPECT_EQ(data.RecordCount(), 0);
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 8), (PitchCell{6, 4, 0}));
    data.Load(nullptr);
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 8), (PitchCell{6, 4, 0}));
    data.Clear();
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 8), PitchCell{});
}

TEST(FormationDataLoad, CellsOutsideTheirGridReadAsNoCell) {
    FormationRecord record;
    ASSERT_TRUE(FormationData::ReadFormationFile(
        FormationFile(4, 4, 2, {{11, 0, 0}, {32, 50, 1}, {-5, 3, 0}, {10, 16, 0}, {33, 0, 1}, {0, 51, 1}}),
        &record));
    EXPECT_EQ(record.cells[0], PitchCell{});
    EXPECT_EQ(record.cells[1], (PitchCell{32, 50, 1}));
    EXPECT_EQ(record.cells[2], PitchCell{});
    EXPECT_EQ(record.cells[3], (PitchCell{10, 16, 0}));
    EXPECT_EQ(record.cells[4], PitchCell{});
    EXPECT_EQ(record.cells[5], PitchCell{});
    // A table entry outside its grid likewise.
    Bytes table = formationdesign::PositionFile();
    const std::size_t at = 16 + 6 * static_cast<std::size_t>(((6 * 17 + 3) * 2 + 0) * 187 + 5 * 17 + 8);
    table[at] = 40;  // column 40 of the coarse grid
    FormationData data;
    ASSERT_TRUE(data.LoadPositionTable(table));
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 8), PitchCell{});
    EXPECT_EQ(data.Entry(6 * 17 + 3, 0, 5 * 17 + 9), (PitchCell{6, 4, 0}));
    EXPECT_EQ(data.Entry(187, 0, 0), PitchCell{});
    EXPECT_EQ(data.Entry(0, 2, 0), PitchCell{});
}

TEST(FormationDataLoad, TheLookUpMirrorsInAndOut) {
    FormationData data;
    PitchCell out{1, 1, 0};
    // Empty table: no cell, mirrored or not.
    data.LookUpTarget(false, PitchCell{6, 3, 0}, MatchVector(2500.0f, 0.0f, 14500.0f), true, &out);
    EXPECT_EQ(out, PitchCell{});
    ASSERT_TRUE(data.LoadPositionTable(formationdesign::PositionFile()));
    // Ball (2500, 14500) is cell (2, 14); mirrored (8, 2). The sample table
    // sends home (6, 3) to (7, 2) for it, mirrored out to (3, 14).
    data.LookUpTarget(false, PitchCell{6, 3, 0}, MatchVector(2500.0f, 0.0f, 14500.0f), true, &out);
    EXPECT_EQ(out, (PitchCell{3, 14, 0}));
    data.LookUpTarget(false, PitchCell{6, 3, 0}, MatchVector(8500.0f, 0.0f, 2500.0f), false, &out);
    EXPECT_EQ(out, (PitchCell{7, 2, 0}));
    // With the ball the same player stands a row further up.
    data.LookUpTarget(true, PitchCell{6, 3, 0}, MatchVector(8500.0f, 0.0f, 2500.0f), false, &out);
    EXPECT_EQ(out, (PitchCell{7, 3, 0}));
    // A ball on the far touch line or beyond the goal line takes the last
    // column or row: cell (10, 16) for home (0, 0) gives (4, 5).
    data.LookUpTarget(false, PitchCell{0, 0, 0}, MatchVector(11000.0f, 0.0f, 17600.0f), false, &out);
    EXPECT_EQ(out, (PitchCell{4, 5, 0}));
    data.LookUpTarget(false, PitchCell{0, 0, 0}, MatchVector(-300.0f, 0.0f, -20.0f), false, &out);
    EXPECT_EQ(out, (PitchCell{0, 0, 0}));
    // A home cell without a block of the table gives no cell.
    for (const PitchCell home :
         {PitchCell{11, 0, 0}, PitchCell{-1, -1, 0}, PitchCell{3, 3, 1}, PitchCell{0, 17, 0}}) {
        out = PitchCell{1, 1, 0};
        data.LookUpTarget(false, home, MatchVector(5500.0f, 0.0f, 8500.0f), false, &out);
        EXPECT_EQ(out, PitchCell{}) << home.column << "," << home.row;
    }
}

TEST(FormationDataTactics, EachTacticMapsToItsRecord) {
    test::LiveMatchWorld w;
    struct Case {
        ObjectRef tactic;
        std::int32_t index;
    };
    // Tactic numbers: 1 4-4-2 N, 4 4-4-2 I, 10 3-5-2 S, 12 3-5-2 A, 25 4-5-1 A.
    for (std::uint16_t n : {4, 10, 12, 25})
        w.World().Tactics().GetTactic(n)->ref = ObjectRef(n, ObjectType::kTactic);
    const Case cases[] = {
        {ObjectRef(), 0},
        {ObjectRef(1, ObjectType::kPlayer), 0},
        {ObjectRef(1, ObjectType::kTactic), 14},
        {ObjectRef(4, ObjectType::kTactic), 13},
        {ObjectRef(10, ObjectType::kTactic), 3},
        {ObjectRef(12, ObjectType::kTactic), 0},
        {ObjectRef(25, ObjectType::kTactic), 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormationData::RecordIndexOfTactic(c.tactic), c.index) << c.tactic.index;
    FormationData data;
    EXPECT_EQ(data.RecordOfTactic(ObjectRef(1, ObjectType::kTactic)), nullptr);
    EXPECT_EQ(data.BackLineCount(ObjectRef(1, ObjectType::kTactic)), 0);
    // Fewer records than the index: no record.
    data.SetRecords(std::vector<FormationRecord>(14));
    EXPECT_EQ(data.RecordOfTactic(ObjectRef(1, ObjectType::kTactic)), nullptr);
    EXPECT_NE(data.RecordOfTactic(ObjectRef(4, ObjectType::kTactic)), nullptr);
}

// The codes in the order the archive must list them.
constexpr const char* kArchiveOrder[25] = {
    "352A", "352D", "352N", "352S", "424A", "424D", "424N", "433A", "433D", "433N", "442A", "442C", "442D",
    "442I", "442N", "451A", "451D", "451N", "532A", "532D", "532N", "532S", "541A", "541D", "541N"};

TEST(SampleFormations, TheArchiveLists25FormationsInCodeOrderWithTheirDigitsCounts) {
    WadArchive archive;
    const std::string root = test::SampleDataFolder();
    archive.SetPaths((root + "/library/wad.r2").c_str(), (root + "/library/wad.r2f").c_str());
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    std::vector<std::string> listed;
    char name[WadArchive::kNameBufferSize] = {};
    while (archive.NextEntryName(FormationData::kFolder, name) == WadArchive::kDone) {
        const std::size_t n = std::strlen(name);
        if (n > 4 && std::strcmp(name + n - 4, ".for") == 0) listed.emplace_back(name, n - 4);
    }
    ASSERT_EQ(listed.size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(listed[i], kArchiveOrder[i]);
    FormationData data;
    data.Load(&archive);
    ASSERT_EQ(data.RecordCount(), 25);
    for (std::int32_t i = 0; i < 25; ++i) {
        const FormationRecord& r = *data.Record(i);
        const char* code = kArchiveOrder[i];
        EXPECT_EQ(r.backLine, code[0] - '0') << code;
        EXPECT_EQ(r.midfield, code[1] - '0') << code;
        EXPECT_EQ(r.forwards, code[2] - '0') << code;
        // Ten coarse home cells in the own half's grid, none twice.
        for (std::size_t a = 0; a < 10; ++a) {
            EXPECT_TRUE(r.cells[a].IsValidCoarse()) << code << " slot " << a + 1;
            EXPECT_EQ(r.cells[a].fine, 0) << code;
            for (std::size_t b = a + 1; b < 10; ++b) EXPECT_NE(r.cells[a], r.cells[b]) << code;
        }
    }
    // Every entry of the table is a coarse cell.
    for (std::int32_t block = 0; block < FormationData::kBlocks; ++block) {
        for (std::int32_t ball = 0; ball < FormationData::kBallCells; ++ball) {
            ASSERT_TRUE(data.Entry(block, 1, ball).IsValidCoarse());
        }
    }
}

// The sample formations as a coach draws them: each line stands wholly
// behind the next, the back line in defenders' zones and the forwards in
// the advanced zones.
TEST(SampleFormations, EachLineStandsInItsZonesBehindTheNext) {
    test::LiveMatchWorld w;
    const MatchBall& pitch = w.Match().Pitch();
    for (const char* code : kArchiveOrder) {
        const formationdesign::Formation f = formationdesign::Design(code);
        const std::int32_t ends[3] = {f.backLine, f.backLine + f.midfield, 10};
        std::int32_t lowest[3] = {99, 99, 99};
        std::int32_t highest[3] = {-1, -1, -1};
        for (std::int32_t slot = 0, line = 0; slot < 10; ++slot) {
            while (slot >= ends[line]) ++line;
            const formationdesign::Cell cell = f.cells[static_cast<std::size_t>(slot)];
            lowest[line] = std::min<std::int32_t>(lowest[line], cell.row);
            highest[line] = std::max<std::int32_t>(highest[line], cell.row);
            const std::int32_t zone = pitch.ZoneOfCell(cell.column, cell.row);
            if (line == 0) {
                EXPECT_TRUE(IsDefender(zone)) << code << " slot " << slot + 1 << " zone " << zone;
            }
            if (line == 2) {
                EXPECT_GE(PositionLine(zone), 4) << code << " slot " << slot + 1 << " zone " << zone;
            }
        }
        EXPECT_LT(highest[0], lowest[1]) << code;
        EXPECT_LT(highest[1], lowest[2]) << code;
    }
}

// The sample position table on every ball cell: with the ball a side
// stands at least as high as without it, and nobody stands on or beyond
// the opponents' back line (the deepest back-line player of any sample
// formation, without the ball) unless level with or behind the ball;
// without the ball a side keeps within six rows.
TEST(SampleFormations, WithTheBallNobodyStandsOnTheOpponentsBackLine) {
    FormationData data;
    ASSERT_TRUE(data.LoadPositionTable(formationdesign::PositionFile()));
    std::vector<formationdesign::Formation> designs;
    for (const char* code : kArchiveOrder) designs.push_back(formationdesign::Design(code));
    auto look = [&](bool withBall, formationdesign::Cell home, const MatchVector& ball, bool mirror) {
        // The table takes the home cell as drawn, for either direction.
        PitchCell out;
        data.LookUpTarget(withBall, PitchCell{home.column, home.row, 0}, ball, mirror, &out);
        return out;
    };
    for (std::int32_t bc = 0; bc < 11; ++bc) {
        for (std::int32_t br = 0; br < 17; ++br) {
            const MatchVector ball(bc * 1000.0f + 500.0f, 0.0f, br * 1000.0f + 500.0f);
            // The opponents attack toward low z: their deepest back-line
            // player has the highest row.
            std::int32_t line = 99;
            for (const formationdesign::Formation& o : designs) {
                std::int32_t deepest = -1;
                for (std::int32_t s = 0; s < o.backLine; ++s)
                    deepest = std::max<std::int32_t>(deepest, look(false, o.cells[s], ball, true).row);
                line = std::min(line, deepest);
            }
            for (std::size_t i = 0; i < designs.size(); ++i) {
                std::int32_t low = 99, high = -1;
                for (const formationdesign::Cell home : designs[i].cells) {
                    const PitchCell with = look(true, home, ball, false);
                    const PitchCell without = look(false, home, ball, false);
                    ASSERT_TRUE(with.row < line || with.row <= br)
                        << kArchiveOrder[i] << " ball (" << bc << ", " << br << "): row " << with.row
                        << ", their line " << line;
                    ASSERT_GE(with.row, without.row)
                        << kArchiveOrder[i] << " ball (" << bc << ", " << br << ")";
                    low = std::min<std::int32_t>(low, without.row);
                    high = std::max<std::int32_t>(high, without.row);
                }
                ASSERT_LE(high - low, 6) << kArchiveOrder[i] << " ball (" << bc << ", " << br << ")";
            }
        }
    }
}

// A new game ends by loading the formation data from the world's archive;
// without an archive nothing is loaded.
TEST(SampleFormations, ANewGameEndsWithTheFormationsLoaded) {
    Base().Start();
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(test::SampleDataFolder());
    platform::InvalidatePathCache();
    WadArchive archive;
    archive.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    const PackedDate start = PackedDate::Make(2006, 6, 25);
    {
        GameWorld world;
        ASSERT_EQ(world.NewGame(start, 8, nullptr, nullptr, nullptr, &archive, 0), 0);
        EXPECT_EQ(world.GetLiveMatch().Formations().RecordCount(), 25);
        EXPECT_EQ(world.GetLiveMatch().Formations().Entry(0, 0, 0), (PitchCell{0, 0, 0}));
    }
    {
        GameWorld world;
        ASSERT_EQ(world.NewGame(start, 8, nullptr, nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(world.GetLiveMatch().Formations().RecordCount(), 0);
    }
    platform::SetBaseFolder(saved);
    platform::InvalidatePathCache();
}

}  // namespace
}  // namespace varnok
