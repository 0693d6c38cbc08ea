#pragma once
// Where a scene's visible texts put their ink, from the scene's geometry and
// the fonts' metrics, and what in that is wrong for a reader: a text wider
// than its element's box, a box that leaves the 640 x 512 screen, two
// texts whose ink shares pixels, and a text over a drawn box (a panel, a
// number's box) that it does not stand wholly inside. Texts, buttons' titles, selection boxes,
// the spreadsheets' column titles, text cells and pictures, and the rows of an open
// tree menu are measured (a selection box's text stands between its two
// arrows; a button's box is anchored by its left-right fix; a cell's text
// stands 3% of the cell's width inside its edges and is not cut, so it must
// fit its column; a tree menu's row must lie inside the menu and the screen).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/list_view.h"
#include "ui/elements/poly.h"
#include "ui/elements/select_box.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/text.h"
#include "ui/elements/tree_menu.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/scene.h"

namespace varnok::test {

struct TextInk {
    // The element (null for a hand-made ink) and a name for messages: the
    // scene's name when the element keeps it, else its id word.
    const ui::cUI_Element* element = nullptr;
    std::string name;
    std::string text;
    // The element's box and the ink's rectangle on the virtual screen.
    float boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    // The text's width against the room its box gives it, and its height
    // against the box's where the text can be cut at the box's foot (0 for
    // a text whose first line is drawn whatever its box).
    float width = 0, room = 0;
    float tall = 0, headroom = 0;
    // The drawn frame of a selection box (its arrows and bar), which no
    // other text may stand on; its own text stands on it.
    bool frame = false;
    // The ink's place was read from the quads its element draws: it must
    // stand inside its box, not only fit its width.
    bool drawn = false;
    // A drawn rectangle (a panel, a number's box) rather than a text: a
    // text stands wholly inside it or clear of it, never across its edge
    // or over it from outside.
    bool box = false;
};

// A pair of element names whose texts are meant to share pixels.
using IntendedOverlap = std::pair<const char*, const char*>;
// The same pair as the scene's elements.
using IntendedPair = std::pair<const ui::cUI_Element*, const ui::cUI_Element*>;

// The scene's elements of the named pairs (a pair the scene lacks is left out).
inline std::vector<IntendedPair> ResolveIntended(ui::cUI_Scene& scene,
                                                 const std::vector<IntendedOverlap>& names) {
    std::vector<IntendedPair> pairs;
    for (const IntendedOverlap& n : names) {
        const ui::cUI_Element* a = scene.FindElementByName(n.first);
        const ui::cUI_Element* b = scene.FindElementByName(n.second);
        if (a && b) pairs.emplace_back(a, b);
    }
    return pairs;
}

inline constexpr float kButtonHeight = 24.0f;
// How far a text beside a drawn box on its line stands at least from the
// box's edge.
inline constexpr float kBoxClearance = 2.0f;

inline bool HasInk(const char* text) {
    if (!text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c != ' ') return true;
    }
    return false;
}

inline void PlaceInk(TextInk& ink, std::int32_t justification, float lineHeight) {
    const float w = std::min(ink.width, ink.boxRight - ink.boxLeft);
    ink.left = ink.boxLeft;
    if (justification == 1) ink.left = (ink.boxLeft + ink.boxRight - w) / 2.0f;
    if (justification == 2) ink.left = ink.boxRight - w;
    ink.right = ink.left + w;
    const float h =
        std::min(lineHeight > 0 ? lineHeight : ink.boxBottom - ink.boxTop, ink.boxBottom - ink.boxTop);
    const float middle = (ink.boxTop + ink.boxBottom) / 2.0f;
    ink.top = middle - h / 2.0f;
    ink.bottom = middle + h / 2.0f;
}

inline std::string ElementName(const ui::cUI_Element* element) {
    if (element->HasName()) return element->Name();
    char id[16];
    std::snprintf(id, sizeof(id), "#%08X", static_cast<unsigned>(element->IdWord()));
    return id;
}

