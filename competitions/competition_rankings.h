#pragma once
// The statistics rankings of the competitions: who scored most, who rated
// best over a week, a month or the season, which clubs drew the biggest
// crowds and which players and clubs collected most cards, and the best
// eleven. Nothing is stored: a ranking walks the fixture system's day lists
// over its window, accumulates one node per player, manager or club from the
// match records of the played fixtures, sorts the nodes and hands the first
// ones back as list rows (key 1 count, key 2 sum, key 3 third, key 4 fourth).
//
// The builders are members of the definition table (which holds the working
// list while one ranking is built), the collectors members of a definition.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/ptr_list.h"
#include "base/time_units.h"

namespace varnok {

class Fixture;

// Statistic kinds.
inline constexpr std::int32_t kRankPlayerRatings = 4;
inline constexpr std::int32_t kRankYoungPlayerRatings = 5;
inline constexpr std::int32_t kRankManagerScores = 6;
inline constexpr std::int32_t kRankBestEleven = 7;
inline constexpr std::int32_t kRankTopScorers = 8;
inline constexpr std::int32_t kRankRegularPlayerRatings = 9;
inline constexpr std::int32_t kRankAttendances = 10;
inline constexpr std::int32_t kRankClubDiscipline = 11;
inline constexpr std::int32_t kRankPlayerDiscipline = 12;
// The clubs' home and away runs (four minute counts per club).
inline constexpr std::int32_t kRankClubRuns = 14;

// Periods of kinds 4-9.
inline constexpr std::int32_t kPeriodWeek = 0;
inline constexpr std::int32_t kPeriodMonth = 1;
inline constexpr std::int32_t kPeriodSeason = 2;

// The season window over one definition: 360 days from its start.
inline constexpr std::uint32_t kSeasonWindowMinutes = 360u * kMinutesPerDay;
// The best eleven: places 0..10.
inline constexpr std::int32_t kBestElevenPlaces = 11;

// One ranked person or club; zero-filled when made.
struct RankingNode {
    ObjectRef ref;
    std::int32_t count = 0;
    std::int32_t sum = 0;
    std::int32_t third = 0;
    std::int32_t fourth = 0;
};

using RankingList = PtrList<RankingNode>;

// A date window, both days included.
struct RankingWindow {
    PackedDate from;
    PackedDate to;
};

// The window of a period ending today: week (the Friday a week before the
// last Friday on or before today, to that Friday), month (the previous
// calendar month), season (from the season start to 360 days after it over
// a definition, to today over one competition). False for another period.
bool PeriodWindow(std::int32_t period, PackedDate today, std::uint32_t seasonStart, bool overCompetition,
                  RankingWindow& out);

// Comparators (negative: a first). A missing a gives 1, a missing b -1; a
// node with count 0 goes last.
// Average rating points; averages less than one point apart are equal.
std::int32_t CompareAverageRating(const RankingNode* a, const RankingNode* b);
// Higher sum first.
std::int32_t CompareSum(const RankingNode* a, const RankingNode* b);
// Higher integer average first.
std::int32_t CompareAverage(const RankingNode* a, const RankingNode* b);
// More red cards (sum) first, then more yellow cards (third).
std::int32_t CompareCards(const RankingNode* a, const RankingNode* b);

// Picks the best eleven from the list (collection order) by the players'
// position codes and integer averages, and moves the chosen nodes to the
// front in place order 0..10; the others follow in collection order. Over
// the season (period 2) only players with the season flag take a place.
void PickBestEleven(RankingList& list, std::int32_t period);
// The places a position code competes for: first place and how many (0 for
// codes that take none).
std::int32_t BestElevenPlaces(std::int32_t positionCode, std::int32_t& count);

}  // namespace varnok
