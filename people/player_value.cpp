/*
 * Prices a player by turning potential and current rating into a table index, scaling the amount
 * by age and position and rounding it to a step that grows with the price. GetValue is the cached
 * way in and runs ComputeValue when nothing is stored. A stored value is answered as it is, so
 * later changes in rating, age or position do not show until the cache is cleared or rewritten.
 */
#include "people/player_value.h"

#include <cmath>

#include "people/player.h"
#include "people/player_career.h"

namespace varnok {

namespace {

// Value-table amounts by index 0..101.
// clang-format off
constexpr float kValueTable[] = {
    100,    100,    100,    100,    100,    100,    100,    100,    100,    100,     // 0-9
    150,    150,    150,    150,    150,    150,    150,    150,    150,    150,     // 10-19
    150,    150,    150,    150,    150,    150,    200,    200,    200,    200,     // 20-29
    200,    200,    200,    200,    200,    200,    250,    250,    250,    250,     // 30-39
    500,    500,    500,    500,    500,    750,    750,    750,    750,    750,     // 40-49
    1000,   1000,   1000,   1000,   1000,   1250,   1250,   1250,   1500,   1500,    // 50-59
    1500,   1750,   1750,   2000,   2250,   2500,   2750,   3000,   3500,   4000,    // 60-69
    4500,   5000,   5500,   6000,   6500,   7000,   8000,   9000,   10000,  11000,   // 70-79
    12000,  13000,  14000,  15000,  17500,  20000,  25000,  30000,  35000,  40000,   // 80-89
    45000,  50000,  55000,  60000,  65000,  70000,  75000,  80000,  90000,  100000,  // 90-99
    110000, 120000,                                                                  // 100-101
};
// clang-format on
constexpr std::int32_t kValueTableSize =
    static_cast<std::int32_t>(sizeof(kValueTable) / sizeof(kValueTable[0]));
static_assert(kValueTableSize == 102);

// The largest table amount with the highest factors is 120000 x 1.5 x 1.2 = 216000, which fits
// below this limit of 262143; larger amounts or factors could overflow it.
constexpr std::uint32_t kCachedValueMask = 0x3FFFFu;

// Only a remainder above one half rounds up: with step 250, 375 gives 1.5 and becomes 250, while
// 376 becomes 500.
float RoundToMultiple(float value, float step) {
    float quotient = value / step;
    float whole = std::trunc(quotient);
    if (quotient - whole > 0.5f) whole += 1.0f;
    return whole * step;
}

}  // namespace

float ValueTableAmount(std::int32_t index) {
    if (index < 0) index = 0;
    if (index >= kValueTableSize) index = kValueTableSize - 1;
    return kValueTable[index];
}

float AgeValueFactor(std::int32_t age) {
    if (age <= 20) return 0.8f;
    if (age <= 23) return 0.9f;
    if (age <= 28) return 1.0f;
    if (age <= 30) return 1.1f;
    if (age <= 33) return 1.3f;
    return 1.5f;
}

float PositionValueFactor(std::uint8_t position) {
    // PositionGroup answers goalkeeper for a code outside 1..18, so such a code gives 1.0 here,
    // not 0.
    switch (PositionGroup(position)) {
        case kGroupDefender:
        case kGroupGoalkeeper:
            return 1.0f;
        case kGroupMidfielder:
            return 1.1f;
        case kGroupAttacker:
            return 1.2f;
        default:
            return 0.0f;
    }
}

float RoundPlayerValue(float value) {
    if (value < 150.0f) return 100.0f;
    if (value <= 1000.0f) return RoundToMultiple(value, 250.0f);
    if (value <= 10000.0f) return RoundToMultiple(value, 500.0f);
    if (value <= 20000.0f) return RoundToMultiple(value, 1000.0f);
    return RoundToMultiple(value, 5000.0f);
}

float ComputeValue(const Player& player) {
    auto age = static_cast<std::int32_t>(player.GetAge());
    std::int32_t rating = player.CurrentRating();
    std::int32_t x = age < DeclineAge(player) ? player.GetPotential() : rating;
    // Rating weighs four times as much as x. Potential 80 and rating 70 before the decline age
    // give 360 / 5 = 72, amount 5500; at age 22 that is 4950, for a midfielder 5445, rounded to
    // 5500.
    std::int32_t index = (x + 4 * rating) / 5;
    float amount = AgeValueFactor(age) * ValueTableAmount(index);
    return RoundPlayerValue(PositionValueFactor(player.GetPosition().Code()) * amount);
}

std::int32_t GetValue(Player& player) {
    std::int32_t cached = player.GetCachedValue();
    // Zero can stand for "not cached" because a computed value is at least 100.
    if (cached != 0) return cached;
    auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(ComputeValue(player))));
    player.SetCachedValue(static_cast<std::int32_t>(value & kCachedValueMask));
    return static_cast<std::int32_t>(value & kCachedValueMask);
}

}  // namespace varnok
