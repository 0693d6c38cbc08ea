// The tree menu's rows, navigation, placement, accepting and closing, with
// tree kinds installed by the tests. Without a UI system there are no
// fonts, so every text measures 0 and every menu is 1 + 48 = 49 units wide.

#include "ui/elements/tree_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/base_string.h"
#include "base/base_system.h"
#include "base/char_map.h"
#include "frontend/front_end.h"
#include "tests/support/case_map.h"
#include "tests/support/ui_session.h"
#include "ui/elements/text.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"

namespace varnok::ui {
namespace {

// What the test initialisers saw and how many rows they give.
struct InitLog {
    std::vector<std::int32_t> kinds;
    std::vector<ObjectRef> objects;
    std::int32_t rows = 3;
    std::int32_t answer = 1;
};
InitLog g_log;

// Rows: sub-menus of kind 2 on even rows (so menus nest), object actions
// of action 5 on odd rows, each with its row number as player object.
std::int32_t FillRows(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    g_log.kinds.push_back(menu.TreeKind());
    g_log.objects.push_back(source ? source->object : ObjectRef{});
    menu.SetItems(nullptr, g_log.rows);
    for (std::int32_t i = 0; i < g_log.rows; ++i) {
        cUI_TreeItem& item = *menu.Item(i);
        item.type = i % 2 == 0 ? cUI_TreeItem::kSubMenu : cUI_TreeItem::kObjectAction;
        item.subMenuKind = 2;
        item.action = 5;
        item.object = ObjectRef(static_cast<std::uint16_t>(i + 1), ObjectType::kPlayer);
    }
    return g_log.answer;
}

std::vector<ObjectRef> g_action_rows;
std::int32_t g_action_answer = 1;
std::int32_t RecordAction(const cUI_TreeItem& row) {
    g_action_rows.push_back(row.object);
    return g_action_answer;
}

class TreeMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = InitLog{};
        g_action_rows.clear();
        g_action_answer = 1;
        for (std::int32_t kind = 1; kind <= 15; ++kind) SetTreeKindInitialiser(kind, FillRows);
        ClearContextMenuActions();
        SetContextMenuAction(5, RecordAction);
    }
    void TearDown() override {
        delete Input().contextMenu;
        ClearContextMenuActions();
        frontend::InstallTreeKinds();
    }
    std::unique_ptr<cUI_TreeMenu> Make(std::int32_t rows, std::int32_t kind = 2,
                                       cUI_Element* opener = nullptr) {
        g_log.rows = rows;
        return std::unique_ptr<cUI_TreeMenu>(CreateTreeMenu(kind, opener, nullptr));
    }
};

TEST_F(TreeMenuTest, FourItemsShowFourRowsAndDownStopsOnTheLast) {
    auto menu = Make(4);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->VisibleRows(), 4);
    EXPECT_EQ(menu->RowCount(), 4);
    // 4 rows x 19 + 76, and 0 icon + (0 + 1) text + 48.
    EXPECT_EQ(menu->GetHeight(), 152.0f);
    EXPECT_EQ(menu->GetWidth(), 49.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->OnDown(true, 1.0f), 1);
    EXPECT_EQ(menu->Cursor(), 3);
    EXPECT_EQ(menu->OnDown(true, 1.0f), 1);
    EXPECT_EQ(menu->Cursor(), 3);
    EXPECT_EQ(menu->TopRow(), 0);
    // A release moves nothing.
    EXPECT_EQ(menu->OnUp(false, 1.0f), 1);
    EXPECT_EQ(menu->Cursor(), 3);
}

