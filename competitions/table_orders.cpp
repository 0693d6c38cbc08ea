#include "competitions/table_orders.h"

#include <array>

#include "base/random.h"
#include "people/club.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// The club of a row in the current world's clubs table; null when the id is
// 0, outside the table or names an empty slot.
const Club* WorldClub(std::uint32_t clubId) {
    GameWorld* world = CurrentWorld();
    if (!world || clubId == 0) return nullptr;
    const ClubTable& clubs = world->Clubs();
    if (static_cast<std::int64_t>(clubId) >= clubs.SlotCount()) return nullptr;
    return clubs.GetItem(static_cast<std::int32_t>(clubId));
}

bool WorldClubStrength(std::uint32_t clubId, std::int32_t& strength) {
    const Club* club = WorldClub(clubId);
    if (!club) return false;
    strength = club->TeamStrength();
    return true;
}

bool WorldClubFigure(std::uint32_t clubId, std::uint32_t& figure) {
    const Club* club = WorldClub(clubId);
    if (!club) return false;
    figure = club->TableFigureValue();
    return true;
}

bool WorldClubNameId(std::uint32_t clubId, std::uint16_t& id) {
    const Club* club = WorldClub(clubId);
    if (!club) return false;
    id = club->m_name;
    return true;
}

constexpr ClubOrderReads kWorldClubReads{WorldClubStrength, WorldClubFigure, WorldClubNameId};

ClubOrderReads g_clubReads = kWorldClubReads;

// Empty slots of modes 1-6 and 8: 0 when both are empty, +1 for an empty
// lhs, -1 for an empty rhs; kNotDecided when both hold rows.
constexpr std::int32_t kNotDecided = 0x7FFFFFFF;

std::int32_t EmptySlots(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    if (!lhs && !rhs) return 0;
    if (!lhs) return 1;
    if (!rhs) return -1;
    return kNotDecided;
}

std::int32_t GroupDiff(const CompetitionTableRow& lhs, const CompetitionTableRow& rhs) {
    return static_cast<std::int32_t>(lhs.Group()) - static_cast<std::int32_t>(rhs.Group());
}

// rhs minus lhs of an unsigned counter: the higher value goes first.
std::int32_t HigherFirst(std::uint32_t lhs, std::uint32_t rhs) {
    return static_cast<std::int32_t>(rhs) - static_cast<std::int32_t>(lhs);
}

// The frame of modes 2-6: empty slots, group, one key highest first.
template <std::uint32_t (CompetitionTableRow::*Key)() const>
std::int32_t CompareByKey(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    std::int32_t d = EmptySlots(lhs, rhs);
    if (d != kNotDecided) return d;
    d = GroupDiff(*lhs, *rhs);
    if (d != 0) return d;
    return HigherFirst((lhs->*Key)(), (rhs->*Key)());
}

// The low byte of a club's team strength; a club the clubs table does not
// hold counts as strength 0.
std::int32_t StrengthOf(const CompetitionTableRow& row) {
    std::int32_t strength = 0;
    if (!g_clubReads.teamStrength || !g_clubReads.teamStrength(row.ClubId(), strength)) return 0;
    return strength & 0xFF;
}

// The frame of modes 9 and 10: rows without a club of the clubs table go last.
template <typename Value>
std::int32_t CompareByClubValue(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs,
                                bool (*read)(std::uint32_t, Value&), bool higherFirst) {
    if (!lhs && !rhs) return 0;
    if (lhs && !rhs) return -1;
    Value rhsValue{};
    if (rhs->ClubId() == 0 || !read || !read(rhs->ClubId(), rhsValue)) return -1;
    if (!lhs) return 1;
    Value lhsValue{};
    if (lhs->ClubId() == 0 || !read(lhs->ClubId(), lhsValue)) return 1;
    const std::int32_t l = static_cast<std::int32_t>(lhsValue);
    const std::int32_t r = static_cast<std::int32_t>(rhsValue);
    return higherFirst ? r - l : l - r;
}

}  // namespace

void SetClubOrderReads(const ClubOrderReads& reads) {
    g_clubReads = reads;
}

void ResetClubOrderReads() {
    g_clubReads = kWorldClubReads;
}

std::int32_t CompareTableRows(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    std::int32_t d = EmptySlots(lhs, rhs);
    if (d != kNotDecided) return d;
    d = GroupDiff(*lhs, *rhs);
    if (d != 0) return d;
    d = HigherFirst(lhs->Points(), rhs->Points());
    if (d != 0) return d;
    d = rhs->GoalDifference() - lhs->GoalDifference();
    if (d != 0) return d;
    return HigherFirst(lhs->GoalsFor(), rhs->GoalsFor());
}

std::int32_t CompareTableRowsByGoalDifference(const CompetitionTableRow* lhs,
                                              const CompetitionTableRow* rhs) {
    std::int32_t d = EmptySlots(lhs, rhs);
    if (d != kNotDecided) return d;
    d = GroupDiff(*lhs, *rhs);
    if (d != 0) return d;
    return rhs->GoalDifference() - lhs->GoalDifference();
}

std::int32_t CompareTableRowsByGoalsFor(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByKey<&CompetitionTableRow::GoalsFor>(lhs, rhs);
}

std::int32_t CompareTableRowsByGoalsAgainst(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByKey<&CompetitionTableRow::GoalsAgainst>(lhs, rhs);
}

std::int32_t CompareTableRowsByWins(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByKey<&CompetitionTableRow::Won>(lhs, rhs);
}

std::int32_t CompareTableRowsByLosses(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByKey<&CompetitionTableRow::Lost>(lhs, rhs);
}

std::int32_t CompareTableRowsRandomly(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    if (!lhs) return 1;
    if (!rhs) return -1;
    const std::int32_t d = GroupDiff(*lhs, *rhs);
    if (d != 0) return d;
    // Two successive draws, the first for lhs; both lie in 1 .. 2^31 - 2, so
    // their difference fits.
    const std::int32_t r1 = static_cast<std::int32_t>(NextGlobalRandom());
    const std::int32_t r2 = static_cast<std::int32_t>(NextGlobalRandom());
    return r1 - r2;
}

std::int32_t CompareTableRowsByStrength(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    std::int32_t d = EmptySlots(lhs, rhs);
    if (d != kNotDecided) return d;
    // Both strengths are read afresh on every comparison.
    const std::int32_t lhsStrength = StrengthOf(*lhs);
    const std::int32_t rhsStrength = StrengthOf(*rhs);
    d = GroupDiff(*lhs, *rhs);
    if (d != 0) return d;
    return rhsStrength - lhsStrength;
}

std::int32_t CompareTableRowsByClubFigure(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByClubValue<std::uint32_t>(lhs, rhs, g_clubReads.seedingFigure, true);
}

std::int32_t CompareTableRowsByClubName(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs) {
    return CompareByClubValue<std::uint16_t>(lhs, rhs, g_clubReads.nameId, false);
}

TableRowCompare TableOrderForMode(std::int32_t mode) {
    static constexpr std::array<TableRowCompare, 10> kOrders{
        &CompareTableRows,
        &CompareTableRowsByGoalDifference,
        &CompareTableRowsByGoalsFor,
        &CompareTableRowsByGoalsAgainst,
        &CompareTableRowsByWins,
        &CompareTableRowsByLosses,
        &CompareTableRowsRandomly,
        &CompareTableRowsByStrength,
        &CompareTableRowsByClubFigure,
        &CompareTableRowsByClubName,
    };
    if (mode < 1 || mode > 10) return nullptr;
    return kOrders[static_cast<std::size_t>(mode - 1)];
}

}  // namespace varnok
