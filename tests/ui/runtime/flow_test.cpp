#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/core_flags.h"
#include "base/object_types.h"
#include "frontend/front_end.h"
#include "platform/path.h"
#include "tests/support/flow_project.h"
#include "tests/support/fuzz_regression.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_menu_session.h"
#include "tests/support/ui_session.h"
#include "tests/world/small_world.h"
#include "ui/elements/poly.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/trigger_codes.h"
#include "world/game_world.h"

namespace varnok::ui {
namespace {

using test::FlowNodeSpec;
using test::FlowOutput;
using test::Panel;

// One poly element with empty "On Create" and "On Re-Entry" events.
std::vector<std::uint8_t> MenuSceneImage() {
    cUI_Scene scene;
    auto* e = new cUI_Poly();
    e->SetIdWord(MakeIdWord(kKindPoly, 1));
    for (std::int32_t code : {101, 538}) {
        auto* ev = new cUI_Event();
        ev->triggerCode = code;
        e->EnsureEventSystem().AddEvent(ev, e);
    }
    scene.Elements().Append(e);
    return WriteSceneImage(scene);
}

std::int32_t g_answer = 0;
std::int32_t g_calls = 0;
std::int32_t Answer(std::int32_t*, cFR_If*) {
    ++g_calls;
    return g_answer;
}
std::int32_t AnswerOne(std::int32_t*, cFR_If*) {
    return 1;
}

class FlowTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        for (const char* name : {"menus/main.mnb", "menus/other.mnb", "menus/busy.mnb"}) {
            const std::vector<std::uint8_t> bytes = MenuSceneImage();
            dir_.write(name, std::string(bytes.begin(), bytes.end()));
        }
        g_answer = 0;
        g_calls = 0;
    }
    void TearDown() override {
        Flow().Reset();
        platform::SetBaseFolder(previous_);
        UISession::TearDown();
    }
    void WriteProject(const std::vector<FlowNodeSpec>& nodes) {
        const std::vector<std::uint8_t> image = test::R2TextImage(test::FlowProjectText(nodes));
        dir_.write("ASSETS/WORLD/varnok.prj", std::string(image.begin(), image.end()));
    }
    cFR_FlowSystem& Flow() { return System().Flow(); }
    cUI_MenuManager& Menus() { return Flow().Menus(); }
    std::vector<std::uint16_t> OpenIds() {
        std::vector<std::uint16_t> ids;
        for (auto* n = Menus().OpenNodes().First(); n; n = n->next) ids.push_back(n->item->Id());
        return ids;
    }
    // Starts a project whose start leads to an If node on question 5 (Answer,
    // answering g_answer), with menu 10 on output 0 and menu 11 on output 1.
    void StartOnQuestionFive();

    test::TempDir dir_;
    std::string previous_;
};

const std::string kMain = "string menu_filename = \"main.mnu\"";
const std::string kOther = "string menu_filename = \"other.mnu\"";

void FlowTest::StartOnQuestionFive() {
    WriteProject(
        {{kFlowStart, 1, "", {FlowOutput(0, kFlowIf, 20)}},
         {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 10, 0), FlowOutput(1, kFlowMenu, 11, 1)}},
         {kFlowMenu, 10, kMain, {}},
         {kFlowMenu, 11, kOther, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, Answer);
}

TEST_F(FlowTest, StartEntersTheFirstMenuAndItsSceneLoadsOnTheNextUpdate) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}}, {kFlowMenu, 10, kMain, {}}});
    ASSERT_EQ(Flow().Start("assets\\world\\varnok.prj"), 1);
    ASSERT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
    Menus().Update();
    auto* menu = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountElements(menu->Scene()->Elements()), 1);
    ASSERT_EQ(menu->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(menu->Scene()->Messages().Messages().First()->item->code, 101);
    // Without a camera nothing is drawn and the queued "On Create" waits
    // for the first frame that draws (the drawing tests run through the
    // sample menus).
    System().SetCurrentScene(menu->Scene());
    Menus().Render(nullptr);
    EXPECT_FALSE(menu->Scene()->FindEvent(MakeIdWord(kKindPoly, 1), kTriggerCreate)->IsRunning());
    EXPECT_FALSE(menu->Scene()->Drawn());
    EXPECT_EQ(menu->Scene()->Messages().Messages().Count(), 1);
}

