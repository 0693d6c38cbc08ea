#pragma once
// Every fixture of the game, held two ways: a list of day lists in date
// order (each owns its day's fixtures) and a table of fixture pointers by
// fixture id, so a fixture reference {id, 14} resolves in one step. The
// fixture system hands out ids 1..7499, schedules new fixtures onto match
// days and moves a fixture when two matches of one club fall on one day,
// plays each day's fixtures from the daily pass, posts the eve-of-match
// messages for the user's club, answers the screens' and competitions'
// queries, and saves and loads every fixture. The competition system owns
// exactly one.
//
// Save chunks (little-endian):
//   "FIX_SYS_HEAP": record size 8, one record: u32 0 (not read back), u32
//     bit 0 the flags' bit 0 (the eve-of-match message 715 was posted).
//   "FIX_SYS": record size 440, one per fixture, day list by day list in
//     date order and within a day in list order:
//       0 420  the match record
//     420 u32  competition reference: bits 0-15 index, 24-31 type (63)
//     424 u32  match day, minutes since 1 January 1800 at 00:00
//     428 u16  kick-off minute (0..31)   430 u16 0
//     432 u32  bits 0-12 fixture id, 13-17 kick-off hour, 18-20 leg,
//              21-31 home club id
//     436 u32  bits 0-15 calendar slot of the fixture's day entry, 16-18
//              gate category, 19-29 away club id, 30 replay, 31 friendly
//   A load puts each fixture at the end of its day list, so every day keeps
//   its saved order (the order its fixtures are played and walked in).

#include <cstdint>
#include <vector>

#include "base/bit_array.h"
#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/ptr_list.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "inbox/message_ids.h"

namespace varnok {

class Competition;
class SaveImage;
struct DayEntry;

// The filter of FixtureSystem::ListFixtures.
struct FixtureFilter {
    RefList* out = nullptr;
    // A club {index, 15}: the club plays home or away. Other types: any club.
    ObjectRef club{};
    // A definition (type 21 or 38): the fixture's definition; a competition
    // (type 63): the fixture's competition. Other types: any.
    ObjectRef competition{};
    // Kick-off not before / not after, in minutes; 0 is open.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    // 0 any, 1 no European matches, 2 only European matches.
    std::int32_t european = 0;
    // 0 any, 1 the club at home, 2 the club away.
    std::int32_t homeAway = 0;
    // -1 any, else the leg.
    std::int32_t leg = -1;
    // 0 any, 1 no friendlies, 2 only friendlies.
    std::int32_t friendly = 0;
    // 0 any, else the competition's round type.
    std::uint32_t roundType = 0;
    // Non-zero: only played fixtures.
    std::int32_t playedOnly = 0;
};

class FixtureSystem {
public:
    using DayNode = PtrListNode<FixtureList>;

    static constexpr std::int32_t kIdCount = 7500;
    static constexpr std::uint32_t kFlagEveMessagePosted = 1;
    static constexpr std::int32_t kMaxNesting = 100;
    static constexpr std::int32_t kFreeDayRoom = 100;
    // Messages.
    static constexpr std::int32_t kEveMessage = msgid::kMatchEve;
    static constexpr std::int32_t kScoutMessage = msgid::kScoutClubReport;

    static constexpr const char* kHeapChunkName = "FIX_SYS_HEAP";
    static constexpr const char* kChunkName = "FIX_SYS";
    static constexpr std::int32_t kHeapRecordSize = 8;
    static constexpr std::int32_t kRecordSize = 440;
    static constexpr std::int32_t kLoadBadData = 4;

    FixtureSystem();
    ~FixtureSystem();
    FixtureSystem(const FixtureSystem&) = delete;
    FixtureSystem& operator=(const FixtureSystem&) = delete;

    // Deletes every day list, makes the id bits for 7500 ids (bit 0 taken),
    // clears the flags and empties the table. 1, or 0 when the bits cannot
    // be had.
    std::int32_t Init();
    std::uint32_t Flags() const { return flags_; }

    // Lookup.
    // The fixture of a reference {id, 14} with id 1..7499; null otherwise.
    Fixture* GetFixture(ObjectRef ref) const;
    // Empties the table entry of a type-14 reference.
    void ClearFixtureSlot(ObjectRef ref);
    // A new fixture enters the table at its id (ids outside the table are
    // never handed out).
    void EnterFixture(Fixture& fixture);
    // A fixture going away: its table entry (when it is this fixture) and
    // its id bit are freed.
    void ReleaseId(const Fixture& fixture);
    bool IdInUse(std::uint32_t id) const { return ids_.TestBit(id); }

    DayNode* FindDay(PackedDate date) const;
    FixtureList* GetDayList(PackedDate date) const;
    DayNode* FindDayAtMinutes(std::uint32_t minutes) const;
    FixtureList* GetDayListAtMinutes(std::uint32_t minutes) const;
    // The first fixture node of that day; null for a null date or no list.
    FixtureList::Node* FirstFixtureOfDay(PackedDate date) const;
    // The day list nearest the date either way (the earlier on a tie).
    DayNode* FindNearestDay(PackedDate date) const;
    // The day's node, made (in date order) when missing; null for a null date.
    DayNode* GetOrCreateDay(PackedDate date);
    DayNode* FirstDay() const { return days_.First(); }
    std::int32_t DayCount() const { return days_.Count(); }
    std::int32_t CountFixtures() const;

