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
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/packed_field.h"

namespace varnok {

using IndexList = DynArray<std::int32_t>;

class ClubRoster;
class Player;
struct SquadGroup;
struct SquadGroups;
class TeamSheet;
struct SheetEntry;
struct ClubFileRecord;
class TransferRecord;
class Competition;
class Fixture;
struct DayEntry;
class CompetitionDefinition;
class Contract;
class ManagerContract;
class Offer;
class ByteReader;
class ByteWriter;

// One cup entry: a competition definition index (0 none) and the round type.
struct CupEntry {
    std::uint8_t index = 0;
    std::uint8_t roundType = 0;
};

// The sixteen 6-bit kit colour fields, in the save record's order.
enum class KitField : std::uint8_t {
    kFirst0,
    kFirst1,
    kFirst2,
    kFirst3,
    kFirst4,
    kFirst5,
    kFirst6,
    kSecond6,
    kSecond0,
    kExtra0,
    kExtra1,
    kSecond1,
    kSecond2,
    kSecond3,
    kSecond4,
    kSecond5,
};
inline constexpr std::int32_t kKitFields = 16;

class Club {
public:
    // m_attendance_word.
    using BaseAttendance = PackedField<0, 17>;
    using FigureA = PackedField<23, 5>;
    using TwoBitA1 = PackedField<28, 2>;
    using TwoBitA2 = PackedField<30, 2>;
    // m_first_kit_word.
    using TacticChosen = PackedField<30, 1>;
    using SetUp = PackedField<31, 1>;
    // m_kit_season_word.
    using SeasonState = PackedField<30, 2>;
    // m_second_kit_word.
    using HumanManaged = PackedField<30, 1>;
    using FlagD31 = PackedField<31, 1>;
    // m_scheme_strength_word.
    using FlagE0 = PackedField<0, 1>;
    using SeasonStrength = PackedField<1, 8>;
    using SchemeName = PackedField<9, 16>;
    using TableFigure = PackedField<25, 7>;
    // m_level_word.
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
    // The club's picture name: the colour-scheme name, the one picture-name
    // world string the club record keeps ("B_db-w": its kit picture; the
    // stem before the first '_' names its badge). "" when there is none.
    const char* GetBadgeName() const;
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
    // The rating of the bank balance, 30 (nothing) .. 100 (50,000,000 and
    // more), each step applying from its amount upwards.
    std::int32_t WealthRating() const;

    // The wage base and cap of a manager's salary at this club's strength
    // band (ClampedTeamStrength / 10, 10 counted as 9).
    std::uint32_t ManagerWageBase() const;
    std::uint32_t ManagerWageCap() const;
    // The yearly salary this club offers the manager the reference names (a
    // computer manager or the user's): at least 50,000, his reputation
    // scaled by the wage base over the club's strength, at most the cap
    // above that; 0 for any other reference.
    std::uint32_t ManagerSalaryOffer(ObjectRef manager) const;
    // The club's employment offer to the manager: his salary offer, an end
    // now + ManagerContractYears (his reputation) years, the manager as
    // holder and this club as the other party. Answers `out`.
    ManagerContract& MakeManagerContractOffer(ManagerContract& out, ObjectRef manager) const;
    // The club's answer to a manager's demand against its own offer: 1
    // accepted; 2 the salary, 7 the length, 9 everything far too high; 8 the
    // bonuses over 70 % of the salary; 3 (top level) or 4, 5, 6 one bonus.
    std::int32_t EvaluateManagerDemand(const ManagerContract& offer, const ManagerContract& demand) const;
    // The pending manager's answer: m_pending_manager emptied; turned down,
    // the roster remembers him; hired, his contracts with his current club
    // end and the given contract (may be null) joins the contract list.
    void ResolvePendingManager(ObjectRef manager, bool hired, std::unique_ptr<Contract> contract);
    // The current user applies for this club's job: false while a manager is
    // pending (the pending reference has a type) or the roster has one, or
    // without a current user; otherwise his application is filed and true.
    bool ApplyForJob();

