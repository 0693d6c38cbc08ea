#pragma once
// The core worker: a thread that runs one world step (GameWorld::WorkerTick)
// each time it is started. The main loop calls Start on every paint; a step
// is started only when the world is idle and has work (a target minute or a
// pending request; a world that is not started has work only when a load is
// pending), so each start performs at most one step and the screens read the
// world between steps.
//
// The thread is created by the first start and stays, waiting on a condition
// variable, until the worker is destroyed: a run of many days pays for one
// thread, not one per day.
//
// Two words keep steps apart: the start guard keeps Start from being entered
// twice at once, and the process-wide worker word, which every step claims
// with a compare-exchange before it touches the world, keeps two workers from
// ticking at once. While this worker's last step is still running Start
// answers 0, so the main loop never waits for a step.
//
// The worker holds the world it was started on until the step ends: the
// owner calls Wait (or destroys the worker) before it destroys or replaces
// that world.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace varnok {

class GameWorld;

class CoreWorker {
public:
    CoreWorker() = default;
    // Waits for a running step, then ends the thread.
    ~CoreWorker();
    CoreWorker(const CoreWorker&) = delete;
    CoreWorker& operator=(const CoreWorker&) = delete;

    // Starts a step for the current world. 1 when one was started; 0 when
    // Start is already running, the last step has not finished, there is no
    // world, its busy word is not 0, it has no work (see above), or the
    // thread cannot be created.
    std::int32_t Start();
    // The same for a given world (null: none).
    std::int32_t Start(GameWorld* world);

    // Waits until the last step has finished. Safe to call at any time.
    void Wait();
    // True while the last step is running.
    bool IsRunning() const { return running_.load(); }
    // The result of the last step (the game does not use it; tools and tests
    // report it).
    std::int32_t LastResult() const { return lastResult_.load(); }
    // Number of steps started.
    std::uint32_t StartCount() const { return starts_.load(); }

private:
    void Run();

    std::atomic<std::int32_t> startGuard_{0};
    std::atomic<bool> running_{false};
    std::atomic<std::int32_t> lastResult_{0};
    std::atomic<std::uint32_t> starts_{0};

    // Guard the hand-over between Start, the thread and Wait.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    GameWorld* pending_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};

// The process-wide worker word: 1 while a worker steps the world.
std::int32_t CoreWorkerWord();

// One world step (GameWorld::Tick) on the calling thread, for a screen that
// must see the step's work at once. The step claims the worker word as a
// worker's step does, so it never runs beside one: while a worker holds the
// word the caller waits. The step's result.
std::int32_t TickHoldingWorkerWord(GameWorld& world, std::int32_t minutes, std::int32_t mode);

}  // namespace varnok
