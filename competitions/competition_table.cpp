/*
 * Keeps a league table as row objects in numbered slots, adds match results to them, orders them
 * by a choice of modes and packs them into a save record. Slot 0 is unused and an empty slot is a
 * null pointer, so loops start at 1 and skip nulls, and rowCount_ must match the filled slots.
 * AddClub creates rows, while AddResult updates two of them and sorts again, so a slot number
 * means a position only after a sort. The first-year clubs are held apart from the rows and fill
 * the table through BuildFromFirstYearClubs.
 */
#include "competitions/competition_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/random.h"
#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_services.h"

namespace varnok {

namespace {

constexpr const char* kThisYearName = "Comp Table";
// No table can hold more rows than there are 11-bit club ids.
constexpr std::int32_t kMaxCapacity = 0x7FF;

// The offsets follow from the layout: a 4-byte row count, room for 100 rows of 12 bytes up to
// 1204, a 4-byte club count, then room for 100 ids of 2 bytes from 1208 up to 1408.
constexpr std::size_t kRowsOffset = 4;
constexpr std::size_t kFirstYearCountOffset = 1204;
constexpr std::size_t kFirstYearIdsOffset = 1208;
constexpr std::size_t kMarkerOffset = 1408;

bool InRecordLimit(std::int32_t n) {
    return n >= 0 && n <= CompetitionTable::kRecordLimit;
}

}  // namespace

CompetitionTable::~CompetitionTable() {
    FreeRows();
}

// The slots own their rows through plain pointers, so each row is deleted here and its slot set to
// null. The number of slots stays, which lets ClearRows empty a table without changing its
// capacity.
void CompetitionTable::FreeRows() {
    for (CompetitionTableRow*& row : slots_) {
        delete row;
        row = nullptr;
    }
    rowCount_ = 0;
}

void CompetitionTable::SetName(const char* name) {
    std::memset(name_, 0, sizeof(name_));
    if (name) std::strncpy(name_, name, kNameSize - 1);
}

// Goes further than Create: the owner and the first-year clubs are dropped too, so the owner must
// be set again before BuildFromFirstYearClubs can work.
void CompetitionTable::Clear() {
    owner_ = nullptr;
    FreeRows();
    slots_.clear();
    SetName(nullptr);
    firstYearClubs_.reset();
}

// A refused capacity still leaves the old rows gone and the table without slots. Capacity 20 gives
// 21 slots, of which 1 to 20 can hold rows.
std::int32_t CompetitionTable::Create(const char* name, std::int32_t capacity) {
    // The owner and the first-year clubs belong to the competition, not to
    // the rows: they survive re-creation.
    FreeRows();
    slots_.clear();
    SetName(nullptr);
    if (capacity < 0 || capacity > kMaxCapacity) return kOutOfMemory;
    slots_.assign(static_cast<std::size_t>(capacity) + 1, nullptr);
    SetName(name);
    return kOk;
}

std::int32_t CompetitionTable::ClearRows() {
    FreeRows();
    return 1;
}

// Accepts any number, so GetClubRow can pass on the -1 of a failed search and get null.
CompetitionTableRow* CompetitionTable::RowAt(std::int32_t slot) const {
    if (slot < 1 || slot >= SlotCount()) return nullptr;
    return slots_[static_cast<std::size_t>(slot)];
}

// Does more than search: it puts a new row into the first empty slot and counts it. The caller
// must then give that row its club.
std::int32_t CompetitionTable::FirstFreeRow() {
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (slots_[static_cast<std::size_t>(i)]) continue;
        auto* row = new (std::nothrow) CompetitionTableRow();
        if (!row) return kNoRow;
        slots_[static_cast<std::size_t>(i)] = row;
        ++rowCount_;
        return i;
    }
    return kNoRow;
}