    // Scheduling (see the .cpp): the new fixture, or null when nothing was
    // made (empty clubs, two fixed-date fixtures of a club on one day, no
    // day to move to, every id in use, or more than 100 nested moves).
    Fixture* AddFixture(ObjectRef requested, const DayEntry* entry, Competition* competition, ObjectRef home,
                        ObjectRef away, std::uint32_t leg);
    // The first unplayed fixture of that day in which A or B plays, or null.
    Fixture* FindClubFixtureOnDay(PackedDate date, ObjectRef a, ObjectRef b) const;
    // Removes the competition's fixtures; emptied day lists go. 1.
    std::int32_t RemoveCompetitionFixtures(const Competition& competition);

    // Daily operations.
    // The days before today's unplayed fixtures played, then tomorrow's
    // eve-of-match messages, then today's fixtures. 0.
    std::int32_t DailyUpdate(PackedDate today);
    // Plays by the quick match every fixture of a day before `today` that is
    // still unplayed: the user's match of a day that passed without his
    // watching it, and the matches of its competition that waited for it.
    // The match-day message about each one played goes. The number played.
    std::int32_t PlayDaysLeftBehind(PackedDate today);
    // Plays the other unplayed fixtures of the competition the user's club
    // plays in today. 1.
    std::int32_t PlayRestOfUserMatchDay();

    // Queries.
    Fixture* FindTomorrowsFixture(ObjectRef club, ObjectRef definition) const;
    Fixture* FindNextFixture(ObjectRef club, ObjectRef competition, std::int32_t european,
                             std::int32_t homeAway) const;
    // The club's next match, in any competition or a friendly, from today
    // on: the match home names as NEXT MATCH and on whose eve fast-forward
    // stops. Null when it has none.
    Fixture* FindClubNextMatch(ObjectRef club) const;
    Fixture* FindPreviousFixture(ObjectRef club, ObjectRef competition, std::int32_t european) const;
    // Fills filter.out (emptied first) with {id, 14} in id order: the count.
    std::int32_t ListFixtures(const FixtureFilter& filter) const;
    std::int32_t ListDefinitionFixtures(ObjectRef definition, RefList& out, std::uint32_t roundType) const;
    std::int32_t ListDefinitionWeekFixtures(ObjectRef definition, RefList& out, std::uint32_t week) const;
    Fixture* FindFirstDefinitionFixture(ObjectRef definition, bool includeFriendlies) const;
    // The dates (minutes) of the definition's match days in date order.
    std::int32_t ListMatchDays(ObjectRef definition, std::vector<std::uint32_t>* out,
                               std::uint32_t roundType) const;
    // The definition's free days (day type 0x20) from tomorrow on, on which
    // neither club has an unplayed fixture, at most 100.
    std::int32_t ListFreeDays(ObjectRef definition, std::vector<const DayEntry*>* out, ObjectRef a,
                              ObjectRef b) const;
    // The club's goals for and against over its played fixtures: 1, or 0
    // for null outputs or a reference that is not a club.
    std::int32_t ClubGoalTotals(ObjectRef club, std::int32_t* goalsFor, std::int32_t* goalsAgainst) const;

    // The day lists' checksums plus the id bits' checksum.
    std::uint32_t Checksum() const;
    // Writes the competition's fixtures day by day to the competition log
    // (see the .cpp for which competitions).
    void Report(ObjectRef competition) const;

    // The save pair's work on this system.
    std::int32_t SaveChunks(SaveImage& image) const;
    std::int32_t LoadChunks(SaveImage& image);

    // The date a day entry of the competition falls on in the current
    // season: its template date moved by whole weeks into the season's year
    // of the same parity (a fixed-date entry keeps its day and month when
    // `honourFixed`).
    static PackedDate EntryDate(const Competition& competition, const DayEntry& entry, bool honourFixed);

private:
    void DeleteDays();
    static PackedDate Today();
    // The club index: each club id's fixture ids in id order. A fixture is
    // entered under its two clubs when it enters the table and leaves them
    // when its table entry goes.
    void IndexFixture(const Fixture& fixture);
    void UnindexFixture(const Fixture& fixture);
    // Calls `visit` with every fixture of the table in id order; for a club
    // reference only the club's own fixtures, through the club index.
    template <typename Visit>
    void ForEachFixture(ObjectRef club, Visit visit) const;

    std::uint32_t flags_ = 0;
    PtrList<FixtureList> days_;
    BitArray ids_;
    std::vector<Fixture*> table_;
    std::vector<std::vector<std::uint16_t>> clubFixtures_;
    std::int32_t nesting_ = 0;
};

// The fixture system of the current competition system, or null.
FixtureSystem* CurrentFixtureSystem();

// Sort order of fixture references by kick-off: 1 when b is not a fixture,
// -1 when a is not, else later / earlier / equal as 1 / -1 / 0.
std::int32_t CompareFixturesByKickOff(ObjectRef a, ObjectRef b);

// The "FIX_SYS_HEAP" and "FIX_SYS" pair of the save image, on the current
// world's fixture system: 0 or the image's code; the loader answers 4 for
// bad data (an id of 0, 7500 or more, or one used twice; a competition or
// club that does not exist; more records than ids), and then the fixtures
// held before stay as they were.
std::int32_t SaveFixtureSystemChunk(SaveImage& image);
std::int32_t LoadFixtureSystemChunk(SaveImage& image);

}  // namespace varnok
