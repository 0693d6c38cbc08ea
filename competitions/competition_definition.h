#pragma once
// A competition definition: one league or cup of the game world apart from
// the season being played. Its id and reference type, its names in each
// language, its country, its place among the leagues, its linked
// definitions, its data directory and the award lists it keeps over the
// seasons. The definitions are read from "competitions.bin" and owned by the
// definition table (competition_definition_table.h).
//
// Definition ids: 1-21 leagues (main leagues all but 5, 12, 15, 18 and 21),
// 31 and 32 the two European competitions, 30, 64 and 66 the domestic
// trophies, every other cup id a domestic cup.
//
// "competitions.bin" is a world data file (16-byte header, the record count
// at offset 8) of 44-byte records, little-endian:
//    0 u32 displayed season start, minutes since 1 January 1800 (bit 31 ignored)
//    4 u32 bits 0-1: 2 = cup-type definition (type 38), else league-type (21)
//    8 u32 displayed season end (bit 31 ignored)
//   12 u16 not read
//   14 i16 data directory string id
//   16 i16 short name, 18 i16 name (default language)
//   20 i16 short name, 22 i16 name (language 2)
//   24 i16 short name, 26 i16 name (language 3)
//   28 i16 short name, 30 i16 name (languages 4, 6 and 7)
//   32 u32 not read
//   36 u32 id word: 0-6 id, 7-13 country id, 14-20 first linked id,
//          21-27 second linked id, 28-31 cup round count
//   40 u32 rules word: 0-6 priority, 7-9 file field, 11-13 league level,
//          14-16 promotion places, 17-19 relegation places
// String ids name texts of the world string table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/byte_io.h"
#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/packed_field.h"
#include "competitions/competition_rankings.h"
#include "inbox/message_ids.h"

namespace varnok {

class Competition;
class CompetitionTable;
class CompetitionTableRow;

// One record of "competitions.bin".
struct CompetitionDefinitionRecord {
    static constexpr std::size_t kSize = 44;
    using IdField = PackedField<0, 7>;
    using CountryField = PackedField<7, 7>;
    using FirstLinkField = PackedField<14, 7>;
    using SecondLinkField = PackedField<21, 7>;
    using RoundCountField = PackedField<28, 4>;
    using PriorityField = PackedField<0, 7>;
    using FileField = PackedField<7, 3>;
    using LevelField = PackedField<11, 3>;
    using PromotionField = PackedField<14, 3>;
    using RelegationField = PackedField<17, 3>;
    static constexpr std::uint32_t kCupKind = 2;

    std::uint32_t displayedStart = 0;
    std::uint32_t kindWord = 0;
    std::uint32_t displayedEnd = 0;
    std::int16_t dataDirectoryId = 0;
    // Pairs in file order: default, language 2, language 3, languages 4/6/7.
    std::array<std::int16_t, 4> shortNameIds{};
    std::array<std::int16_t, 4> nameIds{};
    std::uint32_t idWord = 0;
    std::uint32_t rulesWord = 0;

    // Reads 44 bytes; false (the reader failed) when fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;
};

// One entry of an award list (zero when unused).
struct AwardEntry {
    ObjectRef person;
    std::uint16_t firstNameId = 0;
    std::uint16_t surnameId = 0;
    ObjectRef club;
    std::int32_t value = 0;
};

class CompetitionDefinition {
public:
    static constexpr std::int32_t kMaxId = 68;
    static constexpr std::int32_t kEuropeanFirst = 31;
    static constexpr std::int32_t kEuropeanSecond = 32;

    // First flag word.
    using ActiveField = PackedField<0, 1>;
    using SeasonEndedField = PackedField<1, 1>;
    using SpareDailyField = PackedField<2, 1>;
    using LevelField = PackedField<3, 3>;
    using PriorityField = PackedField<6, 7>;
    using EuropeanField = PackedField<14, 1>;
    using RoundCountField = PackedField<15, 4>;
    using PromotionField = PackedField<20, 3>;
    using RelegationField = PackedField<25, 3>;
    using SeasonRunningField = PackedField<30, 1>;
    // Second flag word.
    using FileField = PackedField<0, 3>;
    using CupStageField = PackedField<3, 1>;
    using SpareFlagsField = PackedField<4, 3>;
    using TitleDecidedField = PackedField<7, 1>;
    using UserEntryField = PackedField<9, 1>;
    using LeagueField = PackedField<10, 1>;

