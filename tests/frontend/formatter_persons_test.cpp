// The person, chairman and country fields through the registry the front
// end fills, on the sample world with the user at club 1.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "base/object_types.h"
#include "economy/money_formatter.h"
#include "frontend/field_registrars.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_value.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

// The search settings live outside both the world and the registry, so rebuilding those two
// doesn't clear them. The fixture resets them before and after each test, which keeps one test's
// search from narrowing the next one's.
class FormatterPersonsTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // The base's fatal assertions don't end this function, so a failed world must be caught
        // here before a career is started on it.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        frontend::RegisterDataFields(registry_);
        frontend::ResetSearchSettings();
    }
    void TearDown() override {
        frontend::ResetSearchSettings();
        SampleWorldTest::TearDown();
    }

    // The result is the callback's own, or -1 when the pair has no callback. A missing field is a
    // non-fatal failure, so loops over several fields go on and report each one.
    std::int32_t Ask(ui::cUI_FieldRequest& request, std::int32_t context, std::int32_t index) {
        ui::DataFieldCallback callback = registry_.GetCallback(context, index);
        EXPECT_NE(callback, nullptr) << context << "/" << index;
        return callback ? callback(&request) : -1;
    }

    ui::cUI_DataRegistry registry_;
};

TEST_F(FormatterPersonsTest, AChairmanIsNoPersonForThePersonOnlyFields) {
    // Built from the club's index with the chairman type, so the same number would mean the club
    // itself under the other type.
    const ObjectRef chairman{kUserClub.index, ObjectType::kChairman};
    for (std::int32_t field : {18, 218, 219, 112, 225}) {
        ui::cUI_FieldRequest request;
        request.inputRef = chairman;
        EXPECT_EQ(Ask(request, 14, field), 0) << field;
        // A refused field returns 0 and leaves a single space as its text, not an empty string.
        EXPECT_STREQ(request.Text(), " ") << field;
    }
    // The chairman's own rows answer.
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    ui::cUI_FieldRequest name;
    name.inputRef = chairman;
    EXPECT_EQ(Ask(name, 14, 16), 1);
    EXPECT_EQ(std::string(name.Text()), club->ChairmanFirstName() + " " + club->ChairmanSurname());
    ui::cUI_FieldRequest clubName;
    clubName.inputRef = chairman;
    EXPECT_EQ(Ask(clubName, 14, 220), 1);
    EXPECT_STREQ(clubName.Text(), club->GetName());
    // The result reference is the club and not the chairman who was asked about, so it names the
    // object the text shows.
    EXPECT_EQ(clubName.resultRef, kUserClub);
}

TEST_F(FormatterPersonsTest, APlayersValueNeedsAClubAndHisNameIsColouredByGroup) {
    Player* player = ForeignPlayer();
    ASSERT_NE(player, nullptr);
    ui::cUI_FieldRequest value;
    value.inputRef = player->GetRef();
    ASSERT_EQ(Ask(value, 14, 111), 1);
    // The expected figure comes from the same valuation function the game uses, so the test
    // doesn't depend on what the sample player happens to be worth.
    const std::int32_t expected = GetValue(*player);
    EXPECT_EQ(value.value, expected);
    EXPECT_STREQ(value.Text(), GetMoneyFormatter()->Format(expected, 0));

    // The same player is asked again, so leaving the club is the only thing that changed between
    // the two answers.
    player->LeaveClub();
    ui::cUI_FieldRequest clubless;
    clubless.inputRef = player->GetRef();
    ASSERT_EQ(Ask(clubless, 14, 111), 1);
    // A player without a club still gets an answer of 1; the missing value shows as a dash with 0
    // behind it.
    EXPECT_STREQ(clubless.Text(), "-");
    EXPECT_EQ(clubless.value, 0);
    ui::cUI_FieldRequest noClub;
    noClub.inputRef = player->GetRef();
    ASSERT_EQ(Ask(noClub, 14, 220), 1);
    EXPECT_STREQ(noClub.Text(), "-");

    // One player of each group, his name in the group's colour.
    const std::map<std::int32_t, std::array<std::uint8_t, 4>> colours = {
        {kGroupDefender, {100, 200, 255, 255}},
        {kGroupMidfielder, {255, 255, 100, 255}},
        {kGroupAttacker, {255, 100, 50, 255}},
        {kGroupGoalkeeper, {50, 205, 50, 255}},
    };
    // Marks the groups already checked, so the scan over the players can stop once each of the
    // four has been met.
    std::map<std::int32_t, bool> seen;
    for (std::int32_t i = 1; i < world_->Players().DatabaseSlots() && seen.size() < colours.size(); ++i) {
        Player* p = world_->Players().GetItem(i);
        if (!p) continue;
        const std::int32_t group = p->GetPosition().Group();
        // Skips groups without an expected colour and those already seen. The first condition also
        // keeps the at() lookup below from throwing.
        if (!colours.count(group) || seen.count(group)) continue;
        seen[group] = true;
        ui::cUI_FieldRequest name;
        name.inputRef = p->GetRef();
        ASSERT_EQ(Ask(name, 14, 16), 1);
        EXPECT_EQ(name.colour, colours.at(group)) << group;
    }
    // Without this a world lacking, say, goalkeepers would pass with that colour unchecked.
    EXPECT_EQ(seen.size(), colours.size());
}

