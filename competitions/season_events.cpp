// A definition's reactions to the course of its season: the title race,
// the monthly awards, the season awards and best eleven, the user's
// trophies and discipline news, and the close of the season once all its
// competitions have ended.

#include <array>
#include <initializer_list>

#include "base/club_chairman.h"
#include "base/dyn_array.h"
#include "base/news_feed.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_club.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Round types are compared as whole values, so a competition is handled as a league round or as a
// final, not as both.
constexpr std::uint32_t kRoundLeague = 1;
constexpr std::uint32_t kRoundFinal = 16;
// Rows reserved for one club's squad list before the roster fills it.
constexpr std::int32_t kSquadRoom = 100;
// Rows the discipline rankings may fill; only the first one is read.
constexpr std::int32_t kDisciplineRows = 10;
// The two cups whose final the user's club wins with a chairman's message of
// their own.
constexpr DomesticCups kAlbrennCups = *DomesticCupsOf(country::kAlbrenn);

// Messages.
constexpr std::int32_t kTitleDecided = 80;
constexpr std::int32_t kPlayerOfMonth = 101;
constexpr std::int32_t kYoungPlayerOfMonth = 103;
constexpr std::int32_t kManagerOfMonth = 105;
constexpr std::int32_t kFinalWon = 77;
constexpr std::int32_t kLeagueWonByUser = 878;
constexpr std::int32_t kLeagueWonPlayer = 2184;
constexpr std::int32_t kCupWonPlayer = 2187;
constexpr std::int32_t kUserClubTop = 641;
constexpr std::int32_t kSeasonPlayer = 107;
constexpr std::int32_t kSeasonYoungPlayer = 109;
constexpr std::int32_t kSeasonManager = 248;
constexpr std::int32_t kSeasonTopScorer = 252;
constexpr std::int32_t kPlayerDiscipline = 758;
constexpr std::int32_t kClubDiscipline = 761;

// Definitions whose final ends their season events (no league awards).
constexpr std::int32_t kFinalOnlyIds[] = {29, 30, 32, 61, 64, 65, 66, 67};

// The first row of a ranking over this definition alone, or an empty row.
struct TopRow {
    // Stays empty when the ranking gave no row, so callers test found and the type before using
    // it.
    ObjectRef ref;
    // Taken from the ranking row's first key, the divisor in Value(); sum comes from the second
    // key. With sum 38 and count 5 the value is 7.
    std::int32_t count = 0;
    std::int32_t sum = 0;
    bool found = false;
    // The award value: the sum per counted match (integer division).
    std::int32_t Value() const { return count != 0 ? sum / count : 0; }
};

// Runs one ranking with room for a single row, so the list call only has to deliver its best
// entry. A missing definition table, a failed allocation or a ranking without rows all end in the
// same empty TopRow with found false.
template <typename List>
TopRow RankFirst(std::int32_t id, List list) {
    TopRow top;
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!table) return top;
    DynArray<ListRow> out;
    if (out.ResizeRows(1) == 0) return top;
    // The ranking calls take an array of definition ids and its length; here it holds just this
    // one, which is why the callers pass a length of 1.
    const std::int32_t ids[1] = {id};
    if (list(*table, ids, out) < 1) return top;
    const ListRow& row = *out.At(0);
    top.ref = row.ref;
    top.count = static_cast<std::int32_t>(row.keys[0]);
    top.sum = static_cast<std::int32_t>(row.keys[1]);
    top.found = true;
    return top;
}

// One of the club's three best players, drawn at random.
ObjectRef DrawTopPlayer(const Club* club) {
    // A null club gives an empty trio rather than a crash. The random number is drawn in that case
    // too, so the global sequence moves on by one step either way.
    const Club::TopThree top = club ? club->ListTopThreePlayers() : Club::TopThree{};
    return top[NextGlobalRandom() % 3];
}

// The trophy goes into the current user's honours.
void RecordTrophy(std::int32_t id) {
    if (UserManager* user = varnok::CurrentUserManager()) user->AddHonour(id);
}

// Gives an empty reference when the row does not resolve to a player, which the best eleven's pair
// search relies on to skip such rows.
ObjectRef PlayerClub(ObjectRef player) {
    const Player* p = refs::ToPlayer(player);
    return p ? p->GetClubRef() : ObjectRef();
}

}  // namespace

