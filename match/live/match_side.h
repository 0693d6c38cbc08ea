#pragma once
// One team of the watched match: its 22 players (11 starters, 11 on the
// bench), its team shape, the goals, bookings, substitutions and injuries of
// the match, its set-piece roles, possession times, and the score and
// statistics texts of the match screen.

#include <array>
#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "match/live/match_player.h"
#include "match/live/text_target.h"

namespace varnok {

class Club;
class LiveMatch;
class Manager;
class Tactic;
class TeamSheet;

struct SideSubstitution {
    std::uint8_t minute = 0;
    std::uint8_t spare = 0;
    std::uint16_t outgoing = 0;
    std::uint16_t incoming = 0;
};

struct SideInjury {
    std::uint16_t player = 0;
    std::int8_t kind = 0;
    std::uint8_t minute = 0;
};

// The team-shape words: two integers and four fractions.
struct TeamShape {
    std::int32_t mode = 1;
    std::int32_t marking = 2;
    std::array<float, 4> levels{0.5f, 0.5f, 0.5f, 0.5f};
};

class MatchSide {
public:
    static constexpr std::int32_t kPlayers = 22;
    static constexpr std::int32_t kStarters = 11;
    static constexpr std::int32_t kGoalEntries = 8;
    static constexpr std::int32_t kBookingEntries = 10;
    static constexpr std::int32_t kSubstitutionEntries = 5;
    static constexpr std::int32_t kInjuryEntries = 3;
    // A line for each scorer and each player sent off, however many.
    static constexpr std::int32_t kScorerLines = kGoalEntries + kBookingEntries;
    static constexpr std::int32_t kStatisticItems = 8;
    static constexpr std::uint32_t kInitialSetPieceWord = 0x355493u;
    // A separation that still finds a conflict after this many restarts
    // stops and keeps the destinations it has.
    static constexpr std::int32_t kMaxSeparationRestarts = 64;

    // Goal and booking entries.
    using EntryPlayer = PackedField<0, 16>;
    using EntryMinute = PackedField<16, 7>;
    using EntryFlag = PackedField<23, 1>;
    // Set-piece word: the shoot-out record.
    using ShootoutKicks = PackedField<24, 3>;
    using ShootoutScored = PackedField<27, 5>;
    // Sudden-death word, beside the shoot-out record: the kicks taken after
    // the side's fifth and which of them scored, a turn that found no taker
    // (its kick is counted as a miss at the run-up), and how many of the
    // side's kicks the screen has shown.
    using SuddenDeathKicks = PackedField<0, 4>;
    using SuddenDeathScored = PackedField<4, 8>;
    using TurnWithoutTaker = PackedField<12, 1>;
    using ShownKicks = PackedField<13, 4>;

    MatchSide();
    ~MatchSide();
    MatchSide(const MatchSide&) = delete;
    MatchSide& operator=(const MatchSide&) = delete;

    void Reset();
    // Takes the club's line-up for the match: 1, or 0 without a live match,
    // fixture, competition definition or club.
    std::int32_t Setup(LiveMatch* match);
    // 1 when every starter and the first five substitutes may play; 0 for a
    // starter (-1 for a substitute) who is missing, injured or suspended.
    std::int32_t CheckAvailability() const;
    // Whether the player may play for this side in its fixture: he exists,
    // is not injured and is not suspended for the fixture's competition.
    bool CanField(ObjectRef player) const;

    // Queries.
    LiveMatch* Owner() const { return owner_; }
    MatchSide* GetOpponentSide() const;
    bool IsHomeSide() const;
    std::uint8_t GetDirection() const;
    bool TakesPeriodKickOff() const;
    bool HasBall() const;
    ObjectRef GetClubRef() const;
    Club* GetClub() const;
    bool IsHumanClub() const;
    Manager* GetManager() const;
    ObjectRef GetTacticRef() const;
    Tactic* GetTactic() const;
    std::int32_t BackLineCount() const;
    std::int32_t MidfieldCount() const;
    std::int32_t ForwardCount() const;
    std::int32_t GetKitColour() const;
    std::int32_t GetSecondKitColour() const;
    MatchPlayer* FindPlayer(ObjectRef player);
    MatchPlayer& Player(std::int32_t i) { return players_[static_cast<std::size_t>(i)]; }
    const MatchPlayer& Player(std::int32_t i) const { return players_[static_cast<std::size_t>(i)]; }
    // Active starters (but the excluded one) whose destination lies in the
    // penalty area the side attacks, in slot order; their count.
    std::int32_t ListPlayersInArea(std::int32_t* slots, const MatchPlayer* excluded) const;

