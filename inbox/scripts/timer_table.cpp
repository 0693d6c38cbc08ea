/*
 * Keeps a fixed array of keyed values in which the active flag alone tells a used slot from a free
 * one. Add fills the first free slot, Find and ValueOf answer the first active match, and
 * DailyUpdate wears the values down until a slot is free again. Entries are not moved to close
 * gaps, so an index holds until its entry is reset.
 */
#include "inbox/scripts/timer_table.h"

#include <algorithm>

#include "world/game_clock.h"

namespace varnok {

void TimerEntry::Reset() {
    flags = 0;
    key = 0;
    value = 0;
    subject = ObjectRef();
    decrement = kDefaultDecrement;
}

void TimerEntry::Set(std::int32_t newKey, std::int32_t newValue) {
    flags = kActive;
    key = newKey;
    value = newValue;
    subject = ObjectRef();
    decrement = kDefaultDecrement;
}

// A value at or below 0 also drops key, subject and active flag, which frees the slot. A positive
// value does not activate an inactive entry.
void TimerEntry::SetValue(std::int32_t v) {
    if (v <= 0) {
        Reset();
        return;
    }
    value = std::min(v, kMaxValue);
}

// Takes over only the active bit; the other flag bits of this entry stay.
void TimerEntry::CopyFrom(const TimerEntry& other) {
    flags = static_cast<std::uint8_t>((flags & ~kActive) | (other.flags & kActive));
    key = other.key;
    value = other.value;
    subject = other.subject;
    decrement = other.decrement;
}

std::int32_t TimerTable::Find(std::int32_t start, std::int32_t key, const ObjectRef& subject) const {
    if (start < 0 || start + 1 > kCapacity) return -1;
    for (std::int32_t i = start; i < kCapacity; ++i) {
        const TimerEntry& e = entries_[static_cast<std::size_t>(i)];
        if (e.IsActive() && e.key == key && e.subject.Equals(subject)) return i;
    }
    return -1;
}

TimerEntry* TimerTable::GetEntry(std::int32_t n) {
    return n >= 0 && n < kCapacity ? &entries_[static_cast<std::size_t>(n)] : nullptr;
}

const TimerEntry* TimerTable::GetEntry(std::int32_t n) const {
    return n >= 0 && n < kCapacity ? &entries_[static_cast<std::size_t>(n)] : nullptr;
}

// Does not look for an entry with the same key and subject; of two such entries ValueOf reads the
// one in the lower slot.
std::int32_t TimerTable::Add(const TimerEntry& entry) {
    for (std::int32_t i = 0; i < kCapacity; ++i) {
        TimerEntry& e = entries_[static_cast<std::size_t>(i)];
        if (e.IsActive()) continue;
        e.CopyFrom(entry);
        return i;
    }
    return -1;
}

void TimerTable::Clear() {
    for (TimerEntry& e : entries_) e.Reset();
}

std::int32_t TimerTable::DailyUpdate(const GameClock& clock) {
    if (!clock.IsNewDay()) return 0;
    for (TimerEntry& e : entries_) {
        if (!e.IsActive()) continue;
        if (e.value <= 0) {
            e.Reset();
            continue;
        }
        // With decrement 2 a value of 3 becomes 1, and the next day's -1 resets the entry.
        const std::int32_t next =
            std::min(e.value - static_cast<std::int32_t>(e.decrement), TimerEntry::kMaxValue);
        if (next < 1) {
            e.Reset();
        } else {
            e.value = next;
        }
    }
    return 0;
}

std::int32_t TimerTable::ValueOf(std::int32_t key, const ObjectRef& subject) const {
    const std::int32_t at = Find(0, key, subject);
    return at < 0 ? 0 : entries_[static_cast<std::size_t>(at)].value;
}

std::int32_t TimerTable::ActiveCount() const {
    return static_cast<std::int32_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const TimerEntry& e) { return e.IsActive(); }));
}

}  // namespace varnok
