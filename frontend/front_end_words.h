#pragma once
// Program-wide words of the front end that screens write and conditions read
// (not saved with the world).

#include <array>
#include <cstdint>

namespace varnok::frontend {

// The ten on/off switches the hub screens flip; "Toggle n" reads
// UiConditionToggle[n - 1]. All 0 at start.
inline std::array<std::int32_t, 10> UiConditionToggle{};
// The save slot (0..19) the slot list selected last; 0 at start.
inline std::int32_t CurrentSlotIndex = 0;
// Set while the match screens are up: the tactics screen then does not offer
// the way to the match.
inline std::int32_t MatchScreensFlag = 0;

// The slot-info file name of a slot: "Varnok_<slot>.svi".
inline constexpr const char* kSlotInfoFormat = "Varnok_%d.svi";

}  // namespace varnok::frontend
