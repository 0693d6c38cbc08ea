// The menu element: its text block and 196-byte record in scene files, the
// per-frame activation test by condition or by data parent, the re-entry
// restart, the remembered focus, the focus list's active menu, the
// listening menu, and its drawing in run and editing modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/element_text.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/menu.h"
#include "ui/elements/poly.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/scene_text.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_condition.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

constexpr std::int32_t kPlayerCondition = 1;  // "Player": a reference of type 3
const ObjectRef kPlayer(12, 3);
const ObjectRef kClub(4, 15);

std::uint32_t Word(std::uint32_t kind, std::uint32_t id) {
    return MakeIdWord(kind, id);
}

cUI_Event* AddEvent(cUI_Element& e, std::int32_t code) {
    auto* event = new cUI_Event();
    event->triggerCode = code;
    e.EnsureEventSystem().AddEvent(event, &e);
    return event;
}

// A live scene, current in the UI, that menus and polys are added to.
class MenuElementTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        scene_.mode = cUI_Scene::kModeLive;
        System().SetCurrentScene(&scene_);
    }
    void TearDown() override {
        System().SetCurrentScene(nullptr);
        scene_.Clear();
        UISession::TearDown();
    }
    template <typename Kind>
    Kind* Add(std::uint32_t kind, std::uint32_t id, cUI_Element* parent) {
        auto* e = new Kind();
        e->SetIdWord(Word(kind, id));
        e->scene = &scene_;
        if (parent)
            parent->AttachChild(e, &scene_);
        else
            scene_.Elements().Append(e);
        scene_.DropTables();
        return e;
    }
    cUI_Menu* AddMenu(std::uint32_t id, cUI_Element* parent = nullptr) {
        return Add<cUI_Menu>(kKindMenu, id, parent);
    }
    cUI_Poly* AddPoly(std::uint32_t id, cUI_Element* parent = nullptr) {
        return Add<cUI_Poly>(kKindPoly, id, parent);
    }
    void Select(ObjectRef ref) { System().DataRegistry().currentObject = ref; }
    std::int32_t Queued(std::int32_t code) {
        std::int32_t n = 0;
        for (auto* m = scene_.Messages().Messages().First(); m; m = m->next)
            n += m->item->code == code ? 1 : 0;
        return n;
    }

    cUI_Scene scene_;
};

TEST_F(MenuElementTest, ConditionShowsOrHidesInBothActivateStates) {
    struct Case {
        bool activateState;
        ObjectRef selected;
        bool shown;
    };
    const Case cases[] = {
        {true, kPlayer, true},
        {true, kClub, false},
        {false, kPlayer, false},
        {false, kClub, true},
    };
    cUI_Menu* menu = AddMenu(1);
    menu->SetActivator(kPlayerCondition);
    for (const Case& c : cases) {
        menu->SetActivateState(c.activateState);
        Select(c.selected);
        scene_.UpdateFrame();
        EXPECT_EQ(menu->FlagA(flag_a::kShown), c.shown) << c.activateState << " " << int(c.selected.type);
    }
}

TEST_F(MenuElementTest, BecomingShownRestartsReEntryOnceNotEveryFrame) {
    cUI_Menu* menu = AddMenu(1);
    menu->SetActivator(kPlayerCondition);
    menu->SetActivateState(false);
    cUI_Poly* child = AddPoly(2, menu);
    cUI_Event* reEntry = AddEvent(*child, kTriggerReEntry);

    Select(kPlayer);  // the condition holds: hidden
    scene_.UpdateFrame();
    EXPECT_FALSE(menu->FlagA(flag_a::kShown));
    EXPECT_EQ(Queued(kTriggerReEntry), 0);

    Select(kClub);  // it stops holding: shown, one re-entry message
    scene_.UpdateFrame();
    EXPECT_TRUE(menu->FlagA(flag_a::kShown));
    EXPECT_EQ(Queued(kTriggerReEntry), 1);
    EXPECT_FALSE(reEntry->IsRunning());

    scene_.UpdateFrame();  // delivered to the subtree: the child's event runs
    EXPECT_TRUE(reEntry->IsRunning());
    // While it stays shown no further re-entry is sent: the one message
    // stays queued until the event it started ends.
    for (int frame = 0; frame < 3; ++frame) {
        scene_.UpdateFrame();
        EXPECT_EQ(Queued(kTriggerReEntry), 1) << frame;
        EXPECT_TRUE(reEntry->IsRunning()) << frame;
    }
    // Hidden and shown again: a second restart.
    reEntry->SetActive(false, 0);
    Select(kPlayer);
    scene_.UpdateFrame();
    Select(kClub);
    scene_.UpdateFrame();
    EXPECT_FALSE(reEntry->IsRunning());
    scene_.UpdateFrame();
    EXPECT_TRUE(reEntry->IsRunning());
}

