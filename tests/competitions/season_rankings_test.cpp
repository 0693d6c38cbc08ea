// The statistics rankings, the form table and club rankings, and the season
// events of a definition, on a small world whose results are set by hand.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/dyn_array.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_rankings.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_post_recorder.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_search.h"
#include "people/player_stats.h"
#include "people/user_manager.h"
#include "tests/competitions/fixture_world.h"
#include "tests/people/people_world.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// ---------------------------------------------------------------------------
// Comparators, the list sort and the best eleven, on nodes built here.

RankingNode Node(std::uint16_t player, std::int32_t count, std::int32_t sum, std::int32_t third = 0) {
    // The fields stay raw here: sum is whatever a comparator divides by count or reads as it is,
    // so one node can stand for rating points, goals, red cards or attendance.
    RankingNode n;
    n.ref = ObjectRef(player, ObjectType::kPlayer);
    n.count = count;
    n.sum = sum;
    n.third = third;
    return n;
}

// Walks the forward links from the first node, so it proves the next chain only. Tests that care
// about the backward links walk or probe them separately.
std::vector<std::uint16_t> Order(const RankingList& list) {
    std::vector<std::uint16_t> out;
    for (RankingList::Node* n = list.First(); n; n = n->next) out.push_back(n->item->ref.index);
    return out;
}

// Each node is copied to the heap because the list stores pointers. The caller's nodes stay
// unlinked and can be put into several lists in one test, as a, b and c are below.
void Fill(RankingList& list, std::initializer_list<RankingNode> nodes) {
    for (const RankingNode& n : nodes) list.Append(new RankingNode(n));
}

// The comparator works on whole rating points: 1311 / 2 and 6551 / 10 both come to 655, so the
// fraction cannot separate the two. Both argument orders are checked, since a tie that held in one
// direction only would make the sort depend on input order.
TEST(RankingComparators, AveragesLessThanARatingPointApartCompareEqual) {
    // 6.555 and 6.551 on average: 655.5 and 655.1 rating points.
    const RankingNode a = Node(1, 2, 1311);
    const RankingNode b = Node(2, 10, 6551);
    EXPECT_EQ(CompareAverageRating(&a, &b), 0);
    EXPECT_EQ(CompareAverageRating(&b, &a), 0);
    // 700 against 655.5: the higher average first.
    const RankingNode c = Node(3, 1, 700);
    EXPECT_LT(CompareAverageRating(&c, &a), 0);
    EXPECT_GT(CompareAverageRating(&a, &c), 0);

    // The 700 average moves to the front, and the tied pair 1 and 2 keeps the order in which it
    // was appended. The second list appends the pair the other way round and must come out the
    // other way round.
    RankingList list;
    Fill(list, {a, b, c});
    list.SetCompare(&CompareAverageRating);
    list.SortNodes();
    EXPECT_EQ(Order(list), (std::vector<std::uint16_t>{3, 1, 2}));
    RankingList reversed;
    Fill(reversed, {b, a, c});
    reversed.SetCompare(&CompareAverageRating);
    reversed.SortNodes();
    EXPECT_EQ(Order(reversed), (std::vector<std::uint16_t>{3, 2, 1}));
    // Reads the tail and its back link, which Order does not touch, so a sort that relinked the
    // forward chain alone would fail here.
    EXPECT_EQ(reversed.Last()->item->ref.index, 1);
    EXPECT_EQ(reversed.Last()->prev->item->ref.index, 2);
}

// For the card comparator sum holds the red cards and third the yellows. Sum is compared first, so
// one red with no yellow beats nine yellows, and the yellows decide between players level on reds.
TEST(RankingComparators, ARedCardOutweighsNineYellowsAndMissingOrEmptyNodesGoLast) {
    const RankingNode red = Node(1, 1, 1, 0);
    const RankingNode yellows = Node(2, 9, 0, 9);
    EXPECT_LT(CompareCards(&red, &yellows), 0);
    EXPECT_GT(CompareCards(&yellows, &red), 0);
    const RankingNode fewerYellows = Node(3, 3, 0, 3);
    EXPECT_LT(CompareCards(&yellows, &fewerYellows), 0);

    // A count of 0 is what makes a node empty. It has to be recognised before anything is divided
    // by the count, and it ranks behind every node that has one.
    const RankingNode empty = Node(4, 0, 0);
    struct Case {
        std::int32_t (*compare)(const RankingNode*, const RankingNode*);
    };
    // All four comparators share the same contract for absent and empty nodes, so one loop covers
    // them. The results are checked as exactly 1 and -1, not just by sign.
    for (const Case c :
         {Case{&CompareAverageRating}, Case{&CompareSum}, Case{&CompareAverage}, Case{&CompareCards}}) {
        EXPECT_EQ(c.compare(nullptr, &red), 1);
        EXPECT_EQ(c.compare(&red, nullptr), -1);
        EXPECT_EQ(c.compare(&empty, &red), 1);
        EXPECT_EQ(c.compare(&red, &empty), -1);
    }
    // Integer averages: 7 / 2 = 3 against 3 / 1 = 3.
    const RankingNode x = Node(5, 2, 7);
    const RankingNode y = Node(6, 1, 3);
    EXPECT_EQ(CompareAverage(&x, &y), 0);
    // The result is the plain difference of the sums, second minus first: 3 - 7 = -4. A negative
    // value puts the first argument ahead, so larger sums lead.
    EXPECT_EQ(CompareSum(&x, &y), -4);
}

// The sort has to be stable, because ties in the rankings are settled by collection order. Three
// nodes share the sum 5 and two share 9, so an unstable relinking would show in either group.
TEST(RankingComparators, TheChainSortKeepsEqualNodesInCollectionOrder) {
    RankingList list;
    // Sums 5, 9, 5, 1, 9, 5, 0 (ids 1..7): 9s, then 5s, then 1, then 0.
    Fill(list, {Node(1, 1, 5), Node(2, 1, 9), Node(3, 1, 5), Node(4, 1, 1), Node(5, 1, 9), Node(6, 1, 5),
                Node(7, 1, 0)});
    list.SetCompare(&CompareSum);
    list.SortNodes();
    EXPECT_EQ(Order(list), (std::vector<std::uint16_t>{2, 5, 1, 3, 6, 4, 7}));
    // The same order read from the tail. The prev links must mirror the next links after sorting,
    // or a later removal or backward walk would follow stale neighbours.
    std::vector<std::uint16_t> backwards;
    for (RankingList::Node* n = list.Last(); n; n = n->prev) backwards.push_back(n->item->ref.index);
    EXPECT_EQ(backwards, (std::vector<std::uint16_t>{7, 4, 6, 3, 1, 5, 2}));
}

// ---------------------------------------------------------------------------
// Windows.