TEST_F(TreeMenuTest, TwelveItemsScrollTheTopRowTwiceThenStop) {
    auto menu = Make(12);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->VisibleRows(), 10);
    for (int i = 0; i < 9; ++i) menu->OnDown(true, 1.0f);
    ASSERT_EQ(menu->Cursor(), 9);
    menu->OnDown(true, 1.0f);
    EXPECT_EQ(menu->TopRow(), 1);
    menu->OnDown(true, 1.0f);
    EXPECT_EQ(menu->TopRow(), 2);
    menu->OnDown(true, 1.0f);
    EXPECT_EQ(menu->TopRow(), 2);
    EXPECT_EQ(menu->Cursor(), 9);
    // The row under the cursor is item 2 + 9.
    EXPECT_EQ(menu->CursorItem(), menu->Item(11));
    // Up moves the cursor first, then the top row; neither wraps.
    for (int i = 0; i < 9; ++i) menu->OnUp(true, 1.0f);
    EXPECT_EQ(menu->Cursor(), 0);
    EXPECT_EQ(menu->TopRow(), 2);
    menu->OnUp(true, 1.0f);
    menu->OnUp(true, 1.0f);
    menu->OnUp(true, 1.0f);
    EXPECT_EQ(menu->TopRow(), 0);
    EXPECT_EQ(menu->Cursor(), 0);
}

TEST_F(TreeMenuTest, KindsWithoutAMenuGiveNull) {
    struct Case {
        const char* name;
        std::int32_t kind;
        std::int32_t answer;
    };
    SetTreeKindInitialiser(9, nullptr);
    const Case cases[] = {{"kind_0", 0, 1},
                          {"kind_17", 17, 1},
                          {"negative_kind", -3, 1},
                          {"kind_16_never_has_an_initialiser", 16, 1},
                          {"missing_initialiser", 9, 1},
                          {"initialiser_answers_0", 4, 0}};
    for (const Case& c : cases) {
        g_log.answer = c.answer;
        std::unique_ptr<cUI_TreeMenu> menu(CreateTreeMenu(c.kind, nullptr, nullptr));
        EXPECT_EQ(menu, nullptr) << c.name;
    }
    // Kinds 0 and 16 cannot be given an initialiser.
    EXPECT_FALSE(SetTreeKindInitialiser(16, FillRows));
    EXPECT_FALSE(SetTreeKindInitialiser(0, FillRows));
    EXPECT_EQ(GetTreeKindInitialiser(16), nullptr);
}

TEST_F(TreeMenuTest, KindOneIsTheLargeStyleAndEveryMenuIsKind90Id1) {
    auto hub = Make(7, 1);
    auto plain = Make(3, 5);
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(hub->IsLargeStyle());
    EXPECT_FALSE(plain->IsLargeStyle());
    EXPECT_EQ(hub->IdWord(), MakeIdWord(kKindTreeMenu, 1));
    EXPECT_EQ(hub->TreeKind(), 1);
    EXPECT_EQ(plain->TreeKind(), 5);
}

TEST_F(TreeMenuTest, ObjectMenusOpenTheKindOfTheObjectsType) {
    struct Case {
        const char* name;
        ObjectRef object;
        std::int32_t kind;  // 0: no menu
    };
    const Case cases[] = {
        {"player", {7, 3}, 11},    {"fixture", {2, 14}, 15},         {"scout_is_a_person", {4, 6}, 13},
        {"stadium", {1, 16}, 13},  {"offer_29", {3, 29}, 12},        {"contract_60", {3, 60}, 12},
        {"chairman", {5, 13}, 13}, {"club_has_no_menu", {5, 15}, 0}, {"empty_index", {0, 3}, 0},
        {"empty_type", {4, 0}, 0},
    };
    for (const Case& c : cases) {
        g_log = InitLog{};
        cUI_TreeMenu* menu = OpenObjectMenu(c.object, nullptr);
        if (c.kind == 0) {
            EXPECT_EQ(menu, nullptr) << c.name;
            EXPECT_TRUE(g_log.kinds.empty()) << c.name;
            continue;
        }
        ASSERT_NE(menu, nullptr) << c.name;
        EXPECT_EQ(menu->TreeKind(), c.kind) << c.name;
        // The initialiser saw a record holding only the object.
        ASSERT_EQ(g_log.objects.size(), 1u) << c.name;
        EXPECT_EQ(g_log.objects[0], c.object) << c.name;
        EXPECT_EQ(Input().contextMenu, menu) << c.name;
        EXPECT_EQ(ReleaseOpenMenu(menu), 0) << c.name;
        EXPECT_EQ(Input().contextMenu, nullptr) << c.name;
    }
}

