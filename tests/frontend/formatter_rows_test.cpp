// League-table rows, ranking rows, club facilities and the competition
// fields, asked through the registry the front end fills, on the sample
// world with the user at club 1. Rows and keys the tests read are the ones
// they put into the spreadsheet's holder themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_types.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table_row.h"
#include "economy/offer.h"
#include "frontend/field_registrars.h"
#include "frontend/flow_words.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_stats.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/elements/row_source.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Serves as input where a club reference is needed but the answer comes from elsewhere: the day's
// result slots for field 617, the owner's navigation index for field 704.
constexpr ObjectRef kClub1{1, ObjectType::kClub};

// Each test takes the same path: it sets up world state or rows in holder_, fills a field request,
// lets Ask run the callback registered for that context and index, then checks the return code and
// what the callback wrote into the request. The registry and the holder are members, so gtest
// gives each test new ones, while the day's result slots live outside the fixture and have to be
// emptied in SetUp.
class FormatterRowsTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the career would be started on a world that failed to load.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        // Asked for only after the career has started; the null check matters because the facility
        // test writes the balance and the requests straight through this pointer.
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        frontend::RegisterDataFields(registry_);
        // These slots outlive a single test, and field 617 answers from them, so a reference left
        // behind by an earlier test would change its result.
        frontend::DaysResultsRefs.fill(ObjectRef{});
    }

    // Asks field (context, index) with the given input, holder, row and mode.
    std::int32_t Ask(ui::cUI_FieldRequest& request, std::int32_t context, std::int32_t index) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        // An EXPECT and not an ASSERT, because gtest's fatal assertions need a function returning
        // void. The -1 below then stands for a missing callback and matches none of the return
        // codes the tests compare with.
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        return callback ? callback(&request) : -1;
    }

    // A league table of the rows given, in the spreadsheet's holder.
    void PutTable(std::initializer_list<CompetitionTableRow> rows) {
        // Kind 3 goes with GetTableRows, kind 2 in the ranking test with GetListRows, so the
        // source is made before its rows are fetched. A second call in the same test has to start
        // from an empty table; the blank-table check depends on that.
        ASSERT_EQ(holder_.CreateRowSource(3), 1);
        DynArray<ui::LeagueTableEntry>* table = holder_.GetTableRows();
        // Eight is room and not a row count: after two Adds, row 2 must still be answered as past
        // the table.
        table->Resize(8);
        for (const CompetitionTableRow& row : rows) table->Add({row.Word0(), row.Word1()});
    }

    // Points are passed in and not worked out from the results, so a caller has to keep them
    // consistent: 5 won and 2 drawn give 5 * 3 + 2 = 17. Games played and goal difference are not
    // passed, as the fields derive them.
    static CompetitionTableRow Row(std::uint32_t club, std::uint32_t won, std::uint32_t drawn,
                                   std::uint32_t lost, std::uint32_t goalsFor, std::uint32_t goalsAgainst,
                                   std::uint32_t points) {
        CompetitionTableRow row;
        row.SetClubId(club);
        row.SetWon(won);
        row.SetDrawn(drawn);
        row.SetLost(lost);
        row.SetGoalsFor(goalsFor);
        row.SetGoalsAgainst(goalsAgainst);
        row.SetPoints(points);
        return row;
    }

    ui::cUI_DataRegistry registry_;
    ui::cUI_RowSourceHolder holder_;
    // Not owned; it points at the logged user's manager in the sample world.
    UserManager* user_ = nullptr;
};