// The club, size and duplicate tests come before FirstFreeRow because that call already changes
// the table. A full table gives null.
CompetitionTableRow* CompetitionTable::AddClub(ObjectRef club) {
    if (!club.IsClub() || SlotCount() < 2 || ContainsClub(club)) return nullptr;
    const std::int32_t slot = FirstFreeRow();
    if (slot == kNoRow) return nullptr;
    CompetitionTableRow* row = RowAt(slot);
    row->SetClubId(club.index);
    return row;
}

std::int32_t CompetitionTable::GetClubRowIndex(ObjectRef club) const {
    if (club.type != ObjectType::kClub) return -1;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionTableRow* row = RowAt(i);
        if (row && row->ClubId() == club.index) return i;
    }
    return -1;
}

ObjectRef CompetitionTable::GetClubAt(std::int32_t position) const {
    const CompetitionTableRow* row = RowAt(position);
    return row ? row->Club() : ObjectRef();
}

CompetitionTableRow* CompetitionTable::GetClubRow(ObjectRef club) const {
    return RowAt(GetClubRowIndex(club));
}

std::int32_t CompetitionTable::ListClubs(RefList& out) const {
    out.Release();
    if (rowCount_ < 1 || !out.Allocate(rowCount_)) return 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (const CompetitionTableRow* row = RowAt(i)) out.Add(row->Club());
    }
    return out.Count();
}

// Sees the match from the side of the row's club: after a 2-1, the home row gets 2 for and 1
// against, the away row 1 and 2. A club on neither side leaves the row unchanged.
std::int32_t CompetitionTable::AddResultToRow(CompetitionTableRow& row, const Competition& competition,
                                              const FixtureResult& result) {
    const ObjectRef club = row.Club();
    bool home = false;
    if (club.Equals(result.home))
        home = true;
    else if (!club.Equals(result.away))
        return 0;
    // A shoot-out winner gets four times the win points, so 3 becomes 12. An empty winner
    // reference means a draw, and any other winner is a loss for this club.
    if (club.Equals(result.winner)) {
        const std::uint32_t win = competition.PointsWin();
        row.AddPoints(static_cast<std::int32_t>(result.shootout ? 4 * win : win));
        row.AddWon(1);
    } else if (result.winner.index == 0 && result.winner.type == 0) {
        row.AddPoints(static_cast<std::int32_t>(competition.PointsDraw()));
        row.AddDrawn(1);
    } else {
        row.AddLost(1);
    }
    row.AddGoalsFor(home ? result.homeGoals : result.awayGoals);
    row.AddGoalsAgainst(home ? result.awayGoals : result.homeGoals);
    return 1;
}

std::int32_t CompetitionTable::AddResult(const Competition& competition, const FixtureResult& result) {
    CompetitionTableRow* home = GetClubRow(ClubRefFromPackedId(result.home.index));
    if (!home) return 0;
    AddResultToRow(*home, competition, result);
    CompetitionTableRow* away = GetClubRow(ClubRefFromPackedId(result.away.index));
    if (!away) return 0;
    AddResultToRow(*away, competition, result);
    Sort(1);
    return 1;
}

// Sorts the pointers from slot 1 on, empty slots included, so the comparison function also
// receives null pointers and must handle them. The sort is stable: level rows keep their earlier
// order.
bool CompetitionTable::SortRows(TableRowCompare compare) {
    if (!compare || rowCount_ < 1) return false;
    if (rowCount_ == 1) return true;
    StableSort(
        slots_.data() + 1, slots_.size() - 1,
        [compare](const CompetitionTableRow* a, const CompetitionTableRow* b) { return compare(a, b) < 0; });
    return true;
}