// The ink of one text field of a sheet drawn with its top-left at sheet
// point (x, y): as the field draws it, 3% of the width inside the left edge,
// centred, or ending 3% inside the right edge; the room is the width less
// both insets. Nothing for a blank text or a field without its font.
inline bool SheetFieldInk(ui::UIP_LISTVIEW& sheet, const ui::UIP_TEXT_FIELD& field, float x, float y,
                          TextInk& ink) {
    if (!HasInk(field.Text().c_str())) return false;
    ui::cUI_Font* font = ui::UIFont(field.FontIndex());
    if (!font) return false;
    const float w = static_cast<float>(field.Width());
    const float h = static_cast<float>(field.Height());
    const float scale = sheet.GetWorldScale(false).x;
    const float inset = std::trunc(w * 0.03f);
    const ui::Float3 topLeft = sheet.ScreenPoint(x, y);
    const ui::Float3 bottomRight = sheet.ScreenPoint(x + w, y + h);
    ink.text = field.Text();
    ink.width = font->GetStringWidth(field.Text().c_str()) * scale;
    ink.room = (w - 2.0f * inset) * scale;
    ink.boxLeft = topLeft.x + inset * scale;
    ink.boxRight = bottomRight.x - inset * scale;
    ink.boxTop = topLeft.y;
    ink.boxBottom = bottomRight.y;
    PlaceInk(ink, field.Justify(), font->LineHeight() * scale);
    // A text wider than its cell is drawn whole: its ink runs past the box.
    if (ink.width > ink.room) {
        if (field.Justify() == 2)
            ink.left = ink.boxRight - ink.width;
        else if (field.Justify() == 1)
            ink.left = (ink.boxLeft + ink.boxRight - ink.width) / 2.0f;
        ink.right = ink.left + ink.width;
    }
    return true;
}

// The picture of one icon field of a sheet drawn with its top-left at sheet
// point (x, y): centred in its cell at the size it is drawn at, which must
// stand inside the cell (a picture taller than its row once spilled onto
// the row below). Nothing for a cell without a picture.
inline bool SheetIconInk(ui::UIP_LISTVIEW& sheet, const ui::UIP_FICON& icon, float x, float y, TextInk& ink) {
    if (!icon.IconTexture()) return false;
    const float w = static_cast<float>(icon.Width());
    const float h = static_cast<float>(icon.Height());
    const float scale = sheet.GetWorldScale(false).x;
    const ui::Float3 topLeft = sheet.ScreenPoint(x, y);
    const ui::Float3 bottomRight = sheet.ScreenPoint(x + w, y + h);
    const float drawnWidth = icon.IconWidth() * icon.DrawnScale() * scale;
    const float drawnHeight = icon.IconHeight() * icon.DrawnScale() * scale;
    ink.text = "(picture)";
    ink.boxLeft = topLeft.x;
    ink.boxTop = topLeft.y;
    ink.boxRight = bottomRight.x;
    ink.boxBottom = bottomRight.y;
    ink.width = drawnWidth;
    ink.room = ink.boxRight - ink.boxLeft;
    ink.tall = drawnHeight;
    ink.headroom = ink.boxBottom - ink.boxTop;
    const float cx = (ink.boxLeft + ink.boxRight) / 2.0f;
    const float cy = (ink.boxTop + ink.boxBottom) / 2.0f;
    ink.left = cx - drawnWidth / 2.0f;
    ink.right = cx + drawnWidth / 2.0f;
    ink.top = cy - drawnHeight / 2.0f;
    ink.bottom = cy + drawnHeight / 2.0f;
    return true;
}

