#pragma once
// Naming a team-role holder by hand (the user's choice on the tactics page).

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Club;

// The club's holder of that one role (0..7) becomes `holder`; the other
// roles of its group keep theirs. Other numbers do nothing.
void SetRoleHolder(Club& club, std::int32_t role, ObjectRef holder);

}  // namespace varnok
