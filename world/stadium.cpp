/*
 * Fills stadiums from the 12-byte records of the world data file and carries their later state
 * through 32-byte records in the save image. The data file sets up the stadiums, while a save
 * chunk only overwrites ones that already exist, so the file has to be loaded before the chunk.
 * The two chunk functions at the end work on the current world's table, whereas the file loaders
 * fill the table they are given.
 */
#include "world/stadium.h"

#include <span>

#include "base/byte_io.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

bool StadiumFileRecord::Read(ByteReader& in) {
    // Checking for the whole record first means a short input fails the reader before any field
    // has changed.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    capacity = in.u32() & kMaxCapacity;
    nameId = in.u16();
    clubIndex = in.u16();
    std::uint32_t place = in.u32();
    // The low 20 bits of the word hold both indexes: 0xC05 gives stadium 5 (0xC05 & 0x3FF) and
    // city 3 (0xC05 >> 10). Higher bits are dropped.
    index = static_cast<std::uint16_t>(place & 0x3FFu);
    cityIndex = static_cast<std::uint16_t>((place >> 10) & 0x3FFu);
    return in.ok();
}

void StadiumFileRecord::Write(ByteWriter& out) const {
    out.u32(capacity & kMaxCapacity);
    out.u16(nameId);
    out.u16(clubIndex);
    // The reverse of Read: index 5 and city 3 pack into 0xC05. Without its mask an index above
    // 1023 would run into the city's bits.
    out.u32((index & 0x3FFu) | (static_cast<std::uint32_t>(cityIndex & 0x3FFu) << 10));
}

std::int32_t Stadium::FromFileRecord(const StadiumFileRecord* record) {
    if (!record || record->index == 0) return 0;
    ref = ObjectRef(record->index, kType);
    nameId = record->nameId;
    // A city or club index of 0 leaves that reference as it was, which on a newly made stadium is
    // the default one.
    if (record->cityIndex != 0) city = ObjectRef(record->cityIndex, ObjectType::kCity);
    if (record->clubIndex != 0) club = ObjectRef(record->clubIndex, ObjectType::kClub);
    capacity = static_cast<std::int32_t>(record->capacity & StadiumFileRecord::kMaxCapacity);
    valid = 1;
    loaded = 1;
    return 1;
}

const char* Stadium::GetName() const {
    return WorldText(nameId);
}

bool Stadium::SetCapacity(std::int32_t seats) {
    capacity = seats;
    return true;
}

bool Stadium::SetClub(ObjectRef clubRef) {
    club = clubRef;
    return true;
}

std::int32_t Stadium::NearestModelLevel() const {
    std::int32_t best = 1;
    // -1 stands for "nothing measured yet", so level 1 is taken first whatever its distance.
    std::int64_t bestDistance = -1;
    for (std::int32_t level = 1; level <= 6; ++level) {
        // The subtraction is done in 64 bits, so an extreme capacity cannot overflow it.
        std::int64_t distance = static_cast<std::int64_t>(kStadiumLevelSeats[level - 1]) - capacity;
        if (distance < 0) distance = -distance;
        // The strict comparison settles ties: 13125 seats lie 4375 from both level 1 (8750) and
        // level 2 (17500), and level 1 stays.
        if (bestDistance < 0 || distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return best;
}

std::int32_t Stadium::SmallestLevelAtLeast() const {
    // The seat counts rise with the level, so the first that fits is the smallest: 20000 seats
    // give level 3 (34125). Above 107500 the answer is 1, the same as for a very small stadium.
    for (std::int32_t level = 1; level <= 6; ++level) {
        if (kStadiumLevelSeats[level - 1] >= capacity) return level;
    }
    return 1;
}

std::uint32_t Stadium::Checksum() const {
    std::uint32_t sum = (static_cast<std::uint32_t>(ref.type) << 24) + ref.index;
    // The signed bytes are sign-extended before they are added, so a value of -1 lowers the sum by
    // one instead of adding 255.
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(spareSigned));
    sum += spareByte;
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(loaded));
    sum += club.index;
    sum += city.index;
    sum += nameId;
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(valid));
    sum += static_cast<std::uint32_t>(capacity);
    sum += static_cast<std::uint32_t>(spareValue);
    return sum;
}