    // The club's facility records in the world's offer list (club shop 30,
    // medical centre 33, training centre 60); null when it has none.
    Offer* GetClubShop() const;
    Offer* GetMedicalCentre() const;
    Offer* GetTrainingCentre() const;
    // Makes the club's three facility records and appends them to the offer
    // list (a record it already has is kept).
    void CreateFacilities();
    // The running upgrade contracts of its club shop, medical centre and
    // training centre (in this order) leave the contract list.
    void EndFacilityContracts();
    // 0 unless a human user manages the club; else its physio's ability band
    // (0 without one) plus 1, 3 or 5 for a medical centre of level 1, 2 or 3.
    std::int32_t MedicalLevel() const;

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
    // Six packed words (their fields are the PackedFields above): the base
    // attendance with the first kit's primary colour; the first kit's
    // colours 1-5 with the tactic-chosen and set-up flags; the kits' sixth
    // and extra colours with the season state; the second kit's colours 1-5
    // with the human-managed flag; the season-start strength with the
    // colour-scheme name and the table figure; the strength rank, the
    // league level and the outside-main-league flag.
    std::uint32_t m_attendance_word = 0;
    std::uint32_t m_first_kit_word = 0;
    std::uint32_t m_kit_season_word = 0;
    std::uint32_t m_second_kit_word = 0;
    std::uint32_t m_scheme_strength_word = 0;
    std::uint32_t m_level_word = 0;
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
    // Three figures of the club file (its offsets 66, 68, 70), kept, saved
    // and restored; no rule reads them.
    std::array<std::uint16_t, 3> m_club_file_figures{};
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
    // The transfers of the last 365 days, recounted by the clubs table: the
    // players the club bought and sold, and the fees it received and paid.
    std::uint16_t m_players_bought = 0;
    std::uint16_t m_players_sold = 0;
    std::uint32_t m_sales_fees = 0;
    std::uint32_t m_purchase_fees = 0;
    std::uint32_t m_approach_block_until = 0;
    std::array<ObjectRef, kLoanSlots> m_loan_list{};

    // Team roles 0..7 (club_squad.cpp). Roles are kept in five groups whose
    // roles always name the same player: {captain}, {the two corner takers},
    // {the two wide and the direct free kicks}, {own-half free kicks},
    // {penalty taker}.
    static constexpr std::int32_t kRoleCaptain = 0;
    static constexpr std::int32_t kRoleCornerTaker1 = 1;
    static constexpr std::int32_t kRoleCornerTaker2 = 2;
    static constexpr std::int32_t kRoleWideFreeKick1 = 3;
    static constexpr std::int32_t kRoleDirectFreeKick = 4;
    static constexpr std::int32_t kRoleWideFreeKick2 = 5;
    static constexpr std::int32_t kRoleOwnHalfFreeKick = 6;
    static constexpr std::int32_t kRolePenaltyTaker = 7;
    // The holder of a role; empty for a number outside 0..7.
    ObjectRef GetRoleHolder(std::int32_t role) const;
    // Empties the role's whole group; other numbers do nothing.
    void ClearRole(std::int32_t role);
    void ClearRoleHolders();
    // Picks the role's group from the outfield starters of the club's team
    // sheet for its league (the manager's sheet when it has one); the
    // roles stay as they are when no sheet can be had or a starter already
    // holds a role of the group.
    void PickRoleHolder(std::int32_t role);
    void PickRoleHolders();
    // A player left: every group he held is picked again.
    void OnPlayerLeft(ObjectRef player);

