#include "frontend/field_text.h"

#include "base/string_table.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::frontend {

ObjectRef UserClubRef() {
    const UserTable* users = CurrentWorld() ? CurrentUsers() : nullptr;
    return users ? users->GetCurrentClubRef() : ObjectRef{};
}

bool IsUserClub(ObjectRef club) {
    const ObjectRef own = UserClubRef();
    return own.IsClub() && club.index == own.index;
}

}  // namespace varnok::frontend