void Stadium::WriteRecord(ByteWriter& out) const {
    // The own reference goes first because LoadChunk finds the stadium by the first two bytes of
    // the record.
    ref.WriteSlot(out);
    out.u8(static_cast<std::uint8_t>(valid));
    out.u8(0);
    out.u16(nameId);
    out.u16(city.index);
    // The type byte is written as a city's whenever either part of the reference is set, whatever
    // type it holds; an empty reference stays all zero. The club below follows the same rule.
    out.u8(city.index != 0 || city.type != 0 ? ObjectType::kCity : 0);
    out.u8(0);
    out.i32(spareValue);
    out.i32(capacity);
    out.u16(club.index);
    out.u8(club.index != 0 || club.type != 0 ? ObjectType::kClub : 0);
    out.u8(0);
    out.u8(static_cast<std::uint8_t>(spareSigned));
    out.u8(spareByte);
    out.u8(static_cast<std::uint8_t>(loaded));
    out.u8(0);
    out.u32(223);
}

bool Stadium::ReadRecord(ByteReader& in) {
    if (!in.has(StadiumTable::kRecordSize)) {
        in.fail();
        return false;
    }
    ref = ObjectRef::ReadSlot(in);
    valid = static_cast<std::int8_t>(in.u8());
    in.skip(1);
    nameId = in.u16();
    city = ObjectRef::ReadSlot(in);
    spareValue = in.i32();
    capacity = in.i32();
    club = ObjectRef::ReadSlot(in);
    spareSigned = static_cast<std::int8_t>(in.u8());
    spareByte = in.u8();
    loaded = static_cast<std::int8_t>(in.u8());
    // Passes over the zero at offset 27 and the four bytes at 28-31, so what they hold is not
    // checked on load.
    in.skip(5);
    return in.ok();
}

std::uint32_t StadiumTable::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        if (const Stadium* stadium = GetItem(i)) sum += stadium->Checksum();
    }
    return sum;
}

std::int32_t StadiumTable::SaveChunk(SaveImage& image) {
    // The count goes into the chunk header before any record, and LoadChunk compares it with its
    // own table, so usedCount_ has to match the number of occupied slots the loop finds.
    std::int32_t result = image.BeginChunk(kChunkName, static_cast<std::int32_t>(kRecordSize), usedCount_, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        const Stadium* stadium = GetItem(i);
        if (!stadium) continue;
        out.clear();
        stadium->WriteRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t StadiumTable::LoadChunk(SaveImage& image) {
    std::int32_t result = image.FindChunk(kChunkName, static_cast<std::int32_t>(kRecordSize));
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // A world without stadiums saves an empty chunk, and loads it back; an
    // empty chunk for a world that has stadiums is refused.
    if (count == 0) return usedCount_ == 0 ? SaveImage::kOk : 9;
    if (count != static_cast<std::uint32_t>(usedCount_)) return kChunkMismatch;
    std::uint8_t bytes[kRecordSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        // Records are applied one at a time, so a failure partway leaves the stadiums already read
        // with their saved values.
        result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
        if (result != SaveImage::kOk) return result;
        ByteReader index(bytes, 2);
        Stadium* stadium = GetItem(index.u16());
        if (!stadium) return kChunkMismatch;
        ByteReader in(bytes, sizeof(bytes));
        if (!stadium->ReadRecord(in)) return kChunkMismatch;
    }
    return SaveImage::kOk;
}

std::int32_t SaveStadiumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Stadiums().SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadStadiumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Stadiums().LoadChunk(image) : kSaveNoWorld;
}

namespace {

// FromFileRecord answers 1 for success while the table codes use 0, hence the translation. The
// slot is not needed because the record carries the stadium's own index.
std::int32_t FillStadium(Stadium& stadium, std::int32_t /*slot*/, ByteReader& in) {
    StadiumFileRecord record;
    if (!record.Read(in)) return kTableFailed;
    return stadium.FromFileRecord(&record) == 1 ? kTableOk : kTableFailed;
}

}  // namespace

std::int32_t LoadStadiumsBin(StadiumTable& table, WadArchive* archive) {
    return LoadWorldTableFile(table, kStadiumsFileLayout, kStadiumsFileLayout.path, archive, FillStadium);
}

std::int32_t LoadStadiumsFromMemory(StadiumTable& table, const std::uint8_t* data, std::size_t size) {
    // A null pointer gives an empty span, whatever size was passed with it.
    return LoadWorldTable(table, kStadiumsFileLayout, std::span<const std::uint8_t>(data, data ? size : 0),
                          FillStadium);
}

}  // namespace varnok
