/*
 * Keeps the matches of the competitions: makes them, moves clashing ones, finds and lists them,
 * plays them day by day, saves and loads them. Two views share the same fixtures: days_ holds one
 * FixtureList per date in ascending order, while table_ leads from a fixture id to its Fixture and
 * clubFixtures_ from a club index to sorted fixture ids. ids_ marks the claimed ids. EnterFixture,
 * ClearFixtureSlot and ReleaseId keep the table and the club index in step. Init or LoadChunks has
 * to run before a fixture can be found by id.
 */
#include "competitions/fixture_system.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/byte_io.h"
#include "base/object_ref_kinds.h"
#include "base/output_hooks.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Competition index of the one competition the developer report covers.
constexpr std::uint16_t kReportedCompetition = 8847;

// Takes the date by value, so clearing the time leaves the caller's date alone. Two times on one
// day give the same number.
std::uint32_t DayMinutes(PackedDate date) {
    date.ClearTime();
    return date.ToMinutes();
}

// Compares the calendar fields alone, so times of day carried by either date make no difference.
bool SameDay(PackedDate a, PackedDate b) {
    return a.Day() == b.Day() && a.Month() == b.Month() && a.Year() == b.Year();
}

// A null entry counts as not fixed: a fixture loaded without a day entry can reach this test.
bool FixedDate(const DayEntry* entry) {
    return entry && (entry->dayType & DayEntry::kFixedDate) != 0;
}

// One "FIX_SYS" record as read, before anything is rebuilt from it.
struct SavedFixture {
    std::array<std::uint8_t, MatchReport::kSize> report{};
    ObjectRef competition;
    std::uint32_t day = 0;
    std::uint32_t minute = 0;
    std::uint32_t id = 0;
    std::uint32_t hour = 0;
    std::uint32_t leg = 0;
    std::uint32_t home = 0;
    std::uint32_t slot = 0;
    std::uint32_t gate = 0;
    std::uint32_t away = 0;
    bool replay = false;
    bool friendly = false;

    // Mirrors WriteRecord field by field: the report bytes, then 20 bytes of packed words. The two
    // have to change together, and kRecordSize with them, because LoadChunks reads records of
    // exactly that size.
    void Read(ByteReader& in) {
        in.bytes(report.data(), report.size());
        const std::uint32_t competitionWord = in.u32();
        // The index sits in the low 16 bits and the type in the top 8; the 8 bits between are
        // ignored. Loading looks the competition up by its index alone.
        competition = ObjectRef(static_cast<std::uint16_t>(competitionWord & 0xFFFF),
                                static_cast<std::uint8_t>(competitionWord >> 24));
        day = in.u32();
        minute = in.u16() & 0x1F;
        in.u16();
        const std::uint32_t first = in.u32();
        // From the low end: 13 bits of id, 5 of hour, 3 of leg, 11 of home club. Id 5, hour 15,
        // leg 1 and home club 20 pack to 5 + 122880 + 262144 + 41943040 = 42328069, and shifting
        // that right by 21 gives 20 again.
        id = first & 0x1FFF;
        hour = (first >> 13) & 0x1F;
        leg = (first >> 18) & 0x7;
        home = first >> 21;
        const std::uint32_t second = in.u32();
        // From the low end: 16 bits of calendar slot, 3 of gate category, 11 of away club, then
        // one bit each for replay and friendly. The away club needs its mask because the two flags
        // lie above it; the home club fills the top of its word and needs none.
        slot = second & 0xFFFF;
        gate = (second >> 16) & 0x7;
        away = (second >> 19) & 0x7FF;
        replay = ((second >> 30) & 1) != 0;
        friendly = (second >> 31) != 0;
    }
};

// Packs one fixture in the layout SavedFixture::Read expects. The day is stored as the minutes of
// the list that holds the fixture, not as the fixture's own kick-off.
void WriteRecord(const Fixture& fixture, ByteWriter& out) {
    const auto report = fixture.Report().Bytes();
    for (std::uint8_t b : report) out.u8(b);
    const ObjectRef competition = fixture.GetCompetitionRef();
    out.u32(static_cast<std::uint32_t>(competition.index) |
            (static_cast<std::uint32_t>(competition.type) << 24));
    out.u32(fixture.DayList() ? fixture.DayList()->Minutes() : 0);
    out.u16(static_cast<std::uint16_t>(fixture.KickOffMinute()));
    out.u16(0);
    // Of these four values only the leg is masked, so the others have to fit their room: an id
    // below 8192, an hour below 32, a club id below 2048. A larger id or hour would spill into the
    // field above it, and a larger club id would lose its top bits.
    out.u32(fixture.Id() | (fixture.KickOffHour() << 13) | ((fixture.Leg() & 7) << 18) |
            (fixture.HomeId() << 21));
    const DayEntry* entry = fixture.GetDayEntry();
    // What is stored is the entry's place in the calendar, not the entry itself; LoadChunks finds
    // the entry again from this slot and the competition.
    const std::uint32_t slot = entry ? static_cast<std::uint32_t>(entry->dayIndex) & 0xFFFF : 0;
    out.u32(slot | (fixture.GateCategory() << 16) | (fixture.AwayId() << 19) |
            (fixture.IsReplay() ? 1u << 30 : 0) | (fixture.IsFriendly() ? 1u << 31 : 0));
}

// The scout of the user's club sent to watch the next opponent (the one in
// the standing assignment); empty without a user or such a scout.
ObjectRef UserMatchScout() {
    const UserManager* user = CurrentUserManager();
    return user ? user->FindScoutInState6() : ObjectRef();
}

}  // namespace

