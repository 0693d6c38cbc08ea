#pragma once
// Words for the result codes of a save or load (the save image's own codes and
// those its chunk owners pass through), for messages to the player and logs.

#include <cstdint>
#include <string>

namespace varnok {

// A short sentence for `code`, never null; "unknown error" for a code no
// part of the save system gives.
const char* SaveResultText(std::int32_t code);

// SaveResultText(code) followed by " (code <code>)", as the screens and
// the log give a failed save's reason.
std::string SaveResultLine(std::int32_t code);

// Why a load was refused, in a word for the player: "unreadable" (the file
// is missing, cannot be opened or is no regular file), "not a save", "too
// large" (more than any world's save), or "damaged" for every other
// refusal. Never null.
const char* LoadRefusalWord(std::int32_t code);

}  // namespace varnok
