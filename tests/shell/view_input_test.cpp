// The 3D view's keys and mouse on the real application: the sample data set
// (no movie), the flow chart's first menu, the memory window's scripted
// input handed to the view as the loop hands it on, and a loop clock the
// tests step. Elements a case needs are planted in the menu's scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "competitions/fixture.h"
#include "engine3d/core/frame.h"
#include "engine3d/world/clump.h"
#include "frontend/team_tactics_fields.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "platform/movie.h"
#include "platform/window_null.h"
#include "shell/game_app.h"
#include "shell/loop_clock.h"
#include "tests/shell/game_process.h"
#include "tests/support/lineup_repair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/background.h"
#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"
#include "ui/runtime/view_actions.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::shell {
namespace {

using platform::WindowMessageType;

class SteppedClock final : public LoopClock {
public:
    std::int32_t TickCount() override { return now; }
    void Sleep(std::int32_t milliseconds) override { now += milliseconds; }
    std::int32_t now = 1000;
};

// A selection box that counts the pointer presses it is given.
class CountingSelectBox final : public ui::UIP_SELECTBOX {
public:
    std::int32_t OnMouseButton(bool pressed, float, ui::Float3) override {
        if (pressed) ++presses;
        return 1;
    }
    std::int32_t presses = 0;
};

struct Posted {
    std::int32_t code;
    std::uint32_t receiver;
    std::uint32_t flags;
    bool operator==(const Posted&) const = default;
};

class ViewInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartApp({"Movies"});
        if (HasFatalFailure()) return;
        for (int i = 0; i < 20000000 && !app_.MovieReported(); ++i) std::this_thread::yield();
        ASSERT_TRUE(app_.MovieReported());
        // Into the chart's first menu.
        for (int i = 0; i < 4; ++i) Pass();
        ASSERT_NE(Scene(), nullptr);
    }
    // The application on the sample data set less the folders `left`.
    void StartApp(const std::vector<std::string>& left) {
        Set("XDG_DATA_HOME", (dir_.path() / "user").string());
        Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        Set("SDL_AUDIODRIVER", "dummy");
        Set("VARNOK_DATA", test::SampleDataWithout(dir_.path() / "data", left).string());
        app_.SetWindowBackend(platform::WindowBackend::kNull);
        app_.SetInstanceFolder((dir_.path() / "run").string());
        app_.SetCommandLine(platform::ParseCommandLine({"--headless"}));
        app_.SetLoopClock(&clock_);
        ASSERT_EQ(app_.InitInstance(), 1);
    }
    void TearDown() override {
        ui::DropHubTreeMenu();
        app_.ExitInstance();
        env_.Restore();
        GetCoreFlags() = CoreFlags{};
    }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    void Pass() {
        clock_.now += 20;
        for (int i = 0; i < 16 && app_.RunPass(passes_) != CGameApp::LoopPass::kIdle; ++i) {
        }
        ++passes_;
    }
    void EndInputHold() {
        while (Base().inputHoldCountdown != 0) Pass();
    }
    // The window's messages (and its due timers) go to the view, as the
    // loop hands them on, with no paint between them.
    void Deliver() {
        platform::WindowMessage message;
        while (Window().PollMessage(&message)) View().OnMessage(message);
    }
    platform::NullWindow& Window() { return static_cast<platform::NullWindow&>(*app_.Frame()->GetWindow()); }
    c3D_View& View() { return *app_.View(); }
    ui::cUI_Scene* Scene() { return app_.UiSystem() ? app_.UiSystem()->CurrentScene() : nullptr; }
    // The messages posted to the scene, oldest first; the queue is emptied.
    std::vector<Posted> TakePosted() {
        std::vector<Posted> out;
        for (auto* n = Scene()->Messages().Messages().First(); n; n = n->next) {
            const ui::cUI_Message& m = *n->item;
            EXPECT_EQ(m.sender, ui::kUserSender);
            EXPECT_EQ(m.valueC, -1);
            out.insert(out.begin(), Posted{m.code, m.receiver, m.flags});
        }
        Scene()->Messages().Clear();
        return out;
    }
    // The file name of the flow chart's active menu.
    static std::string ActiveScreen() {
        ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
        ui::cFR_Node* node = flow ? flow->Menus().GetActiveMenu() : nullptr;
        return node && node->IsMenu() ? static_cast<ui::cFR_Menu*>(node)->fileName : std::string();
    }
    // A click's navigation on a named element of the current scene, then
    // passes until `screen` is the active menu and its scene the current one.
    void Follow(const char* name, const std::string& screen) {
        ui::cUI_Element* element = Scene()->FindElementByName(name);
        ASSERT_NE(element, nullptr) << name;
        element->Navigate();
        auto shown = [&] {
            ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
            return ActiveScreen() == screen && Scene() && Scene()->flowNode == flow->Menus().GetActiveMenu();
        };
        for (int i = 0; i < 5000 && !shown(); ++i) Pass();
        ASSERT_TRUE(shown()) << screen << " after " << name << ": " << ActiveScreen();
    }
    // The window point (client pixels are virtual-screen units here) at the
    // centre of visible row k of a sheet, in its first selectable column.
    static ui::Float3 RowCentre(const ui::UIP_LISTVIEW& sheet, std::int32_t k) {
        const ui::Float3 p = sheet.GetWorldPosition(false);
        float x = p.x - sheet.GetWidth() / 2.0f;
        const std::int32_t column = std::max(0, sheet.FindSelectableColumn(-1));
        for (std::int32_t i = 0; i < column; ++i) x += static_cast<float>(sheet.GetColumn(i)->Advance());
        x += static_cast<float>(sheet.GetColumn(column)->Width()) / 2.0f;
        const float y = p.y - sheet.GetHeight() / 2.0f + static_cast<float>(sheet.TitleHeight()) +
                        static_cast<float>(sheet.CellHeight()) * (static_cast<float>(k) + 0.5f);
        return {x, y, 0.0f};
    }
    // The sheet `name` of the current scene once its rows have come.
    ui::UIP_LISTVIEW* FilledSheet(const char* name) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Scene()->FindElementByName(name));
        for (int i = 0; i < 200 && sheet && sheet->Rows().RowCount() == 0; ++i) Pass();
        return sheet;
    }
    // Back to the home screen: a dialog's Back (or its OK), then the
    // screen's home text.
    void GoHome() {
        auto back = [this] {
            ui::cUI_Element* e = Scene()->FindElementByName("Back");
            return e ? e : Scene()->FindElementByName("Ok");
        };
        for (int step = 0; step < 3 && ActiveScreen() != "homemenu.mnu"; ++step) {
            for (int i = 0; i < 60 && Scene() && !Scene()->FindElementByName("NavHome") && !back(); ++i)
                Pass();
            ASSERT_NE(Scene(), nullptr);
            if (Scene()->FindElementByName("NavHome")) {
                Follow("NavHome", "homemenu.mnu");
                return;
            }
            ASSERT_NE(back(), nullptr) << ActiveScreen();
            const std::string was = ActiveScreen();
            back()->Navigate();
            for (int i = 0; i < 5000 && ActiveScreen() == was; ++i) Pass();
            for (int i = 0; i < 10; ++i) Pass();
        }
    }
    // From the main menu: a quick start, days passed until the user's match
    // day (the line-up made fit), the inbox's next match, the pre-match page
    // and PLAY: the watched match's page, its fixture; null when a step fails.
    const Fixture* ToTheWatchedMatch() {
        EndInputHold();
        Follow("QuickStart", "homemenu.mnu");
        GameWorld* world = CurrentWorld();
        if (!world) return nullptr;
        auto settled = [&] {
            const std::string screen = ActiveScreen();
            return screen == "homemenu.mnu" || screen == "resultsmenu.mnu" || screen == "inboxmenu.mnu";
        };
        bool matchDay = false;
        for (int day = 0; day < 60 && !matchDay; ++day) {
            if (ActiveScreen() == "resultsmenu.mnu") Follow("Continue", "homemenu.mnu");
            if (ActiveScreen() != "homemenu.mnu") GoHome();
            ui::cUI_Element* next = Scene()->FindElementByName("NavNextDay");
            if (!next) return nullptr;
            next->Navigate();
            for (int i = 0; i < 5; ++i) Pass();
            for (int i = 0; i < 2000 && !settled(); ++i) Pass();
            matchDay = world->Informer().FindBySubjectType(14) >= 0;
        }
        if (!matchDay) return nullptr;
        if (ActiveScreen() == "resultsmenu.mnu") Follow("Continue", "homemenu.mnu");
        // Every player of the line-up who cannot play (injured, suspended, gone)
        // replaced by one of the squad who can.
        const std::int32_t slot = world->Informer().FindBySubjectType(14);
        const Fixture* fixture = refs::ToFixture(world->Informer().GetMessage(slot)->subject);
        Tactic* tactic = CurrentUserManager()->PreferredTactic();
        const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        if (!fixture || !tactic || !club) return nullptr;
        auto fit = [&](ObjectRef ref) {
            const Player* p = refs::ToPlayer(ref);
            return p && p->GetClubRef() == CurrentUsers()->GetCurrentClubRef() && !p->IsInjured() &&
                   !IsSuspendedFor(p->MatchCounters(), fixture->GetDefinitionRef());
        };
        test::ReplaceUnfitPlayers(*tactic, *club, fit);
        if (ActiveScreen() != "inboxmenu.mnu") {
            GoHome();
            Follow("NavInbox", "inboxmenu.mnu");
        }
        for (int i = 0; i < 20; ++i) Pass();
        // The next-match button's press carries the fixture to the pre-match.
        ui::cUI_Element* nextMatch = Scene()->FindElementByName("NextMatch");
        if (!nextMatch) return nullptr;
        EndInputHold();
        nextMatch->OnAccept(true, 0.0f);
        nextMatch->OnAccept(false, 0.0f);
        for (int i = 0; i < 5000 && ActiveScreen() != "prematchmenu.mnu"; ++i) Pass();
        for (int i = 0; i < 20; ++i) Pass();
        Follow("NavPlay", "matchmenu.mnu");
        return CurrentLiveMatch() ? fixture : nullptr;
    }
    void ClickAt(ui::Float3 at, WindowMessageType down, WindowMessageType up) {
        const auto x = static_cast<std::int32_t>(at.x);
        const auto y = static_cast<std::int32_t>(at.y);
        Window().MoveMouse(x, y);
        Window().Button(down, x, y);
        Window().Button(up, x, y);
        Deliver();
    }
    // A clickable, shown, focusable element in the scene's focus list.
    template <typename T>
    T* Plant(T* element, std::uint32_t kind, std::uint32_t id, float x, float y, float w, float h) {
        element->SetIdWord(ui::MakeIdWord(kind, id));
        element->SetPosition({x, y, 0});
        element->SetWidth(w);
        element->SetHeight(h);
        element->SetFlagA(ui::flag_a::kClickable, true);
        element->SetFlagA(ui::flag_a::kShown, true);
        element->SetFocusable(true);
        element->scene = Scene();
        Scene()->Elements().Append(element);
        Scene()->DropTables();
        Scene()->FocusList().MarkRebuild();
        Scene()->FocusList().Refresh(Scene());
        return element;
    }

    test::TempDir dir_;
    test::ScopedEnv env_;
    SteppedClock clock_;
    CGameApp app_;
    std::int64_t passes_ = 0;
};

