// A saved game whose records hold the extreme words. A game of the sample
// world, a user at one club, is saved after its first season; then, for each
// 4-byte field of the person, manager, club, contract, standing, season and
// transfer records, the field of every record of its chunk is set to INT_MAX
// and INT_MIN (record by record in turn; a field of a single record in two
// files). Each such file is refused by the load with its code, or taken: the fields a load takes are then put
// together, all of a chunk's at once, loaded into a new game and played on for 120 days. Every field ends
// either refused, by the table that cannot hold its record or by the checksums the save keeps, or played;
// both are many. Under the sanitizers any overflow or bad access the figures lead to ends the test with its
// report.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/world_table.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/world/save_file_bytes.h"
#include "tools/lib/world_runner.h"
#include "world/save_globals.h"
#include "world/save_image.h"

namespace varnok::test {
namespace {

// A seed whose save holds open transfer negotiations (TRANSFERS records).
constexpr std::uint32_t kSeed = 9;
// A year from 25 June 2006: the first season's figures are kept (20 June);
// the days played after the load cross 1 July, the season's turn, and the
// first months of the next season.
constexpr std::int32_t kSavedAfterDays = 365;
constexpr std::int32_t kPlayedDays = 120;
// Kestrow Rovers, a Division One club of the sample: the user's contract
// and his club's figures are in the save.
constexpr std::int32_t kUserClub = 2;
// A field of many records takes both words in one file, INT_MAX in the
// first record, INT_MIN in the second and so on; a field of one record
// takes each word in a file of its own.
const std::vector<std::int32_t> kBothWords = {INT_MAX, INT_MIN};
const std::vector<std::int32_t> kMinimumAlone = {INT_MIN};
// Of all the fields, at least this share must end refused and this share
// played (about 55% and 45% are).
constexpr double kLeastShare = 0.25;

// A chunk of the save: its records' bytes after the 28-byte header.
struct ChunkBytes {
    std::uint64_t offset = 0;  // of the first byte after the header, in the stream
    std::size_t length = 0;
    std::uint32_t count = 0;
};

// Where one field lies in every record of a chunk, relative to the chunk's
// bytes; each returned list is one hostile file.
using FieldLists = std::vector<std::vector<std::size_t>>;

// A chunk of equal records after `lead` bytes: every 4-byte word of a record
// is a field.
FieldLists RecordWords(const ChunkBytes& chunk, std::size_t lead) {
    FieldLists fields;
    if (chunk.count == 0 || chunk.length < lead) return fields;
    const std::size_t size = (chunk.length - lead) / chunk.count;
    for (std::size_t word = 0; word + 4 <= size; word += 4) {
        std::vector<std::size_t>& at = fields.emplace_back();
        for (std::uint32_t r = 0; r < chunk.count; ++r) at.push_back(lead + r * size + word);
    }
    return fields;
}

// The season figures: the seven result counts, then the cup winners (8
// bytes each) and the league forms, whose rows of 12 bytes hold the points
// word at 4.
FieldLists SeasonFields(const ChunkBytes&, const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kResultWords = 7;
    FieldLists fields;
    if (bytes.size() < kResultWords * 4) return fields;
    for (std::size_t word = 0; word < kResultWords; ++word) fields.push_back({word * 4});
    const auto u16 = [&bytes](std::size_t at) {
        return at + 2 <= bytes.size() ? static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8) : 0;
    };
    std::size_t at = kResultWords * 4;
    at += 2 + u16(at) * 8;
    const std::size_t forms = u16(at);
    at += 2;
    std::vector<std::size_t> points;
    for (std::size_t f = 0; f < forms && at + 6 <= bytes.size(); ++f) {
        const std::size_t rows = u16(at + 4);
        at += 6;
        for (std::size_t r = 0; r < rows && at + 12 <= bytes.size(); ++r, at += 12) points.push_back(at + 4);
    }
    if (!points.empty()) fields.push_back(std::move(points));
    return fields;
}

struct HostileChunk {
    const char* name;
    std::function<FieldLists(const ChunkBytes&, const std::vector<std::uint8_t>&)> fields;
};

FieldLists Records(const ChunkBytes& chunk, const std::vector<std::uint8_t>&) {
    return RecordWords(chunk, 0);
}

// The standing's day counter, then its fired records.
FieldLists Standings(const ChunkBytes& chunk, const std::vector<std::uint8_t>&) {
    FieldLists fields = RecordWords(chunk, 4);
    fields.insert(fields.begin(), {0});
    return fields;
}

const HostileChunk kChunks[] = {
    {"PLAYER", Records},          {"MANAGER", Records},   {"CLUBS", Records},      {"CONUSER", Records},
    {"CONSTAFF", Records},        {"CONSPONS", Records},  {"CONTV", Records},      {"STANDINGS", Standings},
    {"LASTSEASON", SeasonFields}, {"TRANSFERS", Records}, {"COMP_TRANS", Records},
};

ChunkBytes FindChunk(const WorldRunResult& run, const char* name) {
    ChunkBytes chunk;
    for (std::size_t i = 0; i < run.chunks.size(); ++i) {
        if (run.chunks[i].name != name) continue;
        const std::uint64_t begin = run.chunks[i].offset;
        const std::uint64_t end = i + 1 < run.chunks.size() ? run.chunks[i + 1].offset : run.stream.size();
        chunk.offset = begin + SaveChunkHeader::kSize;
        chunk.length = static_cast<std::size_t>(end - chunk.offset);
        chunk.count = static_cast<std::uint32_t>(run.stream[begin] | run.stream[begin + 1] << 8);
        return chunk;
    }
    ADD_FAILURE() << "the save has no chunk " << name;
    return chunk;
}

// Where the save's file stands, and the damaged copies made of it.
class HostileFiles {
public:
    HostileFiles(const SaveFileContents& file, std::string path) : file_(file), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    // Writes the save with the words, in turn, in every listed field of the
    // chunk, record after record.
    void Write(const ChunkBytes& chunk, const std::vector<const std::vector<std::size_t>*>& fields,
               const std::vector<std::int32_t>& words) const {
        SaveFileContents damaged = file_;
        std::vector<std::uint8_t> value(4);
        for (const std::vector<std::size_t>* field : fields) {
            for (std::size_t i = 0; i < field->size(); ++i) {
                PutU32(value, 0, static_cast<std::uint32_t>(words[i % words.size()]));
                ASSERT_TRUE(damaged.Patch(chunk.offset + (*field)[i], value));
            }
        }
        WriteSaveFile(path_, damaged);
    }

private:
    const SaveFileContents& file_;
    std::string path_;
};

// One chunk and one word: the fields whose damage the loaders took.
struct HostileCase {
    const char* chunkName;
    ChunkBytes chunk;
    const std::vector<std::int32_t>* words;
    FieldLists fields;
    std::vector<const std::vector<std::size_t>*> taken;
};

TEST(HostileSaveTest, ExtremeWordsInEveryRecordFieldAreRefusedOrPlayed) {
    TempDir dir;
    const std::string saved = (dir.path() / "saved.sav").string();

    WorldRunOptions options;
    options.dataDir = SampleDataFolder();
    options.seed = kSeed;
    options.userClub = kUserClub;
    options.userWatches = false;
    options.days = kSavedAfterDays;
    options.savePath = saved;
    const WorldRunResult base = RunWorld(options);
    ASSERT_EQ(base.code, 0) << base.error;
    const SaveFileContents file = ReadSaveFile(saved);
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.Stream(), base.stream);
    const HostileFiles files(file, (dir.path() / "hostile.sav").string());

