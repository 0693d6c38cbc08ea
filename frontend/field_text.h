#pragma once
// Small readers the data fields share: whether a club is the current user's
// (and, through world/current_world.h, language texts).

#include <cstdint>

#include "base/object_ref.h"
#include "world/current_world.h"

namespace varnok {
class Club;
}

namespace varnok::frontend {

// True when the reference names the current user's club (by index).
bool IsUserClub(ObjectRef club);

}  // namespace varnok::frontend