TEST_F(TreeMenuTest, ReleaseOpenMenuDeletesOnlyTheOpenContextMenu) {
    EXPECT_EQ(ReleaseOpenMenu(nullptr), 0);
    auto other = Make(2);
    EXPECT_EQ(ReleaseOpenMenu(other.get()), 1);  // the caller deletes it
    cUI_TreeMenu* context = OpenObjectMenu(ObjectRef(1, 3), nullptr);
    ASSERT_NE(context, nullptr);
    // Deleting the context menu by other means also clears the pointer.
    delete context;
    EXPECT_EQ(Input().contextMenu, nullptr);
}

TEST_F(TreeMenuTest, SetItemsBorrowsOrOwnsAndIgnoresEmptyCounts) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->MenuFlags() & cUI_TreeMenu::kOwnsItems, 0u);
    menu->SetItems(nullptr, 0);
    menu->SetItems(nullptr, -2);
    EXPECT_EQ(menu->ItemCount(), 3);
    cUI_TreeItem borrowed[2];
    borrowed[1].enabled = 0;
    menu->SetItems(borrowed, 2);
    EXPECT_EQ(menu->MenuFlags() & cUI_TreeMenu::kOwnsItems, 0u);
    EXPECT_EQ(menu->Item(0), &borrowed[0]);
    EXPECT_EQ(borrowed[1].enabled, 1);
    EXPECT_EQ(menu->VisibleRows(), 2);
    EXPECT_EQ(menu->Item(2), nullptr);
    menu->Reset();  // forgets the borrowed rows without freeing them
    EXPECT_EQ(menu->ItemCount(), 0);
    EXPECT_EQ(menu->Item(0), nullptr);
}

// Row texts are upper-cased through the game's character map: a map whose
// case tables pair the ASCII letters.
void LoadAsciiCaseMap(CharMap& map) {
    const std::vector<std::uint8_t> file = test::CaseMapFile(false);
    ASSERT_EQ(map.LoadFromBytes(file.data(), file.size()), 1);
}

TEST_F(TreeMenuTest, ItemTextsAreUpperCasedCutAndUnformatted) {
    CharMap map;
    LoadAsciiCaseMap(map);
    SetStringCharMap(&map);
    cUI_TreeItem item;
    item.SetText("50%% off");
    EXPECT_STREQ(item.Text(), "50% OFF");
    item.SetText(nullptr);
    EXPECT_STREQ(item.Text(), "50% OFF");
    // A stray conversion is no format: it is copied as it stands and no
    // argument is read; a lone percent sign at the end stays.
    item.SetText("%s to %d%% and %n%");
    EXPECT_STREQ(item.Text(), "%S TO %D% AND %N%");
    const std::string longName(70, 'a');
    item.SetName(longName.c_str());
    EXPECT_EQ(std::string(item.Text()), std::string(63, 'A'));
    item.SetName("100%% club");  // names are copied as they stand
    EXPECT_STREQ(item.Text(), "100%% CLUB");
    SetStringCharMap(&Base().Chars());
}

TEST_F(TreeMenuTest, RightOpensTheSubMenuOfASubMenuRowOnly) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({100, 40, 0});
    menu->OnDown(true, 1.0f);  // row 1: an object action
    EXPECT_EQ(menu->OnRight(true, 1.0f), 1);
    EXPECT_EQ(menu->OpenSubmenu(), nullptr);
    menu->OnDown(true, 1.0f);  // row 2: a sub-menu
    g_log.rows = 2;
    EXPECT_EQ(menu->OnRight(true, 1.0f), 1);
    cUI_TreeMenu* sub = menu->OpenSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Opener(), menu.get());
    EXPECT_EQ(sub->GetParent(), menu.get());
    EXPECT_TRUE(sub->HasFocus());
    // Beside the menu, level with the cursor row: 100 + 49, 40 + 2 x 19.
    EXPECT_EQ(sub->GetPosition(), (Float3{149, 78, 0}));
    EXPECT_FALSE(sub->OpensLeft());
    // Moves go to the open sub-menu.
    menu->OnDown(true, 1.0f);
    EXPECT_EQ(sub->Cursor(), 1);
    EXPECT_EQ(menu->Cursor(), 2);
}