    // Statistics.
    std::int32_t CountGoals(std::int32_t fromMinute, std::int32_t toMinute) const;
    std::int32_t CountFirstHalfGoals() const;
    std::int32_t CountCards(std::int32_t kind) const;
    std::int32_t CountSubstitutions() const;
    std::int32_t CountInjuries() const;
    std::int32_t CountFouls() const;
    // The corners the side's players took.
    std::int32_t CountEvent18() const;
    std::int32_t CountReceiverMarks() const;
    std::int32_t CountShots() const;
    std::int32_t CountShotsOnTarget() const;
    std::int32_t CountTacklesWon() const;
    std::int32_t PassCompletionPercent() const;
    std::int32_t CountShootoutGoals() const;
    std::int32_t CountShootoutKicks() const;
    std::int32_t GetPossessionPercent() const;
    // Credits the ticks to the side and the ball's third from match phase 4
    // on; answers the third.
    std::int32_t AddPossessionTime(const MatchVector& ball, float ticks);

    // Lists written during play, each entry at the minute its event is
    // stamped with (LiveMatch::EventMinute): true when the entry was stored;
    // a ninth goal or an eleventh booking finds no free entry and is not
    // recorded.
    bool AddGoal(MatchPlayer* scorer, std::uint8_t flag);
    bool AddBooking(MatchPlayer* player, std::uint8_t kind);
    std::uint32_t GoalEntry(std::int32_t i) const { return goals_[static_cast<std::size_t>(i)]; }
    std::uint32_t BookingEntry(std::int32_t i) const { return bookings_[static_cast<std::size_t>(i)]; }
    const std::array<SideSubstitution, kSubstitutionEntries>& Substitutions() const { return substitutions_; }
    std::array<SideSubstitution, kSubstitutionEntries>& Substitutions() { return substitutions_; }
    const std::array<SideInjury, kInjuryEntries>& Injuries() const { return injuries_; }
    std::array<SideInjury, kInjuryEntries>& Injuries() { return injuries_; }

    // The starters' per-step and per-period operations.
    void ClearPlayerHistories();
    void PushHistories();
    void PopHistories();
    void SnapToDestinations();
    void ScaleMoves(float f);
    void InvalidateHomeCells();
    void PrepareNewPeriod();
    // Moves apart destinations that lie within 10 units of each other;
    // answers the restarts it took, at most `maxRestarts`.
    std::int32_t SeparatePlayers(std::int32_t maxRestarts = kMaxSeparationRestarts);
    // Each active starter's update, in slot order; then the manager's remark
    // and the automatic substitution of a tired player.
    void RunPlayers();
    void BeginStep();
    void UpdatePlayerRecords();
    void EndStep();

    // Texts.
    void ScorersText();
    void UpdateStatisticsPanel();
    // The match screen registers its buffers with their capacities.
    void SetScoreTexts(TextTarget goals, TextTarget firstHalfGoals);
    void SetScorerLine(std::int32_t line, TextTarget target);
    void SetStatisticText(std::int32_t item, TextTarget target);
    void SetStatisticBar(std::int32_t item, float* bar);

    // Set-piece takers and kick orders (side_roles.cpp). Role-slot numbers
    // of RoleSlot; the two corner takers are read with CornerTaker.
    static constexpr std::int32_t kWideFreeKick1 = 0;
    static constexpr std::int32_t kWideFreeKick2 = 1;
    static constexpr std::int32_t kDirectFreeKick = 2;
    static constexpr std::int32_t kOwnHalfFreeKick = 3;
    static constexpr std::int32_t kPenaltyTaker = 4;
    static constexpr std::int32_t kCaptain = 5;
    // Kick-order modes.
    static constexpr std::int32_t kAttackingOrder = 1;
    static constexpr std::int32_t kPenaltyOrder = 2;
    using KickOrder = std::array<std::int8_t, kStarters>;
    // The role slots from the club's role holders, the user's penalty list
    // and the default choices; nothing without the side's club.
    void AssignSetPieceRoles();
    // The default choice of one club role (Club::kRoleCornerTaker1 ..
    // kRolePenaltyTaker; kRoleCaptain chooses a penalty taker too), stored
    // when found: the shirt slot, or -1 (also for a role above 7).
    std::int32_t ChooseSetPieceTaker(std::int32_t role);
    // Every role slot holding the shirt slot (the captain's excepted) takes
    // its default choice again.
    void ReplaceSetPieceTakers(std::int32_t shirtSlot);
    void BuildKickOrder(std::int32_t mode);
    // The order of the mode, rebuilt only when the mode differs from the
    // one it was built for.
    const KickOrder& GetKickOrder(std::int32_t mode);
    // Entries of the stored order that are not -1.
    std::int32_t CountKickOrder() const;

