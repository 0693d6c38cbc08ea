/*
 * Builds small element trees by hand and checks what a scene derives from them: id and name
 * lookups, the refresh order, the render list, tree walks, callbacks and events. AddPoly links
 * each element into the tree but leaves the lookup tables alone, so a test calls BuildTables once
 * its tree is complete, and several run with and without tables to show that the answers agree.
 * The debug output hook, the callback table and the system's current scene outlive a single scene,
 * so tests that use them restore them or register only once.
 */
#include "ui/runtime/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/output_hooks.h"
#include "engine3d/core/matrix.h"
#include "tests/support/ui_session.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/poly.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

using SceneTest = test::UISession;

// Links the new poly in both directions, into the parent's child list and back to the parent, or
// into the scene's top level when there is no parent. The scene pointer is set by hand because no
// loader does it here.
cUI_Poly* AddPoly(cUI_Scene& scene, std::uint32_t id, cUI_Element* parent = nullptr,
                  const char* name = nullptr) {
    auto* p = new cUI_Poly();
    p->SetIdWord(MakeIdWord(kKindPoly, id));
    if (name) p->SetName(name);
    p->scene = &scene;
    if (parent) {
        parent->GetChildren().Append(p);
        SetParentLink(*p, parent);
    } else {
        scene.Elements().Append(p);
    }
    return p;
}

std::vector<std::uint32_t> Ids(const std::vector<cUI_Element*>& list) {
    std::vector<std::uint32_t> ids;
    for (cUI_Element* e : list) ids.push_back(IdWordId(e->IdWord()));
    return ids;
}

// Both lookup paths must agree. Two elements share the name Twin, and the one earlier in tree
// order, 30, wins either way; an empty or null name finds nothing.
TEST_F(SceneTest, LookupsWithAndWithoutTables) {
    for (bool tables : {false, true}) {
        cUI_Scene scene;
        cUI_Poly* a = AddPoly(scene, 30, nullptr, "Twin");
        cUI_Poly* b = AddPoly(scene, 10, a, "Deep");
        AddPoly(scene, 20, nullptr, "Twin");  // same hash, later in tree order
        if (tables) scene.BuildTables();
        EXPECT_EQ(scene.TablesBuilt(), tables);
        EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindPoly, 10)), b) << tables;
        EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindPoly, 30)), a) << tables;
        EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindPoly, 11)), nullptr) << tables;
        EXPECT_EQ(scene.FindElementByName("Twin"), a) << tables;
        EXPECT_EQ(scene.FindElementByName("Deep"), b) << tables;
        EXPECT_EQ(scene.FindElementByName(""), nullptr);
        EXPECT_EQ(scene.FindElementByName(nullptr), nullptr);
        // Tree order puts a parent before its children and those before the next sibling, so 10,
        // the child of 30, comes ahead of 20.
        EXPECT_EQ(Ids(scene.TreeOrder()), (std::vector<std::uint32_t>{30, 10, 20}));
    }
}

TEST_F(SceneTest, ElementAddedAfterTheTablesIsFoundOnlyByTheTreeWalk) {
    cUI_Scene scene;
    AddPoly(scene, 1);
    scene.BuildTables();
    cUI_Poly* late = AddPoly(scene, 2);
    // Once built, the tables alone answer, with no fallback to the tree, so code that adds
    // elements later must drop or rebuild them.
    EXPECT_EQ(scene.FindElementById(late->IdWord()), nullptr);
    scene.DropTables();
    EXPECT_EQ(scene.FindElementById(late->IdWord()), late);
}

TEST_F(SceneTest, DeletingAnElementDropsTheTables) {
    cUI_Scene scene;
    cUI_Poly* root = AddPoly(scene, 1);
    AddPoly(scene, 2, root);
    scene.BuildTables();
    EXPECT_EQ(root->DeleteChildById(MakeIdWord(kKindPoly, 2)), 1);
    // Tables kept past this point would still hold a pointer to the deleted element.
    EXPECT_FALSE(scene.TablesBuilt());
    EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindPoly, 2)), nullptr);
}

