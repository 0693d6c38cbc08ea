#pragma once
// Posting an inbox message in the current world: the one helper every part
// of the game that tells the user something calls.

#include <cstdint>
#include <initializer_list>

#include "base/object_ref.h"
#include "inbox/message_args.h"

namespace varnok {

class InboxMessage;

// Posts message `id` about `subject` through the current world's message
// manager: the new message, or null without a world or when it is refused.
InboxMessage* PostWorldMessage(ObjectRef subject, std::int32_t id,
                               std::initializer_list<MessageArg> args = {});
// The same, the new message's second reference set to `secondRef` when that
// is not null.
InboxMessage* PostWorldMessage(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args,
                               ObjectRef secondRef);

}  // namespace varnok
