#include "inbox/message_handler_pairs.h"

#include <array>

namespace varnok {

namespace {

// Each answer is added here, under its message id, together with the
// function that carries it out.
constexpr std::array<MessageHandlerPair, 0> kPairs{};

}  // namespace

std::span<const MessageHandlerPair> MessageHandlerPairs() {
    return kPairs;
}

}  // namespace varnok