FixtureSystem* CurrentFixtureSystem() {
    CompetitionSystem* system = CurrentCompetitionSystem();
    return system ? system->GetFixtureSystem() : nullptr;
}

FixtureSystem::FixtureSystem() = default;

// The day lists go first, while ids_ and table_ still stand, so a ReleaseId call made as fixtures
// go would still find both.
FixtureSystem::~FixtureSystem() {
    DeleteDays();
    ids_.Free();
    table_.clear();
}

void FixtureSystem::DeleteDays() {
    days_.Clear();
}

// Starts empty, with kIdCount null table entries. Index 0 is never a usable fixture id, so the
// real ids run from 1 to kIdCount - 1. The result is that of the id store's allocation, which
// LoadChunks reads as failed when zero.
std::int32_t FixtureSystem::Init() {
    DeleteDays();
    flags_ = 0;
    nesting_ = 0;
    table_.assign(kIdCount, nullptr);
    clubFixtures_.clear();
    return ids_.Allocate(kIdCount);
}

PackedDate FixtureSystem::Today() {
    return WorldDay();
}

// Null for a ref of another type, for id 0, for an id past the table and for an id that no fixture
// holds, so callers have to test the result.
Fixture* FixtureSystem::GetFixture(ObjectRef ref) const {
    if (ref.type != Fixture::kType || ref.index == 0 || ref.index >= table_.size()) return nullptr;
    return table_[ref.index];
}

// Drops the pointer and the club index entries but leaves the id's bit in ids_ as it is; ReleaseId
// is the method that clears the bit. The held fixture must still be alive here, since its clubs
// are read to find the index entries.
void FixtureSystem::ClearFixtureSlot(ObjectRef ref) {
    if (ref.type != Fixture::kType || ref.index >= table_.size()) return;
    if (const Fixture* held = table_[ref.index]) UnindexFixture(*held);
    table_[ref.index] = nullptr;
}

// The back pointer is set even when the id is out of range; the table and the club index take the
// fixture only under a usable id. It does not touch ids_, so claiming the id is up to the caller.
void FixtureSystem::EnterFixture(Fixture& fixture) {
    fixture.SetSystem(this);
    if (fixture.Id() == 0 || fixture.Id() >= table_.size()) return;
    table_[fixture.Id()] = &fixture;
    IndexFixture(fixture);
}

// Puts the id in the lists of both clubs. Each list stays sorted and free of repeats, which the
// binary searches here and in UnindexFixture depend on; entering the same fixture twice changes
// nothing.
void FixtureSystem::IndexFixture(const Fixture& fixture) {
    const auto id = static_cast<std::uint16_t>(fixture.Id());
    for (const std::uint32_t club : {fixture.HomeId(), fixture.AwayId()}) {
        if (club == 0) continue;
        // The outer vector grows on demand to the highest club index seen: club 40 arriving when
        // 10 lists exist makes it 41 lists, the new ones empty.
        if (club >= clubFixtures_.size()) clubFixtures_.resize(club + 1);
        std::vector<std::uint16_t>& ids = clubFixtures_[club];
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at == ids.end() || *at != id) ids.insert(at, id);
    }
}

// Finds the lists through the clubs the fixture has now. Its clubs must therefore not change
// between IndexFixture and this call, or the id would stay behind in the old club's list.
void FixtureSystem::UnindexFixture(const Fixture& fixture) {
    const auto id = static_cast<std::uint16_t>(fixture.Id());
    for (const std::uint32_t club : {fixture.HomeId(), fixture.AwayId()}) {
        if (club >= clubFixtures_.size()) continue;
        std::vector<std::uint16_t>& ids = clubFixtures_[club];
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id) ids.erase(at);
    }
}

// A club's list may name an id whose table entry now holds another club's
// fixture (an entry replaced without its release): `HasClub` keeps those out.
template <typename Visit>
void FixtureSystem::ForEachFixture(ObjectRef club, Visit visit) const {
    // Without a club the whole table is walked, with one only that club's ids. Both go in
    // ascending id order, so lists built on this are ordered by id and not by date.
    if (!club.IsClub()) {
        for (const Fixture* fixture : table_) {
            if (fixture) visit(*fixture);
        }
        return;
    }
    if (club.index >= clubFixtures_.size()) return;
    for (const std::uint16_t id : clubFixtures_[club.index]) {
        const Fixture* fixture = table_[id];
        if (fixture && fixture->HasClub(club)) visit(*fixture);
    }
}

void FixtureSystem::ReleaseId(const Fixture& fixture) {
    const std::uint32_t id = fixture.Id();
    if (id == 0 || id >= table_.size()) return;
    // The entry is dropped only if it still points to this very fixture, so releasing one that has
    // been replaced does not remove its successor from the table.
    if (table_[id] == &fixture) {
        UnindexFixture(fixture);
        table_[id] = nullptr;
    }
    ids_.ClearBit(id);
}

FixtureSystem::DayNode* FixtureSystem::FindDay(PackedDate date) const {
    for (DayNode* node = days_.First(); node; node = node->next) {
        if (SameDay(node->item->Date(), date)) return node;
    }
    return nullptr;
}

FixtureList* FixtureSystem::GetDayList(PackedDate date) const {
    DayNode* node = FindDay(date);
    return node ? node->item : nullptr;
}