TEST_F(FlowTest, ProjectsThatCannotStart) {
    struct Case {
        const char* name;
        std::vector<FlowNodeSpec> nodes;
    };
    const std::vector<Case> cases = {
        {"no start node", {{kFlowMenu, 10, kMain, {}}}},
        {"start without output", {{kFlowStart, 1, "", {}}, {kFlowMenu, 10, kMain, {}}}},
        {"start target missing",
         {{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 11)}}, {kFlowMenu, 10, kMain, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProject(c.nodes);
        EXPECT_EQ(Flow().Start("varnok.prj"), 0);
        EXPECT_TRUE(Menus().OpenNodes().IsEmpty());
    }
    EXPECT_EQ(Flow().Start(""), 0);
    EXPECT_EQ(Flow().Start("missing.prj"), 0);
}

TEST_F(FlowTest, LoaderSkipsUnknownKindsAndKeepsTheFirstOutputOfAnIndex) {
    WriteProject(
        {{9, 3, "", {}},
         {kFlowMenu,
          10,
          kMain,
          {FlowOutput(0, kFlowMenu, 11), FlowOutput(0, kFlowMenu, 12), FlowOutput(2, kFlowMenu, 13)}},
         {kFlowMenu, 11, kOther, {}, "int ret = 0 int dialog = 1 int DisNonSys = 3"}});
    ASSERT_EQ(Flow().LoadProject("varnok.prj"), 1);
    ASSERT_EQ(Flow().Templates().Count(), 2);
    const cFR_Node* first = Flow().Templates().First()->item;
    EXPECT_EQ(first->Outputs().Count(), 2);
    EXPECT_EQ(first->FindOutputByIndex(0)->targetId, 11);
    EXPECT_TRUE(first->GetRet());  // "ret" absent
    const cFR_Node* second = Flow().Templates().Last()->item;
    EXPECT_FALSE(second->GetRet());
    EXPECT_TRUE(second->IsDialog());
    EXPECT_TRUE(second->GetDisNonSys());
}

TEST_F(FlowTest, CountsOfObjectsAndOutputsCostOnlyTheBlocksPresent) {
    // Counts of 2147483647 with no blocks behind them (kept fuzz cases):
    // each loads at once with nothing to start from.
    for (const char* name : {"object_amount_int_max", "output_amount_int_max"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> image = test::FuzzRegression("flow_project", name);
        dir_.write("ASSETS/WORLD/varnok.prj", std::string(image.begin(), image.end()));
        ASSERT_EQ(Flow().LoadProject("varnok.prj"), 1);
        EXPECT_LE(Flow().Templates().Count(), 1);
        EXPECT_EQ(Flow().Start("varnok.prj"), 0);
    }
    // Blocks are taken in number order, the first of each number, matched
    // ignoring case; "object_01" is not object 1 and object 4 is past the
    // count. The start node leads to menu 10.
    const std::int32_t start = static_cast<std::int32_t>(MakeFlowWord(kFlowStart, 1));
    const std::int32_t menu = static_cast<std::int32_t>(MakeFlowWord(kFlowMenu, 10));
    const std::string node = " object { int id = ";
    const std::string text =
        "project { general { objects { int obj_amount = 3\n"
        "object_3 { int o_type = 1 " +
        kOther + node + std::to_string(menu + 1) +
        " } outputs { } }\n"
        "OBJECT_1 { int o_type = 5" +
        node + std::to_string(start) +
        " } outputs { int output_amount = 2147483647 out_2 { plug { int index = 1 int con_id = " +
        std::to_string(menu + 1) + " } } out_1 { plug { int index = 0 int con_id = " + std::to_string(menu) +
        " } } } }\n"
        "object_01 { int o_type = 1" +
        node +
        "1 } outputs { } }\n"
        "object_2 { int o_type = 1 " +
        kMain + node + std::to_string(menu) +
        " } outputs { } }\n"
        "object_1 { int o_type = 1" +
        node +
        "2 } outputs { } }\n"
        "object_4 { int o_type = 1" +
        node + "3 } outputs { } } } } }";
    const std::vector<std::uint8_t> image = test::R2TextImage(text);
    dir_.write("ASSETS/WORLD/varnok.prj", std::string(image.begin(), image.end()));
    ASSERT_EQ(Flow().LoadProject("varnok.prj"), 1);
    std::vector<std::uint16_t> ids;
    for (auto* n = Flow().Templates().First(); n; n = n->next) ids.push_back(n->item->Id());
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 10, 11}));
    const cFR_Node* first = Flow().Templates().First()->item;
    ASSERT_EQ(first->Outputs().Count(), 2);
    EXPECT_EQ(first->Outputs().First()->item->index, 0);  // out_1 before out_2
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
}

TEST_F(FlowTest, IfNodeWaitsOnAPendingAnswerThenBranches) {
    StartOnQuestionFive();
    if (HasFatalFailure()) return;
    g_answer = kAnswerPending;
    Menus().Update();
    Menus().Update();
    EXPECT_EQ(g_calls, 2);  // asked again every frame
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{20});
    g_answer = 1;
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{11});
}

