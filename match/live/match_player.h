#pragma once
// One footballer of the watched match: the world player he stands for, his
// shirt slot and position, his home cell in the formation, the movement
// record the engine writes for the current step with its delay line (the
// track) for the display, and the counters the match events raise.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "match/live/history_ring.h"
#include "match/live/match_vector.h"
#include "match/live/text_target.h"

namespace varnok {

class LiveMatch;
class MatchSide;
class Player;

// Where a player is at the start of a step, where he will be at its end and
// the ticks he takes for it.
struct TrackPoint {
    MatchVector position;
    MatchVector destination;
    float moveTime = 0.0f;

    // A new record: all zero with move time 1.0.
    static TrackPoint Fresh() {
        TrackPoint p;
        p.moveTime = 1.0f;
        return p;
    }
};

using PlayerTrack = HistoryRing<TrackPoint>;

// The record of the match screen's player panel that the match fills: the
// coarse cell of the player's display position.
struct PlayerInfoPanel {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t fine = 0;
};

// What one display frame of a player reads: the displayed step's start and
// duration, the clock and its advance in this frame, the displayed track
// slot's position and destination, the player's run speed, and whether he
// keeps still once arrived (the goalkeeper, and the ball holder while a free
// kick is being prepared).
struct DisplayFrame {
    float stepStart = 0.0f;
    float stepDuration = 0.0f;
    float clock = 0.0f;
    float frameStep = 0.0f;
    MatchVector from;
    MatchVector to;
    float speed = 0.0f;
    bool standStill = false;
};

class MatchPlayer {
public:
    // Counters A.
    using PassesPlayed = PackedField<0, 9>;
    using PassesCompleted = PackedField<9, 9>;
    using FoulsCommitted = PackedField<18, 5>;
    using CornersTaken = PackedField<23, 5>;
    using Offsides = PackedField<28, 4>;
    // Counters B.
    using Shots = PackedField<0, 5>;
    using Saves = PackedField<5, 5>;
    using ShotsOnTarget = PackedField<10, 5>;
    using ShotsOffTarget = PackedField<15, 5>;
    using TacklesWon = PackedField<20, 5>;
    using ShootoutKick = PackedField<25, 2>;
    using RemarkMade = PackedField<27, 1>;
    using FullSkill = PackedField<28, 1>;
    using Held = PackedField<29, 1>;
    using Placed = PackedField<30, 1>;
    using Done = PackedField<31, 1>;

    static constexpr std::int32_t kInfoTexts = 8;

    MatchPlayer();
    MatchPlayer(const MatchPlayer& other);
    virtual ~MatchPlayer();
    MatchPlayer& operator=(const MatchPlayer&) = delete;

    // Copies the record from source into destination (nothing when they are
    // the same): everything but the speed caches (0), the home-cell flag (1),
    // the done mark (clear) and the info panel (null); sets the copy flag.
    virtual void CopyTo(const MatchPlayer& source, MatchPlayer& destination) const;
    // A new player holding a copy of this one; the caller owns it.
    virtual MatchPlayer* Clone() const;
    // Reset, then a copy of the source (nothing when it is this).
    virtual MatchPlayer& Assign(const MatchPlayer& source);

    // Empties the record (display positions kept).
    void Reset();
    // The track emptied and the live record fresh.
    void ClearHistory();
    // Takes the player for the side: 1, or 0 without a live match or side,
    // for a reference that is not a set type-3 one, or a shirt slot above
    // 10 (a bench player keeps slot 0 and gets no home cell).
    std::int32_t Setup(MatchSide* side, ObjectRef player, std::uint8_t position, std::int32_t shirtSlot);
    // The home cell of the formation for the player's slot (cached).
    void GetHomeCell(PitchCell* out, bool mirrorRequest);
    // The position code of a cell (or of the home cell), mirrored on request.
    std::int32_t ComputePositionCode(const PitchCell* cell, bool mirror);

