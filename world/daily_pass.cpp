#include "world/daily_pass.h"

#include <algorithm>
#include <array>

#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/offer_list.h"
#include "economy/transfer_list.h"
#include "economy/user_stadium.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/timer_table.h"
#include "inbox/standing/manager_standing.h"
#include "people/player_database.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Acts on a new day only, by its own test of the clock.
std::int32_t MessageManagerDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Informer().DailyUpdate(world.Clock());
}

// The day's fixtures, then every competition's reaction to the day.
std::int32_t CompetitionSystemDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    PackedDate today;
    world.Clock().GetDate(today);
    return world.Competitions().DailyTick(today);
}

// The definitions' day: the yearly update on 20 June, then each definition.
std::int32_t CompetitionDefinitionsDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    PackedDate today;
    world.Clock().GetDate(today);
    return world.Definitions().DailyTick(today);
}

// On a new day the user club's people answer their standing questions.
std::int32_t StandingDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Standing().DailyUpdate(world.Clock());
}

// On a new day every script timer loses its decrement.
std::int32_t ScriptTimersDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Timers().DailyUpdate(world.Clock());
}

// The loans' day: each active loan advanced once a day.
std::int32_t LoansDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Loans().DailyUpdate();
}

// The transfer negotiations' day.
std::int32_t TransfersDailyUpdate(GameWorld& world, std::int32_t /*mode*/) {
    return world.Transfers().DailyPass();
}

// Every step, ended contracts removed.
std::int32_t ContractsDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Contracts().DailyUpdate(world.Clock(), mode);
}

// On a new day the facility records whose time has come.
std::int32_t OffersDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Offers().DailyUpdate(world.Clock(), mode);
}

// On a new day the user's stadium project moves on.
std::int32_t UserStadiumDailyUpdate(GameWorld& world, std::int32_t) {
    return world.GetUserStadium().DailyUpdate(world.Clock());
}

// On a new month the national squads are picked again.
std::int32_t CountriesDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Countries().DailyUpdate(world.Clock(), mode);
}

// Every active player's day, on a new day only (the table tests the clock).
std::int32_t PlayersDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Players().DailyUpdate(world.Clock(), mode);
}

// Every computer manager's day, then the season reviews on 1 July.
std::int32_t ManagersDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Managers().DailyUpdate(world.Clock(), mode);
}

// Every user's day, then the users' season reviews on 1 July.
std::int32_t UsersDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Users().DailyUpdate(world.Clock(), mode);
}

// The staff tables act on a new day only (their tables test the clock).
std::int32_t ScoutsDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Scouts().DailyUpdate(world.Clock(), mode);
}

std::int32_t CoachesDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Coaches().DailyUpdate(world.Clock(), mode);
}

std::int32_t PhysiosDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Physios().DailyUpdate(world.Clock(), mode);
}

std::int32_t CommercialManagersDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.CommercialManagers().DailyUpdate(world.Clock(), mode);
}

// Every clock step, each club's day, then the clubs' transfer figures.
std::int32_t ClubsDailyUpdate(GameWorld& world, std::int32_t mode) {
    return world.Clubs().DailyUpdate(mode);
}

// The game's daily updates at their slots. A subsystem joins the pass here.
// The stadiums' and cities' slots stay empty: their updates visit every item
// with a rule that does nothing and always answer 0, so running them would
// only cost a walk over both tables every day.
constexpr std::array kStandardUpdates{
    DailyUpdate{DailySlot::kStanding, "standing", &StandingDailyUpdate},
    DailyUpdate{DailySlot::kScriptTimers, "script timers", &ScriptTimersDailyUpdate},
    DailyUpdate{DailySlot::kLoans, "loans", &LoansDailyUpdate},
    DailyUpdate{DailySlot::kTransfers, "transfers", &TransfersDailyUpdate},
    DailyUpdate{DailySlot::kContracts, "contracts", &ContractsDailyUpdate},
    DailyUpdate{DailySlot::kCountries, "countries", &CountriesDailyUpdate, true},
    DailyUpdate{DailySlot::kPlayers, "players", &PlayersDailyUpdate, true},
    DailyUpdate{DailySlot::kComputerManagers, "computer managers", &ManagersDailyUpdate, true},
    DailyUpdate{DailySlot::kOffers, "offers", &OffersDailyUpdate},
    DailyUpdate{DailySlot::kUsers, "users", &UsersDailyUpdate, true},
    DailyUpdate{DailySlot::kCompetitionSystem, "competition system", &CompetitionSystemDailyUpdate},
    DailyUpdate{DailySlot::kCompetitionDefinitions, "competition definitions",
                &CompetitionDefinitionsDailyUpdate},
    DailyUpdate{DailySlot::kScouts, "scouts", &ScoutsDailyUpdate, true},
    DailyUpdate{DailySlot::kCoaches, "coaches", &CoachesDailyUpdate, true},
    DailyUpdate{DailySlot::kPhysios, "physios", &PhysiosDailyUpdate, true},
    DailyUpdate{DailySlot::kUserStadium, "user stadium", &UserStadiumDailyUpdate, true},
    DailyUpdate{DailySlot::kClubs, "clubs", &ClubsDailyUpdate},
    DailyUpdate{DailySlot::kCommercialManagers, "commercial managers", &CommercialManagersDailyUpdate, true},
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
