#pragma once
// Expansion of message templates: every % token is replaced by the text of
// the message parameter it names (names of players, clubs, stadiums,
// managers, competitions and countries, dates, numbers and money).
//
// Tokens (the character after '%'):
//   pf pf2 pf3   first name of player R0/R1/R2: its first letter only, or the
//                whole known-as name when he has one
//   ps ps2 ps3   surname of player R0/R1/R2 (the known-as name when set)
//   pp pp2 pp3   position group of player R0/R1/R2 (language texts 158-161)
//   i            kind name of player R0's current injury
//   c c1 c2 c3 c4  name of club R3 (c, c1), R4, R5, R6
//   s            stadium R7, else the stadium of club R3
//   mf ms        first name / surname of manager R8
//   ln ln1 ln2 cn  name of competition R9 (ln, ln1), R10, R11
//   co           name of country R12
//   sf ss        first name / surname of person R13 (a club's chairman for a club)
//   y m w da     language texts 326, 255, 254, 253
//   a            ordinal suffix of I72 (English only)
//   t            weekday of the date I76; d0..d9: the date I76 in style 0..9
//   z            month name of I60
//   b b1 d       I80 with digit grouping; b2..b5: I84..I96
//   x gx gt      money I100, weekly money I104 in the display period, the
//                display period's name
// A '%' that starts no token is dropped and the text after it is kept. A
// template equal to "not defined" (any letter case) gives a single blank.
// After %pf, one character and a following %ps token are skipped when the
// player has a known-as name, so "%pf %ps" gives that name once.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnok {

struct MessageParameters;

// The size of the buffer messages expand into.
inline constexpr std::size_t kMessageExpansionSize = 2048;

// Expands `templ` into `out` (`size` bytes). The text stops at the buffer's
// end and is always terminated when size > 0. Null `templ` gives "". Names
// come from the installed message world, language texts and dates from the
// current world's language table and language.
void ExpandMessageTokens(char* out, std::size_t size, const char* templ, const MessageParameters& params);

// The token id (1-42) of the %-sequence whose '%' is at `at`; 0 when none.
std::int32_t TokenAt(const char* at);
// Characters the token takes after its '%'; 0 for id 0 and ids above 42.
std::int32_t TokenLength(std::int32_t id);

// The language text id of n's ordinal suffix (80 "st", 40 "nd", 38 "rd",
// 39 "th"); 0 (nothing written) for a negative n that is not a multiple of 10.
std::int32_t OrdinalSuffixTextId(std::int32_t n);

// The decimal value with its digits grouped in threes: ',' between groups in
// English (language 1), '.' in every other language.
std::string FormatGroupedNumber(std::int32_t language, std::int32_t value);

}  // namespace varnok
