// The scout, coach, physio and commercial manager fields through the
// registry the front end fills, on the sample world with the user at club 1;
// the forms and settings the tests read are the ones they put in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/object_types.h"
#include "economy/staff_contract.h"
#include "frontend/field_registrars.h"
#include "frontend/person_search_filters.h"
#include "inbox/inbox_message.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_search.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/row_source.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

class FormatterStaffTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        frontend::RegisterDataFields(registry_);
        frontend::ResetSearchSettings();
        player_ = world_->GetUserScriptPlayer();
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override {
        // The choices the scout country field remembers go back too: a
        // later test's new game would otherwise open its scout search on
        // this one's row (another country than the user's).
        frontend::ResetSearchSettings();
        frontend::ResetSearchChoices();
        SampleWorldTest::TearDown();
    }

    std::int32_t Ask(ui::cUI_FieldRequest& request, std::int32_t context, std::int32_t index) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        return callback ? callback(&request) : -1;
    }

    // The running conversation's form and the action its prompt waits on.
    void PutForm(std::vector<std::uint8_t> bytes, std::int32_t kind) {
        player_->SetBuffer(std::move(bytes));
        player_->Prompt().pendingAction = kind;
    }

    Scout* FirstScout() {
        for (std::int32_t i = 1; i < world_->Scouts().SlotCount(); ++i) {
            if (Scout* scout = world_->Scouts().GetItem(i)) return scout;
        }
        return nullptr;
    }

    ui::cUI_DataRegistry registry_;
    ScriptPlayer* player_ = nullptr;
};

TEST_F(FormatterStaffTest, CoachFieldsTwoThirtyAndTwoThirtyOneShowOneRating) {
    const Coach* coach = nullptr;
    for (std::int32_t i = 1; i < world_->Coaches().SlotCount() && !coach; ++i)
        coach = world_->Coaches().GetItem(i);
    ASSERT_NE(coach, nullptr);
    ui::cUI_FieldRequest first;
    ui::cUI_FieldRequest second;
    first.inputRef = second.inputRef = coach->GetRef();
    ASSERT_EQ(Ask(first, 8, 230), 1);
    ASSERT_EQ(Ask(second, 8, 231), 1);
    EXPECT_STREQ(first.Text(), second.Text());
    EXPECT_EQ(first.value, coach->Attribute(5));
    EXPECT_EQ(first.resultRef, coach->GetRef());
}

TEST_F(FormatterStaffTest, AClubWithoutACommercialManagerKeepsTheOldText) {
    refs::ToClub(kUserClub)->GetRoster()->FireCommercialManager();
    ui::cUI_FieldRequest request;
    request.inputRef = kUserClub;
    request.SetText("before");
    EXPECT_EQ(Ask(request, 10, 592), 0);
    EXPECT_STREQ(request.Text(), "before");
}

TEST_F(FormatterStaffTest, PanelValuesOnlyForTheScoutingForm) {
    // The scout's comparison form: the club first, the three percentages
    // after its six references.
    ScoutComparisonForm form;
    form.club = kUserClub;
    form.percent[0] = 10;
    form.percent[1] = 0xF6;
    form.percent[2] = 70;
    const std::vector<std::uint8_t> bytes = form.Encode();
    PutForm(bytes, 146);
    struct Case {
        std::int32_t field;
        std::int32_t value;
    };
    for (const Case& c :
         {Case{403, 10}, Case{404, 90}, Case{405, -10}, Case{406, 110}, Case{407, 70}, Case{408, 30}}) {
        ui::cUI_FieldRequest request;
        EXPECT_EQ(Ask(request, 7, c.field), 1) << c.field;
        EXPECT_EQ(request.value, c.value) << c.field;
        EXPECT_TRUE(request.resultRef.IsNull());
    }
    // Another kind, or a buffer that is not exactly a comparison form.
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    for (const auto& [buffer, kind] :
         {std::pair{bytes, 28}, std::pair{std::vector<std::uint8_t>{10, 0xF6, 70}, 146},
          std::pair{longer, 146}}) {
        PutForm(buffer, kind);
        for (std::int32_t field = 403; field <= 408; ++field) {
            ui::cUI_FieldRequest request;
            EXPECT_EQ(Ask(request, 7, field), 0) << field << " kind " << kind << " size " << buffer.size();
        }
    }
}

