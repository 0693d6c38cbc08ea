#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/qualification_questions.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tests/competitions/cob_builder.h"
#include "tests/support/sample_data.h"
#include "tests/support/save_slot.h"
#include "tests/support/temp_dir.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/save_chunks.h"
#include "world/save_globals.h"

namespace varnok::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The sample world's new game: the competitions of its "varnok.cob".
class CompetitionWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        platform::InvalidatePathCache();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(kStart, 777, nullptr, nullptr, nullptr, nullptr, 0), 0);
        ChooseCountries();
        ASSERT_EQ(world_->KickstartCompetitions(0), 0);
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
    void TearDown() override {
        world_.reset();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    // The player chose the country of both divisions and the cup.
    virtual void ChooseCountries() { world_->Countries().GetItem(kCountry)->flags |= Country::kFlagActive; }

    Bytes Stream() { return SaveSlot::Stream(image_); }
    std::int32_t Save() { return slot_.Save(image_); }
    std::int32_t Load() { return slot_.Load(image_); }

    static constexpr PackedDate kStart = PackedDate::Make(2006, 6, 25);
    static constexpr std::int32_t kCountry = 29;
    std::string savedBase_;
    std::unique_ptr<GameWorld> world_;
    SaveImage image_;
    TempDir dir_;
    SaveSlot slot_{dir_.path()};
};

