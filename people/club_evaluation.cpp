// How a club judges its squad and runs through its days: its best players,
// the squad status of every player, whether a computer club wants a player,
// the playing-time moods after a match, the board's expectation for the
// season, the spread of illness and the club's daily update.

#include <array>
#include <span>
#include <vector>

#include "base/club_chairman.h"
#include "base/news_feed.h"
#include "base/random.h"
#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/club_squad_list.h"
#include "people/injuries.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/squad_groups.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kTopFifteen = 15;
// Compared with a strict "greater than" in CanFieldTeam, so 16 players are the fewest that pass.
constexpr std::int32_t kFieldTeamMinimum = 15;
constexpr std::int32_t kWantedJoinChance = 50;
constexpr float kWantedSuitability = 0.95f;
// A club already holding this many players, lent ones included, makes no bids.
constexpr std::int32_t kMaxPlayersForBids = 32;
constexpr std::int32_t kIllnessFitMinimum = 16;
constexpr std::int32_t kMostIll = 5;

// The three places of a top-three walk: a value strictly above a place
// pushes the places below it down; 0 never enters.
template <typename Value>
Club::TopThree TopThreeBy(const Club& club, Value&& value) {
    // Places start as null references, so a squad with fewer than three positive values leaves the
    // last ones null.
    Club::TopThree places{};
    std::array<std::int32_t, 3> values{};
    for (Player* player : SquadPlayerList(club)) {
        const std::int32_t v = value(*player);
        for (std::size_t i = 0; i < places.size(); ++i) {
            // A tie does not displace, so of two equal players the one listed first keeps the
            // higher place.
            if (v <= values[i]) continue;
            // Moves from the back so that nothing is overwritten before it is copied. With 80, 75
            // and 70 held, a 78 drops the 70, moves the 75 to third and takes second.
            for (std::size_t j = places.size() - 1; j > i; --j) {
                places[j] = places[j - 1];
                values[j] = values[j - 1];
            }
            places[i] = player->GetRef();
            values[i] = v;
            break;
        }
    }
    return places;
}

// The squad sorted by current rating, highest first (equal ratings keep
// their roster order).
std::vector<Player*> SquadByRating(const Club& club) {
    std::vector<Player*> players = SquadPlayerList(club);
    StableSort(players.data(), players.size(),
               [](const Player* a, const Player* b) { return a->CurrentRating() > b->CurrentRating(); });
    return players;
}

}  // namespace

Club::TopThree Club::ListTopThreePlayers() const {
    return TopThreeBy(*this, [](const Player& player) { return player.CurrentRating(); });
}

// Since 0 never enters, a player whose average is 0 is left out even when places stay empty.
Club::TopThree Club::ListTopThreeByAverage() const {
    return TopThreeBy(*this, [](const Player& player) { return AverageRating(player); });
}

bool Club::IsTopThreePlayer(ObjectRef ref) const {
    for (const ObjectRef& top : ListTopThreePlayers()) {
        // Unfilled places are null, and the check keeps a null argument from matching one of them.
        if (!top.IsNull() && top == ref) return true;
    }
    return false;
}

// Fills the array with the best n players of one position group, or of the whole squad when the
// group is 5. The array must hold n entries; those left over stay null. The result tells whether
// the given player is among the ones written.
bool Club::ListBestPlayers(ObjectRef* out, std::int32_t n, ObjectRef player, std::int32_t group) const {
    if (!out || n <= 0) return false;
    for (std::int32_t i = 0; i < n; ++i) out[i] = ObjectRef();
    std::int32_t written = 0;
    bool found = false;
    for (Player* candidate : SquadByRating(*this)) {
        // Stops as soon as the array is full, so a player ranked below the first n is not reported
        // as found.
        if (written == n) break;
        if (group != 5 && PositionGroup(candidate->GetPosition().Code()) != group) continue;
        out[written++] = candidate->GetRef();
        if (!player.IsNull() && candidate->GetRef() == player) found = true;
    }
    return found;
}

