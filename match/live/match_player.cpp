/*
 * Keeps one player's state in the watched match: his link to a side and a world player, his place
 * in the formation, his movement and his counters. Setup ties him to a side and slot and puts him
 * on his home cell, which is worked out from the side's tactic and kept until it is marked dirty.
 * The engine changes the live point, while the track holds the steps waiting to be displayed.
 * Goals, cards, injuries and substitutions are not stored here but looked up in the side's lists
 * by the player's index.
 */
#include "match/live/match_player.h"

#include <algorithm>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kPaceAttribute = 22;

}  // namespace

MatchPlayer::MatchPlayer() {
    track.Clear(PlayerTrack::kFullCapacity);
    Reset();
}

// The default constructor runs first because CopyTo does not write every field; the info texts,
// for one, have to start out cleared.
MatchPlayer::MatchPlayer(const MatchPlayer& other) : MatchPlayer() {
    CopyTo(other, *this);
}

MatchPlayer::~MatchPlayer() {
    Reset();
    track.Clear(PlayerTrack::kFullCapacity);
    displayPosition = previousDisplayPosition = heading = MatchVector();
}

// Copies between its two arguments and does not touch the object it is called on. Match state is
// copied, but cached speeds are zeroed, the home cell is marked for recomputing, the done mark is
// cleared and the info panel is not shared. Copying onto itself has to return early, or it would
// lose those values.
void MatchPlayer::CopyTo(const MatchPlayer& source, MatchPlayer& destination) const {
    if (&source == &destination) return;
    destination.side = source.side;
    destination.player = source.player;
    destination.positionCode = source.positionCode;
    destination.shirtSlot = source.shirtSlot;
    destination.countersA = source.countersA;
    destination.countersB = Done::Set(source.countersB, 0);
    destination.playingTime = source.playingTime;
    destination.displayPosition = source.displayPosition;
    destination.previousDisplayPosition = source.previousDisplayPosition;
    destination.heading = source.heading;
    destination.segmentTime = source.segmentTime;
    destination.accelerationEnd = source.accelerationEnd;
    destination.decelerationStart = source.decelerationStart;
    destination.cruiseVelocity = source.cruiseVelocity;
    destination.acceleration = source.acceleration;
    destination.deceleration = source.deceleration;
    destination.startVelocity = source.startVelocity;
    destination.endVelocity = source.endVelocity;
    destination.homeCell = source.homeCell;
    destination.newSegment = source.newSegment;
    destination.track = source.track;
    destination.live = source.live;
    destination.spare = source.spare;
    destination.runSpeed = 0.0f;
    destination.kickPower = 0.0f;
    destination.homeCellDirty = 1;
    destination.copyFlag |= 1u;
    destination.infoPanel = nullptr;
}

// The caller owns the new object and has to delete it.
MatchPlayer* MatchPlayer::Clone() const {
    auto* copy = new MatchPlayer();
    CopyTo(*this, *copy);
    return copy;
}

MatchPlayer& MatchPlayer::Assign(const MatchPlayer& source) {
    // Needed before Reset, which would otherwise wipe the source as well.
    if (&source == this) return *this;
    Reset();
    CopyTo(source, *this);
    return *this;
}

// Unlinks the player and drops his caches, counters and history. The two display positions stay as
// they were; Setup places him again on x and z.
void MatchPlayer::Reset() {
    side = nullptr;
    player = ObjectRef();
    positionCode = 0;
    shirtSlot = 0;
    homeCellDirty = 1;
    homeCell = PitchCell{};
    heading = MatchVector();
    runSpeed = kickPower = 0.0f;
    segmentTime = accelerationEnd = decelerationStart = 0.0f;
    cruiseVelocity = acceleration = deceleration = startVelocity = endVelocity = MatchVector();
    newSegment = 1;
    ClearHistory();
    countersA = countersB = 0;
    copyFlag &= ~1u;
    playingTime = 0.0f;
    infoPanel = nullptr;
    for (TextTarget& text : infoTexts) text.Clear();
}

void MatchPlayer::ClearHistory() {
    track.Clear(PlayerTrack::kFullCapacity);
    live = TrackPoint::Fresh();
}

