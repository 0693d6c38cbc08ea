#include "world/core_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "tests/world/small_world.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

const PackedDate kStart = PackedDate::Make(2006, 6, 25, 9, 30);

// Counts the steps and catches a step that overlaps another or runs while a
// screen holds the busy word.
struct StepProbe {
    std::atomic<std::int32_t> steps{0};
    std::atomic<std::int32_t> served{0};
    std::atomic<std::int32_t> inside{0};
    std::atomic<bool> overlap{false};
    // The thread of each counted step (read by the test after Wait).
    std::vector<std::thread::id> threads;
};
StepProbe& probe() {
    static StepProbe p;
    return p;
}

void Enter(GameWorld& world, std::int32_t busy) {
    if (probe().inside.fetch_add(1) != 0 || world.BusyWord() != busy) probe().overlap = true;
}
void Leave() {
    probe().inside.fetch_sub(1);
}

std::int32_t CountStep(GameWorld& world, std::int32_t) {
    Enter(world, GameWorld::kBusyAdvancing);
    probe().steps.fetch_add(1);
    probe().threads.push_back(std::this_thread::get_id());
    Leave();
    return 0;
}

std::int32_t CountRequest(GameWorld& world) {
    Enter(world, GameWorld::kBusyAdvancing);
    probe().served.fetch_add(1);
    Leave();
    return 0;
}

class CoreWorkerTest : public varnok::test::WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        probe().steps = 0;
        probe().served = 0;
        probe().overlap = false;
        probe().threads.clear();
    }

    // A started world whose pass only counts its steps, and which serves
    // request 6 by counting it.
    void Prepare(GameWorld& world) {
        StartSmallGame(world, kStart);
        world.DailyUpdates().Clear();
        world.DailyUpdates().Add({DailySlot::kClubs, "count", &CountStep});
        world.Requests().Add({kRequestPlayOtherMatches, GameWorld::kBusyAdvancing, false, &CountRequest});
    }

    // Starts workers one after the other until none is needed (bounded).
    static std::int32_t RunUntilIdle(CoreWorker& worker, GameWorld& world) {
        std::int32_t runs = 0;
        while (runs < 100 && worker.Start(&world) == 1) {
            worker.Wait();
            ++runs;
        }
        return runs;
    }
};

TEST_F(CoreWorkerTest, StartsOnlyForAnIdleWorldWithWork) {
    CoreWorker worker;
    EXPECT_EQ(worker.Start(nullptr), 0);

    GameWorld world;
    Prepare(world);
    EXPECT_EQ(worker.Start(&world), 0);  // neither target nor request
    EXPECT_EQ(worker.Start(), 0);        // the current world, the same

    world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
    world.SetBusyWord(GameWorld::kBusyLoading);
    EXPECT_EQ(worker.Start(&world), 0);
    world.SetBusyWord(GameWorld::kBusyIdle);
    EXPECT_EQ(worker.StartCount(), 0u);
    EXPECT_EQ(probe().steps.load(), 0);
}

TEST_F(CoreWorkerTest, EachWorkerTakesOneStep) {
    GameWorld world;
    Prepare(world);
    const std::uint32_t start = world.Clock().GetMinutes();
    world.Clock().SetTarget(start + 3000);

    CoreWorker worker;
    EXPECT_EQ(RunUntilIdle(worker, world), 3);
    EXPECT_EQ(probe().steps.load(), 3);
    EXPECT_EQ(world.Clock().GetMinutes(), start + 3000);
    EXPECT_EQ(world.Clock().Flags() & GameClock::kWorkerClearedBits, 0u);
    EXPECT_EQ(CoreWorkerWord(), 0);
    // One thread, not the caller's, served every step.
    ASSERT_EQ(probe().threads.size(), 3u);
    EXPECT_NE(probe().threads[0], std::this_thread::get_id());
    EXPECT_EQ(probe().threads[1], probe().threads[0]);
    EXPECT_EQ(probe().threads[2], probe().threads[0]);

    // A pending request is work too; it is served by one worker.
    ASSERT_EQ(world.PostRequest(kRequestPlayOtherMatches), 1);
    EXPECT_EQ(RunUntilIdle(worker, world), 1);
    EXPECT_EQ(probe().served.load(), 1);
    EXPECT_EQ(world.RequestWord(), kRequestNone);
    EXPECT_EQ(worker.LastResult(), 0);
}

