// The skill values the match engine's rolls ask for: per action type a fixed
// mix of the player's effective attributes, scaled by how well his position
// suits him and by his condition, then averaged with his club's strength.
// The weighted mixes are computed in single precision, term by term, as the
// stored skills were made with it.

#include <algorithm>
#include <cmath>

#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"

namespace varnok {

namespace {

// A(k): the effective value of attribute k, 1..99.
std::int32_t A(const Player& p, std::int32_t k) {
    return EffectiveAttribute(p, k);
}

float F(const Player& p, std::int32_t k) {
    return static_cast<float>(A(p, k));
}

std::int32_t Trunc(float v) {
    return static_cast<std::int32_t>(std::trunc(v));
}

std::int32_t BaseSkill(const Player& p, std::int32_t type) {
    switch (type) {
        case MatchPlayer::kSkillTackle:
            return (A(p, kAttributeStrength) + A(p, kAttributeTackling) + A(p, kAttributePositioning)) / 3;
        case MatchPlayer::kSkillShot:
            return (A(p, kAttributeFinishing) + A(p, kAttributeShotPower)) / 2;
        case MatchPlayer::kSkillPass:
            return A(p, kAttributePassing);
        case MatchPlayer::kSkillDefending: {
            // The running sum is a float after every term.
            float sum = 0.3f * F(p, kAttributeHeading);
            sum = sum + 0.3f * F(p, kAttributeTackling);
            sum = sum + 0.1f * F(p, kAttributePassing);
            sum = sum + 0.3f * F(p, kAttributePositioning);
            return 60 + Trunc(sum) * 40 / 100;
        }
        case MatchPlayer::kSkillDelivery: {
            const float shooting = 0.15f * F(p, kAttributeFinishing);
            return Trunc(0.6f * F(p, kAttributePassing) + shooting + 0.25f * F(p, kAttributeTechnique));
        }
        case MatchPlayer::kSkillBallControl:
            return (A(p, kAttributeTechnique) + A(p, kAttributeStrength) + A(p, kAttributeDribbling)) / 3;
        case MatchPlayer::kSkillCross:
            return Trunc(0.5f * F(p, kAttributePassing) + 0.25f * F(p, kAttributeCrossing) +
                         0.25f * F(p, kAttributeTechnique));
        case MatchPlayer::kSkillGoalkeeping:
            return (A(p, kAttributeShotStopping) + A(p, kAttributeHandling) + A(p, kAttributeCommandOfArea) +
                    A(p, kAttributeReflexes)) /
                   4;
        case MatchPlayer::kSkillFoul:
            return (A(p, kAttributeAggression) + 100 - A(p, kAttributeTackling)) / 2;
        case MatchPlayer::kSkillInjuryChance:
            return (200 + A(p, kAttributeWorkRate) - 2 * A(p, kAttributeStrength)) / 12;
        default:
            return 0;
    }
}

}  // namespace

float MatchPlayer::PositionFactor() const {
    const Player* p = GetWorldPlayer();
    if (!p) return 0.0f;
    return std::min(PositionSuitability(positionCode, p->GetPosition().Code()), 1.0f);
}

float MatchPlayer::ConditionFactor() const {
    const Player* p = GetWorldPlayer();
    if (!p) return 0.0f;
    const float c = static_cast<float>(std::clamp(GetAttribute5Raw(*p), 1, 100));
    return c / 100.0f / 2.0f + 0.5f;
}

std::int32_t MatchPlayer::SkillFor(std::int32_t type) const {
    const Player* p = GetWorldPlayer();
    if (!p) return 0;
    if (FullSkill::Get(countersB) != 0) return 100;
    std::int32_t b = BaseSkill(*p, type);
    if (type != kSkillFoul && type != kSkillInjuryChance) b = Trunc(static_cast<float>(b) * PositionFactor());
    b = Trunc(static_cast<float>(b) * ConditionFactor());
    const Club* club = side ? side->GetClub() : nullptr;
    if (!club) return b;
    return (b + (club->TeamStrength() & 0xFF)) / 2;
}

}  // namespace varnok