TEST_F(FormatterStaffTest, PanelPlayersReadOnlyTheFormsReferences) {
    // A manager's terms hold a club and no player: an empty list, done.
    ManagerTermsForm terms;
    terms.club = kUserClub;
    PutForm(EncodeForm(terms), 0);
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest request;
    request.source = &holder;
    EXPECT_EQ(Ask(request, 7, 399), 1);
    EXPECT_TRUE(holder.HasRowSource());
    EXPECT_EQ(holder.RowCount(), 0);

    // A loan form: its player, not its club.
    LoanForm loan;
    loan.player = ObjectRef{12, ObjectType::kPlayer};
    loan.club = kUserClub;
    PutForm(EncodeForm(loan), 24);
    ui::cUI_RowSourceHolder loanRows;
    ui::cUI_FieldRequest loanRequest;
    loanRequest.source = &loanRows;
    EXPECT_EQ(Ask(loanRequest, 7, 399), 1);
    ASSERT_EQ(loanRows.RowCount(), 1);
    EXPECT_EQ(loanRows.GetRowRef(0), loan.player);

    // Bytes that are no whole form give no references at all.
    PutForm(std::vector<std::uint8_t>(5, 3), 0);
    ui::cUI_RowSourceHolder junkRows;
    ui::cUI_FieldRequest junk;
    junk.source = &junkRows;
    EXPECT_EQ(Ask(junk, 7, 399), 1);
    EXPECT_EQ(junkRows.RowCount(), 0);

    player_->ClearBuffer();
    ui::cUI_FieldRequest none;
    none.source = &holder;
    EXPECT_EQ(Ask(none, 7, 399), 0);
}

TEST_F(FormatterStaffTest, ScoutAssignments) {
    Scout* scout = FirstScout();
    ASSERT_NE(scout, nullptr);
    EmptyInbox();
    // Pressed with a scout and no club: nothing posted.
    {
        MessagePostRecorder recorder;
        ui::cUI_FieldRequest request;
        request.inputRef = scout->GetRef();
        request.mode = 1;
        EXPECT_EQ(Ask(request, 7, 619), 0);
        EXPECT_TRUE(recorder.Posts().empty());
    }
    // A search with age band 2 keeps the scout's ages; the other settings
    // become his search order.
    scout->minAge = 22;
    scout->maxAge = 29;
    frontend::PlayerSearch().ageBand = 2;
    frontend::PlayerSearch().positionGroup = 10;
    frontend::PlayerSearch().side = kSearchLeftSided;
    frontend::PlayerSearch().clubCountry = ObjectRef{34, ObjectType::kCountry};
    {
        MessagePostRecorder recorder;
        ui::cUI_FieldRequest request;
        request.inputRef = scout->GetRef();
        request.mode = 1;
        EXPECT_EQ(Ask(request, 7, 623), 1);
        EXPECT_EQ(recorder.Count(377), 1);
    }
    EXPECT_EQ(scout->minAge, 22);
    EXPECT_EQ(scout->maxAge, 29);
    EXPECT_EQ(scout->positionFilter, 1);
    EXPECT_EQ(scout->sideFilter, kScoutSideLeft);
    EXPECT_EQ(scout->country, (ObjectRef{34, ObjectType::kCountry}));
    // Band 6: 31 to 35.
    frontend::PlayerSearch().ageBand = 6;
    ui::cUI_FieldRequest again;
    again.inputRef = scout->GetRef();
    again.mode = 1;
    EXPECT_EQ(Ask(again, 7, 623), 1);
    EXPECT_EQ(scout->minAge, 31);
    EXPECT_EQ(scout->maxAge, 35);
}

