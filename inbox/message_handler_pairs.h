#pragma once
// The response-handler pairs: for a message id that can be answered, the
// functions run for the user's first and second answer. The pair sits on the
// definition of the posted id, so every text variant of a message answers
// the same way.

#include <cstdint>
#include <span>

#include "inbox/message_definition.h"

namespace varnok {

struct MessageHandlerPair {
    std::int32_t id;
    // Null: the answer does nothing and the call answers 1.
    MessageHandler first;
    MessageHandler second;
};

// The pairs of the game's answerable messages, in id order; an id not
// listed has no answers.
std::span<const MessageHandlerPair> MessageHandlerPairs();

}  // namespace varnok
