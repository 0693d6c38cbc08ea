/*
 * Turns the window dates of one club, the first in the league's current table, into four month
 * names. The path runs from world to definition, competition and club, and a gap at any step ends
 * the work early; the texts are cleared before it starts, so such a stop leaves them empty, not
 * stale.
 */
#include "world/season_texts.h"

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "people/club.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

void GetSeasonTexts(const Country& country, const CompetitionDefinition* definition,
                    std::array<std::string, 4>& texts) {
    for (std::string& text : texts) text.clear();
    GameWorld* world = CurrentWorld();
    if (!world) return;
    if (!definition) {
        const std::int32_t top = WindowLeagueDefinition(country.ref.index);
        definition = top != 0 ? world->Definitions().GetItem(top) : nullptr;
    }
    const Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition) return;
    const Club* club = refs::ToClub(competition->GetCurrentTable().GetClubAt(1));
    if (!club) return;
    std::uint32_t dates[4] = {0, 0, 0, 0};
    club->GetWindowDates(&dates[0], &dates[1], &dates[2], &dates[3]);
    // A club with one window names it twice; a date of 0 is no window.
    if (dates[2] == 0 && dates[3] == 0) {
        // Dates {a, b, 0, 0} become {a, b, a, b}. This has to come before the formatting below,
        // where a date still 0 leaves its text empty.
        dates[2] = dates[0];
        dates[3] = dates[1];
    }
    const CalendarTexts calendar = CurrentCalendarTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (dates[i] != 0)
            texts[i] = GameClock::FormatDate(GameClock::kMonthOnly, dates[i], nullptr, calendar);
    }
}

}  // namespace varnok