// Rounds down to midnight before comparing: with 1440 minutes to a day, 3000 becomes 2880, the
// start of the third day counted from zero.
FixtureSystem::DayNode* FixtureSystem::FindDayAtMinutes(std::uint32_t minutes) const {
    const std::uint32_t day = minutes - minutes % kMinutesPerDay;
    for (DayNode* node = days_.First(); node; node = node->next) {
        if (node->item->Minutes() == day) return node;
    }
    return nullptr;
}

FixtureList* FixtureSystem::GetDayListAtMinutes(std::uint32_t minutes) const {
    DayNode* node = FindDayAtMinutes(minutes);
    return node ? node->item : nullptr;
}

FixtureList::Node* FixtureSystem::FirstFixtureOfDay(PackedDate date) const {
    if (date.Value() == 0) return nullptr;
    const FixtureList* list = GetDayList(date);
    return list ? list->First() : nullptr;
}

// The result may lie before or after the date, and is null only when there are no days at all.
FixtureSystem::DayNode* FixtureSystem::FindNearestDay(PackedDate date) const {
    const std::int64_t target = DayMinutes(date);
    DayNode* best = nullptr;
    std::int64_t bestDistance = 0;
    for (DayNode* node = days_.First(); node; node = node->next) {
        // Widened to 64 bits because the minutes are unsigned and an earlier day would otherwise
        // wrap round to a huge distance.
        std::int64_t distance = static_cast<std::int64_t>(node->item->Minutes()) - target;
        if (distance < 0) distance = -distance;
        // Strictly nearer wins, so on a tie the earlier day stays: for day 10 with lists on days 8
        // and 12, both 2880 minutes off, day 8 is returned.
        if (!best || distance < bestDistance) {
            best = node;
            bestDistance = distance;
        }
    }
    return best;
}

// Each date has at most one list, and a new one goes in front of the first later day. That
// ascending order is what PlayDaysLeftBehind, the next and previous searches and ListMatchDays
// rest on. A zero date gets no list.
FixtureSystem::DayNode* FixtureSystem::GetOrCreateDay(PackedDate date) {
    if (date.Value() == 0) return nullptr;
    if (DayNode* node = FindDay(date)) return node;
    auto* list = new FixtureList(date, this);
    for (DayNode* node = days_.First(); node; node = node->next) {
        if (node->item->Minutes() > list->Minutes()) return days_.InsertBefore(node, list);
    }
    return days_.Append(list);
}

std::int32_t FixtureSystem::CountFixtures() const {
    std::int32_t n = 0;
    for (DayNode* node = days_.First(); node; node = node->next) n += node->item->Count();
    return n;
}

// Carries a calendar entry over to the competition's current season. The entry's offset in years
// from the first calendar day is added to the year the season starts in: an entry in 2002 with a
// calendar from 2001 and a season starting in 2005 gives 2005 + 1 = 2006. The offset keeps the
// later part of a season that crosses New Year in the later year.
PackedDate FixtureSystem::EntryDate(const Competition& competition, const DayEntry& entry, bool honourFixed) {
    PackedDate date;
    date.SetFromMinutes(entry.date);
    const std::int32_t parity = date.Year() - competition.FirstCalendarDay().Year();
    const std::int32_t year = competition.SeasonStart().Year() + parity;
    // A fixed date has only its year replaced, while other entries go through MoveToYear. A caller
    // that passes false treats both kinds alike.
    if (honourFixed && (entry.dayType & DayEntry::kFixedDate) != 0) {
        date.SetYear(static_cast<std::uint32_t>(year));
    } else {
        date.MoveToYear(year);
    }
    return date;
}

