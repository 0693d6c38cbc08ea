// The draw, the season's start and end, and what the competition kinds
// add: entrants by table positions, entry money, club entries, promotion
// and relegation, the copy to last year's table, prize money, names and
// title-race messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "inbox/message_post_recorder.h"
#include "tests/competitions/fixture_world.h"

namespace varnok::test {
namespace {

NodeEntry Input(std::uint16_t source, std::uint32_t first, std::uint32_t last, std::uint32_t question = 0,
                std::uint32_t command = 0) {
    NodeEntry e;
    e.nodeId = source;
    e.typeChar = ObjectType::kCompetitionNode;
    e.routing = NodeEntry::QuestionField::Set(0, question) | NodeEntry::FirstPositionField::Set(0, first) |
                NodeEntry::LastPositionField::Set(0, last) | NodeEntry::CommandField::Set(0, command);
    return e;
}

class DrawSeasonTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        ASSERT_EQ(world_.Definitions().LoadDefinitionsFromBytes(BuildDefinitionFile({
                      {.id = 1, .firstLink = 1, .secondLink = 5, .level = 1, .promotion = 3, .relegation = 3},
                      {.id = 5, .firstLink = 1, .secondLink = 0, .level = 2, .promotion = 1},
                      {.id = 40, .cup = true},
                      {.id = 31, .cup = true},
                      {.id = 32, .cup = true},
                  })),
                  0);
        for (std::int32_t id : {1, 5, 40, 31, 32}) world_.Definitions().Find(id)->SetActive(true);
        ASSERT_EQ(world_.Competitions().Questions().Create(QuestionTable::kEntries), 1);
    }

    // A source of `clubs` clubs first..first+clubs-1 in both tables.
    Competition* Source(std::int32_t slot, ObjectRef definition, std::uint32_t roundType, std::uint16_t first,
                        std::int32_t clubs) {
        Competition* s = AddCompetition(slot, definition, roundType, 2);
        s->LastYearTable().Create("LY Comp Table", clubs);
        for (std::int32_t i = 0; i < clubs; ++i) {
            s->Table().AddClub(ClubRef(static_cast<std::uint16_t>(first + i)));
            s->LastYearTable().AddClub(ClubRef(static_cast<std::uint16_t>(first + 20 + i)));
        }
        return s;
    }
    template <typename Kind = CupCompetition>
    Competition* Target(std::int32_t slot, ObjectRef definition, std::uint32_t roundType,
                        std::uint32_t teamAmount, std::vector<NodeEntry> inputs, std::uint32_t plays = 1) {
        Competition* c = AddCompetition<Kind>(slot, definition, roundType, plays);
        c->SetRules1(Competition::TeamAmountField::Set(c->Rules1(), teamAmount));
        c->Table().Clear();
        c->SetEntries(std::move(inputs));
        return c;
    }
    static std::vector<std::uint32_t> Clubs(const CompetitionTable& table) {
        std::vector<std::uint32_t> out;
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            if (const CompetitionTableRow* row = table.RowAt(i)) out.push_back(row->ClubId());
        }
        return out;
    }
    DayEntry day_;
};

TEST_F(DrawSeasonTest, ACupTakesTheLeaguesCurrentTableAndALaterRoundLastYears) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 6);
    Competition* cupRound = Source(2, ObjectRef(40, ObjectType::kCupDefinition), 14, 101, 4);
    Competition* cup =
        Target(3, ObjectRef(40, ObjectType::kCupDefinition), 15, 4, {Input(1, 1, 2), Input(2, 1, 2)});
    ASSERT_EQ(cup->Draw(day_), 1);
    // From the league its this-year clubs 1 and 2; from the cup round the
    // last-year clubs 121 and 122.
    std::vector<std::uint32_t> clubs = Clubs(cup->Table());
    std::sort(clubs.begin(), clubs.end());
    EXPECT_EQ(clubs, (std::vector<std::uint32_t>{1, 2, 121, 122}));
    EXPECT_EQ(cupRound->Table().RowCount(), 4);
    // Each cup club learns its round and pays in 100,000.
    EXPECT_EQ(ClubAt(1).m_cup_entries[0].index, 40);
    EXPECT_EQ(ClubAt(1).m_cup_entries[0].roundType, 15);
    EXPECT_EQ(ClubAt(1).m_money, 100000);
    EXPECT_EQ(ClubAt(3).m_money, 0);
    EXPECT_TRUE(cup->FixturesMade() || world_.Competitions().Calendar().CountDays(*cup, nullptr, 2, 0) == 0);
}