TEST_F(TreeMenuTest, SubMenuPastTheRightEdgeOpensLeftAndItsOwnTryLeftFirst) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({560, 0, 0});
    ASSERT_EQ(menu->OnRight(true, 1.0f), 1);
    cUI_TreeMenu* sub = menu->OpenSubmenu();
    ASSERT_NE(sub, nullptr);
    // 560 + 49 + 49 passes 640: the left side, 560 - 49.
    EXPECT_EQ(sub->GetPosition().x, 511.0f);
    EXPECT_TRUE(sub->OpensLeft());
    menu->OnRight(true, 1.0f);  // goes to the sub-menu, whose row 0 opens
    cUI_TreeMenu* third = sub->OpenSubmenu();
    ASSERT_NE(third, nullptr);
    // Left first although the right side (511 + 49 + 49 = 609) would fit.
    EXPECT_EQ(third->GetPosition().x, 462.0f);
    EXPECT_TRUE(third->OpensLeft());
    EXPECT_EQ(FindInnermostSubmenu(menu.get()), third);
    EXPECT_EQ(FindRootMenu(third), menu.get());
}

// A third level that would open to the left over the first stays on the
// right, shifted inside the screen over its own opener: it once covered the
// hub's first level.
TEST_F(TreeMenuTest, ThirdLevelNeverOpensOverTheFirst) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({250, 0, 0});
    menu->SetWidth(300);
    ASSERT_EQ(menu->OnRight(true, 1.0f), 1);
    cUI_TreeMenu* sub = menu->OpenSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetPosition().x, 550.0f);
    menu->OnRight(true, 1.0f);
    cUI_TreeMenu* third = sub->OpenSubmenu();
    ASSERT_NE(third, nullptr);
    // Not 550 - 49 (over the first level, 250..550): 640 - 49.
    EXPECT_EQ(third->GetPosition().x, 591.0f);
    EXPECT_FALSE(third->OpensLeft());
}

// A sub-menu that fits beside its opener on neither side opens on the side
// with more room and is shifted inside the screen: it once passed the edge.
TEST_F(TreeMenuTest, SubMenuThatFitsOnNeitherSideIsShiftedInsideTheScreen) {
    struct Case {
        float x, width;
        float subX;
        bool left;
    };
    // Room right 30 and left 10: the right side, moved left to end at 640;
    // room left 40 and right 10: the left side, moved right to start at 0.
    for (const Case& c : {Case{10, 600, 640 - 49, false}, Case{40, 590, 0, true}}) {
        auto menu = Make(3);
        ASSERT_NE(menu, nullptr);
        menu->SetPosition({c.x, 100, 0});
        menu->SetWidth(c.width);
        ASSERT_EQ(menu->OnRight(true, 1.0f), 1);
        cUI_TreeMenu* sub = menu->OpenSubmenu();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetPosition().x, c.subX) << c.x;
        EXPECT_EQ(sub->OpensLeft(), c.left) << c.x;
        EXPECT_GE(sub->GetPosition().x, 0.0f);
        EXPECT_LE(sub->GetPosition().x + sub->GetWidth(), 640.0f);
    }
}

TEST_F(TreeMenuTest, SubMenuPastTheLeftEdgeOpensRightAndStaysOnTheScreenVertically) {
    auto menu = Make(10);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({10, 400, 0});
    for (int i = 0; i < 8; ++i) menu->OnDown(true, 1.0f);
    g_log.rows = 10;
    menu->OnRight(true, 1.0f);
    cUI_TreeMenu* sub = menu->OpenSubmenu();
    ASSERT_NE(sub, nullptr);
    // y 400 + 8 x 19 = 552 with a height of 10 x 19 + 76 = 266: moved up
    // to end on the screen's bottom, 512 - 266.
    EXPECT_EQ(sub->GetPosition(), (Float3{59, 246, 0}));
    EXPECT_FALSE(sub->OpensLeft());
}

TEST_F(TreeMenuTest, KeepOnScreenMovesAContextMenuInside) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    const float h = menu->GetHeight();
    menu->SetPosition({620, 500, 0});
    menu->KeepOnScreen();
    EXPECT_EQ(menu->GetPosition(), (Float3{640 - 49, 512 - h, 0}));
    EXPECT_TRUE(menu->OpensLeft());
    menu->SetPosition({-30, -5, 0});
    menu->KeepOnScreen();
    EXPECT_EQ(menu->GetPosition(), (Float3{0, 0, 0}));
    EXPECT_FALSE(menu->OpensLeft());
}