// The list decides only between rows that the mode's order leaves level. If A, B and C are level
// and A is listed, the result is B, C, A. A listed club that is ahead in the mode's order stays
// ahead.
std::int32_t CompetitionTable::SortPuttingBehind(std::int32_t mode, std::span<const ObjectRef> behind) {
    const TableRowCompare compare = TableOrderForMode(mode);
    if (!compare || rowCount_ < 2) return 1;
    const auto isBehind = [behind](const CompetitionTableRow* row) {
        if (!row) return false;
        const ObjectRef club = row->Club();
        return std::any_of(behind.begin(), behind.end(),
                           [&](const ObjectRef& ref) { return ref.Equals(club); });
    };
    StableSort(slots_.data() + 1, slots_.size() - 1,
               [&](const CompetitionTableRow* a, const CompetitionTableRow* b) {
                   const std::int32_t order = compare(a, b);
                   if (order != 0) return order < 0;
                   return !isBehind(a) && isBehind(b);
               });
    return 1;
}

// A mode without an order leaves the rows as they are and still returns 1.
std::int32_t CompetitionTable::Sort(std::int32_t mode) {
    if (TableRowCompare compare = TableOrderForMode(mode)) SortRows(compare);
    return 1;
}

// The halves are cut by position, so the rows are sorted first. With 7 rows upper is 3: the first
// three rows get the upper group, the other four the lower.
std::int32_t CompetitionTable::SplitIntoHalves() {
    if (rowCount_ < 1) return 1;
    Sort(1);
    const std::int32_t upper = rowCount_ / 2;
    std::int32_t seen = 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionTableRow* row = RowAt(i);
        if (!row) continue;
        row->SetGroup(seen < upper ? CompetitionTableRow::kGroupUpper : CompetitionTableRow::kGroupLower);
        ++seen;
    }
    return 1;
}

std::int32_t CompetitionTable::ClearGroups() {
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (CompetitionTableRow* row = RowAt(i)) row->SetGroup(0);
    }
    return 1;
}

// Seeds the rows with order 9 and then swaps only n / 4 pairs, so the seeding is disturbed rather
// than lost. With 8 rows, two swaps are drawn from slots 1 to 7 and slot 8 keeps its row.
std::int32_t CompetitionTable::ShuffleRows() {
    const std::int32_t n = rowCount_;
    if (n <= 1) return 1;
    Sort(9);
    // After the seeding sort the rows fill slots 1..n. With n >= 4 (the
    // only case that swaps) there are at least three slots to draw from, so
    // the second draw always ends.
    const std::uint32_t range = static_cast<std::uint32_t>(n - 1);
    for (std::int32_t k = 0; k < n / 4; ++k) {
        const std::uint32_t a = NextGlobalRandom() % range + 1;
        std::uint32_t b = NextGlobalRandom() % range + 1;
        while (b == a) b = NextGlobalRandom() % range + 1;
        std::swap(slots_[a], slots_[b]);
    }
    return 1;
}

// Creates new row objects, so each table owns its own. The target takes over the owner even when
// the source has no rows, but the first-year clubs are not copied.
void CompetitionTable::CopyRows(const CompetitionTable& from, CompetitionTable& to) {
    to.owner_ = from.owner_;
    if (from.rowCount_ < 1) return;
    if (to.Create(kThisYearName, from.Capacity()) != kOk) return;
    for (std::int32_t i = 1; i < from.SlotCount(); ++i) {
        const CompetitionTableRow* row = from.RowAt(i);
        if (!row) continue;
        auto* copy = new (std::nothrow) CompetitionTableRow(*row);
        if (!copy) continue;
        to.slots_[static_cast<std::size_t>(i)] = copy;
        ++to.rowCount_;
    }
    to.Sort(1);
}

// Without the self test, Clear would delete the rows that are about to be copied.
void CompetitionTable::CopyFrom(const CompetitionTable& other) {
    if (&other == this) return;
    Clear();
    CopyRows(other, *this);
}

// CopyRows leaves the copy in order 1. As sorting is stable, rows level in the requested mode keep
// that order among themselves.
std::int32_t CompetitionTable::CopyTo(CompetitionTable& other, std::int32_t mode) const {
    if (&other == this) return 1;
    other.Clear();
    CopyRows(*this, other);
    other.Sort(mode);
    return 1;
}

