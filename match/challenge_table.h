#pragma once
// The one threshold table that both match simulations turn skill differences
// into chances with, and the unit draw they compare against it.
//
// Every random number of a match is one step of the world's global
// minimal-standard generator. The conventions every match operation follows:
//  - a draw modulo n is r mod n of one step r (r is positive, so 0..n-1);
//  - a random bit is the parity of one step;
//  - RandomUnit is compared with a threshold in the direction each caller states;
//  - the number and order of draws inside an operation is part of its
//    behaviour: a seed state replays a match only when every draw is taken in
//    the same order;
//  - a private generator (coach remark minutes, idle display motion) steps its
//    own state and leaves the global one untouched.

#include <cstdint>

namespace varnok {

// Entries of the table, index 0..199.
inline constexpr int kChallengeTableSize = 200;
// The index of two equal values: a difference of two skills or ratings plus
// this.
inline constexpr int kChallengeEqualIndex = 100;

// The table entry for an index; indices outside 0..199 are clamped first.
// 0-71 give 10, 72-188 rise by one every three entries from 11 to 49, and
// 189-199 give 50.
std::int8_t ChallengeTable(int index);

// The index for two values: a - b + 100, clamped to 0..199.
int ChallengeIndex(int a, int b);

// One step r of the global generator as a value in (0, 1]:
// (float(r >> 12) + 1) / 524288. Never 0; exactly 1 at the top.
float RandomUnit();

// A draw modulo n (n > 0) of one global step, 0..n-1.
std::uint32_t RandomModulo(std::uint32_t n);

// The parity of one global step: true when the step is odd.
bool RandomOddBit();

}  // namespace varnok
