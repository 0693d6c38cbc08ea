#pragma once
// The program-wide developer and core switches. Each word is 0 at start; a
// switch word of 0 lets its activity happen, a non-zero word stops it (the
// developer flags dialog toggles them, the holiday and fast-forward flows set
// and clear the transfer ones).

#include <cstdint>

namespace varnok {

struct CoreFlags {
    // "User Transfer Offers": offers to and from the user's club.
    std::uint32_t m_user_transfer_offers = 0;
    // "User Sackings": the user can be dismissed.
    std::uint32_t m_user_sackings = 0;
    // "Background Transfers": transfers between computer clubs.
    std::uint32_t m_background_transfers = 0;
    // Non-zero: the user asked to end his holiday early; the holiday
    // question of the screens reads and clears it.
    std::uint32_t m_holiday_stop = 0;
    // Non-zero while fast-forward runs (set with the two transfer words when
    // the user goes on holiday, cleared with them when it ends).
    std::uint32_t m_fast_forward = 0;
    // "Run Forever": fast-forward never ends; it is pushed a year on at
    // every look.
    std::uint32_t m_run_forever = 0;
};

CoreFlags& GetCoreFlags();

}  // namespace varnok
