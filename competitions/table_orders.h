#pragma once
// The ten row orders of a league table. Each comparator takes two row slots
// (null for an empty slot) and answers negative when lhs goes first,
// positive when rhs goes first, 0 when the order does not matter.
//
//   1 CompareTableRows                 group, then points, goal difference, goals for (highest first)
//   2 CompareTableRowsByGoalDifference group, then goal difference highest first
//   3 CompareTableRowsByGoalsFor       group, then goals for highest first
//   4 CompareTableRowsByGoalsAgainst   group, then goals against highest first
//   5 CompareTableRowsByWins           group, then won highest first
//   6 CompareTableRowsByLosses         group, then lost highest first
//   7 CompareTableRowsRandomly         group, then two draws of the global generator
//   8 CompareTableRowsByStrength       group, then the clubs' team strength highest first
//   9 CompareTableRowsByClubFigure     the clubs' 7-bit seeding figure highest first
//  10 CompareTableRowsByClubName       the clubs' name string id lowest first
//
// Modes 1-6 and 8: empty slots go after rows. Mode 7: an empty lhs always
// answers +1. Modes 9 and 10: a row whose club is not in the clubs table goes
// after every row with a club.

#include <cstdint>

#include "competitions/competition_table_row.h"

namespace varnok {

using TableRowCompare = std::int32_t (*)(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);

// What the orders 8-10 read of a club. Each function answers false when the
// clubs table holds no club with that id (0 included). By default they read
// the current world's clubs table; tests may install other reads.
struct ClubOrderReads {
    // The club's team strength (only its low byte is compared).
    bool (*teamStrength)(std::uint32_t clubId, std::int32_t& strength) = nullptr;
    // The 7-bit seeding figure of the club record (bits 25-31 of its word E).
    bool (*seedingFigure)(std::uint32_t clubId, std::uint32_t& figure) = nullptr;
    // The club's name string id.
    bool (*nameId)(std::uint32_t clubId, std::uint16_t& id) = nullptr;
};

// Installs the reads (a default-constructed struct disconnects them).
void SetClubOrderReads(const ClubOrderReads& reads);
// Puts back the reads of the current world's clubs table.
void ResetClubOrderReads();

std::int32_t CompareTableRows(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByGoalDifference(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByGoalsFor(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByGoalsAgainst(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByWins(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByLosses(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsRandomly(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByStrength(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByClubFigure(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);
std::int32_t CompareTableRowsByClubName(const CompetitionTableRow* lhs, const CompetitionTableRow* rhs);

// The comparator of sort mode 1..10; null for any other mode.
TableRowCompare TableOrderForMode(std::int32_t mode);

}  // namespace varnok
