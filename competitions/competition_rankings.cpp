/*
 * Ranks players, managers and clubs by what they did in played fixtures. A List method fixes the
 * kind, and its builder makes a fresh working list, lets a collector walk the fixture days of a
 * window and add to one node per person or club, sorts the list by kind and copies the top rows to
 * the caller's array. The node fields mean different things for different kinds, so the
 * accumulator, the comparator and the reader of the rows have to agree. A new kind needs a case in
 * both an accumulating switch and SortByKind.
 */
#include "competitions/competition_rankings.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "base/dyn_array.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/stats_key_library.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The limit is inclusive: a player aged 21 still counts as young.
constexpr std::int32_t kMaxYoungAge = 21;

// Player figures of a match record.
constexpr std::int32_t kFieldGoals = 2;
constexpr std::int32_t kFieldYellows = 17;
constexpr std::int32_t kFieldRed = 18;

// Clears the time of day, so a window begins and ends on whole days whatever minute the season
// start holds.
PackedDate DateOf(std::uint32_t minutes) {
    PackedDate date;
    date.SetFromMinutes(minutes);
    date.ClearTime();
    return date;
}

const StatsKeyLibrary* Library() {
    GameWorld* world = CurrentWorld();
    return world ? &world->StatsKeys() : nullptr;
}

std::int32_t Average(const RankingNode& node) {
    // Whole-number average, used to pick the best eleven: a sum of 2005 over 3 matches gives 668.
    // A node without a count gives 0 instead of dividing by zero.
    return node.count != 0 ? node.sum / node.count : 0;
}

// The order shared by the four comparators before their own test: 0 when
// both nodes are there with a count.
std::int32_t CompareMissing(const RankingNode* a, const RankingNode* b) {
    // A positive result puts a after b, so missing nodes and nodes without a count go to the end.
    // The comparators that divide by the count depend on this test having run first.
    if (!a) return 1;
    if (!b) return -1;
    if (a->count == 0) return 1;
    if (b->count == 0) return -1;
    return 0;
}

// What a walk over the fixture days gives each fixture it takes.
struct WalkRule {
    // The definition whose fixtures are taken (over one definition).
    const CompetitionDefinition* definition = nullptr;
    // Over one competition: only fixtures of this competition, on days whose
    // definition bits include the definition.
    ObjectRef competition;
    // An unplayed fixture ends the walk after its day (kinds 4-9).
    bool stopAtUnplayed = true;
};

// Walks the day lists from `from` to `to` and hands every taken, played
// fixture to `take`: 1, or 0 when no day list lies in the window.
template <typename Take>
std::int32_t WalkFixtureDays(const RankingWindow& window, const WalkRule& rule, Take&& take) {
    // The walk has two steps: find the first day list at or after the window's start, then follow
    // the linked days until one lies after the window's end. Both ends of the window are included.
    FixtureSystem* system = CurrentFixtureSystem();
    if (!system) return 0;
    PackedDate cursor = window.from;
    FixtureSystem::DayNode* day = system->FindDay(cursor);
    // A date need not have a day list, so the search moves on one date at a time. Passing the
    // window's end means there is nothing to walk, the one case besides a missing system that
    // returns 0.
    while (!day) {
        cursor.NextDay();
        if (cursor.IsAfter(window.to)) return 0;
        day = system->FindDay(cursor);
    }
    const ObjectRef definitionRef = rule.definition->GetRef();
    while (day && !cursor.IsAfter(window.to)) {
        bool unplayed = false;
        const FixtureList& list = *day->item;
        // A day without the definition is passed over as a whole. The walk still moves on, and
        // such a day cannot mark itself as unplayed.
        const bool passOver = !rule.competition.IsNull() && !list.HasDefinition(definitionRef);
        for (FixtureList::Node* node = passOver ? nullptr : list.First(); node; node = node->next) {
            Fixture& fixture = *node->item;
            if (fixture.IsFriendly()) continue;
            // Without a competition, all fixtures of the definition are taken, whichever of its
            // competitions they belong to. With one, the competition reference alone decides.
            if (rule.competition.IsNull()) {
                const CompetitionDefinition* d = fixture.GetDefinition();
                if (!d || !d->GetRef().Equals(definitionRef)) continue;
            } else if (!fixture.GetCompetitionRef().Equals(rule.competition)) {
                continue;
            }
            if (!fixture.IsPlayed()) {
                // Only a fixture that passed the filters sets this, so an unplayed match of
                // another competition does not stop the walk. The other fixtures of the same day
                // are still handed over.
                unplayed = true;
                continue;
            }
            take(fixture);
        }
        if (unplayed && rule.stopAtUnplayed) break;
        day = day->next;
        // The next node may lie several dates ahead, so the cursor takes its date from the list;
        // the loop condition then tests the real day against the window's end.
        if (day) cursor = day->item->Date();
    }
    return 1;
}

