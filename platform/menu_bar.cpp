/*
 * Lays out, draws and steers a menu bar from a list of menus and one index, open_, which is -1
 * when nothing is dropped down. Rectangles are not stored: hit tests and drawing both work them
 * out from the menu text and the dialog font, so the two have to use the same paddings. Pointer
 * messages go through OnMouse, which finds the title or item, moves open_ and answers a command
 * id. The drop-down is drawn from its own corner (0, 0), which belongs at the corner DropDownRect
 * gives.
 */
#include "platform/menu_bar.h"

#include <algorithm>

#include "platform/dialog_draw.h"

namespace varnok::platform {

namespace {

constexpr std::int32_t kTitlePad = 8;
constexpr std::int32_t kSeparatorHeight = 7;
constexpr std::int32_t kItemIndent = 20;
constexpr std::int32_t kMinDropWidth = 120;

// DropDownRect, ItemAt and DrawDropDown all step down the menu by this height, so a change here
// moves the picture and the hit areas together.
std::int32_t ItemHeight(const MenuItem& item) {
    return item.id == 0 ? kSeparatorHeight : DialogSession::RowHeight() + 2;
}

// The item's label and its right-aligned part (after a tab).
std::string_view Label(const std::string& text) {
    // Without a tab `find` gives npos and the whole text is the label. The view points into the
    // item's string and must not outlive it.
    return std::string_view(text).substr(0, text.find('\t'));
}
std::string_view Shortcut(const std::string& text) {
    const std::size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string_view() : std::string_view(text).substr(tab + 1);
}

bool Inside(const ControlRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

void MenuBar::SetMenus(std::vector<Menu> menus) {
    menus_ = std::move(menus);
    // The old index could name another menu, or none, in the new list.
    open_ = -1;
}

std::int32_t MenuBar::Height() {
    return DialogSession::RowHeight() + 4;
}

// Adds up the widths of the titles before it, starting 2 pixels in: with texts 30 and 40 pixels
// wide the first title covers x 2 to 47 and the second starts at 48. An index that names no menu
// gives an empty rectangle.
ControlRect MenuBar::TitleRect(std::int32_t index) const {
    std::int32_t x = 2;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(menus_.size()); ++i) {
        const std::int32_t width = ShownTextWidth(menus_[static_cast<std::size_t>(i)].title) + 2 * kTitlePad;
        if (i == index) return {x, 0, width, Height()};
        x += width;
    }
    return {};
}

std::int32_t MenuBar::TitleAt(std::int32_t x, std::int32_t y) const {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(menus_.size()); ++i) {
        if (Inside(TitleRect(i), x, y)) return i;
    }
    return -1;
}

ControlRect MenuBar::DropDownRect() const {
    if (open_ < 0 || open_ >= static_cast<std::int32_t>(menus_.size())) return {};
    const Menu& menu = menus_[static_cast<std::size_t>(open_)];
    std::int32_t width = kMinDropWidth;
    // Two pixels above the first item and two below the last; ItemAt and DrawDropDown start at the
    // same offset of 2.
    std::int32_t height = 4;
    for (const MenuItem& item : menu.items) {
        const std::int32_t shortcut =
            Shortcut(item.text).empty() ? 0 : ShownTextWidth(Shortcut(item.text)) + 24;
        // A label of 60 and a shortcut of 40 pixels need 60 + 64 + 40 = 164; narrower rows leave
        // the minimum of 120.
        width = std::max(width, ShownTextWidth(Label(item.text)) + shortcut + 2 * kItemIndent);
        height += ItemHeight(item);
    }
    const ControlRect title = TitleRect(open_);
    return {title.x, Height(), width, height};
}

std::int32_t MenuBar::ItemAt(std::int32_t x, std::int32_t y) const {
    const ControlRect area = DropDownRect();
    // A zero width means open_ names no menu, so this test has to come before menus_ is indexed
    // with it.
    if (area.w == 0 || !Inside(area, x, y)) return -1;
    const Menu& menu = menus_[static_cast<std::size_t>(open_)];
    std::int32_t top = area.y + 2;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(menu.items.size()); ++i) {
        const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
        const std::int32_t height = ItemHeight(item);
        if (y >= top && y < top + height) return item.id == 0 ? -1 : i;
        top += height;
    }
    return -1;
}

