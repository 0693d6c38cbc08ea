#pragma once
// Small helpers the staff's comment texts share: copying a language string
// into a caller's buffer and the packed form of a reference that seeds the
// fixed text variants.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/object_ref.h"
#include "base/string_table.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

// Copies language string `id` into the buffer (cut to fit, terminated); ""
// when the world has no such text. Nothing for a null or empty buffer.
inline void CopyLanguageString(std::int32_t id, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", LanguageText(id));
}

// The reference as type x 2^24 + index.
inline std::uint32_t PackedTypeIndex(ObjectRef ref) {
    return (static_cast<std::uint32_t>(ref.type) << 24) + ref.index;
}

}  // namespace varnok