TEST_F(ViewInputTest, KeysNothingTakesPostTheirMessagesToTheMenuAndPopupRowsAreDeadUnderAPopup) {
    EndInputHold();
    // With nothing focused every key's action is left to the menu.
    ui::Input().focused = nullptr;
    struct Case {
        std::int32_t key;
        std::vector<Posted> posted;  // press, then release
    };
    const Case cases[] = {
        {platform::kKeyEnter, {{509, 312, 0}, {510, 312, 0}}},
        {platform::kKeyBackspace, {{515, 312, 0}, {516, 312, 0}}},
        {platform::kKeySpace, {}},
        {platform::kKeyPageUp, {{531, 313, 0}, {532, 312, 0}}},
        {platform::kKeyPageDown, {{529, 313, 0}, {530, 312, 0}}},
        {platform::kKeyEnd, {{535, 313, 0}, {535, 312, 0}}},
        {platform::kKeyHome, {{533, 313, 0}, {534, 312, 0}}},
        {platform::kKeyLeft, {{501, 312, 0}, {502, 312, 0}}},
        {platform::kKeyUp, {{505, 312, 0}, {506, 312, 0}}},
        {platform::kKeyRight, {{503, 312, 0}, {504, 312, 0}}},
        {platform::kKeyDown, {{507, 312, 0}, {508, 312, 0}}},
        {platform::kKeyDelete, {{511, 312, 0}, {512, 312, 0}}},
        {'0', {{513, 312, 0}}},
        {platform::kKeyNumpad0, {{513, 312, 0}}},
        {'9', {{513, 312, 0}, {514, 312, 0}}},
        {platform::kKeyNumpadPlus, {{521, 312, 0}, {522, 312, 0}}},
        {platform::kKeyEquals, {{521, 312, 0}, {522, 312, 0}}},
        {platform::kKeyNumpadMinus, {{523, 312, 0}, {524, 312, 0}}},
        {platform::kKeyMinus, {{523, 312, 0}, {524, 312, 0}}},
        {'A', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Window().PressKey(c.key);
        Deliver();
        EXPECT_EQ(TakePosted(), c.posted);
    }
    // Under an open context menu the paging and tab-group keys do nothing.
    ui::cUI_TreeMenu popup;
    ui::Input().contextMenu = &popup;
    for (std::int32_t key : {platform::kKeyPageUp, platform::kKeyPageDown, platform::kKeyEnd,
                             platform::kKeyHome, platform::kKeyNumpadPlus, platform::kKeyMinus}) {
        Window().PressKey(key);
        Deliver();
        EXPECT_TRUE(TakePosted().empty()) << key;
    }
    Window().PressKey(platform::kKeyEnter);
    Deliver();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{509, 312, 0}, {510, 312, 0}}));
    ui::Input().contextMenu = nullptr;
}

TEST_F(ViewInputTest, KeysAndThePointerMoveTheFocusOverTheMainMenusItems) {
    EndInputHold();
    ui::cUI_Scene& scene = *Scene();
    ui::cUI_Element* newGame = scene.FindElementByName("NewGame");
    ui::cUI_Element* quickStart = scene.FindElementByName("QuickStart");
    ui::cUI_Element* loadGame = scene.FindElementByName("LoadGame");
    ASSERT_TRUE(newGame && quickStart && loadGame);
    ASSERT_EQ(ui::Input().focused, newGame);  // the topmost item
    // Down: the item does not use it, so the focus list moves the focus.
    Window().PressKey(platform::kKeyDown);
    Deliver();
    EXPECT_EQ(ui::Input().focused, quickStart);
    EXPECT_TRUE(TakePosted().empty());
    // The pointer over an item's words gives it the focus.
    Window().MoveMouse(320, 202);
    Deliver();
    EXPECT_EQ(View().FindElementAt(320, 202), loadGame);
    EXPECT_EQ(ui::Input().focused, loadGame);
    EXPECT_EQ(View().mouseMoved, 1);
}

TEST_F(ViewInputTest, EnteringAMenuHoldsClicksAndKeyReleasesForFiftyPasses) {
    // The first paint entered the chart's menu and set the hold; the four
    // idle passes since lowered it.
    EXPECT_EQ(Base().inputHoldCountdown, 46);
    ui::cUI_BG* bg = Plant(new ui::cUI_BG, ui::kKindBackground, 40, 100, 100, 40, 40);
    while (Base().inputHoldCountdown > 1) Pass();
    Window().Click(100, 100);
    Window().KeyUp(platform::kKeyEnter);
    Deliver();
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(View().leftHeld, 0);
    Pass();
    ASSERT_EQ(Base().inputHoldCountdown, 0);
    Window().Click(100, 100);
    Deliver();
    const std::uint32_t word = bg->IdWord();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{509, word, 2}, {510, word, 2}}));
    EXPECT_EQ(ui::Input().focused, bg);  // the click moved the focus there
}

