/*
 * Keeps the competitions' day entries in a two-year template of day slots, reads and writes them
 * per competition, and runs a competition's operations for a given date. Init must allocate the
 * slots before entries can be read; until then lookups come back empty and the readers report
 * failure. Both readers pass each entry through Store, which ties it to its competition.
 * RefreshDates then turns slot numbers into template dates and widens the competitions' calendar
 * spans. DispatchDay maps a real date onto a template slot through the competition's season start,
 * which SetSeasonDates moves on after each end day, so the same template serves season after
 * season.
 */
#include "competitions/competition_calendar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_values.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::uint32_t kBaseYear = 2002;

// Entries may only go into the first kUsedSlots slots, though Init allocates kSlotCount of them.
bool ValidDayIndex(std::int32_t index) {
    return index >= 0 && index < CompetitionCalendar::kUsedSlots;
}

}  // namespace

// Ten 32-bit words in the order ReadFileBlock takes them; change both together. The leading zero
// is the word the reader skips. The owner is not written, because Store sets it again from the
// competition being read.
void DayEntry::Write(ByteWriter& out) const {
    out.u32(0);
    out.u32(date);
    out.i32(dayIndex);
    out.u32(dayType);
    out.i32(gAmount);
    out.i32(tvAmount);
    out.i32(gTime);
    out.i32(tv1Time);
    out.i32(tv2Time);
    out.u32(extra);
}

const DayEntry* DaySlot::FindEntry(ObjectRef owner) const {
    for (const DayEntry& entry : entries_) {
        if (entry.owner.Equals(owner)) return &entry;
    }
    return nullptr;
}

CompetitionCalendar::CompetitionCalendar() {
    Free();
}

void CompetitionCalendar::Free() {
    slots_.reset();
    baseDate_ = PackedDate::Make(kBaseYear, 1, 1);
    secondDate_ = PackedDate();
}

// Drops whatever the calendar held before allocating, so pointers to earlier entries are dead
// after this call.
std::int32_t CompetitionCalendar::Init() {
    Free();
    slots_ = std::make_unique<DaySlot[]>(kSlotCount);
    for (std::int32_t i = 0; i < kUsedSlots; ++i) slots_[i].SetIndex(static_cast<std::uint16_t>(i));
    return 1;
}

DaySlot* CompetitionCalendar::Slot(std::int32_t i) const {
    if (!slots_ || i < 0 || i >= kSlotCount) return nullptr;
    return &slots_[i];
}

std::int32_t CompetitionCalendar::EntryCount() const {
    std::int32_t n = 0;
    // The slots_ test in the loop condition makes a calendar without slots count as 0.
    for (std::int32_t i = 0; slots_ && i < kSlotCount; ++i)
        n += static_cast<std::int32_t>(slots_[i].Entries().size());
    return n;
}

// Adds one read entry to its slot and updates the caller's tallies for Warn. The callers have
// already checked that slots_ exists. A day index out of range returns false before the
// competition or the tallies are touched, but entries stored earlier stay in the calendar.
bool CompetitionCalendar::Store(Competition& competition, const DayEntry& read, std::int32_t& draws,
                                bool& start, bool& end) {
    if (!ValidDayIndex(read.dayIndex)) return false;
    DayEntry entry = read;
    entry.owner = competition.GetRef();
    if (entry.dayType & DayEntry::kDraw) ++draws;
    if (entry.dayType & DayEntry::kStart) start = true;
    if (entry.dayType & DayEntry::kEnd) end = true;
    competition.SetHasCalendar(true);
    slots_[entry.dayIndex].PushFront(entry);
    return true;
}

