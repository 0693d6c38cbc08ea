// The staff of the user's club on the sample world (seed 8, user at club 1,
// one day in): a scout sent on a search of another country starts without
// what his last search found, and a person's wage and contract texts are
// those of his own contract.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/object_types.h"
#include "base/string_table.h"
#include "economy/money_formatter.h"
#include "economy/staff_contract.h"
#include "frontend/field_registrars.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"

namespace varnok {
namespace {

void AfterOneDay(const std::function<void(GameWorld&)>& check) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 1;
    options.userClub = 1;
    bool checked = false;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        check(world);
        checked = true;
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_TRUE(checked);
}

// The first member of the club of the type.
ObjectRef FirstOfType(const GameWorld& world, std::int32_t club, std::uint8_t type) {
    const Club* found = world.Clubs().GetItem(club);
    return found && found->GetRoster() ? found->GetRoster()->FirstOfType(type) : ObjectRef();
}

std::int32_t Ask(ui::cUI_DataRegistry& registry, std::int32_t context, std::int32_t field, ObjectRef input,
                 ui::cUI_FieldRequest& request) {
    request.inputRef = input;
    request.mode = 1;
    return registry.GetCallback(context, field)(&request);
}

// Field 623 sends the scout on the player search's country: a scout who
// searched another country drops his finds; one sent on his own country's
// search again keeps them.
TEST(StaffFieldsWorld, ASearchOfAnotherCountryStartsWithoutTheOldFinds) {
    AfterOneDay([](GameWorld& world) {
        const ObjectRef ref = FirstOfType(world, 1, ObjectType::kScout);
        Scout* scout = refs::ToScout(ref);
        ASSERT_NE(scout, nullptr) << "the user's club has no scout";
        const ObjectRef first(29, ObjectType::kCountry), second(34, ObjectType::kCountry);
        const ObjectRef finds[] = {FirstOfType(world, 2, ObjectType::kPlayer),
                                   FirstOfType(world, 3, ObjectType::kPlayer)};
        ui::cUI_DataRegistry registry;
        frontend::RegisterDataFields(registry);
        for (const ObjectRef& next : {first, second}) {
            SCOPED_TRACE(next.index);
            ScoutAssignment search;
            search.state = Scout::kSearchCountry;
            search.country = first;
            scout->SetAssignment(search);
            scout->found.assign(std::begin(finds), std::end(finds));
            frontend::PlayerSearch().clubCountry = next;
            ui::cUI_FieldRequest request;
            ASSERT_EQ(Ask(registry, 7, 623, ref, request), 1);
            EXPECT_EQ(scout->country, next);
            EXPECT_EQ(scout->found.size(), next == first ? 2u : 0u);
        }
    });
}

// Fields 111 and 112 of a coach: the yearly wage of his contract in the
// display period (weekly at start, so not his yearly base wage) and its
// end; a coach outside the user's club has no contract and shows the empty
// text.
TEST(StaffFieldsWorld, AStaffMembersWageAndEndAreHisContracts) {
    AfterOneDay([](GameWorld& world) {
        const ObjectRef own = FirstOfType(world, 1, ObjectType::kCoach);
        const Person* coach = refs::ToPerson(own);
        ASSERT_NE(coach, nullptr);
        const auto* contract = dynamic_cast<const StaffContract*>(coach->GetContract());
        ASSERT_NE(contract, nullptr) << "the user's coach has no contract";
        const MoneyFormatter* money = GetMoneyFormatter();
        ASSERT_NE(money, nullptr);
        const std::string wage =
            money->Format(static_cast<std::int32_t>(money->ConvertToDisplayPeriod(
                              MoneyFormatter::kYearly, static_cast<std::uint32_t>(contract->GetSalary()))),
                          1);
        ui::cUI_DataRegistry registry;
        frontend::RegisterDataFields(registry);
        ui::cUI_FieldRequest wageField, endField;
        ASSERT_EQ(Ask(registry, 14, 111, own, wageField), 1);
        EXPECT_EQ(std::string(wageField.Text()), wage);
        ASSERT_EQ(Ask(registry, 14, 112, own, endField), 1);
        EXPECT_EQ(std::string(endField.Text()),
                  GameClock::FormatDate(0, contract->end, nullptr, CurrentCalendarTexts()));

        // A coach of no user's club (the computer clubs keep none on
        // contract).
        ObjectRef other;
        for (std::int32_t i = 1; i < world.Coaches().SlotCount() && other.IsNull(); ++i) {
            const Coach* candidate = world.Coaches().GetItem(i);
            if (candidate && !(candidate->GetClubRef() == ObjectRef(1, ObjectType::kClub)))
                other = candidate->GetRef();
        }
        ASSERT_FALSE(other.IsNull());
        const std::string none = LanguageStrings()->GetString(306);
        ui::cUI_FieldRequest otherWage, otherEnd;
        ASSERT_EQ(Ask(registry, 14, 111, other, otherWage), 1);
        EXPECT_EQ(std::string(otherWage.Text()), none);
        ASSERT_EQ(Ask(registry, 14, 112, other, otherEnd), 1);
        EXPECT_EQ(std::string(otherEnd.Text()), none);
    });
}

}  // namespace
}  // namespace varnok