TEST_F(ViewInputTest, HitTestsFollowAlignmentJustificationAndTheSheetsScrollElement) {
    EndInputHold();
    auto* left = Plant(new ui::UIP_BUTTON, 92, 1, 100, 50, 40, 20);  // alignment 1: shifted left
    left->SetFixLR(1);
    auto* centred = Plant(new ui::UIP_BUTTON, 92, 2, 300, 50, 40, 20);
    centred->SetFixLR(2);
    auto* right = Plant(new ui::UIP_BUTTON, 92, 3, 500, 50, 40, 20);  // alignment 0: shifted right
    right->SetFixLR(0);
    auto* right3 = Plant(new ui::UIP_BUTTON, 92, 9, 500, 250, 40, 20);  // alignment 3: as 0
    right3->SetFixLR(3);
    auto* rightText = Plant(new ui::cUI_Text, ui::kKindText, 4, 100, 150, 100, 20);
    rightText->SetJustification(2);
    rightText->SetTextWidth(30);
    auto* centreText = Plant(new ui::cUI_Text, ui::kKindText, 5, 300, 150, 100, 20);
    centreText->SetJustification(1);
    centreText->SetTextWidth(30);
    auto* leftText = Plant(new ui::cUI_Text, ui::kKindText, 6, 500, 150, 100, 20);
    leftText->SetTextWidth(30);
    auto* bound = Plant(new ui::cUI_Text, ui::kKindText, 7, 100, 450, 100, 20);
    bound->SetTextWidth(100);
    bound->GetNavStore().SetContext(4);  // bound to a context, but showing no object
    auto* sheet = Plant(new ui::UIP_LISTVIEW, ui::kKindSpreadSheet, 8, 300, 300, 200, 100);
    ui::UIP_SCROLLBAR& bar = sheet->ScrollBar();
    bar.SetPosition({420, 300, 0});
    bar.SetWidth(16);
    bar.SetHeight(100);
    struct Case {
        float x, y;
        ui::cUI_Element* hit;
    };
    const Case cases[] = {
        {60, 50, left},         {100, 50, left},        {101, 50, nullptr},  // 60..100
        {280, 50, centred},     {320, 50, centred},     {321, 50, nullptr},  // 280..320
        {500, 50, right},       {540, 50, right},       {541, 50, nullptr},  // 500..540
        {540, 250, right3},     {499, 250, nullptr},    {120, 150, rightText}, {150, 150, rightText},
        {119, 150, nullptr},  // 120..150
        {285, 150, centreText}, {315, 150, centreText}, {316, 150, nullptr},   {450, 150, leftText},
        {480, 150, leftText},   {481, 150, nullptr},    {100, 450, nullptr},   {420, 300, &bar},
        {300, 300, sheet},      {399, 300, sheet},      {300, 351, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(View().FindElementAt(c.x, c.y), c.hit) << c.x << ", " << c.y;
    }
    // A sheet whose scroll bar is off shows none: beside it nothing is hit,
    // and a click there does not scroll the sheet.
    sheet->SetSheetFlag(ui::UIP_LISTVIEW::kScrollBar, false);
    EXPECT_EQ(View().FindElementAt(420, 300), nullptr);
    sheet->SetSheetFlag(ui::UIP_LISTVIEW::kScrollBar, true);
    // While a pop-up is open nothing else can be hit.
    ui::cUI_TreeMenu popup;
    popup.SetPosition({280, 50, 0});
    popup.SetWidth(100);
    popup.SetHeight(40);
    ui::Input().contextMenu = &popup;
    EXPECT_EQ(View().FindElementAt(300, 60), &popup);
    EXPECT_EQ(View().FindElementAt(300, 300), nullptr);
    ui::Input().contextMenu = nullptr;
}

TEST_F(ViewInputTest, TheWheelStepsFocusedWidgetsOrPostsTheUpAndDownReleases) {
    EndInputHold();
    auto* tabs = Plant(new ui::UIP_TABLIST, 87, 1, 300, 100, 200, 30);
    auto* bg = Plant(new ui::cUI_BG, ui::kKindBackground, 2, 300, 300, 40, 40);
    ASSERT_TRUE(Scene()->FocusList().SetFocus(tabs) || ui::Input().focused == tabs);
    // A tab list without tabs cannot step: the wheel's messages go to the menu.
    Window().Wheel(1);
    Window().Wheel(-2);
    Deliver();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{506, 312, 2}, {508, 312, 2}}));
    // Other kinds take no wheel.
    Scene()->FocusList().SetFocus(bg);
    Window().Wheel(1);
    Deliver();
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(ViewInputTest, TheWheelStepsAFocusedSelectionBoxAsWheelInputAndMarksItsGroupsSlot) {
    EndInputHold();
    auto* box = Plant(new ui::UIP_SELECTBOX, ui::kKindSelectBox, 1, 300, 100, 170, 34);
    box->SetItemCount(3);
    box->GetNavStore().dirtyActionGroup = 2;
    Scene()->FocusList().SetFocus(box);
    ASSERT_EQ(ui::Input().focused, box);
    ASSERT_EQ(box->inputSource, 0);
    struct Case {
        std::int32_t notches;
        std::int32_t position;  // the chosen item after the turn
    };
    // Up steps right, down steps left, one item a turn however far it
    // turns; the last and the first item hold.
    const Case cases[] = {{1, 1}, {1, 2}, {1, 2}, {-1, 1}, {-2, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        Scene()->MarkDirtyAction(2, nullptr);
        Window().Wheel(c.notches);
        Deliver();
        EXPECT_EQ(box->ItemPosition(), c.position);
        EXPECT_EQ(box->inputSource, ui::UIP_SELECTBOX::kInputWheel);
        EXPECT_EQ(Scene()->DirtyActionMarker(2), box);
        // The box takes every turn: nothing reaches the menu.
        EXPECT_TRUE(TakePosted().empty());
    }
    // A box outside every group marks no slot.
    box->GetNavStore().dirtyActionGroup = -1;
    Scene()->MarkDirtyAction(2, nullptr);
    Window().Wheel(1);
    Deliver();
    EXPECT_EQ(Scene()->DirtyActionMarker(2), nullptr);
    EXPECT_EQ(box->ItemPosition(), 1);
}

TEST_F(ViewInputTest, HoldingTheLeftButtonRepeatsTheSelectionBoxPressEveryTwoHundredMilliseconds) {
    EndInputHold();
    auto* box = Plant(new CountingSelectBox, 86, 1, 300, 100, 200, 30);
    Window().MoveMouse(300, 100);
    Window().Button(WindowMessageType::kLButtonDown, 300, 100);
    Deliver();
    EXPECT_EQ(box->presses, 1);
    EXPECT_TRUE(Window().HasCapture());
    Window().AdvanceTime(199);
    Deliver();
    EXPECT_EQ(box->presses, 1);
    Window().AdvanceTime(1);
    Deliver();
    EXPECT_EQ(box->presses, 2);
    Window().AdvanceTime(200);
    Deliver();
    EXPECT_EQ(box->presses, 3);
    Window().Button(WindowMessageType::kLButtonUp, 300, 100);
    Window().AdvanceTime(400);
    Deliver();
    EXPECT_EQ(box->presses, 3);
    EXPECT_FALSE(Window().HasCapture());
    EXPECT_EQ(View().leftHeld, 0);
}

TEST_F(ViewInputTest, ReleasingOverEmptySpaceClosesTheContextMenuAndTheRightButtonPostsItsMessages) {
    EndInputHold();
    auto* bg = Plant(new ui::cUI_BG, ui::kKindBackground, 9, 100, 100, 40, 40);
    Window().Button(WindowMessageType::kRButtonDown, 100, 100);
    Window().Button(WindowMessageType::kRButtonUp, 100, 100);
    Window().Button(WindowMessageType::kRButtonUp, 600, 500);
    Deliver();
    const std::uint32_t word = bg->IdWord();
    EXPECT_EQ(TakePosted(),
              (std::vector<Posted>{{308, word, 2}, {310, word, 2}, {516, 312, 2}, {516, 312, 2}}));
    // An open context menu of the element closes on a release over nothing.
    ui::Input().contextMenu = new ui::cUI_TreeMenu;
    Window().Click(600, 500);
    Deliver();
    EXPECT_EQ(ui::Input().contextMenu, nullptr);
}

TEST_F(ViewInputTest, AHeldButtonOverASheetsScrollElementDragsItAndKeysWaitTillTheRelease) {
    EndInputHold();
    auto* sheet = Plant(new ui::UIP_LISTVIEW, ui::kKindSpreadSheet, 8, 300, 300, 200, 100);
    ui::UIP_SCROLLBAR& bar = sheet->ScrollBar();
    bar.SetPosition({420, 300, 0});
    bar.SetWidth(16);
    bar.SetHeight(100);
    Window().Button(WindowMessageType::kLButtonDown, 420, 300);
    Window().MoveMouse(420, 310);
    Deliver();
    EXPECT_EQ(View().dragSlider, &bar);
    // While the drag runs keys are ignored (nothing reaches the menu).
    ui::Input().focused = nullptr;
    Window().PressKey(platform::kKeyEnter);
    Deliver();
    EXPECT_TRUE(TakePosted().empty());
    Window().Button(WindowMessageType::kLButtonUp, 420, 310);
    Deliver();
    EXPECT_EQ(View().dragSlider, nullptr);
    TakePosted();
    Window().PressKey(platform::kKeyEnter);
    Deliver();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{509, 312, 0}, {510, 312, 0}}));
}

// The tactics screen's line-up sheet on a quick-started game: an entry is
// dragged with the left button from the row it was pressed on; held above
// or below the sheet the cursor moves a row per move; dropped on another
// row the two rows' players exchange places in the user's tactic, dropped
// anywhere else (or on the row it came from) nothing changes.
TEST_F(ViewInputTest, ALineUpEntryDroppedOnTheSheetExchangesPlayersAndDroppedElsewhereIsCancelled) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavTactics", "tacticsmenu.mnu");
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Scene()->FindElementByName("PCSS_LINE-UP"));
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 200 && sheet->Rows().RowCount() == 0; ++i) Pass();
    EndInputHold();
    Tactic* tactic = CurrentUserManager() ? CurrentUserManager()->PreferredTactic() : nullptr;
    ASSERT_NE(tactic, nullptr);
    // The sheet lists the starters first, in slot order.
    ASSERT_GE(sheet->Rows().RowCount(), 16);
    std::vector<ObjectRef> starters;
    for (std::size_t slot = 0; slot < 11; ++slot) {
        starters.push_back(tactic->slots[slot].player);
        ASSERT_EQ(sheet->Rows().GetRowRef(static_cast<std::int32_t>(slot)), starters.back()) << slot;
    }
    ASSERT_EQ(sheet->ItemPosition() + sheet->GetCursorY(), 0);
    // The sheet spans 20..324 x 285..475 of the 640 x 512 window; its rows
    // start 22 below its top and are 24 high: row 3 runs from 379 to 403.
    ASSERT_EQ(View().FindElementAt(195, 391), sheet);
    Window().MoveMouse(195, 391);
    Window().Button(WindowMessageType::kLButtonDown, 195, 391);
    Window().MoveMouse(200, 391);
    Deliver();
    ASSERT_EQ(View().dragSheet, sheet);
    ASSERT_NE(View().dragClump, nullptr);
    // The pressed row is dragged, whatever row the keys had left the cursor on.
    EXPECT_EQ(sheet->TaggedRow(), 3);
    // The picture follows the pointer: x mirrored about the screen's centre.
    const engine::EngineFrame* frame = View().dragClump->frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->modelling.position.x, 120.0f);
    EXPECT_EQ(frame->modelling.position.y, -135.0f);
    EXPECT_EQ(frame->modelling.position.z, 1.0f);
    // Below the bottom edge three moves, above the top edge one; over the
    // rows the cursor stays.
    struct Move {
        std::int32_t y;
        std::int32_t row;  // the cursor row after the move
    };
    for (const Move& m : {Move{480, 4}, Move{482, 5}, Move{476, 6}, Move{280, 5}, Move{343, 5}}) {
        Window().MoveMouse(200, m.y);
        Deliver();
        EXPECT_EQ(sheet->ItemPosition() + sheet->GetCursorY(), m.row) << m.y;
    }
    // Released on row 1 (331..355): rows 3 and 1 exchange.
    Window().Button(WindowMessageType::kLButtonUp, 200, 343);
    Deliver();
    EXPECT_EQ(View().dragSheet, nullptr);
    EXPECT_EQ(View().dragClump, nullptr);
    EXPECT_EQ(sheet->TaggedRow(), -1);
    EXPECT_EQ(tactic->slots[1].player, starters[3]);
    EXPECT_EQ(tactic->slots[3].player, starters[1]);
    EXPECT_EQ(tactic->slots[0].player, starters[0]);
    EXPECT_EQ(tactic->slots[2].player, starters[2]);
    EXPECT_EQ(sheet->Rows().GetRowRef(1), starters[3]);
    EXPECT_EQ(sheet->Rows().GetRowRef(3), starters[1]);
    // The pitch's shirts follow on the page's next frame.
    EXPECT_EQ(frontend::FormationRebuildRequest, 1);
    Pass();
    EXPECT_EQ(frontend::FormationRebuildRequest, 0);

    // Dragged from row 2 and dropped back on it: nothing changes and no
    // tag is left behind for the next click to exchange.
    for (std::size_t slot = 0; slot < 11; ++slot) starters[slot] = tactic->slots[slot].player;
    Window().Button(WindowMessageType::kLButtonDown, 200, 367);
    Window().MoveMouse(205, 367);
    Window().MoveMouse(200, 368);
    Window().Button(WindowMessageType::kLButtonUp, 200, 368);
    Deliver();
    EXPECT_EQ(View().dragClump, nullptr);
    EXPECT_EQ(sheet->TaggedRow(), -1);
    for (std::size_t slot = 0; slot < 11; ++slot)
        EXPECT_EQ(tactic->slots[slot].player, starters[slot]) << slot;

    // A third drag, from row 0, released right of the sheet over
    // nothing: cancelled. The entry's picture is drawn where the pointer
    // last was over the sheet, and is gone once the drag ends.
    for (std::size_t slot = 0; slot < 11; ++slot) starters[slot] = tactic->slots[slot].player;
    Window().Button(WindowMessageType::kLButtonDown, 200, 330);
    Window().MoveMouse(205, 330);
    Window().MoveMouse(205, 480);
    Window().MoveMouse(300, 440);
    Deliver();
    ASSERT_EQ(View().dragSheet, sheet);
    EXPECT_EQ(Scene()->frameClump, View().dragClump);
    Pass();
    const std::vector<std::uint32_t> dragged = Window().Frame();
    Window().MoveMouse(420, 330);
    Window().Button(WindowMessageType::kLButtonUp, 420, 330);
    Deliver();
    EXPECT_EQ(View().dragSheet, nullptr);
    EXPECT_EQ(View().dragClump, nullptr);
    EXPECT_EQ(Scene()->frameClump, nullptr);
    EXPECT_EQ(sheet->TaggedRow(), -1);
    Pass();
    const std::vector<std::uint32_t> dropped = Window().Frame();
    ASSERT_EQ(dragged.size(), 640u * 512u);
    ASSERT_EQ(dropped.size(), dragged.size());
    // The shirt is centred on the pointer and the name runs right of it;
    // right of the sheet and below the pitch nothing else changed (the
    // colours may step by one from frame to frame).
    auto differs = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
            if (d > 8 || d < -8) return true;
        }
        return false;
    };
    std::int32_t changed = 0;
    std::int32_t changedElsewhere = 0;
    for (std::size_t y = 280; y < 512; ++y) {
        for (std::size_t x = 276; x < 640; ++x) {
            if (!differs(dragged[y * 640 + x], dropped[y * 640 + x])) continue;
            if (x < 540 && y >= 414 && y < 466) {
                ++changed;
            } else if (x >= 380) {
                ++changedElsewhere;
            }
        }
    }
    EXPECT_GT(changed, 200);
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(sheet->ScrollTarget(), -1);
    for (std::size_t slot = 0; slot < 11; ++slot)
        EXPECT_EQ(tactic->slots[slot].player, starters[slot]) << slot;
}