// Makes a fixture on the entry's day. If one of the clubs already plays that day, one of the two
// fixtures is rescheduled first, through another call of this method. Null means that no fixture
// was made; a non-null result may lie on another day than the one asked for.
Fixture* FixtureSystem::AddFixture(ObjectRef requested, const DayEntry* entry, Competition* competition,
                                   ObjectRef home, ObjectRef away, std::uint32_t leg) {
    // Moves that keep displacing each other end here.
    if (++nesting_ > kMaxNesting) {
        WriteDebugLine("Fixture system: too many nested fixture moves; fixture not made");
        nesting_ = 0;
        return nullptr;
    }
    if (home.index == 0 || home.type == 0 || away.index == 0 || away.type == 0) return nullptr;
    if (!entry || !competition) {
        WriteDebugLine("Fixture system: no day for the fixture; fixture not made");
        return nullptr;
    }
    const PackedDate date = EntryDate(*competition, *entry, true);

    if (FixtureList* day = GetDayList(date)) {
        if (Fixture* other = day->FindClubFixture(home, away, false)) {
            const DayEntry* otherEntry = other->GetDayEntry();
            // Two fixed dates cannot give way to each other, so the fixture already there stays
            // and the new one is refused.
            if (FixedDate(otherEntry) && FixedDate(entry)) return nullptr;
            Competition* otherCompetition = other->GetCompetition();
            // A fixture without a competition counts as 50 when the two are compared.
            const std::int32_t otherPriority = otherCompetition ? otherCompetition->GetDefinitionValue() : 50;
            // The new fixture gives way to a fixed one, or to one whose definition value is
            // higher, unless the new date is itself fixed. With 60 already there against 40 the
            // new one moves; with 50 against 50 the comparison is not strict enough and the one
            // already there moves.
            const bool newMoves = FixedDate(otherEntry) ||
                                  (otherPriority > competition->GetDefinitionValue() && !FixedDate(entry));
            if (newMoves) {
                const DayEntry* moved = competition->Reschedule(*entry, home, away);
                if (!moved) {
                    WriteDebugLine(
                        "Fixture system: no free day to move the new fixture to; fixture not made");
                    return nullptr;
                }
                // Starts again with the new entry, so the new day is checked for clashes too. The
                // requested id is passed on unclaimed, because ids are claimed only after the
                // clash has been settled.
                return AddFixture(requested, moved, competition, home, away, leg);
            }
            // The fixture already there moves; it needs a day to move to.
            const DayEntry* moved = otherCompetition && otherEntry
                                        ? otherCompetition->Reschedule(*otherEntry, home, away)
                                        : nullptr;
            if (!moved) {
                WriteDebugLine(
                    "Fixture system: no free day to move the clashing fixture to; fixture not made");
                return nullptr;
            }
            // Clubs and leg are copied out before the delete, as they are needed to make the
            // fixture again.
            const ObjectRef otherHome = other->HomeRef();
            const ObjectRef otherAway = other->AwayRef();
            const std::uint32_t otherLeg = other->Leg();
            day->RemoveFixture(other);
            // Takes the pointer out of the table and the club index while the fixture is still
            // alive; after the delete, a lookup by id would reach freed memory.
            ClearFixtureSlot(other->GetRef());
            delete other;
            // An empty ref asks for any free id, so the moved fixture may come back under another
            // one.
            AddFixture(ObjectRef(), moved, otherCompetition, otherHome, otherAway, otherLeg);
        }
    }

    std::uint32_t id = 0;
    if (requested.type == Fixture::kType) {
        id = requested.index;
        // A requested id is given exactly or not at all: one already in use fails instead of
        // falling back to another.
        if (id == 0 || id >= static_cast<std::uint32_t>(kIdCount) || ids_.TestBit(id)) return nullptr;
        ids_.SetBit(id);
    } else {
        id = ids_.ClaimFirstClear();
        // The bit store reaches a few bits past the table: those are no ids.
        if (id >= static_cast<std::uint32_t>(kIdCount)) ids_.ClearBit(id);
        if (id == 0 || id >= static_cast<std::uint32_t>(kIdCount)) {
            WriteDebugLine("Fixture system: every fixture id is in use; fixture not made");
            return nullptr;
        }
    }
    DayNode* dayNode = GetOrCreateDay(date);
    FixtureList::Node* node = dayNode ? dayNode->item->Add(id, date, competition, home, away, leg) : nullptr;
    // Undoes the two steps above: the id is given back, and a day created just for this fixture is
    // removed, so no empty list stays among the days.
    if (!node) {
        ids_.ClearBit(id);
        if (dayNode && dayNode->item->Count() == 0) days_.DeleteNode(dayNode);
        return nullptr;
    }
    node->item->SetDayEntry(entry);
    nesting_ = 0;
    return node->item;
}

Fixture* FixtureSystem::FindClubFixtureOnDay(PackedDate date, ObjectRef a, ObjectRef b) const {
    const FixtureList* day = GetDayList(date);
    return day ? day->FindClubFixture(a, b, false) : nullptr;
}

std::int32_t FixtureSystem::RemoveCompetitionFixtures(const Competition& competition) {
    DayNode* node = days_.First();
    // The next node is fetched first because the current one may be deleted when its list runs
    // empty.
    while (node) {
        DayNode* next = node->next;
        node->item->RemoveCompetitionFixtures(competition);
        if (node->item->Count() == 0) days_.DeleteNode(node);
        node = next;
    }
    return 1;
}

// Plays what is still open on days before today and returns how many matches that was. Today's own
// matches are left to DailyUpdate.
std::int32_t FixtureSystem::PlayDaysLeftBehind(PackedDate today) {
    const std::uint32_t now = today.ToMinutes();
    // Today's midnight is the limit: day 10 at 15:00 is 15300 minutes, less 900 gives 14400. A
    // list at 12960 is played and one at 14400 is not. The walk can stop at the first later list
    // because the days are in ascending order.
    const std::uint32_t dayStart = now - now % kMinutesPerDay;
    GameWorld* world = CurrentWorld();
    std::int32_t played = 0;
    for (DayNode* day = days_.First(); day && day->item->Minutes() < dayStart; day = day->next) {
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            Fixture& fixture = *node->item;
            // A match that Play reports as 0 is not counted, and its message stays.
            if (fixture.IsPlayed() || fixture.Play() == 0) continue;
            ++played;
            // Its match-day message offered a match that is over.
            if (world)
                world->Informer().DeleteAllWithIdAndSubject(FixtureList::kMatchDayMessage, fixture.GetRef());
        }
    }
    return played;
}

