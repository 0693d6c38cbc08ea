#pragma once
// What the rules and the screens of every layer above the world read of the
// current world in one call: today's date, a language text by its id and the
// inbox.

#include <cstdint>

#include "base/packed_date.h"

namespace varnok {

class MessageManager;

// Today's date and time: the date of the current world's clock count (which
// the clock's own date follows on every step); the zero date without a world.
PackedDate WorldToday();
// Today on the current world's clock with the time of day cleared (00:00).
PackedDate WorldDay();
// The current world's language text of an id; "" (never null) without a
// world, without a language table or when the table has no such text.
const char* LanguageText(std::int32_t id);
// The same for the world's own texts (the names of clubs, places, people and
// competitions): "" (never null) for an id outside the table.
const char* WorldText(std::int32_t id);
// The current world's inbox (its message manager); null without a world.
MessageManager* CurrentInbox();

}  // namespace varnok
