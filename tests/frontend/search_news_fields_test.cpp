// The search setting fields (contexts 12 and 13) and the transfer news and
// club browser fields (context 33), asked through the registry the UI system
// filled, on a new game on the sample data set with the user at club 1.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/object_types.h"
#include "base/time_units.h"
#include "economy/transfer_list.h"
#include "frontend/field_registrars.h"
#include "frontend/front_end_words.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_search.h"
#include "people/playing_position.h"
#include "tests/support/world_ui_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/row_source.h"
#include "ui/elements/select_box.h"
#include "ui/elements/text.h"
#include "world/country.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr std::int32_t kSearch = 12;
constexpr std::int32_t kNews = 33;

class SearchNewsFieldsTest : public test::WorldUiSession {
protected:
    void SetUp() override {
        WorldUiSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        Reset();
        world_->Transfers().NewGame();
    }
    void TearDown() override {
        Reset();
        WorldUiSession::TearDown();
    }
    static void Reset() {
        frontend::ResetSearchSettings();
        frontend::ResetSearchChoices();
        frontend::TransferNewsSettings = {};
        frontend::BrowserSettings = {};
    }

    // Chooses the row of a player search box as the screen does; the text
    // the box then shows ("" when the box refuses the choice).
    std::string Choose(std::int32_t field, std::int32_t row) {
        ui::cUI_RowSourceHolder holder;
        ui::cUI_FieldRequest choose;
        choose.source = &holder;
        choose.row = row;
        if (Ask(kSearch, field, choose) != 1) return "";
        return choose.Text();
    }

    // The rows a list field fills.
    std::vector<ObjectRef> List(std::int32_t field) {
        ui::cUI_RowSourceHolder holder;
        ui::cUI_FieldRequest request;
        request.source = &holder;
        EXPECT_EQ(Ask(kNews, field, request), 1);
        std::vector<ObjectRef> rows;
        for (std::int32_t i = 0; i < holder.RowCount(); ++i) rows.push_back(holder.GetRowRef(i));
        return rows;
    }

    // A move recorded `daysAgo` days before today.
    void RecordMove(std::uint32_t daysAgo, ObjectRef player, ObjectRef buyer, ObjectRef seller,
                    std::uint32_t fee) {
        const std::uint32_t now = Now();
        world_->Clock().SetMinutes(now - daysAgo * kMinutesPerDay);
        world_->Transfers().RecordMove(player, buyer, seller, fee);
        world_->Clock().SetMinutes(now);
    }
};

TEST_F(SearchNewsFieldsTest, ChoiceBoxesCountRememberAndStoreTheirCodes) {
    ui::cUI_FieldRequest count;
    EXPECT_EQ(Ask(kSearch, 5, count), 6);
    EXPECT_EQ(count.row, 0);

    ui::cUI_RowSourceHolder holder;
    struct Case {
        std::int32_t context, field, row;
        std::int32_t* setting;
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {12, 5, 2, &frontend::PlayerSearch().ageBand, kSearchAge21To25, "21 to 25"},
        {12, 9, 4, &frontend::PlayerSearch().transferStatus, kSearchStatusNone, "Settled"},
        {12, 9, 9, &frontend::PlayerSearch().transferStatus, kSearchStatusAny, "Any"},  // outside the table
        {12, 3, 1, &frontend::PlayerSearch().positionGroup, kSearchGoalkeepers, "Goalkeeper"},
        {12, 8, 7, &frontend::PlayerSearch().valueBand, kSearchValueFrom20m, "Over 20 million"},
        {12, 4, 2, &frontend::PlayerSearch().side, kSearchRightSided, "Right sided"},
        {12, 4, 3, &frontend::PlayerSearch().side, kSearchLeftSided, "Left sided"},
        {13, 11, 7, &frontend::StaffSearch().staffKind, 62, "Scout"},
        {13, 12, 6, &frontend::StaffSearch().abilityBand, 6, "World class"},
        {33, 594, 4, &frontend::TransferNewsSettings.transferStatus, 33, "Settled"},
        {33, 593, 2, &frontend::TransferNewsSettings.positionGroup, 10, "Defender"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " row " + std::to_string(c.row));
        ui::cUI_FieldRequest choose;
        choose.source = &holder;
        choose.row = c.row;
        ASSERT_EQ(Ask(c.context, c.field, choose), 1);
        EXPECT_EQ(*c.setting, c.code);
        EXPECT_EQ(choose.value, c.code);
        EXPECT_STREQ(choose.Text(), c.text);
    }
    // The age box remembers index 2.
    ui::cUI_FieldRequest again;
    EXPECT_EQ(Ask(kSearch, 5, again), 6);
    EXPECT_EQ(again.row, 2);
}