// "Right sided" in the search screen's side box means one side for both
// searches: a scout the user sends with it reports right-sided players only,
// and the player search with the same choice lists right-sided players only.
TEST_F(FormatterStaffTest, AScoutSentRightSidedReportsRightSidedPlayersAsTheSearchLists) {
    constexpr std::int32_t kSearchContext = 12, kSideBox = 4, kRightSidedRow = 2;
    constexpr std::int32_t kInboxContext = 18, kOpenMessage = 42;
    // A scout no club employs, hired by the user.
    Scout* scout = nullptr;
    for (std::int32_t i = 1; i < world_->Scouts().SlotCount() && !scout; ++i) {
        Scout* free = world_->Scouts().GetItem(i);
        if (free && !free->GetClubRef().IsClub()) scout = free;
    }
    ASSERT_NE(scout, nullptr);
    UserManager* user = world_->Users().CurrentUser();
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->HireStaff(scout->GetRef(), NewStaffContract(kUserClub, scout->GetRef(), 40000, 3)), 1);
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    EmptyInbox();

    // The screen's choices: right sided, any position and age, the user's country.
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest side;
    side.source = &holder;
    side.row = kRightSidedRow;
    ASSERT_EQ(Ask(side, kSearchContext, kSideBox), 1);
    ASSERT_STREQ(side.Text(), "Right sided");
    frontend::PlayerSearch().positionGroup = kSearchPositionAny;
    frontend::PlayerSearch().ageBand = kSearchAgeAny;
    frontend::PlayerSearch().clubCountry = club->m_country;

    // Sent on the search; the user says yes to it (the message's first
    // answer) once it has come in, the next day.
    auto passDay = [this] {
        const std::uint32_t target = Now() + 1440;
        world_->Clock().SetTarget(target);
        for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
        return Now() >= target;
    };
    ui::cUI_FieldRequest send;
    send.inputRef = scout->GetRef();
    send.mode = 1;
    ASSERT_EQ(Ask(send, 7, 623), 1);
    EXPECT_EQ(scout->sideFilter, kScoutSideRight);
    std::int32_t slot = 0;
    for (std::int32_t s = 1; s <= MessageManager::kInboxSlots && slot == 0; ++s) {
        const InboxMessage* m = Informer().GetMessage(s);
        if (m && m->id == 377 && m->subject == scout->GetRef()) slot = s;
    }
    ASSERT_NE(slot, 0) << "no message 377 about the scout";
    ASSERT_TRUE(passDay());
    ui::cUI_FieldRequest yes;
    yes.inputRef = ObjectRef(static_cast<std::uint16_t>(slot), 0);
    yes.mode = 1;
    ASSERT_EQ(Ask(yes, kInboxContext, kOpenMessage), 1);
    ASSERT_EQ(scout->state, Scout::kSearchCountry);

    // Days pass until he reports the players he found.
    for (std::int32_t day = 0; day < 30 && scout->found.empty(); ++day) ASSERT_TRUE(passDay()) << day;
    ASSERT_FALSE(scout->found.empty()) << "no players found in 30 days";
    for (const ObjectRef& ref : scout->found) {
        const Player* player = refs::ToPlayer(ref);
        ASSERT_NE(player, nullptr);
        const std::int32_t position = player->GetPosition().Code();
        EXPECT_TRUE(IsRightSided(position)) << "player " << ref.index << " at " << PositionName(position);
    }
    std::int32_t listed = 0;
    for (std::int32_t i = 1; i < world_->Players().SlotCount(); ++i) {
        const Player* player = world_->Players().GetItem(i);
        if (!player || frontend::PlayerSearchFilter(nullptr, *player) == 0) continue;
        ++listed;
        EXPECT_TRUE(IsRightSided(player->GetPosition().Code())) << "player " << i;
    }
    EXPECT_GT(listed, 0);
}

TEST_F(FormatterStaffTest, TheScoutCountryChoiceListsActiveCountriesAndSetsTheSearchCountry) {
    ui::UIP_SELECTBOX box;
    ui::cUI_FieldRequest count;
    count.owner = &box;
    const std::int32_t rows = Ask(count, 7, 697);
    RefList active;
    active.Allocate(20);
    ASSERT_GT(world_->Countries().ListActiveCountries(active), 1);
    EXPECT_EQ(rows, active.Count());
    EXPECT_EQ(count.row, 0);
    // The second row: its name, and the player search's club country.
    ui::cUI_FieldRequest item;
    item.owner = &box;
    item.source = box.GetRowSource();
    item.row = 1;
    ASSERT_EQ(Ask(item, 7, 697), 1);
    const ObjectRef chosen = box.GetRowSource()->GetRowRef(1);
    EXPECT_EQ(item.resultRef, chosen);
    EXPECT_EQ(frontend::PlayerSearch().clubCountry, chosen);
    EXPECT_STREQ(item.Text(), refs::ToCountry(chosen)->GetName());
    EXPECT_EQ(item.iconPage, 3);
    // The choice is remembered for the next count query.
    ui::cUI_FieldRequest again;
    again.owner = &box;
    Ask(again, 7, 697);
    EXPECT_EQ(again.row, 1);

    // The panel's first reference as a country; a form without one: "-".
    LoanForm loan;
    loan.player = ObjectRef{12, ObjectType::kPlayer};
    PutForm(EncodeForm(loan), 24);
    ui::cUI_FieldRequest none;
    EXPECT_EQ(Ask(none, 7, 624), 1);
    EXPECT_STREQ(none.Text(), "-");
    EXPECT_EQ(none.iconPage, 2);
    FriendlyDateForm date;
    date.ref = chosen;
    PutForm(EncodeForm(date), 0);
    ui::cUI_FieldRequest country;
    EXPECT_EQ(Ask(country, 7, 624), 1);
    EXPECT_EQ(country.resultRef, chosen);
}

}  // namespace
}  // namespace varnok::test
