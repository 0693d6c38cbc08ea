#pragma once
// The share of a projected figure that one window of a quick match commits:
// x = the window's length over the match length, in single precision.

#include <cstdint>

namespace varnok {

inline float WindowShare(std::int32_t from, std::int32_t to, std::int32_t matchLength) {
    return static_cast<float>(to - from) / static_cast<float>(matchLength);
}

// Adds trunc(x * other's field) (rounded: trunc(x * value + 0.5)) to the
// word's field, wrapping within the field's width.
template <typename Field>
void AddWindowShare(std::uint32_t& word, std::uint32_t otherWord, float x, bool rounded) {
    const float share = x * static_cast<float>(Field::Get(otherWord));
    word = Field::Add(word, static_cast<std::int32_t>(rounded ? share + 0.5f : share));
}

}  // namespace varnok
