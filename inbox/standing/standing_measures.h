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
// The league place p against the target place t among n teams: 50 on
// target, else ((p - t) / n + 1) x 50 in single precision; -1 for no teams.
std::int32_t LeaguePerformanceValue(std::int32_t position, std::int32_t target, std::int32_t teams);
// A player's contract: -1 with two seasons or a year left, else by the
// months left.
std::int32_t ContractLengthValue(std::int32_t seasons, std::int32_t months);
// A staff contract: 0 with two full years left, by the full months when
// fewer than twelve are left, else -1.
std::int32_t StaffContractLengthValue(std::int32_t fullYears, std::int32_t fullMonths);
// The user's four training figures (each -1..1) summed: 0 at +4, 100 at -4.
std::int32_t TrainingValue(float figureSum);
// The average crowd in percent of the capacity: 100 up to 90 %, 0 from
// 100 %, 10 a percent between; -1 without a capacity.
std::int32_t StadiumUsedValue(std::int32_t attendance, std::int32_t capacity);
// A new ground's cost against the money: -1 for no cost, 0 when a quarter
// of it is in hand, else the shortfall four times over.
std::int32_t AffordabilityValue(std::int32_t cost, std::int64_t money);
// The manager's figure against his season's start, by the club's strength
// and his months in post; 0..100.
std::int32_t ManagerPerformanceValue(std::int32_t strength, std::int32_t target, std::int32_t current,
                                     std::int32_t monthsInPost);

}  // namespace varnok