// Only logs, and only while the competition system is logging; the result of the read does not
// depend on it. A competition is expected to have a start day, an end day and exactly one draw
// day.
void CompetitionCalendar::Warn(const Competition& competition, std::int32_t draws, bool start, bool end) {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || !system->IsLogging()) return;
    const char* name = competition.GetName();
    const int id = competition.GetRef().index;
    auto warn = [&](const char* what) {
        char line[512];
        std::snprintf(line, sizeof(line), "****** WARNING ******** Competition [%s] - [%d] - %s\n", name, id,
                      what);
        system->Log(line);
    };
    if (draws == 0) warn("Does not have DRAW Day");
    if (!start) warn("Does not have START Day");
    if (!end) warn("Does not have END Day");
    if (draws > 1) warn("Has More than 1 Drawday");
}

std::int32_t CompetitionCalendar::ReadText(Competition& competition, R2Block* block, const char* name) {
    if (!block || !name || !slots_) return kTextMissing;
    R2Block calendar;
    block->FindBlock(2, calendar, name);
    if (!R2BlockFound(calendar)) return kTextMissing;
    std::int32_t draws = 0;
    bool start = false, end = false;
    std::int32_t result = kTextRead;
    // Block names only drive the search, and gaps in the numbering are skipped. The slot comes
    // from the entry's own day_index, so block day_3 may well fill slot 200.
    for (std::int32_t i = 0; i < kUsedSlots; ++i) {
        char dayName[32];
        std::snprintf(dayName, sizeof(dayName), "day_%d", i);
        R2Block day;
        calendar.FindBlock(2, day, dayName);
        if (!R2BlockFound(day)) continue;
        DayEntry entry;
        entry.date = static_cast<std::uint32_t>(R2Int(day, "day", 0));
        entry.dayIndex = R2Int(day, "day_index", 0);
        entry.dayType = static_cast<std::uint32_t>(R2Int(day, "day_type", 0));
        entry.gAmount = R2Int(day, "g_amount", 0);
        entry.tvAmount = R2Int(day, "tv_amount", 0);
        entry.gTime = R2Int(day, "g_time", 0);
        entry.tv1Time = R2Int(day, "tv1_time", 0);
        entry.tv2Time = R2Int(day, "tv2_time", 0);
        if (!Store(competition, entry, draws, start, end)) {
            // Reading stops at the first bad day, yet Warn still runs below on what was stored up
            // to then. ReadFileBlock returns without warnings in the same case.
            result = kTextBadDay;
            break;
        }
    }
    Warn(competition, draws, start, end);
    return result;
}

bool CompetitionCalendar::ReadFileBlock(Competition& competition, ByteReader& in) {
    if (!slots_) return false;
    const std::uint32_t count = in.u32();
    // Checks the whole block against the remaining input before the loop, so a count that is too
    // large fails here with nothing stored.
    if (!in.ok() || !in.has(static_cast<std::size_t>(count) * DayEntry::kFileSize)) return false;
    std::int32_t draws = 0;
    bool start = false, end = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        DayEntry entry;
        in.skip(4);
        entry.date = in.u32();
        entry.dayIndex = in.i32();
        entry.dayType = in.u32();
        entry.gAmount = in.i32();
        entry.tvAmount = in.i32();
        entry.gTime = in.i32();
        entry.tv1Time = in.i32();
        entry.tv2Time = in.i32();
        entry.extra = in.u32();
        if (!Store(competition, entry, draws, start, end)) return false;
    }
    Warn(competition, draws, start, end);
    return in.ok();
}

void CompetitionCalendar::WriteFileBlock(const Competition& competition, ByteWriter& out) const {
    std::vector<const DayEntry*> entries;
    for (std::int32_t i = 0; slots_ && i < kUsedSlots; ++i) {
        const auto& list = slots_[i].Entries();
        // Reading puts each entry at the front of its slot: write the slot's
        // entries back to front so that they read back in the same order.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->owner.Equals(competition.GetRef())) entries.push_back(&*it);
        }
    }
    // The entries are gathered first because their count has to precede them. For a slot holding
    // B, A the file gets A, B, and pushing those to the front in turn gives B, A again.
    out.u32(static_cast<std::uint32_t>(entries.size()));
    for (const DayEntry* entry : entries) entry->Write(out);
}

