#pragma once
// The front end's view of the core worker. Questions, data fields and menu
// actions run on the main thread; a world step may be running on the worker
// at the same time. Whatever writes world records first asks CoreStepRunning
// and, while it is true, waits (a question answers 31299 and is asked again
// on the next frame). The main loop asks questions before it starts the next
// step, so a waiting writer runs before the worker gets the world again.
//
// The front end also owns the world that the new-game questions create.

#include <cstdint>

namespace varnok {
class CoreWorker;
class GameWorld;
}  // namespace varnok

namespace varnok::frontend {

// The worker the main loop starts on each paint (null: none, the start-up
// sets it and clears it before the worker is destroyed).
void SetCoreWorker(CoreWorker* worker);

// True while a world step runs: the registered worker's step (from its
// start on) or any worker holding the process-wide worker word.
bool CoreStepRunning();

// Replaces the current world with a new, empty one that the front end owns:
// the running step is waited for first, then the front end's earlier world
// (when it is the current one) is destroyed. Never null.
GameWorld& ReplaceWorld();

// Destroys the front end's world after its step ended (shutdown, tests).
void DestroyWorld();

}  // namespace varnok::frontend
