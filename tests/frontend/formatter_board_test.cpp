// The chairman, stadium, career and profile fields through the registry the
// front end fills, on the sample world with the user at club 1; the figures
// the tests read are the ones they set.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "base/object_types.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_table.h"
#include "economy/user_stadium.h"
#include "frontend/field_registrars.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/element_id.h"
#include "ui/elements/row_source.h"
#include "ui/elements/text.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/city.h"
#include "world/country.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Every check goes through the registry: a test changes world state, fills a request, runs the
// callback found under a context and field number, then reads the answer from the result code and
// the request itself.
class FormatterBoardTest : public SampleWorldTest {
protected:
    void SetUp() override {
        // The copy is taken before anything can fail or start a career. GoogleTest runs TearDown
        // even after a failed SetUp, so the copy must already hold the earlier state by then.
        saved_ = GetLoggedUser();
        SampleWorldTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the career would be started on a half-built world.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        frontend::RegisterDataFields(registry_);
    }
    // The names a test typed go: a later test's new game would otherwise
    // name its manager after them.
    void TearDown() override {
        // The base goes first and the saved copy is written last, so whatever the base tear-down
        // leaves in the logged user is overwritten too.
        SampleWorldTest::TearDown();
        GetLoggedUser() = saved_;
    }

    // Returns the callback's own result, or -1 when nothing is registered under the pair. No test
    // here expects -1, so a missing field fails the caller's check as well. The callback writes
    // into the caller's request, which is why it is passed by reference.
    std::int32_t Ask(ui::cUI_FieldRequest& request, std::int32_t context, std::int32_t index) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        return callback ? callback(&request) : -1;
    }

    ui::cUI_DataRegistry registry_;
    UserManager* user_ = nullptr;
    LoggedUser saved_;
};

// Name ids come from the world files unchecked: one past the world's text
// table (as a hostile file gives) names nothing, the same way for every kind
// named by id, and the board screen's stadium field shows an empty name.
TEST_F(FormatterBoardTest, ANameIdPastTheTextTableIsAnEmptyName) {
    constexpr std::uint16_t kPastTheTable = 0xFFFF;
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    Stadium* stadium = refs::GetStadium(club->m_stadium);
    ASSERT_NE(stadium, nullptr);
    Country* country = refs::ToCountry(club->m_country);
    City* city = nullptr;
    // Slots can be empty, so the scan takes the first city that exists; if the first 1000 indexes
    // give none, the assertion below stops the test.
    for (std::int32_t i = 0; !city && i < 1000; ++i) city = world_->Cities().GetItem(i);
    ASSERT_NE(city, nullptr);
    ASSERT_NE(country, nullptr);
    // The bad id goes into each of these name fields before any name is read, so the result
    // doesn't depend on which of them a getter picks.
    stadium->nameId = kPastTheTable;
    city->nameId = kPastTheTable;
    country->nameId = kPastTheTable;
    country->nameId2 = kPastTheTable;
    country->nameId3 = kPastTheTable;
    country->nameId4 = kPastTheTable;
    country->nameId6 = kPastTheTable;
    country->nameId7 = kPastTheTable;
    country->nationalityId = kPastTheTable;
    for (const char* name :
         {stadium->GetName(), city->GetName(), country->GetName(), country->GetNationality()}) {
        // Null and "" are different answers here: a getter must hand back a readable string even
        // for a bad id.
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "");
    }
    ui::cUI_FieldRequest request;
    request.inputRef = stadium->ref;
    // The result is still 1: an empty name counts as an answered field, not a refused one.
    EXPECT_EQ(Ask(request, 22, 23), 1);
    EXPECT_STREQ(request.Text(), "");
}