// The column titles and the filled text cells of a shown sheet's current
// page, each named "sheet[column].title" or "sheet[column,row]".
inline void AddSheetInk(ui::UIP_LISTVIEW& sheet, const std::string& name, std::vector<TextInk>& inks) {
    const float originX = -sheet.GetWidth() / 2.0f;
    const float originY = -sheet.GetHeight() / 2.0f;
    const std::int32_t rows = sheet.Rows().RowCount();
    float x = originX;
    for (std::int32_t i = 0; i < sheet.ColumnCount(); ++i) {
        ui::UIP_COLUMN* column = sheet.GetColumn(i);
        if (!column) continue;
        const std::string prefix = name + "[" + std::to_string(i);
        TextInk title;
        title.element = &sheet;
        title.name = prefix + "].title";
        if (SheetFieldInk(sheet, column->Title(), x, originY, title)) inks.push_back(title);
        const ui::UIP_FIELD* tmpl = column->Template();
        const bool texts = dynamic_cast<const ui::UIP_TEXT_FIELD*>(tmpl) != nullptr;
        const bool pictures = dynamic_cast<const ui::UIP_FICON*>(tmpl) != nullptr;
        float y = originY + static_cast<float>(column->Title().Height());
        const float bottom = std::trunc(originY + sheet.GetScaledHeight());
        for (std::int32_t k = 0; (texts || pictures) && k < column->CellCount() && k < rows; ++k) {
            TextInk ink;
            ink.element = &sheet;
            ink.name = prefix + "," + std::to_string(k) + "]";
            if (const auto* cell = dynamic_cast<const ui::UIP_TEXT_FIELD*>(column->Cell(k))) {
                if (SheetFieldInk(sheet, *cell, x, y, ink)) inks.push_back(ink);
            } else if (const auto* icon = dynamic_cast<const ui::UIP_FICON*>(column->Cell(k))) {
                if (SheetIconInk(sheet, *icon, x, y, ink)) inks.push_back(ink);
            }
            y += static_cast<float>(tmpl->Height());
            if (y > bottom) break;
        }
        x += static_cast<float>(column->Advance());
    }
}

// The rows of an open tree menu (and, with `submenus`, of its open
// sub-menus), as the menu draws them: a row's box is the menu's text area,
// right of its left cap and left of the row's icon.
inline void AddTreeMenuInk(ui::cUI_TreeMenu& menu, std::vector<TextInk>& inks, bool submenus = true) {
    const ui::Float3 p = menu.GetWorldPosition(false);
    const float h = menu.RowHeight();
    const float w = static_cast<float>(std::max(menu.TextWidth() + menu.IconWidth(), 0));
    ui::cUI_Font* font = ui::UIFont(menu.IsLargeStyle() ? 2 : 1);
    // The rows start under the header (the large style's header overlaps
    // its first row's top by 5).
    const float header = menu.IsLargeStyle() ? 87.0f : static_cast<float>(ui::cUI_TreeMenu::kHeaderHeight);
    const std::int32_t shown = std::min(menu.VisibleRows(), menu.ItemCount() - menu.TopRow());
    for (std::int32_t r = 0; r < shown; ++r) {
        const ui::cUI_TreeItem* item = menu.Item(menu.TopRow() + r);
        if (!item || !HasInk(item->Text())) continue;
        TextInk ink;
        ink.element = &menu;
        ink.name = "tree" + std::to_string(menu.TreeKind()) + "[" + std::to_string(menu.TopRow() + r) + "]";
        ink.text = item->Text();
        // The menu draws its font down to the row's highlight when it
        // stands taller.
        const float scale = font ? menu.TextScale(font->LineHeight()) : 1.0f;
        ink.width = font ? font->GetStringWidth(item->Text()) * scale : 0.0f;
        // The rows' texts end where the icons start, at the right of the
        // text area between the menu's two caps.
        ink.boxLeft = p.x + static_cast<float>(ui::cUI_TreeMenu::kLeftCap);
        ink.boxRight = ink.boxLeft + w - static_cast<float>(item->iconWidth);
        ink.room = ink.boxRight - ink.boxLeft;
        ink.boxTop = p.y + header + static_cast<float>(r) * h;
        ink.boxBottom = ink.boxTop + h;
        PlaceInk(ink, 2, font ? font->LineHeight() * scale : 0.0f);
        inks.push_back(ink);
    }
    if (submenus && menu.OpenSubmenu()) AddTreeMenuInk(*menu.OpenSubmenu(), inks);
}

// A tree menu's panel (caps, rows, icons and arrows) past an edge of the
// 640 x 512 screen, one line; empty when it lies wholly on the screen. The
// hub's large panel is placed by the game and only its sides are checked.
inline std::vector<std::string> TreeMenuPanelFaults(const ui::cUI_TreeMenu& menu) {
    const ui::Float3 p = menu.GetWorldPosition(false);
    const float right = p.x + static_cast<float>(ui::cUI_TreeMenu::kLeftCap + ui::cUI_TreeMenu::kRightCap +
                                                 std::max(menu.TextWidth() + menu.IconWidth(), 0));
    const float bottom = p.y + menu.GetHeight();
    const bool sidesOut = p.x < -0.5f || right > 640.5f;
    const bool endsOut = !menu.IsLargeStyle() && (p.y < -0.5f || bottom > 512.5f);
    if (!sidesOut && !endsOut) return {};
    char line[160];
    std::snprintf(line, sizeof(line), "tree%d panel %.0f,%.0f-%.0f,%.0f passes the screen's edge",
                  static_cast<int>(menu.TreeKind()), p.x, p.y, right, bottom);
    return {line};
}

