#pragma once
// The season's transfer-window months of a league, as the league screens
// name them.

#include <array>
#include <string>

namespace varnok {

class CompetitionDefinition;
class Country;

// The four texts (month names, date style 11) of a country's league: the
// opening and closing of the summer window and of the winter window, as the
// club in the first row of the league's running table gives its window dates
// (Club::GetWindowDates). The league is `definition`, or without one the
// country's window league (WindowLeagueDefinition). Clubs of leagues 2, 3 and 4 have a single window
// from the summer opening to the end of March, which fills both pairs. All
// four are empty without a world, a league, a running competition or a first
// row, and for a club outside the main countries, which has no windows.
void GetSeasonTexts(const Country& country, const CompetitionDefinition* definition,
                    std::array<std::string, 4>& texts);

}  // namespace varnok
