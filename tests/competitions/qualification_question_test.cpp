// The twenty qualification questions over a small world of competitions
// built in code.

#include <gtest/gtest.h>

#include <vector>

#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/qualification_questions.h"
#include "tests/competitions/fixture_world.h"

namespace varnok::test {
namespace {

class QualificationTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        ASSERT_EQ(world_.Definitions().LoadDefinitionsFromBytes(BuildDefinitionFile({
                      {.id = 1, .country = 29},
                      {.id = 18, .country = 45},
                      {.id = 40, .cup = true, .country = 29},
                      {.id = 31, .cup = true},
                      {.id = 32, .cup = true},
                  })),
                  0);
        for (std::int32_t id : {1, 18, 40, 31, 32}) world_.Definitions().Find(id)->SetActive(true);
        source_ = AddCompetition(1, ObjectRef(1, 21), 1, 2);
        target_ = AddCompetition<CupCompetition>(2, ObjectRef(40, 38), 14, 1);
        europe_ = AddCompetition<CupCompetition>(3, ObjectRef(31, 38), 1, 1);
        final_ = AddCompetition<CupCompetition>(4, ObjectRef(32, 38), 16, 1);
        second_ = AddCompetition(5, ObjectRef(18, 21), 1, 2);
        source_->Table().Create("Comp Table", 30);
        source_->LastYearTable().Create("LY Comp Table", 30);
        for (std::uint16_t i = 1; i <= 30; ++i) {
            source_->Table().AddClub(ClubRef(i));
            source_->LastYearTable().AddClub(ClubRef(i));
        }
        final_->LastYearTable().Create("LY Comp Table", 2);
        world_.Definitions().Find(1)->SetMainCompetition(source_->GetRef());
        world_.Definitions().Find(18)->SetMainCompetition(second_->GetRef());
    }

    std::int32_t Ask(std::int32_t k, std::int32_t p, Competition* c = nullptr, Competition* s = nullptr) {
        Competition* from = s ? s : source_;
        return QualificationQuestionFor(k)(c ? c : target_, from, from->LastYearTable().RowAt(p), p);
    }
    void PutInEurope(std::uint16_t club) { europe_->Table().AddClub(ClubRef(club)); }

    Competition* source_ = nullptr;
    Competition* target_ = nullptr;
    Competition* europe_ = nullptr;
    Competition* final_ = nullptr;
    Competition* second_ = nullptr;
};

TEST_F(QualificationTest, TheTableHoldsQuestions1To20AndNothingElse) {
    QuestionTable table;
    ASSERT_EQ(table.Create(QuestionTable::kEntries), 1);
    EXPECT_EQ(table.Get(0), nullptr);
    for (std::int32_t k = 1; k <= 20; ++k) EXPECT_NE(table.Get(k), nullptr) << k;
    // The routing word's question number has 10 bits: above 20 is empty.
    EXPECT_EQ(table.Get(21), nullptr);
    EXPECT_EQ(table.Get(1023), nullptr);
    EXPECT_EQ(table.Create(0), 0);
}

TEST_F(QualificationTest, EveryQuestionRefusesMissingCompetitionsOrRows) {
    CompetitionTableRow row;
    row.SetClubId(1);
    for (std::int32_t k = 1; k <= 20; ++k) {
        QualificationQuestion q = QualificationQuestionFor(k);
        EXPECT_EQ(q(nullptr, source_, &row, 1), 0) << k;
        EXPECT_EQ(q(target_, nullptr, &row, 1), 0) << k;
        EXPECT_EQ(q(target_, source_, nullptr, 1), 0) << k;
    }
}

TEST_F(QualificationTest, EuropeAndTheDestinationDecideQuestions12And15) {
    PutInEurope(2);
    target_->Table().Create("Comp Table", 8);
    target_->Table().AddClub(ClubRef(3));
    // Club at position p is club p.
    EXPECT_EQ(Ask(1, 1), 0);
    EXPECT_EQ(Ask(1, 2), 1);
    EXPECT_EQ(Ask(2, 1), 1);
    EXPECT_EQ(Ask(2, 2), 0);
    EXPECT_EQ(Ask(2, 3), 0);
    EXPECT_EQ(Ask(15, 3), 0);
    EXPECT_EQ(Ask(15, 4), 1);
}

TEST_F(QualificationTest, Question3PassesTheUsersClubAnywhereAndOthersByPlace) {
    EXPECT_EQ(Ask(3, 12), 1);
    EXPECT_EQ(Ask(3, 13), 0);
    FixtureHooks hooks;
    hooks.currentUserClub = [] { return ObjectRef(20, 15); };
    HooksScope scope(hooks);
    // The user's club is in the source's table: one place fewer for the others.
    EXPECT_EQ(Ask(3, 20), 1);
    EXPECT_EQ(Ask(4, 20), 1);
    EXPECT_EQ(Ask(3, 12), 0);
    EXPECT_EQ(Ask(3, 11), 1);
    EXPECT_EQ(Ask(5, 13), 1);
    EXPECT_EQ(Ask(5, 14), 0);
}

