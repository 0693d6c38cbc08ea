#include "world/world_tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "tests/world/save_file_bytes.h"
#include "tests/world/small_world.h"
#include "world/core_worker.h"
#include "world/daily_pass.h"
#include "world/game_world.h"
#include "world/save_globals.h"
#include "world/save_image.h"

using namespace varnok;

namespace {

// 25 June 2006, 09:30: a step of one day crosses midnight, a step of two hours
// does not.
const PackedDate kStart = PackedDate::Make(2006, 6, 25, 9, 30);

// What the test updates and handlers saw, in order.
struct Trace {
    std::vector<std::string> calls;
    std::vector<bool> newDay;
    std::vector<std::int32_t> busy;
    std::int32_t result = 0;  // what the "result" update answers
};
Trace& trace() {
    static Trace t;
    return t;
}

template <char Name>
std::int32_t Record(GameWorld& world, std::int32_t /*mode*/) {
    trace().calls.push_back(std::string(1, Name));
    trace().newDay.push_back(world.Clock().IsNewDay());
    trace().busy.push_back(world.BusyWord());
    return 0;
}

std::int32_t Answer(GameWorld&, std::int32_t) {
    trace().calls.push_back("result");
    return trace().result;
}

std::int32_t AnswerSeven(GameWorld&, std::int32_t) {
    trace().calls.push_back("ignored");
    return 7;
}

template <char Name>
std::int32_t Serve(GameWorld& world) {
    trace().calls.push_back(std::string("serve ") + Name);
    trace().busy.push_back(world.BusyWord());
    return Name == 's' ? 11 : 0;
}

// A started world of the small data set whose pass and request table the
// test fills.
class WorldTickTest : public varnok::test::WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        trace() = Trace{};
        StartBareWorld(world_);
    }

    void StartBareWorld(GameWorld& world) {
        StartSmallGame(world, kStart);
        world.DailyUpdates().Clear();
        world.Requests().Clear();
    }

    std::uint32_t Now() const { return world_.Clock().GetMinutes(); }

    GameWorld world_;
};

