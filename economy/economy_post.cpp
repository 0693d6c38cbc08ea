/*
 * Forwards the message unchanged to PostWorldMessage and hands back what that returns.
 */
#include "economy/economy_post.h"

#include "inbox/world_post.h"

namespace varnok {

InboxMessage* PostEconomyMessage(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args) {
    return PostWorldMessage(subject, id, args);
}

}  // namespace varnok