// The nodes of a working list by reference while a collector adds to it: a
// person's node is found in one look-up, not by walking a list that holds
// everybody seen so far (a season's ranking of a large league would walk
// thousands of nodes for every player line). The nodes already in the list
// are taken in first; a reference missing from it is appended zero-filled
// at the end, as the list keeps them in the order first seen.
class RankingNodeIndex {
public:
    // Taking in the existing nodes lets several collectors add to one list in turn: a player met
    // under a first definition goes on adding to the same node under a second. The index holds
    // plain pointers to the list's nodes, so none may be removed while it is in use.
    explicit RankingNodeIndex(RankingList& list) : list_(list) {
        for (RankingList::Node* node = list.First(); node; node = node->next)
            nodes_.emplace(Key(node->item->ref), node->item);
    }

    RankingNode& FindOrAppend(ObjectRef ref) {
        // One call both looks up and reserves the place. The null put in for a new key is replaced
        // before the function returns.
        const auto [at, added] = nodes_.try_emplace(Key(ref), nullptr);
        if (added) {
            auto* node = new RankingNode{};
            node->ref = ref;
            list_.Append(node);
            at->second = node;
        }
        return *at->second;
    }

private:
    static std::uint32_t Key(ObjectRef ref) {
        // The type sits above the 16-bit index, so player 5 and club 5 get different keys.
        return static_cast<std::uint32_t>(ref.index) | (static_cast<std::uint32_t>(ref.type) << 16);
    }

    RankingList& list_;
    std::unordered_map<std::uint32_t, RankingNode*> nodes_;
};

// A player line is taken when it holds a player of one of the two clubs.
template <typename Fn>
void ForEachClubPlayerLine(const Fixture& fixture, Fn&& fn) {
    // Membership is tested with the club the player has when the ranking is built. A player who
    // has since joined a third club is left out, even though the report has a line for him.
    const ObjectRef home = fixture.HomeRef();
    const ObjectRef away = fixture.AwayRef();
    const MatchReport& report = fixture.Report();
    for (std::int32_t side = 0; side < 2; ++side) {
        for (std::int32_t line = 0; line < MatchReport::kLinesPerSide; ++line) {
            // Empty lines and lines that hold something other than a player are skipped before the
            // reference is resolved.
            const ObjectRef ref = report.GetLinePlayer(side, line);
            if (ref.IsNull() || ref.type != ObjectType::kPlayer) continue;
            Player* player = refs::ToPlayer(ref);
            if (!player) continue;
            const ObjectRef club = player->GetClubRef();
            if (club.IsNull() || !(club.Equals(home) || club.Equals(away))) continue;
            fn(*player, side, line);
        }
    }
}

std::int32_t RatingPoints(const Fixture& fixture, std::int32_t side, ObjectRef player) {
    const float rating = fixture.Report().RatePlayer(side, player, Library());
    // Ratings are summed as whole hundredths: 7.25 becomes 725, and anything finer is cut off.
    return static_cast<std::int32_t>(rating * 100.0f);
}

// The regular-player test of kind 9: the player's club plays in a league
// of the table; in this definition's own league he has played at least half
// of his club's league games.
bool IsRegularPlayer(const Player& player, const CompetitionDefinition& definition) {
    const Club* club = refs::ToClub(player.GetClubRef());
    CompetitionDefinitionTable* table = CurrentDefinitionTable();
    if (!club || !table) return false;
    const CompetitionDefinition* league = table->Find(club->m_league);
    // A club whose league is not in the definition table fails the test.
    if (!league) return false;
    // When the ranking is for another definition, such as a cup, playing for a club of a known
    // league is enough and appearances are not looked at.
    if (league->Id() != definition.Id()) return true;
    Competition* competition = definition.GetCompetition();
    if (!competition) return false;
    const CompetitionTableRow* row = competition->GetCurrentTable().GetClubRow(club->m_ref);
    if (!row) return false;
    const std::int32_t games = static_cast<std::int32_t>(row->GamesPlayed());
    // The halving rounds down: after 7 league games 3 appearances are enough, and after 1 game
    // none is needed.
    return player.GetDomesticAppearances() >= games / 2;
}