    // Award kinds and periods.
    static constexpr std::int32_t kAwardPlayer = 4;
    static constexpr std::int32_t kAwardYoungPlayer = 5;
    static constexpr std::int32_t kAwardManager = 6;
    static constexpr std::int32_t kAwardTopScorer = 8;
    static constexpr std::int32_t kPeriodMonthly = 1;
    static constexpr std::int32_t kPeriodHistory = 2;
    static constexpr std::size_t kAwardLists = 7;
    static constexpr std::int32_t kHistoryEntries = 25;
    static constexpr std::int32_t kMonthlyEntries = 12;
    // The message posted when a definition reaches its semi-finals.
    static constexpr std::int32_t kSemiFinalMessage = msgid::kNewsCupSemiFinals;

    CompetitionDefinition();
    virtual ~CompetitionDefinition();
    CompetitionDefinition(const CompetitionDefinition&) = delete;
    CompetitionDefinition& operator=(const CompetitionDefinition&) = delete;

    // Every field zero, the award lists freed.
    virtual void Reset();
    // Fills the definition from its file record: 0, or 4 for a null record.
    // No value is checked.
    virtual std::int32_t LoadFromRecord(const CompetitionDefinitionRecord* record);

    // The name and short name in the game language from the world string
    // table; "" when there is none.
    const char* GetName() const;
    const char* GetShortName() const;
    // The string id of the name or short name for a language code.
    std::int16_t NameIdForLanguage(std::int32_t language) const;
    std::int16_t ShortNameIdForLanguage(std::int32_t language) const;

    bool IsMainLeague() const;
    // The statistics bucket of this competition's matches, 0..5.
    std::int32_t GetStatsKind() const;
    bool IsDomesticCup() const;
    bool IsDomesticTrophy() const;
    // One of "tr_eurol", "tr_euroc", "tr_domc", "tr_domt", "tr_div1".."tr_div4".
    const char* GetTrophyModelName() const;
    // The round type of a cup round (1 = first); 0 without a round count.
    std::int32_t RoundTypeForRound(std::int32_t round) const;
    // The name of a round type (0: the last stage); "-" without one.
    const char* GetRoundName(std::int32_t roundType) const;
    // How far the season has run, 0..1, by the world clock.
    float GetSeasonProgress() const;
    float SeasonProgressAt(std::uint32_t now) const;
    // The main competition in the current competition system, or null.
    Competition* GetCompetition() const;
    // Records the stage drawn last; posts the semi-final message on
    // reaching round type 15; on stage 1 of the user's league his
    // pre-season friendlies are arranged. 1.
    std::int32_t SetStage(std::int32_t roundType);
    // A competition of the definition starts: season running, spare and
    // title-decided flags cleared. 1.
    std::int32_t OnStart(Competition* competition);
    // The user's club was drawn into a competition of the definition: once
    // a season, the play-off (718), board (season expectation) and European
    // entry messages (659/887, 665/890). 1 when they went out, 0 when the
    // competition is not past its first season or the user has no club.
    std::int32_t OnUserClubEntered(Competition* competition);
    // A club drawn into `competition` from the table row `row` of `source`,
    // a competition of one of this definition's linked definitions. Such an
    // entrant needs nothing beyond what every drawn club gets: 1.
    std::int32_t OnLinkedEntry(Competition* competition, Competition* source, CompetitionTableRow* row,
                               ObjectRef club);
    // A competition of the definition holds the club in this year's (or
    // last year's) table.
    bool HasClub(ObjectRef club, bool lastYear) const;
    // The clubs of the rows of every running competition of a round type.
    std::int32_t ListClubsInRound(std::int32_t roundType, RefList& out) const;
    std::int32_t ListCompetitionsOfRoundType(std::int32_t roundType, RefList& out) const;
    // The clubs of every competition's current table, each once.
    std::int32_t ListClubs(RefList& out) const;
    // One competition per round type 1..16, ascending.
    std::int32_t ListStageCompetitions(RefList& out) const;
    // A competition of the definition plays and has its fixtures made.
    bool HasRunningCompetition() const;

