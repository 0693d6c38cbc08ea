#pragma once
// The twenty qualification questions of the draw. Each answers whether the
// club of row R at position p of source competition S's table may be drawn
// into competition C (non-zero: yes). They read the clubs, the definitions
// and the competition system of the current world; the quota questions (6,
// 13, 16 and 19) keep their state in the competitions' end counters.
//
// Named definitions and countries: definitions 1, 2, 3, 4, 6, 10, 13, 16,
// 17, 18 and 19 are the main leagues and second divisions the quotas count,
// 31 and 32 the European competitions; nodes 468 and 2010 are fixed stages
// of the competition system. A definition or node that the world does not
// hold counts as holding no club.

#include <cstdint>

#include "competitions/competition_system.h"

namespace varnok {

// Question k (1..20), or null for any other number.
QualificationQuestion QualificationQuestionFor(std::int32_t k);

// The main league definition id of a country (1 for a country without one
// of its own).
std::int32_t MainLeagueDefinitionOf(std::int32_t country);

// The club at position 1 of last year's table of the first competition of
// definition 32 with round type 16 (the European final); null when there is
// no such competition or row.
ObjectRef EuropeanWinner();

}  // namespace varnok
