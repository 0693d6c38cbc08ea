#pragma once
// The application's icon (icon 128): the frame window's big icon and the
// picture of the About box. A crest painted here, so that the program
// carries it whatever its data folder holds.

#include <cstdint>
#include <vector>

namespace varnok::shell {

inline constexpr std::int32_t kAppIconId = 128;
inline constexpr std::int32_t kAppIconSide = 32;

// kAppIconSide x kAppIconSide pixels (0xAARRGGBB), row by row from the top;
// transparent outside the crest.
const std::vector<std::uint32_t>& AppIconPixels();

}  // namespace varnok::shell