    // Award lists: entry i of kind k and period p, or null.
    AwardEntry* GetAwardEntry(std::int32_t kind, std::int32_t period, std::int32_t index) const;
    // Zeroes a list: 1 for kinds 4, 5, 6 and 8, else 0.
    std::int32_t ClearAwards(std::int32_t kind, std::int32_t period);
    // Records an award in the first free entry (see the rules); 1.
    std::int32_t RecordAward(std::int32_t kind, std::int32_t period, ObjectRef person, std::int32_t value);
    // Creates the seven lists zero-filled (freeing the old ones).
    void CreateAwardLists();
    void FreeAwardLists();
    bool HasAwardLists() const { return awards_[0] != nullptr; }

    // Statistics rankings: the kind's figures of this definition's played
    // fixtures over the period's window (kinds 4-9) or the season so far
    // (kinds 10-12) added to the list. 1 when the walk ran; 0 without a list
    // or a running competition, for another period or without a match day
    // in the window.
    std::int32_t CollectPeriodStats(std::int32_t kind, std::int32_t period, RankingList* list) const;
    std::int32_t CollectSeasonStats(std::int32_t kind, RankingList* list) const;

    // Season events (season_events.cpp).
    // A league's title is decided once the leader's lead exceeds the points
    // still to play for: flag set, message 80. Nothing with fewer than two
    // rows in the table.
    void CheckTitleDecided();
    // Player, young player and manager of the previous month (league-type
    // definitions only): messages 101, 103, 105 and the monthly lists. 1.
    std::int32_t MonthlyAwards();
    // A competition of the definition ended: the user's discipline news,
    // the season awards of a league stage or a cup final, and once every
    // competition of the definition has ended the close of its season. 1.
    std::int32_t OnCompetitionEnded(Competition* competition);
    // The final's and the league's winners, the user's trophies, the season
    // awards and the best eleven; nothing for an inactive definition.
    void SeasonEndAwards(Competition* competition);
    // The player and club heading the discipline rankings, when at a
    // human-managed club: messages 758 and 761.
    void DisciplineMessages();

    // Form table and club rankings (form_table.cpp).
    // Fills the table (made anew as "STATFORM" with `capacity` rows) with
    // each club's latest six played matches of this season: 1, or 0 for a
    // null table or capacity, no running competition or no match day yet.
    std::int32_t BuildFormRows(CompetitionTable* table, std::int32_t capacity) const;
    // The clubs of the definition's competitions (pools and unplayed
    // competitions left out), each once, ranked by team strength (modes 0
    // highest first, 1 lowest first) or balance (2 highest, 3 lowest first),
    // at most min(n, 50) rows: out's row count, 0 without out.
    std::int32_t RankClubs(std::int32_t mode, DynArray<ListRow>* out, std::int32_t n) const;
    std::int32_t RankClubsByStrength(DynArray<ListRow>* out, std::int32_t n) const {
        return RankClubs(0, out, n);
    }
    std::int32_t RankClubsByStrengthAscending(DynArray<ListRow>* out, std::int32_t n) const {
        return RankClubs(1, out, n);
    }
    std::int32_t RankClubsByBalance(DynArray<ListRow>* out, std::int32_t n) const {
        return RankClubs(2, out, n);
    }
    std::int32_t RankClubsByBalanceAscending(DynArray<ListRow>* out, std::int32_t n) const {
        return RankClubs(3, out, n);
    }

    // The definition's daily tick (the date is not used): the monthly awards
    // on a month's first day, the daily flags cleared, the title check. 0.
    std::int32_t DailyTick();
    std::uint32_t Checksum() const;

    // The "PNP_CS" record (2612 bytes); both ignore a shorter span.
    static constexpr std::size_t kSaveRecordSize = 2612;
    static constexpr std::uint32_t kSaveMarker = 1111;
    void SaveRecord(std::span<std::uint8_t> record) const;
    void LoadRecord(std::span<const std::uint8_t> record);

