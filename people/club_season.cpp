// A club's promotion and relegation at the end of a league season.

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kDroppedOutOfMainLeagues = 22;
constexpr std::int32_t kRelegationNews = 85;
constexpr std::uint8_t kGeneralNewsType = 61;

// True when the target definition is missing or not a main league.
bool OutsideMainLeagues(ObjectRef target) {
    const CompetitionDefinition* definition = target.index != 0 ? FindDefinition(target) : nullptr;
    return !definition || !definition->IsMainLeague();
}

void Post(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args) {
    if (GameWorld* world = CurrentWorld()) world->Informer().PostMessage(subject, id, args);
}

}  // namespace

std::int32_t Club::Relegate(const Competition& ending, ObjectRef target) {
    const bool outside = OutsideMainLeagues(target);
    m_info_f = OutsideMainLeague::Set(m_info_f, outside ? 1 : 0);
    const CompetitionDefinition* definition = target.index != 0 ? FindDefinition(target) : nullptr;
    const ObjectRef user = CurrentUserClub();
    if (!user.IsNull() && user.index == m_ref.index && definition && !definition->IsMainLeague()) {
        Post(ObjectRef(m_ref.index, kChairmanRefType), kDroppedOutOfMainLeagues, {});
    }
    m_info_c = SeasonState::Set(m_info_c, kSeasonStateRelegated);
    if (dynamic_cast<const LeagueCompetition*>(&ending))
        Post(ObjectRef(0, kGeneralNewsType), kRelegationNews, {m_ref});
    return 1;
}

std::int32_t Club::SetPromoted(const Competition&, ObjectRef) {
    m_info_f = OutsideMainLeague::Set(m_info_f, 0);
    m_info_c = SeasonState::Set(m_info_c, kSeasonStatePromoted);
    return 1;
}

}  // namespace varnok