TEST_F(MenuElementTest, DataParentWithoutObjectHidesTheMenu) {
    cUI_Poly* parent = AddPoly(5);
    cUI_Menu* menu = AddMenu(1);
    menu->GetNavStore().dataParent = parent->IdWord();
    Select(kPlayer);  // ignored once there is a data parent
    scene_.UpdateFrame();
    EXPECT_FALSE(menu->FlagA(flag_a::kShown));
    parent->SetSelectedRef(kClub);
    scene_.UpdateFrame();
    EXPECT_TRUE(menu->FlagA(flag_a::kShown));

    // Without condition and data parent the menu keeps what it was given.
    cUI_Menu* free = AddMenu(3);
    free->SetShown(false);
    scene_.UpdateFrame();
    EXPECT_FALSE(free->FlagA(flag_a::kShown));
}

// A list in the place of the spreadsheet: its rows in a row-source holder,
// and whether its rows are tagged.
struct TaggableList : cUI_Element {
    cUI_RowSourceHolder holder;
    bool taggable = false;
    cUI_SheetSource* GetRowSource() override { return &holder; }
    bool IsTaggable() const override { return taggable; }
};

TEST_F(MenuElementTest, TaggableListWithoutRowObjectHidesTheMenu) {
    auto* list = Add<TaggableList>(kKindSpreadSheet, 6, nullptr);
    list->SetSelectedRef(kPlayer);
    cUI_Menu* menu = AddMenu(1);
    menu->GetNavStore().dataParent = list->IdWord();
    menu->GetNavStore().parentSelection = 0;  // follows bookmark 0
    // No row source yet: the list's current object stands in, unless its
    // rows are tagged.
    scene_.UpdateFrame();
    EXPECT_TRUE(menu->FlagA(flag_a::kShown));
    list->taggable = true;
    scene_.UpdateFrame();
    EXPECT_FALSE(menu->FlagA(flag_a::kShown));
    list->taggable = false;

    list->holder.CreateRowSource(5);
    cUI_RowSource* rows = list->holder.Source();
    rows->GetPlayers()->ResizeInts(2);
    rows->GetPlayers()->Add(14);
    rows->GetPlayers()->Add(0);  // a row without a player
    rows->SetBookmark(0, 0);
    scene_.UpdateFrame();
    EXPECT_TRUE(menu->FlagA(flag_a::kShown));

    // The bookmarked row has no object: the list's current object stands in,
    // unless its rows are tagged.
    rows->SetBookmark(0, 1);
    scene_.UpdateFrame();
    EXPECT_TRUE(menu->FlagA(flag_a::kShown));
    list->taggable = true;
    scene_.UpdateFrame();
    EXPECT_FALSE(menu->FlagA(flag_a::kShown));
}

TEST_F(MenuElementTest, HidingForgetsTheRememberedFocus) {
    cUI_Menu* menu = AddMenu(1);
    cUI_Poly* child = AddPoly(2, menu);
    menu->rememberedFocus = child;
    menu->SetActivator(kPlayerCondition);
    Select(kPlayer);
    scene_.UpdateFrame();
    EXPECT_EQ(menu->rememberedFocus, child);
    Select(kClub);
    scene_.UpdateFrame();
    EXPECT_FALSE(menu->FlagA(flag_a::kShown));
    EXPECT_EQ(menu->rememberedFocus, nullptr);
    EXPECT_TRUE(scene_.FocusList().NeedsRebuild() || scene_.FocusList().GroupOwner() == nullptr);
}

TEST_F(MenuElementTest, ActiveMenuGoesByFocusOrderTieKeepsTheFirst) {
    cUI_Menu* never = AddMenu(1);
    cUI_Menu* first = AddMenu(2);
    cUI_Menu* second = AddMenu(3);
    never->SetFocusOrder(-1);
    first->SetFocusOrder(3);
    second->SetFocusOrder(3);
    scene_.UpdateFrame();
    EXPECT_EQ(scene_.FocusList().GroupOwner(), first);
    second->SetFocusOrder(4);
    scene_.UpdateFrame();
    EXPECT_EQ(scene_.FocusList().GroupOwner(), second);
    // Hidden, it stops leading; a menu of order -1 never leads.
    second->SetShown(false);
    first->SetShown(false);
    scene_.UpdateFrame();
    EXPECT_EQ(scene_.FocusList().GroupOwner(), nullptr);
}

