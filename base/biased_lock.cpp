#include "base/biased_lock.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace varnok {

constinit thread_local BiasedLock::ThreadRecord* BiasedLock::tRecord = nullptr;

namespace {
// Set once the thread's record has been given back: a thread that is ending
// takes the spin lock from then on.
constinit thread_local bool tRecordReturned = false;
std::atomic<std::uint64_t> g_revocations{0};
}  // namespace

namespace {

#if defined(__linux__) && defined(__NR_membarrier)
long Membarrier(int command) {
    return syscall(__NR_membarrier, command, 0, 0);
}

bool RegisterBarrier() {
    const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
    return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

// A full memory barrier on every running thread of the process.
void AsymmetricBarrier() {
    if (Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
    // The registration belongs to the process's memory: a child made by fork
    // registers again. Failing that, the lock's exclusion is no longer
    // assured, and the process stops rather than share a heap unguarded.
    if (Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 &&
        Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) {
        return;
    }
    std::abort();
}
#else
bool RegisterBarrier() {
    return false;
}

void AsymmetricBarrier() {
    std::abort();
}
#endif

// Records of ended threads, handed to the next threads that need one.
struct RecordStore {
    std::mutex mutex;
    BiasedLock::ThreadRecord* free = nullptr;
};

RecordStore& Store() {
    // Never destroyed: threads may end after static destruction has begun.
    static RecordStore* store = new RecordStore;
    return *store;
}

BiasedLock::ThreadRecord* TakeRecord() {
    RecordStore& store = Store();
    std::lock_guard<std::mutex> hold(store.mutex);
    BiasedLock::ThreadRecord* record = store.free;
    if (record) {
        store.free = record->nextFree;
        record->nextFree = nullptr;
        return record;
    }
    return new BiasedLock::ThreadRecord;
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// Gives the thread's record back when the thread ends.
struct BiasedLockThreadEnd {
    BiasedLock::ThreadRecord* record = nullptr;
    ~BiasedLockThreadEnd() {
        if (!record) return;
        BiasedLock::tRecord = nullptr;
        tRecordReturned = true;
        RecordStore& store = Store();
        std::lock_guard<std::mutex> hold(store.mutex);
        record->nextFree = store.free;
        store.free = record;
    }
};

std::uint64_t BiasedLock::Revocations() {
    return g_revocations.load(std::memory_order_relaxed);
}

bool BiasedLock::BiasAvailable() {
    static const bool available = RegisterBarrier();
    return available;
}

void BiasedLock::LockSlow() {
    spin_.Lock();
    ThreadRecord* self = tRecord;
    ThreadRecord* owner = bias_.load(std::memory_order_relaxed);
    if (owner != nullptr && owner != self) {
        // Revoke: after the barrier the owner either shows its raised counter
        // or sees the bias gone and queues on the spin lock behind us.
        bias_.store(nullptr, std::memory_order_relaxed);
        AsymmetricBarrier();
        g_revocations.fetch_add(1, std::memory_order_relaxed);
        std::uint32_t pauses = 1;
        while (owner->inside.load(std::memory_order_acquire) != 0) {
            if (pauses <= 64) {
                for (std::uint32_t i = 0; i < pauses; ++i) Pause();
                pauses *= 2;
            } else {
                std::this_thread::yield();
            }
        }
        lastSlow_ = nullptr;
        slowRun_ = 0;
        return;
    }
    if (owner != nullptr) return;

    // Unbiased: count the slow entries this thread makes in a row.
    if (self == nullptr || self != lastSlow_) {
        if (self == nullptr) {
            if (tRecordReturned || !BiasAvailable()) return;
            static thread_local BiasedLockThreadEnd giveBack;
            self = TakeRecord();
            giveBack.record = self;
            tRecord = self;
        }
        lastSlow_ = self;
        slowRun_ = 1;
        return;
    }
    if (++slowRun_ >= kBiasAfter) bias_.store(self, std::memory_order_relaxed);
}

}  // namespace varnok