// Data parents come first (those without a data parent of their own before
// those with one), then every other element in tree order except field 69.
TEST_F(SceneTest, RefreshListOrder) {
    cUI_Scene scene;
    cUI_Poly* list = AddPoly(scene, 1);          // data parent of 3, has data parent 2
    cUI_Poly* menu = AddPoly(scene, 2);          // data parent of 1
    cUI_Poly* cell = AddPoly(scene, 3, menu);    // data parent 1
    cUI_Poly* hidden = AddPoly(scene, 4, menu);  // field 69: never refreshed
    cUI_Poly* label = AddPoly(scene, 5);
    label->SetCallbackName("test2");
    // Data parents are stored as id words and not as pointers, and they are independent of the
    // tree: 2 is the data parent of 1 although both are top level.
    list->GetNavStore().dataParent = menu->IdWord();
    cell->GetNavStore().dataParent = list->IdWord();
    hidden->GetNavStore().SetField(69);
    scene.BuildTables();
    scene.BuildRefreshList();
    ASSERT_TRUE(scene.RefreshListBuilt());
    // Elements 2 and 1 are both data parents; 2 has none of its own and goes first. Then 3 and 5
    // follow in tree order, and 4 is left out for its field 69.
    EXPECT_EQ(Ids(scene.RefreshList()), (std::vector<std::uint32_t>{2, 1, 3, 5}));
    EXPECT_EQ(scene.CallbackElement(), label);
    EXPECT_TRUE(menu->FlagB(flag_b::kInRefreshList));
    EXPECT_FALSE(hidden->FlagB(flag_b::kInRefreshList));

    // A field-69 element that is another element's data parent is refreshed.
    label->GetNavStore().dataParent = hidden->IdWord();
    scene.BuildRefreshList();
    // Element 4 is now a data parent without one of its own, so it joins the first group behind 2.
    // Element 5 gained a data parent but is not one itself, so it stays at the end.
    EXPECT_EQ(Ids(scene.RefreshList()), (std::vector<std::uint32_t>{2, 4, 1, 3, 5}));
}

// Five polys leave two entries: 3 has zero alpha at its corners, 4 is not shown, and 5 goes with
// its hidden parent. The farther element, at z 50, stands before the nearer one at z 5.
TEST_F(SceneTest, RenderListTakesShownElementsWithSomeAlphaByDepth) {
    cUI_Scene scene;
    cUI_Poly* back = AddPoly(scene, 1);
    cUI_Poly* front = AddPoly(scene, 2);
    cUI_Poly* clear = AddPoly(scene, 3);
    cUI_Poly* hiddenParent = AddPoly(scene, 4);
    AddPoly(scene, 5, hiddenParent);
    back->GetMatrix()->position.z = 50;
    front->GetMatrix()->position.z = 5;
    front->SetLayer(7);
    clear->SetAllVertexColours(Colour4{255, 255, 255, 0});
    hiddenParent->SetShown(false);
    for (bool tables : {false, true}) {
        if (tables) scene.BuildTables();
        RenderList& list = scene.BuildRenderList();
        ASSERT_EQ(list.count, 2u) << tables;
        EXPECT_EQ(list.entries[0].element, back);
        EXPECT_EQ(list.entries[1].element, front);
        EXPECT_EQ(list.entries[1].layer, 7);
        // The back poly was given no layer, so it counts in layer 5, the default.
        EXPECT_EQ(list.layerCounts[5], 1);
        EXPECT_EQ(list.layerCounts[7], 1);
        EXPECT_EQ(list.refused, 0u);
    }
}

std::vector<std::string> g_lines;
void Capture(const char* text) {
    g_lines.emplace_back(text);
}

// Beyond 1,500 drawable elements the list refuses further entries (instead of
// writing past its end) and says so once.
TEST_F(SceneTest, RenderListRefusesEntriesBeyondItsCapacityAndLogsOnce) {
    cUI_Scene scene;
    // 100 more than the capacity, so the list holds 1,500 and counts 100 refused.
    for (std::uint32_t id = 1; id <= 1600; ++id) AddPoly(scene, id);
    scene.BuildTables();
    g_lines.clear();
    OutputHook saved = DebugOutputHook;
    DebugOutputHook = Capture;
    RenderList& list = scene.BuildRenderList();
    EXPECT_EQ(list.count, 1500u);
    EXPECT_EQ(list.refused, 100u);
    EXPECT_EQ(list.layerCounts[5], 1500);
    // The second build meets the same 100 surplus elements; the total does not grow to 200 and no
    // second line is logged.
    scene.BuildRenderList();
    DebugOutputHook = saved;
    EXPECT_EQ(list.refused, 100u);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], kRenderListFullLine);
}

TEST_F(SceneTest, TreeWalks) {
    cUI_Scene scene;
    cUI_Poly* a = AddPoly(scene, 4);
    cUI_Poly* b = AddPoly(scene, 90, a);
    AddPoly(scene, 7, b);
    EXPECT_EQ(CountElements(scene.Elements()), 3);
    // The highest id sits in the middle of the chain, so neither the root nor the last element
    // alone would give it.
    EXPECT_EQ(MaxElementId(scene.Elements()), 90u);
    // Both flags are cleared first, so that one found set afterwards must come from the trigger
    // call, which here marks the data but not the rebuild.
    b->SetFlagA(flag_a::kDataDirty, false);
    b->SetFlagA(flag_a::kRebuildDirty, false);
    TriggerEventOnTree(scene.Elements(), kTriggerCreate, true, false);
    EXPECT_TRUE(b->FlagA(flag_a::kDataDirty));
    EXPECT_FALSE(b->FlagA(flag_a::kRebuildDirty));
    EXPECT_STREQ(GetResourceName(*a), "Not Defined");
    a->SetResourceName("x.png");
    EXPECT_STREQ(GetResourceName(*a), "x.png");
}

