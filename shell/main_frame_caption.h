#pragma once
// The main window's caption: the game's title followed by the season it
// begins in ("Galdric 2006/2007 -"). The caption names the first season
// whatever season is being played.

#include <cstdio>
#include <string>

#include "base/packed_date.h"

namespace varnok::shell {

inline constexpr const char* kGameTitle = "Galdric";
// The years of the first season.
inline constexpr int kFirstSeasonStartYear = kFirstGameYear;
inline constexpr int kFirstSeasonEndYear = kFirstGameYear + 1;

inline std::string FrameCaption() {
    char caption[64];
    std::snprintf(caption, sizeof(caption), "%s %d/%d -", kGameTitle, kFirstSeasonStartYear,
                  kFirstSeasonEndYear);
    return caption;
}

}  // namespace varnok::shell