    // The live record's writers and the history view's readers.
    void SetLivePosition(const MatchVector& v) { live.position = v; }
    void SetLiveDestination(const MatchVector& v) { live.destination = v; }
    const MatchVector& GetPosition() const { return HistoryView(track, live).position; }
    const MatchVector& GetDestination() const { return HistoryView(track, live).destination; }
    float GetMoveTime() const { return HistoryView(track, live).moveTime; }
    const MatchVector& GetDisplayPosition() const { return displayPosition; }

    // Track operations of the delay line.
    void PushTrack() { track.Push(live); }
    void PopTrack() { track.Pop(); }
    void SnapToDestination();
    // The live move cut to a fraction f of the current one.
    void ScaleMove(float f);

    // Units per tick from the player's pace (cached until reset or copy); 0
    // without a player or live match.
    float RunSpeed();
    // The strength of his kicks, 33.3..86.1, drawn once from his passing and
    // shooting (cached until reset or copy); 0 without a player or live match.
    float KickPower();
    // Fine cells covered in the current step.
    std::int32_t CellsPerStep();
    // The engine's per-step routine: the current situation's handler, then
    // (when it asks for it) the default move; the destination kept on the
    // pitch and the playing time advanced.
    void Update();
    // The default move: the goalkeeper keeps to the line from his goal to
    // the ball, the defending side's nearest outfield player chases the
    // ball, everybody else runs toward his formation target.
    void MoveToFormationPosition();
    // The coarse cell of the display position; (0, 0) without a live match.
    PitchCell GetDisplayCell() const;

    // Proximity lists by distance between destinations, nearest first (a
    // later equal distance behind an earlier one). Candidates are active
    // starters. NearestTeamMates and NearestOpponents write at most `count`
    // and answer how many (-1 without `slots`, with count 0 or without a
    // side or live match); TeamMatesAhead writes every team-mate whose
    // destination lies `margin` or more ahead (`slots` and `distances` hold
    // 10) and answers how many (0 without `slots`, a margin below 0 or a
    // side). `distances` may be null.
    std::int32_t NearestTeamMates(std::int32_t* slots, float* distances, std::int32_t count) const;
    std::int32_t TeamMatesAhead(std::int32_t* slots, float* distances, float margin) const;
    std::int32_t NearestOpponents(std::int32_t* slots, float* distances, std::int32_t count) const;

    // The action types SkillFor answers for.
    static constexpr std::int32_t kSkillTackle = 1;
    static constexpr std::int32_t kSkillShot = 2;
    static constexpr std::int32_t kSkillPass = 3;
    static constexpr std::int32_t kSkillDefending = 4;  // heading, tackling, positioning
    static constexpr std::int32_t kSkillDelivery = 5;   // a corner's or a free kick's delivery
    static constexpr std::int32_t kSkillBallControl = 6;
    static constexpr std::int32_t kSkillCross = 7;
    static constexpr std::int32_t kSkillGoalkeeping = 9;
    static constexpr std::int32_t kSkillFoul = 10;          // the fouler's card chance
    static constexpr std::int32_t kSkillInjuryChance = 11;  // the fouled player's injury chance
    // Skill 0..100 for an action type: the type's mix of attributes, scaled
    // by position (not kSkillFoul and kSkillInjuryChance) and condition, then
    // averaged with the club's strength. 0 without a player, 100 with the
    // full-skill mark.
    std::int32_t SkillFor(std::int32_t type) const;
    // How well the position he plays suits him, at most 1.0; 0 without a
    // player.
    float PositionFactor() const;
    // 0.505..1.0 from his match condition; 0 without a player.
    float ConditionFactor() const;
    // One display frame (display_motion.cpp): the run along the displayed
    // step's segment, the shuffle around its end once arrived, then the
    // info panel. Nothing without a live match.
    void AnimateDisplay();
    // The motion part of a frame on the values given (no panel refresh):
    // what AnimateDisplay does with the values it reads from the match.
    void AnimateDisplay(const DisplayFrame& frame);
    // Writes the display cell into the panel and, when all eight texts are
    // registered, the player's name and match figures into them, each cut
    // to its capacity. Nothing without a panel or a resolvable player.
    void FillInfoPanel();
    // The match screen registers its panel and the panel's eight texts
    // (name, condition, rating, tackles won, fouls, passes, shots, goals).
    void AttachInfoPanel(PlayerInfoPanel* panel) { infoPanel = panel; }
    void SetInfoText(std::int32_t i, TextTarget target) {
        if (i >= 0 && i < kInfoTexts) infoTexts[i] = target;
    }

