#pragma once
// A spin lock over one 32-bit word (0 free, 1 held), used by the heaps to
// guard their lists. Acquiring busy-waits: heap operations are short, so a
// waiting thread never sleeps. While the word is held the waiter backs off:
// the processor's pause hint, twice as many each round up to a bound, then
// a yield of its time slice, so two threads on one heap do not keep
// bouncing the word's cache line between them.

#include <atomic>
#include <cstdint>

namespace varnok {

class SpinLock {
public:
    void Lock() {
        for (;;) {
            std::int32_t expected = 0;
            if (word_.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
                return;
            }
            // Wait on plain reads so the cache line is not bounced by writes.
            if (word_.load(std::memory_order_relaxed) != 0) WaitWhileHeld();
        }
    }

    void Unlock() { word_.store(0, std::memory_order_release); }

private:
    void WaitWhileHeld();

    std::atomic<std::int32_t> word_{0};
};

// Holds a SpinLock for the lifetime of the guard.
class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock& lock) : lock_(lock) { lock_.Lock(); }
    ~SpinLockGuard() { lock_.Unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& lock_;
};

}  // namespace varnok
