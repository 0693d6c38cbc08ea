#pragma once
// The UI's 64-bit name hash. Element names, callback names and texture-usage
// entries are matched by it (most callers keep only the low 32 bits).

#include <cstdint>

namespace varnok::ui {

// Two 32-bit words l (low half) and h (high half) start at 0; for every byte c
// of the text, taken as a signed char: h = (h & 0x3ff) + 1, l = (l + c) x h,
// both modulo 2^32. A null or empty text gives 0.
std::uint64_t HashName(const char* text);

// The low 32 bits of HashName.
inline std::uint32_t HashNameLow(const char* text) {
    return static_cast<std::uint32_t>(HashName(text));
}

}  // namespace varnok::ui
