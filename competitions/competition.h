#pragma once
// One running stage of a competition definition: a league season, a cup
// round or a pool. A competition node with the competition's rules, its
// definition reference, its season dates and this year's and last year's
// tables. The kinds (cup, league, pool) share all of it here and override
// what they do differently on their days: the draw's messages, the season
// start and end, the fixture schedules and the league's title race.
//
// Rules word 1:
//   0 closed, 1 fixtures made, 2-5 points_draw, 6-9 points_win,
//   10-17 team_amount, 18 finished, 19 has calendar, 20 one-year season,
//   21-25 round_type, 26-28 bench_subs, 29 can_play_at_home
// Rules word 2:
//   0-1 max_subs, 2 extra_time, 3 replay_allowed, 4-6 play_amount,
//   7-8 penalties, 9-10 away_goals, 11-15 num_pen_takers
//
// Save record (2860 bytes, zero-filled, little-endian):
//      0 u32 flags: bit 0 closed, 1 fixtures made, 2 finished, 3 has calendar,
//            4 one-year season
//      4 u32 saved word
//      8 u32 first calendar day, minutes since 1 January 1800
//     12 u32 last calendar day
//     16 u32 season start
//     20 u32 season end
//     24 8 zero
//     32 1412 this year's table record
//   1444 1412 last year's table record
//   2856 u32 marker 1111

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/packed_date.h"
#include "base/packed_field.h"
#include "competitions/competition_node.h"
#include "competitions/competition_table.h"
#include "inbox/message_ids.h"

namespace varnok {

class Club;
class CompetitionDefinition;
struct DayEntry;

class Competition : public CompetitionNode {
public:
    using ClosedField = PackedField<0, 1>;
    using FixturesMadeField = PackedField<1, 1>;
    using PointsDrawField = PackedField<2, 4>;
    using PointsWinField = PackedField<6, 4>;
    using TeamAmountField = PackedField<10, 8>;
    using FinishedField = PackedField<18, 1>;
    using HasCalendarField = PackedField<19, 1>;
    using OneYearSeasonField = PackedField<20, 1>;
    using RoundTypeField = PackedField<21, 5>;
    using BenchSubsField = PackedField<26, 3>;
    using CanPlayAtHomeField = PackedField<29, 1>;

    using MaxSubsField = PackedField<0, 2>;
    using ExtraTimeField = PackedField<2, 1>;
    using ReplayAllowedField = PackedField<3, 1>;
    using PlayAmountField = PackedField<4, 3>;
    using PenaltiesField = PackedField<7, 2>;
    using AwayGoalsField = PackedField<9, 2>;
    using NumPenTakersField = PackedField<11, 5>;

    static constexpr std::size_t kRecordSize = 2860;
    static constexpr std::size_t kThisYearTableOffset = 32;
    static constexpr std::size_t kLastYearTableOffset = 1444;
    static constexpr std::size_t kMarkerOffset = 2856;
    static constexpr std::uint32_t kRecordMarker = 1111;

    // access_id of a competition without a definition.
    static constexpr std::uint32_t kNoDefinitionAccess = 90;
    static constexpr std::uint32_t kRoundLeague = 1;
    static constexpr std::uint32_t kRoundFinal = 16;
    static constexpr std::uint32_t kRoundPool = 17;

    // Kind words of the competition system file.
    static constexpr std::uint32_t kKindLeague = 1;
    static constexpr std::uint32_t kKindPool = 17;

    Competition();
    ~Competition() override;