std::vector<std::pair<std::uint32_t, std::int32_t>> g_calls;
std::int32_t RecordCall(cUI_Element* e, std::int32_t reason) {
    g_calls.emplace_back(IdWordId(e->IdWord()), reason);
    return 1;
}

TEST_F(SceneTest, LeavingTheMenuCallsEveryNamedCallbackWithReasonTwo) {
    // The callback table is shared by the whole process; the static keeps a repeated run of this
    // test from registering the name again.
    static const bool registered = cUI_MenuCallbackTable::Instance().Register(RecordCall, "Leave Probe") >= 0;
    ASSERT_TRUE(registered);
    cUI_Scene scene;
    cUI_Poly* a = AddPoly(scene, 1);
    cUI_Poly* b = AddPoly(scene, 2, a);
    AddPoly(scene, 3, b)->SetCallbackName("Leave Probe");
    a->SetCallbackName("Leave Probe");
    AddPoly(scene, 4)->SetCallbackName("no such callback");
    g_calls.clear();
    NotifyLeaveTree(scene.Elements());
    // The calls come in tree order, 1 then 3. Element 2 has no callback name, and 4 names one that
    // is not registered, so both are passed over without a call.
    EXPECT_EQ(g_calls, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 2}, {3, 2}}));
}

TEST_F(SceneTest, FindEventOfAnElement) {
    cUI_Scene scene;
    cUI_Poly* a = AddPoly(scene, 1);
    auto* event = new cUI_Event();
    event->triggerCode = 301;
    a->EnsureEventSystem().AddEvent(event, a);
    scene.BuildTables();
    // The lookup goes by element id and then by trigger code, here 301. An element without that
    // trigger and an id that is not in the scene both give null.
    EXPECT_EQ(scene.FindEvent(a->IdWord(), kTriggerFocus), event);
    EXPECT_EQ(scene.FindEvent(a->IdWord(), kTriggerFocusLoss), nullptr);
    EXPECT_EQ(scene.FindEvent(MakeIdWord(kKindPoly, 2), kTriggerFocus), nullptr);
}

TEST_F(SceneTest, NextUniqueSerialLiesAboveTheCurrentScene) {
    cUI_Scene scene;
    AddPoly(scene, 4);
    AddPoly(scene, 77, scene.Elements().First()->item);
    System().SetCurrentScene(&scene);
    // The highest id, 77, belongs to a nested element, so the first serial is 78. The next is 79
    // although no element took 78, so the counter moves on by itself.
    EXPECT_EQ(System().Resources()->NextUniqueSerial(), 78u);
    EXPECT_EQ(System().Resources()->NextUniqueSerial(), 79u);
    // The scene is local to the test, so the system must let go of it before it is destroyed.
    System().SetCurrentScene(nullptr);
}

// Clear resets the header values and the screen width as well as the tree, so nothing of the old
// menu carries over into the next one.
TEST_F(SceneTest, ClearDeletesElementsAndRestoresDefaults) {
    cUI_Scene scene;
    AddPoly(scene, 1);
    scene.BuildTables();
    scene.valueTable2[0] = 3;
    scene.screenWidth = 1280;
    scene.Clear();
    EXPECT_TRUE(scene.Elements().IsEmpty());
    EXPECT_FALSE(scene.TablesBuilt());
    EXPECT_FLOAT_EQ(scene.valueTable2[0], 10.0f);
    EXPECT_FLOAT_EQ(scene.valueTable1[0], 0.001f);
    EXPECT_FLOAT_EQ(scene.screenWidth, 1.0f);
}

}  // namespace
}  // namespace varnok::ui

namespace varnok::ui {
namespace {

// An engine started without the world plug-in gives a scene no world (the
// world module's open flag decides, not a block at an offset a world engine
// earlier in the process registered), and its frames still run.
TEST_F(SceneTest, AnEngineWithoutTheWorldPlugInGivesNoSceneWorld) {
    cUI_Scene scene;
    EXPECT_EQ(scene.World(), nullptr);
    EXPECT_EQ(scene.Render(nullptr), 0);
    scene.UpdateFrame();
    // Checked after the render and the update, to show that neither of them created a world on the
    // way.
    EXPECT_EQ(scene.ExistingWorld(), nullptr);
}

}  // namespace
}  // namespace varnok::ui