std::int32_t CompetitionTable::PrepareForDraw(Competition& competition) {
    owner_ = &competition;
    if (SlotCount() < 2) {
        if (Create(kThisYearName, static_cast<std::int32_t>(competition.TeamAmount()) + 1) != kOk) {
            return kOutOfMemory;
        }
    }
    ClearRows();
    return kOk;
}

// Reads FYCCount, then the keys from Club_0 to one below the count. The low 16 bits of each value
// are the club id and 0 is skipped, so the list can end up shorter than the count.
std::int32_t CompetitionTable::ReadFirstYearClubs(R2Block* block, std::int32_t teamAmount) {
    if (!block || block->node == R2Node::kNoNode || teamAmount <= 0) return 0;
    R2Node value;
    std::int32_t count = 0;
    block->FindValue("FYCCount", value);
    value.GetInt(&count, 0);
    // A competition cannot start with more distinct clubs than club ids exist.
    count = std::min(count, kMaxCapacity);
    if (count >= 1) {
        firstYearClubs_ = std::make_unique<RefList>();
        firstYearClubs_->Allocate(count);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "Club_%d", i);
        R2Node clubValue;
        std::int32_t word = 0;
        block->FindValue(key, clubValue);
        clubValue.GetInt(&word, 0);
        const std::uint16_t id = static_cast<std::uint16_t>(static_cast<std::uint32_t>(word) & 0xFFFFu);
        if (id == 0) continue;
        if (firstYearClubs_) firstYearClubs_->Add(ObjectRef(id, ObjectType::kClub));
    }
    return 1;
}

void CompetitionTable::SetFirstYearClubs(std::span<const ObjectRef> clubs, std::int32_t capacity) {
    firstYearClubs_.reset();
    if (capacity < 1) return;
    firstYearClubs_ = std::make_unique<RefList>();
    firstYearClubs_->Allocate(capacity);
    for (const ObjectRef& club : clubs) {
        if (club.IsClub()) firstYearClubs_->Add(club);
    }
}

// Looks at no more than TeamAmount entries from the front of the list: with 20 teams and 22 clubs,
// the last two are left out. A missing owner, an inactive competition or an empty list is no
// failure and leaves the rows untouched.
std::int32_t CompetitionTable::BuildFromFirstYearClubs() {
    if (!owner_ || !owner_->IsActive() || !firstYearClubs_ || firstYearClubs_->Count() < 1) return 1;
    const std::int32_t teamAmount = static_cast<std::int32_t>(owner_->TeamAmount());
    const std::int32_t n = std::min(teamAmount, firstYearClubs_->Count());
    if (SlotCount() < 2) {
        if (Create(kThisYearName, teamAmount) != kOk) return 0;
    } else {
        ClearRows();
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const ObjectRef club = *firstYearClubs_->At(i);
        if (!club.IsClub() || ContainsClub(club)) continue;
        if (!AddClub(club)) return 0;
        // The hook is optional, and it is called only for clubs that have just been given a row.
        if (Definitions().enterFirstYearClub) Definitions().enterFirstYearClub(*owner_, club);
    }
    Sort(7);
    return 1;
}

// Sums with unsigned wrap-around, so the slot a row stands in does not affect the result.
std::uint32_t CompetitionTable::Checksum() const {
    std::uint32_t sum = 0;
    if (firstYearClubs_) {
        for (const ObjectRef& club : *firstYearClubs_) {
            sum += (static_cast<std::uint32_t>(club.type) << 24) | club.index;
        }
    }
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionTableRow* row = RowAt(i);
        if (!row) continue;
        sum += row->ClubId() + row->Points() + row->Won() + row->Lost() + row->Drawn() + row->Group() +
               row->GoalsFor() + row->GoalsAgainst();
    }
    return sum;
}