TEST(RankingWindows, WeekMonthAndSeasonWindows) {
    // One window object is reused for all the calls, so every successful call must write both ends
    // and not rely on what was there before.
    RankingWindow w;
    // 15 December 2006 is a Friday: the week ends today.
    ASSERT_TRUE(PeriodWindow(kPeriodWeek, PackedDate::Make(2006, 12, 15, 14, 30), 0, false, w));
    // The time of day, 14:30, is dropped: the window ends on the plain date. Its start is the same
    // weekday seven days earlier, 8 December.
    EXPECT_EQ(w.to.Value(), PackedDate::Make(2006, 12, 15).Value());
    EXPECT_EQ(w.from.Value(), PackedDate::Make(2006, 12, 8).Value());
    // On the Thursday it ended six days ago.
    ASSERT_TRUE(PeriodWindow(kPeriodWeek, PackedDate::Make(2006, 12, 14), 0, false, w));
    EXPECT_EQ(w.to.Value(), PackedDate::Make(2006, 12, 8).Value());
    EXPECT_EQ(w.from.Value(), PackedDate::Make(2006, 12, 1).Value());
    // Saturday and Sunday look back to the Friday before.
    ASSERT_TRUE(PeriodWindow(kPeriodWeek, PackedDate::Make(2006, 12, 17), 0, false, w));
    EXPECT_EQ(w.to.Value(), PackedDate::Make(2006, 12, 15).Value());
    // A month window in January covers December of the year before.
    ASSERT_TRUE(PeriodWindow(kPeriodMonth, PackedDate::Make(2007, 1, 1), 0, false, w));
    EXPECT_EQ(w.from.Value(), PackedDate::Make(2006, 12, 1).Value());
    EXPECT_EQ(w.to.Value(), PackedDate::Make(2006, 12, 31).Value());
    ASSERT_TRUE(PeriodWindow(kPeriodMonth, PackedDate::Make(2008, 3, 10), 0, false, w));
    // The month's last day follows the calendar: 2008 is a leap year, so the window before March
    // ends on the 29th.
    EXPECT_EQ(w.to.Value(), PackedDate::Make(2008, 2, 29).Value());
    // A period number outside the known ones is refused with false, and the caller must then not
    // use the window.
    EXPECT_FALSE(PeriodWindow(3, PackedDate::Make(2008, 3, 10), 0, false, w));
}

// ---------------------------------------------------------------------------
// A league (definition 1, competition 1) whose fixtures are played by hand.

struct LineSpec {
    // The defaults describe a player who was on the pitch for the full 90 minutes and did nothing
    // else, so {{200}} is enough for an uneventful line.
    std::uint16_t player = 0;
    std::int32_t minutes = 90;
    std::int32_t goals = 0;
    std::int32_t yellows = 0;
    bool red = false;
};

// Shared world for the ranking and event tests. It sets up one active league with 28 day lists
// that are all in the past, and its helpers play fixtures on them and read a ranking back as plain
// rows.
class SeasonWorld : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        // A fatal assertion in SetUp leaves that function only. A derived SetUp that calls this
        // one carries on afterwards, so a failure here can be followed by others that merely
        // result from it.
        ASSERT_EQ(world_.Players().Create(), 0);
        league_ = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition));
        // Marks the competition's fixtures as made. The fixtures are added by hand in these tests,
        // so nothing else sets the mark; the European test does the same for the final it builds.
        league_->SetRules1(Competition::FixturesMadeField::Set(league_->Rules1(), 1));
        Definition(1).SetMainCompetition(league_->GetRef());
        // The season starts before the first day list and today is set to 1 June, so every match
        // played on days_ lies between the two.
        Definition(1).SetSeasonStart(static_cast<std::int32_t>(PackedDate::Make(2006, 1, 1).ToMinutes()));
        Definition(1).SetLeague(true);
        Definition(1).SetActive(true);
        // The lists must exist before awards are recorded or read back, so each definition that
        // hands out awards in these tests gets them during its own setup.
        Definition(1).CreateAwardLists();
        // Counts one competition for definition 1. The season closes when as many have ended as
        // were counted, so a test that adds a play-off to be waited for must count once more.
        Definition(1).CountCompetition();
        // Gives each club a reference to itself, so that the clubs used by the tests can be told
        // apart in ranking rows and awards.
        for (std::uint16_t i = 1; i <= 60; ++i) ClubAt(i).m_ref = ClubRef(i);
        // The lists are entered under 2002 dates but are read in the running season: the first, 1
        // March 2002, falls on 24 February 2006, a Friday in both years. Choose today's date by
        // the 2006 day, not by the one written here.
        for (std::uint32_t d = 1; d <= 28; ++d) days_.push_back(Day(league_, PackedDate::Make(2002, 3, d)));
        SetToday(PackedDate::Make(2006, 6, 1));
    }

    // Dereferences the result of Find without a check, so it suits only ids the table already
    // holds. The test that may need a new definition calls Find itself and adds one on null.
    CompetitionDefinition& Definition(std::int32_t id) { return *world_.Definitions().Find(id); }
    CompetitionDefinitionTable& Table() { return world_.Definitions(); }

    // The default position 6 is a forward. Tests of the best eleven pass other codes, such as 5
    // for a goalkeeper.
    Player& AddPlayer(std::uint16_t index, std::uint16_t club, std::uint8_t position = 6) {
        Player& p = AddTestPlayer(world_, index, position, 60);
        p.SetClub(ClubRef(club));
        return p;
    }

    // A fixture on day list `day` (0..27), played with the given lines
    // (home side first) unless the attendance is 0.
    Fixture* Match(std::size_t day, std::uint16_t home, std::uint16_t away,
                   std::vector<LineSpec> homeLines = {}, std::vector<LineSpec> awayLines = {},
                   std::uint32_t attendance = 1000) {
        // The index is not checked; days_ has 28 entries, so 27 is the highest. The line lists are
        // taken by value and moved on.
        return MatchOn(days_[day], league_, home, away, std::move(homeLines), std::move(awayLines),
                       attendance);
    }
    Fixture* MatchOn(const DayEntry* entry, Competition* competition, std::uint16_t home, std::uint16_t away,
                     std::vector<LineSpec> homeLines, std::vector<LineSpec> awayLines,
                     std::uint32_t attendance = 1000) {
        // The fixture is created before the attendance is looked at, so an unplayed match still
        // occupies its day list. That is what lets a test put a gap between played days.
        Fixture* f = Fixtures().AddFixture(ObjectRef(), entry, competition, ClubRef(home), ClubRef(away), 0);
        EXPECT_NE(f, nullptr);
        // Returning early leaves the report untouched. A null fixture has already been reported as
        // a failure above, and callers that ignore the result can go on.
        if (!f || attendance == 0) return f;
        MatchReport& r = f->Report();
        const std::vector<LineSpec>* sides[2] = {&homeLines, &awayLines};
        // One counter runs through both sides and all events, so no two goals or cards of a match
        // share a minute. The home side's events therefore all come before the away side's.
        std::int32_t minute = 1;
        for (std::int32_t side = 0; side < 2; ++side) {
            std::int32_t goals = 0;
            for (std::size_t l = 0; l < sides[side]->size(); ++l) {
                const LineSpec& s = (*sides[side])[l];
                // The line number is the position in the list, so the order in which a test writes
                // its players is the order in which they stand in the report.
                r.SetLine(side, static_cast<std::int32_t>(l), s.player, s.minutes, 0);
                // Goals are entered one by one as events, then added up for the score below. Each
                // scorer keeps his own goals while the result follows from the same numbers.
                for (std::int32_t g = 0; g < s.goals; ++g) r.AddGoal(side, s.player, minute++, false);
                for (std::int32_t y = 0; y < s.yellows; ++y)
                    r.AddBooking(side, s.player, minute++, MatchReport::kCaution);
                if (s.red) r.AddBooking(side, s.player, minute++, MatchReport::kSendingOff);
                goals += s.goals;
            }
            // The score is stored apart from the goal events, so it has to be set from the same
            // sum. A side without lines gets 0, which makes the attendance tests goalless draws.
            r.SetScoreNibble(side, goals);
        }
        // The attendance doubles as the sign that the match was played: 0 means unplayed.
        r.SetAttendance(attendance);
        return f;
    }

    // The rows of a ranking with room for `room`.
    std::vector<ListRow> Rows(std::int32_t room,
                              std::int32_t (CompetitionDefinitionTable::*list)(const std::int32_t*,
                                                                               std::int32_t,
                                                                               DynArray<ListRow>*),
                              std::int32_t id = 1) {
        // The room given to the array is the upper limit for the ranking. The rows are copied into
        // a vector, so tests can compare them after the array is gone.
        DynArray<ListRow> out;
        out.ResizeRows(room);
        const std::int32_t ids[1] = {id};
        const std::int32_t n = (Table().*list)(ids, 1, &out);
        // The return value and the array's own count must agree, whichever ranking is called.
        // PeriodRows does not make this check.
        EXPECT_EQ(n, out.Count());
        return std::vector<ListRow>(out.begin(), out.end());
    }
    // Counterpart of Rows for the rankings that take a period as a fourth argument; the differing
    // signature is why the two cannot share one member pointer type.
    std::vector<ListRow> PeriodRows(std::int32_t room,
                                    std::int32_t (CompetitionDefinitionTable::*list)(
                                        const std::int32_t*, std::int32_t, DynArray<ListRow>*, std::int32_t),
                                    std::int32_t period, std::int32_t id = 1) {
        DynArray<ListRow> out;
        out.ResizeRows(room);
        const std::int32_t ids[1] = {id};
        (Table().*list)(ids, 1, &out, period);
        return std::vector<ListRow>(out.begin(), out.end());
    }

    Competition* league_ = nullptr;
    std::vector<const DayEntry*> days_;
};

