#pragma once
// The rules the situation tests and press replies apply, apart from the
// world they read.

#include <cstdint>

namespace varnok {

// The third of the table a row (0 = top) of a table of n clubs is in: 1..3.
std::int32_t LeagueThird(std::int32_t row, std::int32_t clubs);
// Six bands of a row against the table's row count: top 5 %, 10 %, 50 %,
// 90 %, 95 % and the rest (the first band at least one row).
std::int32_t LeagueBand(std::int32_t row, std::int32_t rows);
// The follow-up to a reply on a player's form: 2128 for a poor season
// (average rating below 6.75) and a low opinion of the manager (below 50),
// 2136 for a high opinion (above 55), else 0 (none).
std::int32_t FormFollowUp(float averageRating, float opinion);

}  // namespace varnok