// On the tactics screen of a quick-started game the wheel over the focused
// formation button steps the user's tactic to the next formation.
TEST_F(ViewInputTest, TheWheelOverTheFormationButtonStepsTheUsersFormation) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavTactics", "tacticsmenu.mnu");
    auto* box = dynamic_cast<ui::UIP_SELECTBOX*>(Scene()->FindElementByName("PCSB_formation"));
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 20; ++i) Pass();
    ASSERT_NE(CurrentUserManager(), nullptr);
    const Tactic* before = CurrentUserManager()->PreferredTactic();
    ASSERT_NE(before, nullptr);
    const std::int32_t formation = before->FormationType();
    ASSERT_GE(formation, 1);
    ASSERT_LT(formation, 7);  // a further formation to step to
    EXPECT_EQ(box->ItemCount(), 7);
    EXPECT_EQ(box->ItemPosition(), formation - 1);
    Scene()->FocusList().SetFocus(box);
    ASSERT_EQ(ui::Input().focused, box);
    Window().Wheel(1);
    Deliver();
    EXPECT_EQ(box->inputSource, ui::UIP_SELECTBOX::kInputWheel);
    for (int i = 0; i < 5; ++i) Pass();
    const Tactic* after = CurrentUserManager()->PreferredTactic();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->FormationType(), formation + 1);
    EXPECT_EQ(box->ItemPosition(), formation);
}

// The wheel over the focused line-up sheet moves its cursor a row a turn;
// a turn up on its first row is not taken and goes to the menu as 506.
TEST_F(ViewInputTest, TheWheelMovesTheFocusedSheetsCursorOrPostsWhatItDoesNotTake) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavTactics", "tacticsmenu.mnu");
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Scene()->FindElementByName("PCSS_LINE-UP"));
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 200 && sheet->Rows().RowCount() == 0; ++i) Pass();
    ASSERT_GE(sheet->Rows().RowCount(), 3);
    Scene()->FocusList().SetFocus(sheet);
    ASSERT_EQ(ui::Input().focused, sheet);
    ASSERT_EQ(sheet->GetCursorY(), 0);
    // The tab row's re-entry message to its first page stands in the queue.
    Scene()->Messages().Clear();
    struct Case {
        std::int32_t notches;
        std::int32_t row;  // the cursor row after the turn
        std::vector<Posted> posted;
    };
    const Case cases[] = {
        {-1, 1, {}}, {-1, 2, {}}, {1, 1, {}}, {1, 0, {}}, {1, 0, {{506, 312, 2}}},
    };
    for (const Case& c : cases) {
        Window().Wheel(c.notches);
        Deliver();
        EXPECT_EQ(sheet->GetCursorY(), c.row);
        EXPECT_EQ(TakePosted(), c.posted);
    }
}

