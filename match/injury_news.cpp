/*
 * Posts one injury message through the world's message manager, then marks the message it gets
 * back as news.
 */
#include "match/injury_news.h"

#include <cstdint>

#include "base/news_feed.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Category 0 lists a message as an e-mail.
constexpr std::uint8_t kNewsCategory = 1;

}  // namespace

void PostMatchInjuryNews(GameWorld& world, ObjectRef player, MessageArg fixture) {
    InboxMessage* news =
        world.Informer().PostMessage(GeneralNews(), msgid::kMatchInjuryNews, {MessageArg(player), fixture});
    // The delay field carries the category here; a null result leaves nothing to mark.
    if (news) news->delay = kNewsCategory;
}

}  // namespace varnok