    // Clears the state flags, points, play_amount, dates, counters and words,
    // the definition and both tables; sets closed and can_play_at_home and
    // att_mod 1.0. team_amount, round_type, bench_subs and the other match
    // rules stay.
    void Reset() override;
    // True for a pool; otherwise when the definition exists and is active.
    bool IsActive() const override;
    // The day's calendar entries of this competition: start, draw, split
    // and end days, the extra hook and the eve of a match day (see
    // CompetitionCalendar::DispatchDay). 0.
    std::int32_t DailyTick(PackedDate today) override;
    // What a day entry sets off; 0 reports a failed day, which is not
    // retried.
    // Opens the season: logs, clears closed, tells the definition. 1.
    virtual std::int32_t Start(const DayEntry& entry);
    // Fills this year's table with the season's entrants from the input
    // entries (competition_draw.cpp), pays entry money and makes the
    // fixtures: 1 when the draw ran or was not needed, 0 when it failed.
    virtual std::int32_t Draw(const DayEntry& entry);
    // The definition 6 league's second-phase schedule: 1; 0 for any other
    // competition.
    virtual std::int32_t OnSplitDay(const DayEntry& entry);
    // Closes the season: promotion and relegation of a league, the final
    // sort and the copy into last year's table (competition_season.cpp). 1.
    virtual std::int32_t End(const DayEntry& entry);
    // The clubs that lost their ties in this round's played second legs (a
    // round of two or more legs; none for a league).
    std::vector<ObjectRef> TieLosers() const;
    virtual std::int32_t OnDayExtra(const DayEntry& entry, Competition& competition);
    virtual std::int32_t OnNewWeek(const DayEntry& entry);
    virtual std::int32_t OnNewMonth(const DayEntry& entry);
    virtual std::int32_t OnNewYear(const DayEntry& entry);
    virtual std::int32_t OnMatchDayEve(const DayEntry& entry);
    // Whether the kind's daily tick runs (always, for every kind).
    virtual bool IsReady() const { return true; }
    // Turns this year's table into fixtures (fixture_schedules.cpp); the
    // plain competition has no schedule of its own: 1.
    virtual std::int32_t GenerateFixtures() { return 1; }
    // The match days (0x2 or 0x40) from today's template slot to the end of
    // the template; 0 without a competition system.
    std::int32_t CountRemainingMatchDays() const;
    // The text form: the node part, then "comp rules", "match rules",
    // "calendar" and "[FYClubs]". False when the node part fails or one of
    // "object", "comp rules", "match rules" and "[FYClubs]" is missing.
    bool ReadText(R2Block* block) override;
    bool ReadBinary(ByteReader& in) override;
    std::uint32_t Checksum() const override;

    // The definition of the definition reference in the current definition
    // table; null for an id or type 0 or an id the table does not hold.
    CompetitionDefinition* GetDefinition() const;
    // "Pool" for a pool; the definition's name when it has one; otherwise
    // text 0 of the world string table ("" without one).
    virtual const char* GetName() const;
    // The language string id of the round type's name.
    static std::int32_t RoundTypeNameId(std::uint32_t roundType);
    // Its text in the language string table; "" without one.
    static const char* RoundTypeName(std::uint32_t roundType);
    // Last year's table while the competition is finished and its definition
    // exists and is not running a season; otherwise this year's.
    CompetitionTable& GetCurrentTable();
    const CompetitionTable& GetCurrentTable() const;
    // The definition's priority, or 50 without a definition.
    std::int32_t GetDefinitionValue() const;
    bool IsEuropean() const;
    bool IsLeagueStage() const;
    // Asks the fixture system to remove this competition's fixtures and
    // clears fixtures made. 1.
    std::int32_t RemoveFixtures();
    // Another day of this competition for a fixture of the clubs whose day
    // `entry` is taken: the next day of the same free kind (0x20 when the
    // entry is one, else 0x8) on which neither club has an unplayed fixture,
    // else the nearest earlier 0x8 day that is free; null when none is.
    const DayEntry* Reschedule(const DayEntry& entry, ObjectRef home, ObjectRef away) const;
    // The matches of one season (see the rules).
    std::int32_t CountTotalMatches() const;

    // The save record; both ignore a record shorter than kRecordSize.
    void SaveRecord(std::span<std::uint8_t> record) const;
    void LoadRecord(std::span<const std::uint8_t> record);

