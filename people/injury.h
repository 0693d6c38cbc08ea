#pragma once
// A player's current injury: its kind (1..37, 0 = none), when it began and
// how long it lasts, in game minutes. It is active while the kind is set and
// fewer than `duration` minutes have passed since `start`.

#include <cstdint>

namespace varnok {

struct Injury {
    std::int32_t kind = 0;
    std::uint32_t start = 0;
    std::uint32_t duration = 0;
    // Set by the caller that starts an injury (1 a recurrence, 0 an illness);
    // saved with the player.
    std::uint8_t flag = 0;

    // No injury: kind 0, start = now (0 without a world), duration 0, flag 0.
    void Clear();
    // kind != 0 and (now - start) < duration, unsigned.
    bool IsActiveAt(std::uint32_t now) const { return kind != 0 && now - start < duration; }
    // The same at the current world's clock.
    bool IsActive() const;
};

}  // namespace varnok
