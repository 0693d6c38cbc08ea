/*
 * Checks the text form of competitions and links, both by reading single nodes with ReadText and
 * by compiling a whole text into the file form that CompetitionSystem loads. Root parses a text
 * into the fixture's R2 tree and returns the block that a node then reads. Calendar entries go
 * into the calendar of the current system, which is the fixture's, so tests that read calendar
 * blocks directly call Init on it first. Ids in the text carry a type in their top byte, 1 for a
 * competition and 4 for a link.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "competitions/competition_system.h"
#include "tests/competitions/cob_builder.h"
#include "tools/lib/competition_file_writer.h"
#include "tools/lib/r2_text.h"

namespace varnok::test {
namespace {

class CompetitionTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Base().Start(); }

    // Parses `text` (one root block that is the competition's own block).
    R2Block Root(const std::string& text) {
        // Resets the shared tree, so that a test can call Root more than once. An earlier block
        // refers to the same tree and has to be used before the next call.
        tree.Init(0, 0, 0);
        std::string error;
        std::vector<std::uint8_t> data;
        // EXPECT is used because a fatal ASSERT needs a function that returns void. A parse error
        // is recorded and the test runs on.
        EXPECT_TRUE(R2TextToTree(text, tree, data, error)) << error;
        R2Block root;
        root.SetToRoot(tree);
        return root;
    }

    // Constructing this member makes it the current system, so a Competition made on its own in a
    // test adds its days here.
    CompetitionSystem system;
    R2Tree tree;
};

// 16777219 is 2^24 + 3, competition 3, and 16777223 is competition 7 in the same way. The values
// 300, 20 and 65545 are too wide for their fields and show which bits are kept.
const char kLeague[] = R"(league {
    object { int id = 16777219 }
    "comp rules" { string att_mod = "1.5" int team_amount = 300 int access_id = 6 int round_type = 1
                   int points_win = 20 int play_amount = 2 }
    "match rules" { int extra_time = 1 int replay_allowed = 1 }
    "[FYClubs]" { int FYCCount = 3 int Club_0 = 5 int Club_1 = 0 int Club_2 = 65545 }
    outputs { int output_amount = 2
              out_1 { int command = 2 int t_pos = 3 int t_to = 300
                      plug { int con_id = 16777223 int index = 9 } }
              out_2 { int t_pos = 1 } }
    calendar { day_0 { int day_index = 40 int day_type = 1 int g_amount = 7 }
               day_1 { int day_index = 40 int day_type = 2 }
               day_900 { int day_index = 41 int day_type = 2 } }
})";

TEST_F(CompetitionTextTest, TextFormReadsRulesWithDefaultsAndFieldWidths) {
    system.Calendar().Init();
    Competition c;
    R2Block root = Root(kLeague);
    ASSERT_TRUE(c.ReadText(&root));
    // The type number 1 in the text becomes '?' in the reference; a link's 4 becomes '@'.
    EXPECT_EQ(c.GetRef(), ObjectRef(3, '?'));
    EXPECT_FLOAT_EQ(c.AttMod(), 1.5f);
    EXPECT_EQ(c.TeamAmount(), 44u);  // 300 in 8 bits
    EXPECT_EQ(c.PointsWin(), 4u);    // 20 in 4 bits
    EXPECT_EQ(c.PointsDraw(), 1u);   // default
    EXPECT_EQ(Competition::BenchSubsField::Get(c.Rules1()), 5u);
    EXPECT_EQ(Competition::NumPenTakersField::Get(c.Rules2()), 5u);
    EXPECT_EQ(Competition::ExtraTimeField::Get(c.Rules2()), 1u);
    EXPECT_EQ(c.Definition(), ObjectRef(6, 21));
    // Replays: n + n / 4 + 1 with n = 2 x 43 x 22.
    EXPECT_EQ(c.CountTotalMatches(), 1892 + 473 + 1);
    // Club_1 = 0 is skipped; Club_2 keeps its low 16 bits (9).
    ASSERT_NE(c.Table().FirstYearClubs(), nullptr);
    EXPECT_EQ(c.Table().FirstYearClubs()->Count(), 2);
    EXPECT_EQ(*c.Table().FirstYearClubs()->At(1), ObjectRef(9, 15));
    // Straight after reading, this array holds the competition's own outputs. Connecting the
    // system later replaces them with the entries that arrive from other nodes.
    ASSERT_EQ(c.GetInputCount(), 2);
    const NodeEntry& out = c.GetInputs()[0];
    EXPECT_EQ(out.nodeId, 7);
    EXPECT_EQ(out.Command(), 2u);
    // 300 does not fit 8 bits and leaves 300 - 256 = 44.
    EXPECT_EQ(out.LastPosition(), 44u);
    EXPECT_EQ(out.Plug(), 9u);
    // out_2 has no plug block, so it is kept as an entry with target 0 and is not dropped.
    EXPECT_EQ(c.GetInputs()[1].nodeId, 0);
    // Two entries in slot 40, the later read first; "day_900" is not read.
    const DaySlot* slot = system.Calendar().Slot(40);
    ASSERT_EQ(slot->Entries().size(), 2u);
    EXPECT_EQ(slot->Entries()[0].dayType, 2u);
    EXPECT_EQ(slot->Entries()[1].gAmount, 7);
    EXPECT_EQ(slot->Entries()[1].extra, 0u);
    EXPECT_TRUE(system.Calendar().Slot(41)->Entries().empty());
    EXPECT_TRUE(c.HasCalendar());
}

TEST_F(CompetitionTextTest, MissingBlocksFailAfterReadingTheNodePart) {
    system.Calendar().Init();
    Competition c;
    // The "[FYClubs]" block is absent, which makes the read fail, but the id and the output have
    // been taken by then. A false return therefore does not mean an unchanged object.
    R2Block root = Root(R"(c { object { int id = 16777218 }
        "comp rules" { int round_type = 17 int access_id = 4 } "match rules" { }
        outputs { int output_amount = 1 out_1 { int t_pos = 2 } } })");
    EXPECT_FALSE(c.ReadText(&root));
    EXPECT_EQ(c.GetRef(), ObjectRef(2, '?'));
    EXPECT_EQ(c.GetInputCount(), 1);
    Competition none;
    EXPECT_FALSE(none.ReadText(nullptr));
    R2Block noObject = Root("c { outputs { } }");
    // Without an object block there is no id to read, so even the node part fails.
    EXPECT_FALSE(none.ReadText(&noObject));
}

TEST_F(CompetitionTextTest, PoolAndNoDefinitionReferences) {
    // The two forms differ for the same numbers. Round type 17 gives no definition in the text
    // form, yet access id 5 gives (5, 21) in the file form; access id 12 with round type 3 gives
    // type 38 in the text and 21 in the file. Access id 32 gives 38 in the file form even with
    // round type 1.
    EXPECT_EQ(Competition::TextDefinitionRef(4, 17), ObjectRef());
    EXPECT_EQ(Competition::TextDefinitionRef(90, 1), ObjectRef());
    EXPECT_EQ(Competition::TextDefinitionRef(12, 3), ObjectRef(12, 38));
    EXPECT_EQ(Competition::FileDefinitionRef(12, 3), ObjectRef(12, 21));
    EXPECT_EQ(Competition::FileDefinitionRef(0, 17), ObjectRef());
    EXPECT_EQ(Competition::FileDefinitionRef(5, 17), ObjectRef(5, 21));
    EXPECT_EQ(Competition::FileDefinitionRef(32, 1), ObjectRef(32, 38));
}

TEST_F(CompetitionTextTest, TextCalendarDayIndexOutsideTemplateFails) {
    system.Calendar().Init();
    Competition c;
    R2Block root = Root(R"(c { object { int id = 16777218 }
        "comp rules" { int round_type = 1 } "match rules" { int max_subs = 2 } "[FYClubs]" { int FYCCount = 0 }
        calendar { day_0 { int day_index = 5 int day_type = 1 } day_1 { int day_index = 732 } } })");
    EXPECT_FALSE(c.ReadText(&root));
    // day_0 was added before day_1 was refused and is not taken back. A failed LoadFromBytes, by
    // contrast, leaves the calendar empty.
    EXPECT_EQ(system.Calendar().EntryCount(), 1);
}

TEST_F(CompetitionTextTest, LinkTextFormReadsQIndex) {
    CompetitionLink link;
    // 67108869 is 4 x 2^24 + 5, link 5. q_index stands beside the object block, not inside it.
    R2Block root = Root(R"(l { object { int id = 67108869 } int q_index = 13
        outputs { int output_amount = 1 out_1 { plug { int con_id = 16777217 } } } })");
    ASSERT_TRUE(link.ReadText(&root));
    EXPECT_EQ(link.GetRef(), ObjectRef(5, '@'));
    EXPECT_EQ(link.QIndex(), 13u);
    CompetitionLink bare;
    R2Block noQ = Root("l { object { int id = 67108869 } }");
    // A link needs only its object block: a missing q_index reads as 0 and missing outputs are no
    // error, while a competition fails without its clubs block.
    ASSERT_TRUE(bare.ReadText(&noQ));
    EXPECT_EQ(bare.QIndex(), 0u);
}

// Competition 1 sends positions 1 to 2 to link 3, which passes them on to competition 2 with
// question 2. In hexadecimal the day types 256, 128 and 257 are 0x100, 0x80 and 0x101.
const char kSystem[] = R"("competition system" {
    one { object { int id = 16777217 }
          "comp rules" { string att_mod = "1.0" int team_amount = 4 int access_id = 1 int round_type = 1
                         int play_amount = 2 }
          "match rules" { int penalties = 2 int away_goals = 1 }
          "[FYClubs]" { int FYCCount = 3 int Club_0 = 1 int Club_1 = 2 int Club_2 = 3 }
          outputs { int output_amount = 1 out_1 { int t_pos = 1 int t_to = 2
                    plug { int con_id = 67108867 int index = 1 } } }
          calendar { day_0 { int day_index = 200 int day_type = 1 }
                     day_1 { int day_index = 214 int day_type = 256 }
                     day_2 { int day_index = 221 int day_type = 2 }
                     day_3 { int day_index = 221 int day_type = 8 }
                     day_4 { int day_index = 509 int day_type = 128 } } }
    cup { object { int id = 16777218 }
          "comp rules" { string att_mod = "1.0" int team_amount = 2 int access_id = 40 int round_type = 16 }
          "match rules" { int extra_time = 1 }
          "[FYClubs]" { int FYCCount = 0 }
          calendar { day_0 { int day_index = 495 int day_type = 257 } day_1 { int day_index = 503 int day_type = 128 } } }
    link { object { int id = 67108867 } int q_index = 2
           outputs { int output_amount = 1 out_1 { plug { int con_id = 16777218 } } } }
})";

TEST_F(CompetitionTextTest, CompiledTextLoadsIntoTheSameCompetitions) {
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(CompileCompetitionSystemText(kSystem, image, error)) << error;
    // Compiling must leave the fixture's system as the current one, because later reads and loads
    // depend on it.
    EXPECT_EQ(CurrentCompetitionSystem(), &system);
    ASSERT_EQ(system.LoadFromBytes(image, 0, TestToday()), 0);
    // Three nodes were compiled and two remain, as the link disappears when the file is connected.
    ASSERT_EQ(system.UsedCount(), 2);
    const Competition* one = system.GetCompetition(1);
    const Competition* cup = system.GetCompetition(2);
    EXPECT_EQ(one->Definition(), ObjectRef(1, 21));
    EXPECT_EQ(cup->Definition(), ObjectRef(40, 38));
    EXPECT_EQ(one->PlayAmount(), 2u);
    EXPECT_EQ(Competition::PenaltiesField::Get(one->Rules2()), 2u);
    EXPECT_EQ(Competition::AwayGoalsField::Get(one->Rules2()), 1u);
    EXPECT_EQ(Competition::ExtraTimeField::Get(cup->Rules2()), 1u);
    EXPECT_EQ(one->Table().FirstYearClubs()->Count(), 3);
    ASSERT_EQ(cup->GetInputCount(), 1);
    // The source is competition 1 and not link 3: the entry names the node where the path began.
    EXPECT_EQ(cup->GetInputs()[0].nodeId, 1);
    EXPECT_EQ(cup->GetInputs()[0].Question(), 2u);
    EXPECT_EQ(cup->GetInputs()[0].LastPosition(), 2u);
    // Slot 221 keeps its order through the file: the later read first.
    const DaySlot* slot = system.Calendar().Slot(221);
    ASSERT_EQ(slot->Entries().size(), 2u);
    EXPECT_EQ(slot->Entries()[0].dayType, 8u);
    // Five days of the league and two of the cup.
    EXPECT_EQ(system.Calendar().EntryCount(), 7);
}

TEST_F(CompetitionTextTest, CompilerRefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // Well-formed blocks that the competitions below share, so that a case fails for its own
    // reason and not for a missing block.
    const std::string rules = R"("match rules" { } "[FYClubs]" { int FYCCount = 0 })";
    // ReadText is more lenient than the compiler: it keeps points in 4 bits, where 9 would fit,
    // and takes an att_mod of 1.5, while compiling refuses points above 7 and an att_mod of 1.25.
    // 16777225 names competition 9, which the text does not contain.
    const std::vector<Case> cases{
        {"points_above_seven",
         "s { a { object { int id = 16777217 } \"comp rules\" { string att_mod = \"1.0\" int points_win = 9 "
         "} " +
             rules + " } }",
         "points above 7"},
        {"att_mod_not_one",
         "s { a { object { int id = 16777217 } \"comp rules\" { string att_mod = \"1.25\" } " + rules +
             " } }",
         "att_mod"},
        {"id_used_twice",
         "s { a { object { int id = 16777217 } \"comp rules\" { string att_mod = \"1.0\" } " + rules +
             " } b { object { int id = 16777217 } \"comp rules\" { } " + rules + " } }",
         "used twice"},
        {"output_to_missing_node",
         "s { a { object { int id = 16777217 } \"comp rules\" { string att_mod = \"1.0\" } " + rules +
             " outputs { int output_amount = 1 out_1 { plug { int con_id = 16777225 } } } } }",
         "names no node"},
        {"bad_text", "s { a { object { int id = } } }", "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_FALSE(CompileCompetitionSystemText(c.text, image, error));
        // Only a part of the message is compared, so its wording may change around that part.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The current system has to be the fixture's after a refusal too, so every error path must
        // put it back.
        EXPECT_EQ(CurrentCompetitionSystem(), &system);
    }
}

}  // namespace
}  // namespace varnok::test