// Equal ratings keep roster order, so a tie at fifteenth place goes to the player listed earlier.
bool Club::IsInTopFifteen(ObjectRef ref) const {
    const std::vector<Player*> players = SquadByRating(*this);
    for (std::size_t i = 0; i < players.size() && i < static_cast<std::size_t>(kTopFifteen); ++i) {
        if (players[i]->GetRef() == ref) return true;
    }
    return false;
}

// All counts at zero are taken to mean that nothing has been counted yet. Counts already present
// are used as they stand, and the competition passed in then has no effect.
bool Club::CanFieldTeam(ObjectRef competition) {
    bool allZero = true;
    for (std::uint8_t count : m_group_counts) allZero = allZero && count == 0;
    if (allZero) CountSquadByGroup(competition);
    std::int32_t total = 0;
    for (std::size_t g = 0; g < 4; ++g) total += m_group_counts[g];
    return total > kFieldTeamMinimum;
}

// The status is how many full sets of a group's slots stand ahead of the player, at most 3. With 4
// slots and 10 candidates, the first four get 0, the next four 1 and the last two 2. This relies
// on the candidates being in order of preference.
void Club::UpdateSquadStatus(bool includeInjured) {
    // Everyone starts at 3, so a player whom the grouping leaves out, such as an injured one when
    // those are excluded, ends with the lowest standing.
    for (Player* player : SquadPlayerList(*this)) player->SetSquadStatus(3);
    SquadGroups groups;
    GroupSquadByPosition(&groups, includeInjured);
    for (std::uint32_t g = 0; g < groups.groupCount; ++g) {
        const SquadGroup& group = groups.groups[g];
        // Also keeps the division below from dividing by zero; players of such a group keep status
        // 3.
        if (group.slots == 0) continue;
        for (std::uint32_t k = 0; k < group.players; ++k) {
            Player* player = refs::ToPlayer(group.candidates[k].player);
            if (!player) continue;
            const std::uint32_t status = k / group.slots;
            player->SetSquadStatus(static_cast<std::int32_t>(status > 3 ? 3 : status));
        }
    }
}

// Every condition must hold, and human clubs are turned away at once. The random draw comes after
// the checks on tactic, rating and money, so players who fail those use up no random number.
bool Club::WantsPlayer(const Player* player) const {
    if (!player || IsHumanManaged()) return false;
    if (PlayerJoinChance(player->GetRef(), m_ref, 0) < kWantedJoinChance) return false;
    std::uint16_t tacticNumber = m_tactic.index;
    if (const Manager* manager = refs::ToManager(m_roster ? m_roster->GetManager() : ObjectRef())) {
        // A manager's preferred tactic replaces the club's own even when it is 0, and then no
        // player is wanted.
        tacticNumber = manager->preferredTactic.index;
    }
    if (tacticNumber == 0) return false;
    const GameWorld* world = CurrentWorld();
    const Tactic* tactic = world ? world->Tactics().GetTactic(tacticNumber) : nullptr;
    if (!tactic) return false;
    bool fits = false;
    for (const TacticSlot& slot : tactic->slots) {
        // One slot of the tactic that suits the player's position is enough.
        fits = fits || PositionSuitability(player->GetPosition().Code(), slot.position) >= kWantedSuitability;
    }
    if (!fits) return false;
    // The player has to be better than the team as a whole; an equal rating is refused.
    if (player->CurrentRating() <= (TeamStrength() & 0xFF)) return false;
    // The money must exceed the asking price, not just match it. Both sides are widened to 64 bits
    // for the comparison.
    if (m_money <= 0 || static_cast<std::int64_t>(m_money) <=
                            static_cast<std::int64_t>(PlayerAskingPrice(player->GetRef(), m_ref, true))) {
        return false;
    }
    // Turns down one in three players who passed everything so far.
    if (NextGlobalRandom() % 3 == 0) return false;
    // Players this club has lent out count: they come back.
    return m_roster && m_roster->CountMembers(ObjectType::kPlayer, true) < kMaxPlayersForBids;
}