void AccumulateRatings(std::int32_t kind, const Fixture& fixture, RankingNodeIndex& list, std::int32_t period,
                       bool regularTest, const CompetitionDefinition& definition) {
    (void)kind;
    ForEachClubPlayerLine(fixture, [&](Player& player, std::int32_t side, std::int32_t line) {
        if (player.IsGenerated()) return;
        // The regular-player test takes the place of the period tests. Without it, the month and
        // season each have their own condition, and the week has none. The tests look at the
        // player as he stands now, not at this fixture.
        if (regularTest) {
            if (!IsRegularPlayer(player, definition)) return;
        } else if (period == kPeriodMonth) {
            if (player.GetPlayedTwoLastMonth() == 0) return;
        } else if (period == kPeriodSeason) {
            if (!player.Stats().HasRegularPlace(definition.GetRef())) return;
        }
        // A line without minutes would raise the match count of a player who was not on the pitch
        // and so distort his average. Testing before FindOrAppend also keeps him from getting an
        // empty node.
        if (fixture.Report().LineMinutes(side, line) == 0) return;
        RankingNode& node = list.FindOrAppend(player.GetRef());
        // For the rating kinds, count is the number of matches and sum is the rating in
        // hundredths, so their quotient is the average rating.
        node.count += 1;
        node.sum += RatingPoints(fixture, side, player.GetRef());
    });
}

// Works like AccumulateRatings with an age limit added. The season condition differs: it asks for
// the player's over-fourteen appearances instead of a regular place in this definition. The age is
// the one at the time of counting.
void AccumulateYoungRatings(const Fixture& fixture, RankingNodeIndex& list, std::int32_t period) {
    ForEachClubPlayerLine(fixture, [&](Player& player, std::int32_t side, std::int32_t line) {
        if (player.IsGenerated() || player.GetAge() > static_cast<std::uint32_t>(kMaxYoungAge)) return;
        if (period == kPeriodMonth && player.GetPlayedTwoLastMonth() == 0) return;
        if (period == kPeriodSeason && player.GetOverFourteenAppearances() == 0) return;
        if (fixture.Report().LineMinutes(side, line) == 0) return;
        RankingNode& node = list.FindOrAppend(player.GetRef());
        node.count += 1;
        node.sum += RatingPoints(fixture, side, player.GetRef());
    });
}

void AccumulateManagerScores(const Fixture& fixture, RankingNodeIndex& list) {
    const ObjectRef home = fixture.HomeRef();
    const ObjectRef away = fixture.AwayRef();
    for (const ObjectRef& clubRef : {home, away}) {
        // The manager comes from the club's roster as it stands when the ranking is built, so a
        // result goes to whoever holds the post now. His own club must also be one of the two that
        // played.
        const Club* club = refs::ToClub(clubRef);
        if (!club || !club->GetRoster()) continue;
        const ObjectRef manager = club->GetRoster()->GetManager();
        if (!manager.IsManagerOrUser()) continue;
        const Person* person = refs::ResolvePerson(manager);
        if (!person) continue;
        const ObjectRef managerClub = person->GetClubRef();
        if (managerClub.IsNull() || !(managerClub.Equals(home) || managerClub.Equals(away))) continue;
        RankingNode& node = list.FindOrAppend(manager);
        node.count += 1;
        // The sum adds up reputation changes, and count holds the matches. CompareSum ranks by the
        // total, not by the average per match.
        node.sum += Manager::ReputationChangeForMatch(fixture, clubRef);
    }
}

void AccumulateGoals(const Fixture& fixture, RankingNodeIndex& list) {
    ForEachClubPlayerLine(fixture, [&](Player& player, std::int32_t, std::int32_t) {
        const std::int32_t goals = fixture.Report().PlayerField(player.GetRef(), kFieldGoals, Library());
        // A match without a goal leaves no trace, so count is the number of matches he scored in.
        // Two goals, none and one goal over three matches give count 2 and sum 3.
        if (goals == 0) return;
        RankingNode& node = list.FindOrAppend(player.GetRef());
        node.count += 1;
        node.sum += goals;
    });
}

