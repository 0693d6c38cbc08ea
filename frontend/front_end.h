#pragma once
// The front end: what the game's screens show of the simulation. The UI
// toolkit knows no world; RegisterFrontEnd hands it the game's answers and
// menus through the UI's own tables, once at start-up, before the UI system
// starts (and again whenever a test or tool sets a UI up afresh).

#include <cstdint>

namespace varnok::frontend {

// Installs the UI's view of the running game (game started, the current
// user and his club, the money currency), the tree-menu kinds and the
// named UI conditions. Calling it
// again installs the same answers.
void RegisterFrontEnd();

// Fills the tree-menu initialiser table: the hub menu (kind 1), its
// sub-menus (kinds 2-10) and the context menus (kinds 11-15), and the
// context menus' actions (InstallContextMenuActions).
void InstallTreeKinds();
// Fills the tree menu's table of the 29 context-menu actions.
void InstallContextMenuActions();

// Installs the named UI conditions that read the running game into the UI's
// condition table (the table's own type tests are put back first).
void InstallUiConditions();
// The squad list's exchange, tag rules and faded live-match rows for the
// spreadsheet widget.
void InstallSquadListHooks();

// Fills the flow system's question table: 48 slots, each question the
// front end answers registered in its slot, and installs the menu manager's
// check of the objects kept on a way back (KeptObjectIsCurrent). 0 when no
// flow system exists; else 1. Called once the flow project is loaded.
int RegisterFlowQuestions();

// Replaces the world with one to load a save into, as LOAD GAME on the main
// menu makes: a new game's world without a user. 0.
std::int32_t MakeWorldToLoadInto();

// Adds the menu page binders to the menu callback table by name. Always 1.
// Called at start-up before the UI system is created.
int RegisterMenuCallbacks();

// Whether the current user has a date to fast-forward to: his holiday window
// (`UserManager::GetHolidayWindow`) unless a test installs its own answer.
using FastForwardTargetFinder = bool (*)();
void SetFastForwardTargetFinder(FastForwardTargetFinder finder);

}  // namespace varnok::frontend
