#pragma once
// The competition calendar: one template of two years of 366 days (732 day
// slots from 1 January 2002) shared by every competition. Each slot lists
// the day entries of the competitions on that day (draw, start, end, match
// days ...), the latest read first. Competitions bring their entries from the
// competition system file or from the "calendar" block of their r2 text.
//
// File calendar block: u32 entry count N, then N entries of 40 bytes:
//    0 u32 not read (written 0)    4 u32 date     8 i32 day index
//   12 u32 day type               16 i32 g_amount 20 i32 tv_amount
//   24 i32 g_time                 28 i32 tv1_time 32 i32 tv2_time
//   36 u32 extra
// Text calendar block: child blocks "day_0" .. "day_731" with the integer
// keys day, day_index, day_type, g_amount, tv_amount, g_time, tv1_time and
// tv2_time (missing keys read 0); the entry goes into the slot of day_index.
//
// Day indices outside 0..731 are refused: the reader fails and the entry is
// not stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/object_ref.h"
#include "base/packed_date.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Competition;
class CompetitionSystem;
class R2Block;

struct DayEntry {
    static constexpr std::uint32_t kDraw = 0x1;
    static constexpr std::uint32_t kMatch = 0x2;
    static constexpr std::uint32_t kReschedule = 0x8;
    static constexpr std::uint32_t kFree = 0x20;
    static constexpr std::uint32_t kMatchSecond = 0x40;
    static constexpr std::uint32_t kEnd = 0x80;
    static constexpr std::uint32_t kStart = 0x100;
    static constexpr std::uint32_t kFixedDate = 0x200;
    static constexpr std::uint32_t kSplit = 0x800;

    static constexpr std::size_t kFileSize = 40;

    // Minutes since 1 January 1800; the slot's date once loading ends.
    std::uint32_t date = 0;
    std::int32_t dayIndex = 0;
    std::uint32_t dayType = 0;
    std::int32_t gAmount = 0;
    std::int32_t tvAmount = 0;
    std::int32_t gTime = 0;
    std::int32_t tv1Time = 0;
    std::int32_t tv2Time = 0;
    // The competition's own reference (id, '?').
    ObjectRef owner;
    // Non-zero: the competition has an extra hook on that day (file form only).
    std::uint32_t extra = 0;

    void Write(ByteWriter& out) const;
};

class DaySlot {
public:
    // The entries, front first.
    const std::vector<DayEntry>& Entries() const { return entries_; }
    std::vector<DayEntry>& Entries() { return entries_; }
    std::uint16_t Index() const { return index_; }
    void SetIndex(std::uint16_t index) { index_ = index; }
    void Clear() { entries_.clear(); }
    // Puts an entry at the front.
    void PushFront(const DayEntry& entry) { entries_.insert(entries_.begin(), entry); }
    // The first entry of that owner (id and type), or null.
    const DayEntry* FindEntry(ObjectRef owner) const;

private:
    std::vector<DayEntry> entries_;
    std::uint16_t index_ = 0;
};

class CompetitionCalendar {
public:
    static constexpr std::int32_t kSlotCount = 733;
    static constexpr std::int32_t kUsedSlots = 732;
    static constexpr std::int32_t kYearSlots = 366;
    static constexpr std::int32_t kMaxListedDays = 500;
    // Results of ReadText.
    static constexpr std::int32_t kTextRead = 1;
    static constexpr std::int32_t kTextMissing = 0;
    static constexpr std::int32_t kTextBadDay = -1;

    CompetitionCalendar();
    ~CompetitionCalendar() = default;

    // Frees, then makes the 733 empty slots numbered 0..731 (the last 0). 1.
    std::int32_t Init();
    // Deletes every slot and entry; base date 1 January 2002, second date cleared.
    void Free();
    bool IsInitialised() const { return slots_ != nullptr; }