TEST_F(CompetitionWorldTest, SampleSystemLoadsItsLeaguesCupAndCalendar) {
    CompetitionSystem& system = world_->Competitions();
    EXPECT_EQ(CurrentCompetitionSystem(), &system);
    EXPECT_STREQ(system.Name(), "Comp Sys");
    // Forty-three competitions: Albrenn's seven (Hestria's league 10, node
    // 8, the seventh), Division Two's three play-off stages (91-93), the
    // European competitions' seven (41-47), the national cups' twenty-three
    // (50-72), the leagues of Vallonde and Tavoria (73, 74) and Castelvera's
    // league 19 (94); the links (nodes 6 and 48) are gone.
    EXPECT_EQ(system.UsedCount(), 43);
    EXPECT_EQ(system.GetItem(6), nullptr);
    EXPECT_EQ(system.GetItem(48), nullptr);
    // The European competitions are cup-typed whatever their round type; the
    // Shield's entries carry link 48's question, and its second-pass entries
    // (command 2) are there to fill places left.
    ASSERT_NE(system.GetCompetition(41), nullptr);
    EXPECT_EQ(system.GetCompetition(41)->Definition(), ObjectRef(31, 38));
    const Competition* shield = system.GetCompetition(45);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->Definition(), ObjectRef(32, 38));
    std::int32_t secondPass = 0;
    for (std::int32_t i = 0; i < shield->GetInputCount(); ++i) {
        EXPECT_EQ(shield->GetInputs()[i].Question(), 2u) << i;
        secondPass += shield->GetInputs()[i].Command() == 2 ? 1 : 0;
    }
    EXPECT_EQ(shield->GetInputCount(), 12);
    EXPECT_EQ(secondPass, 6);
    ASSERT_NE(system.GetCompetition(8), nullptr);
    EXPECT_EQ(system.GetCompetition(8)->Definition(), ObjectRef(10, 21));
    ASSERT_NE(system.GetCompetition(94), nullptr);
    EXPECT_EQ(system.GetCompetition(94)->Definition(), ObjectRef(19, 21));
    for (std::uint16_t node = 91; node <= 93; ++node) {
        const Competition* stage = system.GetCompetition(node);
        ASSERT_NE(stage, nullptr) << node;
        EXPECT_EQ(stage->Definition(), ObjectRef(3, 21)) << node;
        EXPECT_EQ(stage->RoundType(), node - 89u) << node;
    }
    const Competition* one = system.GetCompetition(1);
    const Competition* two = system.GetCompetition(2);
    const Competition* quarter = system.GetCompetition(3);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(one->Definition(), ObjectRef(1, 21));
    EXPECT_EQ(two->Definition(), ObjectRef(3, 21));
    EXPECT_EQ(quarter->Definition(), ObjectRef(40, 38));
    // Promotion and relegation between the divisions, the play-offs' winner
    // and losers, and the clubs that stay (inputs in the reverse of the order
    // they were connected).
    ASSERT_EQ(one->GetInputCount(), 3);
    EXPECT_EQ(one->GetInputs()[0].nodeId, 93);
    EXPECT_EQ(one->GetInputs()[0].LastPosition(), 1u);
    EXPECT_EQ(one->GetInputs()[1].nodeId, 2);
    EXPECT_EQ(one->GetInputs()[2].nodeId, 1);
    EXPECT_EQ(one->GetInputs()[2].LastPosition(), 8u);
    ASSERT_EQ(two->GetInputCount(), 5);
    EXPECT_EQ(two->GetInputs()[0].nodeId, 93);
    EXPECT_EQ(two->GetInputs()[0].FirstPosition(), 2u);
    EXPECT_EQ(two->GetInputs()[1].nodeId, 92);
    EXPECT_EQ(two->GetInputs()[2].nodeId, 91);
    EXPECT_EQ(two->GetInputs()[3].nodeId, 2);
    EXPECT_EQ(two->GetInputs()[3].FirstPosition(), 6u);
    EXPECT_EQ(two->GetInputs()[4].nodeId, 1);
    EXPECT_EQ(two->GetInputs()[4].FirstPosition(), 9u);
    // The pool takes the quarter-finals' losers.
    const Competition* pool = system.GetCompetition(7);
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(dynamic_cast<const PoolCompetition*>(pool), nullptr);
    ASSERT_EQ(pool->GetInputCount(), 1);
    EXPECT_EQ(pool->GetInputs()[0].FirstPosition(), 5u);
    // The cup's inputs: Division Two's fifth to last through the link (the
    // second pass that fills the places of top-four clubs the link turns
    // away, plugged in at the front), the top four of Division Two through
    // the link, with its question, and the top four of Division One.
    ASSERT_EQ(quarter->GetInputCount(), 3);
    EXPECT_EQ(quarter->GetInputs()[0].nodeId, 2);
    EXPECT_EQ(quarter->GetInputs()[0].Question(), 2u);
    EXPECT_EQ(quarter->GetInputs()[0].FirstPosition(), 5u);
    EXPECT_EQ(quarter->GetInputs()[1].nodeId, 2);
    EXPECT_EQ(quarter->GetInputs()[1].Question(), 2u);
    EXPECT_EQ(quarter->GetInputs()[1].FirstPosition(), 1u);
    EXPECT_EQ(quarter->GetInputs()[2].nodeId, 1);
    // Every season starts after the new game's first day.
    for (std::int32_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const Competition* c = system.GetCompetition(i);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->HasCalendar());
        EXPECT_TRUE(c->SeasonStart().IsAfter(kStart));
        EXPECT_TRUE(c->SeasonEnd().IsAfter(c->SeasonStart()));
    }
    EXPECT_EQ(one->SeasonStart().Value(), PackedDate::Make(2006, 7, 29).Value());
    // The first tables: every league club, in a random order.
    EXPECT_EQ(one->Table().RowCount(), 10);
    EXPECT_EQ(one->LastYearTable().RowCount(), 10);
    EXPECT_EQ(quarter->Table().RowCount(), 8);
}

