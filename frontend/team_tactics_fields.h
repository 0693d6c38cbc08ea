#pragma once
// The team and tactics page's fields (context 21): the squad in the order
// of the user's current tactic, each player's place in it, the holders of
// the club's team roles, the formation and style choices and the two team
// instructions. The formation, style, role and instruction fields change
// the world when asked with the commit flag, also during the user's live
// match.

#include <cstdint>

namespace varnok::ui {
class cUI_DataRegistry;
}

namespace varnok::frontend {

// Set to 1 when the user's tactic changes its players (formation or style
// chosen); the tactics page rebuilds its formation markers and clears it.
inline std::int32_t FormationRebuildRequest = 0;

void RegisterFieldsContext21(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