    // Every field alone: refused by the load with its code, or taken.
    options.savePath.clear();
    options.loadPath = files.Path();
    options.days = 0;
    std::vector<HostileCase> cases;
    std::int32_t fieldsRefused = 0;
    for (const HostileChunk& hostileChunk : kChunks) {
        const ChunkBytes chunk = FindChunk(base, hostileChunk.name);
        const auto begin = base.stream.begin() + static_cast<std::ptrdiff_t>(chunk.offset);
        const std::vector<std::uint8_t> bytes(begin, begin + static_cast<std::ptrdiff_t>(chunk.length));
        HostileCase both{hostileChunk.name, chunk, &kBothWords, hostileChunk.fields(chunk, bytes), {}};
        ASSERT_FALSE(both.fields.empty()) << both.chunkName << " holds no record";
        HostileCase alone{hostileChunk.name, chunk, &kMinimumAlone, {}, {}};
        for (const std::vector<std::size_t>& field : both.fields) {
            if (field.size() == 1) alone.fields.push_back(field);
        }
        cases.push_back(std::move(both));
        if (!alone.fields.empty()) cases.push_back(std::move(alone));
    }
    // A refused file is refused as a load refuses records that do not fit:
    // the blocks are sound, so a chunk's owner refuses it, its table (code 4)
    // or the checksums the save keeps (code 18), before a day is played.
    const auto expectRefused = [](const WorldRunResult& run) {
        EXPECT_TRUE(run.code == kTableFailed || run.code == kBadLoadChecksum) << run.error;
        EXPECT_EQ(run.daysRun, 0) << run.error;
        EXPECT_EQ(run.error.rfind("the load of ", 0), 0u) << run.error;
    };
    std::int32_t fieldsTried = 0;
    std::int32_t fieldsTaken = 0;
    for (HostileCase& c : cases) {
        for (const std::vector<std::size_t>& field : c.fields) {
            SCOPED_TRACE(std::string(c.chunkName) + ", first word " + std::to_string(c.words->front()));
            ASSERT_FALSE(field.empty()) << c.chunkName;
            files.Write(c.chunk, {&field}, *c.words);
            const WorldRunResult run = RunWorld(options);
            ++fieldsTried;
            if (run.code == 0) {
                c.taken.push_back(&field);
                ++fieldsTaken;
                continue;
            }
            expectRefused(run);
            ++fieldsRefused;
        }
    }

