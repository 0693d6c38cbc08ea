/*
 * Checks a field request from its reset state up to the point where a caller has filled it. The
 * first tests work on a bare request: its starting values, its bounded text and its lookup of a
 * reference by type. The last one runs FillFieldRequest for five callers against one shared state
 * and compares source, input reference, row, mode and step with a table.
 */
#include "ui/runtime/field_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/elements/sheet_source.h"
#include "ui/runtime/field_request_cases.h"

namespace varnok::ui {
namespace {

// A source without rows: its fixed answers only satisfy the interface, and the one thing it
// records is how often it was reset.
class Holder : public cUI_SheetSource {
public:
    void ResetSource() override { ++resets; }
    bool HasRowSource() const override { return false; }
    std::int32_t RowCount() const override { return 0; }
    ObjectRef GetRowRef(std::int32_t) const override { return {}; }
    ObjectRef GetMarkedRowRef(std::int32_t) const override { return {}; }
    std::int32_t StartRow() const override { return 0; }
    int resets = 0;
};

TEST(FieldRequest, AFreshRequestHoldsEveryResetValue) {
    cUI_FieldRequest r;
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(r.source, nullptr);
    EXPECT_STREQ(r.Text(), " ");
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.resultRef, ObjectRef{});
    EXPECT_EQ(r.inputRef, ObjectRef{});
    EXPECT_EQ(r.iconName[0], '\0');
    EXPECT_EQ(r.iconPage, 0);
    EXPECT_EQ(r.iconUV, (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.row, 0);
    EXPECT_EQ(r.step, 0);
    EXPECT_EQ(r.colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(r.IsCountQuery());
    // The value is still 0 here, so setting the result reference alone ends the count query.
    r.resultRef = ObjectRef(1, 65);
    EXPECT_FALSE(r.IsCountQuery());
}

TEST(FieldRequest, TextsNeverPassTheBuffer) {
    cUI_FieldRequest r;
    const std::string longText(5000, 'x');
    r.SetText(longText.c_str());
    EXPECT_EQ(std::strlen(r.Text()), 1023u);
    // The expansion would be 5002 characters; the cut at 1023 falls inside the x's, so "-7" is
    // lost.
    r.Format("%s-%d", longText.c_str(), 7);
    EXPECT_EQ(std::strlen(r.Text()), 1023u);
    r.Format("%d KB", 12);
    EXPECT_STREQ(r.Text(), "12 KB");
    // Null is accepted and leaves an empty text, not the single space of a fresh request.
    r.SetText(nullptr);
    EXPECT_STREQ(r.Text(), "");
}

TEST(FieldRequest, TheInputReferenceAnswersItsOwnType) {
    cUI_FieldRequest r;
    r.inputRef = ObjectRef(4, 3);
    EXPECT_EQ(r.GetRefOfType(3), ObjectRef(4, 3));
    // Another type without an owner: nothing.
    EXPECT_EQ(r.GetRefOfType(15), ObjectRef{});
}

TEST(FieldRequestCases, EachCallerFillsTheRequestByItsCase) {
    Holder holder;
    FieldCallerState state;
    state.holder = &holder;
    state.contextRef = ObjectRef(7, 15);
    state.rowRef = ObjectRef(8, 3);
    // The three row candidates differ (4, 12, 5), so the row a case ends up with shows which field
    // it was taken from.
    state.navIndex = 4;
    state.absoluteRow = 12;
    state.selectedItem = 5;
    state.mark = true;
    state.queuedStep = 2;
    struct Case {
        FieldCaller caller;
        bool source;
        ObjectRef input;
        std::int32_t row, mode, step;
        int resets;
        bool budget;
    };
    const std::vector<Case> cases = {
        {FieldCaller::kElementCount, false, ObjectRef(7, 15), 0, 0, 0, 0, true},
        {FieldCaller::kElementList, true, ObjectRef(7, 15), 0, 0, 0, 1, false},
        {FieldCaller::kElementOther, true, ObjectRef(7, 15), 4, 1, 0, 0, true},
        {FieldCaller::kSheetCell, true, ObjectRef(8, 3), 12, 1, 0, 0, false},
        {FieldCaller::kSelectionBox, true, ObjectRef(7, 15), 5, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.caller));
        // The holder is shared by all cases; without this the list caller's one reset would be
        // counted again in the later ones.
        holder.resets = 0;
        cUI_FieldRequest r;
        FillFieldRequest(r, c.caller, state);
        EXPECT_EQ(r.source != nullptr, c.source);
        EXPECT_EQ(r.inputRef, c.input);
        EXPECT_EQ(r.row, c.row);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(holder.resets, c.resets);
        EXPECT_EQ(RequestCase(c.caller).takesBudget, c.budget);
        EXPECT_EQ(RequestCase(c.caller).caller, c.caller);
    }
    // Without a mark the element's and the cell's mode is 0; the box's stays 1.
    state.mark = false;
    // The count and list callers are left out, as their mode is 0 even with the mark set.
    for (FieldCaller caller :
         {FieldCaller::kElementOther, FieldCaller::kSheetCell, FieldCaller::kSelectionBox}) {
        cUI_FieldRequest r;
        FillFieldRequest(r, caller, state);
        EXPECT_EQ(r.mode, caller == FieldCaller::kSelectionBox ? 1 : 0);
    }
}

}  // namespace
}  // namespace varnok::ui