// Runs one day in a fixed order: older matches first, then the notices for the user's match
// tomorrow, then today's matches.
std::int32_t FixtureSystem::DailyUpdate(PackedDate today) {
    // A day never passes with a match of it unplayed: what the user's match
    // day left (he did not watch) is played before the new day begins.
    PlayDaysLeftBehind(today);
    const ObjectRef user = CurrentUserClub();
    PackedDate tomorrow = today;
    tomorrow.NextDay();
    const FixtureList* next = GetDayList(tomorrow);
    Fixture* eve = next && user.IsClub() ? next->FindClubFixture(user, ObjectRef(), false) : nullptr;
    GameWorld* world = CurrentWorld();
    if (eve && world) {
        // The opponent is the other side: for user club 12 in a match of 12 against 30 it is the
        // away club, 30.
        const ObjectRef opponent = eve->HomeId() == user.index ? eve->AwayRef() : eve->HomeRef();
        MessageManager& informer = world->Informer();
        // The flag holds this message to one posting: Init clears it, and saving and loading carry
        // it over. A friendly neither posts the message nor uses the flag up. The scout's message
        // below does not depend on the flag.
        if ((flags_ & kFlagEveMessagePosted) == 0 && !eve->IsFriendly()) {
            informer.PostMessage(ObjectRef(user.index, ObjectType::kChairman), kEveMessage, {opponent});
            flags_ |= kFlagEveMessagePosted;
        }
        const FixtureHooks& hooks = GetFixtureHooks();
        // An installed hook replaces the lookup of the scout, and another one the setting of his
        // target. Without the second hook the opponent is written straight into the scout.
        const ObjectRef scout = hooks.findMatchScout ? hooks.findMatchScout() : UserMatchScout();
        if (!scout.IsNull()) {
            if (hooks.setScoutTarget) {
                hooks.setScoutTarget(scout, opponent);
            } else if (Scout* watcher = refs::ToScout(scout)) {
                watcher->club = opponent;
            }
            informer.PostMessage(scout, kScoutMessage, {opponent});
        }
    }
    if (FixtureList* day = GetDayList(today); day && day->Count() > 0) day->PlayDay(today);
    return 0;
}

// Plays today's other matches under the same definition as the user's own match, which is itself
// left alone. It returns 1 on every path, so the result does not tell whether anything was played.
std::int32_t FixtureSystem::PlayRestOfUserMatchDay() {
    FixtureList* day = GetDayList(Today());
    if (!day) return 1;
    const ObjectRef user = CurrentUserClub();
    if (!user.IsClub() || !refs::ToClub(user)) return 1;
    const Fixture* mine = day->FindClubFixture(user, ObjectRef(), false);
    if (!mine) return 1;
    std::vector<Fixture*> fixtures;
    // The user's own match is among those listed, so a count of 1 means there is nothing else to
    // play.
    if (day->ListDefinitionFixtures(mine->GetDefinitionRef(), fixtures) > 1) {
        for (Fixture* fixture : fixtures) {
            // Asked each time the match-day message is opened: a fixture
            // already played is never played (and counted) again.
            if (!fixture->HasClub(user) && !fixture->IsPlayed()) fixture->Play();
        }
    }
    return 1;
}

// Only the index of the club ref is compared, not its type, so callers have to pass a club.
Fixture* FixtureSystem::FindTomorrowsFixture(ObjectRef club, ObjectRef definition) const {
    PackedDate tomorrow = Today();
    tomorrow.NextDay();
    const FixtureList* day = GetDayList(tomorrow);
    if (!day) return nullptr;
    for (FixtureList::Node* node = day->First(); node; node = node->next) {
        const Fixture& fixture = *node->item;
        if ((fixture.HomeId() == club.index || fixture.AwayId() == club.index) &&
            fixture.GetDefinitionRef().Equals(definition)) {
            return node->item;
        }
    }
    return nullptr;
}

// Walks forward from the day nearest to today. european 1 leaves European matches out and 2 keeps
// only those; homeAway 1 wants the club at home and 2 not at home; other values do not filter.
// Each day offers the single match FindClubFixture returns, and if that fails a filter the search
// goes on to the next day.
Fixture* FixtureSystem::FindNextFixture(ObjectRef club, ObjectRef competition, std::int32_t european,
                                        std::int32_t homeAway) const {
    // With this value the named competition must exist and have an active definition; otherwise
    // the search ends with nothing before any day is looked at.
    if (european == 1) {
        const CompetitionSystem* system = CurrentCompetitionSystem();
        const Competition* named = system ? system->GetCompetition(competition.index) : nullptr;
        const CompetitionDefinition* definition = named ? named->GetDefinition() : nullptr;
        if (!definition || !definition->IsActive()) return nullptr;
    }
    for (DayNode* node = FindNearestDay(Today()); node; node = node->next) {
        Fixture* fixture = node->item->FindClubFixture(club, ObjectRef(), false);
        if (!fixture) continue;
        if (!competition.IsNull() && !fixture->GetCompetitionRef().Equals(competition)) continue;
        if (european == 1 && fixture->IsEuropeanMatch()) continue;
        if (european == 2 && !fixture->IsEuropeanMatch()) continue;
        const bool atHome = club.type == ObjectType::kClub && fixture->HomeId() == club.index;
        if (homeAway == 1 && !atHome) continue;
        if (homeAway == 2 && atHome) continue;
        return fixture;
    }
    return nullptr;
}

Fixture* FixtureSystem::FindClubNextMatch(ObjectRef club) const {
    return FindNextFixture(club, ObjectRef(), 0, 0);
}

// The backward counterpart of FindNextFixture: the same start and the same meaning of european,
// but it follows the prev links and has no home or away filter.
Fixture* FixtureSystem::FindPreviousFixture(ObjectRef club, ObjectRef competition,
                                            std::int32_t european) const {
    if (european == 1) {
        const CompetitionSystem* system = CurrentCompetitionSystem();
        const Competition* named = system ? system->GetCompetition(competition.index) : nullptr;
        const CompetitionDefinition* definition = named ? named->GetDefinition() : nullptr;
        if (!definition || !definition->IsActive()) return nullptr;
    }
    for (DayNode* node = FindNearestDay(Today()); node; node = node->prev) {
        Fixture* fixture = node->item->FindClubFixture(club, ObjectRef(), true);
        if (!fixture) continue;
        if (!competition.IsNull() && !fixture->GetCompetitionRef().Equals(competition)) continue;
        if (european == 1 && fixture->IsEuropeanMatch()) continue;
        if (european == 2 && !fixture->IsEuropeanMatch()) continue;
        return fixture;
    }
    return nullptr;
}

