#pragma once
// The user manager's two flag words, `userFlags` and `userFlags2`: one name
// for each bit or field, with what sets, clears and reads it. The save record
// (user_manager_save.cpp) carries the bits at fixed places, so where a bit
// lies here is part of the save format: never move one.
//
// A "spare" bit is one no rule of the game reads; it keeps its place because
// the save record and the checksum carry it.

#include <bit>
#include <cstdint>

namespace varnok {

// ---- userFlags ----

// Cleared on joining and on leaving a club; saved.
inline constexpr std::uint32_t kUserFlagSpare0 = 1u << 0;
// Cleared on joining a club; saved.
inline constexpr std::uint32_t kUserFlagSpare1 = 1u << 1;
// Set by the season review on 1 July (and from construction); saved.
inline constexpr std::uint32_t kUserFlagSeasonReviewed = 1u << 2;
// Set with kUserFlagClubJoined when the club's new stadium is completed
// (and from construction); saved.
inline constexpr std::uint32_t kUserFlagStadiumCompleted = 1u << 3;
// Field: the count of paid staff dismissals (0..3, wraps); at 2 or more the
// daily turn posts the chairman's complaint and clears it; cleared monthly.
inline constexpr std::uint32_t kUserFlagsDismissals = 3u << 4;
// Cleared on joining a club; saved.
inline constexpr std::uint32_t kUserFlagSpare6 = 1u << 6;
// Cleared on joining a club and by every load: not saved.
inline constexpr std::uint32_t kUserFlagSpare7 = 1u << 7;
// Cleared monthly; saved.
inline constexpr std::uint32_t kUserFlagSpare8 = 1u << 8;
// The board is impatient: cleared each day the chairman's patience timer
// stands below its limit; no rule sets it; saved.
inline constexpr std::uint32_t kUserFlagBoardImpatient = 1u << 9;
// Cleared by the season review; saved.
inline constexpr std::uint32_t kUserFlagSpare10 = 1u << 10;
// His club plays in a European competition: set or cleared on joining a
// club, cleared on leaving; the transfer code makes players readier to talk.
inline constexpr std::uint32_t kUserFlagEuropeanClub = 1u << 11;
// Set on joining a club and with kUserFlagStadiumCompleted (and from
// construction); saved.
inline constexpr std::uint32_t kUserFlagClubJoined = 1u << 12;
// Set from construction; saved.
inline constexpr std::uint32_t kUserFlagSpare13 = 1u << 13;
inline constexpr std::uint32_t kUserFlagSpare14 = 1u << 14;
// The first-team coach arranges the pre-season friendlies himself instead of
// asking the user; saved.
inline constexpr std::uint32_t kUserFlagCoachArrangesFriendlies = 1u << 15;
// Set from construction; saved.
inline constexpr std::uint32_t kUserFlagSpare16 = 1u << 16;
inline constexpr std::uint32_t kUserFlagSpare17 = 1u << 17;
inline constexpr std::uint32_t kUserFlagSpare18 = 1u << 18;
inline constexpr std::uint32_t kUserFlagSpare19 = 1u << 19;
// Cleared by the finance ledger's season end; saved.
inline constexpr std::uint32_t kUserFlagSpare20 = 1u << 20;
// The club's summer bookings and medical-centre requests are offered (set
// from construction); saved.
inline constexpr std::uint32_t kUserFlagClubEvents = 1u << 21;
// Set by the finance ledger's season end (and from construction); saved.
inline constexpr std::uint32_t kUserFlagSpare22 = 1u << 22;
// Set from construction; saved.
inline constexpr std::uint32_t kUserFlagSpare23 = 1u << 23;
inline constexpr std::uint32_t kUserFlagSpare24 = 1u << 24;
// Cleared by the finance ledger's season end; saved.
inline constexpr std::uint32_t kUserFlagSpare25 = 1u << 25;
// Set by the finance ledger's season end (and from construction); saved.
inline constexpr std::uint32_t kUserFlagSpare26 = 1u << 26;
// Not saved; nothing sets or reads it.
inline constexpr std::uint32_t kUserFlagSpare27 = 1u << 27;
// He appealed to the board this month: set by an appeal heard while he stood
// under threat; while set the appeal is not offered again; cleared monthly;
// saved.
inline constexpr std::uint32_t kUserFlagBoardAppealed = 1u << 28;
// Field: the match display the options dialog shows as chosen (0 stats only,
// 1 key events, 2 extended, 3 full match; 3 from construction); saved.
inline constexpr std::uint32_t kUserFlagsMatchDisplay = 3u << 29;
// Not saved; nothing sets or reads it.
inline constexpr std::uint32_t kUserFlagSpare31 = 1u << 31;

// Groups the rules act on together.
inline constexpr std::uint32_t kUserFlagsJoinCleared =
    kUserFlagSpare0 | kUserFlagSpare1 | kUserFlagSpare6 | kUserFlagSpare7;
inline constexpr std::uint32_t kUserFlagsLeaveCleared = kUserFlagSpare0 | kUserFlagEuropeanClub;
inline constexpr std::uint32_t kUserFlagsMonthlyCleared =
    kUserFlagsDismissals | kUserFlagSpare8 | kUserFlagBoardAppealed;
inline constexpr std::uint32_t kUserFlagsSeasonEndSet = kUserFlagSpare22 | kUserFlagSpare26;
inline constexpr std::uint32_t kUserFlagsSeasonEndCleared = kUserFlagSpare20 | kUserFlagSpare25;
inline constexpr std::uint32_t kUserFlagsStadiumCompleted = kUserFlagStadiumCompleted | kUserFlagClubJoined;
// The bits the save record does not carry.
inline constexpr std::uint32_t kUserFlagsNotSaved = kUserFlagSpare7 | kUserFlagSpare27 | kUserFlagSpare31;
// A new user's word.
inline constexpr std::uint32_t kUserFlagsInitial =
    kUserFlagSeasonReviewed | kUserFlagStadiumCompleted | kUserFlagClubJoined | kUserFlagSpare13 |
    kUserFlagSpare14 | kUserFlagSpare16 | kUserFlagSpare17 | kUserFlagSpare18 | kUserFlagSpare19 |
    kUserFlagClubEvents | kUserFlagSpare22 | kUserFlagSpare23 | kUserFlagSpare24 | kUserFlagSpare26 |
    kUserFlagsMatchDisplay;

// ---- userFlags2 (only the low byte is used) ----

// Field: the game speed chosen in the options dialog (0 normal, 1 medium,
// 2 fast, 3 very fast; 0 from construction); saved.
inline constexpr std::uint32_t kUserFlags2GameSpeed = 3u << 0;
// The chairman put money in this month, asked in his talk about funds (set
// by the talk's payment); cleared monthly; saved.
inline constexpr std::uint32_t kUserFlag2ChairmanGrant = 1u << 2;
// Field: the media counter (UserManager::SetMediaState): the answers that
// break off one of his transfer talks raise it, the buying steps of his
// talks lower it; saved.
inline constexpr std::uint32_t kUserFlags2Media = 7u << 3;
// Match alerts on (options dialog; on from construction); saved.
inline constexpr std::uint32_t kUserFlag2MatchAlerts = 1u << 6;
// The ball camera instead of the whole pitch (options dialog); saved.
inline constexpr std::uint32_t kUserFlag2BallCamera = 1u << 7;

inline constexpr std::uint32_t kUserFlags2MonthlyCleared = kUserFlag2ChairmanGrant;
inline constexpr std::uint32_t kUserFlags2Initial = kUserFlag2MatchAlerts;

// ---- fields ----

// The value of the field `mask` (adjacent bits) in `word`.
constexpr std::uint32_t FlagField(std::uint32_t word, std::uint32_t mask) {
    return (word & mask) >> std::countr_zero(mask);
}
// `word` with the field `mask` holding `value` (cut to the field's width).
constexpr std::uint32_t WithFlagField(std::uint32_t word, std::uint32_t mask, std::uint32_t value) {
    return (word & ~mask) | ((value << std::countr_zero(mask)) & mask);
}

}  // namespace varnok
