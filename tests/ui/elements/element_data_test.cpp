/*
 * Checks how elements bound to a data field get their content from registered callbacks, and which
 * rules decide when a callback is asked. The fixture registers one formatting callback, a test
 * binds panels to it, and each Frame() refreshes the dirty ones. The callbacks write what they
 * were asked into one shared record and take their answers from it, so a test sets the answer
 * before the frame and reads the record after it. The remaining tests cover resolving an element's
 * context, focus candidates, exits, the release queue and holding field calls while a world step
 * runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/raster.h"
#include "tests/support/ui_menu_session.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/release_queue.h"

namespace varnok::ui {
namespace {

using test::Panel;

// What the last callbacks were asked and how often each element asked.
struct Calls {
    // One entry per call, so its size is the total number of calls and repeats of an owner show
    // that it was asked again.
    std::vector<cUI_Element*> owners;
    ObjectRef lastInput{};
    std::int32_t lastRow = -1;
    std::int32_t lastMode = -1;
    cUI_SheetSource* lastSource = nullptr;
    // What the callback returns: 0 means no data, and an index field takes the number itself as
    // its value.
    std::int32_t answer = 1;
    // Null lets the callback format the input object's index; an empty string is passed on as an
    // empty text.
    const char* text = nullptr;
    std::int32_t rowOut = 0;
    std::int32_t Count(const cUI_Element* e) const {
        std::int32_t n = 0;
        for (const cUI_Element* o : owners) n += o == e ? 1 : 0;
        return n;
    }
};
Calls g_calls;

// Formats the input object the way a world field would: "Club <index>".
std::int32_t FormatObject(cUI_FieldRequest* request) {
    // The call is recorded before the answer is looked at, so a call answered with "no data"
    // counts as well.
    g_calls.owners.push_back(request->owner);
    g_calls.lastInput = request->inputRef;
    g_calls.lastRow = request->row;
    g_calls.lastMode = request->mode;
    g_calls.lastSource = request->source;
    if (g_calls.answer == 0) return 0;
    if (g_calls.text) {
        request->SetText(g_calls.text);
    } else {
        char line[32];
        std::snprintf(line, sizeof(line), "Club %u", request->inputRef.index);
        request->SetText(line);
    }
    // The offset of 40 keeps the value apart from the index: object 7 gives the text "Club 7" and
    // the value 47.
    request->value = 40 + request->inputRef.index;
    request->resultRef = request->inputRef;
    // The request's row is input and output. The incoming one was saved above, and this overwrites
    // it with the row the element is to take.
    request->row = g_calls.rowOut;
    return g_calls.answer;
}

// Rows a list callback fills: references with index 100 + row.
class Rows : public cUI_SheetSource {
public:
    // Only the rows and the created mark are reset; the marks and the start row keep their values.
    void ResetSource() override {
        rows.clear();
        created = false;
    }
    bool HasRowSource() const override { return created; }
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows.size()); }
    // A row outside the list gives an empty reference, so a mark that points past the end of a
    // shortened list is harmless too.
    ObjectRef GetRowRef(std::int32_t row) const override {
        return row >= 0 && row < RowCount() ? rows[static_cast<std::size_t>(row)] : ObjectRef{};
    }
    // Goes from the mark's number to a row and from the row to its reference. A mark of -1 is
    // unset and gives an empty reference.
    ObjectRef GetMarkedRowRef(std::int32_t mark) const override {
        return mark >= 0 && mark < 10 && marks[static_cast<std::size_t>(mark)] >= 0
                   ? GetRowRef(marks[static_cast<std::size_t>(mark)])
                   : ObjectRef{};
    }
    std::int32_t StartRow() const override { return start; }
    std::vector<ObjectRef> rows;
    std::array<std::int32_t, 10> marks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t start = 0;
    bool created = false;
};

class ListPanel : public Panel {
public:
    cUI_SheetSource* GetRowSource() override { return &source; }
    Rows source;
};

std::int32_t FillRows(cUI_FieldRequest* request) {
    g_calls.owners.push_back(request->owner);
    g_calls.lastInput = request->inputRef;
    // The cast holds only when the asking element's row source is a Rows, as it is for ListPanel.
    // Do not bind this callback to a plain Panel.
    auto* rows = static_cast<Rows*>(request->source);
    rows->created = true;
    // Appends four rows, 100 to 103, without clearing first. A second call without a reset between
    // would leave eight.
    for (std::uint16_t i = 0; i < 4; ++i)
        rows->rows.push_back(ObjectRef(static_cast<std::uint16_t>(100 + i), 15));
    rows->start = 2;
    return 1;
}

// The last resort of context resolution: used when neither the store, a data parent nor a flow
// node supplies an object.
ObjectRef g_user{9, ObjectType::kUserManager};
ObjectRef CurrentUser() {
    return g_user;
}

constexpr std::int32_t kContext = 4;
constexpr std::int32_t kField = 12;

class ElementDataTest : public test::UIMenuSession {
protected:
    void SetUp() override {
        UIMenuSession::SetUp();
        // The record is global and would otherwise carry calls and answers over from the test
        // before.
        g_calls = Calls{};
        ASSERT_EQ(System().DataRegistry().RegisterField(kContext, kField, FormatObject, 0), 1);
        SetCurrentUserRefSource(CurrentUser);
    }
    void TearDown() override {
        // The source is a plain function held outside the fixture, so it is taken out again before
        // the session is torn down.
        SetCurrentUserRefSource(nullptr);
        UIMenuSession::TearDown();
    }
    // Nothing here marks the panel dirty: a new element starts dirty, so the first Frame() after
    // binding asks its field.
    Panel* Bound(std::uint32_t id, std::int32_t context = kContext, std::int32_t field = kField) {
        Panel* p = AddPanel(id, 0, static_cast<float>(id));
        p->GetNavStore().SetContext(context);
        p->GetNavStore().SetField(field);
        return p;
    }
};

TEST_F(ElementDataTest, ABoundElementShowsTheFieldsTextAfterAFrame) {
    Panel* p = Bound(1);
    p->GetNavStore().storedContext = ObjectRef(7, 15);
    Frame();
    EXPECT_EQ(p->text, "Club 7");
    EXPECT_EQ(p->value, 47);
    EXPECT_EQ(p->GetSelectedRef().index, 7);
    EXPECT_FALSE(p->FlagA(flag_a::kDataDirty));
    // Fresh data clears the data mark but leaves the rebuild mark set, so the element still knows
    // that its look has to follow.
    EXPECT_TRUE(p->FlagA(flag_a::kRebuildDirty));
    EXPECT_EQ(g_calls.lastRow, 0);
    EXPECT_EQ(g_calls.lastMode, 0);
    // Clean elements are not asked again.
    Frame();
    EXPECT_EQ(g_calls.Count(p), 1);
}

TEST_F(ElementDataTest, ContextZeroAndField69AreNeverAsked) {
    struct Case {
        std::int32_t context, field;
    };
    for (const Case c : {Case{0, kField}, Case{kContext, 69}}) {
        // Removes the first case's panel, since the second case uses id 1 again.
        Scene().Clear();
        g_calls = Calls{};
        Panel* p = Bound(1, c.context, c.field);
        // Field 69 is not in the refresh list, so refresh it directly.
        EXPECT_EQ(p->RefreshDataField(), 1);
        EXPECT_TRUE(g_calls.owners.empty());
        // The refresh succeeds and clears the dirty mark without a call; a mark left set would
        // have the element tried again each frame.
        EXPECT_FALSE(p->FlagA(flag_a::kDataDirty));
    }
}

TEST_F(ElementDataTest, ThirtyDirtyElementsTakeTwoFrames) {
    std::vector<Panel*> panels;
    for (std::uint32_t i = 1; i <= 30; ++i) panels.push_back(Bound(i));
    Frame();
    EXPECT_EQ(g_calls.owners.size(), 25u);  // the per-frame budget
    // Elements over the budget keep their dirty mark, which is how they come to be served in the
    // next frame: 30 - 25 = 5.
    std::int32_t stillDirty = 0;
    for (Panel* p : panels) stillDirty += p->FlagA(flag_a::kDataDirty) ? 1 : 0;
    EXPECT_EQ(stillDirty, 5);
    Frame();
    EXPECT_EQ(g_calls.owners.size(), 30u);
    for (Panel* p : panels) EXPECT_EQ(g_calls.Count(p), 1);
    // A forced element does not count against the budget.
    for (Panel* p : panels) p->SetFlagA(flag_a::kDataDirty, true);
    panels[29]->SetDataReady(true);
    Frame();
    EXPECT_EQ(g_calls.Count(panels[29]), 2);
    // The 30 earlier calls, a full budget of 25 and the one forced element on top of it make 56.
    EXPECT_EQ(g_calls.owners.size(), 30u + 26u);
}

TEST_F(ElementDataTest, AnEmptyTextBecomesABlankAndNoDataKeepsWhatWasShown) {
    Panel* p = Bound(1);
    g_calls.text = "";
    Frame();
    EXPECT_EQ(p->text, " ");
    p->SetFlagA(flag_a::kDataDirty, true);
    g_calls.answer = 0;
    Frame();
    EXPECT_EQ(p->text, " ");
    EXPECT_TRUE(p->FlagA(flag_a::kDataDirty));  // asked again next frame
    Frame();
    // One call gave the empty text and two were answered with no data. Each of those two left the
    // element dirty, so the next frame would ask a fourth time.
    EXPECT_EQ(g_calls.Count(p), 3);
}

TEST_F(ElementDataTest, AcceptInADirtyActionGroupRefreshesTheOthersOfTheGroup) {
    Panel* a = Bound(1);
    Panel* b = Bound(2);
    Panel* c = Bound(3);
    a->GetNavStore().dirtyActionGroup = 2;
    b->GetNavStore().dirtyActionGroup = 2;
    c->GetNavStore().dirtyActionGroup = 3;
    Frame();
    // Accept marks group 2 and answers 0. The next frame asks b, which shares the group, but
    // neither a, which started it, nor c of group 3.
    EXPECT_EQ(a->OnAccept(true, 0), 0);
    Frame();
    EXPECT_EQ(g_calls.Count(a), 1);
    EXPECT_EQ(g_calls.Count(b), 2);
    EXPECT_EQ(g_calls.Count(c), 1);
    // The mark lasts one frame.
    Frame();
    EXPECT_EQ(g_calls.Count(b), 2);
}

TEST_F(ElementDataTest, AutoDirtyRefreshesEveryNthCheckButNotASpreadsheet) {
    Panel* p = Bound(1);
    p->GetNavStore().autoDirty = 2;
    Panel* sheet = Bound(2);
    // The kind inside the id word is what makes this panel count as a spreadsheet. Its autoDirty
    // of 1 would otherwise have it asked on every check.
    sheet->SetIdWord(MakeIdWord(kKindSpreadSheet, 2));
    sheet->GetNavStore().autoDirty = 1;
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(g_calls.Count(p), 3);      // the first frame, then frames 2 and 4
    EXPECT_EQ(g_calls.Count(sheet), 1);  // only its first refresh
}

TEST_F(ElementDataTest, ContextsResolveFromDataParentsRowsFlowNodesAndTheUser) {
    ListPanel* list = new ListPanel();
    list->SetIdWord(MakeIdWord(kKindPoly, 50));
    Scene().Elements().Append(list);
    Panel* p = Bound(1);
    cUI_NavStore& s = p->GetNavStore();
    Menu()->context = ObjectRef(3, 14);
    // One set of inputs for ResolveContext: rows says whether the parent list has its four rows,
    // and flowNode whether the scene is tied to the menu.
    struct Case {
        const char* what;
        std::uint32_t dataParent;
        std::int32_t parentSelection;
        std::int32_t index;
        ObjectRef stored;
        bool rows;
        bool flowNode;
        ObjectRef expected;
    };
    const ObjectRef none{};
    // The cases follow the order of resolution. Without a data parent the stored reference comes
    // first, then the menu's context, then the current user. With one, parentSelection -1 takes
    // the row at index, and 4 takes the row under mark 4, or the parent's own selection when there
    // are no rows.
    const Case cases[] = {
        {"stored type 65 passes even with index 0", 0, 0, 0, ObjectRef(0, 65), false, true, ObjectRef(0, 65)},
        {"stored reference", 0, 0, 0, ObjectRef(5, 3), false, true, ObjectRef(5, 3)},
        {"empty stored: the menu's context", 0, 0, 0, none, false, true, ObjectRef(3, 14)},
        {"empty stored, no flow node: the current user", 0, 0, 0, none, false, false, g_user},
        {"parent without rows: the menu's context", list->IdWord(), -1, 1, none, false, true,
         ObjectRef(3, 14)},
        {"parent row at the store's index", list->IdWord(), -1, 1, none, true, true, ObjectRef(101, 15)},
        {"parent's marked row", list->IdWord(), 4, 0, none, true, true, ObjectRef(103, 15)},
        {"parent's own selection without rows", list->IdWord(), 4, 0, none, false, true, ObjectRef(77, 2)},
    };
    for (const Case& c : cases) {
        s.dataParent = c.dataParent;
        s.parentSelection = c.parentSelection;
        s.index = c.index;
        s.storedContext = c.stored;
        list->source.rows.clear();
        if (c.rows) {
            for (std::uint16_t i = 0; i < 4; ++i)
                list->source.rows.push_back(ObjectRef(static_cast<std::uint16_t>(100 + i), 15));
            // Mark 4 points to row 3, hence the expected index 103. It stays set for the last
            // case, where the empty list makes it yield nothing.
            list->source.marks[4] = 3;
        }
        // Set in every case, so the parent case with -1 and no rows also shows that the parent's
        // selection is then passed over in favour of the menu.
        list->SetSelectedRef(ObjectRef(77, 2));
        Scene().flowNode = c.flowNode ? Menu() : nullptr;
        const ObjectRef got = s.ResolveContext();
        EXPECT_EQ(got.index, c.expected.index) << c.what;
        EXPECT_EQ(got.type, c.expected.type) << c.what;
    }
    // The last case may leave the scene without its flow node, so the tie to the menu is restored
    // before the session ends.
    Scene().flowNode = Menu();
}

TEST_F(ElementDataTest, AnIndexFieldTakesTheAnswerAsValueAndTheRowAsDataRow) {
    SetFieldInfo(kField, cUI_DataRegistry::kIndexField);
    Panel* p = Bound(1);
    // For an index field the return value is data, not just success: 9 becomes the element's
    // value, and the row written back, 4, its data row.
    g_calls.answer = 9;
    g_calls.rowOut = 4;
    Frame();
    EXPECT_EQ(p->dataValue, 9);
    EXPECT_EQ(p->DataRow(), 4);
    EXPECT_EQ(g_calls.lastSource, nullptr);
    EXPECT_TRUE(p->text.empty());                  // no text is taken
    EXPECT_FALSE(p->FlagA(flag_a::kDataPresent));  // cleared at the end of the frame
    EXPECT_FALSE(p->FlagA(flag_a::kDataDirty));
}

TEST_F(ElementDataTest, AListFieldFillsTheRowsAndSelectsTheStartRow) {
    SetFieldInfo(kField + 1, cUI_DataRegistry::kListField);
    ASSERT_EQ(System().DataRegistry().RegisterField(kContext, kField + 1, FillRows, 0), 1);
    auto* list = new ListPanel();
    list->SetIdWord(MakeIdWord(kKindPoly, 1));
    list->GetNavStore().SetContext(kContext);
    list->GetNavStore().SetField(kField + 1);
    Scene().Elements().Append(list);
    // A second element follows the list's highlighted row.
    Panel* follower = Bound(2);
    // With parentSelection at -1, index 3 picks row 3 of the list, which is reference 103, and not
    // the start row 2.
    follower->GetNavStore().dataParent = list->IdWord();
    follower->GetNavStore().index = 3;
    follower->GetNavStore().parentSelection = -1;
    Frame();
    // The value of a list field is its number of rows. The start row 2 becomes the data row, and
    // its reference, 100 + 2, the selection.
    EXPECT_EQ(list->dataValue, 4);
    EXPECT_EQ(list->DataRow(), 2);
    EXPECT_EQ(list->GetSelectedRef().index, 102);
    EXPECT_TRUE(list->text.empty());
    // The text is right after a single frame, so the list's rows were already there when the
    // follower's context was resolved.
    EXPECT_EQ(follower->text, "Club 103");
    EXPECT_EQ(g_calls.Count(list), 1);
}

TEST_F(ElementDataTest, TheFocusCandidateIsTheFirst999ElseTheHighestOrder) {
    auto* root = new Panel();
    root->SetIdWord(MakeIdWord(kKindMenu, 90));
    Scene().Elements().Append(root);
    Panel* three = AddPanel(1, 0, 0, 10, 10, root);
    three->SetFocusOrder(3);
    Panel* seven = AddPanel(2, 0, 0, 10, 10, root);
    seven->SetFocusOrder(7);
    // The search takes the best candidate so far as a reference and may change it, so it is set
    // back to null before each new search.
    cUI_Element* best = nullptr;
    EXPECT_EQ(cUI_Element::FindFocusCandidate(root->GetChildren(), best), seven);
    Panel* top = AddPanel(3, 0, 0, 10, 10, root);
    top->SetFocusOrder(999);
    // Order 999 wins even when the element cannot be focused, but not when it is hidden, as the
    // last search shows.
    top->SetFocusable(false);
    best = nullptr;
    EXPECT_EQ(cUI_Element::FindFocusCandidate(root->GetChildren(), best), top);
    top->SetShown(false);
    best = nullptr;
    EXPECT_EQ(cUI_Element::FindFocusCandidate(root->GetChildren(), best), seven);
}

TEST_F(ElementDataTest, NavigationWithoutAnExitChangesNothing) {
    Panel* p = Bound(1);
    EXPECT_EQ(p->GetNavStore().GetExit(), 0);
    EXPECT_EQ(p->NavigateExit(-1), 0);
    // An exit of 0 means none is set, so both calls answer 0 and the open menu stays the only
    // node.
    EXPECT_EQ(p->Navigate(), 0);
    EXPECT_EQ(System().Flow().Menus().OpenNodes().Count(), 1);
    EXPECT_FALSE(Menu()->GetExit());
    // An exit that names no output of the menu leaves a plain menu open.
    p->GetNavStore().SetExit(3);
    // The answer 1 says only that there was an exit to follow. It does not mean the menu was left,
    // so the menu's own exit is checked as well.
    EXPECT_EQ(p->NavigateExit(-1), 1);
    EXPECT_FALSE(Menu()->GetExit());
}

TEST_F(ElementDataTest, TheReleaseQueueKeepsNothingPending) {
    cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance();
    ASSERT_EQ(queue, &System().ReleaseQueue());
    // A null object is accepted and reported as done, so callers need not test for one first.
    EXPECT_EQ(queue->ReleaseClump(nullptr), 1);
    EXPECT_EQ(queue->ReleaseRaster(nullptr), 1);
    // An element without an engine object has nothing to give back.
    Panel* p = Bound(1);
    Frame();
    Scene().ReleaseResources();
    EXPECT_EQ(p->ReleaseResource(), 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(queue->Pending(i).count, 0);
    EXPECT_EQ(queue->Flush(), 1);
}

std::vector<void*> g_rasters_destroyed;
engine::EngineStandardFunction g_raster_destroy = nullptr;
// Sits in the engine's destroy slot, notes the raster and passes the call on to the function it
// replaced, so the raster is still destroyed.
std::int32_t RecordRasterDestroy(void* target, void* source, std::int32_t number) {
    g_rasters_destroyed.push_back(source);  // the raster comes as the source
    return g_raster_destroy(target, source, number);
}

// The null driver keeps no pixels: its rasters are records only.
std::int32_t AcceptRaster(void*, void*, std::int32_t) {
    return 1;
}

TEST_F(ElementDataTest, ARasterGoesBackToTheEngineThroughTheQueue) {
    engine::EngineInstance* instance = engine::GetEngineInstance();
    // A reference into the engine's own function table: assigning through it changes what the
    // engine calls from then on.
    auto& create = instance->standardFunctions.function[engine::kStandardRasterCreate];
    const engine::EngineStandardFunction savedCreate = create;
    create = AcceptRaster;
    auto& slot = instance->standardFunctions.function[engine::kStandardRasterDestroy];
    // The old function has to be saved before the slot is overwritten, because the recorder calls
    // it.
    g_raster_destroy = slot;
    slot = RecordRasterDestroy;
    g_rasters_destroyed.clear();
    engine::EngineRaster* raster = engine::RasterCreate(8, 8, 32, 0);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(System().ReleaseQueue().ReleaseRaster(raster), 1);
    // The recorder has done its work once the queue has given the raster back, and the engine gets
    // both of its functions back before the results are checked.
    slot = g_raster_destroy;
    create = savedCreate;
    ASSERT_EQ(g_rasters_destroyed.size(), 1u);
    EXPECT_EQ(g_rasters_destroyed[0], raster);
}

}  // namespace
}  // namespace varnok::ui

namespace varnok::ui {
namespace {

// An element whose commit can be set by hand. The refresh reads the mark to choose between commit
// and read, and clears it once the field was asked.
class CommitPanel : public test::Panel {
public:
    bool IsCommitPending() const override { return pending; }
    void ClearCommitPending() override { pending = false; }
    bool pending = false;
};

bool g_stepRunning = false;
// The step source is a plain function without arguments, so the test steers it through the global
// flag.
bool StepRunning() {
    return g_stepRunning;
}

// A commit changes world records: while a world step runs it is held, mark
// kept and the element still dirty; the first frame after the step commits.
TEST_F(ElementDataTest, ACommitWaitsWhileAWorldStepRuns) {
    auto* p = new CommitPanel();
    p->SetIdWord(MakeIdWord(kKindPoly, 1));
    p->GetNavStore().SetContext(kContext);
    p->GetNavStore().SetField(kField);
    Scene().Elements().Append(p);
    p->pending = true;
    g_stepRunning = true;
    SetWorldStepSource(StepRunning);
    Frame();
    // The held frame must leave three things as they were: no call made, the commit still pending
    // and the element still dirty. Losing either mark would lose the user's change.
    EXPECT_EQ(g_calls.Count(p), 0);
    EXPECT_TRUE(p->pending);
    EXPECT_TRUE(p->FlagA(flag_a::kDataDirty));
    g_stepRunning = false;
    Frame();
    SetWorldStepSource(nullptr);
    EXPECT_EQ(g_calls.Count(p), 1);
    // The call after the step is still a commit, mode 1, and does not fall back to a read.
    EXPECT_EQ(g_calls.lastMode, 1);
    EXPECT_FALSE(p->pending);
}

// A plain read waits too: the step's worker changes the records the field
// reads. The field stays dirty and is asked, as a read, on the first frame
// after the step.
TEST_F(ElementDataTest, AFieldIsNotAskedWhileAWorldStepRuns) {
    auto* p = new test::Panel();
    p->SetIdWord(MakeIdWord(kKindPoly, 1));
    p->GetNavStore().SetContext(kContext);
    p->GetNavStore().SetField(kField);
    Scene().Elements().Append(p);
    g_stepRunning = true;
    SetWorldStepSource(StepRunning);
    Frame();
    // A second held frame shows that waiting does not use up the dirty mark, however many frames
    // the step lasts.
    Frame();
    EXPECT_EQ(g_calls.Count(p), 0);
    EXPECT_TRUE(p->FlagA(flag_a::kDataDirty));
    g_stepRunning = false;
    Frame();
    SetWorldStepSource(nullptr);
    EXPECT_EQ(g_calls.Count(p), 1);
    EXPECT_EQ(g_calls.lastMode, 0);
    EXPECT_FALSE(p->FlagA(flag_a::kDataDirty));
}

}  // namespace
}  // namespace varnok::ui