TEST_F(FlowTest, UnknownAnswerTakesOutputZero) {
    StartOnQuestionFive();
    if (HasFatalFailure()) return;
    g_answer = 77;
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
}

TEST_F(FlowTest, QuestionNumbersWithoutAHandlerAnswerThree) {
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, AnswerOne);
    for (std::int32_t question : {0, 17, 48, 99, -5, 0x7FFFFFFF}) {
        SCOPED_TRACE(question);
        cFR_If node;
        node.question = question;
        cFR_Node* out = nullptr;
        EXPECT_EQ(node.Run(&out), kRunStuck);
        EXPECT_EQ(node.Evaluate(&out), kRunStuck);
    }
    cFR_If node;
    node.question = 5;
    Flow().Questions().Clear();
    cFR_Node* out = nullptr;
    EXPECT_EQ(node.Run(&out), kAnswerPending);  // empty table
}

TEST_F(FlowTest, ChainOfIfNodesResolvesInOneEvaluationAndInOneFrame) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowIf, 20)}},
                  {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowIf, 21, 1)}},
                  {kFlowIf, 21, "int q_index = 5", {FlowOutput(0, kFlowMenu, 11, 1)}},
                  {kFlowMenu, 11, kOther, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, AnswerOne);
    cFR_Node* out = nullptr;
    auto* first = static_cast<cFR_If*>(Flow().FindNode(20, kFlowIf)->item);
    EXPECT_EQ(first->Evaluate(&out), kRunMovedOn);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Id(), 11);
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{11});
}

TEST_F(FlowTest, UpdateEnteredAgainFromAQuestionReturnsAtOnce) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowIf, 20)}},
                  {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 11, 1)}},
                  {kFlowMenu, 11, kOther, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, [](std::int32_t*, cFR_If*) -> std::int32_t {
        ++g_calls;
        cFR_FlowSystem::Instance()->Menus().Update();  // would wait for ever on its own lock
        return 1;
    });
    Menus().Update();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{11});
}