    // The competition's "calendar"-like child block `name` of `block`:
    // kTextRead, kTextMissing (no such block, null name or block, or the
    // calendar not initialised) or kTextBadDay (an entry's day index lies
    // outside 0..731; the entries before it stay).
    std::int32_t ReadText(Competition& competition, R2Block* block, const char* name);
    // The file calendar block at the reader's position. False (the reader
    // failed or stands inside the block) for a block that runs past the
    // data, a day index outside 0..731 or an uninitialised calendar.
    bool ReadFileBlock(Competition& competition, ByteReader& in);
    // The competition's entries as a file calendar block, in an order that
    // reads back into the same slot lists.
    void WriteFileBlock(const Competition& competition, ByteWriter& out) const;

    // Entries of competitions of `system` whose definition reference equals
    // `definition` and whose day type shares a bit with the mask, slot by
    // slot, at most 500: the count.
    std::int32_t ListDefinitionDays(const CompetitionSystem& system, ObjectRef definition, std::uint32_t mask,
                                    std::vector<const DayEntry*>& out) const;
    // End of loading: every entry takes its slot's index and date (slots 365
    // and 366 both fall on 1 January of the second year); every competition
    // learns its first and last calendar day from its start and end entries.
    void RefreshDates(CompetitionSystem& system);
    // The competition's season start and end from today's date.
    static void SetSeasonDates(Competition& competition, PackedDate today);

    // Day queries of one competition: entries of other competitions are
    // skipped (owner id and type must both match).
    //
    // The template slot of a real date: the date moves by whole weeks into
    // the template year of its parity from the season start (2002 or 2003,
    // weekday kept), then day of the year + 366 x parity. -1 when the date
    // cannot be moved.
    static std::int32_t SlotIndexForDate(const Competition& competition, PackedDate date);
    // The slot of a date for fixed-date entries: the same day and month in
    // the year of the first calendar day plus the parity; its day of the year.
    static std::int32_t SlotForFixedDate(const Competition& competition, PackedDate date);
    // The competition's first entry of the date's slot that is fixed-date
    // (fixed) or not (otherwise), or null.
    const DayEntry* FindDayEntry(const Competition& competition, PackedDate date, bool fixed) const;
    // The n-th (from 0) match day (0x2 or 0x40) in slot order, or null.
    const DayEntry* NthMatchDay(const Competition& competition, std::int32_t n) const;
    // The first entry with a day-type bit of the mask in the slots after the
    // entry's (after slot 0 without one) up to 731, or null.
    const DayEntry* NextDay(const Competition& competition, const DayEntry* after, std::uint32_t mask) const;
    // The first such entry walking back from the slot before the entry's
    // down to slot 1 (slot 0 is not searched), or null.
    const DayEntry* PrevDay(const Competition& competition, const DayEntry* before, std::uint32_t mask) const;
    // Entries with a bit of maskA, or of maskB when it is not 0, from the
    // date's template slot (slot 0 without a date) up to slot 730.
    std::int32_t CountDays(const Competition& competition, const PackedDate* from, std::uint32_t maskA,
                           std::uint32_t maskB) const;
    // The day's work of a competition: its fixed-date entry of the date, its
    // template entry, then the eve of tomorrow's match day. 0.
    std::int32_t DispatchDay(Competition& competition, PackedDate date) const;

    // Slot i (0..732), or null.
    DaySlot* Slot(std::int32_t i) const;
    PackedDate BaseDate() const { return baseDate_; }
    PackedDate SecondDate() const { return secondDate_; }
    // The number of entries in every slot.
    std::int32_t EntryCount() const;

private:
    // Stores one entry read from either form; false for a bad day index.
    bool Store(Competition& competition, const DayEntry& entry, std::int32_t& draws, bool& start, bool& end);
    static void Warn(const Competition& competition, std::int32_t draws, bool start, bool end);
    static void DispatchEntry(Competition& competition, const DayEntry& entry, PackedDate date);

    std::unique_ptr<DaySlot[]> slots_;
    PackedDate baseDate_;
    PackedDate secondDate_;
};

}  // namespace varnok
