// The players' condition during a watched match (tiring as it goes on, a
// little recovery at half-time), their running match rating, and the
// remarks the user's first-team coach makes about single players and about
// the score, each at a minute fixed for the player or club and the game day.

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "inbox/message_ids.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kStamina = 23;
// Fatigue never takes the condition below this.
constexpr std::int32_t kFatigueFloor = 50;
constexpr std::int32_t kRecoveryCap = 95;
constexpr std::int32_t kTiredCondition = 65;
// The bench records searched for the minute a player came on.
constexpr std::int32_t kBenchRecords = 5;

// Remarks about a player.
constexpr std::int32_t kStarOneGoal = msgid::kMatchStarOneGoal;
constexpr std::int32_t kStarTwoGoals = msgid::kMatchStarTwoGoals;
constexpr std::int32_t kStarThreeGoals = msgid::kMatchStarThreeGoals;
constexpr std::int32_t kStarWinning = msgid::kMatchStarWinning;
constexpr std::int32_t kStarLevel = msgid::kMatchStarLevel;
constexpr std::int32_t kStarLosing = msgid::kMatchStarLosing;
constexpr std::int32_t kPoorLosing = msgid::kMatchPoorLosing;
constexpr std::int32_t kPoorLevel = msgid::kMatchPoorLevel;
constexpr std::int32_t kPoorWinning = msgid::kMatchPoorWinning;
constexpr std::int32_t kTired = msgid::kMatchPlayerTiring;
// Remarks on the score.
constexpr std::int32_t kScoreLosing = msgid::kMatchCoachLosing;
constexpr std::int32_t kScoreLevelStronger = msgid::kMatchCoachLevelStronger;
constexpr std::int32_t kScoreWinning = msgid::kMatchCoachWinning;
constexpr std::int32_t kScoreLevel = msgid::kMatchCoachLevel;

// Fatigue steps by stamina: below 30 first, then every five points.
constexpr std::int32_t kFatigueSteps[] = {50, 48, 45, 42, 40, 38, 35, 32, 30, 28, 26};

std::int32_t FatigueSteps(std::int32_t stamina) {
    if (stamina < 30) return kFatigueSteps[0];
    if (stamina >= 90) return 20;
    if (stamina >= 80) return 24;
    return kFatigueSteps[(stamina - 30) / 5 + 1];
}

std::int32_t Stamina(const Player& p) {
    return EffectiveAttribute(p, kStamina);
}

// The minute 55..89 a seed gives: one step of a private generator, so the
// world's generator is untouched.
std::int32_t MinuteFromSeed(ObjectRef ref) {
    const GameWorld* world = CurrentWorld();
    const std::uint32_t base = world ? world->Clock().GetMinutes() + world->WorldSeed() : 0u;
    const std::uint32_t seed = base + (static_cast<std::uint32_t>(ref.type) << 24) + ref.index;
    MinStdRandom generator(seed == 0 ? 1u : seed);
    return static_cast<std::int32_t>(generator.Next() % 35u) + 55;
}

// The club's first-team coach, else its best coach; empty when none.
ObjectRef CoachOf(const Club* club) {
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return ObjectRef();
    const Coach* coach = roster->GetFirstTeamCoach();
    if (!coach) coach = roster->GetBestCoach();
    return coach ? coach->GetRef() : ObjectRef();
}

}  // namespace

void MatchPlayer::ApplyFatigue() {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m || !IsActive()) return;
    Player* p = GetWorldPlayer();
    if (!p) return;
    // The coarse grid's cell count shifts the table by one step.
    const std::int32_t k = 5000 / (pitch::kCoarseColumns * pitch::kCoarseRows) - 27;
    std::int32_t n = FatigueSteps(Stamina(*p)) + k;
    n = std::clamp(n, 20, 40) + 5;
    if (IsGoalkeeper()) n = 10;
    const auto c = static_cast<std::int32_t>(std::trunc(m->Clock()));
    if (c == 0 || c % (135000 / n) >= n) return;
    const std::int32_t condition = GetAttribute5Raw(*p);
    if (condition > kFatigueFloor && (NextGlobalRandom() & 1u) != 0) SetFitness(*p, condition - 1);
}

void MatchPlayer::RecoverAtBreak() {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m || m->CurrentPlayState() != kPhaseHalfTime) return;
    Player* p = GetWorldPlayer();
    if (!p) return;
    const std::int32_t c = GetAttribute5Raw(*p);
    std::int32_t n = std::min(c + Stamina(*p) / 5, kRecoveryCap);
    if (c > n) n = c;
    SetFitness(*p, n);
}

void MatchSide::ApplyFatigue() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).ApplyFatigue();
}

void MatchSide::RecoverAtBreak() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).RecoverAtBreak();
}