// A word-wrapped text's ink: its lines as the font lays them out in the
// element's rectangle, from the box's top. The lines past the box's foot
// are not drawn (the first always is): a text with such lines is cut, and
// its full height is then measured against the box's in place of its
// width, as is a word wider than the box.
inline void WrappedInk(const ui::cUI_Text& text, const ui::cUI_Font& font, TextInk& ink) {
    const float scale = text.GetWorldScale(false).x;
    const std::vector<ui::WrappedLine> all =
        ui::LayoutWrappedText(font.Metrics(), text.GetText(), text.GetWidth(), 1.0e6f);
    const std::size_t drawn =
        ui::LayoutWrappedText(font.Metrics(), text.GetText(), text.GetWidth(), text.GetHeight()).size();
    float widest = 0;
    for (const ui::WrappedLine& line : all) widest = std::max(widest, font.GetStringWidth(line.text.c_str()));
    const float lineHeight = font.LineHeight() * scale;
    const float boxHeight = ink.boxBottom - ink.boxTop;
    ink.width = widest * scale;
    ink.room = ink.boxRight - ink.boxLeft;
    if (all.size() > drawn) {
        ink.text += " (" + std::to_string(all.size()) + " lines, " + std::to_string(drawn) + " drawn)";
        ink.tall = static_cast<float>(all.size()) * lineHeight;
        ink.headroom = boxHeight;
    }
    const float w = std::min(widest * scale, ink.boxRight - ink.boxLeft);
    ink.left = ink.boxLeft;
    if (text.Justification() == 1) ink.left = (ink.boxLeft + ink.boxRight - w) / 2.0f;
    if (text.Justification() == 2) ink.left = ink.boxRight - w;
    ink.right = ink.left + w;
    ink.top = ink.boxTop;
    ink.bottom = ink.boxTop + std::min(static_cast<float>(drawn) * lineHeight, boxHeight);
}