// Returns 1 only when the player has been fully placed. An early 0 can leave part of the state
// set: with an invalid reference the side is already stored, so the slot still knows its owner.
std::int32_t MatchPlayer::Setup(MatchSide* owner, ObjectRef ref, std::uint8_t position, std::int32_t slot) {
    Reset();
    if (!CurrentLiveMatch() || !owner) return 0;
    side = owner;
    if (!ref.IsPlayer()) return 0;
    player = ref;
    positionCode = position;
    if (slot > 10) return 0;
    shirtSlot = static_cast<std::uint8_t>(slot);
    PitchCell cell;
    // Reset marked the cell dirty, so this computes it afresh. It also replaces the position code
    // passed in with the code of the home cell's zone.
    GetHomeCell(&cell, false);
    CurrentLiveMatch()->Pitch().CellCentre(cell, &displayPosition.x, &displayPosition.z);
    return 1;
}

// Returns the kept cell while it is clean; Reset and CopyTo mark it dirty. A null output returns
// before anything is computed, so it cannot be used to fill the cache. Without a match or side the
// caller gets an empty cell and the cache stays dirty.
void MatchPlayer::GetHomeCell(PitchCell* out, bool mirrorRequest) {
    if (!out) return;
    if (homeCellDirty == 0) {
        *out = homeCell;
        return;
    }
    *out = PitchCell{};
    if (!CurrentLiveMatch() || !side) return;
    const bool mirror = side->GetDirection() == 0 && !mirrorRequest;
    ObjectRef tactic = side->GetTacticRef();
    // A side without a tactic falls back to tactic 1.
    if (tactic.index == 0) tactic.index = 1;
    tactic.type = ObjectType::kTactic;
    GetFormationSlotPosition(tactic, shirtSlot, mirror, out);
    homeCell = *out;
    homeCellDirty = 0;
    // The zone table reads a side playing up the pitch: a cell mirrored for
    // a side playing down is mirrored back, so a full back keeps a full
    // back's code in both halves.
    positionCode = static_cast<std::uint8_t>(ComputePositionCode(&homeCell, mirror));
}

// Looks up the pitch zone of a cell. Given null it fetches the home cell itself; GetHomeCell
// passes its own cell and so does not call itself again through here.
std::int32_t MatchPlayer::ComputePositionCode(const PitchCell* cell, bool mirror) {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m) return 0;
    PitchCell from;
    if (cell) {
        from = *cell;
    } else {
        GetHomeCell(&from, true);
    }
    const PitchCell at = from.Mirrored(mirror);
    return m->Pitch().ZoneOfCell(at.column, at.row);
}

void MatchPlayer::SnapToDestination() {
    const MatchVector dest = GetDestination();
    SetLivePosition(dest);
    SetLiveDestination(dest);
    live.moveTime = 1.0f;
}

// Shortens distance and time by the same factor, so the pace stays the same. With 0.25, a move of
// 20 in 40 becomes a move of 5 in 10.
void MatchPlayer::ScaleMove(float f) {
    const MatchVector from = GetPosition();
    live.destination = from.Add(GetDestination().Subtract(from).Scaled(f));
    live.moveTime = f * GetMoveTime();
}

// Computed once and kept, with 0 meaning not computed yet. In the first bracket an attribute of 0
// gives 0.2, 50 gives 0.3 and 100 gives 0.4, so the quickest player runs at twice the speed of the
// slowest. A later attribute change has no effect until Reset or CopyTo clears the value.
float MatchPlayer::RunSpeed() {
    if (runSpeed != 0.0f) return runSpeed;
    const Player* p = GetWorldPlayer();
    if (!p || !CurrentLiveMatch()) return 0.0f;
    const float a = static_cast<float>(EffectiveAttribute(*p, kPaceAttribute));
    runSpeed = ((a / 100.0f * 0.2f + 0.2f) * 1.094f) * (pitch::kGoalHalfWidth / 4.0f) * 0.3f;
    return runSpeed;
}

// Counts whole cells, rounding down: a reach of 2.9 cells gives 2, and less than one cell gives 0.
// The step duration is cut to a whole number first.
std::int32_t MatchPlayer::CellsPerStep() {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m) return 0;
    const float speed = player.IsPlayer() ? RunSpeed() : 0.0f;
    const float duration = static_cast<float>(static_cast<std::int32_t>(m->CurrentStepDuration()));
    return static_cast<std::int32_t>(speed * duration / (pitch::kWidth / 33.0f));
}

std::int32_t MatchPlayer::GetSideDirection() const {
    return side ? side->GetDirection() : 0;
}

// Lines follow from the slot and the side's formation, not from the player's own position. With 4
// at the back and 4 in midfield, slots 1 to 4 are defenders, 5 to 8 midfielders and 9 to 10
// forwards. Slot 0 belongs to none of them.
bool MatchPlayer::IsDefender() const {
    if (!side) return false;
    const std::int32_t d = side->BackLineCount();
    return d != 0 && shirtSlot != 0 && shirtSlot <= d;
}

