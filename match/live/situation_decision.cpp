// The situation decision at the start of every open-play step: restarts
// after the ball left the pitch, offside, the next step of a restart
// sequence, cards and injuries after a foul, what happens to a loose ball,
// and what the ball holder does (a close challenge, a shot, a clearance
// under pressure, or the action his side's style chooses). Every draw is
// taken only when its condition is reached.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/random.h"
#include "match/challenge_table.h"
#include "match/live/live_match.h"
#include "match/live/pitch_constants.h"
#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

namespace {

// Restart sequences move one situation on per step with a holder.
bool AdvancesByOne(std::int32_t c) {
    // Each range stops on the step before the kick or throw itself. The plus one in
    // DecideSituation can therefore land on the kick but not run past it; the kick's own situation
    // goes on to the switch there.
    return IsSituationIn(c, kSituationKickOffLineUp, kSituationKickOffStandStill) ||
           IsSituationIn(c, kSituationGoalKickSetUp, kSituationGoalKickRunToBall) ||
           IsSituationIn(c, kSituationThrowInSetUp, kSituationThrowInHoldPause) ||
           IsSituationIn(c, kSituationCornerSetUp, kSituationCornerRunToBall) ||
           IsSituationIn(c, kSituationDirectFreeKickSetUp, kSituationDirectFreeKickRunToBall) ||
           IsSituationIn(c, kSituationCentralFreeKickSetUp, kSituationCentralFreeKickRunToBall) ||
           IsSituationIn(c, kSituationOwnHalfFreeKickSetUp, kSituationOwnHalfFreeKickRunToBall) ||
           IsSituationIn(c, kSituationWideFreeKickSetUp, kSituationWideFreeKickRunToBall) ||
           IsSituationIn(c, kSituationPenaltySetUp, kSituationPenaltyRunToBall);
}

// Goal kicks, throw-ins and corners are left out, as the laws of the game allow no offside
// straight from them. The listed free kicks and the open-play range are checked on every decision.
bool IsOffsideCheck(std::int32_t c) {
    return c == kSituationDirectFreeKickShot || c == kSituationCentralFreeKickPass ||
           c == kSituationOwnHalfFreeKickPass || c == kSituationWideFreeKickCross ||
           IsSituationIn(c, kSituationBallHolderDecision, kSituationCrossIntoBox);
}

// Gives 0 to n - 1, so n must not be zero, and Draw(n) == 0 holds about once in n. Each call takes
// a number from the global generator, so adding, dropping or reordering a call changes all later
// results.
std::uint32_t Draw(std::uint32_t n) {
    return NextGlobalRandom() % n;
}

// A record with no world player counts as 0: he is a weak dribbler in ChooseAction and gets the
// lowest shot chances in DecideShot.
std::int32_t Attribute(const MatchPlayer& p, std::int32_t k) {
    const Player* player = p.GetWorldPlayer();
    return player ? EffectiveAttribute(*player, k) : 0;
}

std::int32_t Trunc(float v) {
    return static_cast<std::int32_t>(std::trunc(v));
}

// The holder's action by the band of k (0-14, 15-19, 20-24, 25-54, 55-59,
// 60-64, 65-69, 70-99), first with a team-mate well ahead, then without.
struct ActionChoice {
    // Taken when TeamMatesAhead finds at least one man; the other field is taken when it finds
    // none.
    std::int8_t withMateAhead;
    std::int8_t otherwise;
};
using ActionRow = std::array<ActionChoice, 8>;

// For bands where a team-mate ahead makes no difference. Style 1 uses nothing else, which is why
// ChooseAction skips the search for team-mates there.
constexpr ActionChoice Fixed(std::int8_t s) {
    return {s, s};
}

// Rows by style (1, 2, 3) and the holder's dribbling (above 50 first).
constexpr std::int8_t kRun = kSituationRunWithBall;
// Choosing this puts the decision off: on the next step the switch in DecideSituation falls to its
// default and the holder decides again.
constexpr std::int8_t kDecide = kSituationBallHolderDecision;
constexpr std::int8_t kLong = kSituationLongBallIntoSpace;
constexpr std::int8_t kThrough = kSituationThroughBallIntoSpace;
constexpr std::int8_t kDribble = kSituationDribbleBall;
constexpr std::int8_t kCarry = kSituationCarryBallToPosition;

// Out of 100 values of k: 20 dribble, 5 run, 35 decide again, 5 long ball, 5 through ball, 30
// carry. A cross in ChooseActionOpening takes the lowest values away first.
constexpr ActionRow kStyle1Strong{Fixed(kDribble), Fixed(kDribble), Fixed(kRun),     Fixed(kDecide),
                                  Fixed(kDecide),  Fixed(kLong),    Fixed(kThrough), Fixed(kCarry)};
constexpr ActionRow kStyle1Weak{Fixed(kRun),    Fixed(kRun),  Fixed(kDecide),  Fixed(kDecide),
                                Fixed(kDecide), Fixed(kLong), Fixed(kThrough), Fixed(kCarry)};
// From 25 to 59 a team-mate ahead turns waiting into a through ball; the weak row below has the
// same switch from 20 to 54.
constexpr ActionRow kStyle2Strong{Fixed(kDribble),     Fixed(kDribble), Fixed(kRun),  {kThrough, kDecide},
                                  {kThrough, kDecide}, Fixed(kDecide),  Fixed(kLong), Fixed(kCarry)};
constexpr ActionRow kStyle2Weak{Fixed(kRun),    Fixed(kRun),    {kThrough, kDecide}, {kThrough, kDecide},
                                Fixed(kDecide), Fixed(kDecide), Fixed(kLong),        Fixed(kCarry)};
// Style 3 plays the long ball to a team-mate ahead from 25 to 59, where style 2 plays the through
// ball.
constexpr ActionRow kStyle3Strong{Fixed(kDribble),  Fixed(kThrough), Fixed(kRun),    {kLong, kDecide},
                                  {kLong, kDecide}, Fixed(kDecide),  Fixed(kDecide), Fixed(kCarry)};
constexpr ActionRow kStyle3Weak{Fixed(kRun),      Fixed(kRun),    Fixed(kThrough), {kLong, kDecide},
                                {kLong, kDecide}, Fixed(kDecide), Fixed(kDecide),  Fixed(kCarry)};

// The first limit above k wins, so the limits must rise. The result must stay within 0 to 7, the
// eight entries of an ActionRow; k = 55 gives 4.
std::size_t Band(std::uint32_t k) {
    if (k < 15) return 0;
    if (k < 20) return 1;
    if (k < 25) return 2;
    if (k < 55) return 3;
    if (k < 60) return 4;
    if (k < 65) return 5;
    if (k < 70) return 6;
    return 7;
}

}  // namespace

