#include "ui/runtime/ui_hash.h"

namespace varnok::ui {

std::uint64_t HashName(const char* text) {
    if (text == nullptr) return 0;
    std::uint32_t l = 0;
    std::uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Bytes above 127 count as negative values, as a signed char does.
        const std::int32_t c = static_cast<std::int8_t>(static_cast<std::uint8_t>(*p));
        h = (h & 0x3ffu) + 1u;
        l = (l + static_cast<std::uint32_t>(c)) * h;
    }
    return (static_cast<std::uint64_t>(h) << 32) | l;
}

}  // namespace varnok::ui
