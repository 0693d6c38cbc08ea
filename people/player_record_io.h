#pragma once
// The two stored forms of a player: the 48-byte record of the player database
// files ("PLAYERS.BIN", one per data folder) from which a new game creates its
// players, and the 240-byte record of the "PLAYER" save chunk that keeps a
// player across save and load. Both are read and written field by field,
// little-endian; the records keep the words as they are stored and give the
// packed fields names.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "people/person.h"

namespace varnok {

class ByteReader;
template <std::size_t N>
class RecordReader;
class ByteWriter;

// One record of a player database file:
//    0 u32  bits 0-30 birth date (minutes; 0 = aged 18 now), bit 31 load flag L
//           (load him even without an existing club; with flag F clear it also
//           makes him transfer listed)
//    4 u32  bits 0-30 loan end date (never used), bit 31 not selectable for
//           national teams
//    8 u16  first-name id     10 u16 surname id     12 u16 known-as name id
//   14 u16  bits 0-13 player index (0: the record is skipped)
//   16 u32  bits 3-13 club index, bits 14-24 loan club index (never used)
//   20 u32  bits 0-7 country index, bit 8 flag F, bits 9-15 base ability,
//           bits 16-22 squad number, bits 23-29 attribute 7
//   24 u32  bits 0-6 attribute 8, bits 7-11 position code, bits 12-18
//           attribute 9, bits 19-25 attribute 10
//   28 u32  attributes 11, 12, 13, 14 at bits 0, 7, 17, 24
//   32 u32  attributes 15-18 at bits 0, 7, 14, 21 (also 36: 19-22, 40: 23-26)
//   44 u32  bits 0-6 squad number at the loan club (never used)
// Attribute values are effective values; bits not listed are not read.
struct PlayerFileRecord {
    static constexpr std::size_t kSize = 48;
    // The attributes a record carries, besides the base ability.
    static constexpr std::int32_t kFirstAttribute = 7;
    static constexpr std::int32_t kLastAttribute = 26;

    using BirthDateBits = PackedField<0, 31>;
    using LoadFlagLBits = PackedField<31, 1>;
    using LoanEndBits = PackedField<0, 31>;
    using NotSelectableBits = PackedField<31, 1>;
    using IndexBits = PackedField<0, 14>;
    using ClubIndexBits = PackedField<3, 11>;
    using LoanClubIndexBits = PackedField<14, 11>;
    using CountryIndexBits = PackedField<0, 8>;
    using FlagFBits = PackedField<8, 1>;
    using BaseAbilityBits = PackedField<9, 7>;
    using SquadNumberBits = PackedField<16, 7>;
    using PositionCodeBits = PackedField<7, 5>;
    using LoanSquadNumberBits = PackedField<0, 7>;

    std::uint32_t birthWord = 0;      // offset 0
    std::uint32_t loanEndWord = 0;    // offset 4
    std::uint16_t firstNameId = 0;    // offset 8
    std::uint16_t surnameId = 0;      // offset 10
    std::uint16_t knownAsNameId = 0;  // offset 12
    std::uint16_t indexWord = 0;      // offset 14
    std::uint32_t clubWord = 0;       // offset 16
    std::uint32_t word20 = 0;
    std::uint32_t word24 = 0;
    std::uint32_t word28 = 0;
    std::uint32_t word32 = 0;
    std::uint32_t word36 = 0;
    std::uint32_t word40 = 0;
    std::uint32_t word44 = 0;

    // Reads 48 bytes; false (the reader failed, the record unchanged) when
    // fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;

    std::uint32_t Index() const { return IndexBits::Get(indexWord); }
    std::uint32_t ClubIndex() const { return ClubIndexBits::Get(clubWord); }
    bool HasLoadFlagL() const { return LoadFlagLBits::Get(birthWord) != 0; }
    bool HasFlagF() const { return FlagFBits::Get(word20) != 0; }
    std::uint32_t CountryIndex() const { return CountryIndexBits::Get(word20); }
    std::uint32_t BaseAbility() const { return BaseAbilityBits::Get(word20); }
    std::uint32_t SquadNumber() const { return SquadNumberBits::Get(word20); }
    std::uint32_t PositionCode() const { return PositionCodeBits::Get(word24); }
    // Attribute 7..26 as stored in the record; 0 for any other index, whose
    // write is ignored. Values are cut to 7 bits.
    std::int32_t Attribute(std::int32_t index) const;
    void SetAttribute(std::int32_t index, std::int32_t value);
};

// The record of the "PLAYER" save chunk, little-endian:
//    0 28  PersonRecord
//   28 u16 known-as name id   30 u8 squad number   31 u8 loan squad number
//   32 u16 spare reference index   34 u8 its type   35 u8 0
//   36 6 x u32 attribute words 1-6
//   60 u32 position in the low byte (the other bytes 0)
//   64 u32 last injury kind word
//   68 4 x u32 injury: kind, start, duration, flag word (flag in the low byte)
//   84 18 x u32 season statistics (six buckets of three words)
//  156 u16 loan club   158 u16 transfer status
//  160 4 x u32 disciplinary record
//  176 u16 loan marker   178 u16 0
//  180 u32 contract end   184 u32 contract talk date
//  188 i8  relative rating, then 3 bytes of 0
//  192 u32 recent match count   196 u32 recent match bits
//  200 i32 set asking price (-1: none)
//  204 u32 domestic rating sums word   208 u32 weekly ratings word
//  212..232 the packed words below   236 u32 marker, 777 (never checked)
// Every byte not listed is written as 0.
struct PlayerSaveRecord {
    static constexpr std::size_t kSize = 240;
    static constexpr std::uint32_t kMarker = 777;
    static constexpr std::size_t kStatsWords = 18;

