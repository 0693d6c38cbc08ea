#pragma once
// Reading one key among a block's direct values, with the default for a
// missing key or a value of another type.

#include <cstdint>
#include <string>

#include "base/base_string.h"
#include "base/r2_cursor.h"

namespace varnok {

// True when a search found the block.
inline bool R2BlockFound(const R2Block& block) {
    return block.node != R2Node::kNoNode && block.found != 0;
}

inline std::int32_t R2Int(R2Block& block, const char* key, std::int32_t defaultValue) {
    R2Node node;
    block.FindValue(key, node);
    std::int32_t v = defaultValue;
    node.GetInt(&v, defaultValue);
    return v;
}

inline float R2Float(R2Block& block, const char* key, float defaultValue) {
    R2Node node;
    block.FindValue(key, node);
    float v = defaultValue;
    node.GetFloat(&v, defaultValue);
    return v;
}

// The string value, or "" when missing.
inline std::string R2String(R2Block& block, const char* key) {
    R2Node node;
    block.FindValue(key, node);
    BaseString text;
    node.GetStringInto(text, "");
    return text.GetText() ? text.GetText() : "";
}

}  // namespace varnok