TEST_F(FlowTest, ReenteredMenuGetsReEntryAndAClosedMenuReturnsToTheOneBelow) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowMenu, 11, kOther, {}, "int ret = 0"}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    main->Scene()->Messages().Clear();
    main->SetActive(false);  // left for another menu, kept open (ret 1)
    Menus().EnterNode(Flow().FindNode(11, kFlowMenu)->item, nullptr);
    Menus().Update();
    EXPECT_EQ(OpenIds(), (std::vector<std::uint16_t>{10, 11}));
    EXPECT_FALSE(main->IsActive());
    auto* other = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    other->SetExit(true);
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
    EXPECT_EQ(System().CurrentScene(), main->Scene());
    ASSERT_EQ(main->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(main->Scene()->Messages().Messages().First()->item->code, 538);
    // Entering an open menu again re-activates it with "On Re-Entry".
    main->Scene()->Messages().Clear();
    EXPECT_EQ(Menus().EnterNode(Flow().FindNode(10, kFlowMenu)->item, nullptr), main);
    EXPECT_TRUE(main->IsActive());
    ASSERT_GE(main->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(main->Scene()->Messages().Messages().First()->item->code, 538);
    // A purge that was to close every open menu, then the menu entered
    // again before the update closed it: it stays open as its chart says,
    // kept (ret 1) under a menu it is left for, and a menu whose chart says
    // ret 0 is still closed when left.
    Menus().EnterNode(Flow().FindNode(11, kFlowMenu)->item, nullptr);
    Menus().ResetMenuFlags();
    EXPECT_EQ(Menus().EnterNode(Flow().FindNode(10, kFlowMenu)->item, nullptr), main);
    auto* again = Menus().EnterNode(Flow().FindNode(11, kFlowMenu)->item, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(main->GetRet());
    EXPECT_FALSE(main->GetExit());
    EXPECT_FALSE(again->GetRet());
}

TEST_F(FlowTest, AnElementLeavesItsMenuThroughAnOutputOrReentersIt) {
    WriteProject(
        {{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
         {kFlowMenu,
          10,
          kMain,
          {FlowOutput(2, kFlowMenu, 11), FlowOutput(3, kFlowMenu, 10), FlowOutput(4, kFlowMenu, 99)}},
         {kFlowMenu, 11, kOther, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    ASSERT_NE(main, nullptr);
    main->context = ObjectRef(8, 13);
    System().SetCurrentScene(main->Scene());
    cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(button, nullptr);
    // An output naming no node of the project: nothing happens.
    EXPECT_EQ(button->NavigateExit(4), 0);
    // Back to the same menu: "On Re-Entry" is posted to it.
    main->Scene()->Messages().Clear();
    EXPECT_EQ(button->NavigateExit(3), 1);
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
    ASSERT_EQ(main->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(main->Scene()->Messages().Messages().First()->item->code, 538);
    // Through output 2 to menu 11, which takes the element's object.
    button->SetSelectedRef(ObjectRef(5, 3));
    button->GetNavStore().SetExit(2);
    EXPECT_EQ(button->Navigate(), 1);
    EXPECT_EQ(OpenIds(), (std::vector<std::uint16_t>{10, 11}));
    auto* other = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    EXPECT_EQ(other->Id(), 11);
    EXPECT_EQ(other->context.index, 5);
    EXPECT_EQ(other->context.type, 3);
    EXPECT_FALSE(main->IsActive());  // kept open (ret) but no longer active
    EXPECT_FALSE(main->GetExit());
    // Without an object of its own the element passes on its menu's context.
    System().SetCurrentScene(main->Scene());
    main->SetActive(true);
    button->SetSelectedRef(ObjectRef{});
    EXPECT_EQ(button->NavigateExit(2), 1);
    EXPECT_EQ(other->context.index, 8);
    EXPECT_EQ(other->context.type, 13);
}

// A screen opened over another (a tactics page over the watched match) and
// left by a move to the one beneath, directly or through an If node, is the
// way back: the screen beneath keeps the object it works on (the match its
// fixture), which the screen left used to hand it. Only a move that chose an
// object (an element's own) gives it that one, and a kept object the game's
// check finds stale gives way to the one the move carries (the pre-match
// page kept over a day that played its fixture); a move to a screen that does
// not lie beneath (main entered afresh, and a forward move to the waiting
// page) hands on the object as before.
TEST_F(FlowTest, TheWayBackToAScreenBeneathKeepsItsObjectUnlessTheMoveChoseOne) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}},
                  {kFlowMenu, 11, kOther, {FlowOutput(2, kFlowIf, 20), FlowOutput(3, kFlowMenu, 10)}},
                  {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 10, 1)}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, AnswerOne);
    Menus().Update();
    auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    ASSERT_NE(main, nullptr);
    const ObjectRef fixture(4, ObjectType::kFixture), club(7, ObjectType::kClub),
        chosen(9, ObjectType::kFixture);
    main->context = fixture;
    // Main's element opens the other page about a club it chose.
    auto leaveMain = [&] {
        System().SetCurrentScene(main->Scene());
        cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
        ASSERT_NE(button, nullptr);
        button->SetSelectedRef(club);
        ASSERT_EQ(button->NavigateExit(2), 1);
        Menus().Update();
        ASSERT_EQ(Menus().GetActiveMenu()->Id(), 11);
        EXPECT_EQ(Menus().GetActiveMenu()->context, club);
    };
    // The other page's element leaves through `output`, with `object` chosen.
    auto leaveOther = [&](std::int32_t output, ObjectRef object) {
        auto* other = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
        ASSERT_EQ(other->Id(), 11);
        System().SetCurrentScene(other->Scene());
        cUI_Element* button = other->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
        ASSERT_NE(button, nullptr);
        button->SetSelectedRef(object);
        ASSERT_EQ(button->NavigateExit(output), 1);
        for (int frame = 0; frame < 3; ++frame) Menus().Update();
        ASSERT_EQ(Menus().GetActiveMenu(), main);
    };
    struct Road {
        const char* name;
        std::int32_t output;
        ObjectRef chosen;
        // The game's check answers that the kept object is no longer what
        // the screen works on (a fixture played since it was kept).
        bool stale;
        ObjectRef kept;
    };
    const Road roads[] = {
        {"through the If node", 2, ObjectRef{}, false, fixture},
        {"straight back", 3, ObjectRef{}, false, fixture},
        {"straight back, an object chosen", 3, chosen, false, chosen},
        {"straight back, the kept object stale", 3, ObjectRef{}, true, club},
        {"through the If node, the kept object stale", 2, ObjectRef{}, true, club},
    };
    static ObjectRef staleObject;
    staleObject = fixture;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        SetKeptObjectCheck(road.stale ? +[](const cFR_Node&, ObjectRef kept) { return kept != staleObject; }
                                      : nullptr);
        main->context = fixture;
        leaveMain();
        leaveOther(road.output, road.chosen);
        EXPECT_EQ(main->context, road.kept);
    }
    SetKeptObjectCheck(nullptr);
    // A forward move to the page waiting open takes the mover's object.
    main->context = fixture;
    System().SetCurrentScene(main->Scene());
    cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    button->SetSelectedRef(ObjectRef{});
    ASSERT_EQ(button->NavigateExit(2), 1);
    EXPECT_EQ(Menus().GetActiveMenu()->context, fixture);
}

TEST_F(FlowTest, LeavingAPurgeableMenuClosesEverySoundStream) {
    // A menu without "canpurge" keeps the music playing into the next menu.
    struct Case {
        const char* canPurge;
        std::size_t streamsLeft;
    };
    const Case cases[] = {{"int canpurge = 0", 1}, {"int canpurge = 1", 0}};
    for (const Case& c : cases) {
        WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                      {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}, c.canPurge},
                      {kFlowMenu, 11, kOther, {}}});
        ASSERT_EQ(Flow().Start("varnok.prj"), 1);
        Menus().Update();
        auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
        ASSERT_NE(main, nullptr);
        System().SetCurrentScene(main->Scene());
        cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
        ASSERT_NE(button, nullptr);
        GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
        System().SoundManager().OpenStream("theme", 1, 255);
        GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
        ASSERT_NE(System().SoundManager().Streams(), nullptr);
        EXPECT_EQ(button->NavigateExit(2), 1);
        std::size_t left = 0;
        for (const SoundManagerStream* s = System().SoundManager().Streams(); s; s = s->next) ++left;
        EXPECT_EQ(left, c.streamsLeft) << c.canPurge;
        System().SoundManager().CloseAllStreams();
        Flow().Reset();
    }
}