TEST_F(FormatterPersonsTest, CountryPicturesAndPlaySwitches) {
    struct Case {
        std::uint16_t country;
        std::int32_t result;
    };
    // Country 29 is main; any country outside the six is not.
    std::uint16_t other = 0;
    // Slots are searched from 1, so 0 can stand for "none found" and the assertion below can test
    // for it.
    for (std::int32_t i = 1; i < world_->Countries().SlotCount() && other == 0; ++i) {
        if (world_->Countries().GetItem(i) && !IsMainCountry(i)) other = static_cast<std::uint16_t>(i);
    }
    ASSERT_NE(other, 0);
    for (const Case& c : {Case{29, 1}, Case{other, 0}}) {
        ui::cUI_FieldRequest request;
        request.inputRef = ObjectRef{c.country, ObjectType::kCountry};
        EXPECT_EQ(Ask(request, 11, 224), c.result) << c.country;
        // The country comes back as the result reference in both cases, even when the field
        // answers 0 for having no picture.
        EXPECT_EQ(request.resultRef, request.inputRef);
        EXPECT_EQ(request.iconPage, c.result == 1 ? 2 : 0);
    }
    ui::cUI_FieldRequest first;
    first.inputRef = ObjectRef{29, ObjectType::kCountry};
    Ask(first, 11, 224);
    // Icon coordinates are fractions of a 256-unit page: 1/256 for the first and 80/256 for the
    // last.
    EXPECT_FLOAT_EQ(first.iconUV[0], 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(first.iconUV[3], 80.0f / 256.0f);

    // Country 76's switch pressed twice: as before.
    Country* country = world_->Countries().GetItem(76);
    ASSERT_NE(country, nullptr);
    // All the flags are kept, not just the switched bit, so the final comparison also shows that
    // the presses left the other bits alone.
    const std::uint32_t before = country->flags;
    for (std::int32_t press = 0; press < 2; ++press) {
        ui::cUI_FieldRequest request;
        request.mode = 1;
        // The request names no country: field 162 itself is tied to country 76.
        EXPECT_EQ(Ask(request, 11, 162), 1);
        // The value is the lowest flag bit after the press. If it starts at 1, the first press
        // gives 0 and the second gives 1 again.
        EXPECT_EQ(request.value, press == 0 ? ((before & 1u) ^ 1u) : (before & 1u));
    }
    EXPECT_EQ(country->flags, before);
}

// The country screen's two figures (fields 84 and 85) of each main country;
// 0 for any other country.
TEST_F(FormatterPersonsTest, TheCountryScreensTwoFiguresByCountry) {
    struct Case {
        std::uint16_t country;
        std::int32_t figureA;
        std::int32_t figureB;
    };
    std::uint16_t other = 0;
    for (std::int32_t i = 1; i < world_->Countries().SlotCount() && other == 0; ++i) {
        if (world_->Countries().GetItem(i) && !IsMainCountry(i)) other = static_cast<std::uint16_t>(i);
    }
    ASSERT_NE(other, 0);
    // Tavoria, Norvale and Castelvera have different figures for the two fields, so swapping
    // fields 84 and 85 would fail on them; the countries with equal figures couldn't show it.
    const Case cases[] = {{country::kAlbrenn, 4, 4},
                          {country::kVallonde, 3, 3},
                          {country::kHestria, 3, 3},
                          {country::kTavoria, 4, 3},
                          {country::kNorvale, 2, 3},
                          {country::kCastelvera, 4, 3},
                          {other, 0, 0}};
    for (const Case& c : cases) {
        for (const auto& [field, figure] : {std::pair{84, c.figureA}, std::pair{85, c.figureB}}) {
            ui::cUI_FieldRequest request;
            request.inputRef = ObjectRef{c.country, ObjectType::kCountry};
            // A country outside the six is still answered with 1 and the text "0", unlike the
            // picture field, which returns 0 for it.
            EXPECT_EQ(Ask(request, 11, field), 1) << c.country << "/" << field;
            EXPECT_EQ(request.value, figure) << c.country << "/" << field;
            EXPECT_EQ(std::string(request.Text()), std::to_string(figure)) << c.country << "/" << field;
            EXPECT_EQ(request.resultRef, request.inputRef) << c.country << "/" << field;
        }
    }
}

TEST_F(FormatterPersonsTest, StaffSearchOfKind58ListsGoalkeepingCoachesOnly) {
    // The kind must be set before the list is asked for, since the request itself carries no
    // search choice.
    frontend::StaffSearch().staffKind = 58;
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest request;
    request.source = &holder;
    ASSERT_EQ(Ask(request, 14, 15), 1);
    std::int32_t expected = 0;
    for (std::int32_t i = 1; i < world_->Coaches().SlotCount(); ++i) {
        const Coach* coach = world_->Coaches().GetItem(i);
        // The expected count is made by running the search's own filter over every coach slot, so
        // it follows the sample world and needs no fixed number.
        if (coach && frontend::CoachSearchFilter(nullptr, *coach)) ++expected;
    }
    // Rules out an empty match, where 0 rows against 0 expected would pass without testing
    // anything.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(holder.RowCount(), expected);
    for (std::int32_t r = 0; r < holder.RowCount(); ++r) {
        const Coach* coach = refs::ToCoach(holder.GetRowRef(r));
        ASSERT_NE(coach, nullptr);
        // This check doesn't use the filter. The count alone would still agree if the filter let
        // in the wrong coaches, so each row's role is read directly.
        EXPECT_EQ(coach->role, 2);
    }
}

}  // namespace
}  // namespace varnok::test
