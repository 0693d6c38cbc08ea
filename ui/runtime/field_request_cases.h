#pragma once
// How each caller of a data-field callback fills its request. Every caller
// builds a fresh record, fills it by its case below, calls the callback of
// its field id and reads what its case says; the table is the one place the
// element refresh, the spreadsheet cells and the selection box take their
// rules from.
//
//   caller               source            input        row            mode         step   budget
//   element, count       none              context ref  0              0            0      yes
//   element, list        holder, emptied   context ref  0              0            0      no
//   element, other       holder or none    context ref  nav index      commit mark  0      yes
//   spreadsheet cell     sheet's holder    row's ref    absolute row   cell's mark  0      no
//   selection box        box's holder      context ref  selected item  1            queued no

#include <cstdint>

#include "base/object_ref.h"

namespace varnok::ui {

class cUI_Element;
class cUI_SheetSource;
struct cUI_FieldRequest;

enum class FieldCaller : std::int32_t {
    kElementCount,
    kElementList,
    kElementOther,
    kSheetCell,
    kSelectionBox,
};

struct FieldRequestCase {
    enum class Source : std::int32_t { kNone, kHolderEmptied, kHolderOrNone };
    enum class Input : std::int32_t { kContextRef, kRowRef };
    enum class Row : std::int32_t { kZero, kNavIndex, kAbsoluteRow, kSelectedItem };
    enum class Mode : std::int32_t { kZero, kMark, kOne };

    FieldCaller caller;
    Source source;
    Input input;
    Row row;
    Mode mode;
    bool queuedStep;
    // Takes a unit of the registry's frame budget before the call.
    bool takesBudget;
};

// What a caller knows when it asks.
struct FieldCallerState {
    cUI_Element* owner = nullptr;
    cUI_SheetSource* holder = nullptr;
    ObjectRef contextRef{};
    ObjectRef rowRef{};
    std::int32_t navIndex = 0;
    std::int32_t absoluteRow = 0;
    std::int32_t selectedItem = 0;
    // The element's commit mark or a text cell's activation mark.
    bool mark = false;
    std::int32_t queuedStep = 0;
};

// The case of a caller (the table above).
const FieldRequestCase& RequestCase(FieldCaller caller);

// Fills a fresh request by the caller's case: owner, source (a holder to be
// emptied is emptied), input reference, row, mode and step.
void FillFieldRequest(cUI_FieldRequest& request, FieldCaller caller, const FieldCallerState& state);

}  // namespace varnok::ui
