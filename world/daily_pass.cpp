#include "world/daily_pass.h"

#include <algorithm>
#include <array>

#include "world/game_world.h"

namespace varnok {

namespace {

// Stadiums and cities keep nothing that changes from day to day: their
// updates visit every item (so a later per-item rule has its place) and
// change nothing.
template <typename Item>
std::int32_t NothingPerItem(Item* /*item*/, void* /*mode*/) {
    return 0;
}

std::int32_t StadiumsDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Stadiums().DailyUpdate(world.Clock(), &NothingPerItem<Stadium>, &mode);
}

std::int32_t CitiesDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Cities().DailyUpdate(world.Clock(), &NothingPerItem<City>, &mode);
}

// Acts on a new day only, by its own test of the clock.
std::int32_t MessageManagerDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Informer().DailyUpdate(world.Clock());
}

// The game's daily updates at their slots. A subsystem joins the pass here.
constexpr std::array kStandardUpdates{
    DailyUpdate{DailySlot::kStadiums, "stadiums", &StadiumsDailyUpdate, true},
    DailyUpdate{DailySlot::kCities, "cities", &CitiesDailyUpdate, true},
    DailyUpdate{DailySlot::kMessageManager, "message manager", &MessageManagerDailyUpdate, false, true},
};

}  // namespace

DailyPassList DailyPassList::Standard() {
    DailyPassList pass;
    for (const DailyUpdate& update : kStandardUpdates) pass.Add(update);
    return pass;
}

bool DailyPassList::Add(const DailyUpdate& update) {
    if (!update.run) return false;
    auto place = std::upper_bound(updates_.begin(), updates_.end(), update.slot,
                                  [](DailySlot slot, const DailyUpdate& entry) { return slot < entry.slot; });
    updates_.insert(place, update);
    return true;
}

std::int32_t DailyPassList::Run(GameWorld& world, std::int32_t mode, bool newDay) const {
    for (const DailyUpdate& update : updates_) {
        if (update.newDayOnly && !newDay) continue;
        const std::int32_t result = update.run(world, mode);
        if (result != 0 && !update.resultIgnored) return result;
    }
    return 0;
}

}  // namespace varnok