std::int32_t MatchPlayer::CurrentRating() const {
    if (!side) return 0;
    const MatchSide* home = side->IsHomeSide() ? side : side->GetOpponentSide();
    const MatchSide* away = side->IsHomeSide() ? side->GetOpponentSide() : side;
    RatingInput input;
    input.player = player;
    input.side = side->IsHomeSide() ? 0 : 1;
    input.figure4 = static_cast<std::int32_t>(Saves::Get(countersB));
    const std::uint32_t played = PassesPlayed::Get(countersA);
    input.success =
        played == 0 ? 0 : static_cast<std::int32_t>(PassesCompleted::Get(countersA) * 100u / played);
    input.figure6 = static_cast<std::int32_t>(TacklesWon::Get(countersB));
    input.ownGoals = CountGoals();
    input.figure2 = static_cast<std::int32_t>(ShotsOnTarget::Get(countersB));
    input.figure3 = static_cast<std::int32_t>(FoulsCommitted::Get(countersA));
    input.figure1Less2 = static_cast<std::int32_t>(Shots::Get(countersB)) - input.figure2;
    // The goals of the minutes he was on the pitch: from the minute he came
    // on (a starter's record or, later, a bench record names him as the
    // incoming player) to the minute he went off.
    std::int32_t wentOff = -1;
    std::uint8_t minute = 0;
    if (FindSubstitution(&minute, nullptr) == 1) wentOff = minute;
    std::int32_t cameOn = -1;
    for (std::int32_t i = 0; i < MatchSide::kStarters + kBenchRecords; ++i) {
        std::uint16_t incoming = 0;
        if (side->Player(i).FindSubstitution(&minute, &incoming) == 1 && incoming == player.index &&
            player.index != 0) {
            cameOn = minute;
        }
    }
    input.goals0 = home ? home->CountGoals(cameOn, wentOff) : 0;
    input.goals1 = away ? away->CountGoals(cameOn, wentOff) : 0;
    return static_cast<std::int32_t>(std::trunc(static_cast<float>(ComputeMatchRating(input)) * 10.0f));
}

std::int32_t MatchPlayer::RemarkMinute() const {
    return MinuteFromSeed(player);
}

std::int32_t MatchSide::RemarkMinute() const {
    return MinuteFromSeed(GetClubRef());
}

void MatchPlayer::PostCoachRemark() {
    LiveMatch* m = CurrentLiveMatch();
    if (!m || !side || RemarkMade::Get(countersB) != 0 || m->Announcement().isNew != 0) return;
    if (!side->GetClub() || !side->IsHumanClub()) return;
    const ObjectRef coach = CoachOf(side->GetClub());
    if (coach.IsNull() || m->GetMinute() < RemarkMinute()) return;
    const MatchSide* other = side->GetOpponentSide();
    const std::int32_t own = side->CountGoals(-1, -1);
    const std::int32_t opp = other ? other->CountGoals(-1, -1) : 0;
    if (side->IsSubstituteUsed(player)) return;
    const std::int32_t r = CurrentRating();
    std::int32_t id = 0;
    if (r >= 95) {
        switch (CountGoals()) {
            case 1:
                id = kStarOneGoal;
                break;
            case 2:
                id = kStarTwoGoals;
                break;
            case 3:
                id = kStarThreeGoals;
                break;
            default:
                id = own > opp ? kStarWinning : own == opp ? kStarLevel : kStarLosing;
                break;
        }
    } else if (r <= 55) {
        id = own > opp ? kPoorWinning : own == opp ? kPoorLevel : kPoorLosing;
    }
    if (id != 0) {
        m->Announce(coach, player, id);
        countersB = RemarkMade::Set(countersB, 1);
        return;
    }
    const Player* p = GetWorldPlayer();
    if (p && GetAttribute5Raw(*p) <= kTiredCondition) {
        m->Announce(player, ObjectRef(), kTired);
        countersB = RemarkMade::Set(countersB, 1);
    }
}

void MatchSide::PostManagerRemark() {
    if (!owner_ || (setPieceWord_ & kScoreRemarkMade) != 0 || owner_->Announcement().isNew != 0) return;
    const Club* club = GetClub();
    if (!club || !IsHumanClub()) return;
    const ObjectRef coach = CoachOf(club);
    if (coach.IsNull() || owner_->GetMinute() < RemarkMinute()) return;
    const MatchSide* other = GetOpponentSide();
    const std::int32_t i = CountGoals(-1, -1);
    const std::int32_t j = other ? other->CountGoals(-1, -1) : 0;
    const Club* theirs = other ? other->GetClub() : nullptr;
    const bool stronger = (club->TeamStrength() & 0xFF) > (theirs ? theirs->TeamStrength() & 0xFF : 0);
    std::int32_t id = 0;
    if (i > j) {
        // A stronger side that leads hears nothing, and the test repeats.
        if (stronger) return;
        id = kScoreWinning;
    } else if (i < j) {
        id = kScoreLosing;
    } else {
        id = stronger ? kScoreLevelStronger : kScoreLevel;
    }
    owner_->Announce(coach, ObjectRef(), id);
    setPieceWord_ |= kScoreRemarkMade;
}

}  // namespace varnok
