#pragma once
// The latest scores of the other fixtures that the user's league plays on
// the day of the watched match, as text rows for the match screen: each
// fixture's clubs and the goals each side has scored up to the minute the
// watched match has reached, so the other results move in step with it.

#include <cstdint>

#include "match/live/text_target.h"

namespace varnok {

// The four texts of one row, registered by the screen with their capacity.
struct ScoreLineTexts {
    TextTarget homeName;
    TextTarget homeGoals;
    TextTarget awayName;
    TextTarget awayGoals;

    bool IsSet() const {
        return homeName.IsSet() && homeGoals.IsSet() && awayName.IsSet() && awayGoals.IsSet();
    }
};

// Row `row` (0 the first) of the day's other fixtures of the user's league,
// leaving out every fixture of his club or of another human-managed club:
// both clubs' names and their goals up to the live match's current minute,
// each cut to its text's capacity. Nothing when a text is missing; all four
// read " " when there is no user club, no live match or no such row.
void ScoresElsewhereRow(std::int32_t row, const TextTarget& homeName, const TextTarget& homeGoals,
                        const TextTarget& awayName, const TextTarget& awayGoals);

}  // namespace varnok