    // The fields taken, all of a chunk at once, loaded into a new game and
    // played; a set the load refuses (two fields together) is halved.
    options.days = kPlayedDays;
    std::int32_t runs = 0;
    std::int32_t fieldsPlayed = 0;
    const std::function<void(const HostileCase&, std::vector<const std::vector<std::size_t>*>)> play =
        [&](const HostileCase& c, std::vector<const std::vector<std::size_t>*> fields) {
            SCOPED_TRACE(std::string(c.chunkName) + ", first word " + std::to_string(c.words->front()) +
                         ", " + std::to_string(fields.size()) + " fields");
            files.Write(c.chunk, fields, *c.words);
            const WorldRunResult run = RunWorld(options);
            ++runs;
            if (run.code == 0) {
                EXPECT_EQ(run.daysRun, kPlayedDays);
                fieldsPlayed += static_cast<std::int32_t>(fields.size());
                return;
            }
            // Refused by the load, before a day was played.
            expectRefused(run);
            if (fields.size() == 1) {
                ++fieldsRefused;
                return;
            }
            const auto half = fields.begin() + static_cast<std::ptrdiff_t>(fields.size() / 2);
            play(c, {fields.begin(), half});
            play(c, {half, fields.end()});
        };
    for (const HostileCase& c : cases) {
        if (!c.taken.empty()) play(c, c.taken);
    }
    std::printf("hostile saves: %d fields refused, %d played %d days in %d runs\n", fieldsRefused,
                fieldsPlayed, kPlayedDays, runs);
    // Each field ended one way or the other, each taken one refused with
    // others or played, and both ways are common.
    EXPECT_EQ(fieldsRefused + fieldsPlayed, fieldsTried);
    EXPECT_LE(fieldsPlayed, fieldsTaken);
    EXPECT_GE(fieldsRefused, fieldsTried * kLeastShare);
    EXPECT_GE(fieldsPlayed, fieldsTried * kLeastShare);
}

}  // namespace
}  // namespace varnok::test