TEST_F(WorldTickTest, TargetIsReachedInStepsOfAtMostOneDay) {
    world_.DailyUpdates().Add({DailySlot::kClubs, "clubs", &Record<'c'>});
    const std::uint32_t start = Now();
    world_.Clock().SetTarget(start + 3000);

    const std::uint32_t expected[] = {1440, 1440, 120};
    std::uint32_t before = start;
    for (std::uint32_t step : expected) {
        EXPECT_EQ(world_.WorkerTick(), 0);
        EXPECT_EQ(Now() - before, step);
        EXPECT_EQ(world_.BusyWord(), GameWorld::kBusyIdle);
        EXPECT_EQ(world_.Clock().Flags() & GameClock::kWorkerClearedBits, 0u);
        before = Now();
    }
    EXPECT_EQ(world_.Clock().GetTarget(), 0u);
    // Only the first two steps crossed midnight; the pass ran during each step.
    EXPECT_EQ(trace().newDay, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(trace().busy, (std::vector<std::int32_t>(3, GameWorld::kBusyAdvancing)));

    // Without a target the worker's tick (0 minutes) does nothing.
    EXPECT_EQ(world_.WorkerTick(), 0);
    EXPECT_EQ(Now(), start + 3000);
    EXPECT_EQ(trace().calls.size(), 3u);
}

TEST_F(WorldTickTest, ACompletedStepRaisesItsBitsAndHoldsUntilTheyAreCleared) {
    world_.Clock().SetTarget(Now() + 1440);
    ASSERT_EQ(world_.Tick(0, 0), 0);
    const std::uint32_t flags = world_.Clock().Flags();
    EXPECT_TRUE(flags & GameClock::kNewDay);
    EXPECT_TRUE(flags & GameClock::kHoldNewDay);
    EXPECT_TRUE(flags & GameClock::kStepDone);

    // A hold bit stops every tick, also a pending request's.
    world_.Requests().Add({kRequestSave, GameWorld::kBusySaving, true, &Serve<'v'>});
    world_.SetRequestWord(kRequestSave);
    world_.Clock().SetTarget(Now() + 1440);
    const std::uint32_t held = Now();
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(Now(), held);
    EXPECT_TRUE(trace().calls.empty());

    // With only the step-done bit left, a save request is served, time is not advanced.
    world_.Clock().ClearFlags(GameClock::kWorkerClearedBits & ~GameClock::kStepDone);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(trace().calls, std::vector<std::string>{"serve v"});
    EXPECT_EQ(world_.RequestWord(), kRequestNone);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(Now(), held);

    world_.Clock().ClearFlags(GameClock::kStepDone);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(Now(), held + 1440);
}

TEST_F(WorldTickTest, RequestsAreServedOnlyWhenTheirRulesAllow) {
    world_.Requests().Add({kRequestSave, GameWorld::kBusySaving, true, &Serve<'s'>});
    world_.Requests().Add({kRequestPlayOtherMatches, GameWorld::kBusyAdvancing, false, &Serve<'6'>});
    world_.Clock().SetFlags(GameClock::kStepDone);
    world_.Clock().SetTarget(Now() + 1440);
    const std::uint32_t start = Now();

    // Request 6 waits while the step-done bit is set; nothing else happens.
    ASSERT_EQ(world_.PostRequest(kRequestPlayOtherMatches), 1);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_TRUE(trace().calls.empty());
    EXPECT_EQ(world_.RequestWord(), kRequestPlayOtherMatches);
    EXPECT_EQ(Now(), start);
    // A second post is refused while one is pending.
    EXPECT_EQ(world_.PostRequest(kRequestSortList), 0);

    world_.Clock().ClearFlags(GameClock::kStepDone);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(Now(), start);  // serving a request is the whole step
    EXPECT_EQ(world_.RequestWord(), kRequestNone);

    // A save's answer is the tick's; the busy word shows saving meanwhile.
    std::uint8_t buffer[16];
    ASSERT_EQ(world_.RequestSave("slot1.sav", buffer, nullptr, 16), 1);
    EXPECT_STREQ(world_.RequestPath(), "slot1.sav");
    EXPECT_EQ(world_.SaveBuffers().buffer, buffer);
    EXPECT_EQ(world_.SaveBuffers().size, 16);
    EXPECT_EQ(world_.Tick(0, 0), 11);
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"serve 6", "serve s"}));
    EXPECT_EQ(trace().busy, (std::vector<std::int32_t>{GameWorld::kBusyAdvancing, GameWorld::kBusySaving}));
    EXPECT_EQ(world_.BusyWord(), GameWorld::kBusyIdle);
    EXPECT_EQ(world_.RequestWord(), kRequestNone);

    // A code without a handler is no request: time advances and the word stays.
    world_.SetRequestWord(kRequestRebuildList);
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(Now(), start + 1440);
    EXPECT_EQ(world_.RequestWord(), kRequestRebuildList);
}

TEST_F(WorldTickTest, LoadAndSaveRequestsAreRefusedWhileBusyOrForABadPath) {
    std::uint8_t buffer[16];
    world_.SetBusyWord(GameWorld::kBusySaving);
    EXPECT_EQ(world_.RequestSave("a.sav", buffer, nullptr, 16), 0);
    EXPECT_EQ(world_.RequestLoad("a.sav", buffer, nullptr, 16), 0);
    EXPECT_EQ(world_.PostRequest(kRequestPlayOtherMatches), 0);
    EXPECT_EQ(world_.RequestWord(), kRequestNone);
    EXPECT_STREQ(world_.RequestPath(), "");
    EXPECT_EQ(world_.Tick(0, 0), 0);

    world_.SetBusyWord(GameWorld::kBusyIdle);
    const std::string longest(GameWorld::kRequestPathSize - 1, 'x');
    const std::string tooLong(GameWorld::kRequestPathSize, 'x');
    EXPECT_EQ(world_.RequestSave(tooLong.c_str(), buffer, nullptr, 16), 0);
    EXPECT_EQ(world_.RequestSave(nullptr, buffer, nullptr, 16), 0);
    EXPECT_EQ(world_.RequestWord(), kRequestNone);
    EXPECT_EQ(world_.RequestLoad(longest.c_str(), buffer, nullptr, 16), 1);
    EXPECT_EQ(world_.RequestPath(), longest);
    EXPECT_EQ(world_.RequestWord(), kRequestLoad);
    // A save posted before the tick replaces the pending load.
    EXPECT_EQ(world_.RequestSave("b.sav", buffer, nullptr, 16), 1);
    EXPECT_EQ(world_.RequestWord(), kRequestSave);
    EXPECT_STREQ(world_.RequestPath(), "b.sav");
}

