// The open-play shot: aimed at an eighth of the goal's half-width either side
// of its centre, on target by a chance that falls with the distance, then
// scored or saved by the shooter's and the keeper's skills; off target it
// goes wide of a post or over the bar.

#include <algorithm>

#include "base/random.h"
#include "match/challenge_table.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/open_play_handlers.h"
#include "match/live/pitch_constants.h"
#include "match/quick_projection.h"

namespace varnok {

namespace {

constexpr float kAimStep = pitch::kGoalAimStep;
constexpr float kBeyondLine = pitch::kAimBeyondLine;
// The two limits that sort the distance to the aim point into bands 1 to 3; the band later divides
// the chance of hitting the target.
constexpr float kBand3 = pitch::kCentreCircleRadius + pitch::kPenaltyAreaDepth;
constexpr float kBand2 = pitch::kPenaltyAreaDepth + pitch::kGoalAreaDepth;
constexpr float kKeeperReach = pitch::kCentreCircleRadius;
constexpr float kHalfway = 8500.0f;
// A side on this many goals scores no more, nor one the fixture bars.
constexpr std::int32_t kGoalCap = 8;

// Each call advances the shared global sequence, so adding, dropping or reordering a draw changes
// the results that follow from the same seed.
std::uint32_t Draw() {
    return NextGlobalRandom();
}

// Pushes a target behind the goal line, away from the pitch: below zero for the goal at z 0, past
// the line for the other one. The exact comparison relies on the posts there having z of exactly
// 0.
float BeyondLine(float lineZ) {
    return lineZ == 0.0f ? -kBeyondLine : lineZ + kBeyondLine;
}

// The keeper's live move starts where he was going.
void KeeperTo(MatchPlayer& k, const MatchVector& to) {
    // The old destination must be read before the next line overwrites the live one.
    k.live.position = k.GetDestination();
    k.live.destination = to;
    k.SetDone(true);
}

}  // namespace

// Returns -1 without a match and 1 when the player does not hold the ball, in both cases before
// anything is changed, and 0 once the shot is under way.
std::int32_t ShootAtGoal(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& s = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &s) return 1;

    ball.SetTaker(&s);
    MatchVector p1;
    MatchVector p2;
    m->Pitch().AttackedGoalPosts(s.side, &p1, &p2);
    const float gx = (p1.x + p2.x) / 2.0f;
    const bool minus = Draw() % 2u == 0u;
    const float step = kAimStep * static_cast<float>(Draw() % 8u);
    const MatchVector aim(minus ? gx - step : gx + step, 0.0f, BeyondLine(p1.z));

    const MatchVector from = s.GetDestination();
    const float b = aim.Subtract(from).GroundLength();
    const std::int32_t band = b > kBand3 ? 3 : (b > kBand2 ? 2 : 1);
    const std::int32_t skill = s.SkillFor(MatchPlayer::kSkillShot);
    // Integer arithmetic: the draw adds 0 to 9 to 40, and the band then divides the sum. A draw of
    // 20 gives 600 / 100 = 6, so 46 per cent in band 1, 23 in band 2 and 15 in band 3.
    const std::int32_t chance = (40 + (30 * static_cast<std::int32_t>(Draw() % 31u)) / 100) / band;
    const bool onTarget = static_cast<std::int32_t>(Draw() % 100u) < chance;

