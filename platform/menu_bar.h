#pragma once
// The menu bar a frame draws on its window's top bar: menus of items, each
// a command id and its text ("E&xit"; a tab puts the rest at the right;
// id 0 is a separator). A press on a menu's title drops it down (a press on
// the open title or outside closes it); letting go of the button over an
// enabled item closes the menu and answers the item's command. Items are
// drawn enabled, disabled or checked as the frame answers for them at that
// moment.
//
// Coordinates are the window's pixels (the bar is the top rows, the
// drop-down lies over the client area below it).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_canvas.h"
#include "platform/dialog_model.h"
#include "platform/window.h"

namespace varnok::platform {

struct MenuItem {
    std::int32_t id = 0;  // 0: a separator
    std::string text;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

struct MenuItemState {
    bool enabled = true;
    bool checked = false;
};
using MenuStateQuery = std::function<MenuItemState(std::int32_t id)>;

class MenuBar {
public:
    void SetMenus(std::vector<Menu> menus);
    const std::vector<Menu>& Menus() const { return menus_; }

    // The bar's height in pixels.
    static std::int32_t Height();

    // The index of the dropped-down menu, or -1.
    std::int32_t OpenMenu() const { return open_; }
    void Close() { open_ = -1; }
    // The title of menu `index`: its place on the bar.
    ControlRect TitleRect(std::int32_t index) const;
    // The open menu's drop-down (w = 0 when none is open), and its item at
    // a window point (-1: none, or a separator).
    ControlRect DropDownRect() const;
    std::int32_t ItemAt(std::int32_t x, std::int32_t y) const;

    // A pointer message in window pixels. Answers the command chosen (0:
    // none); `consumed` tells whether the bar took the message (anything
    // on the bar, and everything while a menu is dropped down).
    std::int32_t OnMouse(const WindowMessage& message, const MenuStateQuery& state, bool* consumed);

    // The bar, `width` pixels wide, and the open drop-down's picture.
    Canvas DrawBar(std::int32_t width) const;
    Canvas DrawDropDown(const MenuStateQuery& state) const;

private:
    std::int32_t TitleAt(std::int32_t x, std::int32_t y) const;

    std::vector<Menu> menus_;
    std::int32_t open_ = -1;
};

}  // namespace varnok::platform
