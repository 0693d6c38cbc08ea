/*
 * Finds the element under a point given in screen pixels. Element positions and sizes are kept in
 * virtual-screen units, so each test converts both to pixels before comparing. An open pop-up
 * takes the whole search; otherwise the scene's focus list is walked in order and the first
 * element hit is returned. Buttons, sheets, text and tree nodes differ in where their rectangle
 * lies relative to their position, so each has its own test or shift.
 */
#include "ui/runtime/pointer_hit.h"

#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/scroll_bar.h"
#include "ui/elements/text.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {

namespace {

// A virtual-screen size in screen pixels.
void SizeToScreen(float* width, float* height) {
    VirtualToScreenXY(width, height);
}

// All four edges count as inside, so on an edge shared by two rectangles the one tested first
// wins.
bool Inside(float x, float y, float left, float top, float width, float height) {
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

// The rectangle of that size centred on (cx, cy).
bool InsideCentred(float x, float y, float cx, float cy, float width, float height) {
    return Inside(x, y, cx - width / 2.0f, cy - height / 2.0f, width, height);
}

Float3 ScreenPosition(const cUI_Element& element) {
    Float3 at = element.GetWorldPosition(false);
    VirtualToScreenPoint(&at);
    return at;
}

// The shift is in half widths and applied after the conversion to pixels. At x 100 with a width of
// 40, shift 1 covers 100 to 140, 0 covers 80 to 120 and -1 covers 60 to 100.
bool HitsCentred(const cUI_Element& element, float x, float y, float shift) {
    const Float3 at = ScreenPosition(element);
    float width = element.GetScaledWidth();
    float height = element.GetScaledHeight();
    SizeToScreen(&width, &height);
    return InsideCentred(x, y, at.x + shift * width / 2.0f, at.y, width, height);
}

// A pop-up tree menu's node: its position is the top-left corner, or the
// top centre (and the size doubled) for the hub's large menu.
bool HitsTreeNode(const cUI_TreeMenu& node, float x, float y) {
    const bool large = (node.MenuFlags() & cUI_TreeMenu::kLargeStyle) != 0;
    float width = node.GetScaledWidth() * (large ? 2.0f : 1.0f);
    float height = node.GetScaledHeight() * (large ? 2.0f : 1.0f);
    SizeToScreen(&width, &height);
    const Float3 at = ScreenPosition(node);
    const float left = large ? at.x - width / 2.0f : at.x;
    return Inside(x, y, left, at.y, width, height);
}

// How far (in half widths) a button's rectangle lies right of its position.
float ButtonShift(const cUI_Element& element) {
    // The cast relies on the caller having checked for kKindButton.
    switch (static_cast<const UIP_BUTTON&>(element).FixLR()) {
        case 1:
            return -1.0f;
        case 2:
            return 0.0f;
        default:
            return 1.0f;
    }
}

// Only the width of the text itself can be hit, not the whole box, while the height is the box's.
// With the box centred at 200, 100 wide, and text 60 wide, justification 2 covers 190 to 250, 1
// covers 170 to 230, and other values 150 to 210.
bool HitsText(cUI_Element& element, float x, float y) {
    auto& text = static_cast<cUI_Text&>(element);
    const Float3 at = ScreenPosition(element);
    float width = element.GetScaledWidth();
    float height = element.GetScaledHeight();
    SizeToScreen(&width, &height);
    float textWidth = text.GetTextWidth();
    float unused = 0.0f;
    SizeToScreen(&textWidth, &unused);
    float left = at.x - width / 2.0f;
    if (text.Justification() == 2) left = at.x + width / 2.0f - textWidth;
    if (text.Justification() == 1) left = at.x - textWidth / 2.0f;
    return Inside(x, y, left, at.y - height / 2.0f, textWidth, height);
}

}  // namespace

cUI_Element* FindElementAt(cUI_Scene& scene, float x, float y) {
    InputState& input = Input();
    if (cUI_Element* popup = input.hubTreeMenu ? input.hubTreeMenu : input.contextMenu) {
        // While a pop-up is open only its nodes can be hit, innermost first.
        cUI_TreeMenu* node = FindInnermostSubmenu(static_cast<cUI_TreeMenu*>(popup));
        while (node) {
            if (HitsTreeNode(*node, x, y)) return node;
            cUI_Element* parent = node->GetParent();
            // The climb ends at the first parent that is not a tree menu.
            node = parent && parent->Kind() == kKindTreeMenu ? static_cast<cUI_TreeMenu*>(parent) : nullptr;
        }
        // A miss does not fall through to the scene below the pop-up.
        return nullptr;
    }
    cUI_FocusList& list = scene.FocusList();
    for (std::int32_t i = 0; i < list.Count() && i < cUI_FocusList::kCapacity; ++i) {
        cUI_Element* element = list.At(i);
        if (!element || !element->FlagA(flag_a::kClickable) || !element->FlagA(flag_a::kShown)) continue;
        switch (element->Kind()) {
            case kKindButton:
                if (HitsCentred(*element, x, y, ButtonShift(*element))) return element;
                break;
            case kKindSpreadSheet: {
                // A sheet without its scroll bar shows none, and none is hit.
                auto* sheet = static_cast<UIP_LISTVIEW*>(element);
                // The bar is tested before its sheet, so where the two overlap the bar is
                // returned.
                UIP_SCROLLBAR& bar = sheet->ScrollBar();
                if ((sheet->SheetFlags() & UIP_LISTVIEW::kScrollBar) != 0 && HitsCentred(bar, x, y, 0.0f))
                    return &bar;
                if (HitsCentred(*element, x, y, 0.0f)) return element;
                break;
            }
            case kKindText:
                // Text with no selected object but a non-zero navigation context is passed over;
                // the break leaves only the switch, so the search goes on with the next element.
                if (element->GetSelectedRef().IsNull() && element->GetNavStore().GetContext() != 0) break;
                if (HitsText(*element, x, y)) return element;
                break;
            default:
                if (HitsCentred(*element, x, y, 0.0f)) return element;
                break;
        }
    }
    return nullptr;
}

}  // namespace varnok::ui