// Declares the title decided once the second row can no longer catch the first. The flag set here
// makes later calls return at once, so the news is posted a single time while the flag stands.
void CompetitionDefinition::CheckTitleDecided() {
    if (!IsLeague() || IsTitleDecided()) return;
    CompetitionSystem* system = CurrentCompetitionSystem();
    Competition* c = system ? system->FindByDefinitionId(Id()) : nullptr;
    if (!c) return;
    const CompetitionTable& table = c->Table();
    // A title race needs a second row to be decided against.
    if (table.RowCount() < 2) return;
    const CompetitionTableRow* first = table.RowAt(1);
    const CompetitionTableRow* second = table.RowAt(2);
    if (!first || !second) return;
    // The most points the second club can still gain, taking a win on each remaining match day.
    // With 3 points for a win and 2 days left this is 6.
    const std::int32_t still = static_cast<std::int32_t>(c->PointsWin()) * c->CountRemainingMatchDays();
    const std::int32_t lead =
        static_cast<std::int32_t>(first->Points()) - static_cast<std::int32_t>(second->Points());
    // The lead must be strictly larger: with 6 points still to win, a lead of 6 can be levelled
    // and leaves the race open, while a lead of 7 closes it.
    if (lead <= still) return;
    SetTitleDecided(true);
    const std::int32_t left = c->CountRemainingMatchDays();
    ObjectRef opponent;
    // The opponent is looked up only when exactly one match day is left; otherwise the message
    // carries an empty reference in that place.
    if (left == 1) {
        FixtureSystem* fixtures = CurrentFixtureSystem();
        if (const Fixture* next =
                fixtures ? fixtures->FindNextFixture(first->Club(), c->GetRef(), 0, 0) : nullptr)
            opponent = next->GetOpponent(first->Club());
    }
    // The arguments are positional, so their order must stay as the message expects it: leader,
    // runner-up, days left, lead, definition, opponent.
    PostWorldMessage(GeneralNews(), kTitleDecided,
                     {first->Club(), second->Club(), left, lead, ref_, opponent});
}

// Posts and records the month's best player, young player and manager of a league definition. The
// three rankings are independent, so one without a row drops only its own award. Other definition
// types are left alone, and the result is 1 in each case.
std::int32_t CompetitionDefinition::MonthlyAwards() {
    if (ref_.type != ObjectType::kLeagueDefinition) return 1;
    const TopRow player =
        RankFirst(Id(), [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
            return t.ListPlayerRatings(ids, 1, &out, kPeriodMonth);
        });
    // The row's type is checked as well as its presence, so a reference of another kind is neither
    // announced nor recorded as a player.
    if (player.found && player.ref.type == ObjectType::kPlayer) {
        PostWorldMessage(GeneralNews(), kPlayerOfMonth, {player.ref});
        // Two different period constants are in play: kPeriodMonth selects what the ranking
        // covers, kPeriodMonthly says where the award is filed. They are not interchangeable.
        RecordAward(kAwardPlayer, kPeriodMonthly, player.ref, player.Value());
    }
    const TopRow young =
        RankFirst(Id(), [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
            return t.ListYoungPlayerRatings(ids, 1, &out, kPeriodMonth);
        });
    if (young.found && young.ref.type == ObjectType::kPlayer) {
        PostWorldMessage(GeneralNews(), kYoungPlayerOfMonth, {young.ref});
        RecordAward(kAwardYoungPlayer, kPeriodMonthly, young.ref, young.Value());
    }
    const TopRow manager =
        RankFirst(Id(), [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
            return t.ListManagerScores(ids, 1, &out, kPeriodMonth);
        });
    // Human users are ranked beside computer managers, so both kinds of reference are accepted.
    if (manager.found && manager.ref.IsManagerOrUser()) {
        PostWorldMessage(GeneralNews(), kManagerOfMonth, {manager.ref});
        RecordAward(kAwardManager, kPeriodMonthly, manager.ref, manager.Value());
    }
    return 1;
}