void AccumulateAttendance(const Fixture& fixture, RankingNodeIndex& list) {
    const ObjectRef home = fixture.HomeRef();
    const Club* club = refs::ToClub(home);
    if (home.IsNull() || !club) return;
    const ObjectRef venue = fixture.GetVenue();
    // Only matches in the home club's own stadium count; one moved elsewhere, or without a venue,
    // is left out.
    if (venue.IsNull() || venue.index != club->m_stadium.index) return;
    const auto a = static_cast<std::int32_t>(fixture.Attendance());
    RankingNode& node = list.FindOrAppend(ObjectRef(home.index, ObjectType::kClub));
    node.count += 1;
    node.sum += a;
    // Third keeps the highest crowd and fourth the lowest. Crowds of 30000, 20000 and 25000 give
    // count 3, sum 75000, third 30000 and fourth 20000.
    if (a > node.third) node.third = a;
    // Nodes start zero-filled, so 0 here means that no lowest crowd has been noted yet; without
    // that test the lowest would stay 0.
    if (node.fourth == 0 || a < node.fourth) node.fourth = a;
}

void AccumulatePlayerCards(const Fixture& fixture, RankingNodeIndex& list) {
    ForEachClubPlayerLine(fixture, [&](Player& player, std::int32_t, std::int32_t) {
        const MatchReport& report = fixture.Report();
        const std::int32_t yellows = report.PlayerField(player.GetRef(), kFieldYellows, Library());
        const std::int32_t red = report.PlayerField(player.GetRef(), kFieldRed, Library());
        if (yellows == 0 && red == 0) return;
        RankingNode& node = list.FindOrAppend(player.GetRef());
        node.count += 1;
        // Yellows go to third and reds to sum, because CompareCards looks at sum first.
        // AccumulateClubCards uses the same layout, so one comparator serves both kinds.
        node.third += yellows;
        node.sum += red;
    });
}

void AccumulateClubCards(const Fixture& fixture, RankingNodeIndex& list) {
    // The array order is the report's side order: side 0 is home and side 1 away. A side with id 0
    // has no club to charge and is skipped.
    const std::uint32_t ids[2] = {fixture.HomeId(), fixture.AwayId()};
    for (std::int32_t side = 0; side < 2; ++side) {
        if (ids[side] == 0) continue;
        const std::int32_t yellows = fixture.Report().CountCards(side, MatchReport::kCaution);
        const std::int32_t reds = fixture.Report().CountCards(side, MatchReport::kSendingOff);
        if (yellows == 0 && reds == 0) continue;
        RankingNode& node =
            list.FindOrAppend(ObjectRef(static_cast<std::uint16_t>(ids[side]), ObjectType::kClub));
        node.count += 1;
        node.third += yellows;
        node.sum += reds;
    }
}

void AccumulatePeriodKind(std::int32_t kind, std::int32_t period, const Fixture& fixture,
                          RankingNodeIndex& list, const CompetitionDefinition& definition) {
    // Kinds not named here collect nothing, and their ranking comes out empty. Attendances and
    // discipline are gathered by CollectSeasonStats instead.
    switch (kind) {
        case kRankPlayerRatings:
        case kRankBestEleven:
            AccumulateRatings(kind, fixture, list, period, false, definition);
            break;
        case kRankRegularPlayerRatings:
            AccumulateRatings(kind, fixture, list, period, true, definition);
            break;
        case kRankYoungPlayerRatings:
            AccumulateYoungRatings(fixture, list, period);
            break;
        case kRankManagerScores:
            AccumulateManagerScores(fixture, list);
            break;
        case kRankTopScorers:
            AccumulateGoals(fixture, list);
            break;
        default:
            break;
    }
}

// Sorts the working list by the kind's order.
void SortByKind(RankingList& list, std::int32_t kind, std::int32_t period) {
    // The best eleven is not sorted as a whole: the chosen nodes are moved to the front and the
    // rest keep their order. A kind without a case keeps the order in which its nodes were
    // collected.
    switch (kind) {
        case kRankPlayerRatings:
        case kRankYoungPlayerRatings:
        case kRankRegularPlayerRatings:
            list.SetCompare(&CompareAverageRating);
            list.SortNodes();
            break;
        case kRankManagerScores:
        case kRankTopScorers:
            list.SetCompare(&CompareSum);
            list.SortNodes();
            break;
        case kRankBestEleven:
            PickBestEleven(list, period);
            break;
        case kRankAttendances:
            list.SetCompare(&CompareAverage);
            list.SortNodes();
            break;
        case kRankClubDiscipline:
        case kRankPlayerDiscipline:
            list.SetCompare(&CompareCards);
            list.SortNodes();
            break;
        default:
            break;
    }
}