TEST_F(FlowTest, ExitWaitsWhileAnIfNodeIsNewest) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 11)}},
                  {kFlowMenu, 11, kOther, {}, "int ret = 0"},
                  {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 10, 1)}},
                  {kFlowMenu, 10, kMain, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Flow().Questions().Init(48);
    Flow().Questions().Set(5, Answer);
    g_answer = kAnswerPending;
    Menus().Update();
    Menus().GetActiveMenu()->SetExit(true);
    Menus().EnterNode(Flow().FindNode(20, kFlowIf)->item, nullptr);
    Menus().Update();
    EXPECT_EQ(OpenIds(), (std::vector<std::uint16_t>{11, 20}));
    g_answer = 1;
    Menus().Update();  // the If node moves on; the exit is carried out on the next pass
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
}

TEST_F(FlowTest, ExceptionRegistrationStopsAtAnExceptionLeadingToAnIfNode) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowException, 30, "string title = \"CoreBusy\"", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}},
                  {kFlowException, 31, "string title = \"Search\"", {FlowOutput(0, kFlowIf, 20)}},
                  {kFlowIf, 20, "", {}},
                  {kFlowException, 32, "string title = \"GamePause\"", {FlowOutput(0, kFlowMenu, 10)}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    EXPECT_NE(Menus().FindException("corebusy"), nullptr);
    EXPECT_EQ(Menus().FindException("Search"), nullptr);
    EXPECT_EQ(Menus().FindException("GamePause"), nullptr);
    EXPECT_EQ(Flow().FindNode(12, kFlowMenu), nullptr);  // owned by the exception now
    EXPECT_TRUE(Menus().IsExceptionMenu(12, kFlowMenu));
    std::atomic<std::int32_t> word{0};
    std::int32_t shadow = 0;
    EXPECT_EQ(Menus().BindExceptionVariables("NoJobHub", &word, &shadow, 0, 1, 1), 0);
}

TEST_F(FlowTest, ExceptionTitlesAreCutAndTerminatedAndUnique) {
    const std::string longTitle(40, 'T');
    ASSERT_EQ(Menus().AddException(longTitle.c_str(), "busy.mnu", nullptr), 1);
    const cUI_RTException& e = *Menus().Exceptions().First()->item;
    EXPECT_EQ(std::string(e.title.data()), std::string(31, 'T'));
    EXPECT_NE(Menus().FindException(longTitle.c_str()), nullptr);
    EXPECT_EQ(Menus().AddException(longTitle.c_str(), "busy.mnu", nullptr), 0);
    EXPECT_EQ(Menus().AddException("Other", "missing.mnu", nullptr), 0);
    EXPECT_EQ(Menus().AddException(nullptr, "busy.mnu", nullptr), 0);
    EXPECT_EQ(Menus().Exceptions().Count(), 1);
}

// The core worker's side of the busy word: writes each value when told and
// reports back, so the test never waits on the clock.
class WordWriter {
public:
    explicit WordWriter(std::atomic<std::int32_t>& word) : word_(word), thread_([this] { Loop(); }) {}
    ~WordWriter() {
        Write(-1);
        thread_.join();
    }
    // Has the other thread store the value and waits until it has.
    void Write(std::int32_t value) {
        std::unique_lock<std::mutex> lock(mutex_);
        request_ = value;
        ++asked_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return done_ == asked_; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return asked_ != done_; });
            const std::int32_t v = request_;
            if (v >= 0) word_.store(v);
            ++done_;
            cv_.notify_all();
            if (v < 0) return;
        }
    }
    std::atomic<std::int32_t>& word_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::int32_t request_ = 0;
    std::int32_t asked_ = 0;
    std::int32_t done_ = 0;
    std::thread thread_;
};

