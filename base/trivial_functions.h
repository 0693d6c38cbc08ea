#pragma once
// Trivial functions that fill empty virtual slots, function-table entries
// and callbacks. The templates take whatever arguments the slot's signature
// has, so `&ReturnZero<Club*, std::int32_t>` fills a slot of type
// std::int32_t (*)(Club*, std::int32_t).

#include <cstdint>

namespace varnok {

// Returns at once.
template <typename... Args>
void DoNothing(Args...) {}

// Returns 1.
template <typename... Args>
std::int32_t ReturnTrue(Args...) {
    return 1;
}

// Returns 0: the default entry of function tables (message handlers, script
// actions, question handlers).
template <typename... Args>
std::int32_t ReturnZero(Args...) {
    return 0;
}

// Returns its object pointer unchanged.
template <typename T>
T* ReturnThis(T* self) {
    return self;
}

// Stores 0 into the 32-bit word it is given.
inline void ZeroValue(std::int32_t* word) {
    if (word) *word = 0;
}

}  // namespace varnok
