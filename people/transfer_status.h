#pragma once
// The transfer status word of a player: one value (kStatusNormal) or a set
// of the bits below.

#include <cstdint>

namespace varnok {

// Transfer status values (the 16-bit status word).
inline constexpr std::uint16_t kStatusNormal = 1;
// Unsettled bits (combinable, kept beside a listing): he rates above his club
// (the weekly mood), he lacks playing time (after his club's matches and the
// conversations), and the third kind no rule of the game sets.
inline constexpr std::uint16_t kStatusUnsettledAboveClub = 2;
inline constexpr std::uint16_t kStatusUnsettledPlayingTime = 4;
inline constexpr std::uint16_t kStatusUnsettledOther = 8;
inline constexpr std::uint16_t kStatusUnsettledBits = 0x000E;
// Transfer listed: by his club (squad balancing, the user's list command),
// at his own request, because he lacks playing time (an older player unsettled
// for it), and the fourth kind no rule of the game sets.
inline constexpr std::uint16_t kStatusListedByClub = 16;
inline constexpr std::uint16_t kStatusTransferRequest = 32;
inline constexpr std::uint16_t kStatusListedPlayingTime = 64;
inline constexpr std::uint16_t kStatusListedOther = 128;
// Loan listed: by his club, or because he lacks playing time (a young player
// unsettled for it).
inline constexpr std::uint16_t kStatusLoanListedByClub = 256;
inline constexpr std::uint16_t kStatusLoanListedPlayingTime = 512;
inline constexpr std::uint16_t kStatusReleased = 1024;  // free agent
inline constexpr std::uint16_t kStatusContractEnding = 2048;
inline constexpr std::uint16_t kStatusFrozen = 4096;     // no status change is accepted
inline constexpr std::uint16_t kStatusTemporary = 8192;  // back to 1 when the hold months run out
inline constexpr std::uint16_t kStatusOnLoan = 16384;
// The listing bits of the low byte (a status value above 15 there is
// transfer listed) and the two loan-listing bits.
inline constexpr std::uint16_t kStatusListedBits = 0x00F0;
inline constexpr std::uint16_t kStatusLoanListedBits = 0x0300;

// Predicates on a status value.
constexpr bool IsTransferListedStatus(std::uint32_t status) {
    return (status & kStatusListedBits) != 0;
}
constexpr bool IsLoanListedStatus(std::uint32_t status) {
    return (status & kStatusLoanListedBits) != 0;
}
constexpr bool IsReleasedStatus(std::uint32_t status) {
    return (status & kStatusReleased) != 0;
}
constexpr bool IsUnsettledStatus(std::uint32_t status) {
    return (status & kStatusUnsettledBits) != 0;
}

}  // namespace varnok
