/*
 * Checks the base system through Start and Stop, the heap report, and the registry that builds and
 * destroys globals by rank. The tests share the one object returned by Base(), and each leaves it
 * not running. Report text is collected by pointing DebugOutputHook at Capture for the length of
 * one call.
 */
#include "base/base_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/startup_registry.h"

using namespace varnok;

namespace {

// Global because Capture is a plain function and has nowhere else to keep the lines.
std::vector<std::string> g_lines;
void Capture(const char* text) {
    g_lines.emplace_back(text ? text : "");
}

}  // namespace

TEST(BaseSystem, StartIgnoresItsSizingValuesAndStopClearsEverything) {
    BaseSystem& base = Base();
    base.Stop();
    EXPECT_FALSE(IsCalendarReady());

    // The second round also shows that Start works again after a Stop.
    for (int round = 0; round < 2; ++round) {
        // Whatever the ten values, the same state.
        EXPECT_EQ(round == 0 ? base.Start() : base.Start(0.0f, -1.0f, 0, 0, 0, 0, 0, 0, 0, 99), 1);
        EXPECT_TRUE(base.IsRunning());
        EXPECT_TRUE(IsCalendarReady());
        // 600 years of 365 days plus 145 leap days are 219,145 days; at 1,440 minutes each that is
        // 315,568,800.
        EXPECT_EQ(CalendarMaxMinute(), 315568799u);  // 600 years of minutes, less one

        base.Settings().language = 3;
        base.inputHoldCountdown = 50;
        ASSERT_GE(base.Heaps().CreateBlockHeap(4096, "Test Heap", 0), 0);
        std::vector<std::uint8_t> map(272, 0);  // version 1, two codes, no extras
        map[0] = 1;
        map[4] = 2;
        map.insert(map.end(), {'A', 0, 'B', 0});
        ASSERT_EQ(base.Chars().LoadFromBytes(map.data(), map.size()), 1);

        EXPECT_EQ(base.Stop(), 1);
        EXPECT_FALSE(base.IsRunning());
        EXPECT_FALSE(IsCalendarReady());
        EXPECT_EQ(base.Settings().language, 1);
        EXPECT_EQ(base.inputHoldCountdown, 0);
        EXPECT_FALSE(base.Chars().IsLoaded());
        for (int i = 0; i < HeapManager::kSlotCount; ++i) ASSERT_EQ(base.Heaps().Heap(i), nullptr) << i;
    }
}

TEST(BaseSystem, ReportAllWritesFourLinesPerHeap) {
    BaseSystem& base = Base();
    base.Start();
    // Block and pool heaps share one slot numbering, so the second heap gets slot 1.
    ASSERT_EQ(base.Heaps().CreateBlockHeap(4096, "One", 0), 0);
    ASSERT_EQ(base.Heaps().CreatePoolHeap(32, 10, "Two", 0), 1);
    auto saved = DebugOutputHook;
    g_lines.clear();
    DebugOutputHook = &Capture;
    base.Heaps().ReportAll();
    // The hook goes back before the assertions, since a failing ASSERT returns at once and would
    // leave Capture installed.
    DebugOutputHook = saved;
    ASSERT_EQ(g_lines.size(), 8u);
    EXPECT_EQ(g_lines[0], std::string(103, '>'));
    EXPECT_EQ(g_lines[1], ">>>>");
    base.Stop();
}

TEST(StartupRegistry, BuildsInRankOrderAndDestroysInReverse) {
    // Static, because a local class cannot use an automatic variable of the function around it.
    static std::vector<int> log;
    struct First {
        First() { log.push_back(1); }
        ~First() { log.push_back(-1); }
    };
    struct Second {
        Second() { log.push_back(2); }
        ~Second() { log.push_back(-2); }
    };
    using SlotA = GlobalSlot<First, StartupRank::SystemInfoDialog>;
    using SlotB = GlobalSlot<Second, StartupRank::Application>;
    // Enlisted in the wrong order on purpose: the rank decides.
    SlotB::Enlist();
    SlotA::Enlist();
    StartupRegistry::Instance().ConstructAll();
    EXPECT_TRUE(SlotA::Alive());
    EXPECT_TRUE(SlotB::Alive());
    StartupRegistry::Instance().DestroyAll();
    EXPECT_FALSE(SlotA::Alive());
    EXPECT_EQ(log, (std::vector<int>{1, 2, -2, -1}));

    auto order = StartupRegistry::Instance().Order();
    ASSERT_GE(order.size(), 2u);
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]);

    // The base system was destroyed with the rest and comes back on next use.
    EXPECT_FALSE(Base().IsRunning());
}
