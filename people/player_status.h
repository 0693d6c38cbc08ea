#pragma once
// A player's transfer status as it changes: the one operation that changes it
// with all its guards and side effects (clubs bidding for a listed player,
// the news and the messages to a human manager), the weekly playing-time mood
// that makes good players at weak clubs unsettled and then ask for a
// transfer, and the random news about an unsettled or listed player.
//
// Clubs, the transfer list and the inbox are reached through PlayerServices.

#include <cstdint>

#include "base/time_units.h"
#include "inbox/message_ids.h"

namespace varnok {

class Player;

// Messages of the status rules.
inline constexpr std::int32_t kTooManyListedMessage = msgid::kTooManyListed;
inline constexpr std::int32_t kTooManyTransferListedMessage = msgid::kTooManyTransferListed;
inline constexpr std::int32_t kListingAdviceMessage = msgid::kListingAdvice;
// A human manager's roster must have held him this long before the listing
// advice is given again (90 days).
inline constexpr std::uint32_t kListingAdviceMinutes = 90u * kMinutesPerDay;
// Months a temporary status (8192) holds.
inline constexpr std::int32_t kTemporaryStatusMonths = 3;

// Changes the status to `value` (see below). Two global draws are always
// taken first. Nothing changes for a released, frozen or generated player,
// nor while the transfer list holds a record of him in state 16; a
// running-out contract (2048) only gives way to a release when no loan marker
// is set; a player on loan (a loan club or status 16384) only takes the
// unsettled bits.
//   1 -> 1; 2, 4, 8 -> added to the kept bits; 8192 -> held 3 months;
//   16384 -> 16384; 16..128 -> listed, and every club may bid for him;
//   256, 512 -> loan listed; 1024 -> released (no contract, off his club's
//   roster); 2048 -> contract running out; any other value changes nothing.
// At a club a human manages, many listed players bring the board's
// messages; an unsettled or listed player at a club may make the news.
void SetTransferStatus(Player& player, std::uint16_t value);

// The Tuesday mood of a player at a club; `change` is how far his rating
// above his team's strength moved since his relative rating was last kept.
void WeeklyMood(Player& player, std::int8_t change);

// News about an unsettled or listed player (two or three global draws);
// nothing for a content player.
void RandomStatusNews(Player& player);

}  // namespace varnok