TEST_F(FlowTest, CoreBusyRisesAndFallsWithTheWorldsBusyWordWrittenFromAnotherThread) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowException, 30, "string title = \"CoreBusy\"", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}, "int DisNonSys = 1"},
                  {kFlowException, 31, "string title = \"Search\"", {FlowOutput(0, kFlowMenu, 13)}},
                  {kFlowMenu, 13, "string menu_filename = \"busy.mnu\"", {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    GameWorld world;  // made current; only its busy word is used here
    std::int32_t busyShadow = 0;
    std::int32_t searchShadow = 0;
    ASSERT_EQ(Menus().BindExceptionVariables("CoreBusy", &world.BusyWordRef(), &busyShadow, 1, 1, 1), 1);
    ASSERT_EQ(Menus().BindExceptionVariables("Search", &world.BusyWordRef(), &searchShadow, 1, 3, 1), 1);
    cFR_Menu* busy = Menus().FindExceptionMenu(12, kFlowMenu);
    cFR_Menu* search = Menus().FindExceptionMenu(13, kFlowMenu);
    WordWriter core(world.BusyWordRef());

    struct Step {
        std::int32_t word;
        bool busyUp, searchUp, ordinaryMenusRun;
    };
    const std::vector<Step> steps = {
        {1, true, false, false},  // advancing: "CoreBusy" raised, ordinary menus held
        {2, true, false, false},  // another non-zero value is ignored
        {0, false, false, true},  // back to idle: lowered at once (restore)
        {3, false, true, true},   // rebuilding: "Search" raised, no DisNonSys on its menu
        {0, false, false, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        core.Write(steps[i].word);
        System().SetCurrentScene(static_cast<cFR_Menu*>(Menus().GetActiveMenu())->Scene());
        Menus().Render(nullptr);
        EXPECT_EQ(busy->IsActive(), steps[i].busyUp);
        EXPECT_EQ(search->IsActive(), steps[i].searchUp);
        EXPECT_EQ(Menus().NonSystemMenusEnabled(), steps[i].ordinaryMenusRun);
    }
}

TEST_F(FlowTest, AnElementOfARaisedExceptionMenuLowersIt) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowException, 30, "string title = \"GamePause\"", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    std::atomic<std::int32_t> paused{0};
    std::int32_t shadow = 0;
    ASSERT_EQ(Menus().BindExceptionVariables("GamePause", &paused, &shadow, 1, 1, 0), 1);
    cFR_Menu* pause = Menus().FindExceptionMenu(12, kFlowMenu);
    ASSERT_NE(pause, nullptr);
    paused.store(1);
    cUI_Scene* mainScene = static_cast<cFR_Menu*>(Menus().GetActiveMenu())->Scene();
    System().SetCurrentScene(mainScene);
    Menus().Render(nullptr);
    ASSERT_TRUE(pause->IsActive());
    System().SetCurrentScene(mainScene);
    cUI_Element* button = pause->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(button, nullptr);
    // Not its scene: nothing is lowered.
    EXPECT_EQ(button->LeaveExceptionMenu(), 1);
    EXPECT_TRUE(pause->IsActive());
    // From its own scene, an exit without an output leaves the exception.
    System().SetCurrentScene(pause->Scene());
    pause->Scene()->mode = cUI_Scene::kModeLive;
    EXPECT_EQ(button->NavigateExit(5), 1);
    EXPECT_FALSE(pause->IsActive());
    EXPECT_EQ(paused.load(), 0);
}

TEST_F(FlowTest, BackFromADialogReturnsToTheMenuBelowWithReEntry) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}},
                  {kFlowMenu, 11, kOther, {}, "int dialog = 1"}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    System().SetCurrentScene(main->Scene());
    cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->NavigateExit(2), 1);
    EXPECT_TRUE(main->IsActive());  // a dialog opens over a menu that stays active
    Menus().Update();
    auto* dialog = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    ASSERT_EQ(dialog->Id(), 11);
    EXPECT_EQ(Menus().GetPreviousActiveMenu(), main);
    System().SetCurrentScene(dialog->Scene());
    cUI_Element* close = dialog->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(close, nullptr);
    main->Scene()->Messages().Clear();
    close->GetNavStore().SetNavBack(true);
    EXPECT_EQ(close->Navigate(), 1);
    EXPECT_TRUE(dialog->GetExit());
    EXPECT_FALSE(dialog->GetRet());
    EXPECT_TRUE(main->IsActive());
    EXPECT_TRUE(main->Scene()->FocusList().NeedsRebuild());
    ASSERT_GE(main->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(main->Scene()->Messages().Messages().Last()->item->code, 538);
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
}

