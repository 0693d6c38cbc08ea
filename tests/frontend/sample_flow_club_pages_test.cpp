// The user's club pages on the sample game, shown as the window shows them:
// what a person orders there shows on the page's next frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/user_stadium.h"
#include "people/context_action_codes.h"
#include "people/player.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "ui/elements/data_field.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/scene.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

class SampleFlowClubPagesTest : public SampleFlowFixture {
protected:
    // The hub's club group row that jumps to the chart's node `node`, taken.
    void ClubGroupRow(std::int32_t node) {
        std::unique_ptr<ui::cUI_TreeMenu> group(ui::CreateTreeMenu(7, nullptr, nullptr));
        ASSERT_NE(group, nullptr);
        std::int32_t row = 0;
        while (row < group->ItemCount() && !(group->Item(row) && group->Item(row)->flowNodeId == node)) ++row;
        ASSERT_LT(row, group->ItemCount());
        for (std::int32_t i = 0; i < row; ++i) group->OnDown(true, 1.0f);
        group->OnAccept(false, 0.0f);
        Settle();
    }
    // Whether the named element is drawn (it and every element above it
    // shown) and offered to the keys and the mouse.
    bool OnOffer(const char* name) {
        ui::cUI_Element* element = Element(name);
        return element && ui::IsShownWithAncestors(*element) && Offered(name);
    }
};

constexpr std::int32_t kStadiumPage = 1038;

// BUILD on the stadium page: the page's next frame shows the project under
// way (its level, cost, completion, weeks and capacity those of the level
// chosen, whose figures followed the level spinner), and BUILD is no longer
// offered, then or when the page is shown again: nothing can be ordered
// twice.
TEST_F(SampleFlowClubPagesTest, BuildShowsTheProjectAtOnceAndIsOfferedNoMore) {
    Click("QuickStart");
    ClubGroupRow(kStadiumPage);
    ASSERT_EQ(Screen(), "stadiummenu.mnu");
    ShowFrames(3);
    const UserStadium& project = CurrentWorld()->GetUserStadium();
    ASSERT_FALSE(project.active);
    ASSERT_LT(project.currentLevel, 5);
    EXPECT_EQ(Text("ProjectLevel"), "-");
    EXPECT_EQ(Text("ProjectCapacity"), "-");
    EXPECT_TRUE(OnOffer("Build"));
    // The level stepped: its figures follow on the next frame.
    const std::string nextCost = Text("ChosenCost");
    const std::string nextCapacity = Text("ChosenCapacity");
    StepRight("LevelChoice");
    const std::string chosen = Text("LevelChoice");
    ASSERT_EQ(chosen, std::to_string(project.currentLevel + 2));
    EXPECT_NE(Text("ChosenCost"), nextCost);
    EXPECT_NE(Text("ChosenCapacity"), nextCapacity);

    Press("Build");
    ASSERT_TRUE(project.active);
    ASSERT_EQ(std::to_string(project.targetLevel), chosen);
    ShowFrames(1);
    EXPECT_EQ(Text("ProjectLevel"), chosen);
    EXPECT_EQ(Text("ProjectCost"), Text("ChosenCost"));
    EXPECT_EQ(Text("ProjectCapacity"), Text("ChosenCapacity"));
    EXPECT_EQ(Text("ProjectWeeks").rfind(Text("ChosenWeeks") + " ", 0), 0u) << Text("ProjectWeeks");
    EXPECT_NE(Text("ProjectDone"), "-");
    EXPECT_FALSE(OnOffer("Build"));

    Click("NavHome");
    ClubGroupRow(kStadiumPage);
    ASSERT_EQ(Screen(), "stadiummenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("ProjectLevel"), chosen);
    EXPECT_FALSE(OnOffer("Build"));
}

// TRANSFER LIST and LOAN LIST taken from a squad row's pop-up menu: the
// next draw of the row shows the marker of the LIST column, and its going
// when taken again; the cursor stands in another column.
TEST_F(SampleFlowClubPagesTest, TheSquadsListColumnFollowsItsRowsPopUpAtOnce) {
    Click("QuickStart");
    Click("NavSquad");
    ASSERT_EQ(Screen(), "squadmenu.mnu");
    ShowFrames(3);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SQUAD"));
    ASSERT_NE(sheet, nullptr);
    std::int32_t list = 0;
    while (list < sheet->ColumnCount() &&
           !(sheet->GetColumn(list)->Template() && sheet->GetColumn(list)->Template()->NdsField() == 325))
        ++list;
    ASSERT_LT(list, sheet->ColumnCount());
    constexpr std::int32_t kRow = 2;
    // The marker the LIST column draws on the row (the row drawn first).
    auto marker = [&] {
        ShowSheetRow("PCSS_SQUAD", kRow);
        const ui::UIP_FIELD* cell = sheet->GetCell(list, kRow);
        return cell ? cell->Value() : -1;
    };
    const Player* player = refs::ToPlayer(sheet->Rows().GetRowRef(kRow));
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        std::int32_t action;
        bool (Player::*listed)() const;
    };
    const Case cases[] = {{"TRANSFER LIST", context_action::kTransferList, &Player::IsTransferListed},
                          {"LOAN LIST", context_action::kLoanList, &Player::IsLoanListed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE((player->*c.listed)());
        EXPECT_EQ(marker(), 0);
        ChooseOnRow("PCSS_SQUAD", kRow, c.action);
        ASSERT_TRUE((player->*c.listed)());
        ASSERT_NE(sheet->GetCursorX(), list);
        EXPECT_EQ(marker(), 1);
        ChooseOnRow("PCSS_SQUAD", kRow, c.action);
        ASSERT_FALSE((player->*c.listed)());
        EXPECT_EQ(marker(), 0);
    }
}

}  // namespace
}  // namespace varnok::frontend
