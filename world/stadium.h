#pragma once
// Stadiums: the world table "Stadiums" of up to 987 slots, loaded at a new
// game from "ASSETS\WORLD\STADIUMS.BIN". A stadium names its city and its
// club and carries a capacity.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "base/world_table.h"
#include "world/world_data_file.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class SaveImage;
class WadArchive;

// One 12-byte record of STADIUMS.BIN:
//   0 u32 bits 0-16 capacity
//   4 u16 name id
//   6 u16 club index (0: no club)
//   8 u32 bits 0-9 stadium index (0: the record is skipped),
//         bits 10-19 city index (0: no city)
struct StadiumFileRecord {
    static constexpr std::size_t kSize = 12;
    static constexpr std::uint32_t kMaxCapacity = 0x1FFFF;

    std::uint32_t capacity = 0;  // 17 bits
    std::uint16_t nameId = 0;
    std::uint16_t clubIndex = 0;
    std::uint16_t index = 0;      // 10 bits
    std::uint16_t cityIndex = 0;  // 10 bits

    // Reads one record; false (the reader failed) when fewer than 12 bytes remain.
    bool Read(ByteReader& in);
    // Writes the 12 bytes; capacity, index and city index are cut to their widths.
    void Write(ByteWriter& out) const;
};

class Stadium {
public:
    static constexpr std::uint8_t kType = ObjectType::kStadium;

    Stadium() = default;
    Stadium(const Stadium&) = delete;
    Stadium& operator=(const Stadium&) = delete;

    // Fills the stadium from its file record: own reference {index, 16}, the
    // name id, the city reference when the record names a city, the club
    // reference when it names a club, the capacity, valid = 1 and loaded = 1.
    // 1, or 0 (nothing changed) for a null record or stadium index 0.
    std::int32_t FromFileRecord(const StadiumFileRecord* record);

    // The name from the world string table of the current world; "" (never
    // null) when there is no world, no table or no such text.
    const char* GetName() const;
    // Always true.
    bool SetCapacity(std::int32_t seats);
    std::int32_t GetCapacity() const { return capacity; }
    std::int32_t GetClubIndex() const { return club.index; }
    // Always true.
    bool SetClub(ObjectRef clubRef);
    // The user-stadium level 1..6 whose seats are closest to this capacity
    // (the lower level on equal distance).
    std::int32_t NearestModelLevel() const;
    // The level 1..6 of fewest seats that holds this capacity; 1 when none does.
    std::int32_t SmallestLevelAtLeast() const;
    // (type << 24) + index + the spare and loaded bytes + club, city and name
    // ids + valid + capacity + spare value, wrapping.
    std::uint32_t Checksum() const;
    // The 32-byte chunk record (offset 28 holds 223).
    void WriteRecord(ByteWriter& out) const;
    // Takes offsets 0-26 of a chunk record; false when fewer than 32 bytes remain.
    bool ReadRecord(ByteReader& in);

    ObjectRef ref;
    std::int8_t valid = 0;
    std::uint16_t nameId = 0;
    ObjectRef city;
    // Kept and saved; 0 after loading.
    std::int32_t spareValue = 0;
    // Seats.
    std::int32_t capacity = 0;
    ObjectRef club;
    // Kept and saved.
    std::int8_t spareSigned = 0;
    std::uint8_t spareByte = 0;
    std::int8_t loaded = 0;
};

// The seats of the user stadium's levels 1..6, by which a stadium picks
// its model.
inline constexpr std::int32_t kStadiumLevelSeats[6] = {8750, 17500, 34125, 53750, 86000, 107500};

class StadiumTable : public WorldTable<Stadium> {
public:
    static constexpr const char* kChunkName = "STADIUM";
    static constexpr std::size_t kRecordSize = 32;
    // A "STADIUM" chunk that does not match the table.
    static constexpr std::int32_t kChunkMismatch = 19;

    // Wrapping sum of every stadium's checksum.
    std::uint32_t Checksum() const;
    // One 32-byte record per stadium in slot order.
    std::int32_t SaveChunk(SaveImage& image);
    // The stadiums already exist from the new game: the image's code when the
    // chunk is missing, 9 for a chunk of no record while the table holds
    // stadiums (a world without any loads its empty chunk), 19 when the count differs
    // from the table's or a record's index is 0, beyond the table or an
    // empty slot; each record overwrites its stadium's fields.
    std::int32_t LoadChunk(SaveImage& image);
};

// The stadiums' save chunk pair on the current world; 4 without a world.
std::int32_t SaveStadiumChunk(SaveImage& image);
std::int32_t LoadStadiumChunk(SaveImage& image);

// Loads the stadiums from "ASSETS\WORLD\STADIUMS.BIN" (kStadiumsFileLayout)
// read through `archive` (loose files only when null): creates the table ("Stadiums", 987) and fills one
// stadium per record with a non-zero index. 0; 13 when the file is missing; 4 when the file is malformed, the
// table cannot be created or a record is refused.
std::int32_t LoadStadiumsBin(StadiumTable& table, WadArchive* archive);
// The same from the file's bytes.
std::int32_t LoadStadiumsFromMemory(StadiumTable& table, const std::uint8_t* data, std::size_t size);

}  // namespace varnok