// Fills filter.out with the refs of the fixtures that pass every filter set, in id order. The old
// contents are released first, so they are gone even when nothing matches. Zero leaves a filter
// off, except for leg, where any negative value does.
std::int32_t FixtureSystem::ListFixtures(const FixtureFilter& filter) const {
    if (!filter.out) return 0;
    filter.out->Release();
    // Shared by the counting and the filling pass, so that the room allocated and the refs added
    // agree.
    const auto matches = [&](const Fixture& fixture) {
        const ObjectRef club = filter.club;
        if (club.IsClub() && !fixture.HasClub(club)) return false;
        // The competition filter works on two levels: a definition ref matches fixtures through
        // their definition, a competition node ref only those of that one competition. A ref of
        // another type does not filter.
        if (IsDefinitionRef(filter.competition) && !fixture.GetDefinitionRef().Equals(filter.competition)) {
            return false;
        }
        if (filter.competition.type == ObjectType::kCompetitionNode &&
            !fixture.GetCompetitionRef().Equals(filter.competition)) {
            return false;
        }
        if (filter.playedOnly != 0 && !fixture.IsPlayed()) return false;
        const std::uint32_t kickOff = fixture.KickOffMinutes();
        // Both ends are inclusive: a kick-off exactly at from or at to is kept.
        if (filter.from != 0 && kickOff < filter.from) return false;
        if (filter.to != 0 && kickOff > filter.to) return false;
        if (filter.european == 1 && fixture.IsEuropeanMatch()) return false;
        if (filter.european == 2 && !fixture.IsEuropeanMatch()) return false;
        const bool atHome =
            club.type == ObjectType::kClub && club.index != 0 && fixture.HomeId() == club.index;
        const bool away = club.type == ObjectType::kClub && club.index != 0 && fixture.AwayId() == club.index;
        // Both values need a real club in the filter; without one, neither side can match and the
        // list stays empty.
        if (filter.homeAway == 1 && !atHome) return false;
        if (filter.homeAway == 2 && !away) return false;
        if (filter.leg >= 0 && fixture.Leg() != static_cast<std::uint32_t>(filter.leg)) return false;
        if (filter.friendly == 1 && fixture.IsFriendly()) return false;
        if (filter.friendly == 2 && !fixture.IsFriendly()) return false;
        if (filter.roundType != 0) {
            const Competition* competition = fixture.GetCompetition();
            if (!competition || competition->RoundType() != filter.roundType) return false;
        }
        return true;
    };
    std::int32_t count = 0;
    ForEachFixture(filter.club, [&](const Fixture& fixture) { count += matches(fixture) ? 1 : 0; });
    if (count == 0 || !filter.out->Allocate(count)) return 0;
    ForEachFixture(filter.club, [&](const Fixture& fixture) {
        if (matches(fixture)) filter.out->Add(fixture.GetRef());
    });
    return filter.out->Count();
}

std::int32_t FixtureSystem::ListDefinitionFixtures(ObjectRef definition, RefList& out,
                                                   std::uint32_t roundType) const {
    out.Release();
    if (!IsDefinitionRef(definition)) return 0;
    FixtureFilter filter;
    filter.out = &out;
    filter.competition = definition;
    filter.roundType = roundType;
    return ListFixtures(filter);
}

// Counts first and fills second, like ListFixtures, but walks the whole table because the week is
// not part of the filter used there.
std::int32_t FixtureSystem::ListDefinitionWeekFixtures(ObjectRef definition, RefList& out,
                                                       std::uint32_t week) const {
    out.Release();
    if (!IsDefinitionRef(definition)) return 0;
    std::int32_t count = 0;
    const auto matches = [&](const Fixture& f) {
        return f.GetDefinitionRef().Equals(definition) && f.WeekNumber() == week;
    };
    for (const Fixture* fixture : table_) count += fixture && matches(*fixture) ? 1 : 0;
    if (count == 0 || !out.Allocate(count)) return 0;
    for (const Fixture* fixture : table_) {
        if (fixture && matches(*fixture)) out.Add(fixture->GetRef());
    }
    return out.Count();
}

// Days are walked in date order, so this is the match on the earliest day, and within that day the
// first in list order.
Fixture* FixtureSystem::FindFirstDefinitionFixture(ObjectRef definition, bool includeFriendlies) const {
    for (DayNode* day = days_.First(); day; day = day->next) {
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (!includeFriendlies && node->item->IsFriendly()) continue;
            if (node->item->GetDefinitionRef().Equals(definition)) return node->item;
        }
    }
    return nullptr;
}

// Gives the minutes of each day holding a match of the definition, in ascending order. A missing
// vector or a ref that is no definition returns 0 and leaves the vector untouched.
std::int32_t FixtureSystem::ListMatchDays(ObjectRef definition, std::vector<std::uint32_t>* out,
                                          std::uint32_t roundType) const {
    if (!out || !IsDefinitionRef(definition)) return 0;
    out->clear();
    for (DayNode* day = days_.First(); day; day = day->next) {
        const bool holds = roundType == 0 ? day->item->HasDefinition(definition)
                                          : day->item->HasDefinitionFixture(definition, roundType);
        if (holds) out->push_back(day->item->Minutes());
    }
    return static_cast<std::int32_t>(out->size());
}

