#pragma once
// What the spreadsheet needs to know about the game beyond the UI: the live
// match's substitutions (for the faded rows of the live player list and
// the squad list's tag and exchange rules) and the squad exchange itself.
// The front end installs the hooks; without them a sheet behaves as when
// no match is on and exchanges only its own rows.

#include <cstdint>
#include <string>

#include "base/object_ref.h"
#include "ui/elements/element.h"

namespace varnok::ui {

// What the drag picture shows of a player: his club's kit colour, the
// readable contrast colour of its second kit colour, his position group's
// colour, his shirt number and short name.
struct DragPlayer {
    Colour4 kit{};
    Colour4 contrast{};
    Colour4 position{};
    std::int32_t number = 0;
    std::string shortName;
};
// True (info filled) for a player of an existing club.
using DragPlayerSource = bool (*)(ObjectRef player, DragPlayer& info);

// The shirt pieces of the drag picture on texture page 2, as texture
// rectangles (left, top, right, bottom): the white base, the shirt in the
// kit colour and the piece in the position group's colour, 16 x 16 texels
// each, stacked in the free strip x 194..209 between the country pictures
// and the pound sign, clear of every other picture of the page.
inline constexpr float kShirtBaseRect[4] = {0.7578125f, 0.09375f, 0.8203125f, 0.15625f};
inline constexpr float kShirtRect[4] = {0.7578125f, 0.1640625f, 0.8203125f, 0.2265625f};
inline constexpr float kShirtPieceRect[4] = {0.7578125f, 0.234375f, 0.8203125f, 0.296875f};

struct SheetGameHooks {
    // True when the text of the cell for `player` at visible-data row `row`
    // is faded (a substituted player, or the bench once three substitutions
    // are used) in the user's live match.
    bool (*IsFadedMatchRow)(ObjectRef player, std::int32_t row) = nullptr;
    // True when the squad list may tag the player of absolute row `row`.
    bool (*CanTagSquadRow)(ObjectRef player, std::int32_t row) = nullptr;
    // Exchanges the players of squad rows lo < hi in the user's tactic (and
    // live match); false when the exchange is refused and nothing changed.
    bool (*ExchangeSquadPlayers)(ObjectRef lo, ObjectRef hi, std::int32_t loRow,
                                 std::int32_t hiRow) = nullptr;
    // True during a live match in which the user's side has used more than
    // two substitutions.
    bool (*SubstitutionsUsedUp)() = nullptr;
    DragPlayerSource DescribeDraggedPlayer = nullptr;
};

void SetSheetGameHooks(const SheetGameHooks& hooks);
const SheetGameHooks& GetSheetGameHooks();

}  // namespace varnok::ui
