/*
 * Keeps the rules of each caller in a table and applies one row of it to a request.
 * FillFieldRequest picks the row by caller, then RowOf and ModeOf choose the matching numbers from
 * the state passed in. State that the row does not name is ignored, so a caller needs to set only
 * what its case uses.
 */
#include "ui/runtime/field_request_cases.h"

#include "ui/elements/sheet_source.h"
#include "ui/runtime/field_request.h"

namespace varnok::ui {

namespace {

using Source = FieldRequestCase::Source;
using Input = FieldRequestCase::Input;
using Row = FieldRequestCase::Row;
using Mode = FieldRequestCase::Mode;

// In FieldCaller order.
constexpr FieldRequestCase kCases[] = {
    {FieldCaller::kElementCount, Source::kNone, Input::kContextRef, Row::kZero, Mode::kZero, false, true},
    {FieldCaller::kElementList, Source::kHolderEmptied, Input::kContextRef, Row::kZero, Mode::kZero, false,
     false},
    {FieldCaller::kElementOther, Source::kHolderOrNone, Input::kContextRef, Row::kNavIndex, Mode::kMark,
     false, true},
    {FieldCaller::kSheetCell, Source::kHolderOrNone, Input::kRowRef, Row::kAbsoluteRow, Mode::kMark, false,
     false},
    {FieldCaller::kSelectionBox, Source::kHolderOrNone, Input::kContextRef, Row::kSelectedItem, Mode::kOne,
     true, false},
};

std::int32_t RowOf(Row row, const FieldCallerState& state) {
    switch (row) {
        case Row::kNavIndex:
            return state.navIndex;
        case Row::kAbsoluteRow:
            return state.absoluteRow;
        case Row::kSelectedItem:
            return state.selectedItem;
        case Row::kZero:
            break;
    }
    return 0;
}

std::int32_t ModeOf(Mode mode, const FieldCallerState& state) {
    switch (mode) {
        case Mode::kMark:
            return state.mark ? 1 : 0;
        case Mode::kOne:
            return 1;
        case Mode::kZero:
            break;
    }
    return 0;
}

}  // namespace

const FieldRequestCase& RequestCase(FieldCaller caller) {
    // The enum value is the index and is not checked, so the table and FieldCaller must change
    // together: kSheetCell is 3 and takes the fourth row.
    return kCases[static_cast<std::size_t>(caller)];
}

void FillFieldRequest(cUI_FieldRequest& request, FieldCaller caller, const FieldCallerState& state) {
    const FieldRequestCase& c = RequestCase(caller);
    request.owner = state.owner;
    request.source = c.source == Source::kNone ? nullptr : state.holder;
    // A null holder is accepted in the list case too: the source is then null and nothing is
    // emptied.
    if (c.source == Source::kHolderEmptied && state.holder) state.holder->ResetSource();
    request.inputRef = c.input == Input::kRowRef ? state.rowRef : state.contextRef;
    request.row = RowOf(c.row, state);
    request.mode = ModeOf(c.mode, state);
    // A queued step in the state of a caller other than the selection box is dropped here.
    request.step = c.queuedStep ? state.queuedStep : 0;
}

}  // namespace varnok::ui