TEST_F(DrawSeasonTest, SecondPassEntriesOnlyFillTheRoomLeftAndNeverTwice) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 6);
    // The first pass takes last year's 21..23; the second pass would add
    // 21 again and then 24, 25, 26 but only has room for two.
    Competition* league = Target<LeagueCompetition>(2, ObjectRef(5, ObjectType::kLeagueDefinition), 1, 5,
                                                    {Input(1, 1, 3), Input(1, 1, 6, 0, 2)});
    ASSERT_EQ(league->Draw(day_), 1);
    EXPECT_EQ(Clubs(league->Table()), (std::vector<std::uint32_t>{21, 22, 23, 24, 25}));
    // Drawn into a league: the club's league and level follow it; no money.
    EXPECT_EQ(ClubAt(24).m_league, ObjectRef(5, ObjectType::kLeagueDefinition));
    EXPECT_EQ(ClubAt(24).LevelValue(), 2u);
    EXPECT_EQ(ClubAt(24).m_money, 0);
}

TEST_F(DrawSeasonTest, AClubAlreadyDrawnInTheFirstPassIsSkipped) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 6);
    Competition* league = Target<LeagueCompetition>(2, ObjectRef(5, ObjectType::kLeagueDefinition), 1, 6,
                                                    {Input(1, 1, 3), Input(1, 2, 4)});
    ASSERT_EQ(league->Draw(day_), 1);
    EXPECT_EQ(Clubs(league->Table()), (std::vector<std::uint32_t>{21, 22, 23, 24}));
}

TEST_F(DrawSeasonTest, QuestionsSkipClubsAndAnUnknownQuestionStopsTheDraw) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 6);
    Competition* europe = Source(3, ObjectRef(31, ObjectType::kCupDefinition), 1, 200, 1);
    europe->Table().AddClub(ClubRef(2));
    // Question 2: not already in a European competition (the league's
    // current clubs 1..3).
    Competition* cup = Target(2, ObjectRef(40, ObjectType::kCupDefinition), 14, 4, {Input(1, 1, 3, 2)});
    ASSERT_EQ(cup->Draw(day_), 1);
    std::vector<std::uint32_t> drawn = Clubs(cup->Table());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::uint32_t>{1, 3}));
    // Question 25 names an empty entry: the draw fails with what it had.
    Competition* other = Target(4, ObjectRef(40, ObjectType::kCupDefinition), 14, 4, {Input(1, 1, 3, 25)});
    EXPECT_EQ(other->Draw(day_), 0);
    EXPECT_EQ(other->Table().RowCount(), 0);
}

TEST_F(DrawSeasonTest, AMissingRowStopsTheDrawForAnActiveSourceOnly) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 2);
    Competition* cup = Target(2, ObjectRef(40, ObjectType::kCupDefinition), 15, 4, {Input(1, 1, 4)});
    EXPECT_EQ(cup->Draw(day_), 0);
    // A source whose definition is not active: the missing positions are skipped.
    world_.Definitions().Find(1)->SetActive(false);
    Competition* again = Target(3, ObjectRef(40, ObjectType::kCupDefinition), 15, 4, {Input(1, 1, 4)});
    EXPECT_EQ(again->Draw(day_), 1);
}

struct MoneyCase {
    const char* name;
    std::uint16_t definition;
    std::uint32_t roundType;
    std::uint32_t plays;
    std::int32_t money;
};

