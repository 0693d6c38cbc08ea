/*
 * Computes the numbers a player shows from the packed words of his record, and writes new ones
 * back. A stored attribute becomes an effective one through the age fraction and the training
 * gain, and AttributeFromEffective runs the age part of that path backwards. Random parts come
 * from two generators, the global one and the one behind AttributeRandom, and both are shared
 * state: an added, dropped or reordered draw changes the values that follow. Fitness and potential
 * treat an incoming 0 as a request for a fresh draw, so their setters can advance AttributeRandom.
 */
#include "people/player_ratings.h"

#include <bit>
#include <cmath>

#include "base/random.h"
#include "people/player.h"
#include "people/player_services.h"

namespace varnok {

namespace {

constexpr std::int32_t kMinEffective = 1;
constexpr std::int32_t kMaxEffective = 99;
constexpr std::int32_t kMaxStoredFromEffective = 99;
constexpr std::int32_t kMaxFitness = 100;
constexpr std::int32_t kMaxPotentialDrawn = 100;
constexpr std::int32_t kMaxAttributeField = 127;
constexpr std::int32_t kFirstSkill = 7;
constexpr std::uint32_t kMinRecentMatchesForShare = 10;
constexpr std::int32_t kMaxMorale = 100;

// Standing questions of a player's score, by who manages his club.
constexpr std::int32_t kHumanClubQuestions[] = {2, 8, 5, 9};
// GetConfidence reads exactly four entries from whichever table it picks, so both must keep four.
constexpr std::int32_t kComputerClubQuestions[] = {0, 3, 4, 1};

// AttributeRandom lives for the whole program run.
MinStdRandom& AttributeRandom() {
    static MinStdRandom generator(kInitialGlobalRandomState);
    return generator;
}

float AgeFraction(const Player& player) {
    return static_cast<float>(player.GetAgeFactor()) / 255.0f;
}

// The share of the fitness gain an older player keeps, in percent lost.
std::int32_t AgeLossPercent(std::uint32_t age) {
    if (age >= 35) return 50;
    if (age >= 33) return 30;
    if (age >= 31) return 20;
    return 0;
}

// The random part of a day's fitness gain, by the stored and the clamped fitness.
std::int32_t FitnessGainDraw(std::int32_t stored, std::int32_t clamped, std::uint32_t r) {
    if (stored < 20) return static_cast<std::int32_t>(r % 5u);
    if (clamped < 30) return static_cast<std::int32_t>(r % 5u);
    if (clamped < 60) return static_cast<std::int32_t>(r % 6u);
    if (clamped < 95) return static_cast<std::int32_t>(r % 7u);
    return static_cast<std::int32_t>(r) % 8;
}

}  // namespace

std::uint32_t NextAttributeRandom() {
    return AttributeRandom().Next();
}

std::uint32_t AttributeRandomState() {
    return AttributeRandom().State();
}

void ResetAttributeRandom() {
    AttributeRandom().Seed(kInitialGlobalRandomState);
}

void SetAttributeRandomState(std::uint32_t state) {
    AttributeRandom().Seed(state);
}

float UnitFromDraw(std::uint32_t r) {
    // The + 1 keeps the result above 0. The upper end of 1 holds for draws below 2^31: 0x7FFFFFFF
    // >> 12 is 524287, and 524288 / 524288 is 1.
    return static_cast<float>((r >> 12) + 1u) / 524288.0f;
}

float MinStdRandomSignedUnit(MinStdRandom* generator) {
    // Both steps are taken in separate statements because their order counts: swapping them would
    // give another value from the same state.
    std::uint32_t sign = generator ? generator->Next() : NextGlobalRandom();
    std::uint32_t r = generator ? generator->Next() : NextGlobalRandom();
    float magnitude = UnitFromDraw(r);
    return (sign & 0x10000u) != 0 ? magnitude : -magnitude;
}

std::int32_t UntrainedAttribute(const Player& player, std::int32_t value) {
    // Adding 0.5 before truncation rounds to nearest: a value of 80 with age factor 204 gives 64 +
    // 0.5, which becomes 64. The upper limit is tested on the float, before the conversion to an
    // integer.
    float scaled = static_cast<float>(value) * AgeFraction(player) + 0.5f;
    if (scaled >= static_cast<float>(kMaxEffective + 1)) return kMaxEffective;
    auto result = static_cast<std::int32_t>(std::trunc(scaled));
    return result < kMinEffective ? kMinEffective : result;
}

std::int32_t EffectiveAttribute(const Player& player, std::int32_t value, std::int32_t index) {
    const std::int32_t untrained = UntrainedAttribute(player, value);
    // A user's training moves the skills of his club's players by the
    // balance of the sessions his schedule holds (nothing while it is
    // neutral).
    const std::int32_t gain = GetPlayerServices().TrainingGain(player.GetClubRef(), index);
    if (gain == 0) return untrained;
    // The untrained value is already within 1..99, so the gain is added to a clamped number and
    // the sum is clamped again: 97 with a gain of 5 ends at 99.
    const std::int32_t result = untrained + gain;
    if (result > kMaxEffective) return kMaxEffective;
    return result < kMinEffective ? kMinEffective : result;
}

std::int32_t EffectiveAttribute(const Player& player, std::int32_t index) {
    return EffectiveAttribute(player, player.GetStoredAttribute(index), index);
}

std::int32_t FreshAttribute(std::int32_t baseAbility) {
    float noise = MinStdRandomSignedUnit(&AttributeRandom());
    std::int32_t value = baseAbility / 5 + static_cast<std::int32_t>(std::trunc(3.0f * noise));
    // This draw is taken even when the value turns out to be above the floor, so each call moves
    // the global generator by one step. For a base of 72 the value starts at 14 and the noise
    // shifts it by at most 3.
    auto floor = static_cast<std::int32_t>(NextGlobalRandom() % 10u) + 5;
    if (value < floor) value = floor;
    return value > kMaxStoredFromEffective ? kMaxStoredFromEffective : value;
}

std::int32_t AttributeFromEffective(const Player& player, std::int32_t value) {
    // No stored value has an effective value of 0 or less.
    if (value <= 0) return FreshAttribute(player.GetBaseAbility());
    float fraction = AgeFraction(player);
    if (fraction == 0.0f) return kMaxStoredFromEffective;
    float quotient = static_cast<float>(value) / fraction;
    if (quotient >= static_cast<float>(kMaxStoredFromEffective + 1)) return kMaxStoredFromEffective;
    // With value 50 and age factor 200 the quotient is 63.75, truncated to 63. That shows only 49,
    // so the check below raises it to 64, which shows 50.
    auto stored = static_cast<std::int32_t>(std::trunc(quotient));
    // Round up where truncation fell short of the value.
    if (static_cast<std::int32_t>(std::trunc(static_cast<float>(stored) * fraction)) < value) ++stored;
    return stored > kMaxStoredFromEffective ? kMaxStoredFromEffective : stored;
}

std::int32_t FitnessFromDraw(std::uint32_t r) {
    return 60 - static_cast<std::int32_t>(std::trunc(UnitFromDraw(r) * -35.0f));
}

void SetFitness(Player& player, std::int32_t value) {
    if (value < 0) value = 0;
    if (value > kMaxFitness) value = kMaxFitness;
    // Clamping comes first, so a negative value also ends up here and gets a fresh fitness instead
    // of 0.
    if (value == 0) value = FitnessFromDraw(NextAttributeRandom());
    player.SetStoredAttribute(Player::kAttributeFitness, value);
}

std::int32_t GetAttribute5Raw(const Player& player) {
    std::int32_t fitness = player.GetStoredAttribute(Player::kAttributeFitness);
    if (fitness < 1) return 1;
    return fitness > kMaxFitness ? kMaxFitness : fitness;
}

std::int32_t PotentialFromDraw(std::uint32_t r, std::int32_t base) {
    // The share is negative, so subtracting its truncated value adds up to a tenth of the base:
    // base 70 with a unit of 0.5 gives -3.5, truncated to -3, and a potential of 73.
    float share = -0.1f * UnitFromDraw(r) * static_cast<float>(base);
    std::int32_t potential = base - static_cast<std::int32_t>(std::trunc(share));
    return potential > kMaxPotentialDrawn ? kMaxPotentialDrawn : potential;
}

void SetPotential(Player& player, std::int32_t value) {
    // The draw reads the base ability, which therefore has to be set before a potential of 0 is
    // passed in.
    if (value == 0) value = PotentialFromDraw(NextAttributeRandom(), player.GetBaseAbility());
    player.SetStoredAttribute(Player::kAttributePotential, value);
}

// Base and potential stay as they are, so a second call scales the already scaled values again.
// With base 60 and potential 75 the scale is 1.25, and a stored 50 becomes 62. Fitness bypasses
// SetFitness here and may be stored above 100; GetAttribute5Raw clamps it on reading.
void RescaleAttributes(Player& player) {
    std::int32_t base = player.GetBaseAbility();
    std::int32_t potential = player.GetPotential();
    // A zero base has no scale to grow from.
    if (base == potential || base == 0) return;
    float scale = static_cast<float>(potential) / static_cast<float>(base);
    auto rescale = [&](std::int32_t index) {
        float scaled = static_cast<float>(player.GetStoredAttribute(index)) * scale;
        auto value = static_cast<std::int32_t>(std::trunc(scaled));
        player.SetStoredAttribute(index, value > kMaxAttributeField ? kMaxAttributeField : value);
    };
    rescale(Player::kAttributeFitness);
    for (std::int32_t index = kFirstSkill; index <= Player::kLastAttribute; ++index) rescale(index);
}

std::int32_t AverageRating(const Player& player) {
    std::int32_t points = player.GetSeasonDomesticRatingSum() + player.GetEuropeanRatingSum();
    std::int32_t matches = player.GetAppearances();
    if (points == 0 || matches == 0) return 0;
    return points / matches;
}

void RecordRecentMatch(Player& player, bool inSide) {
    player.SetRecentMatchBits((player.GetRecentMatchBits() << 1) | (inSide ? 1u : 0u));
    std::uint32_t count = player.GetRecentMatchCount();
    if (count < Player::kMaxRecentMatches) player.SetRecentMatchCount(count + 1);
}

std::int32_t PlayingTimePercent(const Player& player) {
    std::uint32_t count = player.GetRecentMatchCount();
    if (count < kMinRecentMatchesForShare) return 100;
    // Keeps the newest count bits, since older matches stay in the word after the count stops
    // rising. The separate case avoids a shift by 32 or more, which is undefined. With 12 matches
    // the mask is 0xFFF, and 9 set bits give 75 percent.
    std::uint32_t mask = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    auto played = static_cast<std::uint32_t>(std::popcount(player.GetRecentMatchBits() & mask));
    return static_cast<std::int32_t>(played * 100u / count);
}

std::int32_t GetConfidence(const Player& player) {
    PlayerServices& services = GetPlayerServices();
    ObjectRef club = player.GetClubRef();
    bool human = club.IsClub() && services.IsHumanClub(club);
    const std::int32_t* questions = human ? kHumanClubQuestions : kComputerClubQuestions;
    float sum = 0.0f;
    // Opinions of 40, 60, 50 and 70 add up to 180, which gives a score of 45.
    for (int i = 0; i < 4; ++i) sum += 100.0f - services.QuestionOpinion(player.GetRef(), questions[i]);
    if (sum < 0.0f) sum = 0.0f;
    return static_cast<std::int32_t>(std::trunc(sum * 0.25f));
}

void RecoverFitness(Player& player) {
    std::int32_t games = player.GetAppearances() / 8;
    std::int32_t clamped = GetAttribute5Raw(player);
    std::int32_t gain =
        FitnessGainDraw(player.GetStoredAttribute(Player::kAttributeFitness), clamped, NextGlobalRandom());
    // Games and age cut the gain, but it stays at least 1. A draw of 6 with 24 appearances leaves
    // 3, and at age 35 that loses 3 * 50 / 100 = 1 and ends at 2. As the clamped fitness is at
    // least 1 too, SetFitness never receives 0 here and makes no fresh draw.
    gain -= games;
    gain -= gain * AgeLossPercent(player.GetAge()) / 100;
    if (gain <= 0) gain = 1;
    SetFitness(player, clamped + gain);
}

void DriftMorale(Player& player) {
    for (int step = 0; step < 2; ++step) {
        auto delta = static_cast<std::int32_t>(NextGlobalRandom() % 3u) - 1;
        player.AddMorale(delta);
        // The limits apply after each of the two steps, not once at the end: from 100, a +1
        // followed by a -1 ends at 99.
        std::int32_t morale = player.GetMorale();
        if (morale == 0) morale = 1;
        if (morale > kMaxMorale) morale = kMaxMorale;
        player.SetMorale(morale);
    }
}

}  // namespace varnok