    // Rules.
    std::uint32_t Rules1() const { return rules1_; }
    std::uint32_t Rules2() const { return rules2_; }
    void SetRules1(std::uint32_t v) { rules1_ = v; }
    void SetRules2(std::uint32_t v) { rules2_ = v; }
    std::uint32_t TeamAmount() const { return TeamAmountField::Get(rules1_); }
    std::uint32_t RoundType() const { return RoundTypeField::Get(rules1_); }
    std::uint32_t PointsWin() const { return PointsWinField::Get(rules1_); }
    std::uint32_t PointsDraw() const { return PointsDrawField::Get(rules1_); }
    std::uint32_t PlayAmount() const { return PlayAmountField::Get(rules2_); }
    bool ReplayAllowed() const { return ReplayAllowedField::Get(rules2_) != 0; }
    bool ExtraTime() const { return ExtraTimeField::Get(rules2_) != 0; }
    std::uint32_t Penalties() const { return PenaltiesField::Get(rules2_); }
    std::uint32_t AwayGoals() const { return AwayGoalsField::Get(rules2_); }
    bool IsClosed() const { return ClosedField::Get(rules1_) != 0; }
    bool IsFinished() const { return FinishedField::Get(rules1_) != 0; }
    bool FixturesMade() const { return FixturesMadeField::Get(rules1_) != 0; }
    void SetFixturesMade(bool on) { rules1_ = FixturesMadeField::Set(rules1_, on ? 1 : 0); }
    bool HasCalendar() const { return HasCalendarField::Get(rules1_) != 0; }
    void SetHasCalendar(bool on) { rules1_ = HasCalendarField::Set(rules1_, on ? 1 : 0); }
    bool IsOneYearSeason() const { return OneYearSeasonField::Get(rules1_) != 0; }
    void SetOneYearSeason(bool on) { rules1_ = OneYearSeasonField::Set(rules1_, on ? 1 : 0); }

    ObjectRef Definition() const { return definition_; }
    void SetDefinition(ObjectRef d) { definition_ = d; }
    float AttMod() const { return attMod_; }
    std::uint32_t FileWord(std::size_t i) const { return fileWords_[i]; }
    std::int32_t EndCounter(std::size_t i) const { return endCounters_[i]; }
    void SetEndCounter(std::size_t i, std::int32_t v) { endCounters_[i] = v; }

    PackedDate FirstCalendarDay() const { return firstDay_; }
    PackedDate LastCalendarDay() const { return lastDay_; }
    void SetFirstCalendarDay(PackedDate d) { firstDay_ = d; }
    void SetLastCalendarDay(PackedDate d) { lastDay_ = d; }
    PackedDate SeasonStart() const { return seasonStart_; }
    PackedDate SeasonEnd() const { return seasonEnd_; }
    void SetSeasonStart(PackedDate d) { seasonStart_ = d; }
    void SetSeasonEnd(PackedDate d) { seasonEnd_ = d; }

    CompetitionTable& Table() { return table_; }
    const CompetitionTable& Table() const { return table_; }
    CompetitionTable& LastYearTable() { return lastYearTable_; }
    const CompetitionTable& LastYearTable() const { return lastYearTable_; }

    // The definition reference the file form gives access_id and round_type.
    static ObjectRef FileDefinitionRef(std::uint32_t accessId, std::uint32_t roundType);
    // The one the text form gives them.
    static ObjectRef TextDefinitionRef(std::uint32_t accessId, std::uint32_t roundType);

private:
    std::uint32_t rules1_ = 0;
    std::uint32_t rules2_ = 0;
    std::array<std::int32_t, 2> endCounters_{};
    std::array<std::uint32_t, 2> fileWords_{};
    std::uint32_t spareWord_ = 0;
    std::uint32_t savedWord_ = 0;
    float attMod_ = 1.0f;
    ObjectRef definition_;
    PackedDate firstDay_;
    PackedDate lastDay_;
    PackedDate seasonStart_;
    PackedDate seasonEnd_;
    CompetitionTable table_;
    CompetitionTable lastYearTable_;
};

// A knock-out round (or a run of them).
class CupCompetition : public Competition {
public:
    static constexpr std::int32_t kDrawnMessage = msgid::kNewsCupDraw;
    static constexpr std::int32_t kFinalDrawnMessage = msgid::kNewsFinalDrawn;