class EntryMoneyTable : public DrawSeasonTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(EntryMoneyTable, EachDrawnClubIsPaidByCompetition) {
    const MoneyCase& t = GetParam();
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 4);
    const std::uint8_t type = t.definition == 5 ? 21 : 38;
    Competition* c = Target(2, ObjectRef(t.definition, type), t.roundType, 2, {Input(1, 1, 2)}, t.plays);
    ASSERT_EQ(c->Draw(day_), 1);
    // A domestic cup round takes the league's current clubs 1 and 2; the
    // European and league-type stages last year's 21 and 22.
    const std::int32_t first = t.definition == 40 ? 1 : 21;
    EXPECT_EQ(ClubAt(first).m_money, t.money);
    EXPECT_EQ(ClubAt(first + 1).m_money, t.money);
    if (t.definition == 31 || t.definition == 32) {
        EXPECT_EQ(ClubAt(21).m_cup_entries[2].index, t.definition);
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, EntryMoneyTable,
                         ::testing::Values(MoneyCase{"european_group_stage", 31, 1, 1, 5000000},
                                           MoneyCase{"european_knock_out", 31, 5, 1, 1000000},
                                           MoneyCase{"second_european", 32, 5, 2, 250000},
                                           MoneyCase{"domestic_cup", 40, 14, 1, 100000},
                                           MoneyCase{"cup_played_no_times", 40, 14, 0, 0},
                                           MoneyCase{"league_type", 5, 2, 1, 0}),
                         [](const ::testing::TestParamInfo<MoneyCase>& info) { return info.param.name; });

TEST_F(DrawSeasonTest, WithoutInputsACompetitionKeepsItsClubsOrTakesLastYearsShuffled) {
    Competition* league = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 2);
    league->Table().AddClub(ClubRef(7));
    league->LastYearTable().Create("LY Comp Table", 4);
    league->LastYearTable().AddClub(ClubRef(8));
    ASSERT_EQ(league->Draw(day_), 1);
    EXPECT_EQ(Clubs(league->Table()), (std::vector<std::uint32_t>{7}));
    league->Table().ClearRows();
    ASSERT_EQ(league->Draw(day_), 1);
    EXPECT_EQ(Clubs(league->Table()), (std::vector<std::uint32_t>{8}));
}

TEST_F(DrawSeasonTest, APoolRecordsNothingInItsClubsAndMakesNoFixtures) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 4);
    Competition* pool = Target<PoolCompetition>(2, ObjectRef(), 17, 4, {Input(1, 1, 4)});
    ASSERT_EQ(pool->Draw(day_), 1);
    EXPECT_EQ(pool->Table().RowCount(), 4);
    EXPECT_EQ(ClubAt(21).m_cup_entries[0].index, 0);
    EXPECT_EQ(Fixtures().CountFixtures(), 0);
}

// A pool's own draw and end, which the calendar does not use (it drives a
// pool through the common draw and end): an empty pool draws its entrants,
// one that holds clubs and has not finished only shuffles them, a pool of
// an inactive definition does nothing; the end closes it once.
TEST_F(DrawSeasonTest, APoolsOwnDrawFillsOrShufflesItAndItsEndClosesItOnce) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 4);
    auto* pool = static_cast<PoolCompetition*>(
        Target<PoolCompetition>(2, ObjectRef(40, ObjectType::kCupDefinition), 17, 4, {Input(1, 1, 4)}));
    const auto sorted = [&] {
        std::vector<std::uint32_t> clubs = Clubs(pool->Table());
        std::sort(clubs.begin(), clubs.end());
        return clubs;
    };
    ASSERT_EQ(pool->PoolDraw(day_), 1);
    EXPECT_EQ(sorted(), (std::vector<std::uint32_t>{21, 22, 23, 24}));
    ASSERT_EQ(pool->PoolDraw(day_), 1);
    EXPECT_EQ(sorted(), (std::vector<std::uint32_t>{21, 22, 23, 24})) << "shuffled, not drawn again";

    world_.Definitions().Find(40)->SetActive(false);
    pool->Table().ClearRows();
    EXPECT_EQ(pool->PoolDraw(day_), 1);
    EXPECT_EQ(pool->Table().RowCount(), 0);

    EXPECT_FALSE(pool->IsClosed());
    EXPECT_EQ(pool->PoolEnd(day_), 1);
    EXPECT_TRUE(pool->IsClosed());
    EXPECT_EQ(pool->PoolEnd(day_), 1);
    EXPECT_TRUE(pool->IsClosed());
}

