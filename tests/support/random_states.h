#pragma once
// Finding a generator state that makes the next draws come out a wanted way,
// so a test can pin a branch that depends on the global generator.

#include <gtest/gtest.h>

#include <cstdint>

namespace varnok::test {

// States tried before a search gives up: every search the tests make succeeds
// within a few thousand.
inline constexpr std::uint32_t kStateSearchLimit = 10000000;

// The first generator state, from 1 up, for which `test` holds. A search that
// finds none within the limit fails the test and answers 1.
template <typename Test>
std::uint32_t FirstState(Test test, std::uint32_t limit = kStateSearchLimit) {
    for (std::uint32_t state = 1; state <= limit; ++state) {
        if (test(state)) return state;
    }
    ADD_FAILURE() << "no generator state up to " << limit << " passes the search";
    return 1;
}

}  // namespace varnok::test