    // Remembered transfer targets (eight, then the cursor overwrites).
    void RememberTarget(ObjectRef ref);
    bool IsRememberedTarget(ObjectRef ref) const;
    void ForgetTarget(ObjectRef ref);
    // Players on loan at the club (eight entries).
    void AddLoanPlayer(ObjectRef player);
    void RemoveLoanPlayer(ObjectRef player);
    // Whether the club can take the player on loan: 254 when it has its
    // limit of loans in already (2 from league 1 clubs for a league 1 club
    // borrowing from one, else 5), 253 when its eight loan places hold other
    // players, else 1.
    std::int32_t CanTakeLoan(ObjectRef player) const;

    // Transfer windows: 1 closed, 3 open with more than 30 days left, 4
    // within the last 30 days, 5 the last 7, 6 the last day (unsigned
    // minute counts, `now` the clock's).
    static std::int32_t WindowPhase(std::uint32_t now, std::uint32_t start, std::uint32_t end);
    // The club's window state: leagues 2-4 have one window up to the last
    // Thursday of March, the others a summer and a winter window (one day
    // longer when lateDay); 3 for a club without a league.
    std::int32_t TransferWindowState(bool lateDay) const;
    // When the closed window opens next; now when it is open.
    std::uint32_t NextWindowOpening() const;
    // The transfer windows' dates (clock minutes): a club of a main country
    // in league 2, 3 or 4 has one window (its opening, the lower leagues'
    // end, then 0 and 0; nothing written when that league has no
    // definition); one of a main country's other leagues the summer and the
    // winter window; a club of any other country four zeros. Nothing is
    // written when either of the first two outputs is null.
    void GetWindowDates(std::uint32_t* firstStart, std::uint32_t* firstEnd, std::uint32_t* secondStart,
                        std::uint32_t* secondEnd) const;
    // Sets the next squad review to (index mod 22) + 1 hours after midnight
    // of the day `days` ahead.
    void ScheduleReview(std::int32_t days);

    // Counts over the squad (active players not on loan elsewhere).
    std::int32_t CountInjuredPlayers() const;
    std::int32_t CountTransferListed() const;
    std::int32_t CountWithTransferStatus(std::uint32_t mask) const;
    // A new generated player of the club's country for the position, on the
    // roster without a contract; empty when the player table makes none.
    ObjectRef CreateGeneratedPlayer(std::uint8_t position);
    // Tops the fit players for the competition up to 16 with generated
    // players: first one for each position of the club's tactic no fit
    // player holds, then players of the position the table gives them.
    // Stops early when the player table makes no more; how many it made.
    std::int32_t FillSquad(ObjectRef competition);
    // A generated goalkeeper for the tactic's goal slot when no fit player
    // for the competition holds that position, however many fit players
    // the club has (the top-up above runs only below 16, so a club could
    // otherwise go on with an outfield player in goal); empty when one is
    // there or the player table makes none.
    ObjectRef FillGoalkeeperSlot(ObjectRef competition);
    // The first roster player of the highest current rating; empty when none
    // rates above 0.
    ObjectRef GetBestPlayer() const;
    // Squad players of another country: their indexes while the list has
    // room; how many there are.
    std::int32_t ListForeignPlayers(IndexList& list) const;
    // Empties every entry of the array found in the exclusion list; the count
    // (0 for no array or no entry).
    static std::int32_t FilterCandidates(ObjectRef* refs, std::int32_t count, const RefList& excluded);
    // Each squad player without an injury is injured with a chance of 1 in
    // 25 for at most 21 days (new game).
    void InitialInjuries();
    // One of five fixed numbers of the club (or its league), picked at random.
    std::uint16_t RandomClubSeedValue() const;