// Fills out with entries whose owner has the given definition and whose type shares a bit with
// mask, in slot order, stopping at kMaxListedDays. The pointers lead into the slots' own lists, so
// use them before the calendar changes.
std::int32_t CompetitionCalendar::ListDefinitionDays(const CompetitionSystem& system, ObjectRef definition,
                                                     std::uint32_t mask,
                                                     std::vector<const DayEntry*>& out) const {
    out.clear();
    out.reserve(kMaxListedDays);
    for (std::int32_t i = 0; slots_ && i < kUsedSlots; ++i) {
        for (const DayEntry& entry : slots_[i].Entries()) {
            if (static_cast<std::int32_t>(out.size()) >= kMaxListedDays)
                return static_cast<std::int32_t>(out.size());
            const Competition* owner = system.GetCompetition(entry.owner.index);
            if (!owner || !owner->Definition().Equals(definition) || (entry.dayType & mask) == 0) continue;
            out.push_back(&entry);
        }
    }
    return static_cast<std::int32_t>(out.size());
}

// Rewrites each entry's index and date from the slot it sits in, replacing what was read. Only
// start and end entries move a competition's first and last calendar day, and they only widen that
// span, never narrow it.
void CompetitionCalendar::RefreshDates(CompetitionSystem& system) {
    if (!slots_) return;
    const std::uint32_t base = baseDate_.ToMinutes();
    for (std::int32_t i = 0; i < kUsedSlots; ++i) {
        // From kYearSlots on, the slot number runs one ahead of the day count, so slots kYearSlots
        // - 1 and kYearSlots get the same date.
        const std::uint32_t day = static_cast<std::uint32_t>(i < kYearSlots ? i : i - 1);
        for (DayEntry& entry : slots_[i].Entries()) {
            entry.dayIndex = i;
            entry.date = base + day * kMinutesPerDay;
            if ((entry.dayType & (DayEntry::kEnd | DayEntry::kStart)) == 0) continue;
            Competition* competition = system.GetCompetition(entry.owner.index);
            if (!competition || !competition->GetRef().Equals(entry.owner)) continue;
            PackedDate date;
            date.SetFromMinutes(entry.date);
            if (date.IsBefore(competition->FirstCalendarDay())) competition->SetFirstCalendarDay(date);
            if (date.IsAfter(competition->LastCalendarDay())) competition->SetLastCalendarDay(date);
            competition->SetOneYearSeason(competition->FirstCalendarDay().Year() ==
                                          competition->LastCalendarDay().Year());
        }
    }
}

// Moves the template's span to the next season. With a calendar from August 2002 to May 2003, a
// season start in 2002 and today in May 2003, a stays 0 and the new season runs from August 2003
// to May 2004. With a calendar inside 2002 that ends in November 2002, today shares the season
// start's year, so a is 1 and both dates land in 2003.
void CompetitionCalendar::SetSeasonDates(Competition& competition, PackedDate today) {
    const PackedDate first = competition.FirstCalendarDay();
    const PackedDate last = competition.LastCalendarDay();
    std::int32_t a = 0;
    // No season has been set yet and the template lies in its second year, so the first season
    // starts the year after today's.
    if (competition.SeasonStart().Year() == 0 && first.Year() == 2003) a = 1;
    if (today.Year() == competition.SeasonStart().Year()) a += 1;
    PackedDate start = first;
    start.MoveToYear(today.Year() + a);
    PackedDate end = last;
    end.MoveToYear(today.Year() + (last.Year() - first.Year()) + a);
    competition.SetSeasonStart(start);
    competition.SetSeasonEnd(end);
}

namespace {

constexpr std::int32_t kTemplateFirstYear = 2002;
constexpr std::int32_t kTemplateSecondYear = 2003;

// A year difference taken modulo 2, also for dates before the season start.
std::int32_t Parity(std::int32_t years) {
    // The remainder keeps the sign of years in C++: -1 % 2 is -1, and adding 2 before the second
    // remainder gives 1 rather than a negative slot offset.
    return ((years % 2) + 2) % 2;
}

bool IsOwnEntry(const Competition& competition, const DayEntry& entry) {
    return entry.owner.Equals(competition.GetRef());
}

}  // namespace