TEST_F(FormatterRowsTest, LeagueTableRowsFormatTheirCellsAndAnEmptyTableStaysBlank) {
    PutTable({Row(2, 5, 2, 1, 14, 6, 17), Row(1, 3, 2, 3, 9, 11, 11)});
    struct Case {
        std::int32_t field;
        std::int32_t row;
        const char* text;
        std::int32_t value;
    };
    // Three cells are derived. Field 248 is the row plus one, so row 1 shows 2; field 250 adds the
    // results, 5 + 2 + 1 = 8; field 256 subtracts the goals, 9 - 11 = -2, which also covers the
    // minus sign.
    const Case cases[] = {
        {248, 1, "2", 2},   {250, 0, "8", 8}, {251, 0, "5", 5},   {252, 0, "1", 1},   {253, 0, "2", 2},
        {254, 0, "14", 14}, {255, 0, "6", 6}, {256, 1, "-2", -2}, {257, 1, "11", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ui::cUI_FieldRequest request;
        request.source = &holder_;
        request.row = c.row;
        EXPECT_EQ(Ask(request, 23, c.field), 1);
        EXPECT_STREQ(request.Text(), c.text);
        EXPECT_EQ(request.value, c.value);
        // Whichever cell is asked for, the result refers to the club of that row.
        EXPECT_EQ(request.resultRef,
                  (ObjectRef{static_cast<std::uint16_t>(c.row == 0 ? 2 : 1), ObjectType::kClub}));
    }
    // A row past the table, or no holder: no data.
    ui::cUI_FieldRequest past;
    past.source = &holder_;
    past.row = 2;
    EXPECT_EQ(Ask(past, 23, 257), 0);
    ui::cUI_FieldRequest none;
    EXPECT_EQ(Ask(none, 23, 257), 0);

    // A table without rows is not treated like a row past the end: each field returns 1 with a
    // single space, where row 2 of the filled table returned 0.
    PutTable({});
    for (std::int32_t field = 248; field <= 257; ++field) {
        ui::cUI_FieldRequest request;
        request.source = &holder_;
        EXPECT_EQ(Ask(request, 23, field), 1) << field;
        EXPECT_STREQ(request.Text(), " ") << field;
    }
}

TEST_F(FormatterRowsTest, OnlyTheUsersClubIsNamedInGold) {
    // The user's club is put in the second row, so the gold must follow the club and cannot come
    // from being first.
    PutTable({Row(2, 1, 0, 0, 1, 0, 3), Row(1, 0, 0, 1, 0, 1, 0)});
    const Club* other = refs::ToClub(ObjectRef{2, ObjectType::kClub});
    ASSERT_NE(other, nullptr);
    for (std::int32_t row : {0, 1}) {
        ui::cUI_FieldRequest request;
        request.source = &holder_;
        request.row = row;
        ASSERT_EQ(Ask(request, 23, 249), 1);
        const std::array<std::uint8_t, 4> expected = row == 1
                                                         ? std::array<std::uint8_t, 4>{255, 215, 0, 255}
                                                         : std::array<std::uint8_t, 4>{255, 255, 255, 255};
        EXPECT_EQ(request.colour, expected) << row;
        EXPECT_EQ(request.iconPage, 3) << row;
    }
    // The row is left at its default, which has to name the club in the first row.
    ui::cUI_FieldRequest request;
    request.source = &holder_;
    ASSERT_EQ(Ask(request, 23, 249), 1);
    EXPECT_STREQ(request.Text(), other->GetName());
}

TEST_F(FormatterRowsTest, RankingRowsShowTheirKeysAndAverages) {
    ASSERT_EQ(holder_.CreateRowSource(2), 1);
    DynArray<ListRow>* rows = holder_.GetListRows();
    ASSERT_EQ(rows->ResizeRows(3), 1);
    // The rows differ on purpose: one complete, one with keys but a null reference, and one whose
    // first key, the divisor of the averages, is 0.
    rows->Add(ListRow{{7, ObjectType::kPlayer}, {5, 1234, 6, 9}});
    rows->Add(ListRow{{0, 0}, {4, 800, 6, 9}});
    rows->Add(ListRow{{8, ObjectType::kPlayer}, {0, 300, 1, 2}});
    struct Case {
        std::int32_t field;
        std::int32_t row;
        const char* text;
        std::int32_t value;
    };
    // The average is the second key divided by the first, cut to a whole number: 1234 / 5 = 246,
    // shown as 2.46 by field 260 and as 246 by field 262. The null reference in row 1 turns its
    // plain keys into 0 but leaves its average, 800 / 4 = 200. With a divisor of 0, field 260
    // shows a blank and field 262 shows 0.
    const Case cases[] = {
        {259, 0, "5", 5},       {260, 0, "2.46", 1234}, {260, 1, "2.00", 800}, {260, 2, " ", 300},
        {261, 0, "1234", 1234}, {261, 1, "0", 0},       {262, 0, "246", 246},  {262, 1, "200", 200},
        {262, 2, "0", 0},       {263, 0, "1234", 1234}, {264, 0, "6", 6},      {265, 1, "0", 0},
        {266, 0, "9", 9},       {259, 1, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " row " + std::to_string(c.row));
        ui::cUI_FieldRequest request;
        request.source = &holder_;
        request.row = c.row;
        EXPECT_EQ(Ask(request, 24, c.field), 1);
        EXPECT_STREQ(request.Text(), c.text);
        EXPECT_EQ(request.value, c.value);
        // Unlike the league table, these cells hand back no reference, even for a row that holds a
        // player.
        EXPECT_TRUE(request.resultRef.IsNull());
    }
    ui::cUI_FieldRequest none;
    EXPECT_EQ(Ask(none, 24, 259), 0);
}

TEST(ListRowArray, ResizeRowsMakesEmptyRowsOrBorrowsABuffer) {
    DynArray<ListRow> rows;
    // Zero and negative sizes are refused with 0 and leave the capacity as it was.
    EXPECT_EQ(rows.ResizeRows(0), 0);
    EXPECT_EQ(rows.ResizeRows(-3), 0);
    EXPECT_EQ(rows.Capacity(), 0);
    ASSERT_EQ(rows.ResizeRows(2), 1);
    EXPECT_EQ(rows.Capacity(), 2);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_FALSE(rows.IsBorrowed());
    // Reads beyond Count, which is still 0, but within the capacity: the reserved slots must
    // already hold empty rows.
    EXPECT_EQ(rows.Data()[1], ListRow{});
    ListRow outside[3];
    // Marks the buffer so that the comparison after the borrow proves its rows were reset and not
    // merely adopted.
    outside[0].keys[0] = 99;
    ASSERT_EQ(rows.ResizeRows(3, outside), 1);
    EXPECT_TRUE(rows.IsBorrowed());
    EXPECT_EQ(outside[0], ListRow{});
    // Locals are destroyed in reverse order, so the borrowed buffer goes before the array does;
    // the array lets go of it while it still exists.
    rows.Release();
}

TEST_F(FormatterRowsTest, FacilityLevelChoiceCountsTheHigherLevels) {
    Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    Offer* shop = club->GetClubShop();
    ASSERT_NE(shop, nullptr);
    // With no source set, the field is a count query. The top level is 3, so the answer is 3 minus
    // the current level: none left at 3, two at level 1, one at level 2.
    for (const auto& [level, count] : {std::pair{3, 0}, std::pair{1, 2}, std::pair{2, 1}}) {
        shop->level = level;
        ui::cUI_FieldRequest request;
        request.inputRef = shop->ownRef;
        EXPECT_EQ(Ask(request, 25, 361), count) << level;
    }
    // An item of the list: the level above the facility's plus the row.
    shop->level = 1;
    ui::cUI_FieldRequest item;
    item.inputRef = shop->ownRef;
    item.source = &holder_;
    item.row = 1;
    ASSERT_EQ(Ask(item, 25, 361), 1);
    // Setting a source turns the same field into an item query. Level 1 plus one, plus row 1,
    // gives level 3.
    EXPECT_EQ(item.value, 3);
    EXPECT_STREQ(item.Text(), "Superior");
}

TEST_F(FormatterRowsTest, FacilityRequestsStoreTheLevelAndLetTheChairmanAnswer) {
    Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    Offer* medical = club->GetMedicalCentre();
    Offer* shop = club->GetClubShop();
    ASSERT_NE(medical, nullptr);
    ASSERT_NE(shop, nullptr);
    // Makes a choice in the level list the way the screen would. The chosen level is kept outside
    // the request, and the later press of field 362 or 614 picks it up, so the facility's level
    // must be set before this is called.
    const auto choose = [&](const Offer& facility, std::int32_t row) {
        ui::cUI_FieldRequest request;
        request.inputRef = facility.ownRef;
        request.source = &holder_;
        request.row = row;
        Ask(request, 25, 361);
    };
    EmptyInbox();

    // The medical centre's own request, with money enough: the quote is
    // posted and the request stays.
    medical->level = 1;
    // From level 1, row 0 means level 2, the number expected in the stored request below.
    choose(*medical, 0);
    user_->ledger.balance = 2000000000;
    {
        // Each step has its own recorder in its own block, so posts of one step are not counted in
        // the next.
        MessagePostRecorder recorder;
        ui::cUI_FieldRequest request;
        request.inputRef = medical->ownRef;
        request.mode = 1;
        EXPECT_EQ(Ask(request, 25, 362), 1);
        EXPECT_EQ(user_->facilityRequests[0], 2);
        EXPECT_EQ(recorder.Count(1006), 1);
        EXPECT_EQ(recorder.Count(1009), 0);
    }
    // Without the commit flag nothing happens.
    user_->facilityRequests[0] = 0;
    {
        MessagePostRecorder recorder;
        ui::cUI_FieldRequest request;
        request.inputRef = medical->ownRef;
        EXPECT_EQ(Ask(request, 25, 362), 1);
        EXPECT_EQ(user_->facilityRequests[0], 0);
        EXPECT_TRUE(recorder.Posts().empty());
    }
    // The club shop pressed with a balance below the quote: refused, cleared.
    shop->level = 1;
    choose(*shop, 0);
    user_->ledger.balance = 0;
    {
        MessagePostRecorder recorder;
        // No facility is passed in: field 614 finds the shop itself. Its request sits in slot 1,
        // the medical centre's in slot 0.
        ui::cUI_FieldRequest request;
        request.mode = 1;
        EXPECT_EQ(Ask(request, 25, 614), 1);
        EXPECT_EQ(user_->facilityRequests[1], 0);
        EXPECT_EQ(recorder.Count(1003), 1);
        EXPECT_EQ(recorder.Last(1003)->subject, (ObjectRef{kUserClub.index, ObjectType::kChairman}));
    }
}

TEST_F(FormatterRowsTest, FacilityPicturesFollowTheLevel) {
    Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    struct Case {
        std::int32_t field;
        Offer* facility;
        std::int32_t level;
        const char* name;
    };
    // The prefix of a name depends on the facility, and the digit after the L is its level.
    const Case cases[] = {
        {363, club->GetClubShop(), 2, "CS_L2a30"},
        {363, club->GetClubShop(), 3, "CS_L3b70"},
        {364, club->GetTrainingCentre(), 1, "TF_L2c01"},
        {365, club->GetMedicalCentre(), 3, "MC_L3c43"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.facility, nullptr);
        // Set inside the loop and not beforehand, because the first two cases share the club shop
        // at levels 2 and 3.
        c.facility->level = c.level;
        ui::cUI_FieldRequest request;
        request.inputRef = kUserClub;
        EXPECT_EQ(Ask(request, 25, c.field), 1);
        EXPECT_STREQ(request.iconName.data(), c.name);
        // The club goes in, but the facility's own reference comes out.
        EXPECT_EQ(request.resultRef, c.facility->ownRef);
    }
}

TEST_F(FormatterRowsTest, FirstDaysResultUsesUpTheSlots) {
    // Nothing to show for a club: "-", the slots untouched.
    frontend::DaysResultsRefs[frontend::kResults32] = ObjectRef{};
    {
        ui::cUI_FieldRequest request;
        request.inputRef = kClub1;
        EXPECT_EQ(Ask(request, 5, 617), 1);
        EXPECT_STREQ(request.Text(), "-");
        EXPECT_TRUE(request.resultRef.IsNull());
    }
    // A cup slot: its name, and every slot emptied.
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    ASSERT_NE(league, nullptr);
    // Two slots are filled although one is enough for the text, so the last loop shows that the
    // slots not used for the answer are emptied as well. A league's reference will do here, since
    // the field names whatever competition the slot holds.
    frontend::DaysResultsRefs[frontend::kResultsCup1] = league->GetRef();
    frontend::DaysResultsRefs[frontend::kResults32] = league->GetRef();
    ui::cUI_FieldRequest request;
    request.inputRef = kClub1;
    EXPECT_EQ(Ask(request, 5, 617), 1);
    EXPECT_STREQ(request.Text(), league->GetName());
    EXPECT_EQ(request.resultRef, league->GetRef());
    for (const ObjectRef& ref : frontend::DaysResultsRefs) EXPECT_TRUE(ref.IsNull());
}

TEST_F(FormatterRowsTest, CompetitionListsAndChoices) {
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    ASSERT_NE(league, nullptr);
    Competition* running = league->GetCompetition();
    ASSERT_NE(running, nullptr);

    // The league table: every club of the competition, by points.
    ui::cUI_FieldRequest table;
    table.inputRef = league->GetRef();
    table.source = &holder_;
    ASSERT_EQ(Ask(table, 23, 258), 1);
    EXPECT_EQ(holder_.RowCount(), static_cast<std::int32_t>(running->TeamAmount()));

    // The week choice of a season whose fixtures are not made yet.
    const bool made = running->FixturesMade();
    running->SetFixturesMade(false);
    ui::cUI_FieldRequest weeks;
    weeks.inputRef = league->GetRef();
    // Kept non-fatal so that a mismatch still reaches the line that puts the fixtures flag back;
    // the name list below uses the same competition.
    EXPECT_EQ(Ask(weeks, 15, 419), 1);
    running->SetFixturesMade(made);

    // The clubs by the string id of their names.
    ui::cUI_RowSourceHolder clubs;
    ui::cUI_FieldRequest byName;
    byName.inputRef = league->GetRef();
    byName.source = &clubs;
    ASSERT_EQ(Ask(byName, 15, 582), 1);
    ASSERT_EQ(clubs.RowCount(), static_cast<std::int32_t>(running->TeamAmount()));
    for (std::int32_t r = 1; r < clubs.RowCount(); ++r) {
        // Neighbours are compared by name id and not by text, so the order need not be
        // alphabetical; equal ids are allowed.
        EXPECT_LE(refs::ToClub(clubs.GetRowRef(r - 1))->m_name, refs::ToClub(clubs.GetRowRef(r))->m_name);
    }
    // The request named the definition, yet the result refers to the competition running under it.
    EXPECT_EQ(byName.resultRef, running->GetRef());
}

TEST_F(FormatterRowsTest, AttendancesWithoutARunningCompetitionCreateNothing) {
    CompetitionDefinition* idle = nullptr;
    // Slot 0 is skipped and empty slots are passed over; the search wants a definition that exists
    // but has no competition.
    for (std::int32_t i = 1; i < world_->Definitions().SlotCount() && !idle; ++i) {
        CompetitionDefinition* definition = world_->Definitions().GetItem(i);
        if (definition && !definition->GetCompetition()) idle = definition;
    }
    ASSERT_NE(idle, nullptr);
    ui::cUI_FieldRequest request;
    request.inputRef = idle->GetRef();
    request.source = &holder_;
    // The return code is 1 even though no row source was made, so a 1 from this field does not
    // promise rows.
    EXPECT_EQ(Ask(request, 5, 271), 1);
    EXPECT_FALSE(holder_.HasRowSource());
}

TEST_F(FormatterRowsTest, RoundLabelsNameItemsZeroToSeven) {
    ui::cUI_Poly owner;
    struct Case {
        std::int32_t item;
        std::int32_t result;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 1, "FIRST ROUND"}, Case{7, 1, "FINAL"}, Case{8, 0, " "}, Case{-1, 0, " "}}) {
        // The item comes from the owner's navigation store, not from the request's row or input.
        // Valid items run from 0 to 7, so 8 and -1 test the nearest value on either side.
        owner.GetNavStore().index = c.item;
        ui::cUI_FieldRequest request;
        request.owner = &owner;
        request.inputRef = kClub1;
        EXPECT_EQ(Ask(request, 16, 704), c.result) << c.item;
        EXPECT_STREQ(request.Text(), c.text) << c.item;
    }
    ui::cUI_FieldRequest noOwner;
    EXPECT_EQ(Ask(noOwner, 16, 704), 0);
}