    // Board and chairman (club_board.cpp). The chairman is never stored: he
    // is drawn again from the seed club index + world seed + the chairman
    // counter each time he is asked about.
    // The chairman counter: the counter of the user who manages the club
    // when it is human-managed (a new chairman changes it), else 0.
    std::uint32_t ChairmanCounter() const;
    std::uint32_t ChairmanSeed() const;
    // His names, drawn from the pools of the club's country (ids in the
    // world string table; texts empty when the table has none).
    std::uint16_t ChairmanFirstNameId() const;
    std::uint16_t ChairmanSurnameId() const;
    std::string ChairmanFirstName() const;
    std::string ChairmanSurname() const;
    // "first surname".
    std::string ChairmanFullName() const;
    // 0..4.
    std::int32_t ChairmanWealth() const;
    // 40..79.
    std::int32_t ChairmanFigureA() const;
    // 0..99.
    std::int32_t ChairmanFigureB() const;
    // The money the chairman can provide by his wealth and the club's level;
    // 0 for a level outside 1..4.
    std::int32_t ChairmanFunds() const;
    // 5,000..24,999 from the club index and the counter alone.
    std::int32_t ChairmanMoneyFigure() const;
    // The money figure as full money text.
    std::string ChairmanMoneyText() const;
    // The language text of the chairman's wealth class.
    std::string ChairmanWealthText() const;
    // 30..100 by the balance.
    std::int32_t FinancialRating() const;
    // The board's mood after a review of the league position `position` of
    // `teams` with `promotion` and `relegation` places: mode 1 mid-season
    // (a mood of 5 stays), mode 2 end of season, any other mode 3.
    void UpdateBoardMood(std::int32_t mode, std::int32_t position, std::int32_t teams, std::int32_t promotion,
                         std::int32_t relegation);
    // The same review from the club's place in its running league's table
    // (nothing without one; a club missing from it counts as top).
    void UpdateBoardMood(std::int32_t mode);
    // Whether the club takes a manager candidate of the ability `ability`
    // against the required one; human candidates are refused while
    // approaches are blocked.
    bool AcceptsCandidate(std::int32_t ability, std::int32_t required, bool human) const;
    // The selling club's answer to a bid (see the .cpp for the codes): 11
    // the player cannot be sold now or the record names another seller, 10
    // he is still settling in, 8 accepted, 7 refused, 1-6 the term the club
    // wants changed.
    std::int32_t EvaluateTransferBid(TransferRecord& bid) const;
    // The chairman's opinion on standing question 0, held within 1..100.
    std::int32_t ChairmanOpinion() const;
    // A new chairman at a human-managed club: the user's chairman counter
    // takes a new value (never the old one), message 1286 tells him and his
    // reputation rises by 10. Nothing happens at a computer club.
    void ReplaceChairman();
    // Blocks approaches for the manager for 90 days.
    void BlockApproaches();

    // Word accessors used by the league table orders and the screens.
    std::uint32_t TableFigureValue() const { return TableFigure::Get(m_scheme_strength_word); }
    std::uint32_t LevelValue() const { return Level::Get(m_level_word); }
    bool IsSetUp() const { return SetUp::Get(m_first_kit_word) != 0; }
    bool IsHumanManaged() const { return HumanManaged::Get(m_second_kit_word) != 0; }

    // Squad groups (club_squad.cpp): the squad grouped by the positions of
    // the club's tactic, injured players only when asked.
    void GroupSquadByPosition(SquadGroups* out, bool includeInjured) const;
    // Adds the player to the group that suits him best (the first of equal
    // suitabilities), kept in score order; nothing for an injured player
    // unless asked, or when all eight places score higher.
    static void AddToSquadGroups(const Player& player, SquadGroups& groups, bool includeInjured);
    // The running competition of the club's league (its definition into
    // `definition` when asked); null without a league definition or a
    // running competition.
    Competition* RunningLeague(const CompetitionDefinition** definition = nullptr) const;
    // The league position in percent (1 for the leader x 100 / teams); 100
    // without a league, a running competition or a row.
    std::int32_t LeaguePositionPercent() const;