// The tactics screen's tab row: Up from the formation button reaches it, a
// click on a tab and Left and Right on the focused row each make that tab
// current, and only the current tab's page shows.
TEST_F(ViewInputTest, TheTacticsTabsTakeTheKeysAndTheMouseAndSwitchTheirPages) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavTactics", "tacticsmenu.mnu");
    for (int i = 0; i < 20; ++i) Pass();
    EndInputHold();
    auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(Scene()->FindElementByName("PCTL_TABS"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->TotalTabs(), 3);
    // One member of each page, in tab order.
    const char* members[3] = {"PCSB_formation", "PCSB_playing_style", "PCSB_captain"};
    auto Focusable = [&](const char* name) {
        const ui::cUI_Element* e = Scene()->FindElementByName(name);
        const ui::cUI_FocusList& list = Scene()->FocusList();
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (list.At(i) == e) return true;
        return false;
    };
    auto shownPage = [&] {
        std::int32_t page = -1;
        for (std::int32_t i = 0; i < 3; ++i) {
            ui::cUI_Element* e = Scene()->FindElementByName(members[i]);
            EXPECT_NE(e, nullptr) << members[i];
            if (!e || !e->IsShown()) continue;
            EXPECT_EQ(page, -1) << "two pages shown";
            page = i;
        }
        return page;
    };
    EXPECT_EQ(tabs->CurrentTab(), 0);
    EXPECT_EQ(shownPage(), 0);
    // The keys: from the formation button up onto the tabs, then Right.
    ui::cUI_Element* formation = Scene()->FindElementByName("PCSB_formation");
    Scene()->FocusList().SetFocus(formation);
    ASSERT_EQ(ui::Input().focused, formation);
    Window().PressKey(platform::kKeyUp);
    Deliver();
    Pass();
    ASSERT_EQ(ui::Input().focused, tabs);
    Window().PressKey(platform::kKeyRight);
    Deliver();
    Pass();
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(shownPage(), 1);
    // The mouse: a click at the centre of the third tab, then of the first.
    auto tabCentre = [&](std::int32_t k) {
        const ui::Float3 p = tabs->GetWorldPosition(false);
        const ui::TabRecord& tab = *tabs->Tab(k);
        return ui::Float3{p.x - tabs->GetWidth() / 2.0f + static_cast<float>(tab.offset) +
                              static_cast<float>(tab.tabWidth) / 2.0f,
                          p.y, 0.0f};
    };
    ClickAt(tabCentre(2), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    Pass();
    EXPECT_EQ(tabs->CurrentTab(), 2);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_TRUE(Focusable("PCSB_captain"));
    ClickAt(tabCentre(0), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    Pass();
    EXPECT_EQ(tabs->CurrentTab(), 0);
    EXPECT_EQ(shownPage(), 0);
    // A hidden page's button takes neither the focus nor a click.
    ui::cUI_Element* captain = Scene()->FindElementByName("PCSB_captain");
    EXPECT_FALSE(Focusable("PCSB_captain"));
    ClickAt(captain->GetWorldPosition(false), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    Pass();
    // Left on the first tab leaves it current.
    ASSERT_EQ(ui::Input().focused, tabs);
    Window().PressKey(platform::kKeyLeft);
    Deliver();
    Pass();
    EXPECT_EQ(tabs->CurrentTab(), 0);
    EXPECT_EQ(shownPage(), 0);
}

// The world the chart's test start makes (question 39), with a user at club 1.
GameWorld* MakeTestWorld(ui::cUI_System& ui) {
    ui::FlowQuestion make = ui.Flow().Questions().Get(39);
    std::int32_t scratch[2] = {};
    ui::cFR_If node;
    if (make) make(scratch, &node);
    return CurrentWorld();
}

TEST_F(ViewInputTest, TheMiddleButtonTogglesTheHubMenuAndBackspaceClosesItGivingTheFocusBack) {
    ASSERT_NE(MakeTestWorld(*app_.UiSystem()), nullptr);
    // The game's hub questions switch the hub on once a game runs.
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    for (int i = 0; i < 4; ++i) Pass();
    EndInputHold();
    auto* bg = Plant(new ui::cUI_BG, ui::kKindBackground, 3, 100, 100, 40, 40);
    Scene()->FocusList().SetFocus(bg);
    ASSERT_EQ(ui::Input().focused, bg);
    Window().Button(WindowMessageType::kMButtonUp, 10, 10);
    Deliver();
    ASSERT_NE(ui::Input().hubTreeMenu, nullptr);
    EXPECT_EQ(ui::Input().focused, ui::Input().hubTreeMenu);
    // Under the hub the paging keys do nothing; Backspace's release closes it.
    Window().PressKey(platform::kKeyHome);
    Deliver();
    EXPECT_TRUE(TakePosted().empty());
    Window().PressKey(platform::kKeyBackspace);
    Deliver();
    EXPECT_EQ(ui::Input().hubTreeMenu, nullptr);
    EXPECT_EQ(ui::Input().focused, bg);
    EXPECT_EQ(Scene()->FocusList().Focused(), bg);
    // The middle button opens it again and closes it again.
    Window().Button(WindowMessageType::kMButtonUp, 10, 10);
    Deliver();
    ASSERT_NE(ui::Input().hubTreeMenu, nullptr);
    Window().Button(WindowMessageType::kMButtonUp, 10, 10);
    Deliver();
    EXPECT_EQ(ui::Input().hubTreeMenu, nullptr);
    EXPECT_EQ(ui::Input().focused, bg);
}

// The movie's clock: each wait is held until the test lets the movie go on,
// then moves the clock on instead of sleeping.
class GatedMovieClock final : public platform::MovieClock {
public:
    std::int64_t NowMicroseconds() override { return now.load(); }
    void Wait(std::int32_t milliseconds) override {
        for (int i = 0; i < 20000000 && held.load(); ++i) std::this_thread::yield();
        now += std::int64_t{milliseconds} * 1000;
    }
    std::atomic<std::int64_t> now{0};
    std::atomic<bool> held{true};
};

// The application with the sample data set's start-up movie, which waits
// on its first frame until the test lets it go on.
class ViewInputMovieTest : public ViewInputTest {
protected:
    void SetUp() override {
        app_.SetMovieClock(&movieClock_);
        StartApp({});
    }
    void TearDown() override {
        movieClock_.held = false;
        ViewInputTest::TearDown();
    }
    GatedMovieClock movieClock_;
};

TEST_F(ViewInputMovieTest, AnyKeyPressedDuringTheStartUpMovieFadesItOut) {
    ASSERT_TRUE(app_.Movie().IsPlaying());
    ASSERT_EQ(Scene(), nullptr);
    // A key that no menu uses, sent through the window's queue.
    Window().PressKey('A');
    Deliver();
    movieClock_.held = false;
    for (int i = 0; i < 20000000 && !app_.MovieReported(); ++i) std::this_thread::yield();
    ASSERT_TRUE(app_.MovieReported());
    EXPECT_EQ(app_.Movie().FadeStepsTaken(), MoviePlayer::kFadeSteps);
    EXPECT_EQ(app_.Movie().Alpha(), 1.0f);
    // Faded out in 50 waits of 5 ms, long before the movie's own end.
    EXPECT_LE(movieClock_.now.load(), 55 * 5000);
}

// The wheel over the open hub menu moves its cursor a row a turn.
TEST_F(ViewInputTest, TheWheelMovesTheOpenHubMenusCursor) {
    ASSERT_NE(MakeTestWorld(*app_.UiSystem()), nullptr);
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    for (int i = 0; i < 4; ++i) Pass();
    EndInputHold();
    Window().Button(WindowMessageType::kMButtonUp, 10, 10);
    Deliver();
    auto* hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(ui::Input().focused, hub);
    const std::int32_t first = hub->Cursor();
    Window().Wheel(-1);
    Deliver();
    EXPECT_EQ(hub->Cursor(), first + 1);
    Window().Wheel(1);
    Deliver();
    EXPECT_EQ(hub->Cursor(), first);
    EXPECT_TRUE(TakePosted().empty());
}

// Every list of the sample screens a quick-started game shows with rows:
// the pointer acts on the row it points at. A right click at the centre of
// row k opens the context menu of row k's object at that row, a double
// click and a click (press and release) move the cursor onto row k and
// accept it there (its object is the sheet's and the next screen's).
TEST_F(ViewInputTest, ClicksRightClicksAndDoubleClicksOnAListActOnTheRowUnderThePointer) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    struct Case {
        const char* nav;
        const char* screen;
        const char* sheet;
    };
    const Case cases[] = {
        {"NavSquad", "squadmenu.mnu", "PCSS_SQUAD"},
        {"NavTactics", "tacticsmenu.mnu", "PCSS_LINE-UP"},
        {"NavSearch", "playersearchmenu.mnu", "PCSS_SEARCH"},
        {"NavFixtures", "fixturesmenu.mnu", "PCSS_FIXTURES"},
        {"NavTable", "tablemenu.mnu", "LeagueTable"},
        {"NavInbox", "inboxmenu.mnu", "PCSS_INBOX"},
    };
    std::int32_t lists = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        for (const WindowMessageType click :
             {WindowMessageType::kLButtonDown, WindowMessageType::kLButtonDblClk}) {
            Follow(c.nav, c.screen);
            ui::UIP_LISTVIEW* sheet = FilledSheet(c.sheet);
            ASSERT_NE(sheet, nullptr);
            EndInputHold();
            const std::int32_t rows = std::min<std::int32_t>(sheet->Rows().RowCount(), sheet->GetFocusDimY());
            if (rows < 2) {
                std::printf("pointer rows: %s has %d rows, skipped\n", c.sheet, rows);
                GoHome();
                break;  // a list of one row cannot show which row was hit
            }
            const std::int32_t top = sheet->ItemPosition();
            if (click == WindowMessageType::kLButtonDown) {
                ++lists;
                // The right button on the last shown row: its menu, at its row.
                const std::int32_t k = rows - 1;
                const ui::Float3 at = RowCentre(*sheet, k);
                ClickAt(at, WindowMessageType::kRButtonDown, WindowMessageType::kRButtonUp);
                EXPECT_EQ(sheet->GetCursorY(), k);
                const ObjectRef object = sheet->Rows().GetRowRef(top + k);
                if (auto* menu = static_cast<ui::cUI_TreeMenu*>(ui::Input().contextMenu)) {
                    EXPECT_EQ(menu->Opener(), sheet);
                    ASSERT_GT(menu->ItemCount(), 0);
                    EXPECT_EQ(menu->Item(0)->object, object);
                    // At the row's cell, moved up only as far as the screen's foot asks.
                    const ui::Float3 m = menu->GetWorldPosition(false);
                    const float rowTop = at.y - static_cast<float>(sheet->CellHeight()) / 2.0f;
                    EXPECT_LE(m.y, rowTop + 0.5f);
                    EXPECT_TRUE(m.y >= rowTop - 0.5f || m.y + menu->GetHeight() >= 511.5f) << m.y;
                    EXPECT_GT(m.x, 0.0f);
                    EXPECT_GT(m.y, 0.0f);
                    // The right button again steps out of the menu.
                    ClickAt(at, WindowMessageType::kRButtonDown, WindowMessageType::kRButtonUp);
                    EXPECT_EQ(ui::Input().contextMenu, nullptr);
                }
                TakePosted();
            }
            // A click (or a double click) on row 1: the cursor stands there
            // and the row's object is chosen.
            const ui::Float3 at = RowCentre(*sheet, 1);
            ClickAt(at, click, WindowMessageType::kLButtonUp);
            EXPECT_EQ(ui::Input().focused, sheet);
            EXPECT_EQ(sheet->GetCursorY(), 1);
            EXPECT_EQ(sheet->GetSelectedRef(), sheet->Rows().GetRowRef(top + 1));
            EXPECT_EQ(View().dragSheet, nullptr);
            TakePosted();
            for (int i = 0; i < 10; ++i) Pass();
            GoHome();
        }
    }
    EXPECT_GE(lists, 4);  // the inbox and the fixtures may be empty on the first day
}

// The squad's third name clicked opens that player's fact file; the row
// the keys left the cursor on plays no part.
TEST_F(ViewInputTest, AClickOnTheThirdNameOfTheSquadOpensHisFactFile) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavSquad", "squadmenu.mnu");
    ui::UIP_LISTVIEW* sheet = FilledSheet("PCSS_SQUAD");
    ASSERT_NE(sheet, nullptr);
    ASSERT_GE(sheet->Rows().RowCount(), 3);
    EndInputHold();
    const ObjectRef third = sheet->Rows().GetRowRef(2);
    ASSERT_NE(third, sheet->Rows().GetRowRef(sheet->ItemPosition() + sheet->GetCursorY()));
    ClickAt(RowCentre(*sheet, 2), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    for (int i = 0; i < 5000 && ActiveScreen() != "playermenu.mnu"; ++i) Pass();
    ASSERT_EQ(ActiveScreen(), "playermenu.mnu");
    ui::cFR_Node* node = ui::cFR_FlowSystem::Instance()->Menus().GetActiveMenu();
    EXPECT_EQ(node->context, third);
}

// The pop-up menus act on the row under the pointer: the hub's row k under
// the pointer is its cursor row, and clicked it opens row k's sub-menu; on
// an own player's menu a click on its second row (the loan list) lists him
// for loan and leaves the first (the transfer list) alone.
TEST_F(ViewInputTest, TreeMenuRowsTakeThePointerAndTheClickActsOnTheRowUnderIt) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavSquad", "squadmenu.mnu");
    ui::UIP_LISTVIEW* sheet = FilledSheet("PCSS_SQUAD");
    ASSERT_NE(sheet, nullptr);
    EndInputHold();
    const ObjectRef player = sheet->Rows().GetRowRef(sheet->ItemPosition() + 1);
    Player* record = refs::ToPlayerUnchecked(player);
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->IsTransferListed());
    ASSERT_FALSE(IsLoanListedStatus(record->GetTransferStatus()));
    ClickAt(RowCentre(*sheet, 1), WindowMessageType::kRButtonDown, WindowMessageType::kRButtonUp);
    auto* menu = static_cast<ui::cUI_TreeMenu*>(ui::Input().contextMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->ItemCount(), 2);
    ASSERT_EQ(menu->Item(1)->action, 7);  // the loan list
    ASSERT_NE(menu->Item(1)->enabled, 0);
    auto rowCentre = [](const ui::cUI_TreeMenu& m, std::int32_t k) {
        const ui::Float3 p = m.GetWorldPosition(false);
        return ui::Float3{
            p.x + m.GetWidth() / 2.0f,
            p.y + static_cast<float>(ui::cUI_TreeMenu::kHeaderHeight) + m.RowHeight() * (k + 0.5f), 0};
    };
    const ui::Float3 second = rowCentre(*menu, 1);
    Window().MoveMouse(static_cast<std::int32_t>(second.x), static_cast<std::int32_t>(second.y));
    Deliver();
    EXPECT_EQ(menu->Cursor(), 1);
    ClickAt(second, WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    EXPECT_EQ(ui::Input().contextMenu, nullptr);
    EXPECT_TRUE(IsLoanListedStatus(record->GetTransferStatus()));
    EXPECT_FALSE(record->IsTransferListed());
    GoHome();

    // The hub: hovering row k makes it the cursor row; a click opens its sub-menu.
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    for (int i = 0; i < 4; ++i) Pass();
    EndInputHold();
    Window().Button(WindowMessageType::kMButtonUp, 10, 10);
    Deliver();
    auto* hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
    ASSERT_NE(hub, nullptr);
    const std::int32_t rows = std::min(hub->VisibleRows(), hub->ItemCount());
    ASSERT_GE(rows, 3);
    auto hubRow = [&](std::int32_t k) {
        // The large menu is drawn from its position, its rows right of it.
        const ui::Float3 p = hub->GetWorldPosition(false);
        return ui::Float3{p.x + 40.0f,
                          p.y + static_cast<float>(ui::cUI_TreeMenu::kLargeHeaderHeight) +
                              hub->RowHeight() * (static_cast<float>(k) + 0.5f),
                          0};
    };
    for (std::int32_t k = rows - 1; k >= 0; --k) {
        const ui::Float3 at = hubRow(k);
        Window().MoveMouse(static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y));
        Deliver();
        EXPECT_EQ(hub->Cursor(), k) << k;
    }
    std::int32_t k = -1;
    for (std::int32_t i = 0; i < rows && k == -1; ++i)
        if (hub->Item(i)->type == ui::cUI_TreeItem::kSubMenu && hub->Item(i)->enabled) k = i;
    ASSERT_GT(k, 0) << "the hub has no sub-menu row past its first";
    ClickAt(hubRow(k), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    EXPECT_EQ(hub->Cursor(), k);
    ASSERT_NE(hub->OpenSubmenu(), nullptr);
    EXPECT_EQ(hub->OpenSubmenu()->TreeKind(), hub->Item(k)->subMenuKind);
}

