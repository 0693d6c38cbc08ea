#pragma once
// The delay line of the watched match. The engine runs ahead of the screen:
// after every step each object (the match phases, every player, the ball)
// pushes the record it has just computed into its ring, and the screen reads
// the oldest record kept, 25 steps behind. One process-wide byte, the
// simulation flag, tells every reader whether it runs inside the engine
// (read the live record) or for the display (read the oldest slot).

#include <algorithm>
#include <array>
#include <cstdint>

namespace varnok {

// 1 only while the live match computes a step or fills its rings at
// kick-off; 0 everywhere else.
bool IsSimulating();
void SetSimulating(bool on);

// Records must value-initialise to all zero: the ring's empty slots are
// zeroed records.
template <typename Record>
struct HistoryRing {
    static constexpr std::int32_t kSlots = 26;
    static constexpr std::int32_t kFullCapacity = 25;

    std::array<Record, kSlots> slots{};
    std::int32_t count = 0;
    std::int32_t capacity = 1;

    // Every slot zero, count 0, the given capacity (1 after construction,
    // 25 once the engine is reset).
    void Clear(std::int32_t newCapacity) {
        slots.fill(Record{});
        count = 0;
        capacity = newCapacity;
    }
    // The older records move up one slot (the 26th falls off), the slots
    // from the capacity on are zeroed, the record goes into slot 0.
    void Push(const Record& live) {
        std::move_backward(slots.begin(), slots.end() - 1, slots.end());
        for (std::int32_t i = std::max<std::int32_t>(capacity, 0); i < kSlots; ++i) slots[i] = Record{};
        slots[0] = live;
        count = std::min({count + 1, kSlots, capacity});
    }
    // The oldest kept record leaves the view.
    void Pop() { count = std::max(count - 1, 0); }
    // The slot the display reads: count - 1, or 0 when empty.
    const Record& Displayed() const { return slots[count <= 0 ? 0 : count - 1]; }
    Record& Displayed() { return slots[count <= 0 ? 0 : count - 1]; }
};

// The history view: the live record inside the engine, else the ring's
// displayed slot.
template <typename Record>
const Record& HistoryView(const HistoryRing<Record>& ring, const Record& live) {
    return IsSimulating() ? live : ring.Displayed();
}

}  // namespace varnok