// The two families of rankings treat a gap differently. Period rankings finish the day that holds
// an unplayed fixture and then stop, while season rankings pass over the fixture and read on to
// later days.
TEST_F(SeasonWorld, PeriodRankingsStopAfterTheFirstDayWithAnUnplayedFixture) {
    AddPlayer(100, 1);
    AddPlayer(200, 2);
    Match(0, 1, 2, {{100, 90, 1}}, {{200}});
    // Day 2: one played (counted) and one unplayed fixture.
    Match(1, 1, 2, {{100, 90, 2}}, {{200, 90, 0, 1}});
    // Attendance 0 leaves this fixture unplayed. It shares its day with a played match, which must
    // still count, so the stop comes after the day and not at the fixture.
    Match(1, 3, 4, {}, {}, 0);
    Match(2, 1, 2, {{100, 90, 4}}, {{200, 90, 0, 2}});
    const auto scorers = PeriodRows(5, &CompetitionDefinitionTable::ListTopScorers, kPeriodSeason);
    // Player 200 appeared in the same matches but scored no goal, so he gets no row at all instead
    // of a row with zero goals.
    ASSERT_EQ(scorers.size(), 1u);
    EXPECT_EQ(scorers[0].ref, ObjectRef(100, ObjectType::kPlayer));
    EXPECT_EQ(scorers[0].keys[0], 2u);  // matches in which he scored
    EXPECT_EQ(scorers[0].keys[1], 3u);  // goals: 1 + 2, day 3 not reached
    // The season rankings skip the unplayed fixture and go on: 3 yellows.
    const auto cards = Rows(5, &CompetitionDefinitionTable::ListPlayerDiscipline);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].ref, ObjectRef(200, ObjectType::kPlayer));
    // Both booked matches count, days 2 and 3, with 1 + 2 = 3 yellows. Had this ranking stopped at
    // the gap, it would show 1 match and 1 yellow.
    EXPECT_EQ(cards[0].keys[0], 2u);
    EXPECT_EQ(cards[0].keys[2], 3u);
    // Kind 14 collects nothing whatever was played.
    EXPECT_TRUE(Rows(5, &CompetitionDefinitionTable::ListRankingKind14).empty());
    // A definition without a running competition ranks nothing.
    EXPECT_TRUE(Rows(5, &CompetitionDefinitionTable::ListPlayerDiscipline, 2).empty());
    EXPECT_TRUE(PeriodRows(5, &CompetitionDefinitionTable::ListTopScorers, kPeriodSeason, 2).empty());
    // The list used while collecting belongs to a single call. It must be gone when the call
    // returns, also when the ranking came out empty.
    EXPECT_EQ(Table().WorkingRankingList(), nullptr);
}

// Each player of club 1's lines fails for one reason of his own: no monthly flag, generated, 0
// minutes, or a club outside the match. That leaves player 200 as the single valid row and shows
// which condition broke if another one appears.
TEST_F(SeasonWorld, RatingRankingsTakeOnlyEligiblePlayersOfTheTwoClubs) {
    Player& regular = AddPlayer(100, 1);
    Player& generated = AddPlayer(101, 1);
    generated.SetGenerated(1);
    AddPlayer(102, 1);                  // did not play (0 minutes)
    Player& moved = AddPlayer(103, 9);  // now at a club that did not play
    (void)moved;
    Player& monthly = AddPlayer(200, 2);
    monthly.SetPlayedTwoLastMonth(1);
    regular.SetPlayedTwoLastMonth(0);
    Match(0, 1, 2, {{100}, {101}, {102, 0}, {103}}, {{200}});
    // The week and season periods ask nothing of the player beyond his
    // line; the month period wants the monthly award flag.
    DynArray<ListRow> out;
    out.ResizeRows(10);
    const std::int32_t ids[1] = {1};
    // Over the season every line needs more than 15 league appearances:
    // nobody here has them.
    EXPECT_EQ(Table().ListPlayerRatings(ids, 1, &out, kPeriodSeason), 0);
    // The array is given its room afresh before each call, so the result of the previous ranking
    // cannot limit or fill the next one.
    out.ResizeRows(10);
    // Day list 0 falls on 24 February 2006.
    SetToday(PackedDate::Make(2006, 3, 3));
    EXPECT_EQ(Table().ListPlayerRatings(ids, 1, &out, kPeriodMonth), 1);
    EXPECT_EQ(out.At(0)->ref, ObjectRef(200, ObjectType::kPlayer));
    EXPECT_EQ(out.At(0)->keys[0], 1u);
    // Rating points are a whole mark x 100.
    EXPECT_EQ(out.At(0)->keys[1] % 100u, 0u);
    // With one match played, sum and average are the same figure, so the row's rating sum can be
    // checked as a single mark of at least 4.
    EXPECT_GE(out.At(0)->keys[1], 400u);
    // Young players: age 21 or less.
    out.ResizeRows(10);
    EXPECT_EQ(Table().ListYoungPlayerRatings(ids, 1, &out, 7), 0);
}

// Only home matches are counted for a club. Clubs 3 and 4 appear as visitors alone and so get no
// row, which leaves two rows out of four clubs.
TEST_F(SeasonWorld, AttendanceKeepsEachClubsHighestAndLowestHomeCrowd) {
    Match(0, 1, 2, {}, {}, 5000);
    Match(1, 2, 1, {}, {}, 3000);
    Match(2, 1, 3, {}, {}, 7000);
    Match(3, 1, 4, {}, {}, 6000);
    const auto rows = Rows(5, &CompetitionDefinitionTable::ListAttendances);
    ASSERT_EQ(rows.size(), 2u);
    // Club 1: three home matches, 18,000 in all, 7,000 at most, 5,000 at least.
    EXPECT_EQ(rows[0].ref, ClubRef(1));
    // The keys hold, in order, the matches, the total, the highest and the lowest crowd: 5,000 +
    // 7,000 + 6,000 = 18,000. The highest comes second and the lowest first, so both extremes have
    // to be tracked across matches.
    EXPECT_EQ(rows[0].keys[0], 3u);
    EXPECT_EQ(rows[0].keys[1], 18000u);
    EXPECT_EQ(rows[0].keys[2], 7000u);
    EXPECT_EQ(rows[0].keys[3], 5000u);
    EXPECT_EQ(rows[1].ref, ClubRef(2));
    EXPECT_EQ(rows[1].keys[3], 3000u);
}

