#pragma once
// A football club of the game world: its identity (names, country, city,
// stadium, league), kits, supporters and money, its owned roster and team
// sheet, its tactic, the players it names for eight team roles, and the small
// counters and dates the club operations keep. Clubs live in the world's
// clubs table and are addressed by ObjectRef {slot, 15}. A club is filled
// once from its 84-byte record of a club database file and afterwards saved
// to and restored from a 320-byte record of the save chunk "CLUBS"
// (club_records.cpp).
//
// Six packed words hold the small fields; the accessors below name them.

#include <array>
#include <cstdint>
#include <memory>

#include "base/object_ref.h"
#include "base/packed_field.h"

namespace varnok {

class ClubRoster;
class TeamSheet;
struct ClubFileRecord;
class ByteReader;
class ByteWriter;

inline constexpr std::uint8_t kClubRefType = 15;
inline constexpr std::uint8_t kChairmanRefType = 13;
inline constexpr std::uint8_t kLeagueRefType = 21;
inline constexpr std::uint8_t kStadiumRefType = 16;
inline constexpr std::uint8_t kCityRefType = 17;
inline constexpr std::uint8_t kCountryRefType = 18;

// One cup entry: a competition definition index (0 none) and the round type.
struct CupEntry {
    std::uint8_t index = 0;
    std::uint8_t roundType = 0;
};

// The sixteen 6-bit kit colour fields, in the save record's order.
enum class KitField : std::uint8_t {
    kFirst0, kFirst1, kFirst2, kFirst3, kFirst4, kFirst5, kFirst6,
    kSecond6, kSecond0, kExtra0, kExtra1,
    kSecond1, kSecond2, kSecond3, kSecond4, kSecond5,
};
inline constexpr std::int32_t kKitFields = 16;

class Club {
public:
    // Word A.
    using BaseAttendance = PackedField<0, 17>;
    using FigureA = PackedField<23, 5>;
    using TwoBitA1 = PackedField<28, 2>;
    using TwoBitA2 = PackedField<30, 2>;
    // Word B.
    using TacticChosen = PackedField<30, 1>;
    using SetUp = PackedField<31, 1>;
    // Word C.
    using SeasonState = PackedField<30, 2>;
    // Word D.
    using HumanManaged = PackedField<30, 1>;
    using FlagD31 = PackedField<31, 1>;
    // Word E.
    using FlagE0 = PackedField<0, 1>;
    using SeasonStrength = PackedField<1, 8>;
    using SchemeName = PackedField<9, 16>;
    using TableFigure = PackedField<25, 7>;
    // Word F.
    using FigureF = PackedField<0, 5>;
    using StrengthRank = PackedField<5, 5>;
    using Level = PackedField<10, 3>;
    using OutsideMainLeague = PackedField<13, 1>;

    static constexpr std::int32_t kRoleHolders = 8;
    static constexpr std::int32_t kWatchSlots = 8;
    static constexpr std::int32_t kLoanSlots = 8;
    static constexpr std::int32_t kRivals = 4;
    static constexpr std::int32_t kCupEntries = 4;
    static constexpr std::int32_t kDefaultBoardMood = 3;

    // Every reference emptied, no roster, a new team sheet, then Reset.
    Club();
    // Resets the club and frees its roster and team sheet.
    ~Club();
    Club(const Club&) = delete;
    Club& operator=(const Club&) = delete;

    // The reset of a club (see the .cpp for what stays).
    void Reset();
    // Resets the club and gives it an empty roster owned by it; the next
    // review time 0. 0, or 1 when the roster cannot be made.
    std::int32_t CreateRoster();
    // Stores the level and sets the level-dependent figures.
    void SetLevel(std::uint32_t level);
    // Supporters scaled by level: all at 1, three quarters at 2, half at 3,
    // a quarter otherwise.
    std::uint32_t ScaledFanBase() const;

    // Recounts m_group_counts from the fit players for the competition.
    void CountSquadByGroup(ObjectRef competition);
    // The world string of m_name; "" when there is none.
    const char* GetName() const;
    // The world string of the colour-scheme name; "" when there is none.
    const char* GetColourSchemeName() const;
    // m_money, 0 when negative.
    std::uint32_t GetMoney() const;
    // True when the reference is the league (index and type) or names the
    // definition of cup entry 0, 1 or 2 (index only).
    bool TakesPartIn(ObjectRef definition) const;
    // Sets the tactic, the tactic-chosen flag and the world's change flag.
    void SetTactic(ObjectRef tactic);
    void SetTacticChosen(bool chosen);