// Copies the first nodes into out until it is full.
std::int32_t CopyRows(const RankingList& list, DynArray<ListRow>& out) {
    // The caller sets the number of rows through the array's capacity. Rows already in the array
    // use up room and are part of the returned count.
    for (RankingList::Node* node = list.First(); node && out.Count() < out.Capacity(); node = node->next) {
        const RankingNode& n = *node->item;
        ListRow row;
        row.ref = n.ref;
        // The keys are count, sum, third and fourth in that order. They are stored unsigned, so a
        // negative sum has to be cast back to a signed value by the reader.
        row.keys[0] = static_cast<std::uint32_t>(n.count);
        row.keys[1] = static_cast<std::uint32_t>(n.sum);
        row.keys[2] = static_cast<std::uint32_t>(n.third);
        row.keys[3] = static_cast<std::uint32_t>(n.fourth);
        out.Add(row);
    }
    return out.Count();
}

}  // namespace

bool PeriodWindow(std::int32_t period, PackedDate today, std::uint32_t seasonStart, bool overCompetition,
                  RankingWindow& out) {
    today.ClearTime();
    switch (period) {
        case kPeriodWeek: {
            // Counts the days back to the latest Friday, which is weekday 5 here, with today
            // included: 5 gives 0, 6 gives 1, 0 gives 2 and 4 gives 6.
            const std::int32_t weekday = today.DayOfWeek();
            const std::int32_t back = weekday >= 5 ? weekday - 5 : weekday + 2;
            PackedDate friday = today;
            for (std::int32_t i = 0; i < back; ++i) friday.PreviousDay();
            PackedDate from = friday;
            for (std::int32_t i = 0; i < 7; ++i) from.PreviousDay();
            // The window runs from one Friday to the next with both included, so it covers eight
            // dates.
            out = {from, friday};
            return true;
        }
        case kPeriodMonth: {
            // The window is the whole calendar month before today's. In January 2005 that is 1 to
            // 31 December 2004, which is why the year steps back together with the month.
            const std::int32_t month = today.Month() == 1 ? 12 : today.Month() - 1;
            const std::int32_t year = today.Month() == 1 ? today.Year() - 1 : today.Year();
            const auto y = static_cast<std::uint32_t>(year);
            const auto m = static_cast<std::uint32_t>(month);
            out = {PackedDate::Make(y, m, 1),
                   PackedDate::Make(y, m, static_cast<std::uint32_t>(DaysInMonth(month, year)))};
            return true;
        }
        case kPeriodSeason:
            out.from = DateOf(seasonStart);
            // Over one competition the season window closes today. Over a definition it has a
            // fixed length from the season's start, and the stop at the first unplayed day is what
            // ends the walk earlier.
            out.to = overCompetition ? today : DateOf(seasonStart + kSeasonWindowMinutes);
            return true;
        default:
            // An unknown period leaves `out` as it was, and the collectors then return 0 without
            // walking.
            return false;
    }
}

std::int32_t CompareAverageRating(const RankingNode* a, const RankingNode* b) {
    if (const std::int32_t missing = CompareMissing(a, b)) return missing;
    const float difference = static_cast<float>(b->sum) / static_cast<float>(b->count) -
                             static_cast<float>(a->sum) / static_cast<float>(a->count);
    // The higher average comes first. The cast cuts the fraction, so averages less than one point
    // apart, a hundredth of a rating, compare as equal: 700.0 and 700.5 give 0.
    return static_cast<std::int32_t>(difference);
}

std::int32_t CompareSum(const RankingNode* a, const RankingNode* b) {
    if (const std::int32_t missing = CompareMissing(a, b)) return missing;
    // The higher total comes first. The number of matches does not break a tie.
    return b->sum - a->sum;
}

std::int32_t CompareAverage(const RankingNode* a, const RankingNode* b) {
    if (const std::int32_t missing = CompareMissing(a, b)) return missing;
    // Each average is cut to a whole number before the subtraction: 20001 over 2 matches equals
    // 10000 over 1.
    return b->sum / b->count - a->sum / a->count;
}

std::int32_t CompareCards(const RankingNode* a, const RankingNode* b) {
    if (const std::int32_t missing = CompareMissing(a, b)) return missing;
    // Reds decide and yellows only break a tie, so one red card ranks ahead of ten yellows.
    if (b->sum != a->sum) return b->sum - a->sum;
    return b->third - a->third;
}

