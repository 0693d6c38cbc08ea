// The tree kinds the front end installs at start: the hub menu (kind 1) and
// its sub-menus (kinds 2 to 10: countries, competitions, league clubs and
// groups of screens), and the context menus of kinds 11 to 15
// (tree_context_kinds.cpp). Kind 16 has no initialiser. Texts come from the
// language string table; names of countries, competitions and clubs from
// the world's records.
#include <array>

#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "economy/transfer_list.h"
#include "frontend/front_end.h"
#include "frontend/tree_items.h"
#include "people/club.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_Element;
using ui::cUI_TreeItem;
using ui::cUI_TreeMenu;

namespace {

// The longest country and competition lists the menus take.
constexpr std::int32_t kListLimit = 20;
// The sort order of a scratch table: clubs by their name string ids.
constexpr std::int32_t kByNameId = 10;

void SetSubMenu(cUI_TreeItem& item, std::int32_t text, std::int32_t kind) {
    item.type = cUI_TreeItem::kSubMenu;
    item.subMenuKind = kind;
    item.SetText(LanguageText(text));
}

bool UserHasClub() {
    const UserTable* users = CurrentUsers();
    return users && users->GetCurrentClubRef().IsClub();
}

ObjectRef ListedRef(const RefList& list, std::int32_t i) {
    const ObjectRef* ref = list.At(i);
    return ref ? *ref : ObjectRef();
}

// A country row opening `kind`; a country that no longer resolves leaves
// the row blank.
void SetCountry(cUI_TreeItem& item, ObjectRef ref, std::int32_t kind) {
    const Country* country = refs::ToCountry(ref);
    if (!country) return;
    item.type = cUI_TreeItem::kSubMenu;
    item.subMenuKind = kind;
    item.SetName(country->GetName());
    item.object = ref;
}

// A competition row named by the definition's short name: a sub-menu of
// `kind`, or (kind 0) a jump to `node`. A missing definition leaves the row
// blank.
void SetCompetition(cUI_TreeItem& item, ObjectRef ref, std::int32_t kind, std::int32_t node) {
    const CompetitionDefinition* definition = refs::ToCompetition(ref);
    if (!definition) return;
    if (kind != 0) {
        item.type = cUI_TreeItem::kSubMenu;
        item.subMenuKind = kind;
    } else {
        item.type = cUI_TreeItem::kScreenJump;
        item.flowNodeId = node;
        item.flowNodeKind = ui::kFlowMenu;
    }
    item.SetName(definition->GetShortName());
    item.object = ref;
}

// The active countries, at most 20, in the table's order.
std::int32_t ListTreeCountries(RefList& list) {
    const GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const std::int32_t count = world->Countries().ListActiveCountries(list);
    return count < kListLimit ? count : kListLimit;
}

// A screen jump (to a question node) and six sub-menus.
std::int32_t TreeInitHub(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 7);
    SetJump(*menu.Item(0), 900, 708, ui::kFlowIf);
    SetSubMenu(*menu.Item(1), 901, 7);
    SetSubMenu(*menu.Item(2), 902, 9);
    SetSubMenu(*menu.Item(3), 903, 10);
    SetSubMenu(*menu.Item(4), 904, 2);
    SetSubMenu(*menu.Item(5), 905, 5);
    SetSubMenu(*menu.Item(6), 881, 8);
    return 1;
}

// The countries in play, each opening its competitions.
std::int32_t TreeInitActiveCountries(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    RefList countries;
    const std::int32_t count = ListTreeCountries(countries);
    if (count <= 0) return 0;
    menu.SetItems(nullptr, count);
    for (std::int32_t i = 0; i < count; ++i) SetCountry(*menu.Item(i), ListedRef(countries, i), 3);
    return 1;
}

// The chosen country's running leagues, each opening its table's clubs.
std::int32_t TreeInitCountryCompetitions(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const GameWorld* world = CurrentWorld();
    if (!world || !source || !refs::ToCountry(source->object)) return 0;
    RefList competitions;
    std::int32_t count = world->Definitions().ListCountryDefinitions(competitions, source->object, 1);
    if (count > kListLimit) count = kListLimit;
    if (count <= 0) return 0;
    menu.SetItems(nullptr, count);
    for (std::int32_t i = 0; i < count; ++i) SetCompetition(*menu.Item(i), ListedRef(competitions, i), 4, 0);
    return 1;
}

// The clubs of the chosen competition's table by name id (last year's
// table when this year's has no rows yet), each a jump to the club's page.
std::int32_t TreeInitTableClubs(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const CompetitionDefinition* definition = source ? refs::ToCompetition(source->object) : nullptr;
    const Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition) return 0;
    CompetitionTable scratch;
    competition->GetCurrentTable().CopyTo(scratch, kByNameId);
    if (scratch.RowCount() == 0) competition->LastYearTable().CopyTo(scratch, kByNameId);
    RefList clubs;
    const std::int32_t count = scratch.ListClubs(clubs);
    if (count <= 0) return 0;
    menu.SetItems(nullptr, count);
    for (std::int32_t i = 0; i < count; ++i) {
        cUI_TreeItem& item = *menu.Item(i);
        const ObjectRef ref = ListedRef(clubs, i);
        const Club* club = refs::ToClub(ref);
        if (!club) continue;
        item.type = cUI_TreeItem::kScreenJump;
        item.SetName(club->GetName());
        item.object = ref;
        item.flowNodeId = 610;
        item.flowNodeKind = ui::kFlowMenu;
    }
    return 1;
}

