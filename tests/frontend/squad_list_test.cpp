// The squad list on the sample world's user squad: tagging a player and
// selecting another exchanges the two rows and follows the roles in the
// user's current tactic.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_menu_session.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/list_view.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr const char* kChecked = "checked";

using SquadListTest = test::UIMenuSession;

// A squad list: rows 0-10 the tactic's starters, 11-15 its substitutes,
// then the rest of the squad.
ui::UIP_LISTVIEW* SquadSheet(ui::cUI_Scene& scene, const Tactic& tactic, const Club& club) {
    auto* sheet = new ui::UIP_LISTVIEW();
    sheet->SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 9));
    sheet->scene = &scene;
    scene.Elements().Append(sheet);
    sheet->SetSheetFlag(ui::UIP_LISTVIEW::kTaggable, true);
    sheet->SetSheetFlag(ui::UIP_LISTVIEW::kSwappable, true);
    sheet->GetNavStore().SetField(ui::UIP_LISTVIEW::kSquadListField);
    sheet->SetHeight(21 + 24 * 30);
    ui::UIP_PAGE* page = sheet->AddPage()->item;
    page->AddColumn();
    sheet->SetPage(page);
    sheet->Rows().CreateRowSource(1);
    RefList* rows = sheet->Rows().GetRefRows();
    rows->Allocate(64);
    for (const TacticSlot& s : tactic.slots) rows->Add(s.player);
    for (const ObjectRef& s : tactic.substitutes) rows->Add(s);
    for (const ObjectRef& member : club.GetRoster()->Members()) {
        if (tactic.FindStarter(member) < 0 && tactic.FindSubstitute(member) < 0) rows->Add(member);
    }
    sheet->SetItemCount(sheet->Rows().RowCount());
    return sheet;
}

// Tags row a, then selects row b.
void Exchange(ui::UIP_LISTVIEW& sheet, std::int32_t a, std::int32_t b) {
    sheet.SetCursorRow(a);
    sheet.OnEdit(false);
    sheet.SetCursorRow(b);
    sheet.OnAccept(false, 0);
}

std::string CheckExchanges(GameWorld& world, ui::cUI_Scene& scene) {
    std::ostringstream fails;
    Tactic* tactic = world.Users().CurrentUser()->PreferredTactic();
    const Club* club = refs::ToClub(world.Users().GetCurrentClubRef());
    if (!tactic || !club) return "the user has no tactic or club";
    // The tactic takes the first sixteen of the squad.
    const auto& members = club->GetRoster()->Members();
    if (members.size() < 22) return "the squad is too small";
    for (std::size_t i = 0; i < 11; ++i) tactic->slots[i].player = members[i];
    for (std::size_t i = 0; i < 5; ++i) tactic->substitutes[i] = members[11 + i];
    ui::UIP_LISTVIEW* sheet = SquadSheet(scene, *tactic, *club);
    const auto row = [&](std::int32_t r) { return sheet->Rows().GetRowRef(r); };
    const auto expect = [&](bool ok, const char* what) {
        if (!ok) fails << what << "\n";
    };

    // A starter (row 3) with a squad player (row 20): the squad player takes
    // starter entry 3 and the former starter has no role.
    const ObjectRef starter3 = row(3), squad20 = row(20);
    Exchange(*sheet, 3, 20);
    expect(row(3) == squad20 && row(20) == starter3, "rows 3 and 20 exchanged");
    expect(tactic->slots[3].player == squad20, "starter entry 3 holds the squad player");
    expect(tactic->FindStarter(starter3) < 0 && tactic->FindSubstitute(starter3) < 0,
           "the former starter has no role");

    // Two substitutes (rows 12 and 14): their entries 1 and 3 exchange.
    const ObjectRef sub12 = row(12), sub14 = row(14);
    const ObjectRef firstStarter = tactic->slots[0].player;
    Exchange(*sheet, 14, 12);
    expect(tactic->substitutes[1] == sub14 && tactic->substitutes[3] == sub12, "substitute entries 1 and 3");
    expect(tactic->slots[0].player == firstStarter, "the starters untouched");

    // A starter (row 2) with a substitute (row 13): no match is on, so the
    // entries simply exchange their players.
    const ObjectRef starter2 = row(2), sub13 = row(13);
    Exchange(*sheet, 2, 13);
    expect(tactic->slots[2].player == sub13 && tactic->substitutes[2] == starter2,
           "starter 2 and substitute 2");

    // A substitute (row 11) with a squad player (row 18).
    const ObjectRef squad18 = row(18);
    Exchange(*sheet, 11, 18);
    expect(tactic->substitutes[0] == squad18, "substitute entry 0 holds the squad player");

    // Two starters (rows 0 and 5).
    const ObjectRef s0 = row(0), s5 = row(5);
    Exchange(*sheet, 0, 5);
    expect(tactic->slots[0].player == s5 && tactic->slots[5].player == s0, "starter entries 0 and 5");

    // Two squad players (rows 19 and 21): the rows exchange, the tactic not.
    const ObjectRef r19 = row(19), r21 = row(21);
    Exchange(*sheet, 19, 21);
    expect(row(19) == r21 && tactic->FindStarter(r19) < 0 && tactic->FindSubstitute(r21) < 0,
           "squad players change rows only");
    expect(sheet->TaggedRow() == -1, "the tag is gone after an exchange");
    scene.Elements().Clear();
    return fails.str();
}

TEST_F(SquadListTest, ExchangesFollowTheRolesInTheUsersTactic) {
    const std::string data = test::SampleDataFolder();
    ASSERT_FALSE(data.empty());
    WorldRunOptions options;
    options.dataDir = data;
    options.seed = 8;
    options.days = 1;
    options.userClub = 1;
    std::string report = "no day ran";
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        report = CheckExchanges(world, Scene());
        return kChecked;
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, kRunDayHookFailed) << result.error;
    EXPECT_EQ(report, "") << report;
}

}  // namespace
}  // namespace varnok