TEST_F(WorldTickTest, PassRunsInSlotOrderAndStopsAtTheFirstNonZeroResult) {
    // Added out of order: the pass orders by slot, equal slots keep their order.
    DailyPassList& pass = world_.DailyUpdates();
    EXPECT_FALSE(pass.Add({DailySlot::kLoans, "null", nullptr}));
    pass.Add({DailySlot::kMessageManager, "messages", &AnswerSeven, false, true});
    pass.Add({DailySlot::kClubs, "clubs", &Record<'c'>});
    pass.Add({DailySlot::kStanding, "standing", &Record<'a'>});
    pass.Add({DailySlot::kPlayers, "players", &Answer});
    pass.Add({DailySlot::kStanding, "standing 2", &Record<'b'>});
    ASSERT_EQ(pass.Count(), 5u);
    const char* order[] = {"standing", "standing 2", "players", "clubs", "messages"};
    for (std::size_t i = 0; i < pass.Count(); ++i) EXPECT_STREQ(pass.At(i).name, order[i]);

    trace().result = 0;
    EXPECT_EQ(world_.DailyPass(0), 0);  // the message manager's 7 is ignored
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"a", "b", "result", "c", "ignored"}));

    trace() = Trace{};
    trace().result = 4;
    EXPECT_EQ(world_.DailyPass(0), 4);
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"a", "b", "result"}));
}

TEST_F(WorldTickTest, NewDayOnlyUpdatesSkipStepsWithoutANewDay) {
    world_.DailyUpdates().Add({DailySlot::kCoaches, "coaches", &Record<'o'>, true});
    world_.DailyUpdates().Add({DailySlot::kClubs, "clubs", &Record<'c'>});
    EXPECT_EQ(world_.Tick(120, 0), 0);  // 09:30 -> 11:30
    EXPECT_EQ(trace().calls, std::vector<std::string>{"c"});
    world_.Clock().ClearFlags(GameClock::kWorkerClearedBits);
    EXPECT_EQ(world_.Tick(1440, 0), 0);
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"c", "o", "c"}));
}

