#pragma once
// While a TeamStrengthMemo is alive on a thread, Club::TeamStrength on that
// thread works each club's figure out once and answers the same figure
// after: for a pass that reads many clubs' strength (a club weighing every
// player of the world for a bid) while no squad and no rating changes.
// Memos nest: an inner one starts empty and the outer one is back after it.

#include <cstdint>
#include <vector>

namespace varnok {

class TeamStrengthMemo {
public:
    TeamStrengthMemo();
    ~TeamStrengthMemo();
    TeamStrengthMemo(const TeamStrengthMemo&) = delete;
    TeamStrengthMemo& operator=(const TeamStrengthMemo&) = delete;

    // The memo alive on this thread; null when none is.
    static TeamStrengthMemo* Current();

    // The figure kept for the club id; false when none is (club id 0 is
    // never kept: it names no club of the table).
    bool Find(std::uint16_t club, std::int32_t* strength) const;
    void Keep(std::uint16_t club, std::int32_t strength);

private:
    TeamStrengthMemo* outer_;
    std::vector<std::int32_t> figures_;
    std::vector<bool> kept_;
};

}  // namespace varnok