// The picked players are put in the order of their places and the rest follow behind them. Order
// therefore shows both who was chosen and which place he took, and the replaced player turns up at
// the end.
TEST_F(SeasonWorld, BestElevenForwardsFollowTheWorkedExamples) {
    // Forwards (code 6) with integer averages 60, 70 and 65.
    AddPlayer(1, 1);
    AddPlayer(2, 1);
    AddPlayer(3, 1);
    const RankingNode a = Node(1, 1, 60), b = Node(2, 1, 70), c = Node(3, 1, 65);
    // The same three nodes are used in two collection orders. The same two players are picked both
    // times, but they swap places, because a newcomer replaces the first holder he is better than.
    RankingList abc;
    Fill(abc, {a, b, c});
    PickBestEleven(abc, kPeriodWeek);
    // a takes place 9, b place 10; c is better than a and replaces it.
    EXPECT_EQ(Order(abc), (std::vector<std::uint16_t>{3, 2, 1}));
    RankingList bac;
    Fill(bac, {b, a, c});
    PickBestEleven(bac, kPeriodWeek);
    // b takes place 9, a place 10; c is not better than b but replaces a.
    EXPECT_EQ(Order(bac), (std::vector<std::uint16_t>{2, 3, 1}));

    // A goalkeeper goes first whatever his collection place; a generated
    // player and, over the season, one without the season flag take none.
    AddPlayer(4, 1, 5).SetOverFourteenAppearances(1);
    AddPlayer(5, 1, 5).SetGenerated(1);
    RankingList mixed;
    Fill(mixed, {Node(5, 1, 90), b, Node(4, 1, 50)});
    PickBestEleven(mixed, kPeriodWeek);
    // Player 5 has the highest average, 90, but is generated, so he stays behind both picked
    // players. Player 2 lacks the season flag and is still picked, since a weekly eleven does not
    // ask for it.
    EXPECT_EQ(Order(mixed), (std::vector<std::uint16_t>{4, 2, 5}));
    RankingList season;
    Fill(season, {b, Node(4, 1, 50)});
    PickBestEleven(season, kPeriodSeason);
    // Here the missing season flag keeps player 2 out, so he follows the goalkeeper although his
    // average is 70 against 50.
    EXPECT_EQ(Order(season), (std::vector<std::uint16_t>{4, 2}));
}

// A club's row is built from its six latest matches, and older ones fall out. Null is the answer
// for bad input and also when a club that has played has fewer than six, while no matches at all
// give a valid empty table.
TEST_F(SeasonWorld, FormTableHoldsEachClubsSixLatestMatches) {
    const std::int32_t ids[1] = {1};
    // Before any match: an empty table, not null.
    CompetitionTable* empty = Table().BuildFormTable(ids, 1, 100);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->RowCount(), 0);
    // No ids and a null id list are both refused before any table is built, so callers must test
    // the result even when fixtures exist.
    EXPECT_EQ(Table().BuildFormTable(ids, 0, 100), nullptr);
    EXPECT_EQ(Table().BuildFormTable(nullptr, 1, 100), nullptr);
    AddPlayer(100, 1);
    AddPlayer(200, 2);
    AddPlayer(300, 3);
    // Clubs 1 and 2 meet seven times: club 1 loses the first (oldest) and
    // wins the other six.
    Match(0, 2, 1, {{200, 90, 1}});
    for (std::size_t d = 1; d <= 5; ++d) Match(d, 1, 2, {{100, 90, 1}});
    // After six matches, five of them wins: fewer than six for nobody.
    CompetitionTable* five = Table().BuildFormTable(ids, 1, 100);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetClubRow(ClubRef(1))->Won(), 5u);
    EXPECT_EQ(five->GetClubRow(ClubRef(1))->Lost(), 1u);
    // The seventh match pushes out the oldest one. Club 1 goes from 5 won and 1 lost to 6 and 0,
    // not to 6 and 1.
    Match(6, 1, 2, {{100, 90, 1}});
    CompetitionTable* form = Table().BuildFormTable(ids, 1, 100);
    ASSERT_NE(form, nullptr);
    // Places are counted from 1, so this is the leader of the form table.
    EXPECT_EQ(form->GetClubAt(1), ClubRef(1));
    EXPECT_EQ(form->GetClubRow(ClubRef(1))->Won(), 6u);
    EXPECT_EQ(form->GetClubRow(ClubRef(1))->Lost(), 0u);
    EXPECT_EQ(form->GetClubRow(ClubRef(2))->Lost(), 6u);
    // A third club with five matches makes the table null.
    for (std::size_t d = 7; d <= 11; ++d) Match(d, 3, 4, {{300, 90, 1}});
    EXPECT_EQ(Table().BuildFormTable(ids, 1, 100), nullptr);
}

// Strength rises with the club number, 41 to 60, while money falls from 29,000 to 10,000. The two
// rankings therefore run in opposite directions, and mixing up the criteria or the direction would
// show at once.
TEST_F(SeasonWorld, ClubRankingsByStrengthAndBalance) {
    for (std::uint16_t i = 1; i <= 20; ++i) {
        league_->Table().AddClub(ClubRef(i));
        ClubAt(i).m_strength_override = static_cast<std::uint8_t>(40 + i);
        ClubAt(i).m_money = 1000 * (30 - i);
    }
    ClubAt(7).m_strength_override = 59;  // level with club 19 (40 + 19), table order first
    DynArray<ListRow> out;
    // Three rows are asked for out of twenty clubs. Clubs 7 and 19 are level at 59, so the tie is
    // settled by their order in the table.
    ASSERT_EQ(Definition(1).RankClubsByStrength(&out, 3), 3);
    EXPECT_EQ(out.At(0)->ref, ClubRef(20));
    EXPECT_EQ(out.At(0)->keys[1], 60u);
    EXPECT_EQ(out.At(1)->ref, ClubRef(7));
    EXPECT_EQ(out.At(2)->ref, ClubRef(19));
    EXPECT_EQ(out.At(0)->keys[0], 0u);
    ASSERT_EQ(Definition(1).RankClubsByStrengthAscending(&out, 2), 2);
    EXPECT_EQ(out.At(0)->ref, ClubRef(1));
    ASSERT_EQ(Definition(1).RankClubsByBalance(&out, 1), 1);
    EXPECT_EQ(out.At(0)->ref, ClubRef(1));
    ASSERT_EQ(Definition(1).RankClubsByBalanceAscending(&out, 1), 1);
    EXPECT_EQ(out.At(0)->ref, ClubRef(20));
    // The key is unsigned in the row, so the balance is cast back to a signed number before it is
    // compared.
    EXPECT_EQ(static_cast<std::int32_t>(out.At(0)->keys[1]), 10000);

    // A pool and a competition without play_amount are left out; a club in
    // two competitions is ranked once.
    Competition* pool = AddCompetition(2, ObjectRef(1, ObjectType::kLeagueDefinition), 17);
    pool->Table().AddClub(ClubRef(30));
    ClubAt(30).m_strength_override = 99;
    Competition* idle = AddCompetition(3, ObjectRef(1, ObjectType::kLeagueDefinition), 2, 0);
    idle->Table().AddClub(ClubRef(31));
    ClubAt(31).m_strength_override = 98;
    // This competition does count, and it holds club 20 a second time. Without the check for
    // duplicates club 20 would take the second row and push club 7 down.
    Competition* playOff = AddCompetition(4, ObjectRef(1, ObjectType::kLeagueDefinition), 2);
    playOff->Table().AddClub(ClubRef(20));
    ASSERT_EQ(Definition(1).RankClubs(0, &out, 3), 3);
    EXPECT_EQ(out.At(0)->ref, ClubRef(20));
    EXPECT_EQ(out.At(1)->ref, ClubRef(7));

    // Room for 50 rows at most, whatever the caller asks.
    Competition* big = AddCompetition(5, ObjectRef(1, ObjectType::kLeagueDefinition), 2);
    // The table needs its 60 places before the clubs are added, so that more clubs are available
    // than the limit of 50 lets through.
    big->Table().Create("Comp Table", 60);
    for (std::uint16_t i = 1; i <= 60; ++i) big->Table().AddClub(ClubRef(i));
    EXPECT_EQ(Definition(1).RankClubs(2, &out, 80), 50);
    // The array is sized to the capped number as well, not to the 80 rows requested.
    EXPECT_EQ(out.Capacity(), 50);
    // A null array is answered with 0 rows instead of being written to.
    EXPECT_EQ(Definition(1).RankClubs(2, nullptr, 3), 0);
}