bool MatchPlayer::IsMidfielder() const {
    if (!side || shirtSlot == 0) return false;
    const std::int32_t d = side->BackLineCount();
    return shirtSlot > d && shirtSlot <= d + side->MidfieldCount();
}

bool MatchPlayer::IsForward() const {
    if (!side || shirtSlot == 0) return false;
    return shirtSlot > side->BackLineCount() + side->MidfieldCount();
}

// Unlike the line tests above, this goes by the world player's own position.
bool MatchPlayer::IsLeftSidedPlayer() const {
    const Player* p = side ? GetWorldPlayer() : nullptr;
    return p && p->GetPosition().IsLeftSided();
}

Player* MatchPlayer::GetWorldPlayer() const {
    return refs::ToPlayer(player);
}

bool MatchPlayer::IsOnPitch() const {
    const Player* p = GetWorldPlayer();
    return p && !p->IsInjured() && IsSentOff() != 1 && shirtSlot <= 10;
}

bool MatchPlayer::IsActive() const {
    return IsOnPitch() && Held::Get(countersB) == 0;
}

bool MatchPlayer::HasBall() const {
    const LiveMatch* m = CurrentLiveMatch();
    // Compares addresses, so a copy made by Clone does not have the ball even while the original
    // holds it.
    return m && m->Ball().GetHolder() == this;
}

MatchSide* MatchPlayer::GetOpponentSide() const {
    LiveMatch* m = CurrentLiveMatch();
    if (!m || !side) return nullptr;
    return side == &m->Home() ? &m->Away() : &m->Home();
}

void MatchPlayer::AddReceiverMark() {
    if (!side) return;
    const std::int32_t total = side->CountReceiverMarks();
    bool raise = true;
    if (total >= 3) {
        const std::uint32_t r = NextGlobalRandom();
        // The more marks the side already has, the rarer a new one: below 3 it is certain, from 3
        // to 6 one in two, from 7 to 10 one in four, beyond that one in eight. A player's own
        // count stops at 15.
        raise = total <= 6 ? (r & 1u) != 0 : total <= 10 ? r % 4 == 0 : r % 8 == 0;
    }
    if (raise && Offsides::Get(countersA) < 15) countersA = Offsides::Add(countersA, 1);
}

std::int32_t MatchPlayer::CountGoals() const {
    if (!side) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < MatchSide::kGoalEntries; ++i) {
        if (MatchSide::EntryPlayer::Get(side->GoalEntry(i)) == player.index) ++n;
    }
    return n;
}

// Yellow cards are the booking entries with flag 0; IsSentOff reads the same entries and counts
// those with another flag.
std::int32_t MatchPlayer::CountYellowCards() const {
    if (!side) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < MatchSide::kBookingEntries; ++i) {
        const std::uint32_t e = side->BookingEntry(i);
        if (MatchSide::EntryPlayer::Get(e) == player.index && MatchSide::EntryFlag::Get(e) == 0) ++n;
    }
    return n;
}

std::int32_t MatchPlayer::IsSentOff() const {
    if (!side) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < MatchSide::kBookingEntries; ++i) {
        const std::uint32_t e = side->BookingEntry(i);
        if (MatchSide::EntryPlayer::Get(e) == player.index && MatchSide::EntryFlag::Get(e) != 0) ++n;
    }
    return n;
}

// Returns 1 when an injury is found and fills whichever outputs are given. Without a side it also
// returns 1 but writes neither output, so callers should set them beforehand.
std::int32_t MatchPlayer::FindInjury(std::uint8_t* minute, std::int8_t* kind) const {
    if (!side) return 1;
    for (const SideInjury& e : side->Injuries()) {
        if (e.player == player.index) {
            if (minute) *minute = e.minute;
            if (kind) *kind = e.kind;
            return 1;
        }
    }
    return 0;
}

std::int32_t MatchPlayer::FindSubstitution(std::uint8_t* minute, std::uint16_t* incoming) const {
    if (!side) return 1;
    for (const SideSubstitution& e : side->Substitutions()) {
        // The list is filled from the front, and the first entry without an outgoing player ends
        // it.
        if (e.outgoing == 0) break;
        if (e.outgoing == player.index) {
            if (minute) *minute = e.minute;
            if (incoming) *incoming = e.incoming;
            return 1;
        }
    }
    return 0;
}

}  // namespace varnok
