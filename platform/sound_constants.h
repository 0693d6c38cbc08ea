#pragma once
// Values the sound library's callers pass: loop modes and channel choices.

#include <cstdint>

namespace varnok::platform {

// Loop modes of a channel or stream.
inline constexpr std::uint32_t kSoundLoopOff = 1;
inline constexpr std::uint32_t kSoundLoopNormal = 2;
// Ask for any free channel.
inline constexpr std::int32_t kSoundFreeChannel = -1;
// Pan: 0 left, 128 centre, 255 right.
inline constexpr std::int32_t kSoundPanCentre = 128;

}  // namespace varnok::platform
