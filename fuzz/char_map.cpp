// Fuzzes the character-map file: whatever the bytes, a load either replaces
// the map or leaves it exactly as it was, and every lookup and case
// translation afterwards stays inside the map.

#include "base/char_map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CharMap map;
    const std::int32_t loaded = map.LoadFromBytes(data, size);
    if (loaded == 0 && (map.IsLoaded() || map.Count() != 0 || map.ExtraCount() != 0)) std::abort();
    for (std::int32_t code = 0; code < 0x10000; code += 7) {
        const std::int32_t index = map.IndexOf(code);
        if (index < 0 || (index != CharMap::kUnknownIndex && index > 255)) std::abort();
    }
    char text[257];
    for (int i = 0; i < 256; ++i) text[i] = static_cast<char>(i == 0 ? 1 : i);
    text[256] = '\0';
    map.ToUpper(text);
    map.ToLower(text);
    for (int b = 0; b < 256; ++b) {
        map.UpperOf(static_cast<std::uint8_t>(b));
        map.LowerOf(static_cast<std::uint8_t>(b));
        map.IndexOfByte(b);
    }
    return 0;
}