    std::int32_t DailyTick(PackedDate today) override;
    // Start, then the season end of a definition with a final: the template
    // date of this round's last match day. 1.
    std::int32_t Start(const DayEntry& entry) override;
    // Draw, then the user's opponent (1601) and a drawn final (2044).
    std::int32_t Draw(const DayEntry& entry) override;
    // The cup pairing: clubs k and k + 1 of the shuffled table meet on the
    // match days of each leg. 1; 0 when the table does not hold exactly
    // team_amount clubs or nothing is played.
    std::int32_t GenerateFixtures() override;
};

// A league stage: round robins, promotion and relegation, prize money.
class LeagueCompetition : public Competition {
public:
    static constexpr std::int32_t kTitleMeetingMessage = msgid::kNewsTitleMeeting;
    static constexpr std::int32_t kTitleDeciderMessage = 2056;
    // The definition whose league splits into halves for its last rounds.
    static constexpr std::int32_t kSplitDefinition = 6;

    // The common tick, then the title-race messages. Its result.
    std::int32_t DailyTick(PackedDate today) override;
    // Start, then the definition's season end from the league's last day.
    std::int32_t Start(const DayEntry& entry) override;
    // Draw, then the European entry (1601) and final (2044) messages.
    std::int32_t Draw(const DayEntry& entry) override;
    // Prize money by position for a league stage, then End; the user's
    // finance ledger closes its money season with its own league.
    std::int32_t End(const DayEntry& entry) override;
    // Some node ids have names of their own in the language table.
    const char* GetName() const override;
    // The round robin (circle method) over the match days, repeated with
    // home and away exchanged in odd cycles; the twelve-club split league
    // and the five-club single round have fixed tables. 1, or 0 when there
    // are no match days, no clubs or no cycle to play.
    std::int32_t GenerateFixtures() override;
    // Five clubs, five match days, each club resting once: 1, or 0 (nothing
    // made) unless there are exactly five of each.
    std::int32_t FiveClubSchedule();
    // Twelve clubs meet three times over 33 match days: 1, or 0 unless the
    // table holds exactly 12 clubs.
    std::int32_t SplitFirstPhase();
    // After the split: each half plays its five others once more on match
    // days 33-37. 1, or 0 unless the table holds exactly 12 clubs.
    std::int32_t SplitSecondPhase();
    // The title-race check for the date at season progress x (the
    // constants are floats). Exposed for the tests.
    void PostTitleRace(PackedDate today, float progress);
};

// A pool: two more words, cleared by construction and Reset. It makes no
// fixtures of its own.
class PoolCompetition : public Competition {
public:
    void Reset() override;
    std::int32_t DailyTick(PackedDate today) override;
    std::int32_t GenerateFixtures() override;
    // The calendar's start of a pool: PoolStart.
    std::int32_t Start(const DayEntry& entry) override { return PoolStart(entry); }
    // A pool starts as every competition does (Competition::Start).
    std::int32_t PoolStart(const DayEntry& entry) { return Competition::Start(entry); }
    // Draws when finished or empty, else shuffles; 1 for a pool whose
    // definition is not active.
    std::int32_t PoolDraw(const DayEntry& entry);
    // End unless closed. 1.
    std::int32_t PoolEnd(const DayEntry& entry);
    std::array<std::uint32_t, 2> words{};
};

// Money the competitions pay a club (entry and prize money): a human
// manager's club books it in its finance ledger, any other club has it
// added to its cash (held at the 32-bit limits).
void PayCompetitionMoney(ObjectRef club, std::int32_t amount);
// The club learns it plays in the competition: its league and level for a
// league definition, else its cup, trophy or European entry (definition
// id, round type). Nothing without a definition.
void RecordClubEntry(const Competition& competition, Club& club);
// The entry money of one club drawn into the competition: the European
// fees, 100,000 for any other cup-type definition, else 0; 0 when the
// competition plays no match or has no definition.
std::int32_t EntryMoney(const Competition& competition);

}  // namespace varnok
