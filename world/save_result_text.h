#pragma once
// Words for the result codes of a save or load (the save image's own codes and
// those its chunk owners pass through), for messages to the player and logs.

#include <cstdint>

namespace varnok {

// A short sentence for `code`, never null; "unknown error" for a code no
// part of the save system gives.
const char* SaveResultText(std::int32_t code);

}  // namespace varnok