TEST_F(FormatterRowsTest, SeasonWindowTextsNameOnePairForTheSingleWindowLeagues) {
    // Definition 1: two windows; definition 3: the one window alone.
    struct Case {
        std::uint16_t definition;
        std::int32_t field;
        const char* text;
    };
    // Field 151 gives the first window, 155 the second, and 156 joins both with an ampersand. With
    // a single window, 156 must give the same text as 151, with no dangling separator.
    const Case cases[] = {
        {1, 151, "June - August"}, {1, 155, "January"},      {1, 156, "June - August & January"},
        {3, 151, "June - March"},  {3, 156, "June - March"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.definition) + "/" + std::to_string(c.field));
        const CompetitionDefinition* definition = world_->Definitions().GetItem(c.definition);
        ASSERT_NE(definition, nullptr);
        ASSERT_NE(definition->GetCompetition(), nullptr);
        ui::cUI_FieldRequest request;
        request.inputRef = definition->GetRef();
        EXPECT_EQ(Ask(request, 15, c.field), 1);
        EXPECT_STREQ(request.Text(), c.text);
        EXPECT_EQ(request.resultRef, definition->GetRef());
    }
}

TEST_F(FormatterRowsTest, TheChosenDaysFixturesNeedADateInTheParentBox) {
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    ui::UIP_SELECTBOX days;
    days.SetIdWord(ui::MakeIdWord(ui::kKindSelectBox, 12));
    ui::cUI_Poly list;
    list.GetNavStore().dataParent = days.IdWord();
    // The list reaches its parent through an id word and a cached pointer, so both are set here
    // and both are cleared for the case without a box.
    list.GetNavStore().dataParentCache = &days;
    // No date chosen: no data; a date: its value, and the list made.
    for (const std::int32_t date : {0, static_cast<std::int32_t>(Now())}) {
        days.SetDataValue(date);
        // A new holder on each turn, so the check for a row source speaks only of the date just
        // asked.
        ui::cUI_RowSourceHolder rows;
        ui::cUI_FieldRequest request;
        request.owner = &list;
        request.source = &rows;
        request.inputRef = club->m_league;
        EXPECT_EQ(Ask(request, 5, 413), date == 0 ? 0 : 1) << date;
        EXPECT_EQ(request.value, date);
        EXPECT_EQ(rows.HasRowSource(), date != 0);
    }
    // Without the box there is no day.
    ui::cUI_FieldRequest orphan;
    orphan.owner = &list;
    list.GetNavStore().dataParentCache = nullptr;
    list.GetNavStore().dataParent = 0;
    orphan.inputRef = club->m_league;
    EXPECT_EQ(Ask(orphan, 5, 413), 0);
}