TEST_F(TreeMenuTest, LeftClosesTheSubMenuAndAnOpenedMenuAsksItsOpenerToClose) {
    cUI_Element owner;
    auto context = Make(3, 11, &owner);
    ASSERT_NE(context, nullptr);
    context->OnRight(true, 1.0f);
    ASSERT_NE(context->OpenSubmenu(), nullptr);
    context->SetHasFocus(false);
    // The sub-menu has an opener: it answers 0 and is closed.
    EXPECT_EQ(context->OnLeft(true, 1.0f), 1);
    EXPECT_EQ(context->OpenSubmenu(), nullptr);
    EXPECT_TRUE(context->HasFocus());
    // Now the context menu itself tells its owner to close it.
    EXPECT_EQ(context->OnLeft(true, 1.0f), 0);
    // A menu without an opener stays open.
    auto hub = Make(3, 1);
    EXPECT_EQ(hub->OnLeft(true, 1.0f), 1);
}

TEST_F(TreeMenuTest, AcceptingAnActionRowRunsItAndAsksTheRootToClose) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->OnRight(true, 1.0f);  // row 0 opens a sub-menu
    cUI_TreeMenu* sub = menu->OpenSubmenu();
    ASSERT_NE(sub, nullptr);
    sub->OnDown(true, 1.0f);
    g_action_answer = 999;
    EXPECT_EQ(menu->OnAccept(true, 0.0f), 1);  // pressed: nothing
    EXPECT_TRUE(g_action_rows.empty());
    EXPECT_EQ(menu->OnAccept(false, 0.0f), 999);
    ASSERT_EQ(g_action_rows.size(), 1u);
    EXPECT_EQ(g_action_rows[0], ObjectRef(2, 3));
    EXPECT_EQ(sub->GetSelectedRef(), ObjectRef(2, 3));
    EXPECT_TRUE(menu->CloseRequested());
    EXPECT_FALSE(sub->CloseRequested());
}

TEST_F(TreeMenuTest, AcceptingADisabledRowNeitherSelectsNorRuns) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->OnDown(true, 1.0f);
    menu->CursorItem()->enabled = 0;
    EXPECT_EQ(menu->OnAccept(false, 0.0f), 1);
    EXPECT_TRUE(g_action_rows.empty());
    EXPECT_EQ(menu->GetSelectedRef(), ObjectRef{});
    EXPECT_FALSE(menu->CloseRequested());
    EXPECT_EQ(menu->RunItemAction(*menu->CursorItem()), 0);
}

TEST_F(TreeMenuTest, ActionNumbersOutsideTheTableAnswerZero) {
    cUI_TreeItem row;
    row.object = ObjectRef(1, 3);
    auto menu = Make(1);
    for (std::int32_t action : {0, -1, 30, 6}) {  // 6: a number without an action
        row.action = action;
        EXPECT_EQ(menu->RunItemAction(row), 0) << action;
    }
    EXPECT_FALSE(SetContextMenuAction(30, RecordAction));
    EXPECT_FALSE(SetContextMenuAction(0, RecordAction));
    EXPECT_TRUE(g_action_rows.empty());
}

TEST_F(TreeMenuTest, AcceptingASubMenuRowOpensIt) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->OnAccept(false, 0.0f), 1);
    EXPECT_NE(menu->OpenSubmenu(), nullptr);
    EXPECT_EQ(menu->GetSelectedRef(), ObjectRef(1, 3));
    // The pointer button closes the sub-menus below first.
    menu->ForwardAccept(true, 0.0f);
    EXPECT_EQ(menu->OpenSubmenu(), nullptr);
}

TEST_F(TreeMenuTest, CloseSubmenusClosesTheWholeChain) {
    auto menu = Make(3);
    ASSERT_NE(menu, nullptr);
    menu->OnRight(true, 1.0f);
    menu->OnRight(true, 1.0f);
    menu->OnRight(true, 1.0f);
    ASSERT_NE(FindInnermostSubmenu(menu.get())->Opener()->GetParent(), nullptr);
    CloseSubmenus(menu.get());
    EXPECT_EQ(menu->OpenSubmenu(), nullptr);
    EXPECT_EQ(FindInnermostSubmenu(menu.get()), menu.get());
    EXPECT_EQ(FindRootMenu(nullptr), nullptr);
}