TEST_F(QualificationTest, Question16PassesTheFirstTwelveOutsideEurope) {
    PutInEurope(3);
    PutInEurope(7);
    std::vector<std::int32_t> passed;
    for (std::int32_t p = 1; p <= 30; ++p) {
        if (Ask(16, p)) passed.push_back(p);
    }
    EXPECT_EQ(passed, (std::vector<std::int32_t>{1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}));
    // Position 15 found the quota used up and cleared the counters.
    EXPECT_EQ(source_->EndCounter(0), 0);
    EXPECT_EQ(source_->EndCounter(1), 0);
}

TEST_F(QualificationTest, Question19HasNoLimitWhileTheSecondDivisionHasNoEuropeanClub) {
    second_->Table().Create("Comp Table", 4);
    second_->Table().AddClub(ClubRef(40));
    PutInEurope(5);
    std::int32_t passed = 0;
    for (std::int32_t p = 1; p <= 30; ++p) passed += Ask(19, p);
    EXPECT_EQ(passed, 29);
    EXPECT_EQ(source_->EndCounter(0), 999);
    // With a European club in the second division: thirteen at most.
    PutInEurope(40);
    passed = 0;
    for (std::int32_t p = 1; p <= 30; ++p) passed += Ask(19, p);
    EXPECT_EQ(passed, 13);
}

TEST_F(QualificationTest, Question6PassesOneClubPerKindOfSourceAndSeason) {
    Competition* league = world_.Competitions().GetCompetition(1);
    // The main league of country 29 is definition 1: its clubs at 5-6 last
    // year are left out.
    EXPECT_EQ(Ask(6, 5), 0);
    EXPECT_EQ(Ask(6, 1), 1);
    EXPECT_EQ(target_->EndCounter(0), 1);
    EXPECT_EQ(Ask(6, 2), 0);
    EXPECT_EQ(league, source_);
}

TEST_F(QualificationTest, Question11KeepsThePlaceOfTheEuropeanWinnerFromItsLeague) {
    // Last season's European winner is club 9, of definition 1 at position 9.
    final_->LastYearTable().AddClub(ClubRef(9));
    ClubAt(9).m_league = ObjectRef(1, 21);
    std::vector<std::int32_t> failed;
    for (std::int32_t p = 1; p <= 30; ++p) {
        if (!Ask(11, p)) failed.push_back(p);
    }
    EXPECT_EQ(failed, (std::vector<std::int32_t>{6}));
    // A source whose definition is not active fails everything.
    world_.Definitions().Find(1)->SetActive(false);
    EXPECT_EQ(Ask(11, 1), 0);
}

TEST_F(QualificationTest, QuestionsAboutTheEuropeanWinnerWithoutOne) {
    // No winner: 10 and 14 fail, 11, 12 and 17 pass where their other tests allow.
    EXPECT_EQ(Ask(10, 1), 0);
    EXPECT_EQ(Ask(14, 1), 0);
    EXPECT_EQ(Ask(11, 1), 1);
    EXPECT_EQ(Ask(12, 1), 0);  // question 12 asks about inactive sources
    EXPECT_EQ(Ask(17, 1), 1);
    world_.Definitions().Find(1)->SetActive(false);
    EXPECT_EQ(Ask(11, 1), 0);
    EXPECT_EQ(Ask(12, 1), 1);
}

TEST_F(QualificationTest, DefinitionQuestions78918And20) {
    EXPECT_EQ(Ask(7, 1), 0);
    EXPECT_EQ(Ask(8, 1), 1);
    PutInEurope(1);
    // Definition 31 holds club 1 this year.
    EXPECT_EQ(Ask(9, 1), 0);
    EXPECT_EQ(Ask(9, 2), 1);
    EXPECT_EQ(Ask(18, 2), 1);
    target_->Table().Create("Comp Table", 8);
    target_->Table().AddClub(ClubRef(2));
    EXPECT_EQ(Ask(20, 2), 0);
    EXPECT_EQ(Ask(20, 3), 1);
    world_.Definitions().Find(1)->SetActive(false);
    EXPECT_EQ(Ask(7, 3), 1);
    EXPECT_EQ(Ask(8, 3), 0);
    EXPECT_EQ(Ask(18, 3), 0);
}

TEST_F(QualificationTest, Question13CountsNothingForOtherCountries) {
    // Country 29 sets its quota at position 16 from definitions 2-4, none
    // of which exist here: a quota of 0 passes nobody.
    std::int32_t passed = 0;
    for (std::int32_t p = 1; p <= 30; ++p) passed += Ask(13, p);
    EXPECT_EQ(passed, 0);
}

}  // namespace
}  // namespace varnok::test
