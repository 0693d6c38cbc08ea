#include "frontend/front_end.h"

#include "base/object_ref.h"
#include "economy/money_formatter.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/save_slots.h"
#include "ui/elements/nav_store.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/game_facts.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

ui::GameState WorldGameState() {
    const GameWorld* world = CurrentWorld();
    if (!world) return ui::GameState::kNoWorld;
    // A load refused part-way leaves its world not started, which holds the
    // flow chart; the load question waiting on it is asked on regardless,
    // to hear the refusal and put a world to load into in its place.
    if (world->GameStarted() == 0 && !LoadAwaitsItsAnswer()) return ui::GameState::kNotStarted;
    return ui::GameState::kStarted;
}

bool MoneyInEuros() {
    const MoneyFormatter* money = GetMoneyFormatter();
    return money && money->Currency() == MoneyFormatter::kEuros;
}

}  // namespace

void RegisterFrontEnd() {
    ui::SetGameStateSource(WorldGameState);
    ui::SetCurrentUserRefSource(varnok::CurrentUserRef);
    ui::SetCurrentUserClubRefSource(varnok::CurrentUserClubRef);
    ui::SetMoneyInEurosSource(MoneyInEuros);
    ui::SetWorldStepSource(CoreStepRunning);
    InstallTreeKinds();
    InstallUiConditions();
    ui::cUI_DataRegistry::SetRegistrar(RegisterDataFields);
    InstallSquadListHooks();
}

}  // namespace varnok::frontend