// The tests run in order of priority and the first that applies ends the decision: ball out,
// offside, no holder, restart step, and only then fouls and the holder's own choice.
void LiveMatch::DecideSituation() {
    BallStateRecord& ball = ball_.Live();
    // Kept as it was at the start of the step, since the helpers below write live_.situation
    // themselves.
    const std::int32_t c = live_.situation;
    const std::int32_t out = ball_.OutOfPlay();

    // The ball has left the pitch.
    if (out != 0 && !IsSituationIn(c, kSituationGoalKickSetUp, kSituationCornerDelivery) &&
        c != kSituationGoalScoredPause) {
        // Restarts from the goal kick to the corner are kept out of this branch, so a ball lying
        // off the pitch for one does not start it again. The goal pause is kept out too, or a ball
        // still in the goal would renew the pause and the kick-off would never come.
        if (out == 1) {
            live_.situation = kSituationThrowInSetUp;
            ball_.SettleAtCurrentPosition();
        } else if (out == 3) {
            live_.situation = kSituationGoalScoredPause;
        } else {
            // Over a goal line: a goal kick when an even number of these
            // hold, else a corner.
            const bool awayTouched = ball.possessionSide != 0;
            // Changing any one of the three flags swaps the result. Home side last on the ball,
            // attacking the high end, ball over the high end: 0 + 1 + 1 = 2, a goal kick. With the
            // away side last on the ball the sum is 3, a corner.
            const bool homeAttacksHigh = home_.GetDirection() == 1;
            const bool highEnd = ball.flightEnd.z >= pitch::kCentreZ;
            if ((awayTouched + homeAttacksHigh + highEnd) % 2 == 0) {
                live_.situation = kSituationGoalKickSetUp;
                ball_.PlaceForGoalKick();
            } else {
                live_.situation = kSituationCornerSetUp;
                ball_.PlaceForCorner();
            }
        }
        return;
    }

    if (IsOffsideCheck(c)) {
        MatchSide& attacking = ball.possessionSide != 0 ? away_ : home_;
        if (MatchPlayer* p = pitch_.FindOffsidePlayer(&attacking)) {
            // With no holder, the next decision would go to DecideLooseBall, so the free-kick
            // set-up has to name a taker before then.
            ball.holder = ball.passTarget = ball.receiver = nullptr;
            const MatchVector at = p->GetPosition();
            ball.flightStart = ball.flightEnd = ball.restartPoint = at;
            ball.flightDuration = 1.0f;
            p->AddReceiverMark();
            SetStatusBits(kStatisticsChanged);
            // No test of the half is needed: a player can be in an offside position only in his
            // opponents' half, which is the own half of the side taking the kick.
            live_.situation = kSituationOwnHalfFreeKickSetUp;
            // The kick goes to the other side: 0 is home and 1 is away, as with possessionSide.
            restartSide_ = p->side == &away_ ? 0 : 1;
            return;
        }
    }

    // This stands before the restart steps, so a sequence that has lost its taker turns into a
    // loose ball instead of moving on.
    if (!ball.holder) {
        DecideLooseBall();
        return;
    }

    if (AdvancesByOne(c)) {
        // Relies on the steps of a sequence having consecutive numbers. A situation inserted
        // between two of them becomes part of the sequence.
        live_.situation = c + 1;
        return;
    }
    switch (c) {
        // A save takes two decisions, first the carry and then the long ball. A keeper who picked
        // up a loose ball starts at the carry.
        case kSituationShotSaved:
            live_.situation = kSituationKeeperCarryAfterSave;
            return;
        case kSituationKeeperCarryAfterSave:
        case kSituationKeeperCarryAfterPickUp:
            live_.situation = kSituationLongBallIntoSpace;
            return;
        case kSituationFoulTackle:
            // False means a card or an injury now has its own situation, which runs for a step
            // before the cases below bring the foul back to its restart. A foul can thus pass
            // through booking, injury and restart in turn.
            if (!DecideCardAfterFoul()) return;
            break;
        case kSituationBookingPause:
        case kSituationSentOffPlayerLeaves:
            if (DecideInjuryAfterCard()) return;
            break;
        case kSituationInjuredPlayerLeaves:
            break;
        default:
            DecideHolderAction();
            return;
    }
    // The restart after the foul.
    DecideFoulRestart();
    ball.holder = ball.passTarget = ball.receiver = nullptr;
    // For a penalty DecideFoulRestart has already moved restartPoint to the spot, so this must
    // come after it. Start and end are equal, so the ball lies still.
    ball.flightStart = ball.flightEnd = ball.restartPoint;
    ball.flightDuration = 1.0f;
}