TEST_F(FormatterBoardTest, StadiumLevelChoiceAndProject) {
    UserStadium& project = world_->GetUserStadium();
    project.ClearProject();
    // At level 6 there is nothing higher to choose, so the field reports 0 choices.
    project.currentLevel = 6;
    ui::cUI_FieldRequest top;
    EXPECT_EQ(Ask(top, 22, 369), 0);

    project.currentLevel = 2;
    ui::cUI_FieldRequest count;
    // Without a row source the field answers with the number of choices. From level 2 these are 3,
    // 4, 5 and 6, hence 4.
    EXPECT_EQ(Ask(count, 22, 369), 4);
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest item;
    item.source = &holder;
    // Rows count from 0, so row 1 above level 2 is the second choice, level 4. Asking for the row
    // also stores that level as the project's target, as the check on targetLevel shows.
    item.row = 1;
    ASSERT_EQ(Ask(item, 22, 369), 1);
    EXPECT_STREQ(item.Text(), "4");
    EXPECT_EQ(project.targetLevel, 4);

    // While a project runs, pressing the build button changes nothing.
    project.active = true;
    // The target differs from the 4 stored above and the date is an arbitrary mark, so a press
    // that rewrote either one would show.
    project.targetLevel = 5;
    project.startDate = 1234;
    ui::cUI_FieldRequest press;
    // Mode 1 makes the request a press; the default mode only reads. The press still answers 1
    // although it is ignored.
    press.mode = 1;
    EXPECT_EQ(Ask(press, 22, 370), 1);
    EXPECT_EQ(project.targetLevel, 5);
    EXPECT_EQ(project.startDate, 1234u);
    EXPECT_TRUE(project.active);
    // And the choice shows the target.
    ui::cUI_FieldRequest shown;
    // The level is still 2, yet the answer is now 1 and not the 4 choices seen before: a running
    // project replaces the choice with its single target.
    EXPECT_EQ(Ask(shown, 22, 369), 1);
    EXPECT_STREQ(shown.Text(), "5");

    // Without a project the figures show "-".
    project.ClearProject();
    project.active = false;
    // The dash is only the text; the number behind it must be 0, so code that reads the value gets
    // no leftover figure.
    for (std::int32_t field : {344, 345, 346, 368}) {
        ui::cUI_FieldRequest request;
        EXPECT_EQ(Ask(request, 22, field), 1);
        EXPECT_STREQ(request.Text(), "-") << field;
        EXPECT_EQ(request.value, 0) << field;
    }
    ui::cUI_FieldRequest weeks;
    EXPECT_EQ(Ask(weeks, 22, 367), 1);
    // The duration field differs from the four above: with no project it prints a zero with its
    // unit, not a dash.
    EXPECT_STREQ(weeks.Text(), "0 weeks");
}

// The precision matters because the result is cut, not rounded. For 29 of 50, 0.58 times 100 is 58
// in single precision, but in double precision it lands just under 58 and would be cut to 57.
TEST_F(FormatterBoardTest, CareerPercentagesAreSinglePrecisionSharesTruncated) {
    Manager* manager = refs::GetManager(ObjectRef{2, ObjectType::kClub});
    ASSERT_NE(manager, nullptr);
    // With an empty record every share would divide by zero matches; the fields must answer "0"
    // with a null result reference instead.
    manager->matchRecord = {};
    for (std::int32_t field = 565; field <= 576; ++field) {
        ui::cUI_FieldRequest request;
        request.inputRef = manager->GetRef();
        EXPECT_EQ(Ask(request, 2, field), 1);
        EXPECT_STREQ(request.Text(), "0") << field;
        EXPECT_EQ(request.value, 0) << field;
        EXPECT_TRUE(request.resultRef.IsNull()) << field;
    }
    // All matches: 29 won, 11 drawn, 10 lost of 50; league: 1 of 3 each.
    manager->matchRecord[0] = {29, 11, 10};
    // Only the first two entries are filled; the rest of the record stays at zero from the reset
    // above.
    manager->matchRecord[1] = {1, 1, 1};
    struct Case {
        std::int32_t field;
        const char* text;
    };
    // The shares are 29/50 = 58, 11/50 = 22 and 10/50 = 20, and 1/3 = 33.3 is cut to 33. The plain
    // counts are 29 + 11 + 10 = 50 and 1 + 1 + 1 = 3.
    for (const Case& c : {Case{574, "58"}, Case{575, "22"}, Case{576, "20"}, Case{565, "33"}, Case{564, "50"},
                          Case{558, "29"}, Case{561, "3"}, Case{568, "0"}}) {
        ui::cUI_FieldRequest request;
        request.inputRef = manager->GetRef();
        EXPECT_EQ(Ask(request, 2, c.field), 1);
        EXPECT_STREQ(request.Text(), c.text) << c.field;
    }
}

