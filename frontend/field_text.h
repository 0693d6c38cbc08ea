#pragma once
// Small readers the data fields share: the current user's club (and, through
// world/current_world.h, language texts).

#include <cstdint>

#include "base/object_ref.h"
#include "world/current_world.h"

namespace varnok {
class Club;
}

namespace varnok::frontend {

// The current user's club reference; empty without a user or club.
ObjectRef UserClubRef();
// True when the reference names the current user's club (by index).
bool IsUserClub(ObjectRef club);

}  // namespace varnok::frontend
