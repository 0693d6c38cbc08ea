#pragma once
// The six countries with the main leagues, the ones a game can be played in,
// by their country index, and each one's domestic cups.

#include <array>
#include <cstdint>

namespace varnok {

namespace country {
inline constexpr std::uint16_t kAlbrenn = 29;
inline constexpr std::uint16_t kVallonde = 34;
inline constexpr std::uint16_t kHestria = 36;
inline constexpr std::uint16_t kTavoria = 45;
inline constexpr std::uint16_t kNorvale = 76;
inline constexpr std::uint16_t kCastelvera = 82;
}  // namespace country

// The country of the public and the press (ObjectType::kPublic), whatever
// the reference's index, and of the journalists' names.
inline constexpr std::uint16_t kPublicCountry = country::kAlbrenn;

// The six main countries in their fixed order.
inline constexpr std::array<std::uint16_t, 6> kMainCountries{country::kAlbrenn, country::kVallonde,
                                                             country::kHestria, country::kTavoria,
                                                             country::kNorvale, country::kCastelvera};

// A main country's domestic cups: the competition definitions of its first
// and its second cup (0: it has none).
struct DomesticCups {
    std::uint16_t country;
    std::int32_t first;
    std::int32_t second;
};
inline constexpr std::array<DomesticCups, 6> kDomesticCups{{{country::kAlbrenn, 29, 30},
                                                            {country::kVallonde, 64, 63},
                                                            {country::kHestria, 62, 0},
                                                            {country::kTavoria, 67, 0},
                                                            {country::kNorvale, 65, 66},
                                                            {country::kCastelvera, 61, 0}}};

// The domestic cups of a country index; null for a country that is not a
// main country.
constexpr const DomesticCups* DomesticCupsOf(std::int32_t country) {
    for (const DomesticCups& cups : kDomesticCups) {
        if (cups.country == country) return &cups;
    }
    return nullptr;
}

}  // namespace varnok