// Returns true when the situation is still the foul, so the caller goes straight to the restart.
// If a player or his side is missing it does so without a draw.
bool LiveMatch::DecideCardAfterFoul() {
    MatchPlayer* fouler = ball_.Live().fouling;
    MatchPlayer* fouled = ball_.Live().fouled;
    if (!fouler || !fouled || !fouler->side || !fouled->side) return true;
    // The same k is used for the card and then for the injury, so the two chances are linked: a
    // low number favours both.
    std::uint32_t k = Draw(100);
    // A side with ten bookings can take no more.
    if (fouler->side->CountCards(2) >= 10) k = 100;
    // The floor at 0 matters because a negative skill cast to unsigned would become huge and pass
    // every time. With a skill of 40 a card comes in 40% x 1/5 = 8% of fouls, and one card in
    // fifteen is a sending-off.
    if (k < static_cast<std::uint32_t>(std::max(fouler->SkillFor(MatchPlayer::kSkillFoul), 0)) &&
        Draw(5) == 0) {
        if (Draw(15) == 0) {
            live_.situation = kSituationSentOffPlayerLeaves;
        } else if (!(fouler->CountYellowCards() >= 1 && fouler->side->CountCards(2) >= 9)) {
            // A second yellow needs two free entries.
            live_.situation = kSituationBookingPause;
        }
    }
    // Tested here only if no card came; after a card DecideInjuryAfterCard makes the test once the
    // pause is over. With a skill of 20 the chance is 20% x 1/50 = 0.4%, and the side must have
    // made fewer than three substitutions.
    if (live_.situation != kSituationBookingPause && live_.situation != kSituationSentOffPlayerLeaves &&
        k < static_cast<std::uint32_t>(std::max(fouled->SkillFor(MatchPlayer::kSkillInjuryChance), 0)) &&
        Draw(50) == 0 && fouled->side->CountSubstitutions() < 3) {
        live_.situation = kSituationInjuredPlayerLeaves;
    }
    return live_.situation == kSituationFoulTackle;
}

