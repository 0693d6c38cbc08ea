// Opening a conversation script for the current user: what most response
// handlers do with the message the user answered.

#include "inbox/message_manager.h"
#include "inbox/scripts/script_player.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok {

std::int32_t MessageManager::StartScript(std::int32_t n, const ObjectRef& partner) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    ScriptPlayer* player = world->GetUserScriptPlayer();
    if (!player) return 0;
    const ObjectRef user = world->Users().GetCurrentUserRef();
    player->Prompt().Clear();
    const std::int32_t opened = player->Open(n, player->Prompt(), partner);
    player->SetUser(user);
    return opened;
}

}  // namespace varnok
