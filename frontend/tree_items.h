#pragma once
// Filling tree-menu rows, shared by the hub's menus and the context menus:
// texts from the language string table, and the screen-jump and action
// rows.

#include <cstdint>

#include "base/object_ref.h"
#include "ui/elements/tree_menu.h"

namespace varnok::frontend {

// A row that jumps to flow node `node` of node kind `kind`.
void SetJump(ui::cUI_TreeItem& item, std::int32_t text, std::int32_t node, std::int32_t kind);
// A row that runs context-menu action `action` (0: none) on `object`; shown
// but inert unless `enabled`.
void SetAction(ui::cUI_TreeItem& item, std::int32_t action, std::int32_t text, ObjectRef object,
               bool enabled);

// The context menus: a player (kind 11), a facility (12), a person or the
// chairman (13), a stadium (14) and the live fixture (15).
std::int32_t TreeInitPlayer(ui::cUI_TreeMenu& menu, ui::cUI_Element* opener, const ui::cUI_TreeItem* source);
std::int32_t TreeInitFacility(ui::cUI_TreeMenu& menu, ui::cUI_Element* opener,
                              const ui::cUI_TreeItem* source);
std::int32_t TreeInitPerson(ui::cUI_TreeMenu& menu, ui::cUI_Element* opener, const ui::cUI_TreeItem* source);
std::int32_t TreeInitStadium(ui::cUI_TreeMenu& menu, ui::cUI_Element* opener, const ui::cUI_TreeItem* source);
std::int32_t TreeInitFixture(ui::cUI_TreeMenu& menu, ui::cUI_Element* opener, const ui::cUI_TreeItem* source);

}  // namespace varnok::frontend