    // Fields.
    ObjectRef GetRef() const { return ref_; }
    void SetRef(ObjectRef ref) { ref_ = ref; }
    std::int32_t Id() const { return ref_.index; }
    ObjectRef Country() const { return country_; }
    ObjectRef FirstLink() const { return links_[0]; }
    ObjectRef SecondLink() const { return links_[1]; }
    std::uint32_t Flags1() const { return flags1_; }
    bool IsActive() const { return ActiveField::Get(flags1_) != 0; }
    void SetActive(bool on) { flags1_ = ActiveField::Set(flags1_, on ? 1 : 0); }
    bool IsEuropean() const { return EuropeanField::Get(flags1_) != 0; }
    void SetEuropean(bool on) { flags1_ = EuropeanField::Set(flags1_, on ? 1 : 0); }
    bool IsLeague() const { return LeagueField::Get(flags2_) != 0; }
    bool IsSeasonRunning() const { return SeasonRunningField::Get(flags1_) != 0; }
    void SetSeasonRunning(bool on) { flags1_ = SeasonRunningField::Set(flags1_, on ? 1 : 0); }
    bool IsSeasonEnded() const { return SeasonEndedField::Get(flags1_) != 0; }
    void SetSeasonEnded(bool on) { flags1_ = SeasonEndedField::Set(flags1_, on ? 1 : 0); }
    void SetCupStage() { flags2_ = CupStageField::Set(flags2_, 1); }
    void SetTitleDecided(bool on) { flags2_ = TitleDecidedField::Set(flags2_, on ? 1 : 0); }
    void SetLeague(bool on) { flags2_ = LeagueField::Set(flags2_, on ? 1 : 0); }
    bool IsCupStage() const { return CupStageField::Get(flags2_) != 0; }
    bool IsTitleDecided() const { return TitleDecidedField::Get(flags2_) != 0; }
    bool HasUserEntry() const { return UserEntryField::Get(flags2_) != 0; }
    std::int32_t LeagueLevel() const { return static_cast<std::int32_t>(LevelField::Get(flags1_)); }
    std::int32_t Priority() const { return static_cast<std::int32_t>(PriorityField::Get(flags1_)); }
    std::int32_t RoundCount() const { return static_cast<std::int32_t>(RoundCountField::Get(flags1_)); }
    std::int32_t PromotionPlaces() const { return static_cast<std::int32_t>(PromotionField::Get(flags1_)); }
    std::int32_t RelegationPlaces() const { return static_cast<std::int32_t>(RelegationField::Get(flags1_)); }
    std::int32_t FileValue() const { return static_cast<std::int32_t>(FileField::Get(flags2_)); }
    std::int16_t DataDirectoryId() const { return dataDirectoryId_; }
    std::int32_t CompetitionCount() const { return competitionCount_; }
    void CountCompetition() { ++competitionCount_; }
    std::int32_t EndedCount() const { return endedCount_; }
    void SetEndedCount(std::int16_t n) { endedCount_ = n; }
    std::int32_t Stage() const { return stage_; }
    std::int32_t LastStage() const { return lastStage_; }
    ObjectRef MainCompetition() const { return mainCompetition_; }
    void SetMainCompetition(ObjectRef ref) { mainCompetition_ = ref; }
    std::int32_t SeasonStart() const { return seasonStart_; }
    std::int32_t SeasonEnd() const { return seasonEnd_; }
    void SetSeasonStart(std::int32_t minutes) { seasonStart_ = minutes; }
    void SetSeasonEnd(std::int32_t minutes) { seasonEnd_ = minutes; }
    std::int32_t DisplayedSeasonStart() const { return displayedStart_; }
    std::int32_t DisplayedSeasonEnd() const { return displayedEnd_; }

private:
    // Stage 1 of the user's own league: UserManager::ArrangeFriendlies.
    void UserPreSeason() const;
    // The list of a kind and period (null when the pair has none or the
    // lists are absent), with its size.
    AwardEntry* AwardList(std::int32_t kind, std::int32_t period, std::int32_t& size) const;
    static std::int32_t AwardListSize(std::size_t list);

    std::uint32_t flags1_ = 0;
    std::uint32_t flags2_ = 0;
    std::int32_t seasonStart_ = 0;
    std::int32_t seasonEnd_ = 0;
    std::int16_t dataDirectoryId_ = 0;
    // Index 0 the default language, 1 language 2, 2 language 3, 3 languages 4, 6 and 7.
    std::array<std::int16_t, 4> nameIds_{};
    std::array<std::int16_t, 4> shortNameIds_{};
    ObjectRef ref_;
    ObjectRef country_;
    std::int16_t competitionCount_ = 0;
    std::int16_t endedCount_ = 0;
    std::array<ObjectRef, 2> links_{};
    std::int32_t stage_ = 0;
    ObjectRef mainCompetition_;
    std::int32_t lastStage_ = 0;
    // Player history, player monthly, young player history, young player
    // monthly, manager history, manager monthly, top scorer history.
    std::array<std::unique_ptr<AwardEntry[]>, kAwardLists> awards_;
    std::int32_t displayedStart_ = 0;
    std::int32_t displayedEnd_ = 0;
};

}  // namespace varnok
