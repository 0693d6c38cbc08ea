#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok {

// A state machine's table of steps: one entry per state, listed in the
// order of the states' codes, each with the step that runs it.
template <typename StepFunction>
struct StateStep {
    std::uint32_t state;
    StepFunction step;
};

// True when the states rise strictly, so each state is listed once (checked
// at compile time by the table's owner; an entry without a step is a state
// with no step, which FindStateStep answers as such).
template <typename StepFunction, std::size_t N>
constexpr bool EachStateListedOnceInOrder(const std::array<StateStep<StepFunction>, N>& steps) {
    for (std::size_t i = 1; i < N; ++i) {
        if (steps[i - 1].state >= steps[i].state) return false;
    }
    return true;
}

// The step of `state`, or a null step when the table has none.
template <typename StepFunction, std::size_t N>
constexpr StepFunction FindStateStep(const std::array<StateStep<StepFunction>, N>& steps,
                                     std::uint32_t state) {
    for (const StateStep<StepFunction>& entry : steps) {
        if (entry.state == state) return entry.step;
    }
    return nullptr;
}

}  // namespace varnok
