#include "base/random.h"

#include <atomic>

namespace varnok {

namespace {

constexpr std::uint64_t kMultiplier = 16807u;

// Relaxed loads and stores: the core worker is the generator's only regular
// user, and the state must merely never be torn.
std::atomic<std::uint32_t> g_globalState{kInitialGlobalRandomState};

}  // namespace

std::uint32_t MinStdStep(std::uint32_t state) {
    return static_cast<std::uint32_t>((kMultiplier * state) % kMinStdModulus);
}

std::uint32_t MinStdSkip(std::uint32_t state, std::uint64_t steps) {
    std::uint64_t power = 1;
    std::uint64_t square = kMultiplier;
    for (; steps != 0; steps >>= 1) {
        if (steps & 1) power = power * square % kMinStdModulus;
        square = square * square % kMinStdModulus;
    }
    return static_cast<std::uint32_t>(power * state % kMinStdModulus);
}

void MinStdRandom::Seed(std::uint32_t seed) {
    std::uint32_t state = seed & kMinStdModulus;
    state_ = (state == 0 || state == kMinStdModulus) ? 1u : state;
}

std::uint32_t MinStdRandom::Next() {
    state_ = MinStdStep(state_);
    return state_;
}

std::uint32_t NextGlobalRandom() {
    std::uint32_t next = MinStdStep(g_globalState.load(std::memory_order_relaxed));
    g_globalState.store(next, std::memory_order_relaxed);
    return next;
}

void SkipGlobalRandom(std::uint64_t steps) {
    if (steps == 0) return;
    g_globalState.store(MinStdSkip(g_globalState.load(std::memory_order_relaxed), steps),
                        std::memory_order_relaxed);
}

std::uint32_t GlobalRandomState() {
    return g_globalState.load(std::memory_order_relaxed);
}

void SetGlobalRandomState(std::uint32_t state) {
    std::uint32_t reduced = state % kMinStdModulus;
    g_globalState.store(reduced == 0 ? 1u : reduced, std::memory_order_relaxed);
}

}  // namespace varnok
