// The staff page ("Staff"): the chairman, the four coaches, the physio, the
// commercial manager and up to five scouts of the user's club, each entry
// bound to its person; moving the focus onto an entry shows that person's
// action menu and detail panel.

#include <array>

#include "base/dyn_array.h"
#include "frontend/action_notice.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_binders.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/staff.h"
#include "ui/elements/element.h"
#include "ui/elements/nav_store.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_hash.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// Fills the staff page and keeps its menus and detail panel in step with the focus.
// StaffPageCallback drives it: code 0 looks up the elements, hides them and binds the club's
// people to the entries; code 1 and the focus message show the menus of the focused entry's
// person; code 2 empties the state. The person travels through the elements themselves, since
// binding stores his reference in the entry and the focus step reads it back from there. Both
// steps share g_page, so the bind must come first.
constexpr std::int32_t kEntries = 12;
constexpr std::int32_t kScouts = 5;
// The scouts take entries 7 to 11, the end of the tables. kFirstScout + kScouts must stay equal to
// kEntries.
constexpr std::int32_t kFirstScout = 7;

// The index ties this table to kMenuNames, to the Entry values and to both arrays of
// StaffPageState, so a new entry must go into the same place in all of them.
constexpr const char* kEntryNames[kEntries] = {"val_chairman",
                                               "val_first_team_coach",
                                               "val_fitness_coach",
                                               "val_gk_coach",
                                               "val_youth_coach",
                                               "val_physio",
                                               "val_commercial_manager",
                                               "val_scout1",
                                               "val_scout2",
                                               "val_scout3",
                                               "val_scout4",
                                               "val_scout5"};
// The last five names are equal on purpose: a scout's menu is told apart by its place among the
// elements of that name.
constexpr const char* kMenuNames[kEntries] = {"ACTIVATOR_MENU_CHAIRMAN",
                                              "ACTIVATOR_MENU_FIRST_TEAM_COACH",
                                              "ACTIVATOR_MENU_FITNESS_COACH",
                                              "ACTIVATOR_MENU_GK_COACH",
                                              "ACTIVATOR_MENU_YOUTH_COACH",
                                              "ACTIVATOR_MENU_PHYSIO",
                                              "ACTIVATOR_MENU_COMMERCIAL_MANAGER",
                                              "ACTIVATOR_MENU_SCOUT",
                                              "ACTIVATOR_MENU_SCOUT",
                                              "ACTIVATOR_MENU_SCOUT",
                                              "ACTIVATOR_MENU_SCOUT",
                                              "ACTIVATOR_MENU_SCOUT"};
enum Entry : std::int32_t {
    kChairman,
    kFirstTeamCoach,
    kFitnessCoach,
    kGkCoach,
    kYouthCoach,
    kPhysio,
    kCommercial
};

// Holds plain pointers to elements of the scene, which it does not own. A pointer is null when the
// scene has no such element, and Show and BindTo skip it then.
struct StaffPageState {
    std::array<ui::cUI_Element*, kEntries> entries{};
    std::array<ui::cUI_Element*, kEntries> menus{};
    ui::cUI_Element* generalStaff = nullptr;
    ui::cUI_Element* generalChairman = nullptr;
    ui::cUI_Element* details = nullptr;
    const ui::cUI_Element* lastFocused = nullptr;
};
StaffPageState g_page;

// The element shows the person: his reference in its store and as its
// current object, and the flag bits of an entry or of a menu or panel.
void BindTo(ui::cUI_Element* element, ObjectRef person, bool entry) {
    // Lets callers pass lookup results untested, so a scene may lack an entry, a menu or a panel.
    if (!element) return;
    element->GetNavStore().storedContext = person;
    element->SetSelectedRef(person);
    if (entry) {
        element->SetFlagA(ui::flag_a::kRebuildDirty, true);
        element->SetFlagA(ui::flag_a::kDataDirty, true);
    } else {
        element->SetFlagA(ui::flag_a::kDataPresent, true);
    }
}

void Show(ui::cUI_Element* element, bool shown) {
    if (element) element->SetShown(shown);
}

// The n-th element of the name in tree order (the five scout menus share
// one name); null when there are fewer.
// A loaded scene keeps only the hashes of the names.
ui::cUI_Element* FindNth(const ui::ElementList& list, std::uint32_t hash, std::int32_t& n) {
    for (ui::ElementNode* node = list.First(); node; node = node->next) {
        ui::cUI_Element* element = node->item;
        if (!element) continue;
        // n drops only on a matching name, because the hash is tested first. With n = 2 the first
        // two matches lower it to 1 and 0, and the third is returned.
        if (element->NameHash() == hash && n-- == 0) return element;
        if (ui::cUI_Element* found = FindNth(element->GetChildren(), hash, n)) return found;
    }
    return nullptr;
}

ui::cUI_Element* FindNth(ui::cUI_Scene& scene, const char* name, std::int32_t n) {
    return FindNth(scene.Elements(), ui::HashNameLow(name), n);
}

// Without a person the entry is only hidden and gets no new reference.
void BindPerson(std::int32_t entry, const Person* person) {
    ui::cUI_Element* element = g_page.entries[entry];
    Show(element, person != nullptr);
    if (person) BindTo(element, person->GetRef(), true);
}

