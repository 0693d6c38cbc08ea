#pragma once
// The tactics page ("Tactics"), also opened during a watched match: a small
// pitch of eleven shirt markers in the shape of the user's current
// formation that glide to their places when the formation changes, the
// style animation of the focused tactic setting, the role buttons linked to
// the player card "MENU_ROLES", and input action 17 closing the comparison
// view.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/object_ref.h"
#include "base/packed_date.h"
#include "ui/elements/element.h"

namespace varnok::engine {
struct Clump;
}

namespace varnok::ui {
class cUI_Texture;
}

namespace varnok {
class Tactic;
}

namespace varnok::frontend {

struct FormationMarker {
    ObjectRef player;
    engine::Clump* object = nullptr;
    ui::cUI_Texture* element = nullptr;
    float x = 0;
    float y = 0;
    float z = 0;
};

struct TacticsPageState {
    static constexpr std::int32_t kSlots = 11;
    static constexpr std::int32_t kRoleButtons = 7;

    ui::cUI_Element* tabs = nullptr;
    ui::cUI_Element* roles = nullptr;
    std::array<ui::cUI_Element*, kRoleButtons> roleButtons{};
    ui::cUI_Element* passingStyles = nullptr;
    ui::cUI_Element* markingStyles = nullptr;
    ui::cUI_Element* formationButton = nullptr;
    ui::cUI_Element* playingStyleButton = nullptr;
    ui::cUI_Element* passingStyleButton = nullptr;
    ui::cUI_Element* markingButton = nullptr;
    // Indexed by the passing-style value 0..3 and the marking value 0..1.
    std::array<ui::cUI_Element*, 4> passingAnimations{};
    std::array<ui::cUI_Element*, 2> markingAnimations{};
    ui::cUI_Element* formationPlayers = nullptr;
    // The line naming a refused PLAY's unfit rows, the whole refusal and
    // what of it the line says, and the top edge and least height of its
    // box as the scene gives them.
    ui::cUI_Element* unfitRows = nullptr;
    std::string refusalWhole;
    std::string refusalShown;
    float unfitTop = 0;
    float unfitHeight = 0;
    // The top of the page's foot (HOME), which the refusal's box stays above.
    float footTop = 0;
    ui::cUI_Element* compareTop = nullptr;
    ui::cUI_Element* compareBottom = nullptr;
    std::array<FormationMarker, kSlots> markers{};
    // The setting button that had the focus last.
    ui::cUI_Element* lastSetting = nullptr;
    std::int32_t m_roles_linked = 0;
};

inline TacticsPageState TacticsPage{};

// A row of the user's line-up that the last refused PLAY found unfit: its
// row on the line-up sheet (the starters 0..10, then the substitutes 11..15)
// and why, in the line-up check's codes: 0 no player, 2 suspended, 3 not of
// the club, 5 injured.
struct UnfitRow {
    std::int32_t row = 0;
    std::int32_t reason = 0;
    bool operator==(const UnfitRow&) const = default;
};
// The entries of a line-up whose player cannot play himself, by their row
// on the tactics page's line-up sheet (the eleven starters 0..10, then the
// substitutes 11..15), with the reason in the check's codes (0 no player,
// 2 suspended, 3 not of the club, 5 injured). (The check itself may answer
// 4, not in the club's team, for such a player: a line-up found unfit is
// picked again by the club, which leaves him out.)
std::vector<UnfitRow> UnfitLineUpRows(const Tactic& tactic, ObjectRef club, ObjectRef competition);
// The unfit rows of the last refused PLAY: filled by the line-up check,
// emptied when it passes, when the tactics page is torn down, with each
// new world, and by the page once the refused match's day is over.
std::vector<UnfitRow>& RefusedLineUpRows();
// The competition of the fixture the last refused PLAY was checked for.
ObjectRef& RefusedLineUpCompetition();
// The day (at 00:00) of the last refused PLAY: the refusal speaks of that
// day's match only.
PackedDate& RefusedLineUpDay();
// What the tactics page says of a refused PLAY, in parts: the head ("PLAY
// refused, unfit in the line-up: 3 rows;", the count when more than one)
// and one phrase a row ("row 1 injured (J Smith)"), the rows of the user's
// line-up as it stands now that cannot play in the refused fixture's
// competition, counted from 1, each with the name of the player it holds;
// all empty when PLAY was not refused or the line-up has been made fit since.
struct RefusalWords {
    std::string head;
    std::vector<std::string> rows;
};
RefusalWords RefusedLineUpWords();
// The head, then the first `named` rows, and the count of the others ("and
// 4 more") when some are left out; empty with an empty head.
std::string RefusalText(const RefusalWords& words, std::size_t named);

// The page binder: codes other than 0 and 2 act only while the element's
// menu is the active one; kTriggerReEntry rebuilds the markers; 0 binds, 1
// runs the frame (0 without a current user), 2 forgets everything.
std::int32_t TacticsPageCallback(ui::cUI_Element* element, std::int32_t code);

// Builds the markers of the user's current tactic, slot by slot up to the
// first slot without a player; the rebuild request is cleared only when all
// eleven were built.
void FormationMarkersBuild();

// The colour of a marker's shirt number: the UI's white on a dark colour
// (no red, green or blue above 175), else its black.
ui::Colour4 MarkerNumberColour(ui::Colour4 shirt);

}  // namespace varnok::frontend
