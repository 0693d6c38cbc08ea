#include "base/spin_lock.h"

#include <thread>

namespace varnok {

namespace {

// Pause hints of the longest back-off round before the waiter yields.
constexpr std::uint32_t kMaxPauses = 64;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void SpinLock::WaitWhileHeld() {
    std::uint32_t pauses = 1;
    while (word_.load(std::memory_order_relaxed) != 0) {
        if (pauses <= kMaxPauses) {
            for (std::uint32_t i = 0; i < pauses; ++i) Pause();
            pauses *= 2;
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace varnok