// Even years from the season start use the template's first year, odd ones its second. For a
// season starting in 2004, October 2004 gives p = 0 and a 2002 date, while March 2005 gives p = 1
// and a 2003 date, kYearSlots further on. Returns -1 when the date cannot be moved to that year.
std::int32_t CompetitionCalendar::SlotIndexForDate(const Competition& competition, PackedDate date) {
    std::int32_t years = date.Year() - competition.SeasonStart().Year();
    if (competition.FirstCalendarDay().Year() == kTemplateSecondYear &&
        competition.LastCalendarDay().Year() == kTemplateSecondYear) {
        // A calendar wholly in 2003 has its entries in the second-year slots, although its dates
        // share the season start's year. The extra year turns p from 0 to 1 so that they are
        // found.
        years += 1;
    }
    const std::int32_t p = Parity(years);
    PackedDate moved = date;
    if (moved.MoveToYear(kTemplateFirstYear + p) == kInvalidMinutes) return -1;
    return moved.DayOfYear() + kYearSlots * p;
}

// Gives the plain day of the year, without the kYearSlots offset that SlotIndexForDate adds for a
// second year.
std::int32_t CompetitionCalendar::SlotForFixedDate(const Competition& competition, PackedDate date) {
    const std::int32_t p = Parity(date.Year() - competition.SeasonStart().Year());
    PackedDate moved = date;
    moved.SetYear(static_cast<std::uint32_t>(competition.FirstCalendarDay().Year() + p));
    return moved.DayOfYear();
}

const DayEntry* CompetitionCalendar::FindDayEntry(const Competition& competition, PackedDate date,
                                                  bool fixed) const {
    const std::int32_t slot =
        fixed ? SlotForFixedDate(competition, date) : SlotIndexForDate(competition, date);
    if (!slots_ || slot < 0 || slot >= kUsedSlots) return nullptr;
    for (const DayEntry& entry : slots_[slot].Entries()) {
        if (!IsOwnEntry(competition, entry)) continue;
        // An entry matches only the lookup of its own kind, so the two lookups in DispatchDay
        // cannot return the same entry. The first match wins.
        if (((entry.dayType & DayEntry::kFixedDate) != 0) == fixed) return &entry;
    }
    return nullptr;
}

// n counts from 0 and counts entries, not slots: two match entries in one slot are two match days.
const DayEntry* CompetitionCalendar::NthMatchDay(const Competition& competition, std::int32_t n) const {
    if (!slots_ || n < 0) return nullptr;
    std::int32_t seen = 0;
    for (std::int32_t i = 0; i < kUsedSlots; ++i) {
        for (const DayEntry& entry : slots_[i].Entries()) {
            if (!IsOwnEntry(competition, entry) ||
                (entry.dayType & (DayEntry::kMatch | DayEntry::kMatchSecond)) == 0)
                continue;
            if (seen++ == n) return &entry;
        }
    }
    return nullptr;
}

const DayEntry* CompetitionCalendar::NextDay(const Competition& competition, const DayEntry* after,
                                             std::uint32_t mask) const {
    if (!slots_) return nullptr;
    // The search starts strictly after the given entry's slot, relying on dayIndex being that
    // slot. Without an entry it starts at slot 1, so slot 0 is never returned.
    const std::int32_t first = (after ? after->dayIndex : 0) + 1;
    for (std::int32_t i = std::max(first, 1); i < kUsedSlots; ++i) {
        for (const DayEntry& entry : slots_[i].Entries()) {
            if (IsOwnEntry(competition, entry) && (entry.dayType & mask) != 0) return &entry;
        }
    }
    return nullptr;
}