// The side box's choices narrow the screens' player filter and the world's
// list request alike: each lists exactly the players of the side it names.
TEST_F(SearchNewsFieldsTest, TheSideChoicesListThePlayersOfTheSideTheyName) {
    struct Case {
        std::int32_t row;
        const char* text;
        bool (*onSide)(std::int32_t position);
    };
    const Case cases[] = {
        {1, "Central", [](std::int32_t p) { return IsCentral(p); }},
        {2, "Right sided", [](std::int32_t p) { return !IsCentral(p) && IsRightSided(p); }},
        {3, "Left sided", [](std::int32_t p) { return !IsCentral(p) && IsLeftSided(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Choose(4, c.row), c.text);
        PlayerSearchCriteria criteria;
        criteria.flags = PlayerSearchCriteria::kSide;
        criteria.sideCode = frontend::PlayerSearch().side;
        std::int32_t listed = 0;
        for (std::int32_t i = 1; i < world_->Players().SlotCount(); ++i) {
            const Player* player = world_->Players().GetItem(i);
            if (!player) continue;
            const bool screen = frontend::PlayerSearchFilter(nullptr, *player) != 0;
            const bool request =
                PlayerMatchesCriteria(criteria, *player, world_->Users().GetCurrentClubRef());
            ASSERT_EQ(screen, request) << "player " << i;
            if (!screen) continue;
            ++listed;
            EXPECT_TRUE(c.onSide(player->GetPosition().Code())) << "player " << i;
        }
        EXPECT_GT(listed, 0);
    }
}

// Each age choice stores the band its label reads: the screens' filter and
// the world's list request list exactly the players of those ages (a fault
// once had each label store the next band up).
TEST_F(SearchNewsFieldsTest, TheAgeChoicesListThePlayersOfTheAgesTheyName) {
    struct Case {
        std::int32_t row;
        const char* text;
        std::uint32_t youngest, oldest;
    };
    const Case cases[] = {
        {1, "16 to 20", 16, 20}, {2, "21 to 25", 21, 25},    {3, "26 to 30", 26, 30},
        {4, "30 to 35", 30, 35}, {5, "36 and over", 36, 99},
    };
    // The players the screen lists with any age: each band lists those of
    // them whose age lies in it, and no other.
    std::vector<const Player*> anyAge;
    for (std::int32_t i = 1; i < world_->Players().SlotCount(); ++i) {
        const Player* player = world_->Players().GetItem(i);
        if (player && frontend::PlayerSearchFilter(nullptr, *player) != 0) anyAge.push_back(player);
    }
    ASSERT_FALSE(anyAge.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Choose(5, c.row), c.text);
        PlayerSearchCriteria criteria;
        criteria.flags = PlayerSearchCriteria::kAge;
        criteria.ageCode = frontend::PlayerSearch().ageBand;
        std::int32_t listed = 0, inBand = 0;
        for (const Player* player : anyAge) {
            const bool screen = frontend::PlayerSearchFilter(nullptr, *player) != 0;
            const bool request =
                PlayerMatchesCriteria(criteria, *player, world_->Users().GetCurrentClubRef());
            ASSERT_EQ(screen, request) << player->GetRef().index;
            const std::uint32_t age = player->GetAge();
            const bool wanted = age >= c.youngest && age <= c.oldest;
            EXPECT_EQ(screen, wanted) << player->GetRef().index << " aged " << age;
            listed += screen ? 1 : 0;
            inBand += wanted ? 1 : 0;
        }
        EXPECT_EQ(listed, inBand);
        if (c.oldest < 36) {
            EXPECT_GT(listed, 0);
        }
    }
}

TEST_F(SearchNewsFieldsTest, TheNationalityBoxListsEveryCountryAfterAnAnyRow) {
    ui::UIP_SELECTBOX box;
    ui::cUI_FieldRequest count;
    count.owner = &box;
    const std::int32_t rows = Ask(kSearch, 6, count);
    std::int32_t countries = 0;
    for (std::int32_t i = 1; i < world_->Countries().SlotCount(); ++i)
        countries += world_->Countries().GetItem(i) ? 1 : 0;
    EXPECT_EQ(rows, countries + 1);
    ui::cUI_SheetSource* holder = box.GetRowSource();
    EXPECT_EQ(holder->GetRowRef(0), ObjectRef{});

    frontend::PlayerSearch().nationality = ObjectRef(29, Country::kType);
    ui::cUI_FieldRequest any;
    any.owner = &box;
    any.source = holder;
    any.row = 0;
    ASSERT_EQ(Ask(kSearch, 6, any), 1);
    EXPECT_STREQ(any.Text(), "Any");
    EXPECT_EQ(frontend::PlayerSearch().nationality, ObjectRef{});
    EXPECT_EQ(any.iconPage, 2);
    EXPECT_FLOAT_EQ(any.iconUV[0], 0.96875f);
    EXPECT_FLOAT_EQ(any.iconUV[3], 0.99609375f);

    ui::cUI_FieldRequest first;
    first.owner = &box;
    first.source = holder;
    first.row = 1;
    ASSERT_EQ(Ask(kSearch, 6, first), 1);
    const ObjectRef country = holder->GetRowRef(1);
    EXPECT_EQ(country.type, Country::kType);
    EXPECT_EQ(frontend::PlayerSearch().nationality, country);
    EXPECT_STREQ(first.Text(), refs::ToCountry(country)->GetName());
    EXPECT_EQ(first.iconPage, 3);
}

TEST_F(SearchNewsFieldsTest, TheNameBoxStoresTheTypedNameCutToItsSize) {
    ui::cUI_Text text;
    text.SetIdWord(ui::MakeIdWord(ui::kKindText, 1));
    ui::cUI_FieldRequest empty;
    empty.owner = &text;
    empty.mode = 1;
    std::strcpy(frontend::PlayerSearch().name, "Old");
    ASSERT_EQ(Ask(kSearch, 2, empty), 1);
    EXPECT_STREQ(empty.Text(), "Any name");
    EXPECT_STREQ(frontend::PlayerSearch().name, "");

    const std::string longName(100, 'k');
    text.SetString(longName.c_str());
    ui::cUI_FieldRequest typed;
    typed.owner = &text;
    typed.mode = 1;
    ASSERT_EQ(Ask(kSearch, 2, typed), 1);
    EXPECT_EQ(std::string(frontend::PlayerSearch().name), longName.substr(0, 63));
    EXPECT_EQ(std::string(typed.Text()), longName.substr(0, 63));
}

TEST_F(SearchNewsFieldsTest, TheNewsListsTheLastYearsMovesByItsFilters) {
    const Player* keeper = nullptr;
    const Player* other = nullptr;
    for (std::int32_t skip = 0; skip < 400 && (!keeper || !other); ++skip) {
        const Player* p = ForeignPlayer(skip);
        if (!p) break;
        if (p->GetPosition().Group() == 4 && !keeper) keeper = p;
        if (p->GetPosition().Group() != 4 && !other) other = p;
    }
    ASSERT_TRUE(keeper && other);
    const Club* buyer = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    const Club* seller = refs::ToClub(ObjectRef(3, ObjectType::kClub));
    ASSERT_TRUE(buyer && seller);
    // Entry 0: a year and a day ago; 1: a free agent signed by club 2;
    // 2: a keeper from club 3 to club 2; 3: a move to no club.
    RecordMove(366, other->GetRef(), buyer->m_ref, seller->m_ref, 1000000);
    RecordMove(10, other->GetRef(), buyer->m_ref, ObjectRef{}, 0);
    RecordMove(5, keeper->GetRef(), buyer->m_ref, seller->m_ref, 250000);
    RecordMove(1, keeper->GetRef(), ObjectRef{}, seller->m_ref, 0);
    const ObjectRef e1(1, 65), e2(2, 65);

    EXPECT_EQ(List(596), (std::vector<ObjectRef>{e1, e2}));
    frontend::TransferNewsSettings.positionGroup = 9;
    EXPECT_EQ(List(596), (std::vector<ObjectRef>{e2}));
    frontend::TransferNewsSettings.positionGroup = 8;
    frontend::TransferNewsSettings.country = buyer->m_country;
    const std::vector<ObjectRef> byCountry = List(596);
    EXPECT_NE(std::find(byCountry.begin(), byCountry.end(), e1), byCountry.end());

    // The row's fields: the free agent's seller is "-".
    ui::cUI_FieldRequest sellerText;
    sellerText.inputRef = e1;
    ASSERT_EQ(Ask(kNews, 598, sellerText), 1);
    EXPECT_STREQ(sellerText.Text(), "-");
    ui::cUI_FieldRequest buyerText;
    buyerText.inputRef = e1;
    ASSERT_EQ(Ask(kNews, 599, buyerText), 1);
    EXPECT_STREQ(buyerText.Text(), buyer->GetName());
    EXPECT_EQ(buyerText.resultRef, buyer->m_ref);
    ui::cUI_FieldRequest fee;
    fee.inputRef = e2;
    ASSERT_EQ(Ask(kNews, 601, fee), 1);
    EXPECT_EQ(fee.value, 250000);

    // The browser's club list recounts the totals: the year-old move is not
    // counted, a move to no club still counts as a sale.
    (void)List(604);
    EXPECT_EQ(seller->m_players_sold, 2);  // players sold
    EXPECT_EQ(seller->m_sales_fees, 250000u);
    EXPECT_EQ(buyer->m_players_bought, 2);  // players bought
    EXPECT_EQ(buyer->m_purchase_fees, 250000u);
}

TEST_F(SearchNewsFieldsTest, TheBrowserStartsWithTheUsersCountryAndFollowsItsChoices) {
    const Club* own = refs::ToClub(kUserClub);
    ASSERT_NE(own, nullptr);
    const std::vector<ObjectRef> clubs = List(604);
    ASSERT_FALSE(clubs.empty());
    const Club* first = refs::ToClub(clubs.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_country, own->m_country);

    // A chosen competition lists the clubs whose league it is, in index order.
    ui::cUI_FieldRequest pick;
    pick.inputRef = own->m_league;
    pick.mode = 1;
    pick.row = 2;
    ASSERT_EQ(Ask(kNews, 613, pick), 1);
    EXPECT_EQ(frontend::BrowserSettings.competition, own->m_league);
    // The row the choice was made on is remembered (not overwritten by the
    // remembered one).
    EXPECT_EQ(frontend::BrowserSettings.competitionRow, 2);
    EXPECT_EQ(pick.row, 2);
    const std::vector<ObjectRef> league = List(604);
    ASSERT_FALSE(league.empty());
    for (std::size_t i = 0; i < league.size(); ++i) {
        EXPECT_EQ(refs::ToClub(league[i])->m_league, own->m_league) << i;
        if (i > 0) {
            EXPECT_LT(league[i - 1].index, league[i].index);
        }
    }
    EXPECT_NE(std::find(league.begin(), league.end(), own->m_ref), league.end());

    // A reference that is no competition clears the choice.
    ui::cUI_FieldRequest none;
    none.inputRef = ObjectRef(3, ObjectType::kClub);
    EXPECT_EQ(Ask(kNews, 613, none), 0);
    EXPECT_STREQ(none.Text(), "Any");
    EXPECT_EQ(frontend::BrowserSettings.competition, ObjectRef{});

    // The country box: an empty row, then the active countries.
    ui::UIP_SELECTBOX box;
    ui::cUI_FieldRequest count;
    count.owner = &box;
    const std::int32_t rows = Ask(kNews, 602, count);
    EXPECT_GE(rows, 2);
    EXPECT_EQ(box.GetRowSource()->GetRowRef(0), ObjectRef{});
    for (std::int32_t i = 1; i < rows; ++i) {
        const Country* country = refs::ToCountry(box.GetRowSource()->GetRowRef(i));
        ASSERT_NE(country, nullptr);
        EXPECT_NE(country->flags & Country::kFlagActive, 0u);
    }
}

}  // namespace
}  // namespace varnok
