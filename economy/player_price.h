#pragma once
// A player's price in the transfer market: his market value, the fee his
// club asks of a given buyer, and the fee a computer club offers. Amounts are
// whole pounds rounded to fee steps; factors are single precision and every
// conversion to an integer truncates.
//
// The player and clubs are read through the installed TransferWorld.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

struct TransferPlayerFacts;

// The ability mix (3 x current rating + 2 x h) / 5, with h his current rating
// from his decline age on and his raw ability before it.
std::int32_t AbilityMix(const TransferPlayerFacts& player);

// The value factors, each a step table of player_price.cpp read at its
// argument.
// Ability-mix factor: 0.015 for a mix up to 64, then one step per point of
// 65..100 (a mix above 100 uses 100's factor).
float AbilityMixFactor(std::int32_t mix);
// Age factor: one step per year, the age held within 28..37.
float ValueAgeFactor(std::int32_t age);
// Playing-time factor: one step per 5 points of a percentage 0..100 (held
// within it).
float PlayingTimeFactor(std::int32_t percent);
// Average-rating factor for an average in hundredths: the first step up to
// 500, one step per 25 above it, 1.75 above the last step's 975.
float AverageRatingFactor(std::int32_t average);
// Position factor by group: defender 0.8, midfielder 0.95, attacker 1.2,
// goalkeeper 0.75; 1 for anything else.
float PositionPriceFactor(std::int32_t group);
// Club-level factor: level 2 0.8, 3 0.6, 4 0.4, any other 1.
float ClubLevelFactor(std::int32_t level);

// The market value (at least 1000). With useSetPrice his set price, when he
// has one, answers as it is. Without allowNoClub a player without a club is
// worth 0. `club` is not read. 0 for a reference that names no player.
std::uint32_t PlayerValue(ObjectRef player, ObjectRef club, bool allowNoClub, bool useSetPrice);
// The fee his club asks of the buyer: the value with a premium and a random
// factor of 0..25 % that stays the same for the same buyer and player, cut
// for a short contract and for an option-B player of a selling club. 0 for a
// player without a club, a free agent or one whose contract ends within a
// month. With useSetPrice his set price is answered unchanged.
std::uint32_t PlayerAskingPrice(ObjectRef player, ObjectRef buyer, bool useSetPrice);
// The same with the player's facts already looked up.
std::uint32_t PlayerAskingPrice(const TransferPlayerFacts& player, ObjectRef buyer, bool useSetPrice);
// The fee a computer club offers: the asking price when it is below the
// value, else the value plus 0..10 tenths of the gap (one global draw).
std::uint32_t PlayerBidPrice(ObjectRef player, ObjectRef buyer);

}  // namespace varnok