// The ink of every shown text and selection box of the scene with a text
// that is more than blanks; with `children`, the texts hung on other
// elements as well.
inline void AddElementInk(ui::ElementList& list, bool children, std::vector<TextInk>& inks) {
    for (ui::ElementNode* node = list.First(); node; node = node->next) {
        ui::cUI_Element* element = node->item;
        // A hidden element hides what hangs on it (a tabbed screen's other
        // pages).
        if (!element || !element->IsShown() || element->IsConditionHidden()) continue;
        if (children && !dynamic_cast<ui::UIP_LISTVIEW*>(element))
            AddElementInk(element->GetChildren(), children, inks);
        TextInk ink;
        ink.element = element;
        ink.name = ElementName(element);
        if (auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(element)) {
            AddSheetInk(*sheet, ink.name, inks);
            continue;
        }
        const float x = element->GetWorldPosition(false).x;
        const float y = element->GetWorldPosition(false).y;
        const float w = element->GetScaledWidth();
        // A button leaves its element's height 0: its title row's height.
        const float h = element->GetScaledHeight() > 0.0f ? element->GetScaledHeight() : kButtonHeight;
        ink.boxLeft = x - w / 2.0f;
        ink.boxRight = x + w / 2.0f;
        ink.boxTop = y - h / 2.0f;
        ink.boxBottom = y + h / 2.0f;
        if (const auto* text = dynamic_cast<const ui::cUI_Text*>(element)) {
            // A text drawn clear (a typing line under the field it fills)
            // leaves no ink.
            if (!HasInk(text->GetText()) || text->GetWorldVertexColour(0).a == 0) continue;
            ink.text = text->GetText();
            ink.width = text->GetTextWidth() * element->GetWorldScale(false).x;
            ink.room = w;
            const ui::cUI_Font* font = text->Font();
            PlaceInk(ink, text->Justification(), font ? font->LineHeight() : 0.0f);
            if (text->DisplayStyle() == ui::cUI_Text::kStyleWrapped && font) WrappedInk(*text, *font, ink);
        } else if (const auto* box = dynamic_cast<const ui::UIP_SELECTBOX*>(element)) {
            if (!HasInk(box->Text())) continue;
            ink.text = box->Text();
            ink.width = box->ShownTextWidth();
            ink.room = w - 2.0f * ui::UIP_SELECTBOX::kLeftArrowWidth;
            TextInk frame = ink;
            frame.name += ".frame";
            frame.frame = true;
            frame.width = 0;
            frame.room = 0;
            frame.left = frame.boxLeft;
            frame.right = frame.boxRight;
            frame.top = frame.boxTop;
            frame.bottom = frame.boxBottom;
            inks.push_back(frame);
            PlaceInk(ink, 1, 0.0f);
            ink.boxLeft += ui::UIP_SELECTBOX::kLeftArrowWidth;
            ink.boxRight -= ui::UIP_SELECTBOX::kLeftArrowWidth;
            // The framed look's text as drawn: between the left arrow's end
            // and the right arrow's start, wherever its glyphs stand.
            float left = 0;
            float right = 0;
            if (box->Style() == 0 && box->DrawnTextSpan(left, right)) {
                const float scale = element->GetWorldScale(false).x;
                const float origin = x - std::trunc(w) / 2.0f;
                ink.boxLeft = origin + ui::UIP_SELECTBOX::kLeftArrowWidth * scale;
                ink.boxRight = origin + box->RightArrowX() * scale;
                ink.room = ink.boxRight - ink.boxLeft;
                ink.left = origin + left * scale;
                ink.right = origin + right * scale;
                ink.width = ink.right - ink.left;
                ink.drawn = true;
            }
        } else if (auto* button = dynamic_cast<ui::UIP_BUTTON*>(element)) {
            if (!HasInk(button->Title())) continue;
            ink.text = button->Title();
            ink.width = button->TitleWidth();
            ink.boxLeft = x - button->AnchorX();
            ink.boxRight = ink.boxLeft + w;
            ink.room = w;
            // The button's pieces are drawn around its title: its whole box
            // is ink.
            ink.left = ink.boxLeft;
            ink.right = ink.boxRight;
            ink.top = ink.boxTop;
            ink.bottom = ink.boxBottom;
        } else {
            continue;
        }
        inks.push_back(ink);
    }
}

inline std::vector<TextInk> VisibleTextInk(ui::cUI_Scene& scene, bool children = false) {
    std::vector<TextInk> inks;
    AddElementInk(scene.Elements(), children, inks);
    return inks;
}

// The drawn rectangles of the shown polys of the list and of what hangs on
// them, those with a vertex that is not clear (a clear poly, which only
// holds a page's callback or a place, leaves no mark).
inline void AddBoxInk(ui::ElementList& list, std::vector<TextInk>& inks) {
    for (ui::ElementNode* node = list.First(); node; node = node->next) {
        ui::cUI_Element* element = node->item;
        if (!element || !element->IsShown() || element->IsConditionHidden()) continue;
        if (!dynamic_cast<ui::UIP_LISTVIEW*>(element)) AddBoxInk(element->GetChildren(), inks);
        if (!dynamic_cast<const ui::cUI_Poly*>(element) || !element->HasVisibleVertex()) continue;
        TextInk ink;
        ink.element = element;
        ink.name = ElementName(element);
        ink.text = "(box)";
        ink.box = true;
        const ui::Float3 at = element->GetWorldPosition(false);
        const float w = element->GetScaledWidth() / 2.0f;
        const float h = element->GetScaledHeight() / 2.0f;
        ink.boxLeft = ink.left = at.x - w;
        ink.boxRight = ink.right = at.x + w;
        ink.boxTop = ink.top = at.y - h;
        ink.boxBottom = ink.bottom = at.y + h;
        inks.push_back(ink);
    }
}

// The scene's texts (and what hangs on other elements) with its drawn
// boxes: what LayoutFaults reads a whole screen from.
inline std::vector<TextInk> VisibleInk(ui::cUI_Scene& scene) {
    std::vector<TextInk> inks = VisibleTextInk(scene, true);
    AddBoxInk(scene.Elements(), inks);
    return inks;
}

