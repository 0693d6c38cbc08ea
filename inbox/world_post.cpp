/*
 * Posts an inbox message through the current world's informer, giving null when there is no world;
 * the longer overload calls the shorter one and then sets the second reference.
 */
#include "inbox/world_post.h"

#include <span>

#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "world/game_world.h"

namespace varnok {

InboxMessage* PostWorldMessage(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args) {
    GameWorld* world = CurrentWorld();
    if (!world) return nullptr;
    return world->Informer().PostMessage(subject, id, std::span<const MessageArg>(args.begin(), args.size()));
}

InboxMessage* PostWorldMessage(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args,
                               ObjectRef secondRef) {
    InboxMessage* message = PostWorldMessage(subject, id, args);
    // A null secondRef leaves whatever reference the message already has.
    if (message && !secondRef.IsNull()) message->secondRef = secondRef;
    return message;
}

}  // namespace varnok