// The training page by mouse and by keys: a day's slot picked, then a
// session kind chosen, writes that kind into the slot, and the slot's
// picture shows it.
TEST_F(ViewInputTest, TheTrainingGridTakesASessionKindByMouseAndByKeys) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    Follow("NavTraining", "trainingmenu.mnu");
    for (int i = 0; i < 20; ++i) Pass();
    EndInputHold();
    ASSERT_NE(CurrentUserManager(), nullptr);
    const TrainingSchedule& week = CurrentUserManager()->schedule;
    auto* tuesday3 = dynamic_cast<ui::cUI_Texture*>(Scene()->FindElementByName("trn_TUE3"));
    auto* friday5 = dynamic_cast<ui::cUI_Texture*>(Scene()->FindElementByName("trn_FRI5"));
    ui::cUI_Element* gym = Scene()->FindElementByName("trn_GYM");
    ui::cUI_Element* stamina = Scene()->FindElementByName("trn_STAMINA");
    ASSERT_TRUE(tuesday3 && friday5 && gym && stamina);
    ASSERT_NE(week.GetSession(2, 2), 6);
    ASSERT_NE(week.GetSession(5, 4), 8);
    auto centre = [](const ui::cUI_Element& e) { return e.GetWorldPosition(false); };
    // The cell shows the palette's picture of its kind: the middle 24 x 24
    // pixels of both are the same (a step of colour apart at most).
    auto showsAs = [&](const ui::cUI_Element& cell, const ui::cUI_Element& kind) {
        const std::vector<std::uint32_t> frame = Window().Frame();
        const ui::Float3 a = centre(cell), b = centre(kind);
        for (int dy = -12; dy < 12; ++dy)
            for (int dx = -12; dx < 12; ++dx) {
                const std::uint32_t p = frame[static_cast<std::size_t>((static_cast<int>(a.y) + dy) * 640 +
                                                                       static_cast<int>(a.x) + dx)];
                const std::uint32_t q = frame[static_cast<std::size_t>((static_cast<int>(b.y) + dy) * 640 +
                                                                       static_cast<int>(b.x) + dx)];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d =
                        static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                    if (d > 8 || d < -8) return false;
                }
            }
        return true;
    };
    ASSERT_FALSE(showsAs(*tuesday3, *gym));
    ASSERT_FALSE(showsAs(*friday5, *stamina));
    // The mouse: Tuesday's third slot, then the gym.
    ClickAt(centre(*tuesday3), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    Pass();
    ClickAt(centre(*gym), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(week.GetSession(2, 2), 6);
    EXPECT_TRUE(showsAs(*tuesday3, *gym));
    // The keys: the focus on Friday's fifth slot and then on stamina (as the
    // arrows move it), Enter on each.
    Scene()->FocusList().SetFocus(friday5);
    ASSERT_EQ(ui::Input().focused, friday5);
    Window().PressKey(platform::kKeyEnter);
    Deliver();
    Pass();
    Scene()->FocusList().SetFocus(stamina);
    Window().PressKey(platform::kKeyEnter);
    Deliver();
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(week.GetSession(5, 4), 8);
    EXPECT_TRUE(showsAs(*friday5, *stamina));
    EXPECT_EQ(week.GetSession(2, 2), 6);  // the first choice stays
}

// At full time the match's continue takes a click at its centre and leaves
// the match for the day's results (the score panel above it once took the
// click first).
TEST_F(ViewInputTest, AtFullTimeAClickOnTheMatchsContinueLeavesTheMatch) {
    const Fixture* fixture = ToTheWatchedMatch();
    ASSERT_NE(fixture, nullptr);
    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    auto* start = Scene()->FindElementByName("PCB_start");
    ui::cUI_Element* skip = Scene()->FindElementByName("PCB_skip");
    ASSERT_TRUE(start && skip);
    for (int i = 0; i < 20; ++i) Pass();
    EndInputHold();
    auto click = [&](ui::cUI_Element& button) {
        ClickAt(button.GetWorldPosition(false), WindowMessageType::kLButtonDown,
                WindowMessageType::kLButtonUp);
        Pass();
    };
    // The kick-off, into play, then the menu (Delete) and its skip.
    click(*start);
    for (int i = 0; i < 2000 && live->CurrentPlayState() < 4; ++i) Pass();
    ASSERT_EQ(live->CurrentPlayState(), 4);
    Window().PressKey(platform::kKeyDelete);
    Deliver();
    for (int i = 0; i < 5; ++i) Pass();
    ASSERT_TRUE(skip->IsShown());
    // Skip plays the rest of the match at once.
    click(*skip);
    for (int i = 0; i < 20 && live->CurrentPlayState() != 13; ++i) Pass();
    ASSERT_EQ(live->CurrentPlayState(), 13);
    for (int i = 0; i < 10; ++i) Pass();
    ASSERT_TRUE(start->IsShown());
    ASSERT_EQ(live->GetFixture(), fixture);
    click(*start);
    for (int i = 0; i < 5000 && ActiveScreen() == "matchmenu.mnu"; ++i) Pass();
    EXPECT_TRUE(ActiveScreen() == "resultsmenu.mnu" || ActiveScreen() == "homemenu.mnu") << ActiveScreen();
    EXPECT_TRUE(fixture->IsPlayed());
}

// Two inputs that reach the game within one frame (sent together and handled
// before the next paint), as a quick hand or a slow frame gives them: the
// first takes a row of the hub, of a pop-up menu or a dialog's button, the
// second follows at once. The game runs on: no node of the chart keeps an
// element the second input deleted, one screen is on view and takes input,
// the row's screen is the one it enters alone, and a second input that
// opens the hub is not spent on the hub the first one closed.
class SameFrameInputTest : public ViewInputTest {
protected:
    struct Second {
        const char* name;
        void (SameFrameInputTest::*send)();
    };
    void SendSpace() { Window().PressKey(platform::kKeySpace); }
    void SendMiddle() { Window().Button(WindowMessageType::kMButtonUp, 10, 10); }
    void SendReturn() { Window().PressKey(platform::kKeyEnter); }
    void SendBackspace() { Window().PressKey(platform::kKeyBackspace); }
    void SendEscape() { Window().PressKey(platform::kKeyEscape); }
    // A click in the view's corner, beside every pop-up.
    void SendClickBeside() { Window().Click(636, 508); }
    void SendRightClick() {
        Window().Button(WindowMessageType::kRButtonDown, 636, 508);
        Window().Button(WindowMessageType::kRButtonUp, 636, 508);
    }
    static constexpr Second kSpace{"space", &SameFrameInputTest::SendSpace};
    static constexpr Second kMiddle{"middle button", &SameFrameInputTest::SendMiddle};
    static constexpr Second kReturn{"return", &SameFrameInputTest::SendReturn};
    static constexpr Second kBackspace{"backspace", &SameFrameInputTest::SendBackspace};
    static constexpr Second kEscape{"escape", &SameFrameInputTest::SendEscape};
    static constexpr Second kClickBeside{"click beside", &SameFrameInputTest::SendClickBeside};
    static constexpr Second kRightClick{"right click", &SameFrameInputTest::SendRightClick};

    // What a pair left: the screens before and after, whether every node's
    // caller was still there right after the pair, whether a screen entered
    // at once held the input then, and the hub after the chart moved on.
    struct Outcome {
        std::string before, after;
        bool callersLive = true;
        bool held = false;
        bool hubOpen = false;
    };
    // The first input (queued by `first`) and the second, in one frame; then
    // passes until the chart has moved on.
    Outcome Pair(const std::function<void()>& first, const Second* second) {
        Outcome out;
        out.before = ActiveScreen();
        first();
        if (second) (this->*second->send)();
        Deliver();
        out.callersLive = NamesOnlyLiveElements();
        out.held = Base().inputHoldCountdown != 0;
        Settle();
        out.after = ActiveScreen();
        out.hubOpen = ui::Input().hubTreeMenu != nullptr;
        return out;
    }
    // The game runs on after the pair: the screen on view is the active
    // menu's, and a hub still there is not one that asked to close.
    void ExpectRunning(const Outcome& out) {
        EXPECT_TRUE(out.callersLive) << "a node of the chart names an element that is gone";
        ASSERT_NE(Scene(), nullptr);
        EXPECT_EQ(Scene()->flowNode, ui::cFR_FlowSystem::Instance()->Menus().GetActiveMenu());
        const auto* hub = dynamic_cast<const ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
        EXPECT_FALSE(hub && hub->CloseRequested()) << "the hub that asked to close is still there";
    }
    // A second input that opens the hub opened it, unless the first entered
    // a screen at once, which ignores the input of its first moments.
    void ExpectHubOpened(const Outcome& out) {
        EXPECT_TRUE(out.hubOpen || out.held) << "the input was spent on the closing hub";
    }

    // Every open node of the chart names as its caller no element, or one
    // that is still there: on an open menu's screen or in a pop-up menu.
    static bool NamesOnlyLiveElements() {
        std::set<const ui::cUI_Element*> live;
        ui::cUI_MenuManager& menus = ui::cFR_FlowSystem::Instance()->Menus();
        auto screen = [&](ui::cFR_Node* node) {
            if (!node || !node->IsMenu() || !static_cast<ui::cFR_Menu*>(node)->Scene()) return;
            ui::WalkTree(static_cast<ui::cFR_Menu*>(node)->Scene()->Elements(),
                         [&](ui::cUI_Element& e) { live.insert(&e); });
        };
        for (auto* n = menus.OpenNodes().First(); n; n = n->next) screen(n->item);
        for (auto* n = menus.Exceptions().First(); n; n = n->next) screen(n->item->menu.get());
        for (ui::cUI_Element* popup : {ui::Input().hubTreeMenu, ui::Input().contextMenu}) {
            for (auto* m = static_cast<ui::cUI_TreeMenu*>(popup); m; m = m->OpenSubmenu()) live.insert(m);
        }
        for (auto* n = menus.OpenNodes().First(); n; n = n->next)
            if (n->item->caller && !live.count(n->item->caller)) return false;
        return true;
    }
    // Passes until no question waits and the active menu's scene is the one
    // on view (a hub that asked to close is dropped by the first of them).
    void Settle() {
        auto moved = [] {
            ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
            for (auto* n = flow->Menus().OpenNodes().First(); n; n = n->next)
                if (n->item->Kind() == ui::kFlowIf) return false;
            return true;
        };
        Pass();
        for (int i = 0; i < 200 && (!moved() || !Scene() || Scene()->flowNode != ActiveMenu()); ++i) Pass();
    }
    static ui::cFR_Node* ActiveMenu() { return ui::cFR_FlowSystem::Instance()->Menus().GetActiveMenu(); }

    // The hub opened by the middle button over the screen on view (a dialog
    // left first: the hub does not open over one).
    ui::cUI_TreeMenu* OpenHub() {
        if (ui::cFR_FlowSystem::Instance()->Menus().HasOpenDialog()) GoHome();
        EndInputHold();
        if (ui::Input().hubTreeMenu) {
            Window().PressKey(platform::kKeyBackspace);
            Deliver();
        }
        SendMiddle();
        Deliver();
        return static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
    }
    // The keys to the row `path` names, a sub-menu opened at each level but
    // the last.
    void Walk(const std::vector<std::int32_t>& path) {
        for (std::size_t level = 0; level < path.size(); ++level) {
            for (std::int32_t i = 0; i < path[level]; ++i) Window().PressKey(platform::kKeyDown);
            if (level + 1 < path.size()) Window().PressKey(platform::kKeyRight);
            Deliver();
        }
    }
    // The centre of the cursor row of the hub's innermost open menu.
    static ui::Float3 CursorRowPoint() {
        const ui::cUI_TreeMenu& menu =
            *ui::FindInnermostSubmenu(static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu));
        const ui::Float3 p = menu.GetWorldPosition(false);
        const bool large = menu.IsLargeStyle();
        const float header = large ? ui::cUI_TreeMenu::kLargeHeaderHeight : ui::cUI_TreeMenu::kHeaderHeight;
        return {large ? p.x + 40.0f : p.x + menu.GetWidth() / 2.0f,
                p.y + header + menu.RowHeight() * (static_cast<float>(menu.Cursor()) + 0.5f), 0};
    }

    // A row of the hub that enters a screen (its path of rows) and what it
    // enters: a question, a dialog, or a screen.
    struct HubRow {
        std::vector<std::int32_t> path;
        bool question = false;
        bool dialog = false;
        std::string name;
    };
    // Every row of the hub and of its sub-menus that enters a screen, and
    // the first such row of each third level.
    std::vector<HubRow> HubScreenRows() {
        std::vector<HubRow> rows;
        ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
        std::function<void(const std::vector<std::int32_t>&)> visit =
            [&](const std::vector<std::int32_t>& path) {
                ui::cUI_TreeMenu* hub = OpenHub();
                if (!hub) return;
                Walk(path);
                if (!path.empty()) {
                    Window().PressKey(platform::kKeyRight);
                    Deliver();
                }
                ui::cUI_TreeMenu* menu = ui::FindInnermostSubmenu(hub);
                if (!path.empty() && menu == hub) return;
                const bool deep = path.size() >= 2;
                std::vector<std::int32_t> subs;
                for (std::int32_t i = 0; i < menu->ItemCount(); ++i) {
                    const ui::cUI_TreeItem& item = *menu->Item(i);
                    if (!item.enabled) continue;
                    std::vector<std::int32_t> at = path;
                    at.push_back(i);
                    if (item.type == ui::cUI_TreeItem::kSubMenu && (!deep || subs.empty())) subs.push_back(i);
                    if (item.type != ui::cUI_TreeItem::kScreenJump) continue;
                    if (deep && !rows.empty() && rows.back().path.size() == at.size() &&
                        std::equal(path.begin(), path.end(), rows.back().path.begin()))
                        continue;
                    auto* target = flow->FindNode(static_cast<std::uint16_t>(item.flowNodeId & 0xFFFF),
                                                  item.flowNodeKind);
                    HubRow row{at, item.flowNodeKind == ui::kFlowIf, target && target->item->IsDialog(), {}};
                    for (std::int32_t i2 : at) row.name += "/" + std::to_string(i2 + 1);
                    rows.push_back(row);
                }
                for (std::int32_t i : subs) {
                    std::vector<std::int32_t> at = path;
                    at.push_back(i);
                    if (at.size() <= 3) visit(at);
                }
            };
        visit({});
        if (ui::Input().hubTreeMenu) {
            Window().PressKey(platform::kKeyBackspace);
            Deliver();
        }
        return rows;
    }
};