// False sends the caller on to the restart; true holds it back for one more step while the injured
// player leaves.
bool LiveMatch::DecideInjuryAfterCard() {
    MatchPlayer* fouled = ball_.Live().fouled;
    if (!fouled || !fouled->side) return false;
    const std::uint32_t k = Draw(100);
    if (k < static_cast<std::uint32_t>(std::max(fouled->SkillFor(MatchPlayer::kSkillInjuryChance), 0)) &&
        Draw(50) == 0 && fouled->side->CountSubstitutions() < 3) {
        live_.situation = kSituationInjuredPlayerLeaves;
        return true;
    }
    return false;
}

void LiveMatch::DecideLooseBall() {
    BallStateRecord& ball = ball_.Live();
    const std::int32_t c = live_.situation;
    if (c != kSituationGoalScoredPause) {
        // A goalkeeper standing exactly where the ball lies in his own area
        // picks it up.
        for (MatchSide* side : {&home_, &away_}) {
            // Slot 0 is the goalkeeper's. The home keeper is looked at first, and an empty record
            // is passed over.
            MatchPlayer& keeper = side->Player(0);
            if (!keeper.player.IsPlayer()) continue;
            if (ball_.IsInOwnPenaltyArea(&keeper) && ball.flightEnd.Equals(keeper.GetDestination())) {
                ball_.ClearPlayers();
                ball_.SetHolder(&keeper);
                live_.situation = kSituationKeeperCarryAfterPickUp;
                return;
            }
        }
    }
    // A shot that nobody holds and that has not moved on to one of the miss situations below
    // counts as a goal. The kick-off follows one decision later, through the pause.
    if (c == kSituationShootAtGoal) {
        live_.situation = kSituationGoalScoredPause;
    } else if (IsSituationIn(c, kSituationShotWide, kSituationShotOffTargetB)) {
        ball_.PlaceForGoalKick();
        live_.situation = kSituationGoalKickSetUp;
    } else if (c == kSituationGoalScoredPause) {
        live_.situation = kSituationKickOffLineUp;
    } else {
        // Also the way a race goes on: it is chosen again each step until a player holds the ball
        // or it leaves the pitch.
        live_.situation = kSituationLooseBallRace;
    }
}

