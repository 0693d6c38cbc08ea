#pragma once
// The figures of the standing measures that do not depend on where the
// world keeps its values.

#include <cstdint>

namespace varnok {

// 100 - level x 33 (level 0-3).
std::int32_t FacilityLevelValue(std::int32_t level);
// The club's money against its division's bounds (divisions 1-5), 0-100.
std::int32_t FinancialValue(std::int32_t division, std::int64_t money);
// Average squad age: too old from 26 (20 a year), too young below 26.
std::int32_t SquadTooOldValue(std::int32_t age);
std::int32_t SquadTooYoungValue(std::int32_t age);
// Paid against asked: 0 when paid enough, 100 at twice, else the shortfall
// in percent of the pay.
std::int32_t ContractSalaryValue(std::int32_t paid, std::int32_t asked);
// By the average rating per appearance.
std::int32_t PerformanceValue(std::int32_t average);
// By the stadium's capacity.
std::int32_t StadiumValue(std::int32_t capacity);

}  // namespace varnok
