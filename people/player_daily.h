#pragma once
// A player's day, run once per game day for every active player in the
// player table's slot order. The order of the steps matters (later steps see
// what earlier ones changed): contract expiry and renewal, fitness recovery,
// injuries, the season reset on 1 July, the monthly and weekly form
// averages, the month countdowns, random status news, the Tuesday mood and
// loyalty payments, and the morale drift.

#include <cstdint>
#include <vector>

namespace varnok {

class Player;

// The finance category of a loyalty payment.
inline constexpr std::int32_t kLoyaltyPaymentCategory = 49;
// A player whose contract ends at a club with more fit players than this is
// released; otherwise his contract is renewed.
inline constexpr std::int32_t kReleaseAboveFitPlayers = 20;

// What one pass of the players' days finds out about each club that no
// player's day can change: whether a human user runs it and whether its
// league has started its season. Each club is looked up once a pass instead
// of twice for every one of its players. Good for one pass at one minute.
class ClubDayMemo {
public:
    // Whether the club at `index` is known; its two answers when it is.
    bool Find(std::uint32_t index, bool* human, bool* leagueStarted) const;
    void Keep(std::uint32_t index, bool human, bool leagueStarted);

private:
    static constexpr std::uint8_t kKnown = 1;
    static constexpr std::uint8_t kHuman = 2;
    static constexpr std::uint8_t kLeagueStarted = 4;
    std::vector<std::uint8_t> clubs_;
};

// One day of the player at clock minute `now`; `newMonth` when the clock's
// step began a new month. `memo`, when given, serves every player of one
// pass at the same minute.
void PlayerDailyUpdate(Player& player, std::uint32_t now, bool newMonth, ClubDayMemo* memo = nullptr);

}  // namespace varnok
