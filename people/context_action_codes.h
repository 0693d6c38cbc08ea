#pragma once
// The actions of the context menus' rows. A row carries one of these codes;
// the front end installs each code's function at that position of the tree
// menu's action table (frontend/context_actions.cpp), and the player's codes
// also run through RunPlayerContextAction (people/player_actions.h).

#include <cstdint>

namespace varnok::context_action {

// A row that runs no action (it opens a screen of its own).
inline constexpr std::int32_t kNone = 0;
// Another club's player.
inline constexpr std::int32_t kShortlist = 1;
inline constexpr std::int32_t kScoutReport = 2;
inline constexpr std::int32_t kRequestLoan = 3;
inline constexpr std::int32_t kEndOfContractBid = 4;
inline constexpr std::int32_t kBid = 5;
// The user's own player.
inline constexpr std::int32_t kTransferList = 6;
inline constexpr std::int32_t kLoanList = 7;
inline constexpr std::int32_t kEnquiry = 8;
inline constexpr std::int32_t kTransferNews = 9;
inline constexpr std::int32_t kCoachReport = 10;
inline constexpr std::int32_t kOfferAround = 11;
inline constexpr std::int32_t kScoutNote = 12;
// Requests to the board, about the chairman of the user's club.
inline constexpr std::int32_t kChairmanRequestC = 13;
inline constexpr std::int32_t kChairmanRequestB = 14;
inline constexpr std::int32_t kAppealToBoard = 15;
inline constexpr std::int32_t kChairmanRequestA = 16;
// The live match.
inline constexpr std::int32_t kSkipMatch = 17;
inline constexpr std::int32_t kContinueMatch = 18;
inline constexpr std::int32_t kStayInMatch = 19;
// Staff: another club's (approach) and the user's own.
inline constexpr std::int32_t kApproachStaff = 20;
inline constexpr std::int32_t kMessageStaff = 21;
inline constexpr std::int32_t kNoticeToStaff = 22;
inline constexpr std::int32_t kScoutSearch = 23;
inline constexpr std::int32_t kScoutWatchClub = 24;
inline constexpr std::int32_t kStandingAssignment = 25;
inline constexpr std::int32_t kCoachTraining = 26;
inline constexpr std::int32_t kYouthReport = 27;
// The tactics sheet's swap mark.
inline constexpr std::int32_t kSwapMark = 28;
inline constexpr std::int32_t kClearSwapMark = 29;
// The highest code: the size of the tree menu's action table.
inline constexpr std::int32_t kLast = kClearSwapMark;

}  // namespace varnok::context_action