// Maps a position code to its first place and, through `count`, to one or two neighbouring places.
// Single places are 0, 1, 4, 5 and 8, and pairs start at 2, 6 and 9, so together they cover places
// 0 to 10 without overlap. An unknown code sets count to 0 and returns -1, which must not be used
// as an index.
std::int32_t BestElevenPlaces(std::int32_t code, std::int32_t& count) {
    count = 1;
    switch (code) {
        case 5:
            return 0;
        case 1:
        case 2:
            return 1;
        case 7:
        case 8:
            count = 2;
            return 2;
        case 3:
        case 4:
            return 4;
        case 9:
        case 12:
        case 16:
            return 5;
        case 11:
        case 14:
        case 18:
            count = 2;
            return 6;
        case 10:
        case 13:
        case 17:
            return 8;
        case 6:
        case 15:
            count = 2;
            return 9;
        default:
            count = 0;
            return -1;
    }
}

void PickBestEleven(RankingList& list, std::int32_t period) {
    std::array<RankingNode*, kBestElevenPlaces> places{};
    const auto better = [](const RankingNode* a, const RankingNode* holder) {
        // The comparison is strict, so on equal averages the player collected earlier keeps the
        // place.
        return Average(*a) > Average(*holder);
    };
    for (RankingList::Node* node = list.First(); node; node = node->next) {
        RankingNode* n = node->item;
        if (n->ref.type != ObjectType::kPlayer || n->ref.index == 0) continue;
        const Player* player = refs::ToPlayer(n->ref);
        if (!player || player->IsGenerated()) continue;
        // The collector may have taken players without this many appearances; for the season they
        // cannot win a place but stay in the list behind the eleven.
        if (period == kPeriodSeason && player->GetOverFourteenAppearances() == 0) continue;
        std::int32_t count = 0;
        const std::int32_t first = BestElevenPlaces(player->GetPosition().Code(), count);
        // Has to come before the array is indexed, because `first` is -1 for a code without a
        // place.
        if (count == 0) continue;
        auto& p0 = places[static_cast<std::size_t>(first)];
        if (count == 1) {
            // A single place goes to the best average: with 680 holding it, 700 takes it over and
            // a later 690 changes nothing.
            if (!p0 || better(n, p0)) p0 = n;
            continue;
        }
        auto& p1 = places[static_cast<std::size_t>(first) + 1];
        if (!p0) {
            p0 = n;
        } else if (!p1) {
            p1 = n;
        } else if (better(n, p0)) {
            p0 = n;
        } else if (better(n, p1)) {
            p1 = n;
        }
    }
    // New order: the chosen nodes in place order, then the rest as collected.
    std::vector<RankingNode*> order;
    for (RankingNode* chosen : places) {
        // Empty places are closed up, so a row's number equals its place only while the places
        // before it are filled. If place 0 has no player, the first row is place 1.
        if (chosen) order.push_back(chosen);
    }
    for (RankingList::Node* node = list.First(); node; node = node->next) {
        bool chosen = false;
        for (RankingNode* p : places) chosen = chosen || p == node->item;
        if (!chosen) order.push_back(node->item);
    }
    // The same node pointers are appended again right after, so this relies on RemoveAll unlinking
    // the nodes without freeing them.
    list.RemoveAll();
    for (RankingNode* n : order) list.Append(n);
}

// Collectors.

std::int32_t CompetitionDefinition::CollectPeriodStats(std::int32_t kind, std::int32_t period,
                                                       RankingList* list) const {
    // Adds to whatever the list already holds and does not sort. The result is 1 when the window
    // had a day list, even if no fixture was taken, and 0 when nothing could be walked.
    if (!list || !HasRunningCompetition()) return 0;
    RankingWindow window;
    if (!PeriodWindow(period, WorldDay(), static_cast<std::uint32_t>(SeasonStart()), false, window)) return 0;
    WalkRule rule;
    rule.definition = this;
    RankingNodeIndex nodes(*list);
    return WalkFixtureDays(window, rule, [&](const Fixture& fixture) {
        AccumulatePeriodKind(kind, period, fixture, nodes, *this);
    });
}