// How the tick ends for each daily-pass result.
TEST_F(WorldTickTest, PassResultDecidesHowTheStepEnds) {
    struct Case {
        std::int32_t pass;
        std::int32_t tick;
        bool completes;
    };
    const Case cases[] = {{0, 0, true},  {1, 1, true},  {2, 3, false}, {3, 3, true},      {4, 4, false},
                          {5, 5, false}, {6, 6, false}, {7, 7, true},  {-999, -999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        GameWorld world;
        StartBareWorld(world);
        world.DailyUpdates().Add({DailySlot::kUsers, "users", &Answer});
        trace().result = c.pass;
        const std::uint32_t start = world.Clock().GetMinutes();
        world.Clock().SetTarget(start + 1440);

        EXPECT_EQ(world.Tick(0, 0), c.tick);
        EXPECT_EQ(world.Clock().GetMinutes(), start + 1440);
        EXPECT_EQ(world.BusyWord(), c.completes ? GameWorld::kBusyIdle : GameWorld::kBusyAdvancing);
        EXPECT_EQ(world.Clock().HasFlag(GameClock::kStepDone), c.completes);
        EXPECT_EQ(world.Clock().GetTarget(), c.completes ? 0u : start + 1440);
        if (c.completes) continue;

        // A stopped step leaves the world refusing work until Reset.
        std::uint8_t buffer[8];
        world.Clock().ClearFlags(GameClock::kWorkerClearedBits);
        EXPECT_EQ(world.Tick(60, 0), 0);
        EXPECT_EQ(world.Clock().GetMinutes(), start + 1440);
        EXPECT_EQ(world.RequestSave("x.sav", buffer, nullptr, 8), 0);
        world.Reset();
        EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
    }
}

TEST_F(WorldTickTest, TargetNotAfterNowFallsBackToTheMinutesArgument) {
    world_.Clock().SetTarget(Now());
    EXPECT_EQ(world_.Tick(0, 0), 0);
    EXPECT_EQ(world_.Clock().GetTarget(), 0u);
    EXPECT_EQ(world_.Clock().Flags() & GameClock::kStepDone, 0u);

    const std::uint32_t start = Now();
    world_.Clock().SetTarget(start - 10);
    EXPECT_EQ(world_.Tick(45, 0), 0);
    EXPECT_EQ(Now(), start + 45);
    EXPECT_EQ(world_.Clock().GetTarget(), 0u);

    world_.Clock().ClearFlags(GameClock::kWorkerClearedBits);
    EXPECT_EQ(world_.Tick(-5, 0), 0);
    EXPECT_EQ(Now(), start + 45);
    EXPECT_EQ(world_.BusyWord(), GameWorld::kBusyIdle);
}

// A world that never had a new game is no game: it neither advances nor
// saves, and stays free for a load or a new game.
TEST_F(WorldTickTest, ANeverStartedWorldRefusesTicksAndSavesButNotALoad) {
    GameWorld fresh;
    fresh.DailyUpdates().Clear();
    fresh.DailyUpdates().Add({DailySlot::kClubs, "clubs", &Record<'c'>});
    fresh.Clock().SetTarget(1440);
    EXPECT_EQ(fresh.GameStarted(), 0);
    EXPECT_EQ(fresh.Tick(60, 0), 0);
    EXPECT_EQ(fresh.Clock().GetMinutes(), 0u);
    EXPECT_EQ(fresh.BusyWord(), GameWorld::kBusyIdle);
    EXPECT_TRUE(trace().calls.empty());
    std::uint8_t buffer[8];
    EXPECT_EQ(fresh.RequestSave("x.sav", buffer, nullptr, 8), 0);
    EXPECT_EQ(fresh.RequestLoad("x.sav", buffer, nullptr, 8), 1);
}

// The game's own pass holds the updates that exist, in slot order.
TEST(DailyPassListTest, StandardPassIsInSlotOrderWithUniqueSlots) {
    const DailyPassList pass = DailyPassList::Standard();
    ASSERT_GT(pass.Count(), 0u);
    for (std::size_t i = 0; i < pass.Count(); ++i) {
        EXPECT_NE(pass.At(i).run, nullptr);
        EXPECT_NE(pass.At(i).name, nullptr);
        if (i > 0) {
            EXPECT_LT(pass.At(i - 1).slot, pass.At(i).slot) << pass.At(i).name;
        }
        EXPECT_EQ(pass.At(i).resultIgnored, pass.At(i).slot == DailySlot::kMessageManager);
    }
}

// Hooks and the pass on a world built by a new game.
class WorldTickHookTest : public varnok::test::WorldFolderTest {
protected:
    static void PreAdvance() { trace().calls.push_back("pre"); }
    static void PostPass() { trace().calls.push_back("post"); }
    static void SecondPostPass() { trace().calls.push_back("post 2"); }
};

TEST_F(WorldTickHookTest, HooksFrameACompletedStepOnly) {
    varnok::test::SmallWorld().WriteTo(dir_);
    trace() = Trace{};
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 5, &PreAdvance, &PostPass, nullptr, nullptr, 0), 0);
    world.SetSecondPostPassHook(&SecondPostPass);
    world.DailyUpdates().Add({DailySlot::kUsers, "users", &Answer});

    world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
    trace().result = 0;
    EXPECT_EQ(world.WorkerTick(), 0);
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"pre", "result", "post", "post 2"}));

    // The standard updates ran over the loaded tables without stopping.
    trace() = Trace{};
    trace().result = 5;
    world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
    EXPECT_EQ(world.WorkerTick(), 5);
    EXPECT_EQ(trace().calls, (std::vector<std::string>{"pre", "result"}));
}