// Works in three passes that must stay in this order: record who played, clear the marks of ended
// suspensions, then adjust transfer statuses from the playing time that now includes this match.
void Club::AfterMatch(std::int32_t count, const SheetEntry* played) {
    if (!m_roster) return;
    std::vector<Player*> members;
    for (const ObjectRef& ref : m_roster->Members()) {
        if (ref.type != ObjectType::kPlayer) continue;
        if (Player* player = refs::ToPlayer(ref)) members.push_back(player);
    }
    auto tookPart = [&](const Player& player) {
        // Without a sheet nobody took part, and an inactive player counts as absent even if he is
        // listed.
        if (!played || !player.IsActive()) return false;
        for (std::int32_t i = 0; i < count; ++i) {
            if (played[i].player == player.GetRef()) return true;
        }
        return false;
    };
    for (Player* player : members) {
        const PlayerMatchCounters& counters = player->MatchCounters();
        // Injured or banned players get no entry at all, so a match they could not play does not
        // lower their playing time. A suspension that has just ended still counts as a ban here.
        const bool heldOut = HasSuspensionEnded(counters) || GetBanMatches(counters) != 0 ||
                             GetEuropeanBanMatches(counters) != 0;
        if (!player->IsInjured() && !heldOut) RecordRecentMatch(*player, tookPart(*player));
    }
    // Only now may the marks go: cleared any earlier, players returning from a ban would be
    // recorded as left out of this match.
    for (Player* player : members) {
        if (HasSuspensionEnded(player->MatchCounters())) ClearSuspensionEnded(player->MatchCounters());
    }
    // 85 percent of the team's strength, rounded down. At strength 80 the bar is 68, so a player
    // rated 68 does not complain and one rated 69 may.
    const std::int32_t bar = (TeamStrength() * 85) / 100;
    PlayerServices& services = GetPlayerServices();
    for (Player* player : members) {
        const std::uint32_t age = player->GetAge();
        // Players up to 20 and those not above the bar put up with any amount of playing time.
        if (age <= 20 || player->CurrentRating() <= bar) continue;
        const std::int32_t percent = PlayingTimePercent(*player);
        // The status is read once, before any change, so one match moves a player by a single
        // step: first unsettled, and listed at a later match at the earliest.
        const std::uint16_t status = player->GetTransferStatus();
        // One draw decides both chances: 1 in 50 under 25, 1 in 10 from 25.
        auto unrest = [age]() { return NextGlobalRandom() % (age < 25 ? 50u : 10u) == 0; };
        // A player under 10 percent who is not yet unsettled goes on to the next branch, which
        // covers everything below 25. Those up to 22 ask for a loan, older ones for a transfer.
        if (percent < 10 && (status & kStatusUnsettledPlayingTime)) {
            if (unrest())
                services.ChangeTransferStatus(
                    *player, age <= 22 ? kStatusLoanListedPlayingTime : kStatusListedPlayingTime);
        } else if (percent < 25) {
            if (!(status & (kStatusUnsettledPlayingTime | kStatusListedPlayingTime)) && unrest()) {
                services.ChangeTransferStatus(*player, kStatusUnsettledPlayingTime);
            }
        } else if (percent > 50) {
            if ((status & (kStatusListedPlayingTime | kStatusLoanListedPlayingTime)) && !player->IsOnLoan()) {
                player->StoreTransferStatus(kStatusNormal);
            }
        }
    }
}

