#pragma once
// What the UI asks of the running game without knowing the simulation: the
// front end installs one answer per fact at start-up (RegisterFrontEnd), as
// it installs the current user's reference (nav_store.h). Without an
// installed answer the UI sees no game: no world, money in pounds.

#include <cstdint>

namespace varnok::ui {

// Whether a game world exists and whether its game has started.
enum class GameState : std::int32_t { kNoWorld = 0, kNotStarted = 1, kStarted = 2 };

using GameStateSource = GameState (*)();
void SetGameStateSource(GameStateSource source);
// kNoWorld while no source is installed.
GameState CurrentGameState();

// True when money is shown in euros (the hub's finance row shows the euro
// picture then, the pound picture otherwise).
using MoneyInEurosSource = bool (*)();
void SetMoneyInEurosSource(MoneyInEurosSource source);
// False while no source is installed.
bool MoneyShownInEuros();

// True while a world step runs on the core worker: an element's commit
// (which changes world records) then waits, keeping its mark, for a later
// frame.
using WorldStepSource = bool (*)();
void SetWorldStepSource(WorldStepSource source);
// False while no source is installed.
bool WorldStepRunning();

}  // namespace varnok::ui
