// The expiring-contract choices of a conversation on the sample world's
// user: the offered players listed from the runner's form into a
// spreadsheet, two of them chosen with the toggle field, and the commit
// field (on a button whose data parent is the sheet) writing their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "frontend/field_registrars.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_menu_session.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/list_view.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// Runs a sample world for one day and, in its after-day hook, drives three data fields in turn:
// 620 fills a list from the form in the runner's buffer, 621 toggles one row, and 622 writes the
// toggled rows back through a button. CheckChoices returns its failures as text, empty when all
// held, and the test case judges that text after the run. The steps share the runner's buffer and
// the sheet's rows, so their order matters.
constexpr const char* kChecked = "checked";

using ContractChoiceTest = test::UIMenuSession;

// Failed expectations are gathered, not thrown, so one run reports them all and the clearing at
// the end is still reached. Both early returns come before the buffer or the scene is touched.
std::string CheckChoices(GameWorld& world, ui::cUI_Scene& scene, ui::cUI_DataRegistry& registry,
                         test::Panel& button) {
    std::ostringstream fails;
    const auto expect = [&](bool ok, const char* what) {
        if (!ok) fails << what << "\n";
    };
    ScriptPlayer* runner = world.GetUserScriptPlayer();
    const Club* club = refs::ToClub(world.Users().GetCurrentClubRef());
    if (!runner || !club) return "no runner or club";
    ExpiringContractsForm offered;
    const auto& members = club->GetRoster()->Members();
    if (members.size() < 5) return "the squad is too small";
    for (std::size_t i = 0; i < 5; ++i) offered.players[i] = members[i];
    offered.selected[1] = 0;
    runner->SetBuffer(offered.Encode());

    auto* sheet = new ui::UIP_LISTVIEW();
    sheet->SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 9));
    sheet->scene = &scene;
    scene.Elements().Append(sheet);
    ui::cUI_FieldRequest list;
    list.source = &sheet->Rows();
    expect(registry.GetCallback(1, 620)(&list) == 1, "the offered list is made");
    expect(sheet->Rows().RowCount() == 5, "five offered rows");
    // Rows 0 and 3 chosen (row 3 twice more: a toggle twice restores it).
    for (std::int32_t row : {0, 3, 3, 3}) {
        ui::cUI_FieldRequest toggle;
        toggle.inputRef = sheet->Rows().GetRowRef(row);
        toggle.mode = 1;
        registry.GetCallback(1, 621)(&toggle);
    }
    // The button names its sheet by id word, so this must precede both requests to field 622.
    button.GetNavStore().dataParent = sheet->IdWord();
    ui::cUI_FieldRequest shown;
    shown.owner = &button;
    expect(registry.GetCallback(1, 622)(&shown) == 1, "the caption without a commit");
    // Row 0 is already toggled in the sheet here, yet its byte in the form must still be 0. The &&
    // keeps that byte from being read after a failed decode.
    ExpiringContractsForm before;
    expect(before.Decode(runner->Buffer()) && before.selected[0] == 0, "nothing written without a commit");
    ui::cUI_FieldRequest commit;
    commit.owner = &button;
    commit.mode = 1;
    expect(registry.GetCallback(1, 622)(&commit) == 1, "the commit answers 1");
    ExpiringContractsForm after;
    expect(after.Decode(runner->Buffer()), "the form is still a form");
    // One press takes row 0 to 1; three take row 3 through 1, 0, 1. Slots past the four listed are
    // zero-initialised, so they must stay unchosen.
    const std::uint8_t wanted[ExpiringContractsForm::kPlayers] = {1, 0, 0, 1};
    for (std::int32_t i = 0; i < ExpiringContractsForm::kPlayers; ++i) {
        if (after.selected[i] != wanted[i])
            fails << "choice byte " << i << " is " << int(after.selected[i]) << "\n";
        if (after.players[i] != offered.players[i]) fails << "slot " << i << " changed\n";
    }
    runner->ClearBuffer();
    scene.Elements().Clear();
    return fails.str();
}

TEST_F(ContractChoiceTest, ChosenRowsZeroAndThreeWriteBytesZeroAndThreeOnly) {
    test::Panel* button = AddPanel(ui::MakeIdWord(ui::kKindSpreadSheet + 1, 3), 100, 100);
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 1;
    options.userClub = 1;
    // Stands until the hook replaces it, so a hook that never ran cannot look like an empty,
    // passing report.
    std::string report = "no day ran";
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        ui::cUI_DataRegistry registry;
        frontend::RegisterDataFields(registry);
        report = CheckChoices(world, Scene(), registry, *button);
        return kChecked;
    };
    const WorldRunResult result = RunWorld(options);
    // The hook's non-empty return ends the run with this code, so here it means the checks were
    // reached, not that they failed.
    ASSERT_EQ(result.code, kRunDayHookFailed) << result.error;
    EXPECT_EQ(report, "") << report;
}

}  // namespace
}  // namespace varnok