// Called with each competition of the definition that ends. The news and awards come first because
// they read tables that the close of the season clears further down. A null competition returns
// before the count and so does not bring the close nearer.
std::int32_t CompetitionDefinition::OnCompetitionEnded(Competition* competition) {
    if (!competition) return 1;
    const std::uint32_t round = competition->RoundType();
    if (round == kRoundLeague) {
        const Club* userClub = refs::ToClub(CurrentUserClub());
        // The user's league has ended: the discipline news, and the
        // standing's reactions count their days from the new season.
        if (userClub && userClub->m_league.Equals(ref_)) {
            DisciplineMessages();
            if (GameWorld* world = CurrentWorld()) world->Standing().SetDayCounter(0);
        }
    }
    // A cup definition gets its awards from its final, other definitions from their league stage.
    // A final played under a league definition therefore gives no second round of awards.
    if (competition->IsLeagueStage() || (round == kRoundFinal && ref_.type == ObjectType::kCupDefinition))
        SeasonEndAwards(competition);

    // The close waits for the last competition: with a competitionCount_ of 3, the first two calls
    // return below and the third goes on.
    ++endedCount_;
    if (endedCount_ < competitionCount_) return 1;

    // The definition's season is over.
    flags2_ = UserEntryField::Set(flags2_, 0);
    // The flags and counters are reset before the competition system is looked up, so the
    // definition is closed even when there is no system to clean up. endedCount_ must return to 0
    // or the next season would close too early.
    SetSeasonRunning(false);
    SetSeasonEnded(true);
    endedCount_ = 0;
    stage_ = 0;
    lastStage_ = 0;

    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 1;
    RefList competitions;
    system->ListByDefinition(ref_, &competitions);
    // The players' end-of-season step runs with the close of a league's
    // season, also when its play-off ends after the league stage.
    bool leagueSeason = competition->IsLeagueStage();
    // This needs a pass of its own, since the flag has to be settled before the first club is
    // handled. In a single pass, a play-off listed ahead of the league stage would see it still
    // false.
    for (const ObjectRef& ref : competitions) {
        const Competition* e = system->GetCompetition(ref.index);
        leagueSeason = leagueSeason || (e && e->IsLeagueStage());
    }
    for (const ObjectRef& ref : competitions) {
        Competition* e = system->GetCompetition(ref.index);
        if (!e) continue;
        RefList clubs;
        e->Table().ListClubs(clubs);
        for (const ObjectRef& clubRef : clubs) {
            Club* club = refs::ToClub(clubRef);
            if (!club) continue;
            // Slot of the club's cup entry to reset: 0 for the domestic cup, 1 for the domestic
            // trophy, 2 for European competitions. It stays at -1 for the rest, a league for
            // example, and then no entry is touched.
            std::int32_t entry = -1;
            if (IsDomesticCup()) {
                entry = 0;
            } else if (IsDomesticTrophy()) {
                entry = 1;
            } else if (IsEuropean()) {
                entry = 2;
            }
            if (entry >= 0) club->m_cup_entries[static_cast<std::size_t>(entry)] = CupEntry{};
            ClubRoster* roster = club->GetRoster();
            // The cup entry above is reset for any competition, but the players' step below
            // belongs to a league season, so a cup's close ends here for each club.
            if (!roster || !leagueSeason) continue;
            RefList squad;
            if (squad.Resize(kSquadRoom) == 0) continue;
            roster->ListSquadPlayers(&squad);
            for (const ObjectRef& playerRef : squad) {
                Player* player = refs::ToPlayer(playerRef);
                // A listed player whose own club reference names another club is passed over, so
                // the step follows the player's club and not the list.
                if (player && player->GetClubRef().Equals(club->m_ref)) varnok::SeasonEnd(*player);
            }
        }
        // Cleared only after the clubs have been listed from it. Tables of competitions that ended
        // earlier keep their rows until this point, when the last one has finished.
        e->Table().ClearRows();
    }
    return 1;
}

