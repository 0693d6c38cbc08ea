#pragma once
// The rules of injuries and illnesses: the fixed table of 37 kinds in five
// grades (A the worst .. D the lightest injuries, E illnesses), what an injury
// does to a player and his club, the daily recurrence and illness chances,
// and the end of an injury (recovery, or the end of the career).
//
// The Injury record itself is in injury.h; its draw and start operations are
// defined with these rules.

#include <cstdint>

#include "people/injury.h"

namespace varnok {

class Player;

// One row of the injury kind table.
struct InjuryKindInfo {
    // 'A' .. 'E'; 0 for the empty row.
    std::int32_t grade;
    // Fitness points lost when the injury starts.
    std::int32_t fitnessLoss;
    // Percent chance of a full recovery when it ends.
    std::int32_t recoveryPercent;
    // Duration bounds in weeks; both 0 means a short one of 2 to 7 days.
    std::int32_t minWeeks;
    std::int32_t maxWeeks;
    // Kept with the table; no rule reads it.
    std::int32_t spare;
    // Fitness after recovery (0 draws a fresh fitness).
    std::int32_t fitnessAfter;
    // Per-day recurrence weight, out of 36,500.
    std::int32_t recurrenceWeight;
    // Language string of the kind's name.
    std::int32_t nameId;
    // Only goalkeepers get this kind.
    std::int32_t goalkeeperOnly;
};

inline constexpr std::int32_t kInjuryKindCount = 37;
inline constexpr std::int32_t kFirstIllnessKind = 34;

// The row of a kind 1..37; the empty row 0 for any other value.
const InjuryKindInfo& InjuryKindRow(std::int32_t kind);
// Tests only: the rows InjuryKindRow reads (kInjuryKindCount + 1 of them); null puts the fixed table back.
void SetInjuryKindTableForTests(const InjuryKindInfo* rows);
// The kind is an illness (grade E).
bool IsIllnessKind(std::int32_t kind);
// Only goalkeepers get the kind: callers drawing for an outfield player draw
// again.
bool IsGoalkeeperOnlyKind(std::int32_t kind);
// The language text of a kind's name; never null.
const char* InjuryKindName(std::int32_t kind);

// Copies the injury into the player, takes the kind's fitness loss and, at a
// computer club, lets the club recount its squad and, when it is poor and
// loses a first- or second-choice player, ask for a replacement on loan.
void SetInjury(Player& player, const Injury& injury);

// The daily chance (one global draw) that the last healed injury comes back,
// for a player who is not injured and has had one; needs more than 15 fit
// squad players at his club.
void CheckRecurrence(Player& player);
// The daily 1-in-5000 chance (one global draw, a second for the kind) of an
// illness for a player who is not injured, at a club with at least 17 fit
// players.
void CheckIllness(Player& player);
// Ends an injury whose time has run out (one global draw): the player
// recovers with the kind's fitness, or his career is over and his record is
// reused. Nothing while the injury is still active or there is none.
void EndInjury(Player& player);

}  // namespace varnok