    // Substitutions and injuries (substitutions.cpp).
    // 1 when the bench player came on for the starter; 0, nothing changed,
    // for a slot outside 0..10, a bench player who already went off, or all
    // five substitutions used.
    std::int32_t Substitute(std::int32_t starterSlot, std::int32_t benchSlot, bool notify);
    // Brings on the first five substitutes' best fit for the player's
    // position: 1 when one came on.
    std::int32_t SubstituteBestFit(MatchPlayer* outgoing);
    // A computer side replaces a tired starter now and then from minute 50.
    void AutoSubstituteTired();
    // Records the injury, then replaces the player (computer side) or has
    // the physio tell the user (user's side).
    void AddInjury(MatchPlayer* injured, MatchPlayer* other);
    // The player came on as a substitute.
    bool IsSubstituteUsed(ObjectRef player) const;

    // Condition and the coach's remark on the score (match_condition.cpp).
    void ApplyFatigue();
    void RecoverAtBreak();
    // The minute (55..89) of the club's score remark on this game day.
    std::int32_t RemarkMinute() const;
    void PostManagerRemark();
    static constexpr std::uint32_t kScoreRemarkMade = 1u << 22;

    const TeamShape& Shape() const { return shape_; }
    TeamShape& Shape() { return shape_; }
    std::uint32_t SetPieceWord() const { return setPieceWord_; }
    void SetSetPieceWord(std::uint32_t word) { setPieceWord_ = word; }
    std::uint32_t SuddenDeathWord() const { return suddenDeathWord_; }
    void SetSuddenDeathWord(std::uint32_t word) { suddenDeathWord_ = word; }
    float PossessionTotal() const { return possession_[0]; }
    float PossessionInThird(std::int32_t third) const {
        return possession_[static_cast<std::size_t>(third + 1)];
    }
    std::int8_t RoleSlot(std::int32_t role) const { return roles_[static_cast<std::size_t>(role)]; }
    std::int8_t CornerTaker(std::int32_t i) const { return cornerTakers_[static_cast<std::size_t>(i)]; }
    std::int32_t CornerKind() const { return cornerKind_; }
    // Setting role slots, corner takers and kick orders by hand (tests).
    void SetRoleSlot(std::int32_t role, std::int8_t slot) { roles_[static_cast<std::size_t>(role)] = slot; }
    void SetCornerTaker(std::int32_t i, std::int8_t slot) {
        cornerTakers_[static_cast<std::size_t>(i)] = slot;
    }
    void SetCornerKind(std::int32_t kind) { cornerKind_ = kind; }
    void SetKickOrder(std::int32_t mode, const std::array<std::int8_t, 11>& order) {
        kickOrderMode_ = mode;
        kickOrder_ = order;
    }

private:
    std::int32_t ScorerLineCount() const;

    LiveMatch* owner_ = nullptr;
    std::array<MatchPlayer, kPlayers> players_;
    TeamShape shape_;
    std::array<std::uint32_t, kGoalEntries> goals_{};
    std::array<std::uint32_t, kBookingEntries> bookings_{};
    std::array<SideSubstitution, kSubstitutionEntries> substitutions_{};
    std::array<SideInjury, kInjuryEntries> injuries_{};
    std::array<float, 4> possession_{};
    std::uint32_t setPieceWord_ = kInitialSetPieceWord;
    std::uint32_t suddenDeathWord_ = 0;
    std::array<std::int8_t, 2> cornerTakers_{-1, -1};
    std::int32_t cornerKind_ = 3;
    std::array<std::int8_t, 6> roles_{-1, -1, -1, -1, -1, -1};
    std::array<std::int8_t, 11> kickOrder_{};
    std::int32_t kickOrderMode_ = 0;
    TextTarget goalCountText_;
    TextTarget firstHalfText_;
    std::array<TextTarget, kScorerLines> scorerLines_{};
    std::array<TextTarget, kStatisticItems> statisticTexts_{};
    std::array<float*, kStatisticItems> statisticBars_{};
};

// The team sheet a club fields at the kick-off of a match in `competition`,
// written over `sheet` (which starts as the club's sheet): a user's club the
// eleven and substitutes of its manager's tactic, counted as selected; a
// computer-run club picked afresh from its manager's tactic (the club's own
// without a computer manager), which leaves out whoever cannot play. The
// watched match fields it on the club's own sheet; the pre-match page shows
// it from a copy.
void SelectKickOffSheet(const Club& club, ObjectRef competition, TeamSheet& sheet);

}  // namespace varnok
