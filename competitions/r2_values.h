#pragma once
// The small r2 reads the competition text forms share.

#include <cstdint>

#include "base/r2_cursor.h"

namespace varnok {

// True when a search found the block.
inline bool R2BlockFound(const R2Block& block) {
    return block.node != R2Node::kNoNode && block.found != 0;
}

// The integer value `key` of the block, or `fallback` when it is missing.
inline std::int32_t R2IntOf(R2Block& block, const char* key, std::int32_t fallback) {
    R2Node value;
    std::int32_t out = fallback;
    block.FindValue(key, value);
    value.GetInt(&out, fallback);
    return out;
}

}  // namespace varnok
