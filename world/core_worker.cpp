/*
 * Steps the world on a background thread that the first successful Start creates. Start checks the
 * world, then under mutex_ stores it in pending_ and sets running_. Run takes the pointer out,
 * steps the world with the mutex released, then clears running_ and wakes Wait. Run and
 * TickHoldingWorkerWord both claim g_workerWord around their step, so the two never overlap.
 */
#include "world/core_worker.h"

#include <system_error>

#include "world/game_world.h"

namespace varnok {

namespace {

std::atomic<std::int32_t> g_workerWord{0};

// Holds the start guard for the rest of Start.
class StartGuard {
public:
    explicit StartGuard(std::atomic<std::int32_t>& word) : word_(word) {
        std::int32_t free = 0;
        // The strong form is needed because there is a single attempt: a spurious failure would
        // make Start answer 0 with no other caller inside.
        held_ = word_.compare_exchange_strong(free, 1);
    }
    ~StartGuard() {
        // Only the guard that took the word gives it back; a loser clearing it would let a third
        // caller in beside the first.
        if (held_) word_.store(0);
    }
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
    bool Held() const { return held_; }

private:
    std::atomic<std::int32_t>& word_;
    bool held_ = false;
};

// True when an idle world has work for a worker. A world that is not started
// has work only when a load is pending.
bool HasWork(GameWorld& world) {
    if (world.BusyWord() != GameWorld::kBusyIdle) return false;
    if (!world.GameStarted()) return world.RequestWord() == kRequestLoad;
    return world.Clock().GetTarget() != 0 || world.RequestWord() != kRequestNone;
}

}  // namespace

std::int32_t CoreWorkerWord() {
    return g_workerWord.load();
}

namespace {

void ClaimWorkerWord() {
    for (;;) {
        // Set again each round, because a failed exchange overwrites it with the value found.
        std::int32_t free = 0;
        if (g_workerWord.compare_exchange_weak(free, 1)) return;
        std::this_thread::yield();
    }
}

}  // namespace

std::int32_t TickHoldingWorkerWord(GameWorld& world, std::int32_t minutes, std::int32_t mode) {
    ClaimWorkerWord();
    const std::int32_t result = world.Tick(minutes, mode);
    g_workerWord.store(0);
    return result;
}

CoreWorker::~CoreWorker() {
    Wait();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

std::int32_t CoreWorker::Start() {
    return Start(CurrentWorld());
}

std::int32_t CoreWorker::Start(GameWorld* world) {
    StartGuard guard(startGuard_);
    if (!guard.Held() || running_.load()) return 0;
    if (!world || !HasWork(*world)) return 0;

    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&CoreWorker::Run, this);
        } catch (const std::system_error&) {
            return 0;
        }
    }
    pending_ = world;
    // Set here and not in Run, so a Wait made right after Start blocks even if the thread has not
    // woken yet.
    running_.store(true);
    starts_.fetch_add(1);
    wake_.notify_one();
    return 1;
}

void CoreWorker::Wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return !running_.load(); });
}

void CoreWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ != nullptr || stop_; });
        // A pending world goes before stop_, so a step already handed over still runs.
        if (!pending_) return;
        GameWorld* world = pending_;
        pending_ = nullptr;
        lock.unlock();

        ClaimWorkerWord();
        lastResult_.store(world->WorkerTick());
        g_workerWord.store(0);

        lock.lock();
        running_.store(false);
        finished_.notify_all();
    }
}

}  // namespace varnok