// The new game's start loaded the clubs and players of the chosen country's
// league folders only: Division One's and Division Two's twenty clubs, and
// the world folder's six clubs without a league (the grounds of other
// countries' finals).
TEST_F(CompetitionWorldTest, TheChosenCountryBringsTheClubsAndPlayersOfItsLeagueFolders) {
    const CompetitionDefinitionTable& definitions = world_->Definitions();
    EXPECT_EQ(CurrentDefinitionTable(), &definitions);
    std::vector<std::int32_t> active;
    for (std::int32_t id = 1; id <= 68; ++id) {
        if (const CompetitionDefinition* d = definitions.Find(id); d && d->IsActive()) active.push_back(id);
    }
    // Albrenn's two divisions, its three cups (29, 30 and 40) and the two
    // European competitions.
    EXPECT_EQ(active, (std::vector<std::int32_t>{1, 3, 29, 30, 31, 32, 40}));
    std::vector<std::int32_t> clubs;
    world_->Clubs().ForEach([&](Club& club) {
        clubs.push_back(club.m_ref.index);
        return 0;
    });
    EXPECT_EQ(clubs, (std::vector<std::int32_t>{1,  2,  3,  4,  17, 18, 19, 20, 25,  26,  27,  28,  29,
                                                30, 31, 32, 33, 34, 35, 36, 99, 140, 147, 294, 297, 983}));
    const std::set<std::int32_t> withoutLeague = {99, 140, 147, 294, 297, 983};
    std::int32_t players = 0;
    world_->Players().ForEachConst([&](const Player& p) {
        ++players;
        const std::uint16_t club = p.GetClubRef().index;
        EXPECT_TRUE((club >= 1 && club <= 4) || (club >= 17 && club <= 20) || (club >= 25 && club <= 36) ||
                    withoutLeague.count(club) != 0)
            << club;
    });
    EXPECT_GE(players, 26 * 22);
    EXPECT_LE(players, 26 * 25);
    // Names per language from the world string table.
    EXPECT_STREQ(definitions.Find(1)->GetName(), "Albrenn Division One");
    EXPECT_STREQ(definitions.Find(40)->GetShortName(), "Cup");
    EXPECT_STREQ(world_->Competitions().GetCompetition(1)->GetName(), "Albrenn Division One");
    // The league competitions are their definitions' main competitions.
    EXPECT_EQ(definitions.Find(1)->GetCompetition(), world_->Competitions().GetCompetition(1));
    EXPECT_EQ(definitions.Find(3)->GetCompetition(), world_->Competitions().GetCompetition(2));
    EXPECT_EQ(definitions.Find(40)->CompetitionCount(), 3);
    RefList leagues;
    EXPECT_EQ(definitions.ListCountryDefinitions(leagues, ObjectRef(kCountry, 18), 0), 2);
    RefList cups;
    ASSERT_EQ(definitions.ListCountryCups(cups, ObjectRef(kCountry, 18)), 3);
    EXPECT_EQ(*cups.At(0), ObjectRef(29, 38));
    EXPECT_EQ(*cups.At(1), ObjectRef(30, 38));
    EXPECT_EQ(*cups.At(2), ObjectRef(40, 38));
}

// The clubs table lists a league's clubs in index order (the clubs of its
// league's table), every club for an empty reference; the pending-manager
// filter picks the clubs waiting for that manager.
TEST_F(CompetitionWorldTest, TheClubsTableListsALeaguesClubsAndThoseWaitingForAManager) {
    const ObjectRef divisionOne(1, ObjectType::kLeagueDefinition);
    std::vector<std::int32_t> inTable;
    const CompetitionTable& table = world_->Competitions().GetCompetition(1)->Table();
    for (std::int32_t r = 1; r <= table.RowCount(); ++r) inTable.push_back(table.GetClubAt(r).index);
    std::sort(inTable.begin(), inTable.end());
    ASSERT_EQ(inTable.size(), 10u);
    IndexList league;
    EXPECT_EQ(world_->Clubs().ListLeagueClubs(divisionOne, &league), 10);
    EXPECT_EQ(std::vector<std::int32_t>(league.begin(), league.end()), inTable);
    IndexList all;
    EXPECT_EQ(world_->Clubs().ListLeagueClubs(ObjectRef(), &all), 26);

    ObjectRef manager(7, ObjectType::kUserManager);
    world_->Clubs().GetItem(18)->m_pending_manager = manager;
    world_->Clubs().GetItem(29)->m_pending_manager = manager;
    world_->Clubs().GetItem(30)->m_pending_manager = ObjectRef(8, ObjectType::kUserManager);
    IndexList waiting;
    EXPECT_EQ(world_->Clubs().CollectIndices(&manager, &waiting, ClubPendingManagerFilter, 0), 2);
    EXPECT_EQ(std::vector<std::int32_t>(waiting.begin(), waiting.end()), (std::vector<std::int32_t>{18, 29}));
}

TEST_F(CompetitionWorldTest, AnEntrantThroughALinkedDefinitionChangesNothing) {
    CompetitionSystem& system = world_->Competitions();
    Competition* drawn = nullptr;
    Competition* source = nullptr;
    CompetitionTableRow* row = nullptr;
    for (std::int32_t i = 0; i < 200 && !(drawn && row); ++i) {
        Competition* c = system.GetCompetition(i);
        if (!c) continue;
        if (!drawn && c->GetDefinition()) {
            drawn = c;
            continue;
        }
        for (std::int32_t p = 0; p < 4 && !row; ++p) row = c->LastYearTable().RowAt(p);
        if (row) source = c;
    }
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(row, nullptr);
    CompetitionDefinition* definition = drawn->GetDefinition();
    const Bytes before = Stream();
    const std::uint32_t definitions = world_->Definitions().Checksum();
    const std::uint32_t competitions = system.Checksum();
    EXPECT_EQ(definition->OnLinkedEntry(drawn, source, row, row->Club()), 1);
    EXPECT_EQ(world_->Definitions().Checksum(), definitions);
    EXPECT_EQ(system.Checksum(), competitions);
    EXPECT_EQ(Stream(), before);
}