// A definition's competitions by round type: of one round type only those
// that play; one per stage (round types 1..16, ascending, a later one of a
// round type in place of an earlier), the pools and round type 0 left out.
TEST_F(DrawSeasonTest, ADefinitionListsItsCompetitionsByRoundTypeAndItsStages) {
    const ObjectRef cup(40, ObjectType::kCupDefinition);
    const Competition* quarter = AddCompetition<CupCompetition>(1, cup, 14, 1);
    AddCompetition<CupCompetition>(2, cup, 14, 0);
    const Competition* theFinal = AddCompetition<CupCompetition>(3, cup, 16, 1);
    const Competition* semi = AddCompetition<CupCompetition>(4, cup, 15, 1);
    const Competition* laterSemi = AddCompetition<CupCompetition>(5, cup, 15, 1);
    AddCompetition<PoolCompetition>(6, cup, 17, 1);
    AddCompetition<CupCompetition>(7, cup, 0, 1);
    AddCompetition<CupCompetition>(8, ObjectRef(31, ObjectType::kCupDefinition), 14, 1);
    const CompetitionDefinition& definition = *world_.Definitions().Find(40);
    const auto refs = [](const RefList& list) { return std::vector<ObjectRef>(list.begin(), list.end()); };

    RefList list;
    EXPECT_EQ(definition.ListCompetitionsOfRoundType(14, list), 1);
    EXPECT_EQ(refs(list), std::vector<ObjectRef>{quarter->GetRef()});
    EXPECT_EQ(definition.ListCompetitionsOfRoundType(15, list), 2);
    EXPECT_EQ(refs(list), (std::vector<ObjectRef>{semi->GetRef(), laterSemi->GetRef()}));
    EXPECT_EQ(definition.ListCompetitionsOfRoundType(0, list), 0);
    EXPECT_EQ(definition.ListCompetitionsOfRoundType(-1, list), 0);

    RefList stages;
    EXPECT_EQ(definition.ListStageCompetitions(stages), 3);
    EXPECT_EQ(refs(stages), (std::vector<ObjectRef>{ObjectRef(2, ObjectType::kCompetitionNode),
                                                    laterSemi->GetRef(), theFinal->GetRef()}));
}

// A league of 20 clubs in the order 1..20 of its last sort.
class SeasonEndTest : public DrawSeasonTest {
protected:
    Competition* League(std::uint16_t definition, std::uint32_t roundType, std::uint32_t plays,
                        std::int32_t clubs) {
        Competition* c =
            AddCompetition(1, ObjectRef(definition, ObjectType::kLeagueDefinition), roundType, plays);
        for (std::int32_t i = 1; i <= clubs; ++i) {
            c->Table()
                .AddClub(ClubRef(static_cast<std::uint16_t>(i)))
                ->SetPoints(static_cast<std::uint32_t>(100 - i));
        }
        c->Start(day_);
        return c;
    }
};

TEST_F(SeasonEndTest, ThreeUpAndThreeDownInTableOrder) {
    Competition* c = League(1, 1, 2, 20);
    EXPECT_FALSE(c->IsClosed());
    ASSERT_EQ(c->End(day_), 1);
    for (std::int32_t i = 1; i <= 20; ++i) {
        const std::uint32_t expected = i <= 3    ? Club::kSeasonStatePromoted
                                       : i >= 18 ? Club::kSeasonStateRelegated
                                                 : Club::kSeasonStateOver;
        EXPECT_EQ(ClubAt(i).SeasonStateValue(), expected) << i;
    }
    // Relegated to definition 5, not a main league.
    EXPECT_TRUE(ClubAt(20).IsOutsideMainLeague());
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->IsFinished());
    EXPECT_EQ(c->LastYearTable().RowCount(), 20);
    EXPECT_EQ(c->LastYearTable().GetClubAt(1), ClubRef(1));
}

TEST_F(SeasonEndTest, AOneMatchPlayOffPromotesItsWinnerOnly) {
    Competition* c = League(5, 4, 1, 2);
    c->End(day_);
    EXPECT_EQ(ClubAt(1).SeasonStateValue(), Club::kSeasonStatePromoted);
    EXPECT_EQ(ClubAt(2).SeasonStateValue(), Club::kSeasonStateOver);
}

