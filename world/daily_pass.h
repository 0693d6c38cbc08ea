#pragma once
// The daily pass: after every step of the clock the world calls the daily
// update of each subsystem, always in the same order, because the order in
// which the subsystems draw from the global random generator decides the
// course of the game. The first update that answers non-zero asks the core to
// stop the step and ends the pass with its value; the message manager's
// answer alone never stops it.
//
// The pass is a list of entries, each placed at its subsystem's slot. The
// game's own list (DailyPassList::Standard) holds the update of every
// subsystem that exists; a subsystem joins the pass by adding its entry to the
// table in daily_pass.cpp at its slot.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnok {

class GameWorld;

// A subsystem's daily update: the world and the tick's mode (0 in this game).
// 0 lets the pass go on.
using DailyUpdateFn = std::int32_t (*)(GameWorld& world, std::int32_t mode);

// The places of the daily updates in the pass, in the order they run.
enum class DailySlot : std::int32_t {
    kStanding = 1,
    kScriptTimers,
    kLoans,
    kTransfers,
    kContracts,
    kStadiums,
    kCities,
    kCountries,
    kPlayers,
    kComputerManagers,
    kOffers,
    kUsers,
    kCompetitionSystem,
    kCompetitionDefinitions,
    kScouts,
    kCoaches,
    kPhysios,
    kUserStadium,
    kClubs,
    kCommercialManagers,
    kMessageManager,
};

struct DailyUpdate {
    DailySlot slot;
    // For the log and the tests.
    const char* name;
    DailyUpdateFn run;
    // Runs only on a step that carries the clock's new-day flag (the world
    // tables other than the clubs).
    bool newDayOnly = false;
    // The answer never stops the pass (the message manager).
    bool resultIgnored = false;
};

class DailyPassList {
public:
    // An empty pass.
    DailyPassList() = default;

    // The game's pass: every subsystem's update that exists, at its slot.
    static DailyPassList Standard();

    // Places the update after every entry of the same or an earlier slot.
    // False (nothing added) for a null function.
    bool Add(const DailyUpdate& update);
    // Removes every entry.
    void Clear() { updates_.clear(); }

    std::size_t Count() const { return updates_.size(); }
    // The entry at position i (0 .. Count() - 1), in running order.
    const DailyUpdate& At(std::size_t i) const { return updates_[i]; }

    // Runs the entries in order (those marked new-day-only only when
    // `newDay`); answers the first non-zero result of an entry whose result
    // counts, else 0.
    std::int32_t Run(GameWorld& world, std::int32_t mode, bool newDay) const;

private:
    std::vector<DailyUpdate> updates_;
};

}  // namespace varnok
