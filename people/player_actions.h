#pragma once
// A player in the news and under the user's hand: the news of his form and
// his goals after each match of his club, the news of his transfer, and the
// actions the user's context menu offers on a player (a loan request, bids,
// an enquiry, offering him around or out on loan, a scout's note).
//
// Messages go through the world's message manager; "news" comes from the
// news sender {0, 61}.

#include <cstdint>

#include "people/context_action_codes.h"

namespace varnok {

class Player;

// After a match of his club, with at least 15 appearances this season, on a
// draw of 90..99 (mod 100), for a player whose standing opinion (question 9
// at a human club, else taken as 1) is 35 or less: a poor season (average
// rating below 6.5) makes news with each rival for his position (same
// position, opinion of question 1 above 50, rating within 10 of his): 2239,
// else 2236; an excellent one (8.5 or more) makes news by his position:
// 2241 attacker, 2247 defender, 2243 midfielder (2245 for positions 12-14),
// 2249 goalkeeper. Outside a human club the news is delayed 2 days and the
// first rival's news ends the walk.
void FormNews(Player& player);

// After each match of his club (a player at a club only): FormNews with more
// than 14 appearances; then, for an attacker, the run of his club's played
// matches he took part in since his last goal (newest first), news 2233 of a
// strong scoring rate (1 in 10: more than 10 league games, at least 0.75
// goals a game) and, at a human club after more than 9 matches without a
// goal, message 2230 (1 in 5) with a drawn figure 10..14.
void StrikerNews(Player& player);

// Message 1797 with the buyer of the first transfer record of his in state
// 15 (a free move waiting for July), else message 344 about him.
void PostTransferNews(const Player& player);

// A loan of him to the current user's club: added (and he is shortlisted)
// unless his club's or the user club's transfer window is closed (state 1).
// 1 when added, else 0 (also without a user club).
std::int32_t RequestLoan(Player& player);
// A bid of the current user's club for him as a free move at the end of his
// contract: filed only when his contract is running out (status 2048). 1
// when filed, else 0.
std::int32_t MakeEndOfContractBid(Player& player);
// A bid of the current user's club for him, filed, and he is shortlisted.
// 1, or 0 without a user club.
std::int32_t MakeBid(Player& player);
// Message 361 about him.
void PostEnquiry(const Player& player);
// Message 292 from his club's chairman about him, then OfferForLoan.
void OfferAround(Player& player);
// Every club may bid to take him on loan; the first six loan bids for him
// stay, later ones are deleted. Without any, message 295 from his club's
// chairman (delayed 4 days, second reference the player) unless one is in
// the inbox already. A content player (status 1) then makes news 364 on a
// 50 % draw.
void OfferForLoan(Player& player);
// Message 428 about him from the scouts' sender {seed value of his club (7
// without a club), 34}.
void PostScoutNote(const Player& player);

// Runs context action `action` (context_action::kRequestLoan, kEndOfContractBid,
// kBid, kEnquiry, kTransferNews, kOfferAround or kScoutNote) on the player: the operation's answer, 1 for
// those without one, 0 for an action players do not have.
std::int32_t RunPlayerContextAction(Player& player, std::int32_t action);

}  // namespace varnok
