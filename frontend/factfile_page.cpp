// The manager's factfile ("My Factfile"): while his honours list has the
// focus, the trophy of the highlighted honour brightens and the other seven
// fade; without the focus all eight fade.

#include <array>

#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_binders.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/sheet_source.h"
#include "ui/elements/widget_frame.h"
#include "ui/runtime/scene.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// The eight names and the Trophy values below share one order, and FactfileHighlight compares a
// position in the trophies array with a Trophy value. A name added or moved here needs the same
// change in the enum and in kTrophies.
constexpr std::int32_t kTrophies = 8;
constexpr const char* kTrophyNames[kTrophies] = {"trophy_div1",         "trophy_div2",
                                                 "trophy_div3",         "trophy_div4",
                                                 "trophy_domestic_cup", "trophy_domestic_trophy",
                                                 "trophy_euro_cup",     "trophy_euro_league"};
enum Trophy : std::int32_t {
    kDiv1,
    kDiv2,
    kDiv3,
    kDiv4,
    kDomesticCup,
    kDomesticTrophy,
    kEuroCup,
    kEuroLeague
};
constexpr std::int32_t kNone = -1;
constexpr std::int32_t kEuroLeagueDefinition = 31;
constexpr std::int32_t kEuroCupDefinition = 32;
// Dim repeats this floor as 64.0f and closes in on it from 66, so the three numbers change
// together.
constexpr std::uint8_t kDimAlpha = 64;

// Elements found in the scene when the page opens; they belong to the scene, so the page drops
// them on closing. A null entry is a trophy whose name the scene does not have, and it is skipped.
struct FactfileState {
    std::array<ui::cUI_Element*, kTrophies> trophies{};
    ui::cUI_Element* list = nullptr;
};
FactfileState g_page;

// The two European cups are told by their definition ids before the general tests run. A league
// definition counts only at levels 1 to 4, and anything else gives kNone.
std::int32_t TrophyOf(const CompetitionDefinition& definition) {
    if (definition.Id() == kEuroLeagueDefinition) return kEuroLeague;
    if (definition.Id() == kEuroCupDefinition) return kEuroCup;
    if (definition.IsDomesticCup()) return kDomesticCup;
    if (definition.IsDomesticTrophy()) return kDomesticTrophy;
    const std::int32_t level = definition.LeagueLevel();
    if (definition.GetRef().type == ObjectType::kLeagueDefinition && level >= 1 && level <= 4) {
        // Relies on the four divisions being consecutive in the enum: level 3 gives 0 + 3 - 1 = 2,
        // kDiv3.
        return kDiv1 + level - 1;
    }
    return kNone;
}

// The trophy of the list's highlighted honour; kNone when nothing is
// highlighted; false when the row names no definition (nothing changes
// this frame then).
bool HighlightedTrophy(const UserManager& user, std::int32_t& trophy) {
    trophy = kNone;
    ui::cUI_Element* list = g_page.list;
    ui::cUI_SheetSource* rows = list ? list->GetRowSource() : nullptr;
    // Returning true with kNone still lets all eight fade. The widget-kind test must pass before
    // the cast to UIP_FRAME below.
    if (!rows || rows->RowCount() <= 0 || !list->HasFocus() || !list->IsWidgetKind()) return true;
    const auto* frame = static_cast<const ui::UIP_FRAME*>(list);
    // The cursor counts from the list's item position: position 10 with the cursor at 2 is row 12.
    const std::int32_t row = frame->ItemPosition() + frame->GetCursorY();
    // The row's reference holds a place in the user's honours array, not a definition; the honour
    // stored there names the definition. Both indices are range-checked before use, and definition
    // 0 counts as none.
    const std::int32_t entry = rows->GetRowRef(row).index;
    if (entry < 0 || entry >= UserManager::kHonours) return false;
    const std::int32_t index = user.honours[static_cast<std::size_t>(entry)].definition;
    const GameWorld* world = CurrentWorld();
    if (!world || index < 1 || index >= world->Definitions().SlotCount()) return false;
    const CompetitionDefinition* definition = world->Definitions().Find(index);
    if (!definition) return false;
    trophy = TrophyOf(*definition);
    return true;
}

// One step adds 3% of the distance to 255, cut to a whole number, for each of the four corners:
// alpha 64 becomes 69.
void Brighten(ui::cUI_Element& trophy) {
    for (std::int32_t v = 0; v < 4; ++v) {
        ui::Colour4 colour = trophy.VertexColour(v);
        if (colour.a >= 254) continue;
        const float a = static_cast<float>(colour.a);
        const auto next = static_cast<std::int32_t>(a + 0.03f * (255.0f - a));
        colour.a = static_cast<std::uint8_t>(next > 252 ? 255 : next);
        trophy.SetVertexColour(v, colour);
    }
}

// One step keeps 3% of what lies above the floor, so 255 drops to 69 and then to 64. A corner
// already at or below the floor is left as it is.
void Dim(ui::cUI_Element& trophy) {
    for (std::int32_t v = 0; v < 4; ++v) {
        ui::Colour4 colour = trophy.VertexColour(v);
        if (colour.a <= kDimAlpha) continue;
        const float a = static_cast<float>(colour.a);
        const auto next = static_cast<std::int32_t>(64.0f + 0.03f * (a - 64.0f));
        colour.a = static_cast<std::uint8_t>(next < 66 ? kDimAlpha : next);
        trophy.SetVertexColour(v, colour);
    }
}

void FactfileHighlight() {
    const UserManager* user = CurrentUserManager();
    if (!user) return;
    std::int32_t highlighted = kNone;
    if (!HighlightedTrophy(*user, highlighted)) return;
    // With kNone, -1, no position matches and every trophy dims.
    for (std::int32_t t = 0; t < kTrophies; ++t) {
        ui::cUI_Element* trophy = g_page.trophies[t];
        if (!trophy) continue;
        if (t == highlighted) {
            Brighten(*trophy);
        } else {
            Dim(*trophy);
        }
    }
}

}  // namespace

// Code 0 looks the elements up, code 1 advances the fade by one step and code 2 forgets them. The
// answer is 1 in every case.
std::int32_t FactfilePageCallback(ui::cUI_Element* element, std::int32_t code) {
    if (!PageCallbackRuns(element, code)) return 1;
    if (code == 0) {
        // Cleared before the scene test, so that a page without a scene keeps no pointers from an
        // earlier visit.
        g_page = FactfileState{};
        ui::cUI_Scene* scene = element ? element->scene : nullptr;
        if (!scene) return 1;
        for (std::int32_t t = 0; t < kTrophies; ++t)
            g_page.trophies[t] = scene->FindElementByName(kTrophyNames[t]);
        g_page.list = scene->FindElementByName("PCSS_TROPHY_HISTORY");
    } else if (code == 1) {
        FactfileHighlight();
    } else if (code == 2) {
        g_page = FactfileState{};
    }
    return 1;
}

}  // namespace varnok::frontend
