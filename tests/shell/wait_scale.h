#pragma once
// How much longer the window and process tests wait for the game than a
// quiet machine needs. Every limit is a safety net, not a timer: a test that
// passes never waits one out, so each may be generous.
//
// kWaitScale: a sanitized build (VARNOK_TEST_WAIT_SCALE, set by the build)
// runs the game several times slower, and an answer that takes 2 s there is
// no fault. LoadWaitFactor(): a machine busy with other work answers later
// still; the waits on the game (GameProcess, Shoot) stretch their limits by
// it, read again while they wait, so a load that rises meanwhile stretches
// them too.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace varnok::test {

#ifdef VARNOK_TEST_WAIT_SCALE
inline constexpr int kWaitScale = VARNOK_TEST_WAIT_SCALE;
#else
inline constexpr int kWaitScale = 1;
#endif

// The factor on a quiet machine: twice what the game needs there.
inline constexpr double kQuietWaitFactor = 2.0;

// kQuietWaitFactor plus the machine's load per core (its one-minute load
// average over the online cores): 2 on a quiet machine, 4 with two tasks
// ready for every core.
inline double LoadWaitFactor() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    const double cores = static_cast<double>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    return kQuietWaitFactor + std::max(0.0, load) / cores;
}

// `limit` stretched by the load now.
template <class Rep, class Period>
std::chrono::milliseconds UnderLoad(std::chrono::duration<Rep, Period> limit) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double, std::milli>(limit) * LoadWaitFactor());
}

}  // namespace varnok::test