TEST_F(MenuElementTest, ListeningMenuHearsMessagesToOtherElements) {
    constexpr std::int32_t kCode = 777;
    cUI_Poly* target = AddPoly(4);
    AddEvent(*target, kCode);
    cUI_Menu* listener = AddMenu(1);
    listener->SetListen(true);
    cUI_Event* heard = AddEvent(*listener, kCode);
    scene_.Messages().Send(kCode, kUserSender, target->IdWord(), 0, 0, 0, 0, -1);
    EXPECT_TRUE(heard->IsRunning());

    // Not while it is the receiver itself, nor when it does not listen.
    heard->SetActive(false, 0);
    scene_.Messages().Send(kCode, kUserSender, listener->IdWord(), 0, 0, 0, 0, -1);
    EXPECT_TRUE(heard->IsRunning());  // delivered as its own message
    heard->SetActive(false, 0);
    cUI_Scene quiet;
    auto* deaf = new cUI_Menu();
    deaf->SetIdWord(Word(kKindMenu, 1));
    deaf->scene = &quiet;
    quiet.Elements().Append(deaf);
    EXPECT_EQ(quiet.ListeningMenu(), nullptr);
    EXPECT_EQ(scene_.ListeningMenu(), listener);
    quiet.Clear();

    // Nothing is heard while the hub tree menu or a context menu is open
    // over the scene.
    cUI_Poly open;
    for (cUI_Element** slot : {&Input().hubTreeMenu, &Input().contextMenu}) {
        heard->SetActive(false, 0);
        *slot = &open;
        scene_.Messages().Send(kCode, kUserSender, target->IdWord(), 0, 0, 0, 0, -1);
        *slot = nullptr;
        EXPECT_FALSE(heard->IsRunning()) << (slot == &Input().hubTreeMenu ? "hub" : "context");
    }
}