// Works in stages, each of which may end the method: the final's messages, the league title, the
// season's individual awards, then the best eleven. The table must still hold its rows, because
// winner and runner-up are its positions 1 and 2.
void CompetitionDefinition::SeasonEndAwards(Competition* competition) {
    if (!IsActive() || !competition) return;
    const std::uint32_t round = competition->RoundType();
    const CompetitionTable& table = competition->Table();
    const ObjectRef winner = table.GetClubAt(1);
    const ObjectRef runnerUp = table.GetClubAt(2);
    const ObjectRef manager = CurrentUserRef();
    const ObjectRef userClub = manager.IsNull() ? ObjectRef() : CurrentUserClub();
    // The null test matters: without it, a missing user club and an empty first row would compare
    // equal and count as a win.
    const bool userWon = !userClub.IsNull() && userClub.Equals(winner);
    const Club* winnerClub = refs::ToClub(winner);
    const std::int32_t id = Id();

    if (round == kRoundFinal) {
        PostWorldMessage(GeneralNews(), kFinalWon, {winner, ref_, runnerUp});
        if (userWon) {
            const ObjectRef inbox = ChairmanOf(winner);
            // Only the messages depend on the competition. The trophy is recorded after the
            // switch, so a final that falls to the default case still enters the honours.
            switch (id) {
                case kEuropeanSecond:
                    PostWorldMessage(inbox, msgid::kCupWinners, {});
                    PostWorldMessage(inbox, msgid::kSponsorBonusCup, {});
                    PostWorldMessage(DrawTopPlayer(winnerClub), msgid::kPlayerThanksCup, {});
                    break;
                case kEuropeanFirst:
                    PostWorldMessage(inbox, msgid::kChampionsOfEurope, {});
                    PostWorldMessage(inbox, msgid::kSponsorBonusEurope, {});
                    PostWorldMessage(DrawTopPlayer(winnerClub), msgid::kPlayerThanksEurope, {});
                    break;
                case kAlbrennCups.first:
                    PostWorldMessage(inbox, msgid::kCompetitionWon, {ref_});
                    PostWorldMessage(DrawTopPlayer(winnerClub), kCupWonPlayer, {ref_});
                    break;
                case kAlbrennCups.second:
                    PostWorldMessage(inbox, msgid::kCompetitionOurs, {ref_});
                    PostWorldMessage(DrawTopPlayer(winnerClub), kCupWonPlayer, {ref_});
                    break;
                default:
                    PostWorldMessage(DrawTopPlayer(winnerClub), kCupWonPlayer, {ref_});
                    break;
            }
            RecordTrophy(id);
        }
    }
    // Checked after the final's block, so these definitions still get their news and trophy but no
    // individual awards or best eleven.
    for (std::int32_t finalOnly : kFinalOnlyIds) {
        if (id == finalOnly) return;
    }
    // A league stage of this competition also arrives here from OnCompetitionEnded; its best
    // eleven has to wait for the final.
    if (id == kEuropeanFirst && round != kRoundFinal) return;

    // Cannot run in the same call as the final's block, since the round has one value, so a call
    // records at most one trophy.
    if (round == kRoundLeague && userWon) {
        PostWorldMessage(ChairmanOf(winner), kLeagueWonByUser, {ref_});
        PostWorldMessage(DrawTopPlayer(winnerClub), kLeagueWonPlayer, {ref_});
        RecordTrophy(id);
    }

    // This competition skips the individual awards and goes straight to its best eleven.
    if (id != kEuropeanFirst) {
        const ObjectRef currentClub = CurrentUserClub();
        if (!winner.IsNull() && winner.Equals(currentClub))
            PostWorldMessage(ChairmanOf(winner), kUserClubTop, {});

        const TopRow player =
            RankFirst(id, [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
                return t.ListPlayerRatings(ids, 1, &out, kPeriodSeason);
            });
        if (player.found && player.ref.type == ObjectType::kPlayer) {
            PostWorldMessage(GeneralNews(), kSeasonPlayer, {player.ref});
            RecordAward(kAwardPlayer, kPeriodHistory, player.ref, player.Value());
        }
        const TopRow young =
            RankFirst(id, [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
                return t.ListYoungPlayerRatings(ids, 1, &out, kPeriodSeason);
            });
        if (young.found && young.ref.type == ObjectType::kPlayer) {
            PostWorldMessage(GeneralNews(), kSeasonYoungPlayer, {young.ref});
            RecordAward(kAwardYoungPlayer, kPeriodHistory, young.ref, young.Value());
        }
        const TopRow best =
            RankFirst(id, [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
                return t.ListManagerScores(ids, 1, &out, kPeriodSeason);
            });
        if (best.found && best.ref.IsManagerOrUser()) {
            // The counter exists only on Manager objects; a person of another class still gets the
            // news and the recorded award.
            if (auto* m = dynamic_cast<Manager*>(refs::ResolvePerson(best.ref))) ++m->awards;
            PostWorldMessage(GeneralNews(), kSeasonManager, {best.ref});
            RecordAward(kAwardManager, kPeriodHistory, best.ref, best.Value());
        }
        const TopRow scorer =
            RankFirst(id, [](CompetitionDefinitionTable& t, const std::int32_t* ids, DynArray<ListRow>& out) {
                return t.ListTopScorers(ids, 1, &out, kPeriodSeason);
            });
        if (scorer.found && scorer.ref.type == ObjectType::kPlayer) {
            // The message shows the plain sum from the ranking, not the value per match.
            PostWorldMessage(GeneralNews(), kSeasonTopScorer, {scorer.ref, scorer.sum});
            RecordAward(kAwardTopScorer, kPeriodHistory, scorer.ref, scorer.Value());
        }
    }

    // The best eleven of the season.
    CompetitionDefinitionTable* definitions = CurrentDefinitionTable();
    DynArray<ListRow> eleven;
    if (!definitions || eleven.ResizeRows(kBestElevenPlaces) == 0) return;
    const std::int32_t ids[1] = {id};
    // May fill fewer rows than there are places, so the pair search below stops at this number.
    const std::int32_t rows = definitions->ListBestEleven(ids, 1, &eleven, kPeriodSeason);
    if (rows < 1) return;
    std::int32_t human = 0;
    ObjectRef lastHuman;
    ObjectRef pairPlayer;
    bool pair = false;
    for (const ListRow& row : eleven) {
        const Player* player = refs::ToPlayer(row.ref);
        if (player && IsAtHumanClub(*player)) {
            ++human;
            lastHuman = row.ref;
        }
    }
    // Looks for players who share a club. Only the inner loop breaks, so the last such player is
    // kept: with clubs A, B, A, C, B in rows 0 to 4, pairPlayer ends as row 4.
    for (std::int32_t i = 0; i < rows; ++i) {
        const ObjectRef clubI = PlayerClub(eleven.At(i)->ref);
        // Without this, two players without a club would match each other as a pair.
        if (clubI.IsNull()) continue;
        for (std::int32_t j = 0; j < rows; ++j) {
            if (j != i && clubI.Equals(PlayerClub(eleven.At(j)->ref))) {
                pairPlayer = eleven.At(i)->ref;
                pair = true;
                break;
            }
        }
    }
    // With two or more players at human clubs, the message names the last of these instead of the
    // last paired one.
    if (human > 1) pairPlayer = lastHuman;
    const bool european = id == kEuropeanFirst;
    const Club* user = refs::ToClub(CurrentUserClub());
    // With no human club's player in the eleven, the user may get two messages: the absence for
    // their own league, and any pair from one club. If there is no user club, control falls
    // through to the last branch, which reports the pair alone.
    if (user && human == 0) {
        if (user->m_league.Equals(ref_))
            PostWorldMessage(GeneralNews(),
                             european ? msgid::kNoEuropeanTeamOfSeason : msgid::kNoTeamOfSeason, {ref_});
        if (pair)
            PostWorldMessage(GeneralNews(),
                             european ? msgid::kSeveralInEuropeanTeamOfSeason : msgid::kSeveralInTeamOfSeason,
                             {pairPlayer});
    } else if (human == 1) {
        PostWorldMessage(GeneralNews(), european ? msgid::kInEuropeanTeamOfSeason : msgid::kInTeamOfSeason,
                         {lastHuman});
    } else if (pair) {
        PostWorldMessage(GeneralNews(),
                         european ? msgid::kSeveralInEuropeanTeamOfSeason : msgid::kSeveralInTeamOfSeason,
                         {pairPlayer});
    }
}