std::int32_t CompetitionDefinition::CollectSeasonStats(std::int32_t kind, RankingList* list) const {
    if (!list || !HasRunningCompetition()) return 0;
    // Season figures run from the season's start to today, whatever period is on show elsewhere.
    const RankingWindow window{DateOf(static_cast<std::uint32_t>(SeasonStart())), WorldDay()};
    WalkRule rule;
    rule.definition = this;
    // An unplayed fixture is only skipped here, so a postponed match does not cut off the days
    // after it.
    rule.stopAtUnplayed = false;
    RankingNodeIndex nodes(*list);
    return WalkFixtureDays(window, rule, [&](const Fixture& fixture) {
        switch (kind) {
            case kRankAttendances:
                AccumulateAttendance(fixture, nodes);
                break;
            case kRankClubDiscipline:
                AccumulateClubCards(fixture, nodes);
                break;
            case kRankPlayerDiscipline:
                AccumulatePlayerCards(fixture, nodes);
                break;
            default:
                break;
        }
    });
}

std::int32_t CompetitionDefinitionTable::CollectCompetitionStats(ObjectRef competition, std::int32_t kind,
                                                                 std::int32_t period,
                                                                 RankingList* list) const {
    // The type, index and slot range are checked before GetCompetition, so a reference that is not
    // a valid competition adds nothing.
    if (competition.type != ObjectType::kCompetitionNode || competition.index == 0 || !list) return 0;
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || competition.index >= system->SlotCount()) return 0;
    const Competition* c = system->GetCompetition(competition.index);
    const CompetitionDefinition* definition = c ? c->GetDefinition() : nullptr;
    // A competition whose fixtures have not been made yet has nothing to walk.
    if (!definition || Competition::FixturesMadeField::Get(c->Rules1()) == 0) return 0;
    RankingWindow window;
    if (!PeriodWindow(period, WorldDay(), static_cast<std::uint32_t>(definition->SeasonStart()), true,
                      window))
        return 0;
    WalkRule rule;
    rule.definition = definition;
    // Setting this switches the walk from all fixtures of the definition to those of this one
    // competition. The definition is still needed to pass over days that do not carry it.
    rule.competition = c->GetRef();
    RankingNodeIndex nodes(*list);
    return WalkFixtureDays(window, rule, [&](const Fixture& fixture) {
        AccumulatePeriodKind(kind, period, fixture, nodes, *definition);
    });
}

// Builders.

template <typename Collect>
std::int32_t CompetitionDefinitionTable::BuildRanking(std::int32_t kind, DynArray<ListRow>* out,
                                                      std::int32_t period, Collect&& collect) {
    // The working list is a member, so a second build started from inside `collect` would replace
    // the list being filled. `out` is used without a test, and the callers check it first.
    ranking_ = std::make_unique<RankingList>();
    // The collector's result is not looked at: if nothing was gathered, the empty list is sorted
    // and no rows are added.
    collect(*ranking_);
    SortByKind(*ranking_, kind, period);
    const std::int32_t rows = CopyRows(*ranking_, *out);
    ranking_.reset();
    return rows;
}

std::int32_t CompetitionDefinitionTable::BuildPeriodRanking(std::int32_t kind, const std::int32_t* ids,
                                                            std::int32_t n, DynArray<ListRow>* out,
                                                            std::int32_t period) {
    if (!ids || n <= 0 || !out) return 0;
    return BuildRanking(kind, out, period, [&](RankingList& list) {
        // All ids add to one list before it is sorted, so the result is one joint ranking: goals a
        // player scored under two definitions are summed. An id without a definition is skipped.
        for (std::int32_t i = 0; i < n; ++i) {
            if (const CompetitionDefinition* d = Find(ids[i])) d->CollectPeriodStats(kind, period, &list);
        }
    });
}

std::int32_t CompetitionDefinitionTable::BuildCompetitionRanking(std::int32_t kind, ObjectRef competition,
                                                                 DynArray<ListRow>* out,
                                                                 std::int32_t period) {
    if (!out) return 0;
    return BuildRanking(kind, out, period, [&](RankingList& list) {
        CollectCompetitionStats(competition, kind, period, &list);
    });
}

std::int32_t CompetitionDefinitionTable::BuildSeasonRanking(std::int32_t kind, const std::int32_t* ids,
                                                            std::int32_t n, DynArray<ListRow>* out) {
    if (!ids || n <= 0 || !out) return 0;
    // Nothing is collected for kind 14: its ranking is always empty.
    if (kind == kRankClubRuns) return 0;
    // The period only matters to SortByKind for the best eleven, so the value passed here has no
    // effect on the season kinds.
    return BuildRanking(kind, out, kPeriodSeason, [&](RankingList& list) {
        for (std::int32_t i = 0; i < n; ++i) {
            if (const CompetitionDefinition* d = Find(ids[i])) d->CollectSeasonStats(kind, &list);
        }
    });
}