// "All countries", then the countries in play; each opens its competitions.
std::int32_t TreeInitCompetitionCountries(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    RefList countries;
    const std::int32_t count = ListTreeCountries(countries);
    if (count <= 0) return 0;
    menu.SetItems(nullptr, count + 1);
    SetSubMenu(*menu.Item(0), 703, 6);
    for (std::int32_t i = 0; i < count; ++i) SetCountry(*menu.Item(i + 1), ListedRef(countries, i), 6);
    return 1;
}

// The chosen country's running competitions, or for "all countries" the
// competitions marked for the full list; each a jump to its page.
std::int32_t TreeInitCompetitions(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem* source) {
    const GameWorld* world = CurrentWorld();
    if (!world) return 0;
    RefList definitions;
    const ObjectRef chosen = source ? source->object : ObjectRef();
    const std::int32_t count = chosen.type == ObjectType::kCountry
                                   ? world->Definitions().ListDefinitions(definitions, chosen, 1)
                                   : world->Definitions().ListEuropeanDefinitions(definitions);
    if (count <= 0) return 0;
    menu.SetItems(nullptr, count);
    for (std::int32_t i = 0; i < count; ++i)
        SetCompetition(*menu.Item(i), ListedRef(definitions, i), 0, cUI_TreeMenu::kReplacedJump);
    return 1;
}

// The user's own screens: one without a club, nine with one.
std::int32_t TreeInitGroup7(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    struct Jump {
        std::int32_t text, node;
    };
    static constexpr std::array<Jump, 8> kClubJumps = {{{904, 1033},
                                                        {880, 607},
                                                        {906, 608},
                                                        {907, 1034},
                                                        {908, 1035},
                                                        {913, 1036},
                                                        {916, 1037},
                                                        {803, 1038}}};
    const bool club = UserHasClub();
    menu.SetItems(nullptr, club ? 9 : 1);
    SetJump(*menu.Item(0), 912, 609, ui::kFlowMenu);
    if (!club) return 1;
    for (std::size_t i = 0; i < kClubJumps.size(); ++i) {
        SetJump(*menu.Item(static_cast<std::int32_t>(i) + 1), kClubJumps[i].text, kClubJumps[i].node,
                ui::kFlowMenu);
    }
    return 1;
}

// The game group's middle row opens the settings (chart menu 2511) and is
// named for them.
constexpr std::int32_t kSettingsRowString = 978;

std::int32_t TreeInitGroup8(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 3);
    SetJump(*menu.Item(0), 911, 1763, ui::kFlowMenu);
    SetJump(*menu.Item(1), kSettingsRowString, 2511, ui::kFlowMenu);
    SetJump(*menu.Item(2), 910, 1765, ui::kFlowMenu);
    return 1;
}

// The transfer screens; the middle one only with a club.
std::int32_t TreeInitGroup9(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    const bool club = UserHasClub();
    menu.SetItems(nullptr, club ? 3 : 2);
    std::int32_t row = 0;
    SetJump(*menu.Item(row++), 855, 613, ui::kFlowMenu);
    if (club) SetJump(*menu.Item(row++), 907, 615, ui::kFlowMenu);
    SetJump(*menu.Item(row), 915, 1032, ui::kFlowMenu);
    return 1;
}

// The history screens: the transfer history (its empty form while no
// player has moved), blank without a world; and the second screen.
std::int32_t TreeInitGroup10(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 2);
    if (const GameWorld* world = CurrentWorld())
        SetJump(*menu.Item(0), 914, world->Transfers().CountHistory() > 0 ? 647 : 7283, ui::kFlowMenu);
    SetJump(*menu.Item(1), 909, 7284, ui::kFlowMenu);
    return 1;
}

}  // namespace

void SetJump(cUI_TreeItem& item, std::int32_t text, std::int32_t node, std::int32_t kind) {
    item.type = cUI_TreeItem::kScreenJump;
    item.SetText(LanguageText(text));
    item.flowNodeId = node;
    item.flowNodeKind = kind;
}

void SetAction(cUI_TreeItem& item, std::int32_t action, std::int32_t text, ObjectRef object, bool enabled) {
    item.type = cUI_TreeItem::kObjectAction;
    item.action = action;
    item.SetText(LanguageText(text));
    item.object = object;
    item.enabled = enabled ? 1 : 0;
}

void InstallTreeKinds() {
    static constexpr std::array<ui::TreeKindInitialiser, 15> kKinds = {TreeInitHub,
                                                                       TreeInitActiveCountries,
                                                                       TreeInitCountryCompetitions,
                                                                       TreeInitTableClubs,
                                                                       TreeInitCompetitionCountries,
                                                                       TreeInitCompetitions,
                                                                       TreeInitGroup7,
                                                                       TreeInitGroup8,
                                                                       TreeInitGroup9,
                                                                       TreeInitGroup10,
                                                                       TreeInitPlayer,
                                                                       TreeInitFacility,
                                                                       TreeInitPerson,
                                                                       TreeInitStadium,
                                                                       TreeInitFixture};
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        ui::SetTreeKindInitialiser(static_cast<std::int32_t>(i) + 1, kKinds[i]);
    InstallContextMenuActions();
}

}  // namespace varnok::frontend
