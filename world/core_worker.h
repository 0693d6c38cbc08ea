#pragma once
// The core worker: a thread that runs one world step (GameWorld::WorkerTick)
// and ends. The main loop calls Start on every paint; a worker is started only
// when the world is idle and has work (a target minute or a pending request),
// so each worker performs at most one step and the screens read the world
// between steps.
//
// Two words keep workers apart: the start guard keeps Start from being
// entered twice at once, and the process-wide worker word, which every worker
// claims with a compare-exchange before it touches the world, keeps two
// workers from ticking at once. While this worker's last thread is still
// running Start answers 0, so the main loop never waits for a step.
//
// The worker holds the world it was started on: the owner calls Wait (or
// destroys the worker) before it destroys or replaces that world.

#include <atomic>
#include <cstdint>
#include <thread>

namespace varnok {

class GameWorld;

class CoreWorker {
public:
    CoreWorker() = default;
    // Waits for a running thread.
    ~CoreWorker();
    CoreWorker(const CoreWorker&) = delete;
    CoreWorker& operator=(const CoreWorker&) = delete;

    // Starts a worker for the current world. 1 when one was started; 0 when
    // Start is already running, the last worker has not finished, there is no
    // world, its busy word is not 0, or it has neither a target minute nor a
    // pending request.
    std::int32_t Start();
    // The same for a given world (null: none).
    std::int32_t Start(GameWorld* world);

    // Waits until the last worker has finished. Safe to call at any time.
    void Wait();
    // True while the last worker's thread is running.
    bool IsRunning() const { return running_.load(); }
    // The result of the last worker's step (the game does not use it; tools
    // and tests report it).
    std::int32_t LastResult() const { return lastResult_.load(); }
    // Number of workers started.
    std::uint32_t StartCount() const { return starts_.load(); }

private:
    void Run(GameWorld* world);

    std::atomic<std::int32_t> startGuard_{0};
    std::atomic<bool> running_{false};
    std::atomic<std::int32_t> lastResult_{0};
    std::atomic<std::uint32_t> starts_{0};
    std::thread thread_;
};

// The process-wide worker word: 1 while a worker steps the world.
std::int32_t CoreWorkerWord();

}  // namespace varnok