// This and the next five methods differ only in the kind they pass on. The rows hold the match
// count in key 0 and the summed hundredths in key 1, so the average is key 1 divided by key 0.
std::int32_t CompetitionDefinitionTable::ListPlayerRatings(const std::int32_t* ids, std::int32_t n,
                                                           DynArray<ListRow>* out, std::int32_t period) {
    return BuildPeriodRanking(kRankPlayerRatings, ids, n, out, period);
}
std::int32_t CompetitionDefinitionTable::ListYoungPlayerRatings(const std::int32_t* ids, std::int32_t n,
                                                                DynArray<ListRow>* out, std::int32_t period) {
    return BuildPeriodRanking(kRankYoungPlayerRatings, ids, n, out, period);
}
std::int32_t CompetitionDefinitionTable::ListManagerScores(const std::int32_t* ids, std::int32_t n,
                                                           DynArray<ListRow>* out, std::int32_t period) {
    return BuildPeriodRanking(kRankManagerScores, ids, n, out, period);
}
// The leading rows are the chosen players in place order, followed by the other candidates for as
// long as the array has room.
std::int32_t CompetitionDefinitionTable::ListBestEleven(const std::int32_t* ids, std::int32_t n,
                                                        DynArray<ListRow>* out, std::int32_t period) {
    return BuildPeriodRanking(kRankBestEleven, ids, n, out, period);
}
// Key 0 holds the matches he scored in and key 1 the goals.
std::int32_t CompetitionDefinitionTable::ListTopScorers(const std::int32_t* ids, std::int32_t n,
                                                        DynArray<ListRow>* out, std::int32_t period) {
    return BuildPeriodRanking(kRankTopScorers, ids, n, out, period);
}
std::int32_t CompetitionDefinitionTable::ListRegularPlayerRatings(const std::int32_t* ids, std::int32_t n,
                                                                  DynArray<ListRow>* out,
                                                                  std::int32_t period) {
    return BuildPeriodRanking(kRankRegularPlayerRatings, ids, n, out, period);
}
// The three competition variants share the accumulators and the order of the definition-wide ones.
// A reference that does not lead to a usable competition adds no rows.
std::int32_t CompetitionDefinitionTable::ListCompetitionManagerScores(ObjectRef competition,
                                                                      DynArray<ListRow>* out,
                                                                      std::int32_t period) {
    return BuildCompetitionRanking(kRankManagerScores, competition, out, period);
}
std::int32_t CompetitionDefinitionTable::ListCompetitionTopScorers(ObjectRef competition,
                                                                   DynArray<ListRow>* out,
                                                                   std::int32_t period) {
    return BuildCompetitionRanking(kRankTopScorers, competition, out, period);
}
std::int32_t CompetitionDefinitionTable::ListCompetitionRegularPlayerRatings(ObjectRef competition,
                                                                             DynArray<ListRow>* out,
                                                                             std::int32_t period) {
    return BuildCompetitionRanking(kRankRegularPlayerRatings, competition, out, period);
}
// Keys 0 to 3 hold the number of home matches counted, the total, the highest and the lowest
// crowd; the order is by average.
std::int32_t CompetitionDefinitionTable::ListAttendances(const std::int32_t* ids, std::int32_t n,
                                                         DynArray<ListRow>* out) {
    return BuildSeasonRanking(kRankAttendances, ids, n, out);
}
// Key 0 holds the matches with at least one card, key 1 the reds and key 2 the yellows. The player
// list below has the same layout.
std::int32_t CompetitionDefinitionTable::ListClubDiscipline(const std::int32_t* ids, std::int32_t n,
                                                            DynArray<ListRow>* out) {
    return BuildSeasonRanking(kRankClubDiscipline, ids, n, out);
}
std::int32_t CompetitionDefinitionTable::ListPlayerDiscipline(const std::int32_t* ids, std::int32_t n,
                                                              DynArray<ListRow>* out) {
    return BuildSeasonRanking(kRankPlayerDiscipline, ids, n, out);
}
// Returns 0 before `out` is touched, so rows already in the array stay there.
std::int32_t CompetitionDefinitionTable::ListRankingKind14(const std::int32_t* ids, std::int32_t n,
                                                           DynArray<ListRow>* out) {
    return BuildSeasonRanking(kRankClubRuns, ids, n, out);
}

}  // namespace varnok
