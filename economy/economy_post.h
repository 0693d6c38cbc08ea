#pragma once
// Posting an inbox message from the money side of the game: the contracts,
// the facilities, the ledger's events and the stadium project all tell the
// user through the current world's message manager.

#include <cstdint>
#include <initializer_list>

#include "base/club_chairman.h"
#include "base/object_ref.h"
#include "inbox/message_args.h"

namespace varnok {

class InboxMessage;

// Posts message `id` about `subject` through the current world's message
// manager: the new message, or null without a world or when it is refused.
InboxMessage* PostEconomyMessage(ObjectRef subject, std::int32_t id,
                                 std::initializer_list<MessageArg> args = {});

}  // namespace varnok