TEST_F(SeasonEndTest, CupsAndPoolsMoveNobodyAndASecondEndChangesNothing) {
    Competition* cup = AddCompetition<CupCompetition>(2, ObjectRef(40, ObjectType::kCupDefinition), 14, 1);
    cup->Table().AddClub(ClubRef(1));
    cup->Start(day_);
    cup->End(day_);
    EXPECT_EQ(ClubAt(1).SeasonStateValue(), Club::kSeasonStateOver);
    // After its end the table changes; a second End neither sorts nor copies.
    cup->Table().AddClub(ClubRef(2));
    cup->End(day_);
    EXPECT_EQ(cup->LastYearTable().RowCount(), 1);
}

TEST_F(SeasonEndTest, PrizeMoneyGoesThroughTheLedgersOnly) {
    Competition* c = League(5, 1, 2, 4);
    ClubAt(1).m_money = 10;
    c->End(day_);
    // Computer clubs are not paid by the league (only human managers' ledgers book it).
    EXPECT_EQ(ClubAt(1).m_money, 10);
}

TEST_F(DrawSeasonTest, TitleRaceMessagesBySeasonProgressAndLead) {
    Competition* league = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 2);
    league->Table().AddClub(ClubRef(1))->SetPoints(40);
    league->Table().AddClub(ClubRef(2))->SetPoints(37);
    // The two meet tomorrow (the template day's date in the 2006 season).
    const DayEntry* day = Day(league, PackedDate::Make(2002, 3, 2));
    ASSERT_NE(Fixtures().AddFixture(ObjectRef(), day, league, ClubRef(1), ClubRef(2), 0), nullptr);
    const PackedDate matchDay = FixtureSystem::EntryDate(*league, *day, true);
    PackedDate today = matchDay;
    today.PreviousDay();
    auto* l = static_cast<LeagueCompetition*>(league);
    struct Case {
        float progress;
        std::int32_t meeting;
        std::int32_t decider;
    };
    for (const Case& t : {Case{0.45f, 1, 0}, Case{0.75f, 0, 1}, Case{0.605f, 0, 0}}) {
        MessagePostRecorder posts;
        l->PostTitleRace(today, t.progress);
        EXPECT_EQ(posts.Count(LeagueCompetition::kTitleMeetingMessage), t.meeting) << t.progress;
        EXPECT_EQ(posts.Count(LeagueCompetition::kTitleDeciderMessage), t.decider) << t.progress;
    }
    // A lead of four: nothing late in the season.
    league->Table().GetClubRow(ClubRef(2))->SetPoints(36);
    MessagePostRecorder posts;
    l->PostTitleRace(today, 0.75f);
    EXPECT_EQ(posts.Count(LeagueCompetition::kTitleDeciderMessage), 0);
}

TEST_F(DrawSeasonTest, ADrawnFinalIsNews) {
    Source(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 1, 4);
    Competition* final = Target(2, ObjectRef(40, ObjectType::kCupDefinition), 16, 2, {Input(1, 1, 2)});
    MessagePostRecorder posts;
    ASSERT_EQ(final->Draw(day_), 1);
    EXPECT_EQ(posts.Count(CupCompetition::kFinalDrawnMessage), 1);
}

TEST_F(DrawSeasonTest, AStartOpensTheSeasonAndTheLeagueSetsTheDefinitionsEnd) {
    Competition* league = AddCompetition(1, ObjectRef(1, ObjectType::kLeagueDefinition), 1, 2);
    league->SetLastCalendarDay(PackedDate::Make(2003, 1, 1));
    const DayEntry* start = Day(league, PackedDate::Make(2002, 8, 3), DayEntry::kStart);
    Day(league, PackedDate::Make(2002, 12, 28), DayEntry::kMatchSecond);
    ASSERT_EQ(league->Start(*start), 1);
    EXPECT_FALSE(league->IsClosed());
    const CompetitionDefinition* definition = world_.Definitions().Find(1);
    EXPECT_TRUE(definition->IsSeasonRunning());
    // 28 December 2002, a Saturday, moved by whole weeks into 2007 (today
    // 2006 plus the calendar's one-year span): a Saturday of December 2007.
    PackedDate end;
    end.SetFromMinutes(static_cast<std::uint32_t>(definition->SeasonEnd()));
    EXPECT_EQ(end.Year(), 2007u);
    EXPECT_EQ(end.Month(), 12u);
    EXPECT_EQ(end.DayOfWeek(), 6);
}

}  // namespace
}  // namespace varnok::test
