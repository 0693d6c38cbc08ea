#pragma once
// Team sheets and national squads. A club's team sheet is its current
// line-up: eleven starters, each tied to the position of one formation slot,
// a bench of substitutes and four staff references. Computer clubs never
// edit a sheet by hand: a sheet found unfit for a match is rebuilt by
// AutoSelect from the club's tactic, the players' position suitability and
// their current rating. A national squad is the squad and line-up of one of
// the six countries that field a national team.

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "world/main_countries.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Tactic;

// One line-up slot: the player (type 3, index 0 = empty) and a position code.
struct SheetEntry {
    ObjectRef player;
    std::uint8_t position = 0;
};

class TeamSheet {
public:
    static constexpr std::int32_t kStarters = 11;
    static constexpr std::int32_t kBench = 11;
    static constexpr std::int32_t kSubstitutesUsed = 5;
    static constexpr std::int32_t kStaff = 4;
    // The record inside the human manager's save record.
    static constexpr std::size_t kSaveRecordSize = 160;

    // Tactic null, club {0, 15}, every slot empty with type 3 and position 0,
    // staff {0, 7}, {0, 8}, {0, 4}, {0, 5}, changed 0.
    TeamSheet();

    // Empties the starters' players (positions kept) and the first five
    // substitutes; true.
    bool Clear();
    // Starters whose player exists and is active.
    std::int32_t CountActiveStarters() const;
    std::int32_t FindStarter(ObjectRef player) const;
    std::int32_t FindSubstitute(ObjectRef player) const;
    // Copies the tactic's slots and substitutes (substitute positions 0);
    // false (also for a null tactic, which changes nothing).
    bool CopyFromTactic(const Tactic* tactic);
    // Empties his starter and substitute slots, drops him from the sheet's
    // tactic, sets changed; false.
    bool RemovePlayer(ObjectRef player);
    // False only when the sheet is fit for a match of the competition.
    bool NeedsSelection(ObjectRef competition) const;
    // Rebuilds the sheet from the tactic: false when a formation slot finds
    // no candidate (the slots filled before stay).
    bool AutoSelect(Tactic* tactic, std::int32_t substitutes, ObjectRef competition);

    // Byte 3 of the record, otherwise 0, is 1 when the sheet's tactic is a
    // manager's own copy rather than the world's tactic of that number (a
    // user's sheet takes his tactic); the load points the sheet at the
    // world's tactic and keeps the mark in `ownTactic` for the user's load
    // to point it at his copy again.
    void SaveRecord(ByteWriter& out) const;
    // False when fewer than 160 bytes remain (the sheet unchanged).
    bool LoadRecord(ByteReader& in);

    Tactic* tactic = nullptr;
    // Set by LoadRecord from the record's mark; nothing else reads or writes it.
    bool ownTactic = false;
    ObjectRef club;
    std::array<SheetEntry, kStarters> starters{};
    std::array<SheetEntry, kBench> substitutes{};
    std::array<ObjectRef, kStaff> staff{};
    std::uint8_t changed = 0;
};

class NationalSquad {
public:
    static constexpr std::int32_t kSquadSize = 22;
    static constexpr std::int32_t kEntries = 44;
    static constexpr std::int32_t kElevenStart = 22;
    static constexpr std::int32_t kRestStart = 33;
    // The countries with national teams, in the order their squads are made.
    static constexpr std::array<std::uint16_t, 6> kCountries{country::kAlbrenn,    country::kVallonde,
                                                             country::kHestria,    country::kTavoria,
                                                             country::kCastelvera, country::kNorvale};

    NationalSquad() { Clear(); }
    void Clear();
    // Fills entries 0..21 for a country reference (type 18); nothing for any
    // other reference.
    void SelectSquad(ObjectRef country, bool under21);
    // Writes `count` entries at `out`, the best players of the position's
    // family (see the .cpp); empty entries when fewer qualify.
    ObjectRef PickPosition(ObjectRef country, std::uint8_t position, std::int32_t count, SheetEntry* out,
                           bool under21);
    // Fills entries 22..43 from the squad with the national tactic.
    void PickEleven();

    std::array<SheetEntry, kEntries> entries{};
};

// Makes the squads of the national-team countries, in order, stopping at the
// first that does not exist; the eleven is not picked here. 0.
std::int32_t CreateNationalSquads();

}  // namespace varnok
