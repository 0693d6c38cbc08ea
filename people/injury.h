#pragma once
// A player's current injury: its kind (1..37, 0 = none), when it began and
// how long it lasts, in game minutes. It is active while the kind is set and
// fewer than `duration` minutes have passed since `start`.

#include <cstdint>

#include "base/object_ref.h"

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
    // Active, and at least half of its duration is over (in 64 bits).
    bool IsHalfOverAt(std::uint32_t now) const { return IsActiveAt(now) && 2ull * (now - start) >= duration; }
    bool IsHalfOver() const;

    // Sets kind and flag, starts now and draws the duration for the club.
    void StartNow(std::int32_t kind, ObjectRef club, std::uint8_t flag);
    // Sets the kind and draws the duration; the start stays.
    void Start(std::int32_t kind, ObjectRef club);
    // Draws the duration of the kind (global generator) and shortens it by
    // the club's medical reduction when the club has one.
    void DrawDuration(ObjectRef club);
    // now - start, unsigned.
    std::uint32_t MinutesSinceStart() const;
    // The language text of the kind's name; never null.
    const char* KindName() const;
    // A random kind of grade D and up to the highest grade allowed (1 D,
    // 2 C, 3 B, 4 A); two global draws.
    static std::int32_t DrawKind(std::int32_t maxGrade);
    // A random kind of any grade, illnesses included; two global draws.
    static std::int32_t DrawAnyKind();
};

}  // namespace varnok