// Ranks the clubs of the running league by strength and turns this club's rank and level into an
// expectation number. Without a running league it is 5 and nothing is posted, whatever the
// argument says.
std::int32_t Club::SeasonExpectation(bool post) const {
    const CompetitionDefinition* league = nullptr;
    Competition* competition = RunningLeague(&league);
    if (!competition) return 5;
    RefList clubs;
    competition->GetCurrentTable().ListClubs(clubs);
    std::vector<const Club*> ranked;
    for (const ObjectRef& ref : clubs) {
        if (const Club* club = refs::ToClub(ref)) ranked.push_back(club);
    }
    // Stronger clubs come first, and equal ones keep the order in which the table lists them.
    StableSort(ranked.data(), ranked.size(), [](const Club* a, const Club* b) {
        return (b->TeamStrength() & 0xFF) - (a->TeamStrength() & 0xFF) < 0;
    });
    std::int32_t rank = -1;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i] == this) rank = static_cast<std::int32_t>(i) + 1;
    }
    const std::int32_t n = static_cast<std::int32_t>(ranked.size());
    // Shares of the league in whole places: with 20 clubs the limits are 3, 6, 10 and 16.
    const std::int32_t t15 = n * 15 / 100, t30 = n * 30 / 100, t50 = n * 50 / 100, t80 = n * 80 / 100;
    const std::uint32_t level = LevelValue();
    std::int32_t expectation = 0;
    // Separates the last fifth from the middle: of 20 clubs, ranks 17 to 20 get 6.
    const std::int32_t lower = rank > t80 ? 6 : 5;
    if (level == 1) {
        // In the top share the highest expectation, 1, also asks for a strength of at least 80; a
        // weaker favourite gets 2.
        expectation = rank <= t15 ? (TeamStrength() < 80 ? 2 : 1) : rank <= t30 ? 3 : rank <= t50 ? 4 : lower;
    } else if (level >= 2 && level <= 4) {
        // The lower levels of this one country have their own scale, with 7 and 9 in use;
        // elsewhere the top share gets 2 and everything past 30 percent falls to the lower value.
        if (m_country.index == country::kAlbrenn) {
            expectation = rank <= t15 ? 7 : rank <= t30 ? 8 : rank <= t50 ? 9 : lower;
        } else {
            expectation = rank <= t15 ? 2 : rank <= t30 ? 8 : lower;
        }
    }
    // A level outside 1..4 leaves the expectation at 0, for which there is no message.
    if (post && expectation >= 1 && expectation <= 9) {
        const ObjectRef argument =
            (expectation == 7 || expectation == 8) ? league->MainCompetition() : league->GetRef();
        // The message ids lie three apart, so expectation 4 uses the first id plus 9.
        PostWorldMessage(ChairmanOf(m_ref), msgid::kSeasonExpectations + 3 * (expectation - 1),
                         {MessageArg(argument)});
    }
    return expectation;
}

// Needs an ill player to start from. Nothing spreads with more than five already ill or fewer than
// 16 fit, which keeps an outbreak from emptying the squad.
void Club::SpreadIllness() {
    const std::vector<Player*> squad = SquadPlayerList(*this);
    std::int32_t ill = 0;
    Player* carrier = nullptr;
    for (Player* player : squad) {
        if (!player->IsInjured() || !IsIllnessKind(player->GetInjury().kind)) continue;
        ++ill;
        if (!carrier) carrier = player;
    }
    // Past this line the carrier is set and the squad is not empty, which the dereference and the
    // modulo below depend on.
    if (ill < 1 || ill > kMostIll || !m_roster) return;
    if (m_roster->ListFitPlayers(nullptr, ObjectRef()) < kIllnessFitMinimum) return;
    const std::uint32_t draw = NextGlobalRandom();
    // Passes on one day in twenty on average.
    if (draw % 20 != 0) return;
    const std::int32_t kind = carrier->GetInjury().kind;
    const std::uint32_t times = draw % 2 + 1;
    for (std::uint32_t t = 0; t < times; ++t) {
        Player* pick = squad[NextGlobalRandom() % squad.size()];
        // A pick who is already injured uses up the attempt; nobody else is chosen in his place.
        if (pick->IsInjured()) continue;
        Injury injury;
        injury.StartNow(kind, m_ref, 0);
        SetInjury(*pick, injury);
        // A computer club's case comes from the general news. A human manager hears it from his
        // physio, or from the chairman when the club has none.
        ObjectRef sender = GeneralNews();
        if (IsHumanManaged()) {
            const ObjectRef physio = GetPlayerServices().ClubPhysio(m_ref);
            sender = physio.IsNull() ? ChairmanOf(m_ref) : physio;
        }
        PostWorldMessage(sender, msgid::kInjuryRecurrence, {MessageArg(pick->GetRef())});
    }
}

