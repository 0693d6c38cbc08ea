#include "base/random.h"

#include <atomic>

#include "base/random_range.h"

namespace varnok {

namespace {

// Relaxed loads and stores: the core worker is the generator's only regular
// user, and the state must merely never be torn.
std::atomic<std::uint32_t> g_globalState{kInitialGlobalRandomState};

}  // namespace

std::uint32_t MinStdSkip(std::uint32_t state, std::uint64_t steps) {
    std::uint64_t power = 1;
    std::uint64_t square = kMinStdMultiplier;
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

// The range draws (base/random_range.h) are defined beside the generators so
// that each inlines its generator's step, the global one included, whichever
// unity batch holds this file.

std::int32_t RangeFromDraw(std::uint32_t r, std::int32_t a, std::int32_t b) {
    std::uint32_t ua = static_cast<std::uint32_t>(a);
    std::uint32_t ub = static_cast<std::uint32_t>(b);
    std::uint32_t lo = ua < ub ? ua : ub;
    std::uint32_t hi = ua < ub ? ub : ua;
    float u = static_cast<float>((r >> 12) + 1u) / 524288.0f;
    float span = static_cast<float>(hi - lo);
    float scaled = u * span;
    // A span near 2^32 rounds up in single precision; hi is the largest result.
    std::uint32_t offset = scaled >= 4294967296.0f ? hi - lo : static_cast<std::uint32_t>(scaled);
    return static_cast<std::int32_t>(lo + offset);
}

std::int32_t MinStdRandomInRange(MinStdRandom* generator, std::int32_t a, std::int32_t b) {
    std::uint32_t r = generator ? generator->Next() : NextGlobalRandom();
    return RangeFromDraw(r, a, b);
}

std::int32_t MinStdRandomInRange(std::int32_t a, std::int32_t b) {
    return MinStdRandomInRange(nullptr, a, b);
}

}  // namespace varnok