ObjectRef TheUser() {
    return ObjectRef(1, ObjectType::kUserManager);
}

// Action 18 opens the hub tree menu on release, only while a game runs with
// a user and "HubSystem" is enabled, and closes it on the next release,
// giving the focus back.
TEST_F(FlowTest, TheHubKeyOpensAndClosesTheHubTreeMenuOnRelease) {
    test::SmallWorld small;
    small.WriteTo(dir_);
    platform::InvalidatePathCache();
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowException, 30, "string title = \"HubSystem\"", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    auto* main = static_cast<cFR_Menu*>(Menus().GetActiveMenu());
    System().SetCurrentScene(main->Scene());
    cUI_Element* button = main->Scene()->FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(button, nullptr);
    Input().focused = button;
    SetCurrentUserRefSource(TheUser);
    GameWorld world;
    // No game yet: nothing opens.
    EXPECT_EQ(DispatchInput(kActionHub, 1, 0, 0, 1.0f), 1);
    EXPECT_EQ(DispatchInput(kActionHub, 0, 0, 0, 1.0f), 1);
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 6, 25), 7, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_NE(world.GameStarted(), 0);
    Input().focused = button;
    DispatchInput(kActionHub, 1, 0, 0, 1.0f);  // pressed: nothing
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    DispatchInput(kActionHub, 0, 0, 0, 1.0f);
    // The hub is a tree menu of kind 1 with the hub's seven rows.
    auto* hub = dynamic_cast<cUI_TreeMenu*>(Input().hubTreeMenu);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->TreeKind(), 1);
    EXPECT_EQ(hub->ItemCount(), 7);
    EXPECT_EQ(Input().focused, hub);
    EXPECT_EQ(Input().focusBeforeHub, button);
    EXPECT_TRUE(hub->HasFocus());
    EXPECT_EQ(hub->GetPosition(), (Float3{0, 50, -1}));
    DispatchInput(kActionHub, 1, 0, 0, 1.0f);
    DispatchInput(kActionHub, 0, 0, 0, 1.0f);
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    EXPECT_EQ(Input().focused, button);
    // "HubSystem" switched off: the key does nothing.
    Menus().SetExceptionEnabled("HubSystem", 0);
    DispatchInput(kActionHub, 1, 0, 0, 1.0f);
    DispatchInput(kActionHub, 0, 0, 0, 1.0f);
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    SetCurrentUserRefSource(nullptr);
}

// One screen-jump row to flow node `node` carrying `object`.
ObjectRef g_jump_object;
std::int32_t g_jump_node = 0;
std::int32_t JumpRow(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 1);
    cUI_TreeItem& row = *menu.Item(0);
    row.type = cUI_TreeItem::kScreenJump;
    row.flowNodeId = g_jump_node;
    row.flowNodeKind = kFlowMenu;
    row.object = g_jump_object;
    return 1;
}

// A screen-jump row enters its node with the row's object as context and
// closes the menu tree; jumps to node 611 go to 9996 for offers of types 31
// and 32; a node the chart does not have only sets the selected object.
TEST_F(FlowTest, TreeMenuScreenJumpsEnterTheirNodeWithTheRowsObject) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowMenu, 611, kOther, {}},
                  {kFlowMenu, 9996, kOther, {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    SetTreeKindInitialiser(3, JumpRow);
    struct Case {
        const char* name;
        std::int32_t node;
        ObjectRef object;
        std::int32_t entered;  // 0: nothing entered
    };
    const Case cases[] = {{"offer_31_goes_to_9996", 611, ObjectRef(4, 31), 9996},
                          {"offer_32_goes_to_9996", 611, ObjectRef(4, 32), 9996},
                          {"player_stays_on_611", 611, ObjectRef(4, 3), 611},
                          {"missing_node", 4242, ObjectRef(4, 3), 0}};
    for (const Case& c : cases) {
        g_jump_node = c.node;
        g_jump_object = c.object;
        const std::size_t before = OpenIds().size();
        std::unique_ptr<cUI_TreeMenu> root(CreateTreeMenu(3, nullptr, nullptr));
        ASSERT_NE(root, nullptr) << c.name;
        EXPECT_EQ(root->OnAccept(false, 0.0f), 1) << c.name;
        EXPECT_EQ(root->GetSelectedRef(), c.object) << c.name;
        if (c.entered == 0) {
            EXPECT_EQ(OpenIds().size(), before) << c.name;
            EXPECT_FALSE(root->CloseRequested()) << c.name;
            continue;
        }
        ASSERT_EQ(OpenIds().back(), c.entered) << c.name;
        EXPECT_EQ(Menus().OpenNodes().Last()->item->context, c.object) << c.name;
        EXPECT_TRUE(root->CloseRequested()) << c.name;
        // Every other open node was asked to leave.
        EXPECT_TRUE(Menus().OpenNodes().First()->item->GetExit()) << c.name;
    }
    frontend::InstallTreeKinds();
}

// One screen-jump row to If node `g_jump_node` carrying `g_jump_object`.
std::int32_t JumpToQuestionRow(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 1);
    cUI_TreeItem& row = *menu.Item(0);
    row.type = cUI_TreeItem::kScreenJump;
    row.flowNodeId = g_jump_node;
    row.flowNodeKind = kFlowIf;
    row.object = g_jump_object;
    return 1;
}