TEST_F(FormatterRowsTest, BestRatedPlayersAreThoseOfTheClubsTakingPartHighestFirst) {
    const Club* own = refs::ToClub(kUserClub);
    ASSERT_NE(own, nullptr);
    const ObjectRef league = own->m_league;
    // Three players given ratings in the league: one of another league's
    // club stays out, and a player without any rating too.
    std::vector<Player*> ours;
    Player* outsider = nullptr;
    // The loop does not stop once its picks are found, because it also clears the league figures
    // of each active player at a club. Ratings already in the sample world would otherwise add
    // rows to the list.
    for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
        Player* p = world_->Players().GetItem(i);
        if (!p || !p->IsActive() || !p->GetClubRef().IsClub()) continue;
        p->Stats().ClearKind(StatsSelector(StatsKind::kLeague));
        const Club* club = refs::ToClub(p->GetClubRef());
        if (club && club->TakesPartIn(league) && ours.size() < 3)
            ours.push_back(p);
        else if (club && !club->TakesPartIn(league) && !outsider)
            outsider = p;
    }
    ASSERT_EQ(ours.size(), 3u);
    ASSERT_NE(outsider, nullptr);
    // Sum and games share one packed word. Each Set returns the whole word with one part replaced,
    // so the second must start from the result of the first.
    const auto rate = [&](Player& p, std::uint32_t sum, std::uint32_t games) {
        StatsBucket& bucket = p.Stats().Bucket(StatsKind::kLeague);
        bucket.words[0] = StatsBucket::RatingSum::Set(bucket.words[0], sum);
        bucket.words[0] = StatsBucket::Appearances::Set(bucket.words[0], games);
    };
    rate(*ours[0], 12, 2);   // 6.0
    rate(*ours[1], 21, 3);   // 7.0
    rate(*ours[2], 0, 0);    // none
    rate(*outsider, 30, 3);  // 10.0, another league
    ui::cUI_FieldRequest request;
    request.inputRef = league;
    request.source = &holder_;
    ASSERT_EQ(Ask(request, 5, 268), 1);
    // Four players were rated, but the one with no games and the one from another league drop out.
    // The 7.0 must come before the 6.0, the reverse of their order in the database, so an unsorted
    // list would fail.
    ASSERT_EQ(holder_.RowCount(), 2);
    EXPECT_EQ(holder_.GetRowRef(0), ours[1]->GetRef());
    EXPECT_EQ(holder_.GetRowRef(1), ours[0]->GetRef());
}

}  // namespace
}  // namespace varnok::test
