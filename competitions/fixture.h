#pragma once
// One scheduled match between two clubs in one competition: who plays whom,
// on which day and at what time, which leg of a tie, the kits, the venue,
// and once played its match record. A fixture is referred to by {id, 14}.
// Fixtures are made only by the fixture system (fixture_system.h), which
// files each in the day list of its match day (fixture_list.h) and in its
// table by id.
//
// Packed words:
//   A: bits 0-15 competition index (its slot in the competition system),
//      16-26 home club id, 27-31 kick-off hour
//   B: bits 0-10 away club id, 11-23 fixture id, 24-28 kick-off minute
//      (0..31), 29-31 gate category (2 after Reset)
//   C: bits 0-2 leg (0 single match or first leg, 1 second leg), 3 replay,
//      4 friendly
//
// A fixture is played exactly when its match record holds a non-zero
// attendance.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/packed_field.h"
#include "competitions/competition_services.h"
#include "competitions/competition_table.h"
#include "people/match_report.h"

namespace varnok {

class Club;
class Competition;
class CompetitionDefinition;
class FixtureList;
class FixtureSystem;
class Stadium;
struct DayEntry;

// The language text that names a friendly where a match's competition is
// named.
inline constexpr std::int32_t kFriendlyTextId = 448;

class Fixture {
public:
    using CompetitionIndexField = PackedField<0, 16>;
    using HomeIdField = PackedField<16, 11>;
    using HourField = PackedField<27, 5>;
    using AwayIdField = PackedField<0, 11>;
    using IdField = PackedField<11, 13>;
    using MinuteField = PackedField<24, 5>;
    using GateCategoryField = PackedField<29, 3>;
    using LegField = PackedField<0, 3>;
    using ReplayField = PackedField<3, 1>;
    using FriendlyField = PackedField<4, 1>;

    static constexpr std::uint8_t kType = ObjectType::kFixture;
    static constexpr std::uint32_t kDefaultGateCategory = 2;
    static constexpr std::int32_t kNoKitColour = 9;
    // The side arguments of the kit queries.
    static constexpr std::int32_t kHome = 0;
    static constexpr std::int32_t kAway = 1;

    // Reset values; no fixture system.
    Fixture();
    // Frees the fixture's id in its fixture system (table entry and id bit),
    // then resets.
    virtual ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Clears competition, clubs, id, kick-off time, leg, replay, friendly,
    // day list and day entry; zero-fills the match record; gate category 2.
    virtual void Reset();
    // Sum of id, home id, friendly, replay, kick-off minute and hour, gate
    // category, away id, leg, competition index and the record's checksum.
    std::uint32_t Checksum() const;

    // Fields.
    std::uint32_t CompetitionIndex() const { return CompetitionIndexField::Get(wordA_); }
    std::uint32_t HomeId() const { return HomeIdField::Get(wordA_); }
    std::uint32_t AwayId() const { return AwayIdField::Get(wordB_); }
    std::uint32_t Id() const { return IdField::Get(wordB_); }
    std::uint32_t KickOffHour() const { return HourField::Get(wordA_); }
    std::uint32_t KickOffMinute() const { return MinuteField::Get(wordB_); }
    std::uint32_t GateCategory() const { return GateCategoryField::Get(wordB_); }
    std::uint32_t Leg() const { return LegField::Get(wordC_); }
    bool IsReplay() const { return ReplayField::Get(wordC_) != 0; }
    bool IsFriendly() const { return FriendlyField::Get(wordC_) != 0; }
    void SetCompetitionIndex(std::uint32_t v) { wordA_ = CompetitionIndexField::Set(wordA_, v); }
    void SetHomeId(std::uint32_t v) { wordA_ = HomeIdField::Set(wordA_, v); }
    void SetAwayId(std::uint32_t v) { wordB_ = AwayIdField::Set(wordB_, v); }
    void SetId(std::uint32_t v) { wordB_ = IdField::Set(wordB_, v); }
    void SetKickOffHour(std::uint32_t v) { wordA_ = HourField::Set(wordA_, v); }
    // Keeps the low 5 bits: a scheduled minute of 45 is kept as 13.
    void SetKickOffMinute(std::uint32_t v) { wordB_ = MinuteField::Set(wordB_, v); }
    void SetGateCategory(std::uint32_t v) { wordB_ = GateCategoryField::Set(wordB_, v); }
    void SetLeg(std::uint32_t v) { wordC_ = LegField::Set(wordC_, v); }
    void SetReplay(bool on) { wordC_ = ReplayField::Set(wordC_, on ? 1 : 0); }
    void SetFriendly(bool on) { wordC_ = FriendlyField::Set(wordC_, on ? 1 : 0); }

    // {id, 14}.
    ObjectRef GetRef() const { return ObjectRef(static_cast<std::uint16_t>(Id()), kType); }
    // {home id, 15} and {away id, 15}; empty for id 0.
    ObjectRef HomeRef() const;
    ObjectRef AwayRef() const;
    FixtureList* DayList() const { return dayList_; }
    void SetDayList(FixtureList* list) { dayList_ = list; }
    const DayEntry* GetDayEntry() const { return dayEntry_; }
    void SetDayEntry(const DayEntry* entry) { dayEntry_ = entry; }
    FixtureSystem* System() const { return system_; }
    void SetSystem(FixtureSystem* system) { system_ = system; }
    MatchReport& Report() { return report_; }
    const MatchReport& Report() const { return report_; }

    // Played: the match record holds a non-zero attendance.
    bool IsPlayed() const { return report_.Attendance() != 0; }
    std::uint32_t Attendance() const { return report_.Attendance(); }
    // The goals of a side (0 home, 1 away) over the whole match, every kind.
    std::int32_t Goals(std::int32_t side) const;

