#pragma once
// The sides a search for players can ask for, one list for every search that
// takes one: the player search (the screens' filter and the world's list
// request), which stores the code the search screen's side box shows, and a
// scout's search of a country, whose order keeps its own filter code (saved
// in his record). Each side's meaning is the label the search screen shows
// for it: 15 reads "Right sided" and 16 "Left sided", so a scout sent with
// 15 looks for right-sided players as the player search lists them.

#include <cstdint>

#include "people/playing_position.h"

namespace varnok {

// The codes of the search screen's side box.
enum SearchSideCode : std::int32_t {
    kSearchSideAny = 13,
    kSearchCentral = 14,
    kSearchRightSided = 15,
    kSearchLeftSided = 16,
};

// The side filter of a scout's search order.
enum ScoutSideFilter : std::int32_t {
    kScoutSideAny = 0,
    kScoutSideLeft = 1,
    kScoutSideCentral = 2,
    kScoutSideRight = 3,
};

struct SearchSide {
    SearchSideCode searchCode;
    ScoutSideFilter scoutFilter;
    // The positions on the side; null for any side.
    bool (*fits)(std::int32_t position);
};

inline constexpr SearchSide kSearchSides[] = {
    {kSearchSideAny, kScoutSideAny, nullptr},
    {kSearchCentral, kScoutSideCentral, &IsCentral},
    {kSearchRightSided, kScoutSideRight, &IsRightSided},
    {kSearchLeftSided, kScoutSideLeft, &IsLeftSided},
};

// The side of a search screen's code, or of a scout's filter; null for a
// code outside the list.
inline const SearchSide* SideOfSearchCode(std::int32_t code) {
    for (const SearchSide& side : kSearchSides)
        if (side.searchCode == code) return &side;
    return nullptr;
}
inline const SearchSide* SideOfScoutFilter(std::int32_t filter) {
    for (const SearchSide& side : kSearchSides)
        if (side.scoutFilter == filter) return &side;
    return nullptr;
}

// Whether a position lies on a side (every position lies on the any side).
inline bool OnSide(const SearchSide& side, std::int32_t position) {
    return !side.fits || side.fits(position);
}

}  // namespace varnok
