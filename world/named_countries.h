#pragma once
// The countries besides the six main ones (world/main_countries.h) that the
// game's rules name by their country index: the home nations and the heads
// of the country lists.

#include <array>
#include <cstdint>

#include "world/main_countries.h"

namespace varnok {

namespace country {
inline constexpr std::uint16_t kCorvania = 9;
inline constexpr std::uint16_t kEskelund = 26;
inline constexpr std::uint16_t kMorskavia = 61;
inline constexpr std::uint16_t kCaldry = 64;
inline constexpr std::uint16_t kTelvessa = 65;
inline constexpr std::uint16_t kOstreval = 69;
inline constexpr std::uint16_t kPenmarra = 71;
inline constexpr std::uint16_t kQuenmara = 73;
inline constexpr std::uint16_t kRovasca = 83;
inline constexpr std::uint16_t kBrynmoth = 94;
}  // namespace country

// The home nations, Albrenn first: their players are home players at
// Albrenn's clubs, and clubs outside them seldom bid for their players.
inline constexpr std::array<std::uint16_t, 5> kHomeNations{
    country::kAlbrenn, country::kCaldry, country::kPenmarra, country::kNorvale, country::kBrynmoth};

}  // namespace varnok
