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
        const std::int32_t top = MainLeagueDefinition(country.ref.index);
        definition = top != 0 ? world->Definitions().GetItem(top) : nullptr;
    }
    const Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition) return;
    const Club* club = refs::ToClub(competition->GetCurrentTable().GetClubAt(1));
    if (!club) return;
    const GameClock& clock = world->Clock();
    const bool singleWindow = club->m_league.index >= 2 && club->m_league.index <= 4;
    const std::uint32_t dates[4] = {
        clock.SummerWindowOpen(),
        singleWindow ? clock.LowerLeagueWindowEnd() : clock.SummerWindowClose(),
        singleWindow ? clock.SummerWindowOpen() : clock.WinterWindowOpen(),
        singleWindow ? clock.LowerLeagueWindowEnd() : clock.WinterWindowClose(),
    };
    const CalendarTexts calendar = CurrentCalendarTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = GameClock::FormatDate(GameClock::kMonthOnly, dates[i], nullptr, calendar);
}

}  // namespace varnok
