#pragma once
// The news of a player hurt in a match (message 59), posted by both the
// quick and the watched match's write-back.

#include "base/object_ref.h"
#include "inbox/message_args.h"

namespace varnok {

class GameWorld;

// Posts message 59 about the injured player and the fixture (its object or
// its reference) from the general news; a posted message gets category 1,
// which lists it as news rather than an e-mail. Nothing when the world has
// no message manager to take it.
void PostMatchInjuryNews(GameWorld& world, ObjectRef player, MessageArg fixture);

}  // namespace varnok