// Every screen row of the hub taken by Return with Space in the same frame,
// and by a click with the middle button (the road that ended the game when
// the row asked a question first, the inbox's); every second input after a
// row of each kind: a question's, a dialog's, a screen's, and the row of
// the screen on view.
TEST_F(SameFrameInputTest, EveryHubRowWithASecondInputInItsFrameLeavesTheGameRunning) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    Settle();
    const std::vector<HubRow> rows = HubScreenRows();
    ASSERT_GE(rows.size(), 20u);
    // The screen each row enters on its own.
    std::map<std::string, std::string> entered;
    for (const HubRow& row : rows) {
        ASSERT_NE(OpenHub(), nullptr) << row.name;
        Walk(row.path);
        entered[row.name] = Pair([&] { Window().PressKey(platform::kKeyEnter); }, nullptr).after;
    }
    auto byReturn = [&](const HubRow& row) {
        return [this, &row] {
            Walk(row.path);
            Window().PressKey(platform::kKeyEnter);
        };
    };
    auto byClick = [&](const HubRow& row) {
        return [this, &row] {
            Walk(row.path);
            const ui::Float3 at = CursorRowPoint();
            Window().MoveMouse(static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y));
            Window().Button(WindowMessageType::kLButtonDown, static_cast<std::int32_t>(at.x),
                            static_cast<std::int32_t>(at.y));
            Window().Button(WindowMessageType::kLButtonUp, static_cast<std::int32_t>(at.x),
                            static_cast<std::int32_t>(at.y));
        };
    };
    auto check = [&](const HubRow& row, const Second& second, const std::function<void()>& first) {
        SCOPED_TRACE("hub row " + row.name + ", then " + second.name);
        ASSERT_NE(OpenHub(), nullptr);
        const Outcome out = Pair(first, &second);
        ExpectRunning(out);
        EXPECT_EQ(out.after, entered[row.name]);
        if (&second == &kSpace || &second == &kMiddle) ExpectHubOpened(out);
    };
    for (const HubRow& row : rows) {
        check(row, kSpace, byReturn(row));
        check(row, kMiddle, byClick(row));
    }
    // A row of each kind, and one of the screen on view (its row twice).
    std::vector<const HubRow*> kinds;
    for (bool question : {true, false})
        for (bool dialog : {true, false})
            for (const HubRow& row : rows)
                if (row.question == question && row.dialog == dialog) {
                    kinds.push_back(&row);
                    if (!question && !dialog) kinds.push_back(&row);
                    break;
                }
    ASSERT_EQ(kinds.size(), 4u) << "the hub has a question's row, a dialog's and a screen's";
    for (const Second* second :
         {&kSpace, &kMiddle, &kReturn, &kBackspace, &kEscape, &kClickBeside, &kRightClick})
        for (const HubRow* row : kinds) {
            check(*row, *second, byReturn(*row));
            check(*row, *second, byClick(*row));
        }
}

