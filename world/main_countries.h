#pragma once
// The six countries with the main leagues, the ones a game can be played in,
// by their country index, and the figures the rules give each of them: one
// row a country in kMainCountryFigures.

#include <array>
#include <cstddef>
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

// A main country's domestic cups: the competition definitions of its first
// and its second cup (0: it has none).
struct DomesticCups {
    std::int32_t first;
    std::int32_t second;
};

// What the rules give a main country.
struct MainCountryFigures {
    std::uint16_t country;
    // The competition definition of its main league: the top division whose
    // last table the qualification questions read (the band of places that
    // already qualify, the European winner's place) for the country's
    // competitions. A definition the world does not have is a country
    // without a league of its own.
    std::int32_t mainLeague;
    // The league whose leading club gives the transfer-window months the
    // country's screens show. The months are the world calendar's, the same
    // for every top division, so a country may show another's: Norvale shows
    // those of Albrenn's Division One (1) rather than of its own top division
    // (mainLeague, 6), which the sample world does not have.
    std::int32_t windowLeague;
    DomesticCups cups;
    // The qualification questions' place limit for the European winner in
    // the country's league: in last year's table (questions 11 and 17) and
    // in this year's (question 12).
    std::int32_t winnerPlacesLastYear;
    std::int32_t winnerPlacesThisYear;
    // The tenths of the television money (season payments and merit) a club
    // of the country receives.
    std::int32_t tvTenths;
    // The two figures of the country's screen (its data fields 84 and 85).
    std::int32_t figureA;
    std::int32_t figureB;
};

// The six main countries' figures, in the countries' fixed order.
// clang-format off
inline constexpr std::array<MainCountryFigures, 6> kMainCountryFigures{{
    // country              league  windows  cups      winner places  tv  figures
    {country::kAlbrenn,     1,      1,       {29, 30}, 6, 8,          10, 4, 4},
    {country::kVallonde,    13,     13,      {64, 63}, 5, 6,          7,  3, 3},
    {country::kHestria,     10,     10,      {62, 0},  5, 6,          8,  3, 3},
    {country::kTavoria,     16,     16,      {67, 0},  6, 7,          10, 4, 3},
    {country::kNorvale,     6,      1,       {65, 66}, 5, 5,          7,  2, 3},
    {country::kCastelvera,  19,     19,      {61, 0},  6, 7,          9,  4, 3},
}};
// clang-format on

// The six main countries in their fixed order.
inline constexpr std::array<std::uint16_t, kMainCountryFigures.size()> kMainCountries = [] {
    std::array<std::uint16_t, kMainCountryFigures.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kMainCountryFigures[i].country;
    return out;
}();

// The figures of a country index; null for a country that is not a main
// country.
constexpr const MainCountryFigures* MainCountryFiguresOf(std::int32_t country) {
    for (const MainCountryFigures& figures : kMainCountryFigures) {
        if (figures.country == country) return &figures;
    }
    return nullptr;
}

// The domestic cups of a country index; null for a country that is not a
// main country. (It reads the table itself: a null test of a pointer into
// the table is no constant expression under the undefined-behaviour
// sanitizer.)
constexpr const DomesticCups* DomesticCupsOf(std::int32_t country) {
    for (const MainCountryFigures& figures : kMainCountryFigures) {
        if (figures.country == country) return &figures.cups;
    }
    return nullptr;
}

}  // namespace varnok