// Either pointer may be null if that sum is not wanted. The outputs are zeroed before the roster
// is checked, so they are valid even for a club without one.
void Club::SumPlayerCounters(std::int32_t* cautions, std::int32_t* dismissals) const {
    if (cautions) *cautions = 0;
    if (dismissals) *dismissals = 0;
    if (!m_roster) return;
    const StatsSelector all(StatsKind::kAllGroup);
    for (const ObjectRef& ref : m_roster->Members()) {
        const Player* player = ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
        if (!player) continue;
        if (cautions) *cautions += player->Stats().GetCount6(all);
        if (dismissals) *dismissals += player->Stats().GetCount5(all);
    }
}

// Adds the same two counts that SumPlayerCounters keeps apart, each card weighing one. Ties go to
// the player listed first, and a squad without cards gives a null reference.
ObjectRef Club::GetMostBookedPlayer() const {
    RefList squad;
    if (!m_roster) return ObjectRef();
    m_roster->ListSquadPlayers(&squad);
    const StatsSelector all(StatsKind::kAllGroup);
    ObjectRef most;
    std::int32_t mostCards = 0;
    for (const ObjectRef& ref : squad) {
        const Player* player = ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
        if (!player) continue;
        const std::int32_t cards = player->Stats().GetCount6(all) + player->Stats().GetCount5(all);
        if (cards > mostCards) {
            most = ref;
            mostCards = cards;
        }
    }
    return most;
}

void Club::PostLeagueStreakNews() {
    constexpr std::uint32_t kStreakMinutes = 300;
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* league =
        world && m_league.index != 0 ? world->Definitions().GetItem(m_league.index) : nullptr;
    if (!league || (league->Flags1() & 1u) == 0) return;
    // The runs' ranking is looked at before tomorrow's fixture: it is the
    // cheaper of the two and, most days, holds no row for the club.
    const std::int32_t id = m_league.index;
    DynArray<ListRow> rows;
    // Makes room for one row per club slot, so each club can have its own row.
    if (rows.ResizeRows(world->Clubs().SlotCount()) == 0) return;
    const std::int32_t count = world->Definitions().ListRankingKind14(&id, 1, &rows);
    const ListRow* runs = nullptr;
    // Bounded by both the count returned and the rows held, and ends at the club's first row.
    for (std::int32_t r = 0; r < count && r < rows.Count() && !runs; ++r) {
        if (rows.At(r)->ref == m_ref) runs = rows.At(r);
    }
    if (!runs) return;
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    const Fixture* tomorrow = fixtures ? fixtures->FindTomorrowsFixture(m_ref, league->GetRef()) : nullptr;
    if (!tomorrow) return;
    const bool home = tomorrow->HomeRef() == m_ref;
    // Keys 0 and 2 serve a home match, 1 and 3 an away match. The second value is used only if the
    // first is below 300: 320 and 400 post the message for 320 alone.
    const std::uint32_t first = runs->keys[home ? 0 : 1];
    const std::uint32_t second = runs->keys[home ? 2 : 3];
    if (first >= kStreakMinutes) {
        PostWorldMessage(m_ref, home ? msgid::kPreviewManagerReady : msgid::kPreviewNextOpponent,
                         {MessageArg(m_ref), MessageArg(static_cast<std::int32_t>(first))});
    } else if (second >= kStreakMinutes) {
        PostWorldMessage(m_ref, home ? msgid::kPreviewHardGame : msgid::kPreviewWantsPoints,
                         {MessageArg(m_ref), MessageArg(static_cast<std::int32_t>(second))});
    }
}

