#pragma once
// The two stored forms of a club: the 84-byte record of a club database file
// ("%s\CLUBS.BIN") and the 320-byte record of the save chunk "CLUBS".

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok {

class ByteReader;
class ByteWriter;

// One club-file record, field by field (little-endian):
//    0 u32 bits 0-25 starting money, bits 26-31 league definition index
//    4 u32 bits 0-17 supporters
//    8 u16 second name id          10 u16 not read
//   12 u32 bits 17-28 computer manager index
//   16 u32 bits 0-4 figure (word A 23-27), bits 5-21 base attendance
//   20 u32 bits 0-10 club index, bits 11-26 name id
//   24 12 bytes not read
//   36 u16 colour-scheme name id
//   38 7 x u16 first kit colour names 0..6
//   52 7 x u16 second kit colour names 0..6
//   66 3 x u16 file figures 1..3
//   72 u8 European cup entry    73 u8 not read
//   74 2 x u16 extra colour names 0, 1
//   78 u16 bits 0-9 city index
//   80 u32 bits 0-9 stadium, bits 10-16 country, bits 17-21 figure (word F 0-4)
struct ClubFileRecord {
    static constexpr std::size_t kSize = 84;
    static constexpr std::uint32_t kMinimumMoney = 250000;

    std::uint32_t moneyWord = 0;
    std::uint32_t supportersWord = 0;
    std::uint16_t secondNameId = 0;
    std::uint16_t unused10 = 0;
    std::uint32_t managerWord = 0;
    std::uint32_t attendanceWord = 0;
    std::uint32_t indexWord = 0;
    std::array<std::uint8_t, 12> unused24{};
    std::uint16_t schemeNameId = 0;
    std::array<std::uint16_t, 7> firstKit{};
    std::array<std::uint16_t, 7> secondKit{};
    std::array<std::uint16_t, 3> fileFigures{};
    std::uint8_t europeanEntry = 0;
    std::uint8_t unused73 = 0;
    std::array<std::uint16_t, 2> extraColours{};
    std::uint16_t cityWord = 0;
    std::uint32_t placeWord = 0;

    std::uint32_t Money() const { return moneyWord & 0x3FFFFFFu; }
    std::uint32_t LeagueIndex() const { return moneyWord >> 26; }
    std::uint32_t Supporters() const { return supportersWord & 0x3FFFFu; }
    std::uint32_t ManagerIndex() const { return (managerWord >> 17) & 0xFFFu; }
    std::uint32_t FigureA() const { return attendanceWord & 0x1Fu; }
    std::uint32_t BaseAttendance() const { return (attendanceWord >> 5) & 0x1FFFFu; }
    std::uint32_t ClubIndex() const { return indexWord & 0x7FFu; }
    std::uint32_t NameId() const { return (indexWord >> 11) & 0xFFFFu; }
    std::uint32_t CityIndex() const { return cityWord & 0x3FFu; }
    std::uint32_t StadiumIndex() const { return placeWord & 0x3FFu; }
    std::uint32_t CountryIndex() const { return (placeWord >> 10) & 0x7Fu; }
    std::uint32_t FigureF() const { return (placeWord >> 17) & 0x1Fu; }

    // Reads 84 bytes; false (the record unchanged) when fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;
};

// The save record's size and its two markers (the load checks neither).
inline constexpr std::size_t kClubSaveRecordSize = 320;
inline constexpr std::uint32_t kClubSaveMarker = 1111;

}  // namespace varnok