TEST_F(FormatterBoardTest, VacantJobsLeaveOutManagedCandidateAndAppliedClubs) {
    const Club* own = refs::ToClub(kUserClub);
    ASSERT_NE(own, nullptr);
    const Competition* league = refs::ToCompetition(own->m_league)->GetCompetition();
    ASSERT_NE(league, nullptr);
    RefList clubs;
    clubs.Allocate(100);
    league->GetCurrentTable().ListClubs(clubs);
    // Five clubs cover the user's own and the three emptied below, with one to spare.
    ASSERT_GE(clubs.Count(), 5);
    // Three clubs of the user's league lose their managers; one of them gets
    // a candidate and the user applies to another.
    std::vector<Club*> emptied;
    for (const ObjectRef& ref : clubs) {
        Club* club = refs::ToClub(ref);
        if (!club || ref == kUserClub || emptied.size() == 3) continue;
        const ObjectRef manager = club->GetRoster()->GetManager();
        if (!manager.IsNull()) club->GetRoster()->RemoveMember(manager);
        // Any candidate already waiting is cleared, so the one set below is the only one among the
        // three clubs.
        club->m_pending_manager = {};
        emptied.push_back(club);
    }
    ASSERT_EQ(emptied.size(), 3u);
    // The first emptied club is left as a plain vacancy. It is the control: it must be listed,
    // which shows that the other two are missing for their own reasons.
    emptied[1]->m_pending_manager = ObjectRef{5, ObjectType::kComputerManager};
    user_->AddJobApplication(emptied[2]->m_ref, 0);
    // Confirms that the application was stored; otherwise the club's absence from the list would
    // prove nothing about applications.
    ASSERT_NE(user_->HasJobApplication(emptied[2]->m_ref), 0);

    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest request;
    request.source = &holder;
    ASSERT_EQ(Ask(request, 17, 537), 1);
    std::set<std::uint16_t> listed;
    // Rows are compared by club index alone, which is enough because the checks below ask about
    // clubs only.
    for (std::int32_t r = 0; r < holder.RowCount(); ++r) listed.insert(holder.GetRowRef(r).index);
    EXPECT_EQ(listed.count(emptied[0]->m_ref.index), 1u);
    EXPECT_EQ(listed.count(emptied[1]->m_ref.index), 0u);
    EXPECT_EQ(listed.count(emptied[2]->m_ref.index), 0u);
    EXPECT_EQ(listed.count(kUserClub.index), 0u);

    // No active country: an empty list, and done.
    for (std::int32_t i = 1; i < world_->Countries().SlotCount(); ++i) {
        // Only the active bit is cleared; the country's other flags stay as they were.
        if (Country* country = world_->Countries().GetItem(i)) country->flags &= ~Country::kFlagActive;
    }
    // A fresh holder is used, so the zero rows can't be confused with the rows of the first
    // request.
    ui::cUI_RowSourceHolder none;
    ui::cUI_FieldRequest empty;
    empty.source = &none;
    EXPECT_EQ(Ask(empty, 17, 537), 1);
    EXPECT_EQ(none.RowCount(), 0);
}

TEST_F(FormatterBoardTest, NewManagerNameTakesTheTextElementsWords) {
    struct Case {
        const char* text;
        const char* first;
        const char* surname;
    };
    // The split is at the first space, so "Sam de Vries" keeps "de Vries" whole as the surname. A
    // single word becomes the surname, and the first name is then one space, not empty.
    for (const Case& c : {Case{"Alex Morgan", "Alex", "Morgan"}, Case{"Sam de Vries", "Sam", "de Vries"},
                          Case{"Solo", " ", "Solo"}}) {
        ui::cUI_Text text;
        text.SetIdWord(ui::MakeIdWord(ui::kKindText, 3));
        text.SetDataText(c.text);
        ui::cUI_FieldRequest press;
        // The typed words reach the callback only through the owner, the text element the request
        // comes from.
        press.owner = &text;
        press.mode = 1;
        EXPECT_EQ(Ask(press, 17, 35), 1);
        EXPECT_STREQ(GetLoggedUser().firstName, c.first) << c.text;
        EXPECT_STREQ(GetLoggedUser().surname, c.surname) << c.text;
        ui::cUI_FieldRequest shown;
        EXPECT_EQ(Ask(shown, 17, 35), 1);
        // Reading back joins both parts with a space, so "Solo" comes out with two spaces in
        // front: its one-space first name and the joining one.
        EXPECT_EQ(std::string(shown.Text()), std::string(c.first) + " " + c.surname);
    }
}

TEST_F(FormatterBoardTest, YearsAtTheClubAndTheBoardsView) {
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    club->GetRoster()->managerArrivedAt = Now();
    // The clock counts minutes, so this moves it 365 days of 1440 minutes. The arrival must be
    // stamped first, while Now() still gives the old time.
    world_->Clock().SetMinutes(Now() + 365 * 1440);
    ui::cUI_FieldRequest years;
    EXPECT_EQ(Ask(years, 17, 539), 1);
    // The year in progress counts: one full year after arrival the manager is in his second.
    EXPECT_STREQ(years.Text(), "2");
    EXPECT_EQ(years.resultRef, kUserClub);

    ui::cUI_FieldRequest first;
    ui::cUI_FieldRequest second;
    EXPECT_EQ(Ask(first, 17, 540), 1);
    EXPECT_EQ(Ask(second, 17, 541), 1);
    EXPECT_STREQ(first.Text(), second.Text());
    EXPECT_EQ(first.value, second.value);
    // A chairman has no index of his own: his reference is the club's index with the chairman
    // type.
    EXPECT_EQ(first.resultRef, (ObjectRef{kUserClub.index, ObjectType::kChairman}));
}

}  // namespace
}  // namespace varnok::test
