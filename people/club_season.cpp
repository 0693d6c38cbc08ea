// A club's promotion and relegation at the end of a league season.

#include "base/news_feed.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "competitions/competition_table.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok {

namespace {

constexpr std::int32_t kDroppedOutOfMainLeagues = 22;
constexpr std::int32_t kChampionsNews = msgid::kNewsChampions;
constexpr std::int32_t kLowerChampionsNews = msgid::kNewsLowerLeagueChampions;
constexpr std::int32_t kSeasonOverNews = msgid::kNewsSeasonOver;
constexpr std::int32_t kChairmanSeasonReview = 697;
constexpr std::int32_t kChairmanNextSeason = 899;
constexpr std::int32_t kPlayerSeasonWord = msgid::kPlayerSeasonWord;
// The definition kind whose competitions leave the clubs' season news out.
constexpr std::int32_t kKindWithoutSeasonNews = 5;
constexpr std::int32_t kRelegationNews = msgid::kNewsRelegation;
constexpr std::int32_t kApplicationRefused = 45;

// True when the target definition is missing or not a main league.
bool OutsideMainLeagues(ObjectRef target) {
    const CompetitionDefinition* definition = target.index != 0 ? FindDefinition(target) : nullptr;
    return !definition || !definition->IsMainLeague();
}

}  // namespace

std::int32_t Club::Relegate(const Competition& ending, ObjectRef target) {
    // True also when there is no target at all. In that case the club is marked as outside the
    // main leagues, but the chairman's message below is not sent, since it needs a definition that
    // exists.
    const bool outside = OutsideMainLeagues(target);
    m_level_word = OutsideMainLeague::Set(m_level_word, outside ? 1 : 0);
    const CompetitionDefinition* definition = target.index != 0 ? FindDefinition(target) : nullptr;
    const ObjectRef user = CurrentUserClub();
    if (!user.IsNull() && user.index == m_ref.index && definition && !definition->IsMainLeague()) {
        PostWorldMessage(ObjectRef(m_ref.index, ObjectType::kChairman), kDroppedOutOfMainLeagues, {});
    }
    // Set answers the changed word, so the result has to be assigned back.
    m_kit_season_word = SeasonState::Set(m_kit_season_word, kSeasonStateRelegated);
    // The state above is set for any competition, but the public news goes out only when the one
    // ending is a league.
    if (dynamic_cast<const LeagueCompetition*>(&ending))
        PostWorldMessage(GeneralNews(), kRelegationNews, {m_ref});
    // A relegated club turns the user's application for its job down (45,
    // unless he was told already) and forgets it.
    if (UserManager* manager = CurrentUserManager()) {
        if (const JobApplication* application = manager->FindJobApplication(m_ref)) {
            // Bit 0 of the flag says he has already been told. It has to be read before the
            // application is removed, because the pointer refers to the entry that then
            // disappears.
            if ((application->flag & 1) == 0) PostWorldMessage(m_ref, kApplicationRefused, {});
            manager->RemoveJobApplication(m_ref);
        }
    }
    return 1;
}

std::int32_t Club::OnSeasonEnd(const Competition* competition, ObjectRef competitionRef) {
    // Both words are reset before the competition is looked at, so this happens even when it is
    // null. A call made after Relegate or SetPromoted would overwrite the state they set, so they
    // have to come later for their result to last.
    m_level_word = OutsideMainLeague::Set(m_level_word, 0);
    m_kit_season_word = SeasonState::Set(m_kit_season_word, kSeasonStateOver);
    if (!competition) return 1;
    const CompetitionDefinition* definition = competition->GetDefinition();
    // The only path that answers 0; by then the season state has already been changed.
    if (definition && definition->LeagueLevel() == kKindWithoutSeasonNews) return 0;
    // Row 1 is the top of the table. The result is used only for leagues, since other round types
    // leave just below.
    const bool first = competition->Table().GetClubRowIndex(m_ref) == 1;
    const bool league = competition->RoundType() == Competition::kRoundLeague;
    if (!league) return 1;
    const ObjectRef news = GeneralNews();
    if (!first) {
        const ObjectRef user = CurrentUserClub();
        if (!user.IsNull() && user.index == m_ref.index) {
            // The chairman's review and the player's word name the league
            // itself (its definition), not the season's competition.
            const ObjectRef league = definition ? definition->GetRef() : competitionRef;
            const ObjectRef chairman(m_ref.index, ObjectType::kChairman);
            PostWorldMessage(chairman, kChairmanSeasonReview, {league});
            PostWorldMessage(chairman, kChairmanNextSeason, {});
            const TopThree best = ListTopThreePlayers();
            // The entry drawn may be empty, and then no player speaks; the chairman's two messages
            // have gone out regardless.
            const ObjectRef player = best[NextGlobalRandom() % best.size()];
            if (!player.IsNull()) PostWorldMessage(player, kPlayerSeasonWord, {league});
        }
        PostWorldMessage(news, kSeasonOverNews, {m_ref});
    } else if (competition->PlayAmount() != 0) {
        // A champion gets this news in place of the season-over news, and only when the
        // competition's play amount is not 0. Level 1 selects the champions' message and any other
        // level the lower-league one.
        PostWorldMessage(news, LevelValue() == 1 ? kChampionsNews : kLowerChampionsNews, {m_ref});
    }
    return 1;
}

// Neither argument is used: a promoted club counts as inside the main leagues whatever competition
// it comes from or goes to, and no message is posted.
std::int32_t Club::SetPromoted(const Competition&, ObjectRef) {
    m_level_word = OutsideMainLeague::Set(m_level_word, 0);
    m_kit_season_word = SeasonState::Set(m_kit_season_word, kSeasonStatePromoted);
    return 1;
}

}  // namespace varnok
