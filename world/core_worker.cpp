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
        held_ = word_.compare_exchange_strong(free, 1);
    }
    ~StartGuard() {
        if (held_) word_.store(0);
    }
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
    bool Held() const { return held_; }

private:
    std::atomic<std::int32_t>& word_;
    bool held_ = false;
};

// True when an idle world has work for a worker.
bool HasWork(GameWorld& world) {
    if (world.BusyWord() != GameWorld::kBusyIdle) return false;
    return world.Clock().GetTarget() != 0 || world.RequestWord() != kRequestNone;
}

}  // namespace

std::int32_t CoreWorkerWord() {
    return g_workerWord.load();
}

CoreWorker::~CoreWorker() {
    Wait();
}

std::int32_t CoreWorker::Start() {
    return Start(CurrentWorld());
}

std::int32_t CoreWorker::Start(GameWorld* world) {
    StartGuard guard(startGuard_);
    if (!guard.Held() || running_.load()) return 0;
    // The last worker has finished: collecting it does not wait.
    if (thread_.joinable()) thread_.join();
    if (!world || !HasWork(*world)) return 0;

    running_.store(true);
    try {
        thread_ = std::thread(&CoreWorker::Run, this, world);
    } catch (const std::system_error&) {
        running_.store(false);
        return 0;
    }
    starts_.fetch_add(1);
    return 1;
}

void CoreWorker::Wait() {
    if (thread_.joinable()) thread_.join();
}

void CoreWorker::Run(GameWorld* world) {
    for (;;) {
        std::int32_t free = 0;
        if (g_workerWord.compare_exchange_weak(free, 1)) break;
        std::this_thread::yield();
    }
    lastResult_.store(world->WorkerTick());
    g_workerWord.store(0);
    running_.store(false);
}

}  // namespace varnok
