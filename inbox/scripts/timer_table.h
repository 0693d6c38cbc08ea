#pragma once
// Script timers: the world's memory of what conversations did to people and
// clubs. Each entry is a keyed value about one subject; script effects raise
// or lower it, and every new day takes its decrement off until it is gone.
// Conversation scripts test the values as requirements and scores; the bid
// and contract evaluations and the user's daily turn read single keys.
// The table is not saved: a loaded game starts with an empty one.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class GameClock;

struct TimerEntry {
    static constexpr std::uint8_t kActive = 0x01;
    // Values never rise above this.
    static constexpr std::int32_t kMaxValue = 150;
    static constexpr std::uint16_t kDefaultDecrement = 2;

    std::uint8_t flags = 0;
    std::int32_t key = 0;
    std::int32_t value = 0;
    ObjectRef subject;
    std::uint16_t decrement = kDefaultDecrement;

    bool IsActive() const { return (flags & kActive) != 0; }
    // Inactive, key, value and subject 0, decrement 2.
    void Reset();
    // Active with the key and value, no subject, decrement 2.
    void Set(std::int32_t newKey, std::int32_t newValue);
    // The value capped at 150; 0 or less resets the entry.
    void SetValue(std::int32_t v);
    void CopyFrom(const TimerEntry& other);
};

class TimerTable {
public:
    static constexpr std::int32_t kCapacity = 500;
    // Keys read outside the scripts.
    // The selling club's patience with a bidder: at 100 or more no deal.
    static constexpr std::int32_t kKeySellerPatience = 2;
    // A player's (and the chairman's) patience with the manager.
    static constexpr std::int32_t kKeyPatience = 3;
    // The value at which a patience key refuses.
    static constexpr std::int32_t kRefusalValue = 100;

    TimerTable() { Clear(); }

    // Index of the first active entry at or after start with the key and
    // subject (index and type); -1 when none or when start is outside
    // 0..499.
    std::int32_t Find(std::int32_t start, std::int32_t key, const ObjectRef& subject) const;
    // The entry 0..499, null otherwise.
    TimerEntry* GetEntry(std::int32_t n);
    const TimerEntry* GetEntry(std::int32_t n) const;
    // For indices Find answered.
    TimerEntry& GetEntryUnchecked(std::int32_t n) { return entries_[static_cast<std::size_t>(n)]; }
    // Copies the entry into the first inactive slot: its index, -1 when full.
    std::int32_t Add(const TimerEntry& entry);
    // Resets all 500 entries (world construction, reset, new game).
    void Clear();
    // On a new day each active entry loses its decrement; 0.
    std::int32_t DailyUpdate(const GameClock& clock);

    // The value of the first entry (key, subject), 0 when none.
    std::int32_t ValueOf(std::int32_t key, const ObjectRef& subject) const;
    std::int32_t ActiveCount() const;

private:
    std::array<TimerEntry, kCapacity> entries_{};
};

}  // namespace varnok