// Both counts are stored even when the lists are left out. A span that is too small is not written
// at all.
void CompetitionTable::SaveRecord(std::span<std::uint8_t> record) const {
    if (record.size() < kRecordSize) return;
    const std::int32_t rows = rowCount_;
    const std::int32_t firstYear = firstYearClubs_ ? firstYearClubs_->Count() : 0;
    ByteWriter out;
    out.i32(rows);
    // This limit keeps the padding lengths below from going under zero: 99 rows end at 4 + 99 * 12
    // = 1192, before 1204, and 99 ids end at 1208 + 198 = 1406, before 1408.
    const bool withLists = rows < 100 && firstYear < 100;
    if (withLists) {
        for (std::int32_t i = 1; i < SlotCount(); ++i) {
            const CompetitionTableRow* row = RowAt(i);
            if (!row) continue;
            out.u32(row->ClubId());
            out.u8(static_cast<std::uint8_t>(row->Points()));
            out.u8(static_cast<std::uint8_t>(row->GoalsFor()));
            out.u8(static_cast<std::uint8_t>(row->GoalsAgainst()));
            out.u8(static_cast<std::uint8_t>(row->Won()));
            // Lost takes bits 0 to 5, drawn bits 6 to 11, and the group starts at bit 12. Lost 5,
            // drawn 7 and group 2 give 5 + 448 + 8192 = 8645.
            out.u32(row->Lost() | (row->Drawn() << 6) | (row->Group() << 12));
        }
    }
    out.zeros(kFirstYearCountOffset - out.size());
    out.i32(firstYear);
    if (withLists && firstYearClubs_) {
        for (const ObjectRef& club : *firstYearClubs_) out.u16(club.index);
    }
    out.zeros(kMarkerOffset - out.size());
    out.u16(kRecordMarker);
    out.u16(0);
    std::copy(out.data().begin(), out.data().end(), record.begin());
}

// Does not sort, so the rows come back in the order in which they were saved. The owner is not
// part of the record and stays as it was set.
void CompetitionTable::LoadRecord(std::span<const std::uint8_t> record) {
    if (record.size() < kRecordSize) return;
    ByteReader in(record.data(), kRecordSize);
    const std::int32_t rows = in.i32();
    in.seek(kFirstYearCountOffset);
    const std::int32_t firstYear = in.i32();

    // Counts outside the record's room give empty lists: they were saved
    // without their entries, or the record is damaged.
    if (firstYear >= 1) {
        firstYearClubs_.reset();
        if (InRecordLimit(firstYear)) {
            firstYearClubs_ = std::make_unique<RefList>();
            firstYearClubs_->Allocate(firstYear);
            in.seek(kFirstYearIdsOffset);
            for (std::int32_t i = 0; i < firstYear; ++i) {
                firstYearClubs_->Add(ObjectRef(in.u16(), ObjectType::kClub));
            }
        }
    }
    if (rows >= 1 && InRecordLimit(rows)) {
        if (Create(kThisYearName, rows + 1) != kOk) return;
        in.seek(kRowsOffset);
        for (std::int32_t i = 0; i < rows; ++i) {
            const std::uint32_t club = in.u32();
            const std::uint8_t points = in.u8();
            const std::uint8_t goalsFor = in.u8();
            const std::uint8_t goalsAgainst = in.u8();
            const std::uint8_t won = in.u8();
            const std::uint32_t packed = in.u32();
            // A row without a club, or naming a club a second time, is skipped.
            CompetitionTableRow* row = AddClub(ClubRefFromPackedId(club));
            if (!row) continue;
            row->SetPoints(points);
            row->SetGoalsFor(goalsFor);
            row->SetGoalsAgainst(goalsAgainst);
            // Won is cut to six bits, the width that lost and drawn have in the packed word. There
            // 8645 unpacks to lost 5, drawn 7 and group 2.
            row->SetWon(won & 0x3Fu);
            row->SetLost(packed & 0x3Fu);
            row->SetDrawn((packed >> 6) & 0x3Fu);
            row->SetGroup((packed >> 12) & 0x3u);
        }
    }
}

}  // namespace varnok