    // Squad evaluation (club_evaluation.cpp).
    using TopThree = std::array<ObjectRef, 3>;
    // The three best squad players by current rating / by average match
    // rating, best first; the earlier of equal players ranks higher and a
    // value of 0 never enters.
    TopThree ListTopThreePlayers() const;
    TopThree ListTopThreeByAverage() const;
    bool IsTopThreePlayer(ObjectRef ref) const;
    // The n best squad players of a position group (1-4; 5 all) by current
    // rating into out, padded with empty references; true when the non-empty
    // player reference is among them.
    bool ListBestPlayers(ObjectRef* out, std::int32_t n, ObjectRef player, std::int32_t group) const;
    // Among the first 15 squad players by current rating.
    bool IsInTopFifteen(ObjectRef ref) const;
    // More than 15 fit players by group (counted first when all are 0).
    bool CanFieldTeam(ObjectRef competition);
    // Every squad player's squad status: 3, then by his place in his group
    // (place / slots, at most 3).
    void UpdateSquadStatus(bool includeInjured);
    // Whether this computer club wants the player (see the .cpp for the
    // eight conditions, checked in order; the seventh draws).
    bool WantsPlayer(const Player* player) const;
    // The players' playing-time moods after a match in which the listed
    // players took part: the first `count` entries of a match's lineup list.
    void AfterMatch(std::int32_t count, const SheetEntry* played);
    // The board's expectation class 1..9 for the season (0 for a level
    // outside 1..4; 5 without a running league or a row); with post the
    // chairman tells the manager.
    std::int32_t SeasonExpectation(bool post) const;
    // An illness among 1..5 ill squad players may spread to others.
    void SpreadIllness();
    // The eve of a league match: a home or away run of the club worth
    // telling (one of its four run counts at 300 or more) is news (111, 113,
    // 115 or 117).
    void PostLeagueStreakNews();
    // The cautions and the dismissals of the club's player members over all
    // competitions of the season; either output may be null; both zeroed
    // first.
    void SumPlayerCounters(std::int32_t* cautions, std::int32_t* dismissals) const;
    // The squad player with the most cards over all competitions, the first
    // of equals; empty when nobody has any.
    ObjectRef GetMostBookedPlayer() const;
    // The club's daily update (every clock step; mode 1 only clubs with a
    // chosen tactic). Always 0.
    std::int32_t DailyUpdate(std::int32_t mode);
    // The new day's tasks: the manager search, the league run news, the
    // mid-season review on 25 December, illness, the human club's staff
    // reminders.
    void DailyTasks();
    // A human club's strength rank: its place by team strength in last
    // season's table of its league (its low five bits); left 0 while the
    // club has no row there.
    void RankByLastSeasonStrength();

    // Squad balancing of a computer club (club_balancing.cpp).
    // The periodic review, by the transfer window and the club's wealth.
    void ReviewSquad();
    // May put one surplus player on the transfer or loan list.
    void ListSurplusPlayer(const SquadGroups& groups);
    // Bids or asks for loans for empty groups and for one weak group.
    void StrengthenSquad(const SquadGroups& groups, bool loansOnly);
    // Files one transfer bid for the best player of the group's position
    // rated lowest..highest (swapped when reversed) in the whole database.
    void BidForPlayer(const SquadGroup& group, std::uint32_t lowest, std::uint32_t highest);
    // Asks for one player of the group's position on loan.
    void BidForLoan(const SquadGroup& group, std::uint32_t lowest, std::uint32_t highest);

    // The crowd of a match against the visitor (club_attendance.cpp): ticket
    // kind 1 or 2 picks the human club's ticket percentage, match kind 0
    // league, 1-2 domestic cup, 3-4 European, 5 other; the competition's
    // attendance factor; the venue's stadium index (0 this club's own). With
    // postNews the sold-out news goes out (not for kind 5); with postMoney a
    // human-managed club books the gate receipts (as the away club when the
    // visitor is the club itself). Home + away; 0 for a visitor that is no
    // club or a kind outside 0..5.
    std::uint32_t ComputeAttendance(ObjectRef visitor, std::int32_t ticketKind, std::int32_t matchKind,
                                    float factor, std::uint16_t venue, bool postNews, bool postMoney);
    // The average home crowd of this season: from the attendance ranking of
    // the club's league (50 rows), its total over its home matches when its
    // row exists with a non-zero total; else its base attendance.
    std::int32_t AverageAttendance() const;
    // After a played fixture of this club: for a league fixture first the
    // league run news (ReportLeagueRuns); then the attendance of the match with
    // the fixture's away club as visitor, its gate category, its match kind
    // and the competition's factor, at this club's ground, booking the gate
    // money (no news). 0.
    std::int32_t OnFixturePlayed(const Fixture& fixture);

