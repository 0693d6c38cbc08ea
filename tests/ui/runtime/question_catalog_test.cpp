/*
 * Builds quest and table images from text with test::R2TextImage, feeds them to LoadQuestionsImage
 * and cUI_DataTable::LoadFromMemory, and compares the answer (1 or 0) and the resulting lists. The
 * in-memory tests cover gaps in the numbering, duplicate results, long names and counts that run
 * past the entries. The CatalogFolder tests take the disk route: they write files into a temporary
 * folder, make it the platform base folder, and call LoadDataTables and LoadQuestions.
 */
#include "ui/runtime/question_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path.h"
#include "tests/support/flow_project.h"
#include "tests/support/fuzz_regression.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "tools/lib/wad_writer.h"

namespace varnok::ui {
namespace {

// Walks the list from First through next until null, so one comparison checks content, length and
// order together.
std::vector<std::string> Strings(const cUI_DataTable& t) {
    std::vector<std::string> out;
    for (auto* n = t.strings.First(); n; n = n->next) out.push_back(*n->item);
    return out;
}

TEST(QuestionCatalog, MissingBlocksAreSkippedAndResultsStayUnique) {
    // "amount" 3 and no q_2: questions 1 and 3 load.
    const std::string text =
        "quest { info { int amount = 3 }\n"
        "  q_1 { int id = 1023410177 string name = \"NextDay\" string desc = \"Advance\" int index = 2 int "
        "type = 1\n"
        "        int r_amount = 5\n"
        "        results { int r1_value = 0 string r1_name = \"Done\"\n"
        "                  int r2_value = 0 string r2_name = \"Again\"\n"  // value already present
        "                  int r3_value = 1 string r3_name = \"DONE\"\n"   // name differs only in case
        "                  int r4_value = 2\n"                             // no name: skipped
        "                  int r5_value = 3 string r5_name = \"Busy\" } }\n"
        "  q_3 { string name = \"Third\" } }\n";
    PtrList<cUI_Question> list;
    ASSERT_EQ(LoadQuestionsImage(list, test::R2TextImage(text)), 1);
    ASSERT_EQ(list.Count(), 2);
    const cUI_Question& q = *list.First()->item;
    // The file keeps the kind in the top byte, while idWord keeps it in the low byte with the id
    // above: (1 << 8) | 61 is 0x13D.
    EXPECT_EQ(q.idWord, 0x0000013Du);  // file word 0x3D000001: kind 61, id 1
    EXPECT_EQ(q.name, "NextDay");
    EXPECT_EQ(q.description, "Advance");
    EXPECT_EQ(q.index, 2);
    // Of the five results only r1 and r5 stay. A result must bring a value and a name that are
    // both new to the question, and names compare without regard to case.
    ASSERT_EQ(q.Results().Count(), 2);
    EXPECT_EQ(q.FindResultByName("done")->value, 0);
    EXPECT_EQ(q.FindResultByName("BUSY")->value, 3);
    EXPECT_EQ(q.FindResultByName(""), nullptr);
    EXPECT_EQ(q.FindResultByName(nullptr), nullptr);
    // The gap at q_2 does not end the loop, so q_3 becomes the second and last item.
    EXPECT_EQ(list.Last()->item->name, "Third");
}

TEST(QuestionCatalog, LongResultNameIsCutAndTerminated) {
    const std::string longName(300, 'n');
    const std::string text =
        "quest { info { int amount = 1 } q_1 { int r_amount = 1 results { int r1_value = 4 string r1_name = "
        "\"" +
        longName + "\" } } }";
    PtrList<cUI_Question> list;
    ASSERT_EQ(LoadQuestionsImage(list, test::R2TextImage(text)), 1);
    const QuestionResult& r = *list.First()->item->Results().First()->item;
    // The 300 characters are cut to 255, and the comparison would fail if the name ran on past its
    // terminator.
    EXPECT_EQ(std::string(r.name), std::string(255, 'n'));
}

TEST(QuestionCatalog, BadImagesLeaveAnEmptyList) {
    // One list serves all three failing loads, so the emptiness check at the end shows that none
    // of them left an entry behind.
    PtrList<cUI_Question> list;
    EXPECT_EQ(LoadQuestionsImage(list, test::R2TextImage("quest { q_1 { string name = \"x\" } }")),
              0);  // no info
    EXPECT_EQ(LoadQuestionsImage(list, std::vector<std::uint8_t>(7, 0xEE)), 0);
    EXPECT_EQ(LoadQuestionsImage(list, {}), 0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(QuestionCatalog, CountsPastTheLastEntryAreRefused) {
    // Kept fuzz cases: counts of 2147483647 over no entries, refused at once.
    for (const char* name : {"question_amount_int_max", "result_amount_int_max", "table_amount_int_max"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> image = test::FuzzRegression("quest_catalog", name);
        PtrList<cUI_Question> list;
        EXPECT_EQ(LoadQuestionsImage(list, image), 0);
        EXPECT_TRUE(list.IsEmpty());
        cUI_DataTable table;
        // The same bytes go through the table loader too. Only the image with the bad table count
        // fails there; the two question images load as a table without strings.
        EXPECT_EQ(table.LoadFromMemory(image, "fuzz.tab"),
                  std::string(name) == "table_amount_int_max" ? 0 : 1);
        EXPECT_TRUE(table.strings.IsEmpty());
    }
    struct Case {
        const char* text;
        std::int32_t answer;
        std::int32_t questions;
    };
    // A count is accepted when an entry with that number exists, even if lower ones are missing.
    // So r_amount 2 with only r2_value loads, but r_amount 2 with only an r1 entry fails the whole
    // image and leaves no questions. A smaller count just stops early: amount 2 over three blocks
    // gives two questions, and "Q_2" shows that block names ignore case.
    const Case cases[] = {
        {"quest { info { int amount = 3 } q_1 { } q_2 { } }", 0, 0},
        {"quest { info { int amount = 2 } q_1 { } Q_2 { } q_3 { } }", 1, 2},
        {"quest { info { int amount = 0 } }", 1, 0},
        {"quest { info { int amount = 1 } q_1 { int r_amount = 2 results { string r1_name = \"A\" } } }", 0,
         0},
        {"quest { info { int amount = 1 } q_1 { int r_amount = 2 results { int r2_value = 4 } } }", 1, 1},
        // Without a results block r_amount reads nothing.
        {"quest { info { int amount = 1 } q_1 { int r_amount = 2147483647 } }", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PtrList<cUI_Question> list;
        EXPECT_EQ(LoadQuestionsImage(list, test::R2TextImage(c.text)), c.answer);
        EXPECT_EQ(list.Count(), c.questions);
    }
    // Amount 3 needs s_2, which is not there. The load fails as a whole, so s_0 and s_1 are not
    // kept either.
    cUI_DataTable table;
    EXPECT_EQ(
        table.LoadFromMemory(test::R2TextImage("t { int amount = 3 string s_0 = \"a\" string s_1 = \"b\" }"),
                             "short.tab"),
        0);
    EXPECT_TRUE(table.strings.IsEmpty());
}

TEST(DataTable, StringsAreNumberedFromZeroUpToAmountLessOne) {
    cUI_DataTable table;
    const std::string text =
        "table { int amount = 3 string name = \"Colours\" string s_0 = \"Red\" string s_1 = \"Green\"\n"
        "        string s_2 = \"Blue\" string s_3 = \"Never\" }";
    ASSERT_EQ(table.LoadFromMemory(test::R2TextImage(text), "colours.tab"), 1);
    EXPECT_EQ(table.name, "Colours");
    // Amount 3 covers s_0 to s_2, so s_3 is left out.
    EXPECT_EQ(Strings(table), (std::vector<std::string>{"Red", "Green", "Blue"}));
    // A failed load into a table that is already filled drops its old strings, so callers cannot
    // fall back on them.
    EXPECT_EQ(table.LoadFromMemory(std::vector<std::uint8_t>(3, 1), "bad.tab"), 0);
    EXPECT_TRUE(table.strings.IsEmpty());
}

// The base folder is shared by the process. It is saved after the session's set-up and put back
// before the session's tear-down, so the session ends with the folder it started with.
class CatalogFolder : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
    }
    void TearDown() override {
        platform::SetBaseFolder(previous_);
        UISession::TearDown();
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        // The string is built from an iterator pair, so zero bytes in an image do not end it
        // early.
        dir_.write(relative, std::string(bytes.begin(), bytes.end()));
    }
    test::TempDir dir_;
    std::string previous_;
};

TEST_F(CatalogFolder, LooseTablesAreListedByPathAndABadOneIsSkipped) {
    Write("lib/tables/a.tab",
          test::R2TextImage("t { int amount = 1 string name = \"A\" string s_0 = \"x\" }"));
    // The upper-case extension must still match, and a table without an amount is valid. The five
    // bytes in c.tab are skipped without failing the call, and notes.txt is passed over although
    // its content would parse.
    Write("lib/tables/b.TAB", test::R2TextImage("t { string name = \"B\" }"));
    Write("lib/tables/c.tab", std::vector<std::uint8_t>(5, 0xFF));
    Write("lib/tables/notes.txt", test::R2TextImage("t { string name = \"N\" }"));
    System().SetPath(5, "lib");
    const std::filesystem::path before = std::filesystem::current_path();
    PtrList<cUI_DataTable> list;
    ASSERT_EQ(LoadDataTables(list), 1);
    // Listing the folder must leave the process's working directory as it was.
    EXPECT_EQ(std::filesystem::current_path(), before);
    std::vector<std::string> names;
    for (auto* n = list.First(); n; n = n->next) names.push_back(n->item->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

TEST_F(CatalogFolder, QuestionsLoadFromTheWorldFolder) {
    Write("ASSETS/WORLD/quest.r2",
          test::R2TextImage("q { info { int amount = 1 } q_1 { string name = \"Only\" } }"));
    ASSERT_EQ(LoadQuestions(System().Questions()), 1);
    EXPECT_EQ(System().Questions().Count(), 1);
    PtrList<cUI_Question> none;
    // With the earlier base folder back in place the quest file is no longer found, and the answer
    // turns to 0.
    platform::SetBaseFolder(previous_);
    EXPECT_EQ(LoadQuestions(none), 0);
}

}  // namespace
}  // namespace varnok::ui