// The close challenge comes first, then the shot, then the clearance, and the style's choice only
// if none of them settled the step. A shot therefore wins over a clearance.
void LiveMatch::DecideHolderAction() {
    MatchPlayer* holder = ball_.Live().holder;
    if (!holder || !holder->side) return;
    // The keeper skips challenge, shot and style here. The next decision turns his carry into a
    // long ball.
    if (holder->shirtSlot == 0 && !IsPausableMoment()) {
        live_.situation = kSituationKeeperCarryAfterPickUp;
        return;
    }
    std::int32_t slots[3] = {-1, -1, -1};
    MatchPlayer* nearest = nullptr;
    // Stays infinite when no opponent is found: the holder is then neither pressed nor challenged,
    // and ChooseActionOpening, if it picks no cross, sees open space and lets him dribble or
    // carry.
    float d = std::numeric_limits<float>::infinity();
    if (holder->NearestOpponents(slots, nullptr, 3) > 0 && holder->GetOpponentSide()) {
        nearest = &holder->GetOpponentSide()->Player(slots[0]);
        d = nearest->GetDestination().Subtract(holder->GetDestination()).GroundLength();
    }
    const bool pressed = ball_.IsInDefensiveThird(holder) && d < pitch::kGoalHalfWidth;

    if (nearest && d < pitch::kCellWidth / 4.0f) {
        // A close challenge.
        const float t = static_cast<float>(
                            ChallengeTable(ChallengeIndex(nearest->SkillFor(MatchPlayer::kSkillBallControl),
                                                          nearest->SkillFor(MatchPlayer::kSkillTackle)))) /
                        25.0f;
        // With t = 0.6, u = 0.7 is a tackle, u = 0.55 falls in the band of 0.1 where a foul may
        // come, and u = 0.3 lets the holder past.
        const float u = RandomUnit();
        const std::int32_t phase = live_.phase;
        const bool foulAllowed = !(phase == kPhaseFirstHalfAddedTime || phase == kPhaseSecondHalfAddedTime ||
                                   phase == kPhaseExtraFirstAddedTime || phase == kPhaseExtraSecondAddedTime);
        if (t < u) {
            // A pressed holder is tackled only on an odd number, so about half the time; otherwise
            // no number is drawn.
            if (!pressed || NextGlobalRandom() % 2 == 1) {
                live_.situation = kSituationTackleBall;
                return;
            }
        } else if (!(t >= u + 0.1f)) {
            if (ball_.IsInAttackingThird(holder)) {
                const std::uint32_t r = Draw(pressed ? 6 : 5);
                // In added time the number is still drawn, but a foul cannot follow.
                if (!pressed && r == 0 && foulAllowed) {
                    live_.situation = kSituationFoulTackle;
                    return;
                }
            } else {
                // The result is not used, yet the call takes a number, so removing it would change
                // every later draw.
                Draw(3);
            }
        }
        // The holder has passed him: he acts no more in this step.
        nearest->SetDone(true);
    }

    if (DecideShot()) {
        live_.situation = kSituationShootAtGoal;
        return;
    }
    if (pressed) {
        live_.situation = kSituationPressuredClearance;
        return;
    }
    // Modes 3 and 4 share one style. With any other mode the situation stays as it is.
    switch (holder->side->Shape().mode) {
        case 1:
            ChooseActionStyle1(d);
            break;
        case 2:
            ChooseActionStyle2(d);
            break;
        case 3:
        case 4:
            ChooseActionStyle3(d);
            break;
        default:
            break;
    }
}

bool LiveMatch::DecideShot() {
    MatchPlayer* holder = ball_.Live().holder;
    if (!holder || !holder->side) return false;
    MatchVector left;
    MatchVector right;
    pitch_.AttackedGoalPosts(holder->side, &left, &right);
    const MatchVector goal = left.Add(right).Scaled(0.5f);
    const MatchVector& from = holder->GetDestination();
    const float d = goal.Subtract(from).Length();
    // Beyond a quarter of the pitch length there is no shot, and no number is drawn.
    if (d >= pitch::kLength / 4.0f) return false;
    const std::int32_t n = pitch_.CountShotBlockers(from, goal);
    // Drawn before the distance bands, so even the certain shot from within one cell width takes a
    // number.
    const auto g = static_cast<std::int32_t>(Draw(100));
    const auto a = static_cast<float>(Attribute(*holder, kAttributeShotPower));
    const auto b = static_cast<float>(Attribute(*holder, kAttributeFinishing));
    if (d <= pitch::kCellWidth) return true;
    if (d > pitch::kPenaltyAreaHalfWidth) {
        // Finishing counts three times as much as power from far out. Finishing 80 and power 60
        // give 75, halved to 37: with no blocker 37% x 1/3, about 12%. With three or four blockers
        // it is 18% x 1/10.
        const std::int32_t l = Trunc(0.75f * b + 0.25f * a) / 2;
        if (n < 1) return l > g && Draw(3) == 0;
        if (n <= 2) return l > g && Draw(8) == 0;
        if (n <= 4) return l / 2 > g && Draw(10) == 0;
        return false;
    }
    if (d > pitch::kPenaltyAreaDepth) {
        // The base of 40 keeps even a poor player shooting often. Finishing 80 and power 60 give
        // 70, then 35, then 17, so w = 57; one or two blockers cut 57% to a sixth.
        const std::int32_t w = Trunc(0.5f * b + 0.5f * a) / 2 * 50 / 100 + 40;
        if (n < 1) return w > g;
        if (n <= 2) return w > g && Draw(6) == 0;
        if (n <= 4) return w / 2 > g && Draw(9) == 0;
        return false;
    }
    // Inside the area's depth power weighs most: finishing 80 and power 60 give 65, then 32, then
    // 16, so w = 56. One or two blockers still leave three shots in four.
    const std::int32_t w = Trunc(0.25f * b + 0.75f * a) / 2 * 50 / 100 + 40;
    if (n < 1) return w > g;
    if (n <= 2) return w > g && Draw(4) != 0;
    if (n <= 5) return w / 2 > g && Draw(3) == 0;
    return false;
}