// Save and load requests served by the tick through the world's save image.
TEST_F(WorldTickHookTest, SaveAndLoadRequestsRunTheImageAndKickstartAfterALoad) {
    varnok::test::SmallWorld().WriteTo(dir_);
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 5, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_GT(world.Image().PairCount(), 0);  // a new game registers the save chunks
    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    const std::string slot = (dir_.path() / "Varnok_1.SAV").string();
    const std::int32_t size = SaveImage::kDefaultBufferSize;
    const auto kickstarted = [] {
        std::int32_t n = 0;
        for (const std::string& text : progress()) n += text.find("Core Part 2") != std::string::npos ? 1 : 0;
        return n;
    };

    ASSERT_EQ(world.RequestSave(slot.c_str(), buffer.data(), nullptr, size), 1);
    EXPECT_EQ(world.WorkerTick(), 0);
    EXPECT_EQ(std::filesystem::file_size(slot), SaveImage::kFileSize);
    const std::uint32_t saved = world.Clock().GetMinutes();

    world.Clock().SetTarget(saved + 1440);
    ASSERT_EQ(world.WorkerTick(), 0);
    ASSERT_EQ(world.Clock().GetMinutes(), saved + 1440);

    // A failed load answers the image's code, clears both words and runs no
    // kick-start; the next request starts with a clear last error.
    const std::int32_t before = kickstarted();
    ASSERT_EQ(world.RequestLoad((dir_.path() / "none.sav").string().c_str(), buffer.data(), nullptr, size),
              1);
    EXPECT_EQ(world.WorkerTick(), SaveImage::kNoFile);
    EXPECT_EQ(world.Image().LastError(), SaveImage::kNoFile);
    EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
    EXPECT_EQ(world.RequestWord(), kRequestNone);
    EXPECT_EQ(kickstarted(), before);

    ASSERT_EQ(world.RequestLoad(slot.c_str(), buffer.data(), nullptr, size), 1);
    EXPECT_EQ(world.Image().LastError(), 0);
    EXPECT_EQ(world.WorkerTick(), 0);
    EXPECT_EQ(world.Clock().GetMinutes(), saved);
    EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
    EXPECT_EQ(world.RequestWord(), kRequestNone);
    EXPECT_EQ(kickstarted(), before + 1);
}