    MatchVector target;
    MatchPlayer* keeper = nullptr;
    // A goal leaves the situation as it is; only a save or a miss replaces it.
    std::int32_t next = m->Live().situation;
    if (onTarget) {
        MatchSide* other = s.GetOpponentSide();
        keeper = other ? &other->Player(0) : nullptr;
        const std::int32_t keeperSkill = keeper ? keeper->SkillFor(MatchPlayer::kSkillGoalkeeping) : 0;
        // Equal skills give index 100; the clamp keeps a wide gap in skill inside the table.
        const std::int32_t i = std::clamp(skill - keeperSkill + 100, 0, kChallengeTableSize - 1);
        const float t = static_cast<float>(ChallengeTable(i)) / 100.0f;
        std::int32_t goals = s.side->CountGoals(-1, -1);
        const std::int32_t barred = QuickProjection::BarredSide(m->GetFixture());
        // Raising the count to the cap makes the test below fail, so a barred side's shot on
        // target ends as a save.
        if ((barred == 1 && s.side->IsHomeSide()) || (barred == 2 && !s.side->IsHomeSide())) goals = kGoalCap;
        // The random number stands first so that it is drawn even when the cap already rules out a
        // goal.
        const bool scores = RandomUnit() <= t && goals < kGoalCap;
        if (scores) {
            target = aim;
            // The beaten keeper holds his course on 0, goes to the aimed x on 1, or to its mirror
            // image about 5500 on 2: an aim of 5300 sends him to 5700.
            const std::uint32_t j = Draw() % 3u;
            if (keeper) {
                MatchVector to = keeper->GetDestination();
                if (j == 1u) to.x = aim.x;
                if (j == 2u) to.x = 5500.0f + (5500.0f - aim.x);
                KeeperTo(*keeper, to);
            }
        } else {
            next = 56;
            const MatchVector f = ball.Live().flightStart;
            float share = 0.0f;
            float z = 0.0f;
            if (f.z < kHalfway) {
                // The nearer the flight began to the goal line, the nearer to it the save is made:
                // a start at z 4250 gives a share of 0.5, half the keeper's reach off the line.
                share = std::min(1.0f, f.z / kHalfway);
                z = kKeeperReach * share;
            } else {
                share = std::min(1.0f, (pitch::kLength - f.z) / kHalfway);
                z = pitch::kLength - kKeeperReach * share;
            }
            // The clamp keeps the save between the posts and needs p1 to be the post with the
            // lower x.
            const float x = std::clamp(aim.x + share * (aim.x - f.x), p1.x, p2.x);
            target = MatchVector(x, aim.y, z);
            if (keeper) {
                KeeperTo(*keeper, target);
                ball.SetPassTarget(keeper);
            }
        }
    } else if (Draw() % 2u == 0u) {
        next = 57;
        // The spread is a fifth of the first post's x and must not be 0, as it divides the draws
        // below. With a post at 5000 it is 1000, so the ball passes 10 to 1009 outside the post.
        const std::uint32_t spread = static_cast<std::uint32_t>(static_cast<std::int32_t>(p1.x) / 5);
        if (Draw() % 2u == 0u) {
            target = MatchVector(p1.x - static_cast<float>(Draw() % spread + 10u), 0.0f, BeyondLine(p1.z));
        } else {
            target = MatchVector(p2.x + static_cast<float>(Draw() % spread + 10u), 0.0f, BeyondLine(p2.z));
        }
    } else {
        next = 58;
        const std::uint32_t width = static_cast<std::uint32_t>(static_cast<std::int32_t>(p2.x - p1.x));
        target = MatchVector(p1.x + static_cast<float>(Draw() % width), 0.0f, BeyondLine(p1.z));
        target.x *= 1.2f;
        target.z *= 1.2f;
    }
    m->Live().situation = next;

    // Time grows with distance and falls with kick power, but is at least 5: at power 100 a
    // distance of 3000 takes 12, while 1000 would take 4 and is raised to 5. The step, the
    // keeper's move and the shooter's move share this time, so they end together.
    const float flight = std::max(5.0f, target.Subtract(from).GroundLength() / (2.5f * s.KickPower()));
    m->Live().stepDuration = flight;
    // The keeper is only set for a shot on target; on a miss his move is left alone.
    if (keeper) keeper->live.moveTime = flight;

    MatchVector followThrough = s.GetDestination();
    Scatter(&followThrough, 0.3f);

    ball.Live().holder = nullptr;
    RollBallTo(ball, target, flight);
    if (next == 58) {
        ball.SetBounceCount(1);
        ball.SetLofted(true);
    }
    m->SetRestartSide(s.side->IsHomeSide() ? 0 : 1);

    s.live.position = s.GetPosition();
    s.live.destination = followThrough;
    s.live.moveTime = flight;
    SetPlacedMark(s);
    return 0;
}

}  // namespace varnok