const DayEntry* CompetitionCalendar::PrevDay(const Competition& competition, const DayEntry* before,
                                             std::uint32_t mask) const {
    // Unlike NextDay, a null entry has no default starting point and yields null.
    if (!slots_ || !before) return nullptr;
    for (std::int32_t i = std::min(before->dayIndex - 1, kUsedSlots - 1); i >= 1; --i) {
        for (const DayEntry& entry : slots_[i].Entries()) {
            if (IsOwnEntry(competition, entry) && (entry.dayType & mask) != 0) return &entry;
        }
    }
    return nullptr;
}

std::int32_t CompetitionCalendar::CountDays(const Competition& competition, const PackedDate* from,
                                            std::uint32_t maskA, std::uint32_t maskB) const {
    if (!slots_) return 0;
    // The slot of from is itself included in the count; a date with no slot counts as 0.
    const std::int32_t first = from ? SlotIndexForDate(competition, *from) : 0;
    if (first < 0) return 0;
    std::int32_t count = 0;
    for (std::int32_t i = first; i < kUsedSlots - 1; ++i) {
        for (const DayEntry& entry : slots_[i].Entries()) {
            if (!IsOwnEntry(competition, entry)) continue;
            // An entry that matches both masks is counted once; a maskB of 0 means there is no
            // second mask.
            if ((entry.dayType & maskA) != 0 || (maskB != 0 && (entry.dayType & maskB) != 0)) ++count;
        }
    }
    return count;
}

void CompetitionCalendar::DispatchEntry(Competition& competition, const DayEntry& entry, PackedDate date) {
    // A failed day operation is neither retried nor reported: the name is
    // asked for and dropped.
    auto done = [&](std::int32_t result) {
        if (result == 0) (void)competition.GetName();
    };
    // One entry may carry several flags, and they run in this fixed order, so a day that both
    // starts and draws is opened before its draw.
    if ((entry.dayType & DayEntry::kStart) != 0) done(competition.Start(entry));
    if ((entry.dayType & DayEntry::kDraw) != 0) done(competition.Draw(entry));
    if ((entry.dayType & DayEntry::kSplit) != 0) done(competition.OnSplitDay(entry));
    if ((entry.dayType & DayEntry::kEnd) != 0) {
        done(competition.End(entry));
        // Runs after End, which therefore still sees the dates of the season it closes, and runs
        // even when End reports failure.
        SetSeasonDates(competition, date);
    }
    if (entry.extra != 0) done(competition.OnDayExtra(entry, competition));
    if (GameWorld* world = CurrentWorld()) {
        const GameClock& clock = world->Clock();
        // These hooks are reached only through a dispatched entry, and run twice on a day with
        // both a fixed and an ordinary entry.
        if (clock.IsNewWeek()) done(competition.OnNewWeek(entry));
        if (clock.IsNewMonth()) done(competition.OnNewMonth(entry));
        if (clock.IsNewYear()) done(competition.OnNewYear(entry));
    }
}

std::int32_t CompetitionCalendar::DispatchDay(Competition& competition, PackedDate date) const {
    // Each entry is copied before it is dispatched: a day operation may
    // change the calendar's lists.
    if (const DayEntry* fixed = FindDayEntry(competition, date, true)) {
        const DayEntry entry = *fixed;
        DispatchEntry(competition, entry, date);
    }
    // Looked up only after the fixed entry has run: an end day there moves the season start, and
    // this search then uses the new one. The same holds for tomorrow's lookup below.
    if (const DayEntry* day = FindDayEntry(competition, date, false)) {
        const DayEntry entry = *day;
        DispatchEntry(competition, entry, date);
    }
    PackedDate tomorrow = date;
    tomorrow.NextDay();
    if (const DayEntry* eve = FindDayEntry(competition, tomorrow, false)) {
        // The eve call needs tomorrow's ordinary entry to carry kMatch; kMatchSecond alone does
        // not trigger it.
        if ((eve->dayType & DayEntry::kMatch) != 0) {
            const DayEntry entry = *eve;
            competition.OnMatchDayEve(entry);
        }
    }
    return 0;
}

}  // namespace varnok
