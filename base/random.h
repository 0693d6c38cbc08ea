#pragma once
// The minimal-standard generator (state := 16807 x state mod (2^31 - 1)) and the
// one process-wide generator state that the world draws its random numbers from
// and saves with itself.
//
// A state of 0 or of a multiple of 2^31 - 1 would make the generator answer 0
// for ever, so every way of setting a state turns such a value into 1.

#include <cstdint>

namespace varnok {

// 2^31 - 1, the generator's modulus.
inline constexpr std::uint32_t kMinStdModulus = 0x7FFFFFFFu;
// 7^5, the generator's multiplier.
inline constexpr std::uint32_t kMinStdMultiplier = 16807u;
// The global state at program start and after a world reset.
inline constexpr std::uint32_t kInitialGlobalRandomState = 54321u;

// One exact step of the generator on any state (no overflow). Defined here so
// that every draw inlines it, whichever batch of the build its caller is in.
inline std::uint32_t MinStdStep(std::uint32_t state) {
    return static_cast<std::uint32_t>((std::uint64_t{kMinStdMultiplier} * state) % kMinStdModulus);
}

// A private generator with a state of its own.
class MinStdRandom {
public:
    // Starts with state 1.
    MinStdRandom() = default;
    // Starts as Seed(seed) does.
    explicit MinStdRandom(std::uint32_t seed) { Seed(seed); }

    // The seed with its top bit cleared; 0 and 2^31 - 1 (which would stall the
    // generator) become 1.
    void Seed(std::uint32_t seed);
    // Advances the state and answers it (1 .. 2^31 - 2).
    std::uint32_t Next() {
        state_ = MinStdStep(state_);
        return state_;
    }
    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 1;
};

// The state `steps` steps after `state`, in one multiplication by
// 16807^steps mod (2^31 - 1) (that power found by repeated squaring).
std::uint32_t MinStdSkip(std::uint32_t state, std::uint64_t steps);

// Advances the global state and answers it (1 .. 2^31 - 2).
std::uint32_t NextGlobalRandom();
// Advances the global state as `steps` calls of NextGlobalRandom would, for
// draws whose values nobody reads.
void SkipGlobalRandom(std::uint64_t steps);
// The global state as it stands (the value a save stores).
std::uint32_t GlobalRandomState();
// Sets the global state, as a new game or a loaded save does. The value is
// reduced modulo 2^31 - 1, which leaves the sequence unchanged; a result of 0
// becomes 1.
void SetGlobalRandomState(std::uint32_t state);

}  // namespace varnok