    // Roles and state.
    std::int32_t GetSideDirection() const;
    bool IsGoalkeeper() const { return shirtSlot == 0; }
    bool IsDefender() const;
    bool IsMidfielder() const;
    bool IsForward() const;
    bool IsLeftSidedPlayer() const;
    bool IsOnPitch() const;
    bool IsActive() const;
    bool HasBall() const;
    MatchSide* GetOpponentSide() const;
    Player* GetWorldPlayer() const;

    // Counters and lists. Each Add raises its counter by one within the
    // counter's width (it wraps).
    void AddReceiverMark();
    void AddPassPlayed() { countersA = PassesPlayed::Add(countersA, 1); }
    void AddPassCompleted() { countersA = PassesCompleted::Add(countersA, 1); }
    void AddFoul() { countersA = FoulsCommitted::Add(countersA, 1); }
    void AddCornerTaken() { countersA = CornersTaken::Add(countersA, 1); }
    void AddShot() { countersB = Shots::Add(countersB, 1); }
    void AddSave() { countersB = Saves::Add(countersB, 1); }
    void AddShotOnTarget() { countersB = ShotsOnTarget::Add(countersB, 1); }
    void AddShotOffTargetB() { countersB = ShotsOffTarget::Add(countersB, 1); }
    void AddTackleWon() { countersB = TacklesWon::Add(countersB, 1); }
    std::int32_t CountGoals() const;
    std::int32_t CountYellowCards() const;
    std::int32_t IsSentOff() const;
    std::int32_t FindInjury(std::uint8_t* minute, std::int8_t* kind) const;
    std::int32_t FindSubstitution(std::uint8_t* minute, std::uint16_t* incoming) const;

    // Condition, rating and the coach's remarks (match_condition.cpp).
    void ApplyFatigue();
    void RecoverAtBreak();
    // The rating x 10 over the minutes he was on the pitch: 0 or 40..100.
    std::int32_t CurrentRating() const;
    // The minute (55..89) of his coach's remark on this game day.
    std::int32_t RemarkMinute() const;
    void PostCoachRemark();

    bool IsDone() const { return Done::Get(countersB) != 0; }
    void SetDone(bool on) { countersB = Done::Set(countersB, on ? 1 : 0); }

    // The record, in order.
    MatchSide* side = nullptr;
    ObjectRef player;
    std::uint8_t positionCode = 0;
    std::uint8_t shirtSlot = 0;
    MatchVector displayPosition;
    MatchVector previousDisplayPosition;
    MatchVector heading;
    float runSpeed = 0.0f;
    float kickPower = 0.0f;
    float segmentTime = 0.0f;
    float accelerationEnd = 0.0f;
    float decelerationStart = 0.0f;
    MatchVector cruiseVelocity;
    MatchVector acceleration;
    MatchVector deceleration;
    MatchVector startVelocity;
    MatchVector endVelocity;
    std::uint32_t homeCellDirty = 1;
    PitchCell homeCell;
    std::uint8_t newSegment = 1;
    std::uint32_t countersA = 0;
    std::uint32_t countersB = 0;
    std::uint32_t copyFlag = 0;
    float playingTime = 0.0f;
    PlayerTrack track;
    TrackPoint live = TrackPoint::Fresh();
    PlayerInfoPanel* infoPanel = nullptr;
    TextTarget infoTexts[kInfoTexts] = {};
    std::int32_t spare = 0;
};

}  // namespace varnok
