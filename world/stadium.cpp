#include "world/stadium.h"

#include <span>

#include "base/byte_io.h"
#include "base/string_table.h"
#include "world/game_world.h"

namespace varnok {

bool StadiumFileRecord::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    capacity = in.u32() & kMaxCapacity;
    nameId = in.u16();
    clubIndex = in.u16();
    std::uint32_t place = in.u32();
    index = static_cast<std::uint16_t>(place & 0x3FFu);
    cityIndex = static_cast<std::uint16_t>((place >> 10) & 0x3FFu);
    return in.ok();
}

void StadiumFileRecord::Write(ByteWriter& out) const {
    out.u32(capacity & kMaxCapacity);
    out.u16(nameId);
    out.u16(clubIndex);
    out.u32((index & 0x3FFu) | (static_cast<std::uint32_t>(cityIndex & 0x3FFu) << 10));
}

std::int32_t Stadium::FromFileRecord(const StadiumFileRecord* record) {
    if (!record || record->index == 0) return 0;
    ref = ObjectRef(record->index, kType);
    nameId = record->nameId;
    if (record->cityIndex != 0) city = ObjectRef(record->cityIndex, kCityType);
    if (record->clubIndex != 0) club = ObjectRef(record->clubIndex, kClubType);
    capacity = static_cast<std::int32_t>(record->capacity & StadiumFileRecord::kMaxCapacity);
    valid = 1;
    loaded = 1;
    return 1;
}

const char* Stadium::GetName() const {
    const StringTable* strings = WorldStrings();
    return strings ? strings->GetString(nameId) : nullptr;
}

bool Stadium::SetCapacity(std::int32_t seats) {
    capacity = seats;
    return true;
}

bool Stadium::SetClub(ObjectRef clubRef) {
    club = clubRef;
    return true;
}

namespace {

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
    return LoadWorldTable(table, kStadiumsFileLayout, std::span<const std::uint8_t>(data, data ? size : 0),
                          FillStadium);
}

}  // namespace varnok