// The players' "best by statistic" list over league 1: the players of clubs
// in it with an average rating above 0 in its statistics bucket, best first,
// equal averages in table order; the list is emptied first and holds n.
TEST_F(SeasonWorld, TheBestByStatisticListRanksTheLeaguesPlayersByTheirAverage) {
    for (std::uint16_t club : {1, 2, 3}) ClubAt(club).m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    ClubAt(4).m_league = ObjectRef(2, ObjectType::kLeagueDefinition);
    struct Line {
        std::uint16_t player, club;
        std::int32_t bucket;
        std::uint32_t appearances, ratingSum;
    };
    // Averages: 100 -> 7.0, 101 -> 8.0, 102 -> 7.0, 103 -> 9.0 (its club is
    // in league 2), 104 -> 0 (no rating), 105 -> 9.0 in the cup bucket only.
    for (const Line& l : {Line{100, 1, 1, 4, 28}, Line{101, 2, 1, 3, 24}, Line{102, 3, 1, 2, 14},
                          Line{103, 4, 1, 1, 9}, Line{104, 1, 1, 3, 0}, Line{105, 1, 2, 1, 9}}) {
        Player& p = AddPlayer(l.player, l.club);
        std::uint32_t& word = p.Stats().Bucket(l.bucket).words[0];
        // Appearances and rating sum share one word of the bucket. Each Set returns a new word
        // with one field changed, so the calls are nested to put both in; the average is the
        // quotient, such as 28 / 4 = 7 for player 100.
        word = StatsBucket::Appearances::Set(StatsBucket::RatingSum::Set(0u, l.ratingSum), l.appearances);
    }
    RefList list;
    ASSERT_EQ(list.Resize(8), 1);
    // A leftover entry that belongs to no ranked player. It must vanish in the next call, which
    // empties the list before filling it.
    list.Add(ObjectRef(7, ObjectType::kPlayer));
    // Five are asked for and three qualify: 103 plays in another league, 104 has an average of 0,
    // and 105 has his rating in a bucket this league does not read.
    EXPECT_EQ(ListTopByStatistic(world_.Players(), list, ObjectRef(1, ObjectType::kLeagueDefinition), 5), 3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(*list.At(0), ObjectRef(101, ObjectType::kPlayer));
    EXPECT_EQ(*list.At(1), ObjectRef(100, ObjectType::kPlayer));
    EXPECT_EQ(*list.At(2), ObjectRef(102, ObjectType::kPlayer));
    // The limit cuts after sorting. Players 100 and 102 are level at 7.0, and the one earlier in
    // the player table keeps the last place.
    EXPECT_EQ(ListTopByStatistic(world_.Players(), list, ObjectRef(1, ObjectType::kLeagueDefinition), 2), 2);
    EXPECT_EQ(*list.At(1), ObjectRef(100, ObjectType::kPlayer));
    // A result of 1 puts the first player behind the second, here 7.0 against 8.0. Equal averages
    // give 0, which leaves the table order to decide.
    EXPECT_EQ(
        ComparePlayerRefsByStatistic(ObjectRef(100, ObjectType::kPlayer), ObjectRef(101, ObjectType::kPlayer),
                                     ObjectRef(1, ObjectType::kLeagueDefinition)),
        1);
    EXPECT_EQ(
        ComparePlayerRefsByStatistic(ObjectRef(100, ObjectType::kPlayer), ObjectRef(102, ObjectType::kPlayer),
                                     ObjectRef(1, ObjectType::kLeagueDefinition)),
        0);
    // League 2 holds club 4 alone.
    EXPECT_EQ(ListTopByStatistic(world_.Players(), list, ObjectRef(2, ObjectType::kLeagueDefinition), 5), 1);
    EXPECT_EQ(*list.At(0), ObjectRef(103, ObjectType::kPlayer));
}

// ---------------------------------------------------------------------------
// Season events.

class SeasonEvents : public SeasonWorld {
protected:
    void SetUp() override {
        SeasonWorld::SetUp();
        // The hook is a lambda without captures, so it reads the user's club from a static member.
        // It looks the value up at each call, which lets a test change the club later.
        SetFixtureHooks(FixtureHooks{.currentUserClub = [] { return g_userClub; }});
        // The static outlives a single test, so it is cleared here; otherwise the club from the
        // test before would still be the user's.
        g_userClub = ObjectRef();
        // The users table holds one user, made the current one by the tests
        // that need him; his honours are the trophies recorded.
        ASSERT_EQ(world_.Users().Create(UserTable::kLoadedCapacity), 0);
        ASSERT_EQ(world_.Users().CreateUser(1), 1);
        user_ = world_.Users().GetItem(1);
        user_->SetRef(ObjectRef(1, UserManager::kRefType));
    }

    // Makes the user current, managing `club`.
    void UserManages(std::uint16_t club) {
        // The qualified call selects Person's own SetClub. The user's club is needed in two
        // places, the person and the hook's static, and both must name the same club.
        user_->Person::SetClub(ClubRef(club));
        world_.Users().SetCurrentUser(user_);
        g_userClub = ClubRef(club);
    }

    // The definition ids of the user's honours, oldest first.
    std::vector<std::int32_t> Trophies() const {
        // The buffer has room for the largest number of honours the manager can hold, so the
        // listing cannot be cut short.
        std::array<Honour, UserManager::kHonours> honours{};
        const std::int32_t n = user_->ListHonours(UserManager::kHonours, honours.data(), nullptr);
        std::vector<std::int32_t> ids;
        // The honours arrive newest first; reading them from the back gives the order in which
        // they were won, so back() is the latest.
        for (std::int32_t i = n - 1; i >= 0; --i)
            ids.push_back(honours[static_cast<std::size_t>(i)].definition);
        return ids;
    }

    // A 20-club table with the given points in slot order.
    void Standings(std::initializer_list<std::uint32_t> points) {
        std::uint16_t club = 1;
        for (std::uint32_t p : points) league_->Table().AddClub(ClubRef(club++))->SetPoints(p);
        while (club <= 20) league_->Table().AddClub(ClubRef(club++));
    }

    static inline ObjectRef g_userClub;
    UserManager* user_ = nullptr;
};

// The title is settled when the lead exceeds three points for each match day left. Equality is not
// enough, since the second could still draw level.
TEST_F(SeasonEvents, ATitleIsDecidedByALeadLargerThanThePointsLeft) {
    SetToday(PackedDate::Make(2006, 11, 1));
    // Two match days left after today.
    Day(league_, PackedDate::Make(2002, 12, 4));
    Day(league_, PackedDate::Make(2002, 12, 11));
    ASSERT_EQ(league_->CountRemainingMatchDays(), 2);
    MessagePostRecorder posts;
    Standings({66, 60});
    Definition(1).CheckTitleDecided();  // 6 is not more than 2 x 3
    EXPECT_FALSE(Definition(1).IsTitleDecided());
    EXPECT_EQ(posts.Count(80), 0);
    // Rows are counted from 1, so this is the leader. His lead becomes 67 - 60 = 7, one more than
    // the 6 points still to be won.
    league_->Table().RowAt(1)->SetPoints(67);
    Definition(1).CheckTitleDecided();
    EXPECT_TRUE(Definition(1).IsTitleDecided());
    ASSERT_EQ(posts.Count(80), 1);
    const RecordedPost& post = *posts.Last(80);
    EXPECT_EQ(post.subject, ObjectRef(0, ObjectType::kGeneralNews));
    ASSERT_EQ(post.args.size(), 6u);
    EXPECT_EQ(post.args[0].AsRef(), ClubRef(1));
    EXPECT_EQ(post.args[1].AsRef(), ClubRef(2));
    // The message carries the two clubs, then the match days left and the lead, then the
    // definition. The last argument stays null here because two days remain; it is filled only in
    // the one-day case tested below.
    EXPECT_EQ(post.args[2].AsInt(), 2);
    EXPECT_EQ(post.args[3].AsInt(), 7);
    EXPECT_EQ(post.args[4].AsRef(), ObjectRef(1, ObjectType::kLeagueDefinition));
    EXPECT_TRUE(post.args[5].AsRef().IsNull());
    // Once decided, never again this season.
    Definition(1).CheckTitleDecided();
    EXPECT_EQ(posts.Count(80), 1);
}

// One day is worth 3 points and the lead is 4, so the title is decided. The leader's fixture on
// that last day supplies the opponent, which is why it has to exist before the check.
TEST_F(SeasonEvents, WithOneMatchDayLeftTheNewsNamesTheLeadersNextOpponent) {
    SetToday(PackedDate::Make(2006, 11, 1));
    const DayEntry* last = Day(league_, PackedDate::Make(2002, 12, 11));
    ASSERT_NE(Fixtures().AddFixture(ObjectRef(), last, league_, ClubRef(1), ClubRef(9), 0), nullptr);
    MessagePostRecorder posts;
    Standings({64, 60});
    Definition(1).CheckTitleDecided();
    ASSERT_EQ(posts.Count(80), 1);
    EXPECT_EQ(posts.Last(80)->args[2].AsInt(), 1);
    EXPECT_EQ(posts.Last(80)->args[5].AsRef(), ClubRef(9));
}

// A lead needs a second club. With one row there is nothing to subtract, and 90 points must not be
// taken as a lead over nobody.
TEST_F(SeasonEvents, ATableWithOneRowDecidesNothing) {
    MessagePostRecorder posts;
    league_->Table().AddClub(ClubRef(1))->SetPoints(90);
    Definition(1).CheckTitleDecided();
    EXPECT_FALSE(Definition(1).IsTitleDecided());
    EXPECT_EQ(posts.Count(80), 0);
}

TEST_F(SeasonEvents, MonthlyAwardsGoToLeagueTypeDefinitionsOnly) {
    Player& p = AddPlayer(100, 1);
    // Player 200 is left without this flag, so the award goes to player 100 whatever marks the two
    // get.
    p.SetPlayedTwoLastMonth(1);
    AddPlayer(200, 2);
    Match(0, 1, 2, {{100, 90, 2}}, {{200}});
    SetToday(PackedDate::Make(2006, 3, 1));
    MessagePostRecorder posts;
    EXPECT_EQ(Definition(1).MonthlyAwards(), 1);
    ASSERT_EQ(posts.Count(101), 1);
    EXPECT_EQ(posts.Last(101)->args[0].AsRef(), ObjectRef(100, ObjectType::kPlayer));
    // The award is kept under kind 4, period 1, and index 0 is read as its newest entry. It stores
    // the player's club beside him, so the entry names both.
    const AwardEntry* award = Definition(1).GetAwardEntry(4, 1, 0);
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->person, ObjectRef(100, ObjectType::kPlayer));
    EXPECT_EQ(award->club, ClubRef(1));
    EXPECT_GE(award->value, 400);
    // The cup-type definition 40 never gives one.
    posts.Clear();
    // Definition 40 also returns 1, so the return value does not tell whether an award was given.
    // The posts do.
    EXPECT_EQ(Definition(40).MonthlyAwards(), 1);
    EXPECT_TRUE(posts.Posts().empty());
}

