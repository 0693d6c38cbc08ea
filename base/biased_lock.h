#pragma once
// A lock biased to the thread that uses it alone: the heaps' lock.
//
// Most heaps are used by one thread at a time for long stretches, and there a
// spin lock's locked compare-and-exchange is the largest cost of an
// allocation. Once one thread has taken the lock many times in a row with no
// other thread between, the lock is biased to it: that thread then enters and
// leaves with plain stores to a counter of its own, and no locked instruction.
//
// Entering on the biased path is a store-then-load (raise the own counter,
// then read that the bias still names this thread) with only a compiler
// barrier between, which another thread cannot order against with its own
// fences alone. A thread that wants the lock while it is biased to another
// therefore takes the spin lock, clears the bias, and issues an asymmetric
// barrier (`membarrier`, private expedited), which runs a full memory barrier
// on every running thread of the process: after it, either the owner's raised
// counter is visible (and the revoker waits for it to fall back to zero), or
// the owner's read sees the bias cleared (and it queues on the spin lock). The
// bias then stays off until one thread again takes the lock many times in a
// row. Where the barrier is not available the lock is never biased and every
// entry takes the spin lock.
//
// Each thread's counter lives in a record handed out on its first slow entry
// and given back when the thread ends; a record handed to a later thread
// keeps any bias it held, which is sound as a record serves one thread at a
// time. A thread holds at most one such lock at a time (a heap never takes
// another heap's lock inside its own): a revoking thread waits for the
// owner's counter, which counts every biased lock it is inside.

#include <atomic>
#include <cstdint>

#include "base/spin_lock.h"

namespace varnok {

class BiasedLock {
public:
    struct ThreadRecord;

    // Returns the calling thread's record when the lock was entered on the
    // biased path, null when through the spin lock; the value is given back to
    // Unlock.
    ThreadRecord* Lock() {
        ThreadRecord* self = tRecord;
        if (self != nullptr && bias_.load(std::memory_order_relaxed) == self) {
            EnterCounter(self);
            // The asymmetric barrier of a revoking thread stands in for a full
            // fence here; only the compiler must keep the store before the load.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (bias_.load(std::memory_order_relaxed) == self) return self;
            LeaveCounter(self);
        }
        LockSlow();
        return nullptr;
    }

    void Unlock(ThreadRecord* biased) {
        if (biased != nullptr) {
            LeaveCounter(biased);
        } else {
            spin_.Unlock();
        }
    }

    // True while the lock is biased to the calling thread (for tests).
    bool IsBiasedToThisThread() const {
        return tRecord != nullptr && bias_.load(std::memory_order_relaxed) == tRecord;
    }
    // Biases taken away from their threads so far, over every lock (for tests).
    static std::uint64_t Revocations();
    // True when the process can issue the asymmetric barrier, so a lock may be biased.
    static bool BiasAvailable();
    // Slow entries in a row by one thread after which the lock is biased to it.
    static constexpr std::uint32_t kBiasAfter = 256;

private:
    friend struct BiasedLockThreadEnd;

    static void EnterCounter(ThreadRecord* self);
    static void LeaveCounter(ThreadRecord* self);
    void LockSlow();

    // Declared constinit so the inline paths read it without a thread-local wrapper call.
    static constinit thread_local ThreadRecord* tRecord;

    std::atomic<ThreadRecord*> bias_{nullptr};
    SpinLock spin_;
    // Read and written only while the spin lock is held.
    ThreadRecord* lastSlow_ = nullptr;
    std::uint32_t slowRun_ = 0;
};

// The record of one thread: the counter it raises while inside a lock biased to it.
struct BiasedLock::ThreadRecord {
    alignas(64) std::atomic<std::uint32_t> inside{0};
    ThreadRecord* nextFree = nullptr;
};

inline void BiasedLock::EnterCounter(ThreadRecord* self) {
    // Only the owning thread writes its counter: a plain add, no locked instruction.
    self->inside.store(self->inside.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void BiasedLock::LeaveCounter(ThreadRecord* self) {
    // Release: a revoking thread that reads the counter back at zero sees every
    // change made inside.
    self->inside.store(self->inside.load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

// Holds a BiasedLock for the lifetime of the guard.
class BiasedLockGuard {
public:
    explicit BiasedLockGuard(BiasedLock& lock) : lock_(lock), biased_(lock.Lock()) {}
    ~BiasedLockGuard() { lock_.Unlock(biased_); }
    BiasedLockGuard(const BiasedLockGuard&) = delete;
    BiasedLockGuard& operator=(const BiasedLockGuard&) = delete;

private:
    BiasedLock& lock_;
    BiasedLock::ThreadRecord* biased_;
};

}  // namespace varnok