    // The end of a league season (club_season.cpp). The 2-bit season state
    // marks the club: 1 season over, 2 relegated, 3 promoted.
    static constexpr std::uint32_t kSeasonStateOver = 1;
    static constexpr std::uint32_t kSeasonStateRelegated = 2;
    static constexpr std::uint32_t kSeasonStatePromoted = 3;
    std::uint32_t SeasonStateValue() const { return SeasonState::Get(m_kit_season_word); }
    bool IsOutsideMainLeague() const { return OutsideMainLeague::Get(m_level_word) != 0; }
    // The end of a competition the club played in, with the reference the
    // competition's definition keeps of it: the season state becomes 1 and
    // the outside-main-league flag is cleared; a league's runners-up and
    // the clubs below them are news (88; the user's club hears from its
    // chairman, 697 and 899, and from one of its three best players, 2196),
    // a league's winner too (82 at the top level, 89 below) when its play
    // amount is set. 0 for a definition of kind 5 (no news), else 1.
    std::int32_t OnSeasonEnd(const Competition* competition, ObjectRef competitionRef);
    // Relegated from the ending competition towards the target definition:
    // the outside-main-league flag follows the target, the season state
    // becomes 2; the user's chairman hears of a drop out of the main
    // leagues (22) and a league's drop is news (85). 1.
    std::int32_t Relegate(const Competition& ending, ObjectRef target);
    // Promoted from the ending competition towards the target definition:
    // the season state becomes 3 and the outside-main-league flag is
    // cleared. 1.
    std::int32_t SetPromoted(const Competition& ending, ObjectRef target);

    // League runs and friendlies (club_league_runs.cpp).
    // Walks the club's played league fixtures (friendlies left out) in id
    // order, working out its win and unbeaten runs, and posts the run news
    // (2211, 2213, 2215, 2217) each with its chance. 0.
    std::int32_t ReportLeagueRuns();
    // Creates a friendly of the club's running league on the calendar day
    // against the opponent, this club at home when atHome: true when a
    // fixture was made (its friendly flag set).
    bool ArrangeFriendly(const DayEntry* day, ObjectRef opponent, bool atHome);

    // Manager appointments (club_appointments.cpp).
    // The search of a club without a manager, a week after the last left.
    void FindNewManager();
    // The applicant or candidate the club picks; empty when nobody fits.
    ObjectRef ChooseManagerCandidate(const RefList* applicants, const RefList* excluded);
    // Unemployed computer managers who are nobody's pending manager (and
    // the human users' candidates, none while there are no users), in
    // table order.
    std::int32_t ListManagerCandidates(std::vector<ObjectRef>& out) const;
    // The pickers over a candidate array (empty entries skipped).
    ObjectRef PickCandidateNearStrength(const std::vector<ObjectRef>& candidates) const;
    ObjectRef PickClosestCandidate(const std::vector<ObjectRef>& candidates) const;
    // The first strongest of the managers and players in the array.
    static ObjectRef PickStrongestCandidate(const std::vector<ObjectRef>& candidates);
    // Contract length 1..5 years for a manager's reputation at this club.
    std::int32_t ManagerContractYears(std::int32_t reputation) const;
};

// The language text of a wealth class 0..4 (the poorest first); the text of
// "unknown" for any other class.
std::string WealthClassText(std::int32_t wealthClass);

}  // namespace varnok
