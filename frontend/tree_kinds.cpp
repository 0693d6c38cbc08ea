// The tree kinds the front end installs at start: the hub menu (kind 1) and
// its fixed group of screen jumps (kind 8). Texts come from the language
// string table.
#include "base/string_table.h"
#include "frontend/front_end.h"
#include "ui/elements/tree_menu.h"
#include "world/game_world.h"

namespace varnok::frontend {

using ui::cUI_Element;
using ui::cUI_TreeItem;
using ui::cUI_TreeMenu;

namespace {

const char* LanguageText(std::int32_t id) {
    const StringTable* strings = LanguageStrings();
    return strings ? strings->GetString(id) : nullptr;
}

void SetJump(cUI_TreeItem& item, std::int32_t text, std::int32_t node, std::int32_t kind) {
    item.type = cUI_TreeItem::kScreenJump;
    item.SetText(LanguageText(text));
    item.flowNodeId = node;
    item.flowNodeKind = kind;
}

void SetSubMenu(cUI_TreeItem& item, std::int32_t text, std::int32_t kind) {
    item.type = cUI_TreeItem::kSubMenu;
    item.subMenuKind = kind;
    item.SetText(LanguageText(text));
}

// A screen jump (to a question node) and six sub-menus.
std::int32_t TreeInitHub(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 7);
    SetJump(*menu.Item(0), 900, 708, 4);
    SetSubMenu(*menu.Item(1), 901, 7);
    SetSubMenu(*menu.Item(2), 902, 9);
    SetSubMenu(*menu.Item(3), 903, 10);
    SetSubMenu(*menu.Item(4), 904, 2);
    SetSubMenu(*menu.Item(5), 905, 5);
    SetSubMenu(*menu.Item(6), 881, 8);
    return 1;
}

std::int32_t TreeInitGroup8(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 3);
    SetJump(*menu.Item(0), 911, 1763, 1);
    SetJump(*menu.Item(1), 840, 2511, 1);
    SetJump(*menu.Item(2), 910, 1765, 1);
    return 1;
}

}  // namespace

void InstallTreeKinds() {
    for (std::int32_t kind = 1; kind <= 15; ++kind) ui::SetTreeKindInitialiser(kind, nullptr);
    ui::SetTreeKindInitialiser(1, TreeInitHub);
    ui::SetTreeKindInitialiser(8, TreeInitGroup8);
}

}  // namespace varnok::frontend