// Collects calendar entries marked free on which neither club has a match yet, up to kFreeDayRoom
// of them. EntryDate gets the same flag as in AddFixture, so both arrive at the same date for an
// entry.
std::int32_t FixtureSystem::ListFreeDays(ObjectRef definition, std::vector<const DayEntry*>* out, ObjectRef a,
                                         ObjectRef b) const {
    if (!out) return 0;
    out->clear();
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    std::vector<const DayEntry*> entries;
    system->Calendar().ListDefinitionDays(*system, definition, DayEntry::kFree, entries);
    const std::int32_t year = Today().Year();
    // Dividing gives whole day numbers, so the time of day plays no part: minute 144900 is day
    // 100, and so is any other minute of that day.
    const std::uint32_t today = Today().ToMinutes() / kMinutesPerDay;
    for (const DayEntry* entry : entries) {
        if (static_cast<std::int32_t>(out->size()) >= kFreeDayRoom) break;
        // Only a day still to come is free: a match made for today or a
        // day gone by would be played unseen, or never.
        // A clash is looked for on the day the match would be made on.
        const Competition* owner = system->GetCompetition(entry->owner.index);
        PackedDate date;
        if (owner) {
            date = EntryDate(*owner, *entry, true);
            if (date.ToMinutes() / kMinutesPerDay <= today) continue;
        } else {
            date.SetFromMinutes(entry->date);
            date.MoveToYear(year);
        }
        if (!FindClubFixtureOnDay(date, a, b)) out->push_back(entry);
    }
    return static_cast<std::int32_t>(out->size());
}

std::int32_t FixtureSystem::ClubGoalTotals(ObjectRef club, std::int32_t* goalsFor,
                                           std::int32_t* goalsAgainst) const {
    if (!goalsFor || !goalsAgainst || !club.IsClub()) return 0;
    *goalsFor = 0;
    *goalsAgainst = 0;
    ForEachFixture(club, [&](const Fixture& fixture) {
        if (!fixture.IsPlayed()) return;
        // The other side is taken as 1 - side, which needs home and away to be numbered 0 and 1.
        // For the away club in a match that ended 2-1, one goal is added to goalsFor and two to
        // goalsAgainst.
        const std::int32_t side = fixture.AwayId() == club.index ? Fixture::kAway : Fixture::kHome;
        *goalsFor += fixture.Goals(side);
        *goalsAgainst += fixture.Goals(1 - side);
    });
    return 1;
}

// A plain unsigned sum that wraps on overflow, so the order in which the days are added does not
// matter.
std::uint32_t FixtureSystem::Checksum() const {
    std::uint32_t sum = 0;
    for (DayNode* day = days_.First(); day; day = day->next) sum += day->item->Checksum();
    return sum + ids_.Checksum();
}

void FixtureSystem::Report(ObjectRef competition) const {
    CompetitionSystem* system = CurrentCompetitionSystem();
    const Competition* named = system ? system->GetCompetition(competition.index) : nullptr;
    // A competition was found only if the system exists, so system can be used below without
    // another test.
    if (!named || named->IsEuropean() || named->GetRef().index != kReportedCompetition) return;
    const CompetitionDefinition* definition = named->GetDefinition();
    char line[256];
    system->Log(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n");
    system->Log(">>>>\n");
    std::snprintf(line, sizeof line, ">>>> Reporting on [%s[%d]] Fixtures\n",
                  definition ? definition->GetName() : "", named->GetRef().index);
    system->Log(line);
    system->Log(">>>>\n");
    // The date line is printed for each day held, also when the reported competition has no match
    // on it.
    for (DayNode* day = days_.First(); day; day = day->next) {
        const PackedDate date = day->item->Date();
        std::snprintf(line, sizeof line, ">>>> Date %d-%d-%d\n", date.Day(), date.Month(), date.Year());
        system->Log(line);
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (!node->item->GetCompetitionRef().Equals(named->GetRef())) continue;
            const Club* home = node->item->GetHomeClub();
            const Club* away = node->item->GetAwayClub();
            std::snprintf(line, sizeof line, "--> Fixture --> [%s] v [%s]\n", home ? home->GetName() : "",
                          away ? away->GetName() : "");
            system->Log(line);
        }
    }
}

// Writes two chunks, the flags first and then one record per fixture. The first failing step ends
// the save and its result is returned.
std::int32_t FixtureSystem::SaveChunks(SaveImage& image) const {
    std::int32_t result = image.BeginChunk(kHeapChunkName, kHeapRecordSize, 1, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter heap;
    heap.u32(0);
    heap.u32(flags_ & kFlagEveMessagePosted);
    result = image.Write(heap);
    if (result != SaveImage::kOk) return result;
    // The header's count tells LoadChunks how many records to read. It comes from the same day
    // lists the loop below walks, so the two have to stay in agreement.
    result = image.BeginChunk(kChunkName, kRecordSize, CountFixtures(), 1);
    if (result != SaveImage::kOk) return result;
    // Going day by day in list order is what lets the loader restore the order within a day by
    // appending.
    for (DayNode* day = days_.First(); day; day = day->next) {
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            ByteWriter record;
            WriteRecord(*node->item, record);
            result = image.Write(record);
            if (result != SaveImage::kOk) return result;
        }
    }
    return SaveImage::kOk;
}