// Needs a world and a roster. DailyUpdate calls it once the clock reports a new day, since a
// repeat on the same day would give illness another chance to spread.
void Club::DailyTasks() {
    GameWorld* world = CurrentWorld();
    if (!world || !m_roster) return;
    // A computer club sacks a manager under threat; a club without a manager
    // and without a pending one searches.
    if (auto* manager = dynamic_cast<Manager*>(refs::ResolvePerson(m_roster->GetManager()))) {
        // A human club's manager is left in place here even when under threat.
        if (manager->IsUnderThreat() && !IsHumanManaged()) manager->OnSacked();
    } else if (m_pending_manager.type == 0) {
        FindNewManager();
    }
    PostLeagueStreakNews();
    PackedDate today;
    world->Clock().GetDate(today);
    // The mid-season review; mode 1 never takes away a mood of 5.
    if (today.Day() == 25 && today.Month() == 12) UpdateBoardMood(1);
    SpreadIllness();
    if (IsHumanManaged()) {
        MessageManager& informer = world->Informer();
        const ObjectRef subject = m_ref;
        if (GetPlayerServices().FirstTeamCoach(m_ref).IsNull() &&
            informer.FindByIdAndSubject(783, subject) <= 0) {
            PostWorldMessage(subject, msgid::kNoFirstTeamCoach, {});
        }
        if (m_roster->FirstOfType(ObjectType::kCommercialManager).IsNull() &&
            informer.FindByIdAndSubject(866, subject) <= 0) {
            PostWorldMessage(subject, msgid::kNoCommercialManager, {});
        }
    }
}

// Gives a club its strength rank from the place it held in last season's table. DailyUpdate calls
// it while a human club's rank is 0, so if no place is found it tries again at the next update.
void Club::RankByLastSeasonStrength() {
    const GameWorld* world = CurrentWorld();
    const Competition* league =
        world && m_league.index != 0 ? world->Competitions().FindByDefinitionId(m_league.index) : nullptr;
    if (!league) return;
    CompetitionTable sorted;
    // Works on a copy, which leaves the league's stored table unchanged.
    league->LastYearTable().CopyTo(sorted, 8);
    // A club missing from last season's table is ranked once it has a row.
    const std::int32_t row = sorted.GetClubRowIndex(m_ref);
    // Five bits are kept, enough for places 1 to 31; place 14 is stored as 14.
    if (row >= 1) m_level_word = StrengthRank::Set(m_level_word, static_cast<std::uint32_t>(row) & 0x1Fu);
}

// Reviews the squad on every run, while the clock decides about the daily and weekly work and the
// league's flags about the seasonal work.
std::int32_t Club::DailyUpdate(std::int32_t mode) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    // In mode 1 a club whose tactic has not been chosen is passed over entirely, its daily tasks
    // included.
    if (mode == 1 && TacticChosen::Get(m_first_kit_word) == 0) return 0;
    if (IsHumanManaged() && StrengthRank::Get(m_level_word) == 0) RankByLastSeasonStrength();
    ReviewSquad();
    const GameClock& clock = world->Clock();
    if (clock.IsNewDay()) DailyTasks();
    if (clock.IsNewWeek()) {
        UpdateSquadStatus(true);
        // Cleared first, so that TeamStrength does not see last week's value while the new one is
        // worked out.
        m_strength_override = 0;
        m_strength_override = static_cast<std::uint8_t>(TeamStrength());
    }
    const CompetitionDefinition* league =
        m_league.index != 0 ? world->Definitions().GetItem(m_league.index) : nullptr;
    if (league) {
        if (league->Flags1() & 0x4u) {
            // The new season's ticket count, from the last season's place
            // and the price levels.
            UpdateSeasonTickets(m_ref);
            m_kit_season_word = SeasonState::Set(m_kit_season_word, 0);
            // Keeps the strength at the start of the season. If a week begins in the same run, the
            // weekly figure above has already been renewed.
            m_scheme_strength_word =
                SeasonStrength::Set(m_scheme_strength_word, static_cast<std::uint32_t>(TeamStrength()));
        }
        // Unlike the December review, this one can also lower a mood of 5.
        if (league->Flags1() & 0x2u) UpdateBoardMood(2);
    }
    return 0;
}

}  // namespace varnok
