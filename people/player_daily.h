#pragma once
// A player's day, run once per game day for every active player in the
// player table's slot order. The order of the steps matters (later steps see
// what earlier ones changed): contract expiry and renewal, fitness recovery,
// injuries, the season reset on 1 July, the monthly and weekly form
// averages, the month countdowns, random status news, the Tuesday mood and
// loyalty payments, and the morale drift.

#include <cstdint>

namespace varnok {

class Player;

// The finance category of a loyalty payment.
inline constexpr std::int32_t kLoyaltyPaymentCategory = 49;
// A player whose contract ends at a club with more fit players than this is
// released; otherwise his contract is renewed.
inline constexpr std::int32_t kReleaseAboveFitPlayers = 20;

// One day of the player at clock minute `now`; `newMonth` when the clock's
// step began a new month.
void PlayerDailyUpdate(Player& player, std::uint32_t now, bool newMonth);

}  // namespace varnok
