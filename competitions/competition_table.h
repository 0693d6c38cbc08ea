#pragma once
// A competition's standings table: a fixed-capacity table of packed rows,
// one per club (slot 0 unused, rows in slots 1..capacity, empty slots
// allowed), and the clubs the competition starts its first season with.
// Tables sort by the ten row orders (table_orders.h) through the game's one
// sort routine, shuffle into a seeded order, split into halves, copy, sum
// into a checksum and save into a fixed 1412-byte record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "competitions/competition_table_row.h"
#include "competitions/table_orders.h"

namespace varnok {

class Competition;
class R2Block;

// What a played fixture gives the table: the two clubs, the winner (a null
// reference of type 0 for a draw), the goals of each side over the whole
// match and whether a penalty shoot-out decided it.
struct FixtureResult {
    ObjectRef home;
    ObjectRef away;
    ObjectRef winner;
    std::int32_t homeGoals = 0;
    std::int32_t awayGoals = 0;
    bool shootout = false;
};

class CompetitionTable {
public:
    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kOutOfMemory = 4;
    static constexpr std::int32_t kNoRow = -999;
    static constexpr std::size_t kNameSize = 16;

    // The table save record.
    static constexpr std::size_t kRecordSize = 1412;
    // A record holds at most this many rows and first-year clubs; a table
    // with more is saved with its counts only.
    static constexpr std::int32_t kRecordLimit = 99;
    static constexpr std::uint16_t kRecordMarker = 1111;

    CompetitionTable() = default;
    virtual ~CompetitionTable();
    CompetitionTable(const CompetitionTable&) = delete;
    CompetitionTable& operator=(const CompetitionTable&) = delete;

    // Owner null, name, rows and slots gone, first-year clubs freed.
    virtual void Clear();
    // Clears, names the table and makes capacity + 1 empty slots. 0, or 4
    // when the capacity is negative or too large (the table is then empty).
    std::int32_t Create(const char* name, std::int32_t capacity);
    // Frees every row; the slots stay. 1.
    std::int32_t ClearRows();
    // A new empty row in the first empty slot from 1 up: its slot, or -999.
    std::int32_t FirstFreeRow();
    // A new row for the club (id and type 15), or null: a club that is not a
    // type-15 reference with a non-zero id, a table without slots, a club
    // that already has a row, or no empty slot.
    CompetitionTableRow* AddClub(ObjectRef club);
    // The club's slot, or -1.
    std::int32_t GetClubRowIndex(ObjectRef club) const;
    // The club of the row in that slot; null for an empty or invalid slot.
    ObjectRef GetClubAt(std::int32_t position) const;
    bool ContainsClub(ObjectRef club) const { return GetClubRowIndex(club) >= 0; }
    CompetitionTableRow* GetClubRow(ObjectRef club) const;
    // Releases out and fills it with the club of every row in slot order:
    // the count.
    std::int32_t ListClubs(RefList& out) const;

    // Adds a played fixture to both clubs' rows and sorts by mode 1. 1, or 0
    // when the home club has no row (nothing changes) or the away club has
    // none (the home row keeps the result, nothing is sorted).
    std::int32_t AddResult(const Competition& competition, const FixtureResult& result);
    // Adds the result to one row: 1, or 0 when the row's club played neither
    // side.
    static std::int32_t AddResultToRow(CompetitionTableRow& row, const Competition& competition,
                                       const FixtureResult& result);

    // Sorts slots 1..capacity by the row order of mode 1..10; any other mode
    // leaves the order. 1.
    std::int32_t Sort(std::int32_t mode);
    // Sorts slots 1..capacity with the comparator through the game's sort
    // routine. False (nothing moves) for a null comparator or a table without
    // rows; a table of one row is not reordered.
    bool SortRows(TableRowCompare compare);
    // Sorts by the row order of `mode`; rows equal under it put the clubs of
    // `behind` after the others (each group keeping its order). 1.
    std::int32_t SortPuttingBehind(std::int32_t mode, std::span<const ObjectRef> behind);
    // Sorts by mode 1, then gives the first half of the rows group 1 and the
    // rest group 2. 1.
    std::int32_t SplitIntoHalves();
    // Every row's group becomes 0. 1.
    std::int32_t ClearGroups();
    // Sorts by seeding (mode 9), then swaps floor(n / 4) pairs of rows among
    // slots 1..n-1 drawn from the global generator. 1.
    std::int32_t ShuffleRows();
    // Unless other is this table: clears this table and copies other's rows.
    void CopyFrom(const CompetitionTable& other);
    // Unless other is this table: clears other, copies this table's rows
    // into it and sorts it by the mode. 1.
    std::int32_t CopyTo(CompetitionTable& other, std::int32_t mode) const;
    // Owner = the competition; a table of fewer than two slots is created as
    // "Comp Table" for team_amount + 1 clubs; the rows are cleared. 0 or 4.
    std::int32_t PrepareForDraw(Competition& competition);

    // The "[FYClubs]" block: "FYCCount" and "Club_0".. ; 1, or 0 for a
    // missing block or team_amount <= 0.
    std::int32_t ReadFirstYearClubs(R2Block* block, std::int32_t teamAmount);
    // Replaces the first-year clubs (type-15 references; others are skipped)
    // with room for `capacity` clubs.
    void SetFirstYearClubs(std::span<const ObjectRef> clubs, std::int32_t capacity);
    // Builds the first season's rows from the first-year clubs, then sorts
    // them into a random order (mode 7). 1, or 0 when the table ran out of rows.
    std::int32_t BuildFromFirstYearClubs();

    // Sum of every first-year club as (type << 24) | id and every row's
    // fields.
    std::uint32_t Checksum() const;
    // The 1412-byte record: writes `record` (which must hold kRecordSize
    // bytes) or reads it back.
    void SaveRecord(std::span<std::uint8_t> record) const;
    void LoadRecord(std::span<const std::uint8_t> record);

    Competition* Owner() const { return owner_; }
    void SetOwner(Competition* owner) { owner_ = owner; }
    const char* Name() const { return name_; }
    // Capacity + 1 (slot 0 included); 0 before Create.
    std::int32_t SlotCount() const { return static_cast<std::int32_t>(slots_.size()); }
    std::int32_t Capacity() const { return SlotCount() > 0 ? SlotCount() - 1 : 0; }
    std::int32_t RowCount() const { return rowCount_; }
    // The row in a slot, or null (empty or invalid slot).
    CompetitionTableRow* RowAt(std::int32_t slot) const;
    // The first-year clubs, or null when the table has none.
    const RefList* FirstYearClubs() const { return firstYearClubs_.get(); }

private:
    void FreeRows();
    void SetName(const char* name);
    // Copies the rows of `from` into `to` (see CopyFrom).
    static void CopyRows(const CompetitionTable& from, CompetitionTable& to);

    Competition* owner_ = nullptr;
    char name_[kNameSize] = {};
    // Slot 0 unused; owned rows or null.
    std::vector<CompetitionTableRow*> slots_;
    std::int32_t rowCount_ = 0;
    std::unique_ptr<RefList> firstYearClubs_;
};

}  // namespace varnok