std::int32_t MenuBar::OnMouse(const WindowMessage& message, const MenuStateQuery& state, bool* consumed) {
    const bool onBar = message.y >= 0 && message.y < Height();
    const bool open = open_ >= 0;
    // Set before open_ changes, so the press that closes a menu by landing outside it is still
    // reported as consumed.
    if (consumed) *consumed = onBar || open;
    switch (message.type) {
        case WindowMessageType::kLButtonDown:
        case WindowMessageType::kLButtonDblClk:
        case WindowMessageType::kRButtonDown: {
            if (onBar) {
                const std::int32_t title = TitleAt(message.x, message.y);
                // A press on the bar beside the titles gives -1, which closes whatever is open.
                open_ = title == open_ ? -1 : title;
            } else if (open && !Inside(DropDownRect(), message.x, message.y)) {
                open_ = -1;
            }
            return 0;
        }
        case WindowMessageType::kMouseMove:
            // Moving along the bar while a menu is down opens the one under the pointer.
            if (open && onBar) {
                const std::int32_t title = TitleAt(message.x, message.y);
                if (title >= 0) open_ = title;
            }
            return 0;
        case WindowMessageType::kLButtonUp: {
            // Releasing on a title finds no item, because the drop-down starts below the bar: a
            // click leaves the menu open, and a press dragged down to an item picks it.
            const std::int32_t index = ItemAt(message.x, message.y);
            if (index < 0) return 0;
            const MenuItem& item =
                menus_[static_cast<std::size_t>(open_)].items[static_cast<std::size_t>(index)];
            // A disabled item leaves the menu open; without a query every item counts as enabled.
            if (state && !state(item.id).enabled) return 0;
            open_ = -1;
            return item.id;
        }
        default:
            return 0;
    }
}

Canvas MenuBar::DrawBar(std::int32_t width) const {
    Canvas canvas(width, Height(), kColourFace);
    canvas.HLine(0, Height() - 1, width, kColourShadow);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(menus_.size()); ++i) {
        const ControlRect r = TitleRect(i);
        const bool open = i == open_;
        if (open) canvas.Fill(r.x, r.y + 1, r.w, r.h - 2, kColourHighlight);
        canvas.Text(r.x + kTitlePad, r.y + 2, menus_[static_cast<std::size_t>(i)].title,
                    open ? kColourHighlightText : kColourText);
    }
    return canvas;
}

Canvas MenuBar::DrawDropDown(const MenuStateQuery& state) const {
    const ControlRect area = DropDownRect();
    Canvas canvas(area.w, area.h, kColourFace);
    if (area.w == 0) return canvas;
    canvas.Bevel(0, 0, area.w, area.h, true);
    std::int32_t top = 2;
    for (const MenuItem& item : menus_[static_cast<std::size_t>(open_)].items) {
        const std::int32_t height = ItemHeight(item);
        if (item.id == 0) {
            canvas.HLine(3, top + height / 2 - 1, area.w - 6, kColourShadow);
            canvas.HLine(3, top + height / 2, area.w - 6, kColourLight);
        } else {
            const MenuItemState itemState = state ? state(item.id) : MenuItemState{};
            const std::uint32_t colour = itemState.enabled ? kColourText : kColourGreyText;
            // The light copy, one pixel right and down, has to be drawn first so that the grey
            // text lies over it.
            if (!itemState.enabled) canvas.Text(kItemIndent + 1, top + 3, Label(item.text), kColourLight);
            canvas.Text(kItemIndent, top + 2, Label(item.text), colour);
            if (!Shortcut(item.text).empty())
                canvas.Text(area.w - 8 - ShownTextWidth(Shortcut(item.text)), top + 2, Shortcut(item.text),
                            colour);
            if (itemState.checked) {
                const std::int32_t mid = top + height / 2;
                for (std::int32_t i = 0; i < 3; ++i) canvas.Fill(6 + i, mid - 1 + i, 1, 3, colour);
                for (std::int32_t i = 0; i < 4; ++i) canvas.Fill(9 + i, mid - i, 1, 3, colour);
            }
        }
        top += height;
    }
    return canvas;
}

}  // namespace varnok::platform
