#pragma once
// World data files: the ".BIN" databases the world tables are filled from.
//
//   offset 0   8 bytes   not read
//   offset 8   u32       record count
//   offset 12  4 bytes   not read
//   offset 16  count x record size: the records
//
// Each record carries its own object index in a bit field; a record whose
// index is 0 is skipped. The count and every index come from the file, so
// both are checked: a count whose records do not fit the file, or an index
// the table cannot take, fails the file with 4 and nothing is read or
// written out of bounds.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_io.h"
#include "base/world_table.h"

namespace varnok {

class WadArchive;

inline constexpr std::size_t kWorldFileHeaderSize = 16;
inline constexpr std::size_t kWorldFileCountOffset = 8;

// How one world data file is laid out and which table it fills.
struct WorldFileLayout {
    // Game path of the file; for the per-league club files a format taking
    // the league directory ("%s\\CLUBS.BIN").
    const char* path;
    const char* tableName;
    std::int32_t capacity;
    std::uint32_t recordSize;
    // The index field: indexBytes (1, 2 or 4) little-endian bytes at
    // indexOffset within the record, masked with indexMask.
    std::uint32_t indexOffset;
    std::uint32_t indexBytes;
    std::uint32_t indexMask;
    // What the loader answers when the file is missing.
    std::int32_t missingFileCode;
};

inline constexpr WorldFileLayout kCountriesFileLayout{
    "ASSETS\\WORLD\\COUNTRIES.BIN", "Countries", 144, 20, 14, 1, 0xFFu, 13};
inline constexpr WorldFileLayout kCitiesFileLayout{
    "ASSETS\\WORLD\\CITIES.BIN", "Cities", 673, 8, 6, 2, 0x3FFu, 21};
inline constexpr WorldFileLayout kStadiumsFileLayout{
    "ASSETS\\WORLD\\STADIUMS.BIN", "Stadiums", 987, 12, 8, 4, 0x3FFu, 13};
inline constexpr WorldFileLayout kManagersFileLayout{
    "ASSETS\\WORLD\\MANAGERS.BIN", "PnP Managers", 2726, 16, 8, 4, 0xFFFu, 13};
inline constexpr WorldFileLayout kClubsFileLayout{"%s\\CLUBS.BIN", "Clubs", 1062, 84, 20, 4, 0x7FFu, 13};

// The most bytes a file of `records` records of recordSize bytes can take.
constexpr std::size_t MaxWorldFileBytes(std::size_t recordSize, std::size_t records) {
    return kWorldFileHeaderSize + recordSize * records;
}
// A table's file holds at most one record per index its index field can
// name (0 included).
constexpr std::size_t MaxWorldFileBytes(const WorldFileLayout& layout) {
    return MaxWorldFileBytes(layout.recordSize, std::size_t{layout.indexMask} + 1);
}

// Reads a whole file: through the archive when one is given (its loose file
// first, then its entry), else the loose file. `maxBytes` is the most its
// format can hold: a longer file is refused (and named) unread. False (out
// emptied) when the file is missing, empty, longer or unreadable.
bool ReadWorldFile(const char* path, WadArchive* archive, std::size_t maxBytes,
                   std::vector<std::uint8_t>& out);

// Checks the header and that `count` records of recordSize bytes follow it
// inside the file. 0 with count set, or 4 (count 0) for a file shorter than
// the header, a zero record size, or a count whose records do not fit.
std::int32_t ReadWorldFileHeader(std::span<const std::uint8_t> file, std::uint32_t recordSize,
                                 std::uint32_t& count);

// The index field of one record (0 when the record is too short to hold it).
std::uint32_t ReadRecordIndex(const WorldFileLayout& layout, std::span<const std::uint8_t> record);

struct WorldFileOptions {
    // Skip a record whose slot is already taken instead of failing (the club
    // files: the first league file that names a club defines it).
    bool skipTakenSlots = false;
};

// Places every record of a file into an already created table: for each
// record with a non-zero index, AddAt(index) and fill(item, index, record),
// where record reads exactly that record's bytes. 0 when every record was
// placed; 4 for a bad header (nothing placed), an index the table refuses, a
// fill answering non-zero, or a fill that read past its record. A failure
// keeps the records placed before it.
template <typename Item, typename Fill>
std::int32_t LoadWorldFileRecords(WorldTable<Item>& table, const WorldFileLayout& layout,
                                  std::span<const std::uint8_t> file, Fill&& fill,
                                  WorldFileOptions options = {}) {
    std::uint32_t count = 0;
    if (ReadWorldFileHeader(file, layout.recordSize, count) != kTableOk) return kTableFailed;
    for (std::uint32_t r = 0; r < count; ++r) {
        auto record = file.subspan(kWorldFileHeaderSize + static_cast<std::size_t>(r) * layout.recordSize,
                                   layout.recordSize);
        std::uint32_t index = ReadRecordIndex(layout, record);
        if (index == 0) continue;
        auto slot = static_cast<std::int32_t>(index);
        if (options.skipTakenSlots && table.IsValidIndex(slot) && table.GetItem(slot)) continue;
        if (table.AddAt(slot) == kNoIndex) return kTableFailed;
        ByteReader reader(record);
        if (fill(*table.GetItem(slot), slot, reader) != 0 || !reader.ok()) return kTableFailed;
    }
    return kTableOk;
}

// Loads a table from a whole file in memory: checks the header, creates the
// table with the layout's name and capacity, then places the records. 0, or 4
// (a bad header leaves the table as it was; a failed record keeps what was
// placed before it).
template <typename Item, typename Fill>
std::int32_t LoadWorldTable(WorldTable<Item>& table, const WorldFileLayout& layout,
                            std::span<const std::uint8_t> file, Fill&& fill) {
    std::uint32_t count = 0;
    if (ReadWorldFileHeader(file, layout.recordSize, count) != kTableOk) return kTableFailed;
    if (table.Create(layout.tableName, layout.capacity) != kTableOk) return kTableFailed;
    return LoadWorldFileRecords(table, layout, file, fill);
}

// The same from the file at `path` (read as ReadWorldFile does); the
// layout's missing-file code when it cannot be read.
template <typename Item, typename Fill>
std::int32_t LoadWorldTableFile(WorldTable<Item>& table, const WorldFileLayout& layout, const char* path,
                                WadArchive* archive, Fill&& fill) {
    std::vector<std::uint8_t> file;
    if (!ReadWorldFile(path, archive, MaxWorldFileBytes(layout), file)) return layout.missingFileCode;
    return LoadWorldTable(table, layout, std::span<const std::uint8_t>(file), fill);
}

// Writing (the sample-data tool and test fixtures): the header for `count`
// records, with the bytes the game does not read left 0.
inline void WriteWorldFileHeader(ByteWriter& out, std::uint32_t count) {
    out.zeros(kWorldFileCountOffset);
    out.u32(count);
    out.zeros(kWorldFileHeaderSize - kWorldFileCountOffset - 4);
}

// A whole file of records that each write themselves (Record::Write(ByteWriter&)).
template <typename Record>
std::vector<std::uint8_t> BuildWorldFile(const std::vector<Record>& records) {
    ByteWriter out;
    WriteWorldFileHeader(out, static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records) record.Write(out);
    return out.take();
}

}  // namespace varnok