// A message posted to one element (the send action's default, the view's
// clicks) is heard by the listening menu when the queue delivers it, as a
// message sent at once is; not when the listener is the receiver itself.
TEST_F(MenuElementTest, ListeningMenuHearsMessagesPostedToOtherElements) {
    constexpr std::int32_t kCode = 778;
    cUI_Poly* target = AddPoly(4);
    cUI_Event* own = AddEvent(*target, kCode);
    cUI_Menu* listener = AddMenu(1);
    listener->SetListen(true);
    cUI_Event* heard = AddEvent(*listener, kCode);
    PostUIMessage(scene_.Messages(), kCode, kUserSender, target->IdWord(), 0, 0, 0, 0, -1);
    EXPECT_FALSE(heard->IsRunning());  // queued until the next dispatch
    scene_.Messages().Dispatch();
    EXPECT_TRUE(own->IsRunning());
    EXPECT_TRUE(heard->IsRunning());
    heard->SetActive(false, 0);
    scene_.Messages().Clear();
    PostUIMessage(scene_.Messages(), kCode, kUserSender, listener->IdWord(), 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    EXPECT_TRUE(heard->IsRunning());  // delivered as its own message, once
}

TEST_F(MenuElementTest, TextFormDefaultsAndActivatorOutsideTheTableReadsAsZero) {
    auto read = [](const std::string& keys, cUI_Menu& menu, bool withBase = true) {
        return test::ReadElementDocument(menu, "object_1 {\n \"[menu]\" {\n" + keys +
                                                   (withBase ? "\n  \"[base info]\" {\n  }\n" : "\n") +
                                                   " }\n}\n");
    };
    cUI_Menu menu;
    EXPECT_FALSE(read(" int m_activator = 3\n", menu, false));
    for (const char* bad :
         {" int m_activator = 58\n", " int m_activator = -4\n", " int m_activator = 2147483647\n"}) {
        ASSERT_TRUE(read(bad, menu));
        EXPECT_EQ(menu.Activator(), 0) << bad;
    }
    ASSERT_TRUE(read(
        " int m_activator = 57\n int m_activate_state = 0\n int m_listen = 1\n int m_modal = 1\n", menu));
    EXPECT_EQ(menu.Activator(), 57);
    EXPECT_FALSE(menu.ActivateState());
    EXPECT_TRUE(menu.Listens());
    EXPECT_TRUE(menu.IsModal());

    // Written and read back; a default menu writes none of its keys.
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    tree.BeginBlock("object_1");
    ASSERT_EQ(menu.WriteText(tree), 1);
    tree.EndBlock("object_1");
    std::string text, error;
    ASSERT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    cUI_Menu back;
    R2Tree again;
    again.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(R2TextToTree(text, again, data, error)) << error;
    R2Block root;
    root.SetToRoot(again);
    ASSERT_EQ(back.ReadText(root, false), 1);
    EXPECT_EQ(back.Activator(), 57);
    EXPECT_FALSE(back.ActivateState());
    EXPECT_TRUE(back.Listens() && back.IsModal());

    cUI_Menu plain;
    R2Tree plainTree;
    plainTree.Init(65536, 65536, 65536);
    plainTree.BeginBlock("object_1");
    plain.WriteText(plainTree);
    plainTree.EndBlock("object_1");
    std::string plainText;
    ASSERT_TRUE(R2TreeToText(plainTree, {}, plainText, error));
    EXPECT_EQ(plainText.find("m_"), std::string::npos) << plainText;
    EXPECT_EQ(plain.GetWidth(), 640.0f);
    EXPECT_EQ(plain.GetHeight(), 512.0f);
}

TEST_F(MenuElementTest, SceneWithMenusLoadsAndKeepsTheirSettings) {
    cUI_Menu* menu = AddMenu(1);
    menu->SetActivator(20);
    menu->SetActivateState(false);
    menu->SetListen(true);
    AddEvent(*menu, kTriggerReEntry);
    AddPoly(2, menu);
    const std::vector<std::uint8_t> image = WriteSceneImage(scene_);
    // Header, then the menu's 196 bytes and its event, then the poly.
    cUI_Scene loaded;
    ASSERT_EQ(LoadSceneImage(loaded, image), 1);
    auto* back = dynamic_cast<cUI_Menu*>(loaded.FindElementById(menu->IdWord()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Activator(), 20);
    EXPECT_FALSE(back->ActivateState());
    EXPECT_TRUE(back->Listens());
    EXPECT_NE(back->EventSystem()->Find(kTriggerReEntry), nullptr);
    EXPECT_EQ(CountElements(loaded.Elements()), 2);
    loaded.Clear();

    // The activator word at offset 188: a negative or too large value reads as 0.
    const std::size_t activatorAt = kSceneHeaderBytes + 188;
    for (std::int32_t stored : {-1, -2147483647 - 1, 58, 1000}) {
        std::vector<std::uint8_t> bad = image;
        for (int i = 0; i < 4; ++i)
            bad[activatorAt + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(stored) >> (8 * i));
        cUI_Scene s;
        ASSERT_EQ(LoadSceneImage(s, bad), 1);
        auto* m = dynamic_cast<cUI_Menu*>(s.FindElementById(menu->IdWord()));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Activator(), 0) << stored;
        s.Clear();
    }
    // Cut inside the menu's kind block: the load stops and leaves nothing.
    cUI_Scene cut;
    EXPECT_EQ(LoadSceneImage(cut, std::span<const std::uint8_t>(image.data(), kSceneHeaderBytes + 192)), 0);
    EXPECT_TRUE(cut.Elements().IsEmpty());
}

TEST_F(MenuElementTest, RunModeDrawsNothing) {
    cUI_Menu* menu = AddMenu(1);
    EXPECT_EQ(menu->Rebuild(2), 0);
    EXPECT_FALSE(menu->FlagA(flag_a::kRebuildDirty));
    scene_.mode = 0;
    EXPECT_EQ(menu->Rebuild(2), 1);
    EXPECT_EQ(menu->Rebuild(-1), 1);
}

// Drawn over the sample test menu through the software device.
class MenuDrawTest : public test::SampleSceneSession {};

TEST_F(MenuDrawTest, EditingModesShowACrossedYellowBoxRunModeNothing) {
    Load("menus\\TESTMENU.mnb");
    if (HasFatalFailure()) return;
    cUI_Scene& scene = renderer_.Scene();
    auto* menu = new cUI_Menu();
    menu->SetIdWord(Word(kKindMenu, 900));
    menu->SetWidth(200);
    menu->SetHeight(100);
    menu->SetPosition({320, 150, 0});
    menu->scene = &scene;
    scene.Elements().Append(menu);
    scene.BuildTables();
    constexpr std::uint32_t kYellow = 0xFFFFFF00u;
    renderer_.DrawFrame();  // the game's run mode
    const std::uint32_t runEdge = renderer_.Pixel(300, 100);
    EXPECT_NE(runEdge, kYellow);
    scene.mode = 1;
    renderer_.DrawFrame();
    EXPECT_EQ(renderer_.Pixel(300, 100), kYellow);  // top side (y 100, x 220..420)
    EXPECT_EQ(renderer_.Pixel(220, 130), kYellow);  // left side
    EXPECT_EQ(renderer_.Pixel(320, 150), kYellow);  // the diagonals cross at the centre
    EXPECT_NE(renderer_.Pixel(300, 120), kYellow);  // inside, off the diagonals
}

}  // namespace
}  // namespace varnok::ui