void LiveMatch::DecideFoulRestart() {
    MatchPlayer* fouled = ball_.Live().fouled;
    if (!fouled) return;
    BallStateRecord& ball = ball_.Live();
    const MatchVector r = ball.restartPoint;
    // The penalty has to be tested first, because the tests below would make a free kick of the
    // same spot.
    if (pitch_.IsInAttackingPenaltyArea(r, fouled)) {
        live_.situation = kSituationPenaltySetUp;
        MatchVector spot;
        pitch_.PenaltySpot(fouled->GetSideDirection() != 1, &spot);
        ball.flightStart = ball.flightEnd = ball.restartPoint = spot;
        ball.flightDuration = 1.0f;
        return;
    }
    if (ball_.IsInOwnHalf(fouled)) {
        live_.situation = kSituationOwnHalfFreeKickSetUp;
    } else if (r.x < pitch::kWidth / 4.0f || r.x > pitch::kWidth - pitch::kWidth / 4.0f) {
        // Wide means the outer quarter on either side. In the middle half a foul in the attacking
        // third gives a direct shot, one further back a pass.
        live_.situation = kSituationWideFreeKickSetUp;
    } else {
        live_.situation =
            ball_.IsInAttackingThird(fouled) ? kSituationDirectFreeKickSetUp : kSituationCentralFreeKickSetUp;
    }
}

// Returns true when the action is settled. Otherwise the caller goes on with the same k, so it
// must not be drawn again.
bool LiveMatch::ChooseActionOpening(float nearestDistance, std::uint32_t* k) {
    MatchPlayer* holder = ball_.Live().holder;
    *k = Draw(100);
    // With a cross skill of 60, k from 0 to 29 is a cross. For that holder the first three bands
    // of the style row are then out of reach. The signed comparison lets a negative skill give no
    // cross at all.
    if (ball_.IsInAttackingThird(holder) && ball_.IsWide() &&
        static_cast<std::int32_t>(*k) < holder->SkillFor(MatchPlayer::kSkillCross) / 2) {
        live_.situation = kSituationCrossIntoBox;
        return true;
    }
    if (nearestDistance > pitch::kPenaltyAreaDepth) {
        live_.situation = NextGlobalRandom() % 2 == 1 ? kSituationDribbleBall : kSituationCarryBallToPosition;
        return true;
    }
    return false;
}

void LiveMatch::ChooseActionStyle1(float nearestDistance) {
    ChooseAction(1, nearestDistance);
}

void LiveMatch::ChooseActionStyle2(float nearestDistance) {
    ChooseAction(2, nearestDistance);
}

void LiveMatch::ChooseActionStyle3(float nearestDistance) {
    ChooseAction(3, nearestDistance);
}

void LiveMatch::ChooseAction(std::int32_t style, float nearestDistance) {
    MatchPlayer* holder = ball_.Live().holder;
    if (!holder) return;
    std::uint32_t k = 0;
    if (ChooseActionOpening(nearestDistance, &k)) return;
    const bool strong = Attribute(*holder, kAttributeDribbling) > 50;
    // A dribbling value of exactly 50 takes the weak row, and any style other than 1 or 2 takes
    // the rows of style 3.
    const ActionRow& row = style == 1   ? (strong ? kStyle1Strong : kStyle1Weak)
                           : style == 2 ? (strong ? kStyle2Strong : kStyle2Weak)
                                        : (strong ? kStyle3Strong : kStyle3Weak);
    bool mateAhead = false;
    if (style != 1) {
        std::int32_t slots[MatchSide::kStarters] = {};
        float distances[MatchSide::kStarters] = {};
        mateAhead = holder->TeamMatesAhead(slots, distances, pitch::kGoalAreaHalfWidth) >= 1;
    }
    // Style 2 with dribbling 70 and k = 30 falls in band 3: a through ball with a team-mate ahead,
    // else another decision.
    const ActionChoice choice = row[Band(k)];
    live_.situation = mateAhead ? choice.withMateAhead : choice.otherwise;
}

}  // namespace varnok
