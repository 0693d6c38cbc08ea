/*
 * Keeps one function pointer for each fact about the running game and calls it afresh on every
 * query, so no answer is cached; setting a null source brings back the fixed default answer.
 */
#include "ui/runtime/game_facts.h"

namespace varnok::ui {

namespace {

GameStateSource g_game_state = nullptr;
MoneyInEurosSource g_money_in_euros = nullptr;
WorldStepSource g_world_step = nullptr;

}  // namespace

void SetGameStateSource(GameStateSource source) {
    g_game_state = source;
}

GameState CurrentGameState() {
    return g_game_state ? g_game_state() : GameState::kNoWorld;
}

void SetMoneyInEurosSource(MoneyInEurosSource source) {
    g_money_in_euros = source;
}

bool MoneyShownInEuros() {
    return g_money_in_euros ? g_money_in_euros() : false;
}

void SetWorldStepSource(WorldStepSource source) {
    g_world_step = source;
}

bool WorldStepRunning() {
    return g_world_step ? g_world_step() : false;
}

}  // namespace varnok::ui
