#pragma once
// Formatted lines for the competition log ("Complog.txt"), written only
// while the current competition system logs.

#include <cstdint>

namespace varnok {

// Formats into a bounded buffer (longer lines are cut) and appends the
// text to the current system's log.
void CompLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends `count` copies of the character, then the tail text.
void CompLogRule(char c, std::int32_t count, const char* tail);

}  // namespace varnok
