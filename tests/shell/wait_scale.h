#pragma once
// How many times longer the window and process tests wait for the game: a
// sanitized build (VARNOK_TEST_WAIT_SCALE, set by the build) runs the game
// several times slower, and an answer that takes 2 s there is no fault.

namespace varnok::test {

#ifdef VARNOK_TEST_WAIT_SCALE
inline constexpr int kWaitScale = VARNOK_TEST_WAIT_SCALE;
#else
inline constexpr int kWaitScale = 1;
#endif

}  // namespace varnok::test