// During the watched match a refused row of the hub asks it to close; a
// middle click or Space in the same frame opens the hub again (it once
// closed the closing hub and was spent), and every other second input acts
// with the hub gone. The match stays on view.
TEST_F(SameFrameInputTest, DuringTheWatchedMatchAnInputAfterARefusedRowOpensTheHub) {
    ASSERT_NE(ToTheWatchedMatch(), nullptr);
    ui::cUI_Element* start = Scene()->FindElementByName("PCB_start");
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 20; ++i) Pass();
    EndInputHold();
    ClickAt(start->GetWorldPosition(false), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
    Pass();
    // The inbox's row, refused while the match plays.
    const Second* seconds[] = {&kMiddle, &kSpace, &kReturn, &kBackspace, &kRightClick, &kClickBeside};
    for (const Second* second : seconds) {
        SCOPED_TRACE(second->name);
        ui::cUI_TreeMenu* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        ASSERT_EQ(hub->Item(0)->flowNodeKind, ui::kFlowIf);
        const Outcome out = Pair([&] { Window().PressKey(platform::kKeyEnter); }, second);
        ExpectRunning(out);
        EXPECT_EQ(out.after, "matchmenu.mnu");
        if (second == &kMiddle || second == &kSpace) {
            EXPECT_TRUE(out.hubOpen) << "the input was spent on the closing hub";
        } else {
            EXPECT_FALSE(out.hubOpen);
        }
    }
}

// The headless drivers hand the view actions the element they click, the
// press and the release the same. One that clicks the hub's first row
// after a row of a sub-menu was taken in the same frame clicks nothing:
// the hub that asked to close goes with the release, and the chart enters
// only the sub-menu row's screen (the closing hub once took the click and
// entered the inbox after it).
TEST_F(SameFrameInputTest, ADriversClickOnAClosingHubIsAClickOnNothing) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    Settle();
    ui::cUI_TreeMenu* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    std::int32_t sub = 0;
    while (sub < hub->ItemCount() && hub->Item(sub)->type != ui::cUI_TreeItem::kSubMenu) ++sub;
    ASSERT_LT(sub, hub->ItemCount());
    Walk({sub, 0});
    ASSERT_NE(hub->OpenSubmenu(), nullptr);
    ASSERT_EQ(hub->OpenSubmenu()->Item(0)->type, ui::cUI_TreeItem::kScreenJump);
    const std::string row = hub->OpenSubmenu()->Item(0)->Text();
    SendReturn();
    Deliver();
    ASSERT_TRUE(hub->CloseRequested());
    const ui::Float3 first = {
        hub->GetWorldPosition(false).x + 40.0f,
        hub->GetWorldPosition(false).y + ui::cUI_TreeMenu::kLargeHeaderHeight + hub->RowHeight() * 0.5f, 0};
    ui::LeftButtonPressed(*Scene(), hub, first);
    ui::LeftButtonReleased(*Scene(), hub, first);
    EXPECT_EQ(ui::Input().hubTreeMenu, nullptr);
    Settle();
    EXPECT_NE(ActiveScreen(), "inboxmenu.mnu") << "the closing hub took the click, after " << row;
    EXPECT_EQ(ActiveScreen(), "factfilemenu.mnu") << row;
}

// A pop-up menu's rows (a player's of the club, and one of another club's,
// whose bid enters a screen over the search) taken by Return and by a
// click, each with a second input in the same frame.
TEST_F(SameFrameInputTest, EveryPopupMenuRowWithASecondInputInItsFrameLeavesTheGameRunning) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    struct Screen {
        const char* nav;
        const char* file;
        const char* sheet;
    };
    const Screen screens[] = {{"NavSquad", "squadmenu.mnu", "PCSS_SQUAD"},
                              {"NavSearch", "playersearchmenu.mnu", "PCSS_SEARCH"}};
    std::int32_t rowsTaken = 0;
    for (const Screen& screen : screens) {
        for (const Second* second : {&kSpace, &kMiddle, &kReturn, &kBackspace, &kClickBeside, &kRightClick}) {
            for (bool click : {false, true}) {
                // A click on a row is followed by the pointer's inputs.
                if (click && second != &kMiddle && second != &kClickBeside && second != &kRightClick)
                    continue;
                for (std::int32_t k = 0;; ++k) {
                    SCOPED_TRACE(std::string(screen.file) + " menu row " + std::to_string(k + 1) +
                                 (click ? " clicked" : " by Return") + ", then " + second->name);
                    if (ui::Input().hubTreeMenu) {
                        SendBackspace();
                        Deliver();
                    }
                    if (ActiveScreen() != screen.file) {
                        GoHome();
                        Follow(screen.nav, screen.file);
                    }
                    ui::UIP_LISTVIEW* sheet = FilledSheet(screen.sheet);
                    ASSERT_NE(sheet, nullptr);
                    ASSERT_GE(sheet->Rows().RowCount(), 2);
                    EndInputHold();
                    ClickAt(RowCentre(*sheet, 1), WindowMessageType::kRButtonDown,
                            WindowMessageType::kRButtonUp);
                    auto* menu = static_cast<ui::cUI_TreeMenu*>(ui::Input().contextMenu);
                    ASSERT_NE(menu, nullptr);
                    if (k >= menu->ItemCount()) {
                        SendBackspace();
                        Deliver();
                        break;
                    }
                    const Outcome out = Pair(
                        [&] {
                            for (std::int32_t i = 0; i < k; ++i) Window().PressKey(platform::kKeyDown);
                            if (!click) {
                                Window().PressKey(platform::kKeyEnter);
                                return;
                            }
                            Deliver();
                            const ui::Float3 p = menu->GetWorldPosition(false);
                            const float y = p.y + ui::cUI_TreeMenu::kHeaderHeight +
                                            menu->RowHeight() * (static_cast<float>(menu->Cursor()) + 0.5f);
                            ClickAt({p.x + menu->GetWidth() / 2.0f, y, 0}, WindowMessageType::kLButtonDown,
                                    WindowMessageType::kLButtonUp);
                        },
                        second);
                    ++rowsTaken;
                    ExpectRunning(out);
                    if (ui::Input().contextMenu) {
                        // A menu still open is its owner's.
                        EXPECT_EQ(ui::Input().contextMenu->GetParent()->GetContextMenu(),
                                  ui::Input().contextMenu);
                        SendBackspace();
                        Deliver();
                    }
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
    std::printf("pop-up rows taken: %d\n", rowsTaken);
    EXPECT_GE(rowsTaken, 24);
}

// The dialogs over a screen (the settings from the hub, a player's fact
// file from a click on the squad): each focusable element pressed by
// Return and by a click, with a second input in the same frame.
TEST_F(SameFrameInputTest, EveryDialogElementWithASecondInputInItsFrameLeavesTheGameRunning) {
    EndInputHold();
    Follow("QuickStart", "homemenu.mnu");
    app_.UiSystem()->Flow().Menus().SetExceptionEnabled("HubSystem", 1);
    Settle();
    std::vector<HubRow> rows = HubScreenRows();
    const auto settings = std::find_if(rows.begin(), rows.end(), [](const HubRow& r) { return r.dialog; });
    ASSERT_NE(settings, rows.end());
    // Opens the dialog; its scene, or null.
    std::function<ui::cUI_Scene*()> openers[] = {
        [&]() -> ui::cUI_Scene* {
            if (ActiveScreen() == "settingsmenu.mnu") return Scene();
            if (!OpenHub()) return nullptr;
            Walk(settings->path);
            Window().PressKey(platform::kKeyEnter);
            Deliver();
            Settle();
            return ui::cFR_FlowSystem::Instance()->Menus().HasOpenDialog() ? Scene() : nullptr;
        },
        [&]() -> ui::cUI_Scene* {
            if (ActiveScreen() == "playermenu.mnu") return Scene();
            if (ActiveScreen() != "squadmenu.mnu") {
                GoHome();
                Follow("NavSquad", "squadmenu.mnu");
            }
            ui::UIP_LISTVIEW* sheet = FilledSheet("PCSS_SQUAD");
            if (!sheet) return nullptr;
            EndInputHold();
            ClickAt(RowCentre(*sheet, 1), WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp);
            Settle();
            return ActiveScreen() == "playermenu.mnu" ? Scene() : nullptr;
        }};
    std::int32_t pressed = 0;
    for (auto& open : openers) {
        for (const Second* second : {&kSpace, &kMiddle, &kBackspace, &kClickBeside}) {
            for (bool click : {false, true}) {
                for (std::int32_t k = 0;; ++k) {
                    ui::cUI_Scene* scene = open();
                    ASSERT_NE(scene, nullptr);
                    const std::string dialog = ActiveScreen();
                    SCOPED_TRACE(dialog + " element " + std::to_string(k + 1) +
                                 (click ? " clicked" : " by Return") + ", then " + second->name);
                    EndInputHold();
                    ui::cUI_FocusList& list = scene->FocusList();
                    list.Refresh(scene);
                    if (k >= list.Count()) break;
                    ui::cUI_Element* element = list.At(k);
                    ASSERT_NE(element, nullptr);
                    const Outcome out = Pair(
                        [&] {
                            if (click) {
                                Window().MoveMouse(
                                    static_cast<std::int32_t>(element->GetWorldPosition(false).x),
                                    static_cast<std::int32_t>(element->GetWorldPosition(false).y));
                                Window().Click(static_cast<std::int32_t>(element->GetWorldPosition(false).x),
                                               static_cast<std::int32_t>(element->GetWorldPosition(false).y));
                            } else {
                                list.SetFocus(element);
                                Window().PressKey(platform::kKeyEnter);
                            }
                        },
                        second);
                    ++pressed;
                    ExpectRunning(out);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
    std::printf("dialog elements pressed: %d\n", pressed);
    EXPECT_GE(pressed, 16);
}

}  // namespace
}  // namespace varnok::shell
