#pragma once
// The codes a page binder is called with (the menu-callback contract): the
// scene is bound, runs one frame, or is torn down. Any other code is a UI
// event the page may answer (On Re-Entry among them).

#include <cstdint>

namespace varnok::frontend {

inline constexpr std::int32_t kBind = 0;
inline constexpr std::int32_t kFrame = 1;
inline constexpr std::int32_t kTeardown = 2;

}  // namespace varnok::frontend