TEST_F(TreeMenuTest, PointerRowsUnderTheHeader) {
    struct Case {
        float y;
        std::int32_t answer;
        std::int32_t cursor;
    };
    auto menu = Make(4);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({0, 100, 0});
    // The header is 34 high, rows 19: row 2 spans 172..191.
    const Case cases[] = {{133.0f, 0, 0}, {134.0f, 1, 0}, {172.0f, 1, 2}, {209.9f, 1, 3}, {210.0f, 0, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(menu->TakeFocusAt(0, c.y), c.answer) << c.y;
        EXPECT_EQ(menu->Cursor(), c.cursor) << c.y;
    }
    EXPECT_TRUE(menu->HasFocus());
}

TEST_F(TreeMenuTest, CountryRowsShowTheirFlagAndTheHubHasItsTable) {
    auto menu = Make(2);
    ASSERT_NE(menu, nullptr);
    cUI_TreeItem country;
    country.object = ObjectRef(12, 18);
    TreeIcon icon;
    ASSERT_TRUE(menu->GetItemIcon(country, 0, &icon));
    // Country 12: column 1, row 1 of the flag page, 25 x 15 pixels.
    EXPECT_EQ(icon.page, 3);
    EXPECT_FLOAT_EQ(icon.u0, 25.0f / 256);
    EXPECT_FLOAT_EQ(icon.v0, 15.0f / 256);
    EXPECT_FLOAT_EQ(icon.u1, 50.0f / 256);
    EXPECT_FLOAT_EQ(icon.v1, 30.0f / 256);
    country.object = ObjectRef(12, 3);
    EXPECT_FALSE(menu->GetItemIcon(country, 0, &icon));
    auto hub = Make(7, 1);
    ASSERT_TRUE(hub->GetItemIcon(country, 2, &icon));
    EXPECT_EQ(icon.page, 2);
    EXPECT_FLOAT_EQ(icon.u0, 0.003906f + 2 * 0.136719f);
    // Row 3 without euros takes the other rectangle.
    ASSERT_TRUE(hub->GetItemIcon(country, 3, &icon));
    EXPECT_FLOAT_EQ(icon.u0, 0.82421875f);
    EXPECT_FLOAT_EQ(icon.v1, 0.52734375f);
    EXPECT_FALSE(hub->GetItemIcon(country, 7, &icon));
    // The widest icon joins the hub's measure: row 3's, (0.953125 - 0.82421875) x 256.
    EXPECT_EQ(hub->IconWidth(), 33);
}

ObjectRef UserClub() {
    return ObjectRef(4, ObjectType::kClub);
}

// A text element opens the context menu of its object on the release of
// the context action while the user has a club, passes moves, accept and
// back to it, and closes it.
TEST_F(TreeMenuTest, TextElementOwnsTheContextMenuOfItsObject) {
    cUI_Text text;
    text.SetSelectedRef(ObjectRef(7, ObjectType::kPlayer));
    // No user club yet: nothing opens.
    EXPECT_EQ(text.OnContextAction(false, 0.0f), 1);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    SetCurrentUserClubRefSource(UserClub);
    text.SetFlagB(flag_b::kShowContextMenu, true);
    text.OnContextAction(false, 0.0f);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    text.SetFlagB(flag_b::kShowContextMenu, false);
    EXPECT_EQ(text.OnContextAction(true, 0.0f), 1);  // a press does nothing
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    text.OnContextAction(false, 0.0f);
    auto* menu = dynamic_cast<cUI_TreeMenu*>(text.GetContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->TreeKind(), 11);
    EXPECT_EQ(Input().contextMenu, menu);
    EXPECT_TRUE(menu->HasFocus());
    ASSERT_EQ(g_log.objects.size(), 1u);
    EXPECT_EQ(g_log.objects[0], ObjectRef(7, 3));
    EXPECT_EQ(text.OnDown(true, 1.0f), 1);
    EXPECT_EQ(menu->Cursor(), 1);
    // Accept runs the row through the menu and closes it.
    g_action_answer = 999;
    EXPECT_EQ(text.OnAccept(false, 0.0f), 999);
    EXPECT_EQ(g_action_rows.size(), 1u);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    EXPECT_EQ(Input().contextMenu, nullptr);
    // Back closes an open menu, else it is not handled.
    text.OnContextAction(false, 0.0f);
    ASSERT_NE(text.GetContextMenu(), nullptr);
    EXPECT_EQ(text.OnBack(false), 1);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    EXPECT_EQ(text.OnBack(false), 0);
    // A Left the menu refuses (it has an opener) closes it; a second
    // context action closes it too.
    text.OnContextAction(false, 0.0f);
    EXPECT_EQ(text.OnLeft(true, 1.0f), 1);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    EXPECT_EQ(text.OnLeft(true, 1.0f), 0);
    text.OnContextAction(false, 0.0f);
    text.OnContextAction(false, 0.0f);
    EXPECT_EQ(text.GetContextMenu(), nullptr);
    // A menu still open when the element goes is deleted with it.
    text.OnContextAction(false, 0.0f);
    ASSERT_NE(Input().contextMenu, nullptr);
    text.Reset();
    EXPECT_EQ(Input().contextMenu, nullptr);
    SetCurrentUserClubRefSource(nullptr);
}

// Screen jumps through the started UI's flow chart, whose templates are the
// If nodes 610, 611, 7154 and 9996: jump 611 goes to 9996 for an offer (31,
// 32) and to 7154 for a cup (38, non-empty); the entered node's context is
// the row's object; a node the chart lacks enters nothing.
class TreeMenuJumpTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        for (std::uint16_t id : {610, 611, 7154, 9996}) {
            cFR_Node* node = System().Flow().CreateNode(kFlowIf, true);
            ASSERT_NE(node, nullptr);
            node->SetId(id, kFlowIf);
        }
        SetTreeKindInitialiser(2, OneJump);
    }
    void TearDown() override {
        frontend::InstallTreeKinds();
        UISession::TearDown();
    }
    static std::int32_t OneJump(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
        menu.SetItems(nullptr, 1);
        cUI_TreeItem& row = *menu.Item(0);
        row.type = cUI_TreeItem::kScreenJump;
        row.flowNodeId = g_jump.node;
        row.flowNodeKind = kFlowIf;
        row.object = g_jump.object;
        return 1;
    }
    struct Jump {
        std::int32_t node;
        ObjectRef object;
        std::int32_t entered;  // 0: nothing entered
    };
    static inline Jump g_jump{};
};