TEST_F(CompetitionWorldTest, SaveLoadSaveGivesTheSameStreamAndChecksum) {
    CompetitionSystem& system = world_->Competitions();
    Competition* one = system.GetCompetition(1);
    FixtureResult result;
    result.home = one->Table().GetClubAt(1);
    result.away = one->Table().GetClubAt(2);
    result.winner = result.home;
    result.homeGoals = 3;
    one->Table().AddResult(*one, result);
    const std::uint32_t sum = system.Checksum();
    const Bytes before = Stream();
    ASSERT_EQ(Save(), 0);

    // Another result, then the load brings the saved tables back.
    one->Table().AddResult(*one, result);
    ASSERT_NE(system.Checksum(), sum);
    world_->SetBusyWord(GameWorld::kBusyLoading);
    ASSERT_EQ(Load(), 0);
    world_->SetBusyWord(GameWorld::kBusyIdle);
    EXPECT_EQ(system.Checksum(), sum);
    EXPECT_EQ(Stream(), before);
    WorldChecksums sums;
    ComputeWorldChecksums(*world_, sums);
    EXPECT_EQ(sums.sums[kSumCompetitionSystem], sum);
}

TEST_F(CompetitionWorldTest, ChunkWithAnotherNumberOfCompetitionsFailsWith4) {
    ASSERT_EQ(Save(), 0);
    const std::uint32_t sum = world_->Competitions().Checksum();
    // The same save read into a world whose system file has one competition.
    world_->Competitions().Clear();
    CobBuilder file(1, 1);
    file.Add(CobCompetition{.id = 1});
    ASSERT_EQ(world_->Competitions().LoadFromBytes(file.Bytes(), 0, kStart), 0);
    ASSERT_EQ(world_->Competitions().UsedCount(), 1);
    const std::uint32_t single = world_->Competitions().Checksum();
    EXPECT_EQ(Load(), 4);
    EXPECT_EQ(world_->Competitions().Checksum(), single);
    EXPECT_NE(single, sum);
}

TEST_F(CompetitionWorldTest, BadRecordMarkerFailsWith19AndChangesNoCompetition) {
    ASSERT_EQ(Save(), 0);
    const std::uint64_t records = SaveSlot::RecordOffset(image_, "COMP_SYS");
    ASSERT_NE(records, 0u);
    // The third record's marker is damaged.
    slot_.Patch(records + 2 * 2860 + 2856, {0, 0, 0, 0});
    ASSERT_FALSE(HasFatalFailure());

    // The tables move on; the failed load must not bring back the first two
    // records while leaving the rest.
    Competition* one = world_->Competitions().GetCompetition(1);
    FixtureResult result;
    result.home = one->Table().GetClubAt(1);
    result.away = one->Table().GetClubAt(2);
    result.winner = result.home;
    one->Table().AddResult(*one, result);
    const std::uint32_t moved = world_->Competitions().Checksum();
    EXPECT_EQ(Load(), 19);
    EXPECT_EQ(world_->Competitions().Checksum(), moved);
}

// A new game in all six main countries: every league and cup of the sample
// has its clubs.
class MainCountriesWorldTest : public CompetitionWorldTest {
protected:
    void ChooseCountries() override {
        for (std::uint16_t country : kMainCountries)
            world_->Countries().GetItem(country)->flags |= Country::kFlagActive;
    }
};

// What the qualification rules give each main country: the competition
// definition of its top division (0: Norvale, which has none in the sample);
// the places of last season's table that already qualify, whose clubs a cup
// place passes over (question 6); the places within which last season's
// European winner from the country keeps the country's place (question 17).
struct MainLeagueCase {
    const char* name;
    std::uint16_t country;
    std::int32_t league;
    std::int32_t bandFirst;
    std::int32_t bandLast;
    std::int32_t winnerPlaces;
};