// Club 1 leads the final table, so the user's title brings messages and an honour. The season's
// awards are worked out from the matches in the same call.
TEST_F(SeasonEvents, ALeagueTheUserWinsBrings8782184641AndTheSeasonAwards) {
    UserManages(1);
    ASSERT_EQ(ClubAt(1).CreateRoster(), 0);
    ClubAt(1).m_ref = ClubRef(1);
    Player& scorer = AddPlayer(100, 1);
    // Player 100 is put on the roster of the user's club, so that the club has a member when the
    // messages about its title are made.
    ClubAt(1).GetRoster()->AddMember(scorer.GetRef());
    AddPlayer(200, 2);
    Match(0, 1, 2, {{100, 90, 3}}, {{200}});
    Match(1, 2, 1, {{200, 90, 1}}, {{100, 90, 2}});
    Standings({70, 60});
    MessagePostRecorder posts;
    Definition(1).SeasonEndAwards(league_);
    EXPECT_EQ(posts.Count(878), 1);
    EXPECT_EQ(posts.Last(878)->subject, ObjectRef(1, ObjectType::kChairman));
    ASSERT_EQ(posts.Count(2184), 1);
    EXPECT_EQ(posts.Last(2184)->args[0].AsRef(), ObjectRef(1, ObjectType::kLeagueDefinition));
    EXPECT_EQ(posts.Count(641), 1);
    EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{1}));
    // The top scorer: 5 goals in 2 matches; the value recorded is 5 / 2.
    ASSERT_EQ(posts.Count(252), 1);
    EXPECT_EQ(posts.Last(252)->args[0].AsRef(), ObjectRef(100, ObjectType::kPlayer));
    EXPECT_EQ(posts.Last(252)->args[1].AsInt(), 5);
    const AwardEntry* top = Definition(1).GetAwardEntry(8, 2, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->person, ObjectRef(100, ObjectType::kPlayer));
    // The recorded value is the whole-number quotient, 5 / 2 = 2, while the message carries the
    // full 5 goals.
    EXPECT_EQ(top->value, 2);
    EXPECT_EQ(posts.Count(77), 0);
}

