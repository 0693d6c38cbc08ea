// The manager's standing: the sample standing.r2, question opinions as
// weighted means, the reaction choice with its initial and repeat blocks,
// the chairman's once-only reactions, the STANDINGS chunk, the measures'
// worked cases and three reaction slots.

#include "inbox/standing/manager_standing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_tree.h"
#include "base/random.h"
#include "economy/offer.h"
#include "inbox/message_post_recorder.h"
#include "inbox/standing/standing_measures.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "tests/support/sample_data.h"
#include "tools/lib/r2_text.h"
#include "world/club_table.h"
#include "world/game_clock.h"

namespace varnok {
namespace {

constexpr ObjectRef kUser{1, 23};
constexpr ObjectRef kChairman{4, 13};

std::int32_t Forty(ObjectRef) {
    return 40;
}
std::int32_t Sixty(ObjectRef) {
    return 60;
}
std::int32_t NotApplicable(ObjectRef) {
    return -1;
}

std::int32_t g_fired = 0;
std::int32_t g_lastOpinion = -1;
std::int32_t CountFired(ObjectRef, std::int32_t opinion) {
    ++g_fired;
    g_lastOpinion = opinion;
    return 1;
}

GameClock NewDay() {
    GameClock clock;
    clock.SetFlags(GameClock::kNewDay);
    return clock;
}

std::vector<std::uint8_t> Image(const std::string& text) {
    R2Tree tree;
    tree.Init(0, 0, 0);
    std::vector<std::uint8_t> data, image;
    std::string error;
    EXPECT_TRUE(R2TextToTree(text, tree, data, error)) << error;
    EXPECT_TRUE(tree.SaveToImage(image));
    return image;
}

// A standing whose character `c` has one question: measure 1 at weight 1
// and, when given, one reaction (function 60, our counter).
ManagerStanding OneQuestion(std::int32_t c, std::uint32_t reaction) {
    ManagerStanding s;
    s.MutableQuestions(c).push_back({{{1, 1.0f}}, {reaction}});
    s.SetMeasure(c, 1, &Sixty);
    s.SetReaction(60, &CountFired);
    return s;
}

TEST(ManagerStanding, TheSampleFileGivesEveryCharacterQuestions) {
    std::ifstream in(test::SampleDataFolder() + "/ASSETS/WORLD/standing.r2", std::ios::binary);
    ASSERT_TRUE(in) << "no sample standing.r2";
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ManagerStanding s;
    ASSERT_EQ(s.LoadFromBytes(file), 1);
    EXPECT_EQ(s.LoadNote(), "");
    for (std::int32_t c = 0; c < ManagerStanding::kCharacters; ++c) {
        EXPECT_FALSE(s.Questions(c).empty()) << ManagerStanding::CharacterName(c);
    }
    // As many as the daily pass asks.
    EXPECT_EQ(s.Questions(ManagerStanding::kUserPlayer).size(), 10u);
    EXPECT_EQ(s.Questions(ManagerStanding::kFirstTeamCoach).size(), 9u);
    EXPECT_EQ(s.Questions(ManagerStanding::kChairman).size(), 6u);
    const auto& q = s.Questions(ManagerStanding::kChairman)[0];
    ASSERT_EQ(q.opinions.size(), 5u);
    EXPECT_EQ(q.opinions[0].measure, 13);
    EXPECT_FLOAT_EQ(q.opinions[2].weight, 0.5f);
    EXPECT_EQ(q.opinions[4].measure, 35);
    ASSERT_EQ(q.reactions.size(), 2u);
    EXPECT_EQ(ManagerStanding::Function(q.reactions[0]), 26u);
    EXPECT_EQ(ManagerStanding::BlockDays(q.reactions[0]), 60u);
    EXPECT_EQ(ManagerStanding::InitialBlock(q.reactions[0]), 20u);
    EXPECT_EQ(ManagerStanding::Sign(q.reactions[0]), 1u);
    EXPECT_EQ(ManagerStanding::Value(q.reactions[0]), 75u);
    // Measures are installed by the load.
    EXPECT_NE(s.Measure(ManagerStanding::kChairman, 13), nullptr);
    EXPECT_EQ(s.Measure(ManagerStanding::kChairman, 27), nullptr);  // the user player's only
    EXPECT_NE(s.Measure(ManagerStanding::kUserPlayer, 27), nullptr);
    // Measures 34 and 36 are the chairman's only, 5 the players' only.
    for (std::int32_t c = 0; c < ManagerStanding::kCharacters; ++c) {
        const bool chairman = c == ManagerStanding::kChairman;
        const bool player = c == ManagerStanding::kUserPlayer || c == ManagerStanding::kBackgroundPlayer;
        EXPECT_EQ(s.Measure(c, 34) != nullptr, chairman) << c;
        EXPECT_EQ(s.Measure(c, 36) != nullptr, chairman) << c;
        EXPECT_EQ(s.Measure(c, 5) != nullptr, player) << c;
        for (const std::int32_t common : {0, 6, 7, 9, 10, 14, 26, 28, 30, 35}) {
            EXPECT_NE(s.Measure(c, common), nullptr) << c << " " << common;
        }
    }
}

TEST(ManagerStanding, AMissingOrDamagedFileLeavesNoQuestions) {
    ManagerStanding s;
    EXPECT_EQ(s.LoadFromBytes(std::vector<std::uint8_t>{1, 2, 3}), 1);
    EXPECT_NE(s.LoadNote(), "");
    for (std::int32_t c = 0; c < ManagerStanding::kCharacters; ++c) EXPECT_TRUE(s.Questions(c).empty());
    EXPECT_NE(s.Measure(ManagerStanding::kChairman, 13), nullptr);
}

// More than 15 characters are cut to 15; an opinion naming a measure above 36
// or a reaction naming a function above 101 is skipped; packed figures are
// masked to their widths.
TEST(ManagerStanding, OutOfRangeFiguresOfTheFileAreCutSkippedOrMasked) {
    std::string text = "\"[characters]\" {\n string amount = \"40\"\n";
    for (int c = 0; c < 16; ++c) {
        text += " \"[pos_" + std::to_string(c) +
                "]\" { string numquestions = \"1\"\n"
                "  \"[question0]\" { string numopinions = \"3\" string numreactions = \"3\"\n"
                "   \"[opinion0]\" { string opindex = \"37\" string weight = \"1\" }\n"
                "   \"[opinion1]\" { string opindex = \"36\" string weight = \"2.5\" }\n"
                "   \"[opinion2]\" { int opindex = 5 float weight = 0.5 }\n"
                "   \"[reaction0]\" { string block = \"1\" string initialblock = \"1\" string reactionfunc = "
                "\"102\" "
                "string sign = \"1\" string value = \"1\" }\n"
                "   \"[reaction1]\" { string block = \"300\" string initialblock = \"129\" string "
                "reactionfunc = \"101\" "
                "string sign = \"6\" string value = \"200\" }\n"
                "  }\n }\n";
    }
    text += "}\n";
    ManagerStanding s;
    ASSERT_EQ(s.LoadFromBytes(Image(text)), 1);
    const auto& q = s.Questions(14)[0];
    ASSERT_EQ(q.opinions.size(), 2u);
    EXPECT_EQ(q.opinions[0].measure, 36);
    EXPECT_FLOAT_EQ(q.opinions[0].weight, 2.5f);
    EXPECT_EQ(q.opinions[1].measure, 5);
    ASSERT_EQ(q.reactions.size(), 1u);  // 102 skipped, the third block missing
    EXPECT_EQ(ManagerStanding::BlockDays(q.reactions[0]), 300u & 0xFFu);
    EXPECT_EQ(ManagerStanding::InitialBlock(q.reactions[0]), 129u & 0x7Fu);
    EXPECT_EQ(ManagerStanding::Function(q.reactions[0]), 101u);
    EXPECT_EQ(ManagerStanding::Sign(q.reactions[0]), 6u & 0x3u);
    EXPECT_EQ(ManagerStanding::Value(q.reactions[0]), 200u & 0x7Fu);
    // Only 15 characters exist.
    EXPECT_TRUE(s.Questions(15).empty());
}

// Opinions 40 and 60 with weights 1 and 3 give (40 + 180) / 2 = 110.
TEST(ManagerStanding, TheOpinionDividesByTheCountNotTheWeights) {
    ManagerStanding s;
    s.MutableQuestions(ManagerStanding::kUser).push_back({{{1, 1.0f}, {2, 3.0f}, {3, 9.0f}}, {}});
    s.MutableQuestions(ManagerStanding::kUser).push_back({{{3, 1.0f}}, {}});
    s.MutableQuestions(ManagerStanding::kUser).push_back({{}, {}});
    s.SetMeasure(ManagerStanding::kUser, 1, &Forty);
    s.SetMeasure(ManagerStanding::kUser, 2, &Sixty);
    s.SetMeasure(ManagerStanding::kUser, 3, &NotApplicable);
    EXPECT_FLOAT_EQ(s.GetQuestionOpinion(kUser, 0), 110.0f);
    EXPECT_FLOAT_EQ(s.GetQuestionOpinion(kUser, 1), -1.0f);  // no measure gives a value
    EXPECT_FLOAT_EQ(s.GetQuestionOpinion(kUser, 2), -1.0f);  // no opinions
    EXPECT_FLOAT_EQ(s.GetQuestionOpinion(kUser, 3), 0.0f);   // no such question
    // A computer manager has no character.
    EXPECT_EQ(ManagerStanding::CharacterOfRef(ObjectRef(1, 4)), ManagerStanding::kNoCharacter);
    EXPECT_FLOAT_EQ(s.GetQuestionOpinion(ObjectRef(1, 4), 0), 0.0f);
}

TEST(ManagerStanding, AQuestionWhoseMeasuresAllGiveMinusOneFiresNothing) {
    ManagerStanding s = OneQuestion(ManagerStanding::kUser, ManagerStanding::PackReaction(0, 0, 60, 0, 127));
    s.SetMeasure(ManagerStanding::kUser, 1, &NotApplicable);
    s.SetDayCounter(50);
    g_fired = 0;
    s.ProcessQuestion(kUser, 0);
    EXPECT_EQ(g_fired, 0);
    EXPECT_TRUE(s.FiredList().empty());
}

TEST(ManagerStanding, TheReactionChoiceBySignAndValue) {
    ManagerStanding s;
    s.SetDayCounter(5);
    ManagerStanding::Question q;
    q.reactions = {ManagerStanding::PackReaction(0, 0, 1, 0, 80),   // below 80
                   ManagerStanding::PackReaction(0, 0, 2, 0, 70),   // below 70: the smaller value
                   ManagerStanding::PackReaction(0, 0, 3, 1, 20),   // above 20
                   ManagerStanding::PackReaction(0, 0, 4, 1, 40),   // above 40: the larger value
                   ManagerStanding::PackReaction(0, 9, 5, 1, 50),   // blocked at the start
                   ManagerStanding::PackReaction(0, 0, 6, 2, 33)};  // equal to 33
    EXPECT_EQ(s.ChooseReaction(q, 60), 3);                          // latest new best: above 40
    EXPECT_EQ(s.ChooseReaction(q, 33), 5);                          // equal wins at once
    EXPECT_EQ(s.ChooseReaction(q, 75), 3);
    EXPECT_EQ(s.ChooseReaction(q, 10), 1);  // below 70, then no "above" qualifies
    EXPECT_EQ(s.ChooseReaction(ManagerStanding::Question{}, 10), -1);
    s.SetDayCounter(10);
    EXPECT_EQ(s.ChooseReaction(q, 60), 4);  // the blocked one is now a candidate
}

// A reaction with initial block 10 cannot fire during the first ten days.
TEST(ManagerStanding, AnInitialBlockOf10HoldsForTenDays) {
    ManagerStanding s = OneQuestion(ManagerStanding::kUser, ManagerStanding::PackReaction(0, 10, 60, 1, 10));
    g_fired = 0;
    for (int day = 1; day <= 10; ++day) {
        s.DailyUpdate(NewDay());
        s.ProcessQuestion(kUser, 0);
    }
    EXPECT_EQ(g_fired, 0);
    s.DailyUpdate(NewDay());
    s.ProcessQuestion(kUser, 0);
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(g_lastOpinion, 60);
}

// Block 30: fires again 30 days later if still chosen; otherwise its record
// goes on the 31st day.
TEST(ManagerStanding, ABlockOf30FiresAgainOnDay30AndItsRecordGoesOnDay31) {
    ManagerStanding s = OneQuestion(ManagerStanding::kUser, ManagerStanding::PackReaction(30, 0, 60, 1, 10));
    s.SetDayCounter(1);
    g_fired = 0;
    s.ProcessQuestion(kUser, 0);
    ASSERT_EQ(g_fired, 1);
    ASSERT_EQ(s.FiredList().size(), 1u);
    EXPECT_EQ(s.FiredList()[0].block, 30);
    for (int day = 1; day < 30; ++day) {
        s.DailyUpdate(NewDay());
        s.ProcessQuestion(kUser, 0);
    }
    EXPECT_EQ(g_fired, 1);
    s.DailyUpdate(NewDay());  // day 30
    EXPECT_EQ(s.FiredList()[0].days, 30);
    s.ProcessQuestion(kUser, 0);
    EXPECT_EQ(g_fired, 2);
    EXPECT_EQ(s.FiredList()[0].days, 0);
    // Left alone, the record lives through day 30 and goes on day 31.
    for (int day = 1; day <= 30; ++day) s.DailyUpdate(NewDay());
    EXPECT_EQ(s.FiredList().size(), 1u);
    s.DailyUpdate(NewDay());
    EXPECT_TRUE(s.FiredList().empty());
    // A step without a new day changes nothing.
    const std::int32_t days = s.DayCounter();
    s.DailyUpdate(GameClock());
    EXPECT_EQ(s.DayCounter(), days);
}

// The chairman's decisive reactions (functions 26-33) fire once per
// question while their record lives; other subjects fire again.
TEST(ManagerStanding, TheChairmansDecisiveReactionsFireOnce) {
    for (const std::uint32_t function : {26u, 33u, 60u}) {
        ManagerStanding s =
            OneQuestion(ManagerStanding::kChairman, ManagerStanding::PackReaction(0, 0, 60, 1, 10));
        s.MutableQuestions(ManagerStanding::kChairman)[0].reactions.push_back(
            ManagerStanding::PackReaction(0, 0, function, 0, 1));  // never chosen, only present
        s.SetDayCounter(1);
        g_fired = 0;
        s.ProcessQuestion(kChairman, 0);
        s.ProcessQuestion(kChairman, 0);
        EXPECT_EQ(g_fired, function == 60u ? 2 : 1) << function;
    }
}

TEST(ManagerStanding, TheStandingsChunkRoundTripsAndRefusesShortData) {
    ManagerStanding s = OneQuestion(ManagerStanding::kUser, ManagerStanding::PackReaction(45, 0, 60, 1, 10));
    s.SetDayCounter(1);
    s.ProcessQuestion(kUser, 0);
    s.DailyUpdate(NewDay());
    s.DailyUpdate(NewDay());
    ByteWriter out;
    s.SaveChunk(out);
    const std::vector<std::uint8_t> bytes = out.take();
    // The counter, then index 1, type 23, 0, and question 0, reaction 0,
    // days 2 (bit 16), block 45 (bit 23).
    const std::vector<std::uint8_t> expected{3, 0, 0, 0, 1, 0, 23, 0, 0, 0, 0x82, 0x16};
    EXPECT_EQ(bytes, expected);
    ManagerStanding back;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.LoadChunk(in, 1));
    EXPECT_EQ(back.DayCounter(), 3);
    ASSERT_EQ(back.FiredList().size(), 1u);
    EXPECT_EQ(back.FiredList()[0].subject, kUser);
    EXPECT_EQ(back.FiredList()[0].days, 2);
    EXPECT_EQ(back.FiredList()[0].block, 45);
    ByteWriter again;
    back.SaveChunk(again);
    EXPECT_EQ(again.take(), bytes);
    ByteReader shortIn(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(back.LoadChunk(shortIn, 1));
    EXPECT_TRUE(back.FiredList().empty());
}

// Worked cases of the measures: a level-3 medical centre 1; division 2 with
// 1,000,000 gives 100 - 27.27... = 72; a squad of 27 years gives 40 (too
// old) and 0 (too young); a wage of 10,000 against 15,000 asked gives 50.
TEST(StandingMeasures, WorkedCasesAndBounds) {
    EXPECT_EQ(FacilityLevelValue(3), 1);
    EXPECT_EQ(FinancialValue(2, 1000000), 72);
    EXPECT_EQ(SquadTooOldValue(27), 40);
    EXPECT_EQ(SquadTooYoungValue(27), 0);
    EXPECT_EQ(ContractSalaryValue(10000, 15000), 50);
    struct Case {
        std::int32_t division;
        std::int64_t money;
        std::int32_t value;
    };
    // Bounds, and the top division's product above 32 bits (21,999,999 x 100).
    // In real arithmetic, truncated: 100 - 99.99999 and 100 - 9.09.
    for (const Case c : {Case{1, -2000000, 100}, Case{1, 20000000, 0}, Case{1, 19999999, 0}, Case{5, 0, 90},
                         Case{3, -200001, 100}}) {
        EXPECT_EQ(FinancialValue(c.division, c.money), c.value) << c.division << " " << c.money;
    }
    EXPECT_EQ(SquadTooOldValue(25), 0);
    EXPECT_EQ(SquadTooOldValue(30), 100);
    EXPECT_EQ(SquadTooYoungValue(22), 100);
    EXPECT_EQ(SquadTooYoungValue(24), 40);
    EXPECT_EQ(ContractSalaryValue(10000, 20000), 100);
    EXPECT_EQ(ContractSalaryValue(10000, 9000), 0);
    EXPECT_EQ(ContractSalaryValue(0, 100), 100);
    EXPECT_EQ(StadiumValue(25000), 40);
    EXPECT_EQ(StadiumValue(75000), 90);
    EXPECT_EQ(PerformanceValue(75), 50);
}

// Measures that divide by the squad or need a facility give -1 without them.
TEST(StandingMeasures, AnEmptySquadOrAMissingFacilityGivesMinusOne) {
    test::PeopleWorld world({}, {});
    ASSERT_EQ(world.World().Clubs().CreateTable(), 0);
    test::AddTestClub(world.World(), 4);
    ManagerStanding s;
    s.InstallMeasures();
    for (const std::int32_t measure : {12, 19, 24, 25, 29}) {
        EXPECT_EQ(s.Measure(ManagerStanding::kChairman, measure)(kChairman), -1) << measure;
    }
    Club& club = *world.World().Clubs().GetItem(4);
    club.CreateFacilities();
    ASSERT_NE(club.GetMedicalCentre(), nullptr);
    club.GetMedicalCentre()->level = 3;
    EXPECT_EQ(s.Measure(ManagerStanding::kChairman, 12)(kChairman), 1);
    // A computer club's cash; the test club stands in division 1 (level 0
    // counts as 1): 100 - 3,000,000 x 100 / 22,000,000 = 100 - 13.6, 86.
    club.m_money = 1000000;
    ASSERT_LE(club.LevelValue(), 1u);
    EXPECT_EQ(s.Measure(ManagerStanding::kChairman, 13)(kChairman), 86);
}

// Slot 15 posts 2070 on about 1 call in 100 and draws nothing uncalled;
// slot 7 leaves a player on loan elsewhere alone; slot 54 waits while the
// training centre is being upgraded.
TEST(StandingReactions, Slots715And54) {
    test::PeopleWorld world({}, {});
    ManagerStanding s;
    MessagePostRecorder recorder;
    // One call takes exactly one draw.
    SetGlobalRandomState(777);
    NextGlobalRandom();
    const std::uint32_t afterOne = GlobalRandomState();
    SetGlobalRandomState(777);
    s.Reaction(15)(kUser, 50);
    EXPECT_EQ(GlobalRandomState(), afterOne);
    recorder.Clear();
    for (int i = 0; i < 1000; ++i) s.Reaction(15)(kUser, 50);
    EXPECT_GE(recorder.Count(2070), 3);
    EXPECT_LE(recorder.Count(2070), 20);

    ASSERT_EQ(world.World().Clubs().CreateTable(), 0);
    ASSERT_EQ(world.World().Players().Create(), 0);
    Club& club = test::AddTestClub(world.World(), 4);
    Player& player = test::AddTestPlayer(world.World(), 12, 5, 60);
    player.RestoreStoredClubRef(club.m_ref);
    player.SetLoanClub(9);
    const std::uint16_t status = player.GetTransferStatus();
    recorder.Clear();
    EXPECT_EQ(s.Reaction(7)(player.GetRef(), 90), 0);
    EXPECT_EQ(player.GetTransferStatus(), status);
    EXPECT_TRUE(recorder.Posts().empty());

    club.CreateFacilities();
    ASSERT_NE(club.GetTrainingCentre(), nullptr);
    EXPECT_EQ(s.Reaction(54)(club.m_ref, 90), 1);
    EXPECT_EQ(recorder.Count(1294), 1);
    club.GetTrainingCentre()->flags |= Offer::kUpgradeInProgress;
    EXPECT_EQ(s.Reaction(54)(club.m_ref, 90), 0);
    EXPECT_EQ(recorder.Count(1294), 1);
}

}  // namespace
}  // namespace varnok