    // The average current rating of the best eleven players of the roster
    // (injured and loaned-out players included); m_strength_override when
    // non-zero; 0 without players.
    std::int32_t TeamStrength() const;
    // The low byte of TeamStrength within 1..100.
    std::int32_t ClampedTeamStrength() const;
    // 1 poorest .. 5 richest, by balance and level.
    std::int32_t WealthClass() const;

    // The team sheet for a match of the competition: kept when it has active
    // starters and needs no new selection, else selected afresh from the
    // club's tactic; null when the tactic does not exist or the selection
    // fails.
    TeamSheet* GetTeamSheetForMatch(ObjectRef competition);

    ClubRoster* GetRoster() const { return m_roster.get(); }
    TeamSheet* GetTeamSheet() const { return m_team_sheet.get(); }

    // Kit colour fields.
    std::int32_t GetKitColour(KitField field) const;
    void SetKitColour(KitField field, std::int32_t colour);

    // Fills the club from a club-file record (club_records.cpp): false for a
    // null record, club index 0 or a roster that cannot be made.
    bool LoadFromClubFile(const ClubFileRecord* record);
    // The 320-byte save record (club_records.cpp).
    void SaveRecord(ByteWriter& out);
    // Restores a save record; false when fewer than 320 bytes remain.
    bool LoadRecord(ByteReader& in);
    // The club's part of the "Clubs" save checksum.
    std::uint32_t Checksum() const;

    std::unique_ptr<ClubRoster> m_roster;
    std::uint32_t m_info_a = 0;
    std::uint32_t m_info_b = 0;
    std::uint32_t m_info_c = 0;
    std::uint32_t m_info_d = 0;
    std::uint32_t m_info_e = 0;
    std::uint32_t m_info_f = 0;
    ObjectRef m_ref;
    ObjectRef m_league;
    ObjectRef m_league_origin;
    ObjectRef m_stadium;
    ObjectRef m_country;
    ObjectRef m_city;
    std::uint32_t m_supporters = 0;
    std::array<ObjectRef, kRoleHolders> m_role_holders{};
    std::uint16_t m_second_name = 0;
    std::uint16_t m_name = 0;
    std::uint16_t m_file_figure_1 = 0;
    std::uint16_t m_file_figure_2 = 0;
    std::uint16_t m_file_figure_3 = 0;
    std::array<ObjectRef, kRivals> m_club_refs{};
    std::array<std::uint8_t, 5> m_reserved{};
    std::array<std::uint8_t, 5> m_group_counts{};
    std::int32_t m_money = 0;
    std::array<CupEntry, kCupEntries> m_cup_entries{};
    std::uint8_t m_strength_override = 0;
    std::array<ObjectRef, kWatchSlots> m_watch_list{};
    std::uint16_t m_watch_cursor = 0;
    std::uint32_t m_next_review_time = 0;
    std::uint32_t m_board_mood = kDefaultBoardMood;
    std::uint16_t m_ticket_price = 0;
    std::uint16_t m_level_figure = 0;
    std::uint32_t m_crowd_capacity = 0;
    std::unique_ptr<TeamSheet> m_team_sheet;
    ObjectRef m_tactic;
    ObjectRef m_pending_manager;
    std::uint16_t m_misc_1 = 0;
    std::uint16_t m_misc_2 = 0;
    std::uint32_t m_misc_3 = 0;
    std::uint32_t m_misc_4 = 0;
    std::uint32_t m_approach_block_until = 0;
    std::array<ObjectRef, kLoanSlots> m_loan_list{};

    // Word accessors used by the league table orders and the screens.
    std::uint32_t TableFigureValue() const { return TableFigure::Get(m_info_e); }
    std::uint32_t LevelValue() const { return Level::Get(m_info_f); }
    bool IsSetUp() const { return SetUp::Get(m_info_b) != 0; }
    bool IsHumanManaged() const { return HumanManaged::Get(m_info_d) != 0; }
};

}  // namespace varnok