TEST_F(SeasonEvents, TheUserWinningTheFinalOf31Gets6838932193AndNoLeagueAwards) {
    UserManages(11);
    CompetitionDefinition& european = Definition(31);
    european.SetActive(true);
    european.CreateAwardLists();
    // The fourth argument is the amount of play and 16 is the type all the finals in these tests
    // are given. The winner is read from the table, so club 11 must be added before club 12.
    Competition* final = AddCompetition(6, ObjectRef(31, ObjectType::kCupDefinition), 16, 1);
    final->Table().AddClub(ClubRef(11));
    final->Table().AddClub(ClubRef(12));
    MessagePostRecorder posts;
    european.SeasonEndAwards(final);
    std::vector<std::int32_t> ids;
    for (const RecordedPost& p : posts.Posts()) ids.push_back(p.id);
    // The whole sequence is compared, not just the counts, so both an extra message and a changed
    // order fail.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{77, 683, 893, 2193}));
    EXPECT_EQ(posts.Last(77)->args[0].AsRef(), ClubRef(11));
    EXPECT_EQ(posts.Last(77)->args[2].AsRef(), ClubRef(12));
    EXPECT_EQ(posts.Last(683)->subject, ObjectRef(11, ObjectType::kChairman));
    EXPECT_EQ(Trophies(), (std::vector<std::int32_t>{31}));
    // Without a user manager nobody is congratulated.
    world_.Users().SetCurrentUser(nullptr);
    posts.Clear();
    european.SeasonEndAwards(final);
    EXPECT_EQ(posts.Posts().size(), 1u);
    // An inactive definition gives nothing.
    european.SetActive(false);
    posts.Clear();
    european.SeasonEndAwards(final);
    EXPECT_TRUE(posts.Posts().empty());
}

TEST_F(SeasonEvents, EveryFinalTheUserWinsHasItsOwnMessages) {
    struct Case {
        std::uint16_t id;
        std::vector<std::int32_t> posts;
    };
    // 32: both cup messages and a player's thanks; 29 and 30: their own
    // message and 2187; any other cup: 2187, then the season's 641.
    const Case cases[] = {
        {32, {77, 677, 896, 2190}},
        {29, {77, 881, 2187}},
        {30, {77, 884, 2187}},
        {33, {77, 2187, 641}},
    };
    UserManages(11);
    // Every final gets a competition slot of its own, above the numbers the other tests use, so
    // that one case does not overwrite the previous one.
    std::int32_t slot = 8;
    for (const Case& c : cases) {
        // Not all of these cups need be in the table already, so one that is not found is added.
        CompetitionDefinition* d = Table().Find(c.id);
        if (!d) d = Table().AddDefinition(ObjectRef(c.id, ObjectType::kCupDefinition));
        ASSERT_NE(d, nullptr);
        d->SetActive(true);
        d->CreateAwardLists();
        Competition* final = AddCompetition(slot++, ObjectRef(c.id, ObjectType::kCupDefinition), 16, 1);
        final->Table().AddClub(ClubRef(11));
        final->Table().AddClub(ClubRef(12));
        // The user's honours pile up over the loop. Comparing with the count before shows that
        // each final adds exactly one, while the recorder is new for every case.
        const std::size_t before = Trophies().size();
        MessagePostRecorder posts;
        d->SeasonEndAwards(final);
        std::vector<std::int32_t> ids;
        for (const RecordedPost& p : posts.Posts()) ids.push_back(p.id);
        EXPECT_EQ(ids, c.posts) << "definition " << c.id;
        const std::vector<std::int32_t> trophies = Trophies();
        ASSERT_EQ(trophies.size(), before + 1) << "definition " << c.id;
        EXPECT_EQ(trophies.back(), c.id) << "definition " << c.id;
        if (c.id == 29 || c.id == 30) {
            EXPECT_EQ(posts.Last(2187)->args[0].AsRef(), ObjectRef(c.id, ObjectType::kCupDefinition));
        }
    }
}

TEST_F(SeasonEvents, TheDailyTickGivesTheMonthlyAwardsOnAMonthsFirstDay) {
    Player& p = AddPlayer(100, 1);
    p.SetPlayedTwoLastMonth(1);
    AddPlayer(200, 2);
    Match(0, 1, 2, {{100, 90, 2}}, {{200}});
    SetToday(PackedDate::Make(2006, 3, 1));
    MessagePostRecorder posts;
    // The date is 1 March for both ticks. What decides is the clock's new-month flag, so it is
    // cleared first to show that the date alone gives no award.
    world_.Clock().ClearFlags(GameClock::kNewMonth);
    Definition(1).DailyTick();
    EXPECT_EQ(posts.Count(101), 0);
    world_.Clock().SetFlags(GameClock::kNewMonth);
    Definition(1).DailyTick();
    EXPECT_EQ(posts.Count(101), 1);
}

TEST_F(SeasonEvents, TheBestElevenNamesTwoTeamMatesEvenWhenTheUserIsElsewhere) {
    // The user's club plays in another league: no 1177, but 1183 still.
    g_userClub = ClubRef(40);
    ClubAt(40).m_league = ObjectRef(2, ObjectType::kLeagueDefinition);
    Player& a = AddPlayer(100, 1, 5);
    Player& b = AddPlayer(101, 1, 6);
    Player& c = AddPlayer(200, 2, 15);
    for (Player* p : {&a, &b, &c}) {
        p->SetOverFourteenAppearances(1);
        // More than 15 league appearances: regulars of the season.
        p->Stats().Bucket(1).words[0] = StatsBucket::Appearances::Set(0u, 16u);
    }
    // Club 1 supplies two of the three players, so there is one pair of team-mates in the eleven,
    // 100 and 101. Player 200 stands alone for his club.
    Match(0, 1, 2, {{100}, {101, 90, 1}}, {{200}});
    Standings({50, 40});
    MessagePostRecorder posts;
    Definition(1).SeasonEndAwards(league_);
    EXPECT_EQ(posts.Count(1177), 0);
    EXPECT_EQ(posts.Count(1180), 0);
    ASSERT_EQ(posts.Count(1183), 1);
    // The last member with a team-mate in the eleven.
    EXPECT_EQ(posts.Last(1183)->args[0].AsRef(), ObjectRef(101, ObjectType::kPlayer));
    // With the user's club in this league and none of his players picked: 1177.
    ClubAt(40).m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    posts.Clear();
    Definition(1).SeasonEndAwards(league_);
    EXPECT_EQ(posts.Count(1177), 1);
    EXPECT_EQ(posts.Last(1177)->args[0].AsRef(), ObjectRef(1, ObjectType::kLeagueDefinition));
    // One player of a human-managed club: 1180 about him.
    ClubAt(2).m_second_kit_word = Club::HumanManaged::Set(ClubAt(2).m_second_kit_word, 1);
    posts.Clear();
    Definition(1).SeasonEndAwards(league_);
    // Club 40 still has nobody in the eleven, yet 1177 is no longer sent: the message about the
    // player of the human-managed club takes its place.
    EXPECT_EQ(posts.Count(1177), 0);
    ASSERT_EQ(posts.Count(1180), 1);
    EXPECT_EQ(posts.Last(1180)->args[0].AsRef(), ObjectRef(200, ObjectType::kPlayer));
}