// Works in two stages: the records are read into saved and checked, then the days, ids, table and
// flags are replaced and the fixtures rebuilt.
std::int32_t FixtureSystem::LoadChunks(SaveImage& image) {
    std::int32_t result = image.FindChunk(kHeapChunkName, kHeapRecordSize);
    if (result != SaveImage::kOk) return result;
    std::array<std::uint8_t, kHeapRecordSize> heap{};
    result = image.Read(heap.data(), kHeapRecordSize);
    if (result != SaveImage::kOk) return result;
    ByteReader heapIn(heap.data(), heap.size());
    heapIn.u32();
    const std::uint32_t flags = heapIn.u32() & kFlagEveMessagePosted;

    result = image.FindChunk(kChunkName, kRecordSize);
    if (result != SaveImage::kOk) return result;
    const std::int32_t count = image.LastHeader().count;
    // Id 0 is not used, so at most kIdCount - 1 fixtures can exist.
    if (count >= kIdCount) return kLoadBadData;
    const CompetitionSystem* system = CurrentCompetitionSystem();
    // Every record is read and checked before anything held is changed.
    std::vector<SavedFixture> saved(static_cast<std::size_t>(count));
    std::vector<bool> taken(kIdCount, false);
    // Marking id 0 as taken makes the check for repeated ids refuse it as well.
    taken[0] = true;
    std::array<std::uint8_t, kRecordSize> bytes{};
    for (SavedFixture& record : saved) {
        result = image.Read(bytes.data(), kRecordSize);
        if (result != SaveImage::kOk) return result;
        ByteReader in(bytes.data(), bytes.size());
        record.Read(in);
        // Ids beyond the table, id 0 and repeated ids are not this game's.
        if (record.id >= static_cast<std::uint32_t>(kIdCount) || taken[record.id]) return kLoadBadData;
        taken[record.id] = true;
        // The rebuilding below uses both the system and the competition without testing them
        // again, so a record whose competition cannot be found has to be refused here.
        if (!system || !system->GetCompetition(record.competition.index)) return kLoadBadData;
        if (record.home == 0 || record.away == 0) return kLoadBadData;
        PackedDate day;
        day.SetFromMinutes(record.day);
        if (day.Value() == 0) return kLoadBadData;
    }

    DeleteDays();
    if (!ids_.Allocate(kIdCount)) return kLoadBadData;
    table_.assign(kIdCount, nullptr);
    clubFixtures_.clear();
    flags_ = flags;
    nesting_ = 0;
    for (const SavedFixture& record : saved) {
        Competition* competition = system->GetCompetition(record.competition.index);
        const DaySlot* slot = system->Calendar().Slot(static_cast<std::int32_t>(record.slot));
        // The entry may come out null when the slot or the competition's entry in it is not there.
        // The fixture is still loaded, just without a day entry.
        const DayEntry* entry = slot ? slot->FindEntry(competition->GetRef()) : nullptr;
        PackedDate day;
        day.SetFromMinutes(record.day);
        day.ClearTime();
        DayNode* dayNode = GetOrCreateDay(day);
        // The id comes from the record instead of from ClaimFirstClear, so its bit has to be set
        // here; otherwise AddFixture could hand the same id out again.
        ids_.SetBit(record.id);
        // Records come day by day in list order: each goes to the end of its
        // day, so the day keeps the order it was saved in.
        FixtureList::Node* node = dayNode->item->AddAtEnd(
            record.id, day, competition,
            ObjectRef(static_cast<std::uint16_t>(record.home), ObjectType::kClub),
            ObjectRef(static_cast<std::uint16_t>(record.away), ObjectType::kClub), record.leg);
        Fixture& fixture = *node->item;
        fixture.SetDayEntry(entry);
        // The saved values are set after the fixture has been made, so they stand over whatever it
        // was created with.
        fixture.SetKickOffHour(record.hour);
        fixture.SetKickOffMinute(record.minute);
        fixture.SetGateCategory(record.gate);
        fixture.SetReplay(record.replay);
        fixture.SetFriendly(record.friendly);
        fixture.SetLeg(record.leg);
        fixture.Report().SetBytes(record.report);
    }
    return SaveImage::kOk;
}

// Orders by kick-off, with the earlier match first. A ref that is not a fixture comes before one
// that is, and a fixture that cannot be found counts as kicking off at minute 0.
std::int32_t CompareFixturesByKickOff(ObjectRef a, ObjectRef b) {
    if (b.type != Fixture::kType) return 1;
    if (a.type != Fixture::kType) return -1;
    const FixtureSystem* system = CurrentFixtureSystem();
    const Fixture* fa = system ? system->GetFixture(a) : nullptr;
    const Fixture* fb = system ? system->GetFixture(b) : nullptr;
    const std::uint32_t ta = fa ? fa->KickOffMinutes() : 0;
    const std::uint32_t tb = fb ? fb->KickOffMinutes() : 0;
    return ta > tb ? 1 : ta < tb ? -1 : 0;
}

// Goes through the current world, and returns kSaveNoWorld when there is no world or it has no
// fixture system.
std::int32_t SaveFixtureSystemChunk(SaveImage& image) {
    FixtureSystem* system = CurrentWorld() ? CurrentWorld()->Competitions().GetFixtureSystem() : nullptr;
    if (!system) return kSaveNoWorld;
    return system->SaveChunks(image);
}

std::int32_t LoadFixtureSystemChunk(SaveImage& image) {
    FixtureSystem* system = CurrentWorld() ? CurrentWorld()->Competitions().GetFixtureSystem() : nullptr;
    if (!system) return kSaveNoWorld;
    return system->LoadChunks(image);
}

}  // namespace varnok