    // Word 212.
    using SpareCounter = PackedField<0, 10>;
    using Morale = PackedField<10, 7>;
    using ContractFlags = PackedField<17, 2>;
    using OverFourteen = PackedField<19, 1>;
    using PlayedTwoLastMonth = PackedField<20, 1>;
    using NotSelectable = PackedField<21, 1>;
    using EuropeanAppearances = PackedField<22, 5>;
    using EuropeanGoals = PackedField<27, 5>;
    // Word 216.
    using AgeFactor = PackedField<0, 8>;
    using SquadStatus = PackedField<8, 2>;
    using EuropeanRatingSum = PackedField<10, 15>;
    // Word 220.
    using Agent = PackedField<0, 8>;
    using SeedByte = PackedField<8, 8>;
    using Generated = PackedField<16, 1>;
    using DomesticAppearances = PackedField<17, 7>;
    using DomesticGoals = PackedField<24, 7>;
    // Word 224.
    using WeekMatchCount = PackedField<0, 8>;
    using MonthDomesticMatches = PackedField<8, 8>;
    using BetterThanTeam = PackedField<16, 1>;
    using DatabaseFlagF = PackedField<17, 1>;
    // Word 228.
    using CachedValue = PackedField<0, 18>;
    using LoyaltyPayments = PackedField<18, 2>;
    using HoldMonths = PackedField<20, 2>;
    using MonthCountdown = PackedField<22, 2>;
    using WeekMatchCountCopy = PackedField<24, 3>;
    using MonthDomesticMatchesCopy = PackedField<27, 5>;
    // Word 232.
    using SettlingMonths = PackedField<0, 4>;
    // Bits 4-26 of word 232: the transfer word (pending club, cool-down,
    // premium class, option B); 0 in a record that did not keep them.
    using TransferWord = PackedField<4, 23>;

    PersonRecord person;
    std::uint16_t knownAsNameId = 0;
    std::uint8_t squadNumber = 0;
    std::uint8_t loanSquadNumber = 0;
    ObjectRef spareRef;
    std::uint32_t attributeWords[6] = {};
    std::uint32_t positionWord = 0;
    std::uint32_t lastInjuryWord = 0;
    std::uint32_t injuryKind = 0;
    std::uint32_t injuryStart = 0;
    std::uint32_t injuryDuration = 0;
    std::uint32_t injuryFlagWord = 0;
    std::uint32_t stats[kStatsWords] = {};
    std::uint16_t loanClub = 0;
    std::uint16_t transferStatus = 0;
    std::uint32_t matchCounters[4] = {};
    std::uint16_t loanMarker = 0;
    std::uint32_t contractEnd = 0;
    std::uint32_t contractTalkDate = 0;
    std::int8_t relativeRating = 0;
    std::uint32_t recentMatchCount = 0;
    std::uint32_t recentMatchBits = 0;
    std::int32_t askingPrice = 0;
    std::uint32_t domesticRatings = 0;
    std::uint32_t weeklyRatings = 0;
    std::uint32_t word212 = 0;
    std::uint32_t word216 = 0;
    std::uint32_t word220 = 0;
    std::uint32_t word224 = 0;
    std::uint32_t word228 = 0;
    std::uint32_t word232 = 0;
    std::uint32_t marker = 0;

    // Reads 240 bytes; false (the reader failed) when fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;

private:
    // By value: a local cursor stays in registers while the fields are
    // stored, so the compiler folds its checks against the constant size.
    bool ReadFields(RecordReader<kSize> in);
};

// True when the club index names an existing club of the world (asked of
// the player services); false for index 0.
bool PlayerClubExists(std::uint32_t clubIndex);

}  // namespace varnok