TEST_F(SeasonEvents, TheEuropeanBestElevenNamesTheLastHumanMemberWhenSeveralPlayForHumans) {
    CompetitionDefinition& european = Definition(31);
    european.SetActive(true);
    european.CreateAwardLists();
    // SetUp prepares definition 1 alone, so this one needs its own season start as well as the
    // active mark and the award lists.
    european.SetSeasonStart(static_cast<std::int32_t>(PackedDate::Make(2006, 1, 1).ToMinutes()));
    Competition* final = AddCompetition(6, ObjectRef(31, ObjectType::kCupDefinition), 16, 1);
    final->SetRules1(Competition::FixturesMadeField::Set(final->Rules1(), 1));
    final->Table().AddClub(ClubRef(1));
    final->Table().AddClub(ClubRef(2));
    // Both clubs are human-managed, so all three players count as human members and the case of
    // several is reached instead of the single one.
    for (std::uint16_t club : {1, 2})
        ClubAt(club).m_second_kit_word = Club::HumanManaged::Set(ClubAt(club).m_second_kit_word, 1);
    struct Member {
        std::uint16_t player, club;
        std::uint8_t position;
    };
    for (const Member m : {Member{100, 1, 5}, Member{101, 1, 6}, Member{200, 2, 15}}) {
        Player& p = AddPlayer(m.player, m.club, m.position);
        p.SetOverFourteenAppearances(1);
        // More than 6 appearances in the first European competition's bucket.
        p.Stats().Bucket(4).words[0] = StatsBucket::Appearances::Set(0u, 7u);
    }
    MatchOn(Day(final, PackedDate::Make(2002, 3, 6)), final, 1, 2, {{100}, {101}}, {{200}});
    MessagePostRecorder posts;
    european.SeasonEndAwards(final);
    // Three members at human clubs: the pair's player becomes the last of
    // them, and the European variant is posted.
    EXPECT_EQ(posts.Count(1183), 0);
    ASSERT_EQ(posts.Count(2209), 1);
    EXPECT_EQ(posts.Last(2209)->args[0].AsRef(), ObjectRef(200, ObjectType::kPlayer));
    EXPECT_EQ(posts.Count(2207), 0);
    EXPECT_EQ(posts.Count(107), 0);
}

TEST_F(SeasonEvents, DisciplineNewsCarryTheFiguresByValue) {
    ClubAt(2).m_second_kit_word = Club::HumanManaged::Set(ClubAt(2).m_second_kit_word, 1);
    AddPlayer(100, 1);
    AddPlayer(200, 2);
    // Player 200 gets a yellow and a red card while player 100 stays without any, so the
    // discipline ranking has a single row and both messages concern club 2.
    Match(0, 1, 2, {{100}}, {{200, 90, 0, 1, true}});
    MessagePostRecorder posts;
    Definition(1).DisciplineMessages();
    // The ranking is gone; the posts hold what they need.
    EXPECT_EQ(Table().WorkingRankingList(), nullptr);
    ASSERT_EQ(posts.Count(758), 1);
    EXPECT_EQ(posts.Last(758)->subject, ObjectRef(2, ObjectType::kChairman));
    EXPECT_EQ(posts.Last(758)->args[0].AsRef(), ObjectRef(200, ObjectType::kPlayer));
    ASSERT_EQ(posts.Count(761), 1);
    EXPECT_EQ(posts.Last(761)->subject, ObjectRef(2, ObjectType::kChairman));
    EXPECT_EQ(posts.Last(761)->args[0].AsRef(), ObjectRef(1, ObjectType::kLeagueDefinition));
}

TEST_F(SeasonEvents, ALeagueWithAPlayOffClosesItsSeasonWhenTheSecondEnds) {
    // SetUp has counted the league, so this second count brings the number to two. Without it the
    // end of the league would already close the season.
    Definition(1).CountCompetition();  // league and play-off
    Competition* playOff = AddCompetition(2, ObjectRef(1, ObjectType::kLeagueDefinition), 2);
    ASSERT_EQ(ClubAt(3).CreateRoster(), 0);
    ClubAt(3).m_ref = ClubRef(3);
    Player& p = AddPlayer(300, 3);
    ClubAt(3).GetRoster()->AddMember(p.GetRef());
    // A value other than 0, so that the players' step at the season's close can be seen to have
    // run, and not to have run after the first end.
    p.SetRecentMatchCount(4);
    Standings({50, 40, 30});
    playOff->Table().AddClub(ClubRef(3));
    Definition(1).SetSeasonRunning(true);
    MessagePostRecorder posts;
    // The first end is only noted: one of two has finished. The table keeps its 20 rows and the
    // season goes on, since the play-off is still open.
    EXPECT_EQ(Definition(1).OnCompetitionEnded(league_), 1);
    EXPECT_EQ(Definition(1).EndedCount(), 1);
    EXPECT_TRUE(Definition(1).IsSeasonRunning());
    EXPECT_EQ(league_->Table().RowCount(), 20);
    EXPECT_EQ(p.GetRecentMatchCount(), 4u);
    // The second end reaches the counted number. Closing resets the count of ended competitions
    // and the stage, and empties the tables of both competitions, not just of the one that ended
    // last.
    EXPECT_EQ(Definition(1).OnCompetitionEnded(playOff), 1);
    EXPECT_FALSE(Definition(1).IsSeasonRunning());
    EXPECT_TRUE(Definition(1).IsSeasonEnded());
    EXPECT_EQ(Definition(1).EndedCount(), 0);
    EXPECT_EQ(Definition(1).Stage(), 0);
    EXPECT_EQ(league_->Table().RowCount(), 0);
    EXPECT_EQ(playOff->Table().RowCount(), 0);
    // The players' end-of-season step ran.
    EXPECT_EQ(p.GetRecentMatchCount(), 0u);
    // The season-ended flag lasts the day.
    Definition(1).DailyTick();
    EXPECT_FALSE(Definition(1).IsSeasonEnded());
}

// Only the entries that point to the closing cup may be cleared. The club's entry for cup 31 sits
// in another slot and must survive.
TEST_F(SeasonEvents, ACupsSeasonCloseClearsTheClubsCupEntries) {
    CompetitionDefinition& cup = Definition(40);
    // One competition is counted, so the end of the final is enough to close the cup's season.
    cup.CountCompetition();
    Competition* final = AddCompetition(7, ObjectRef(40, ObjectType::kCupDefinition), 16, 1);
    final->Table().AddClub(ClubRef(5));
    ClubAt(5).m_cup_entries[0] = CupEntry{40, 16};
    ClubAt(5).m_cup_entries[2] = CupEntry{31, 5};
    EXPECT_EQ(cup.OnCompetitionEnded(final), 1);
    EXPECT_EQ(ClubAt(5).m_cup_entries[0].index, 0);
    EXPECT_EQ(ClubAt(5).m_cup_entries[2].index, 31);
}

// Two awards of different kind and period are written, so a record that mixed up its lists or kept
// just one of them would not match after loading.
TEST_F(SeasonEvents, AwardListsSurviveTheSaveRecord) {
    SetToday(PackedDate::Make(2006, 9, 1));
    AddPlayer(100, 1);
    Definition(1).RecordAward(8, 2, ObjectRef(100, ObjectType::kPlayer), 2);
    Definition(1).RecordAward(4, 1, ObjectRef(100, ObjectType::kPlayer), 712);
    // The buffer is made to the fixed record size before saving, because SaveRecord is handed the
    // vector to fill.
    std::vector<std::uint8_t> record(CompetitionDefinition::kSaveRecordSize);
    Definition(1).SaveRecord(record);
    CompetitionDefinition copy;
    copy.LoadRecord(record);
    for (const auto& [kind, period] : {std::pair{8, 2}, std::pair{4, 1}}) {
        // Both sides are read through the same accessor, and the club is compared too, although
        // RecordAward was given only the player.
        const AwardEntry* saved = Definition(1).GetAwardEntry(kind, period, 0);
        const AwardEntry* loaded = copy.GetAwardEntry(kind, period, 0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->person, saved->person);
        EXPECT_EQ(loaded->club, saved->club);
        EXPECT_EQ(loaded->value, saved->value);
    }
    // Equal checksums extend the comparison beyond the two entries to whatever else the checksum
    // covers.
    EXPECT_EQ(copy.Checksum(), Definition(1).Checksum());
}

}  // namespace
}  // namespace varnok::test