ScreenJumpWay OverOpenMenus(const cFR_Node&) {
    return ScreenJumpWay::kOverOpenMenus;
}

// A row of a pop-up menu that enters a question, the menu deleted before
// the question runs (the hub closed by a second input of the same frame):
// the question's node keeps no pointer to the menu, and moves on with what
// the row gave when it entered it: the row's object, and for a dialog the
// screen the menu stood over made active again.
TEST_F(FlowTest, AQuestionWhoseMenuIsDeletedBeforeItRunsMovesOnWithWhatTheRowGave) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 11)}},
                  {kFlowIf, 21, "int q_index = 5", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 11, kOther, {}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}, "int dialog = 1"}});
    SetTreeKindInitialiser(3, JumpToQuestionRow);
    SetScreenJumpGate(OverOpenMenus);
    struct Case {
        const char* name;
        std::int32_t question;
        std::uint16_t entered;
        bool screenActive;  // the screen below, once the question has moved on
    };
    const Case cases[] = {{"screen", 20, 11, false}, {"dialog", 21, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Flow().Start("varnok.prj"), 1);
        Flow().Questions().Init(48);
        Flow().Questions().Set(5, Answer);
        Menus().Update();
        cFR_Node* screen = Menus().GetActiveMenu();
        ASSERT_NE(screen, nullptr);
        g_jump_node = c.question;
        g_jump_object = ObjectRef(4, ObjectType::kPlayer);
        auto* menu = CreateTreeMenu(3, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        menu->scene = static_cast<cFR_Menu*>(screen)->Scene();
        ASSERT_EQ(menu->OnAccept(false, 0.0f), 1);
        cFR_Node* question = Menus().OpenNodes().Last()->item;
        ASSERT_EQ(question->Id(), c.question);
        EXPECT_EQ(question->caller, menu);
        EXPECT_FALSE(screen->IsActive());
        delete menu;
        EXPECT_EQ(question->caller, nullptr);
        Menus().Update();
        ASSERT_EQ(OpenIds().back(), c.entered);
        EXPECT_EQ(Menus().OpenNodes().Last()->item->context, ObjectRef(4, ObjectType::kPlayer));
        EXPECT_EQ(screen->IsActive(), c.screenActive);
    }
    SetScreenJumpGate(nullptr);
    frontend::InstallTreeKinds();
}

std::int32_t OneRow(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 1);
    return 1;
}

// A raised exception menu that runs deletes the open hub tree menu and
// closes the open context menu.
TEST_F(FlowTest, ARunningExceptionMenuClosesTheHubAndTheContextMenu) {
    WriteProject({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
                  {kFlowMenu, 10, kMain, {}},
                  {kFlowException, 30, "string title = \"CoreBusy\"", {FlowOutput(0, kFlowMenu, 12)}},
                  {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}}});
    ASSERT_EQ(Flow().Start("varnok.prj"), 1);
    Menus().Update();
    GameWorld world;
    std::int32_t shadow = 0;
    ASSERT_EQ(Menus().BindExceptionVariables("CoreBusy", &world.BusyWordRef(), &shadow, 1, 1, 1), 1);
    SetTreeKindInitialiser(11, OneRow);
    Input().hubTreeMenu = CreateTreeMenu(1, nullptr, nullptr);
    ASSERT_NE(Input().hubTreeMenu, nullptr);
    Input().focused = Input().hubTreeMenu;
    ASSERT_NE(OpenObjectMenu(ObjectRef(2, ObjectType::kPlayer), nullptr), nullptr);
    // Idle: the exception is not raised and nothing closes.
    System().SetCurrentScene(static_cast<cFR_Menu*>(Menus().GetActiveMenu())->Scene());
    Menus().Render(nullptr);
    EXPECT_NE(Input().hubTreeMenu, nullptr);
    EXPECT_NE(Input().contextMenu, nullptr);
    world.BusyWordRef().store(1);
    Menus().Render(nullptr);
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    EXPECT_EQ(Input().focused, nullptr);
    EXPECT_EQ(Input().contextMenu, nullptr);
    world.BusyWordRef().store(0);
    frontend::InstallTreeKinds();
}

}  // namespace
}  // namespace varnok::ui