// Posts a message only when the first row of a ranking belongs to a human club; a lower placed one
// is not looked at. The player and club rankings are separate, so either may be empty without
// stopping the other.
void CompetitionDefinition::DisciplineMessages() {
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!table) return;
    const std::int32_t ids[1] = {Id()};
    // The messages take the figures they show from the world when posted;
    // the ranking rows are gone once this returns.
    DynArray<ListRow> players;
    if (players.ResizeRows(kDisciplineRows) != 0 && table->ListPlayerDiscipline(ids, 1, &players) > 0) {
        const ObjectRef ref = players.At(0)->ref;
        const Player* player = ref.type == ObjectType::kPlayer ? refs::ToPlayer(ref) : nullptr;
        if (player && IsAtHumanClub(*player))
            PostWorldMessage(ChairmanOf(player->GetClubRef()), kPlayerDiscipline, {ref});
    }
    DynArray<ListRow> clubs;
    if (clubs.ResizeRows(kDisciplineRows) != 0 && table->ListClubDiscipline(ids, 1, &clubs) > 0) {
        const ObjectRef ref = clubs.At(0)->ref;
        const Club* club = ref.type == ObjectType::kClub ? refs::ToClub(ref) : nullptr;
        // The message goes to the club's chairman and carries the definition, unlike the player
        // message, which carries the player.
        if (club && club->IsHumanManaged()) PostWorldMessage(ChairmanOf(ref), kClubDiscipline, {ref_});
    }
}

}  // namespace varnok
