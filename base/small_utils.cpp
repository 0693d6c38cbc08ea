#include "base/small_utils.h"

#include <cmath>

namespace varnok {

std::int32_t ByteSum(const char* text) {
    if (text == nullptr) return 0;
    std::uint32_t sum = 0;  // unsigned, so a very long text wraps instead of overflowing
    for (const char* p = text; *p != '\0'; ++p) sum += static_cast<unsigned char>(*p);
    return static_cast<std::int32_t>(sum);
}

float RoundFloat(float x) {
    float t = std::trunc(x);
    return (x - t > 0.5f) ? t + 1.0f : t;
}

}  // namespace varnok