// A screen thread posts requests while the main thread keeps starting
// workers: every accepted request is served exactly once and
// no step overlaps a post or another step.
TEST_F(CoreWorkerTest, ScreenPostsAndWorkersShareTheWorldSafely) {
    GameWorld world;
    Prepare(world);
    CoreWorker worker;
    constexpr std::int32_t kPosts = 200;
    std::atomic<std::int32_t> accepted{0};
    std::atomic<bool> screenDone{false};

    std::thread screen([&] {
        for (std::int32_t i = 0; i < kPosts; ++i) {
            // A second screen handler races the first for the same idle world.
            std::int32_t won = 0;
            std::thread rival([&] { won += world.PostRequest(kRequestPlayOtherMatches); });
            const std::int32_t mine = world.PostRequest(kRequestPlayOtherMatches);
            rival.join();
            accepted += mine + won;
            std::this_thread::yield();
        }
        screenDone = true;
    });

    // Ends once the screen is done and its last request served (the test's
    // time limit bounds it).
    for (;;) {
        if (worker.Start(&world) == 1) worker.Wait();
        if (screenDone && world.RequestWord() == kRequestNone) break;
        std::this_thread::yield();
    }
    screen.join();
    RunUntilIdle(worker, world);

    EXPECT_FALSE(probe().overlap.load());
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(probe().served.load(), accepted.load());
    EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
}

// Holds a step until the test opens it, and tells the test the step is in.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = true;

    void Close() {
        std::lock_guard lock(mutex);
        entered = false;
        open = false;
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void WaitUntilEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Pass() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
};
Gate& gate() {
    static Gate g;
    return g;
}

// A step that waits until the test opens the gate.
std::int32_t StepAtGate(GameWorld& world, std::int32_t mode) {
    gate().Pass();
    return CountStep(world, mode);
}

// While a worker steps, the main loop's next start neither waits nor starts a
// second worker; the screens see the core busy.
TEST_F(CoreWorkerTest, NoSecondWorkerStartsWhileOneSteps) {
    GameWorld world;
    Prepare(world);
    world.DailyUpdates().Clear();
    world.DailyUpdates().Add({DailySlot::kClubs, "gate", &StepAtGate});
    world.Clock().SetTarget(world.Clock().GetMinutes() + 3000);

    CoreWorker worker;
    gate().Close();
    ASSERT_EQ(worker.Start(&world), 1);
    gate().WaitUntilEntered();
    EXPECT_EQ(world.BusyWord(), GameWorld::kBusyAdvancing);
    EXPECT_EQ(worker.Start(&world), 0);
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(world.PostRequest(kRequestPlayOtherMatches), 0);
    std::uint8_t buffer[8];
    EXPECT_EQ(world.RequestSave("x.sav", buffer, nullptr, 8), 0);
    gate().Open();
    worker.Wait();

    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(probe().steps.load(), 1);
    EXPECT_EQ(worker.StartCount(), 1u);
    EXPECT_EQ(RunUntilIdle(worker, world), 2);
    EXPECT_EQ(probe().steps.load(), 3);
}

// A screen's step on its own thread takes the worker word as a worker does:
// asked while the worker steps, it waits and then steps (a plain Tick would
// find the world busy and do nothing).
TEST_F(CoreWorkerTest, AScreensStepWaitsForTheWorkersStepAndThenRuns) {
    GameWorld world;
    Prepare(world);
    world.DailyUpdates().Clear();
    world.DailyUpdates().Add({DailySlot::kClubs, "gate", &StepAtGate});
    world.Clock().SetTarget(world.Clock().GetMinutes() + 3000);

    CoreWorker worker;
    gate().Close();
    ASSERT_EQ(worker.Start(&world), 1);
    gate().WaitUntilEntered();
    std::atomic<std::int32_t> screenResult{-1};
    std::thread screen([&] { screenResult = TickHoldingWorkerWord(world, 0, 0); });
    gate().Open();
    screen.join();
    worker.Wait();

    EXPECT_FALSE(probe().overlap.load());
    EXPECT_EQ(probe().steps.load(), 2);
    EXPECT_EQ(screenResult.load(), 0);
    EXPECT_EQ(CoreWorkerWord(), 0);
    EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
}

TEST_F(CoreWorkerTest, WorldsAndWorkersCanBeMadeAndDestroyedManyTimes) {
    for (std::int32_t i = 0; i < 50; ++i) {
        auto world = std::make_unique<GameWorld>();
        Prepare(*world);
        world->Clock().SetTarget(world->Clock().GetMinutes() + 2000);
        CoreWorker worker;
        ASSERT_EQ(worker.Start(), 1);
        // Destroying the worker waits for its thread before the world goes.
    }
    EXPECT_EQ(probe().steps.load(), 50);
    EXPECT_FALSE(probe().overlap.load());
}

}  // namespace
