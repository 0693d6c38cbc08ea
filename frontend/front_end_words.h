#pragma once
// Program-wide words of the front end that screens write and conditions read
// (not saved with the world).

#include <array>
#include <cstdint>

#include "base/object_ref.h"
#include "people/player_search.h"

namespace varnok::frontend {

// The ten on/off switches the hub screens flip; "Toggle n" reads
// UiConditionToggle[n - 1]. All 0 at start.
inline std::array<std::int32_t, 10> UiConditionToggle{};
// The save slot (0..19) the slot list selected last; 0 at start.
inline std::int32_t CurrentSlotIndex = 0;
// Set while the match screens are up: the tactics screen then does not offer
// the way to the match.
inline std::int32_t MatchScreensFlag = 0;

// The two counters of the options screens (0..10) that nothing else reads.
inline std::int32_t HubCounterA = 0;
inline std::int32_t HubCounterB = 0;
// Set by the busy screen's stop button: fast-forward ends at its next ask.
inline std::int32_t FastForwardStopRequest = 0;

// Why FAST FWD did not start, for home to say (kFastForwardStarted: it
// started, or nothing to say); home clears it once said.
enum FastForwardRefusal : std::int32_t {
    kFastForwardStarted = 0,
    kFastForwardInSeason = 1,       // the season's matches are on
    kFastForwardMessageWaits = 2,   // the board's message about the ground waits
    kFastForwardJobOfferWaits = 3,  // a job offer waits (no club)
    kFastForwardMatchTomorrow = 4,  // the club's next match is tomorrow
    kFastForwardMatchToday = 5      // the club's next match is today
};
inline std::int32_t FastForwardRefused = kFastForwardStarted;

// The slot (1..20) a save has just been written to, for home to say (0:
// nothing to say); home clears it once said.
inline std::int32_t SavedSlotNotice = 0;

// Games loaded so far: a screen kept open through a load (home, under the
// load screen) shows the loaded game afresh when it sees the count move.
inline std::uint32_t LoadedGameCount = 0;

// What the friendly-match screens chose, handed to the user's conversation
// when he commits: the opponent club, the date (a packed date's value) and
// home (1) or away (0).
struct FriendlyChoice {
    ObjectRef opponent;
    std::uint32_t date = 0;
    std::int32_t homeAway = 0;
};
inline FriendlyChoice FriendlySettings{};
// The choice back to none (no opponent, no day, away) with each game
// started or loaded, whose clubs and days a choice of another game does not
// name.
inline void ForgetFriendlyChoice() {
    FriendlySettings = FriendlyChoice{};
}

// The transfer news page's filters: a position group and a transfer status
// of the player search's lists (people/player_search.h), a country (empty:
// any), and the remembered choice of each of their three boxes.
struct TransferNewsChoice {
    std::int32_t positionGroup = kSearchPositionAny;
    std::int32_t transferStatus = kSearchStatusAny;
    ObjectRef country;
    std::int32_t positionIndex = 0;
    std::int32_t statusIndex = 0;
    std::int32_t countryIndex = 0;
};
inline TransferNewsChoice TransferNewsSettings{};

// The club browser's choice: a country and its remembered row, and a
// competition (type 21 or 38) and its remembered row.
struct BrowserChoice {
    ObjectRef country;
    std::int32_t countryIndex = 0;
    ObjectRef competition;
    std::int32_t competitionRow = 0;
};
inline BrowserChoice BrowserSettings{};

// The slot-info file name of a slot: "Varnok_<slot>.svi".
inline constexpr const char* kSlotInfoFormat = "Varnok_%d.svi";

}  // namespace varnok::frontend
