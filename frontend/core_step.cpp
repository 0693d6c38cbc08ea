#include "frontend/core_step.h"

#include <memory>
#include <thread>

#include "world/core_worker.h"
#include "world/game_world.h"

namespace varnok::frontend {

namespace {

CoreWorker* g_worker = nullptr;
std::unique_ptr<GameWorld> g_world;

}  // namespace

void SetCoreWorker(CoreWorker* worker) {
    g_worker = worker;
}

bool CoreStepRunning() {
    if (g_worker && g_worker->IsRunning()) return true;
    return CoreWorkerWord() != 0;
}

namespace {

// Blocks until no step runs: the registered worker's step has ended and no
// worker holds the worker word.
void WaitForCoreStep() {
    if (g_worker) g_worker->Wait();
    // A step of a worker the front end does not know ends by itself and
    // clears the worker word when it does. The busy word is not waited
    // for: a step that failed leaves it set for good.
    while (CoreWorkerWord() != 0) std::this_thread::yield();
}

}  // namespace

GameWorld& ReplaceWorld() {
    WaitForCoreStep();
    g_world.reset();
    g_world = std::make_unique<GameWorld>();
    return *g_world;
}

void DestroyWorld() {
    WaitForCoreStep();
    g_world.reset();
}

}  // namespace varnok::frontend