constexpr MainLeagueCase kMainLeagueCases[] = {
    {"Albrenn", country::kAlbrenn, 1, 5, 6, 6},  {"Vallonde", country::kVallonde, 13, 4, 5, 5},
    {"Hestria", country::kHestria, 10, 4, 5, 5}, {"Tavoria", country::kTavoria, 16, 5, 6, 6},
    {"Norvale", country::kNorvale, 0, 0, 0, 5},  {"Castelvera", country::kCastelvera, 19, 5, 6, 6},
};

// The questions that read a country's top division find the sample's own
// for every main country: a cup winner placed in the band is passed over,
// and the European winner keeps its country's place only from within its
// places. Norvale's lookup finds no league: no band passes over any of its
// clubs, and a winner from it takes no place.
TEST_F(MainCountriesWorldTest, QualificationQuestionsReadEachMainCountrysTopDivision) {
    CompetitionSystem& system = world_->Competitions();
    // Nobody plays in Europe yet, and the Shield's final (the destination
    // asked about) holds nobody: only the band decides question 6.
    for (std::int32_t node = 41; node <= 47; ++node) system.GetCompetition(node)->Table().ClearRows();
    Competition* destination = system.GetCompetition(47);
    // Last season's European winner: row 1 of the Shield final's last table.
    CompetitionTable& finalTable = destination->LastYearTable();
    const QualificationQuestion bandQuestion = QualificationQuestionFor(6);
    const QualificationQuestion winnerQuestion = QualificationQuestionFor(17);
    for (const MainLeagueCase& c : kMainLeagueCases) {
        SCOPED_TRACE(c.name);
        Competition* league = system.FindByDefinitionId(MainLeagueDefinitionOf(c.country));
        // The final of a cup of the country: the source whose winner
        // questions 6 and 17 ask about.
        RefList finals;
        ASSERT_EQ(system.ListByDefinitionAndRoundType(
                      Competition::kRoundFinal,
                      ObjectRef(static_cast<std::uint16_t>(DomesticCupsOf(c.country)->first),
                                ObjectType::kCupDefinition),
                      &finals),
                  1);
        Competition* cup = system.GetCompetition(finals.At(0)->index);
        ASSERT_NE(cup, nullptr);
        ASSERT_EQ(cup->GetDefinition()->Country(), ObjectRef(c.country, ObjectType::kCountry));
        // Norvale's clubs play in Albrenn's Division Two.
        Competition* clubsOf = league ? league : system.GetCompetition(2);
        if (c.league == 0) {
            EXPECT_EQ(league, nullptr);
        } else {
            ASSERT_NE(league, nullptr);
            EXPECT_EQ(league->Definition(), ObjectRef(c.league, ObjectType::kLeagueDefinition));
            EXPECT_EQ(league->GetDefinition()->Country(), ObjectRef(c.country, ObjectType::kCountry));
            EXPECT_EQ(league->GetDefinition()->LeagueLevel(), 1);
        }
        CompetitionTable& last = clubsOf->LastYearTable();
        ASSERT_GE(last.RowCount(), 10);
        std::vector<std::int32_t> passedOver, band;
        for (std::int32_t p = 1; p <= last.RowCount(); ++p) {
            destination->SetEndCounter(0, 0);
            if (!bandQuestion(destination, cup, last.RowAt(p), p)) passedOver.push_back(p);
            if (c.league != 0 && p >= c.bandFirst && p <= c.bandLast) band.push_back(p);
        }
        EXPECT_EQ(passedOver, band);

        // The winner from the country at its last place, then one below.
        const auto winnerAt = [&](std::int32_t place) {
            finalTable.Create("LY Comp Table", 2);
            finalTable.AddClub(last.GetClubAt(place));
            destination->SetEndCounter(0, 0);
            return winnerQuestion(destination, cup, last.RowAt(1), 1);
        };
        if (c.country == country::kCastelvera) {
            // Before Castelvera's top division has finished its season the
            // winner takes no place of it.
            ASSERT_FALSE(league->IsFinished());
            EXPECT_EQ(winnerAt(c.winnerPlaces + 1), 1);
            league->SetRules1(Competition::FinishedField::Set(league->Rules1(), 1));
        }
        EXPECT_EQ(winnerAt(c.winnerPlaces), c.league != 0 ? 1 : 0);
        EXPECT_EQ(winnerAt(c.winnerPlaces + 1), 0);
    }
}

}  // namespace
}  // namespace varnok::test
