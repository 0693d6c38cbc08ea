/*
 * Checks the small records and helpers that the UI runtime leans on: the selection, the search for
 * the highest element id, the flow question table, the screen fader, the reference tests and the
 * colour copy. Each test builds its own objects and shares no fixture. The first one also depends
 * on global state, since it needs that no UI system is running when it begins and leaves none
 * behind.
 */
#include "ui/elements/scene_selection.h"

#include <gtest/gtest.h>

#include "tests/support/ui_session.h"
#include "ui/runtime/flow_system.h"

namespace varnok::ui {
namespace {

TEST(SceneSelection, TheUISystemExistsFromItsStartToItsStop) {
    ASSERT_FALSE(HasUISystem());
    test::UIStack ui;
    ui.Start();
    // A fatal failure inside Start would only return from Start, so it is checked here to end the
    // test before it uses a half-started system.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(HasUISystem());
    ui.Stop();
    EXPECT_FALSE(HasUISystem());
}

TEST(SceneSelection, ContainsOnlyTheSameIdAndKind) {
    cUI_SceneSelection selection;
    selection.Select(MakeIdWord(kKindText, 7));
    EXPECT_TRUE(SelectionContainsId(selection, MakeIdWord(kKindText, 7)));
    EXPECT_FALSE(SelectionContainsId(selection, MakeIdWord(kKindTexture, 7)));  // only the kind differs
    EXPECT_FALSE(SelectionContainsId(selection, MakeIdWord(kKindText, 8)));
    selection.value = 3;
    selection.ints[4] = 9;
    // Reset drops the selected id and zeroes the ints, but value and second return to their
    // defaults of 40 and 7, not to zero.
    selection.Reset();
    EXPECT_FALSE(SelectionContainsId(selection, MakeIdWord(kKindText, 7)));
    EXPECT_EQ(selection.value, 40.0f);
    EXPECT_EQ(selection.second, 7);
    EXPECT_EQ(selection.ints[4], 0);
}

TEST(SceneSelection, MaxElementIdLooksIntoChildrenAndNeverFallsBelowStart) {
    ElementList list;
    auto* parent = new cUI_Element();
    parent->SetIdWord(MakeIdWord(kKindMenu, 4));
    auto* child = new cUI_Element();
    child->SetIdWord(MakeIdWord(kKindText, 90));
    parent->GetChildren().Append(child);
    list.Append(parent);
    // The highest id is on the child, so a search of the top level alone would give 4. The answer
    // is the bare number 90, without the kind that the id word also holds.
    EXPECT_EQ(FindMaxElementId(list, 0), 90);
    EXPECT_EQ(FindMaxElementId(list, 200), 200);
    EXPECT_EQ(FindMaxElementId(ElementList{}, 5), 5);
}

TEST(QuestionTable, RegisterRefusesTheSizeATakenSlotAndNull) {
    cFR_QuestionTable table;
    // Size 4 makes 0 to 3 the valid indices, so 3 is the last slot and 4 the first one refused.
    table.Init(4);
    auto one = [](std::int32_t*, cFR_If*) -> std::int32_t { return 1; };
    auto two = [](std::int32_t*, cFR_If*) -> std::int32_t { return 2; };
    EXPECT_EQ(table.RegisterQuestion(3, one), 1);
    EXPECT_EQ(table.RegisterQuestion(3, two), 0);  // taken: the first stays
    // The cast turns the captureless lambda into the plain function pointer that the table stores,
    // so the two can be compared.
    EXPECT_EQ(table.Get(3), static_cast<FlowQuestion>(one));
    EXPECT_EQ(table.RegisterQuestion(4, two), 0);  // index equal to the size
    EXPECT_EQ(table.RegisterQuestion(-1, two), 0);
    EXPECT_EQ(table.RegisterQuestion(0, nullptr), 0);
    EXPECT_EQ(table.Get(0), nullptr);
}

TEST(ScreenFader, FadeInDuringAFadeRestartsFromBlack) {
    cUI_ScreenFader fader;
    EXPECT_EQ(fader.active, 0);
    fader.StartFadeIn();
    // Stands for a fade that is partly done; the second start must discard both values and begin
    // again at alpha 255 and frame 0.
    fader.alpha = 100;
    fader.frames = 30;
    fader.StartFadeIn();
    EXPECT_EQ(fader.active, 1);
    EXPECT_EQ(fader.alpha, 255);
    EXPECT_EQ(fader.direction, -1);
    EXPECT_EQ(fader.frames, 0);
    fader.Clear();
    EXPECT_EQ(fader.active, 0);
    EXPECT_EQ(fader.alpha, 0);
}

TEST(SmallRecords, ReferenceTestsAndColourSets) {
    struct Case {
        ObjectRef ref;
        bool valid, competition, offer;
    };
    // A reference is valid only if index and type are both nonzero, and the other two tests need
    // that as well: type 60 is an offer with index 5 but not with index 0. Type 34 lies next to
    // the offer type 33 and is not one itself.
    const Case cases[] = {
        {{0, 38}, false, false, false}, {{5, 0}, false, false, false},  {{5, 38}, true, true, false},
        {{5, 29}, true, false, true},   {{5, 33}, true, false, true},   {{5, 34}, true, false, false},
        {{5, 60}, true, false, true},   {{0, 60}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidRef(c.ref), c.valid) << int(c.ref.index) << "/" << int(c.ref.type);
        EXPECT_EQ(IsCompetitionRef(c.ref), c.competition) << int(c.ref.type);
        EXPECT_EQ(IsOfferRef(c.ref), c.offer) << int(c.ref.type);
    }
    // All sixteen components differ, so a mixed-up corner or channel would show in the last entry.
    const Colour4 from[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    Colour4 to[4]{};
    CopyColourSet(from, to);
    EXPECT_EQ(to[3], (Colour4{13, 14, 15, 16}));
}

}  // namespace
}  // namespace varnok::ui