TEST_F(TreeMenuJumpTest, JumpSixElevenLeadsOffersAndCupsElsewhere) {
    const Jump cases[] = {
        {611, ObjectRef(5, 31), 9996}, {611, ObjectRef(5, 32), 9996}, {611, ObjectRef(3, 38), 7154},
        {611, ObjectRef(0, 38), 611},  {611, ObjectRef(3, 15), 611},  {611, ObjectRef(), 611},
        {610, ObjectRef(5, 31), 610},  {610, ObjectRef(3, 38), 610},  {612, ObjectRef(3, 38), 0},
    };
    cUI_MenuManager& menus = System().Flow().Menus();
    for (const Jump& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " with {" << c.object.index << ", "
                                        << static_cast<int>(c.object.type) << "}");
        menus.Reset();
        g_jump = c;
        std::unique_ptr<cUI_TreeMenu> menu(CreateTreeMenu(2, nullptr, nullptr));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->OnAccept(false, 0.0f), 1);
        EXPECT_EQ(menu->GetSelectedRef(), c.object);
        const PtrListNode<cFR_Node>* open = menus.OpenNodes().First();
        if (c.entered == 0) {
            EXPECT_EQ(open, nullptr);
            EXPECT_FALSE(menu->CloseRequested());
            continue;
        }
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->item->Id(), c.entered);
        EXPECT_EQ(open->item->context, c.object);
        EXPECT_TRUE(menu->CloseRequested());
    }
    menus.Reset();
}

}  // namespace
}  // namespace varnok::ui