// Where the text and the box meet lies wholly on a box the text hangs on
// (its pop-up's panel) which is drawn in front of that box: the panel hides
// the box there.
inline bool Hidden(const TextInk& text, const TextInk& box, const std::vector<TextInk>& inks) {
    if (!text.element || !box.element) return false;
    const float left = std::max(text.left, box.left), right = std::min(text.right, box.right);
    const float top = std::max(text.top, box.top), bottom = std::min(text.bottom, box.bottom);
    for (const TextInk& panel : inks) {
        if (!panel.box || panel.element == box.element) continue;
        bool ancestor = false;
        for (const ui::cUI_Element* up = text.element->GetParent(); up && !ancestor; up = up->GetParent())
            ancestor = up == panel.element;
        // A lower layer is drawn in front.
        if (ancestor && panel.element->GetDrawLayer() < box.element->GetDrawLayer() &&
            left >= panel.left - 0.5f && right <= panel.right + 0.5f && top >= panel.top - 0.5f &&
            bottom <= panel.bottom + 0.5f)
            return true;
    }
    return false;
}

// What a reader would trip over, one line each; empty when the screen reads
// cleanly.
inline std::vector<std::string> LayoutFaults(const std::vector<TextInk>& inks,
                                             const std::vector<IntendedPair>& intended = {}) {
    std::vector<std::string> faults;
    auto quoted = [](const TextInk& ink) { return ink.name + " \"" + ink.text + "\""; };
    for (const TextInk& ink : inks) {
        if (ink.box) continue;
        if (ink.width > ink.room + 0.5f) {
            faults.push_back(quoted(ink) + " is " + std::to_string(static_cast<int>(ink.width)) +
                             " wide in a box of " + std::to_string(static_cast<int>(ink.room)));
        }
        if (ink.tall > ink.headroom + 0.5f) {
            faults.push_back(quoted(ink) + " is " + std::to_string(static_cast<int>(ink.tall)) +
                             " tall in a box of " + std::to_string(static_cast<int>(ink.headroom)));
        }
        if (ink.drawn && (ink.left < ink.boxLeft - 0.5f || ink.right > ink.boxRight + 0.5f)) {
            faults.push_back(quoted(ink) + " stands at " + std::to_string(static_cast<int>(ink.left)) + "-" +
                             std::to_string(static_cast<int>(ink.right)) + " outside its box " +
                             std::to_string(static_cast<int>(ink.boxLeft)) + "-" +
                             std::to_string(static_cast<int>(ink.boxRight)));
        }
        if (ink.boxLeft < -0.5f || ink.boxTop < -0.5f || ink.boxRight > 640.5f || ink.boxBottom > 512.5f) {
            faults.push_back(quoted(ink) + " has its box beyond the screen");
        }
    }
    auto meant = [&](const TextInk& a, const TextInk& b) {
        for (const IntendedPair& pair : intended) {
            if ((a.element == pair.first && b.element == pair.second) ||
                (a.element == pair.second && b.element == pair.first))
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < inks.size(); ++i) {
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            const TextInk& a = inks[i];
            const TextInk& b = inks[j];
            if ((a.box && b.box) || meant(a, b)) continue;
            if (a.box || b.box) {
                // A text on a box stands wholly inside it; one beside it on
                // its line stands clear of its edge, so that it is not read
                // as the box's own (a name touching the next row's number
                // box); lines above and below it may stand close.
                const TextInk& box = a.box ? a : b;
                const TextInk& text = a.box ? b : a;
                if (Hidden(text, box, inks)) continue;
                const bool inside = text.left >= box.left - 0.5f && text.right <= box.right + 0.5f &&
                                    text.top >= box.top - 0.5f && text.bottom <= box.bottom + 0.5f;
                const float c = kBoxClearance;
                const bool clear = text.right <= box.left - c || box.right + c <= text.left ||
                                   text.bottom <= box.top || box.bottom <= text.top;
                if (!inside && !clear) faults.push_back(quoted(text) + " stands on the edge of " + box.name);
                continue;
            }
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            if (apart) continue;
            const bool own = (a.frame || b.frame) && a.element == b.element;
            if (!own) faults.push_back(quoted(a) + " overlaps " + quoted(b));
        }
    }
    return faults;
}

}  // namespace varnok::test
