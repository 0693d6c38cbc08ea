/*
 * Tells whether a club reference is the current user's club, by comparing indices only.
 */
#include "frontend/field_text.h"

#include "base/string_table.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::frontend {

bool IsUserClub(ObjectRef club) {
    const ObjectRef own = CurrentUserClubRef();
    return own.IsClub() && club.index == own.index;
}

}  // namespace varnok::frontend