void StaffEntriesBind() {
    const GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    // Without a club or roster the entries stay hidden, as StaffPageBind left them.
    if (!club || !club->m_roster) return;
    // The chairman's reference is built from the club's own index: club 12 gives chairman 12. No
    // roster lookup is involved, and index 0 means there is none to show.
    const ObjectRef chairman(club->m_ref.index, ObjectType::kChairman);
    if (club->m_ref.index != 0) {
        // The bind hid every entry first: a bound chairman is shown again.
        Show(g_page.entries[kChairman], true);
        BindTo(g_page.entries[kChairman], chairman, true);
    } else {
        Show(g_page.entries[kChairman], false);
    }
    const ClubRoster& roster = *club->m_roster;
    BindPerson(kFirstTeamCoach, roster.GetFirstTeamCoach());
    BindPerson(kFitnessCoach, roster.GetFitnessCoach());
    BindPerson(kYouthCoach, roster.GetYouthCoach());
    BindPerson(kGkCoach, roster.GetGoalkeepingCoach());
    BindPerson(kPhysio, roster.GetPhysio());
    BindPerson(kCommercial, roster.GetCommercialManager());
    RefList scouts;
    // Room for kScouts matches the number of scout entries. The loop below indexes entries by
    // kFirstScout + n, so n = 4 reaches 11, the last one.
    if (scouts.Allocate(kScouts)) roster.ListMembers(ObjectType::kScout, scouts);
    for (std::int32_t n = 0; n < scouts.Count(); ++n) {
        ui::cUI_Element* element = g_page.entries[kFirstScout + n];
        const ObjectRef scout = *scouts.At(n);
        // An empty reference or one of another type hides its entry, and the later scouts keep
        // their places.
        const bool present = scout.index != 0 && scout.type == ObjectType::kScout;
        Show(element, present);
        if (present) BindTo(element, scout, true);
    }
    // The detail panel starts with the chairman, before any entry has had the focus.
    BindTo(g_page.details, chairman, false);
}

void StaffPageBind(ui::cUI_Element* element) {
    // Cleared before the scene is tested, so no pointer from an earlier bind survives even when
    // there is no scene. This also forgets the last focus, so the first entry focused is handled.
    g_page = StaffPageState{};
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!scene) return;
    for (std::int32_t i = 0; i < kEntries; ++i) {
        g_page.entries[i] = scene->FindElementByName(kEntryNames[i]);
        // Entry 9 asks for n = 2, the third scout menu; the entries before the scouts take the
        // first match.
        g_page.menus[i] = FindNth(*scene, kMenuNames[i], i >= kFirstScout ? i - kFirstScout : 0);
        Show(g_page.entries[i], false);
        Show(g_page.menus[i], false);
    }
    g_page.generalStaff = scene->FindElementByName("ACTIVATOR_GENERAL_STAFF");
    g_page.generalChairman = scene->FindElementByName("ACTIVATOR_GENERAL_CHAIRMAN");
    Show(g_page.generalStaff, false);
    Show(g_page.generalChairman, false);
    g_page.details = scene->FindElementByName("MNU_TITLE_DETAILS");
    StaffEntriesBind();
    ShowPassedActionNotice(*scene);
}

void StaffPageFocus() {
    const GameWorld* world = CurrentWorld();
    if (!world || !world->Users().GetCurrentClub()) return;
    const ui::cUI_Element* focused = ui::Input().focused;
    // Focus on the hub tree menu is not recorded, so coming back from it to the same entry changes
    // nothing and the menus stay as they were.
    if (focused == ui::Input().hubTreeMenu || focused == g_page.lastFocused) return;
    g_page.lastFocused = focused;
    std::int32_t entry = -1;
    for (std::int32_t i = 0; i < kEntries; ++i) {
        // The test for a null focus matters: an entry missing from the scene is null too and would
        // otherwise match, and focused is dereferenced below.
        if (focused && g_page.entries[i] == focused) entry = i;
    }
    // Focus on something other than an entry, such as an action menu, leaves the shown menus
    // alone. It has been recorded, though, so a return to the entry runs the steps below again.
    if (entry < 0) return;
    Show(g_page.generalStaff, false);
    Show(g_page.generalChairman, false);
    // All menus are hidden before one is shown, so the former entry's menu does not stay beside
    // the new one.
    for (ui::cUI_Element* menu : g_page.menus) Show(menu, false);
    const ObjectRef person = focused->GetSelectedRef();
    BindTo(g_page.menus[entry], person, false);
    Show(g_page.menus[entry], true);
    // One of two general menus goes with the entry's own: the chairman has his, and everyone else
    // shares the staff one.
    ui::cUI_Element* general = person.index != 0 && person.type == ObjectType::kChairman
                                   ? g_page.generalChairman
                                   : g_page.generalStaff;
    BindTo(general, person, false);
    Show(general, true);
    BindTo(g_page.details, person, false);
    // The action menu now shown joins the screen's focus list, so that the
    // keys and the pointer reach it; the rebuild keeps the focus on the entry.
    if (focused->scene) focused->scene->FocusList().MarkRebuild();
}

}  // namespace

// Returns 1 on every path, whether or not the code was acted on.
std::int32_t StaffPageCallback(ui::cUI_Element* element, std::int32_t code) {
    if (!PageCallbackRuns(element, code)) return 1;
    if (code == 0) {
        StaffPageBind(element);
    } else if (code == 1 || code == kFocusMovedMessage) {
        StaffPageFocus();
    } else if (code == 2) {
        // Drops the element pointers, so that none is kept for use after this code.
        g_page = StaffPageState{};
        if (ui::cUI_Scene* scene = element ? element->scene : nullptr) ClearActionNotice(*scene);
    }
    return 1;
}

}  // namespace varnok::frontend