// A file refused before the save image's loaders run (cut short, a block
// whose raw length is INT_MAX, a file that is no save) leaves the running
// game as it was: still started, on its day, and it goes on ticking.
TEST_F(WorldTickHookTest, AFileRefusedBeforeItsLoadersLeavesTheGameRunning) {
    varnok::test::SmallWorld().WriteTo(dir_);
    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    const std::int32_t size = SaveImage::kDefaultBufferSize;
    const std::filesystem::path slot = dir_.path() / "Varnok_1.SAV";
    GameWorld world;
    ASSERT_EQ(world.NewGame(kStart, 5, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(world.RequestSave(slot.string().c_str(), buffer.data(), nullptr, size), 1);
    ASSERT_EQ(world.WorkerTick(), 0);
    const std::vector<std::uint8_t> good = varnok::test::ReadFileBytes(slot);

    struct Damage {
        const char* name;
        void (*apply)(std::vector<std::uint8_t>&);
        std::int32_t code;
    };
    const Damage damages[] = {
        {"cut_short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, SaveImage::kTruncated},
        {"raw_length_int_max", [](std::vector<std::uint8_t>& b) { varnok::test::PutU32(b, 4, 0x7FFFFFFFu); },
         SaveImage::kRawTooLong},
        {"not_a_save", [](std::vector<std::uint8_t>& b) { std::fill(b.begin(), b.end(), 'x'); },
         SaveImage::kNotASave},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> bytes = good;
        d.apply(bytes);
        varnok::test::WriteFileBytes(slot, bytes);
        const std::uint32_t day = world.Clock().GetMinutes();
        ASSERT_EQ(world.RequestLoad(slot.string().c_str(), buffer.data(), nullptr, size), 1);
        EXPECT_EQ(world.WorkerTick(), d.code);
        EXPECT_FALSE(world.Image().LastLoadRanLoaders());
        EXPECT_EQ(world.GameStarted(), 1);
        EXPECT_EQ(world.Clock().GetMinutes(), day);
        EXPECT_EQ(varnok::test::ReadFileBytes(slot), bytes);
        world.Clock().SetTarget(day + 1440);
        EXPECT_EQ(world.WorkerTick(), 0);
        EXPECT_EQ(world.Clock().GetMinutes(), day + 1440);
    }
}

// A load refused half-way (the CHECKSUM record, the last chunk, is damaged)
// has already replaced the clock and the seed: the world is then not started,
// refuses ticks, worker starts and saves, and a good load or a new game
// starts it again.
TEST_F(WorldTickHookTest, AFailedLoadLeavesTheWorldNotStartedUntilAGoodLoadOrANewGame) {
    varnok::test::SmallWorld().WriteTo(dir_);
    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    const std::int32_t size = SaveImage::kDefaultBufferSize;
    const std::string good = (dir_.path() / "good.sav").string();
    const std::string damaged = (dir_.path() / "damaged.sav").string();

    enum class Restart { kGoodLoad, kNewGame };
    for (Restart restart : {Restart::kGoodLoad, Restart::kNewGame}) {
        SCOPED_TRACE(restart == Restart::kGoodLoad ? "good load" : "new game");
        GameWorld world;
        ASSERT_EQ(world.NewGame(kStart, 5, nullptr, nullptr, nullptr, nullptr, 0), 0);
        ASSERT_EQ(world.RequestSave(good.c_str(), buffer.data(), nullptr, size), 1);
        ASSERT_EQ(world.WorkerTick(), 0);
        const std::uint32_t goodMinutes = world.Clock().GetMinutes();

        // Two days on, a save whose CHECKSUM record is then damaged.
        for (int day = 0; day < 2; ++day) {
            world.Clock().SetTarget(world.Clock().GetMinutes() + 1440);
            ASSERT_EQ(world.WorkerTick(), 0);
        }
        ASSERT_EQ(world.RequestSave(damaged.c_str(), buffer.data(), nullptr, size), 1);
        ASSERT_EQ(world.WorkerTick(), 0);
        std::uint64_t sumsAt = 0;
        for (const SaveChunkMark& mark : world.Image().Chunks()) {
            if (mark.name == kChecksumChunkName) sumsAt = mark.offset + SaveChunkHeader::kSize;
        }
        ASSERT_NE(sumsAt, 0u);
        varnok::test::SaveFileContents contents = varnok::test::ReadSaveFile(damaged);
        ASSERT_TRUE(contents.Patch(sumsAt, {0x5A, 0xA5, 0x5A, 0xA5}));
        varnok::test::WriteSaveFile(damaged, contents);

        // Back to the good save's day, then the refused load.
        ASSERT_EQ(world.RequestLoad(good.c_str(), buffer.data(), nullptr, size), 1);
        ASSERT_EQ(world.WorkerTick(), 0);
        ASSERT_EQ(world.RequestLoad(damaged.c_str(), buffer.data(), nullptr, size), 1);
        EXPECT_EQ(world.WorkerTick(), kBadLoadChecksum);
        EXPECT_EQ(world.GameStarted(), 0);
        // The clock already holds the refused file's day: a mixture.
        EXPECT_EQ(world.Clock().GetMinutes(), goodMinutes + 2 * 1440);

        // Nothing may run on the mixture, not even by a worker.
        const std::uint32_t mixed = world.Clock().GetMinutes();
        world.Clock().SetTarget(mixed + 1440);
        EXPECT_EQ(world.Tick(1440, 0), 0);
        EXPECT_EQ(world.WorkerTick(), 0);
        CoreWorker worker;
        EXPECT_EQ(worker.Start(&world), 0);
        EXPECT_EQ(world.Clock().GetMinutes(), mixed);
        EXPECT_EQ(world.BusyWord(), GameWorld::kBusyIdle);
        EXPECT_EQ(world.RequestSave(good.c_str(), buffer.data(), nullptr, size), 0);
        EXPECT_EQ(world.RequestWord(), kRequestNone);

        if (restart == Restart::kGoodLoad) {
            // A load is still served, by a worker too, and makes the world whole.
            ASSERT_EQ(world.RequestLoad(good.c_str(), buffer.data(), nullptr, size), 1);
            ASSERT_EQ(worker.Start(&world), 1);
            worker.Wait();
            EXPECT_EQ(worker.LastResult(), 0);
            EXPECT_EQ(world.Clock().GetMinutes(), goodMinutes);
        } else {
            ASSERT_EQ(world.NewGame(kStart, 5, nullptr, nullptr, nullptr, nullptr, 0), 0);
        }
        EXPECT_EQ(world.GameStarted(), 1);
        const std::uint32_t restarted = world.Clock().GetMinutes();
        world.Clock().SetTarget(restarted + 1440);
        EXPECT_EQ(world.WorkerTick(), 0);
        EXPECT_EQ(world.Clock().GetMinutes(), restarted + 1440);
        EXPECT_EQ(world.RequestSave(good.c_str(), buffer.data(), nullptr, size), 1);
    }
}

}  // namespace