    // True when the reference's index is the home or away id (any type).
    bool HasClub(ObjectRef club) const;
    // The other club: the away club for the home id with type 15, otherwise
    // the home club; empty when the club does not play.
    ObjectRef GetOpponent(ObjectRef club) const;
    // The day list's date with the kick-off hour and minute; the null date
    // without a day list.
    PackedDate GetDateTime() const;
    std::uint32_t KickOffMinutes() const;

    // The competition at the competition index when it is one of the current
    // competition system's competitions; else null.
    Competition* GetCompetition() const;
    // Its own reference {index, 63}, or empty.
    ObjectRef GetCompetitionRef() const;
    CompetitionDefinition* GetDefinition() const;
    // The definition's own reference, or empty.
    ObjectRef GetDefinitionRef() const;
    // The clubs of the ids in the current world's clubs table, or null.
    Club* GetHomeClub() const;
    Club* GetAwayClub() const;

    bool IsLeagueMatch() const;
    bool IsCupMatch() const;
    bool IsPlayOff() const;
    bool IsEuropeanMatch() const;
    bool IsMultiLegTie() const;
    // This fixture is the one the real-time live match holds.
    bool IsLive() const;

    // The kit colour each side wears and its second colour (see the .cpp for
    // the order in which the pairs are tried); 9 for a missing club or a side
    // other than 0 and 1.
    std::int32_t KitColour(std::int32_t side) const;
    std::int32_t SecondKitColour(std::int32_t side) const;
    std::int32_t HomeKitColour() const { return KitColour(kHome); }
    std::int32_t AwayKitColour() const { return KitColour(kAway); }
    std::int32_t HomeSecondKitColour() const { return SecondKitColour(kHome); }
    std::int32_t AwaySecondKitColour() const { return SecondKitColour(kAway); }

    // The venue club: the home club, or the neutral or drawn club of a
    // final; empty without a home club.
    ObjectRef GetVenueClub() const;
    // The venue's stadium reference {index, 16}; empty without a home club.
    ObjectRef GetVenue() const;
    Stadium* GetVenueStadium() const;

    // Computes the attendance from the home club's estimate, stores it and
    // answers it; 0 (nothing stored) when a club id is 0 or a club is
    // missing. A computed attendance is held within 1 .. 131,071, so the
    // fixture counts as played exactly once this has run.
    std::int32_t ComputeAttendance();
    // The attendance rules' kind of this match: 5 a friendly, 0 a league
    // match, 3 European, 1 a cup of a type-38 definition, else 0.
    std::int32_t AttendanceMatchKind() const;
    // (KickOffMinutes - the definition's season start) / 10080 + 1, unsigned.
    std::uint32_t WeekNumber() const;
    // For a second leg of a multi-leg tie: the first leg of the same tie (of the competition's first legs
    // between the same two clubs, either way round, the one of lowest id); else null.
    Fixture* FindOtherLeg() const;
    bool NeedsReplay(std::int32_t homeGoals, std::int32_t awayGoals) const;
    // Extra time is due for a match or tie still level when normal time
    // ends: on goals, on the aggregate of both legs, and on away goals when
    // the competition's away-goals rule is 1 (decided before extra time).
    bool NeedsExtraTime(std::int32_t homeGoals, std::int32_t awayGoals) const;
    // A shoot-out is due for a match or tie still level when play ends: a tie
    // the away-goals rule decides needs none (rule 1 when no extra time was
    // played, rule 2 after extra time or without it).
    bool NeedsPenalties(std::int32_t homeGoals, std::int32_t awayGoals, bool afterExtraTime = false) const;
    // The winner of the match or of the tie {id, 15}; empty for none. A
    // shoot-out decides a level tie only when the away-goals rule left it
    // level.
    ObjectRef GetWinner() const;
    // The result as the league tables take it.
    FixtureResult Result() const;

    // The players who appeared, then both clubs, learn the match was played.
    void ApplyResultToClubs();
    // The result goes into its competition's table (nothing without one).
    void AddResultToTable();
    // The home club's manager, then the away club's (type 4 or 23, others
    // skipped), learn the match was played.
    void TellManagersPlayed(ObjectRef homeManager, ObjectRef awayManager);
    // The club's manager on its roster; empty without a club or roster.
    static ObjectRef ManagerOf(const Club* club);
    // Plays the fixture through the world's quick match (or the engine a
    // test installed) and hands the result on: 1, or 0 when there is no
    // world, the fixture is already played or the quick match refuses it
    // (the fixture then stays as it was).
    std::int32_t Play();

private:
    // The match-rule checks shared by extra time and penalties: level on
    // goals (a tie: on the aggregate, and on away goals when they decide).
    bool LevelAfterRules(std::int32_t homeGoals, std::int32_t awayGoals, bool awayGoalsDecide) const;
    // Whether the competition's away-goals rule decides a level tie at this
    // point: rule 1 before extra time, rule 2 after it (or without it).
    bool AwayGoalsDecide(bool afterExtraTime) const;

    MatchReport report_;
    FixtureList* dayList_ = nullptr;
    const DayEntry* dayEntry_ = nullptr;
    FixtureSystem* system_ = nullptr;
    std::uint32_t wordA_ = 0;
    std::uint32_t wordB_ = 0;
    std::uint32_t wordC_ = 0;
};

// The home club's attendance estimate for a match (it also posts the
// sold-out news when the query's flag is set and books the gate money when
// its user flag is): the club's own figures, unless a test installed
// another estimate in the fixture hooks.
std::int32_t EstimateClubAttendance(Club& home, const AttendanceQuery& query);

}  // namespace varnok
