/*
 * Checks how the heap manager fills its numbered slots, refuses bad requests, and destroys,
 * reports and checks the heaps it holds. Each test gets a fresh manager from the fixture, which
 * also points the debug output hook at a function that stores every line in g_lines, so reports
 * can be compared as a vector. The hook is a global, so the fixture saves it before a test and
 * puts it back afterwards.
 */
#include "base/heap_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/output_hooks.h"

using namespace varnok;

namespace {

// Global because the hook is a plain function pointer and cannot carry a reference to the fixture;
// SetUp empties it so that no lines pass from one test to the next.
std::vector<std::string> g_lines;

void CaptureLine(const char* text) {
    g_lines.emplace_back(text);
}

class HeapManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        savedDebug_ = DebugOutputHook;
        DebugOutputHook = &CaptureLine;
    }
    void TearDown() override { DebugOutputHook = savedDebug_; }

    HeapManager heaps;

private:
    OutputHook savedDebug_ = nullptr;
};

TEST_F(HeapManagerTest, SlotsFillLowestFirstAndAreReused) {
    for (std::int32_t i = 0; i < HeapManager::kSlotCount; ++i) {
        // Even slots get block heaps and odd ones pool heaps, so both kinds are seen to share one
        // run of indices.
        const std::int32_t index =
            i % 2 ? heaps.CreatePoolHeap(16, 4, "Pool", 0) : heaps.CreateBlockHeap(1024, "Block", 0);
        ASSERT_EQ(index, i);
        ASSERT_NE(heaps.Heap(i), nullptr);
        EXPECT_EQ(heaps.Heap(i)->Id(), i + 1);
        EXPECT_EQ(heaps.Pool(i) != nullptr, i % 2 == 1);
    }
    EXPECT_EQ(heaps.CreateBlockHeap(1024, "Extra", 0), -1);
    EXPECT_EQ(heaps.CreatePoolHeap(16, 4, "Extra", 0), -1);

    EXPECT_EQ(heaps.DestroyHeap(heaps.Heap(3)), 1);
    EXPECT_EQ(heaps.Heap(3), nullptr);
    // Slot 3 is the only free one, so it is taken again, and the Id follows from the slot (3 + 1 =
    // 4), not from a running count.
    EXPECT_EQ(heaps.CreatePoolHeap(72, 100, "cUI_Event", 20), 3);
    EXPECT_EQ(heaps.Heap(3)->Id(), 4);
    EXPECT_STREQ(heaps.Heap(3)->Name(), "cUI_Event");
    EXPECT_EQ(heaps.CreateBlockHeap(1024, "Extra", 0), -1);

    EXPECT_EQ(heaps.Heap(-1), nullptr);
    EXPECT_EQ(heaps.Heap(HeapManager::kSlotCount), nullptr);
}

TEST_F(HeapManagerTest, FailedCreationLeavesTheSlotFree) {
    EXPECT_EQ(heaps.CreatePoolHeap(16, 0, "Empty", 0), -1);
    EXPECT_EQ(heaps.CreatePoolHeap(16, 1000001, "Too many", 0), -1);
    EXPECT_EQ(heaps.CreateBlockHeap(0xFFFFFFFFu, "Too big", 0), -1);
    EXPECT_EQ(heaps.Heap(0), nullptr);
    heaps.ReportAll();
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(heaps.CreateBlockHeap(1024, "Block", 0), 0);
}

TEST_F(HeapManagerTest, DestroyHeapKnowsOnlyItsOwnHeaps) {
    const std::int32_t index = heaps.CreateBlockHeap(4096, "Block", 0);
    BlockHeap* heap = heaps.Heap(index);
    ASSERT_NE(heap->Alloc(100, 1, nullptr), nullptr);

    BlockHeap stranger;
    ASSERT_EQ(stranger.Create(1024, "Stranger", 0), 1);
    EXPECT_EQ(heaps.DestroyHeap(&stranger), 0);
    EXPECT_TRUE(stranger.IsCreated());
    EXPECT_EQ(heaps.DestroyHeap(nullptr), 0);
    EXPECT_EQ(heaps.Heap(index), heap);

    BlockHeap* builtIn = &heaps.BuiltIn();
    // Destroying the built-in heap ends its arena but leaves the object at its address, and the
    // heap in the slot is untouched.
    EXPECT_EQ(heaps.DestroyHeap(builtIn), 1);
    EXPECT_EQ(&heaps.BuiltIn(), builtIn);
    EXPECT_FALSE(builtIn->IsCreated());
    EXPECT_EQ(heaps.Heap(index), heap);

    EXPECT_EQ(heaps.DestroyHeap(heap), 1);
    EXPECT_EQ(heaps.Heap(index), nullptr);
    EXPECT_EQ(heaps.DestroyHeap(heap), 0);
}

TEST_F(HeapManagerTest, ReportAllWritesFourLinesPerHeap) {
    heaps.CreateBlockHeap(1024, "Block", 0);
    heaps.CreatePoolHeap(16, 4, "Pool", 0);
    heaps.ReportAll();
    // Two heaps in slots give two groups of four lines; the built-in heap adds none.
    const std::string bar(103, '>');
    const std::vector<std::string> expected = {bar, ">>>>", ">>>>", bar, bar, ">>>>", ">>>>", bar};
    EXPECT_EQ(g_lines, expected);

    g_lines.clear();
    DebugOutputHook = nullptr;  // a cleared hook writes nothing and does not crash
    heaps.ReportAll();
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(HeapManagerTest, CheckAllAddsUpEveryHeap) {
    const std::int32_t index = heaps.CreateBlockHeap(4096, "Block", 0);
    heaps.CreatePoolHeap(16, 4, "Pool", 0);
    auto* p = static_cast<std::byte*>(heaps.Heap(index)->Alloc(32, 1, nullptr));
    EXPECT_EQ(heaps.CheckAll(), 0);
    const std::uint32_t bogus = 0xDEADBEEF;
    // Kept so that the damage can be undone and the last check can find the count back at 0.
    std::byte saved[4];
    std::memcpy(saved, p + 32, 4);
    std::memcpy(p + 32, &bogus, 4);  // the block's footer
    EXPECT_EQ(heaps.CheckAll(), 1);
    std::memcpy(p + 32, saved, 4);
    EXPECT_EQ(heaps.CheckAll(), 0);
}

TEST_F(HeapManagerTest, DestroyAllEmptiesSlotsAndSizeTable) {
    ASSERT_EQ(heaps.SetSizeOverride("3D Engine Heap", 8192), 1);
    ASSERT_EQ(heaps.SetSizeOverride("cUI_Text Heap", 50), 1);
    ASSERT_EQ(heaps.SetSizeOverride("cUI_Text Heap", 60), 1);  // replaces the entry
    EXPECT_EQ(heaps.SetSizeOverride("", 1), 0);
    EXPECT_TRUE(heaps.SizeTableLoaded());

    const std::int32_t engine = heaps.CreateBlockHeap(1024, "3D Engine Heap", 102400);
    // The table's 8192 wins over the 1024 asked for; the last argument, 102400, does not set the
    // size.
    EXPECT_EQ(heaps.Heap(engine)->Requested(), 8192u);
    const std::int32_t small = heaps.CreatePoolHeap(8, 10, "cUI_Text Heap", 0);
    // For a pool the table acts as a minimum: the larger of 10 and 60, plus one spare element,
    // makes 61. Below, 80 exceeds 60 and gives 81.
    EXPECT_EQ(heaps.Pool(small)->ElementCount(), 61u);
    const std::int32_t large = heaps.CreatePoolHeap(8, 80, "cUI_Text Heap", 0);
    EXPECT_EQ(heaps.Pool(large)->ElementCount(), 81u);

    heaps.DestroyAll();
    for (std::int32_t i = 0; i < HeapManager::kSlotCount; ++i) EXPECT_EQ(heaps.Heap(i), nullptr);
    EXPECT_FALSE(heaps.SizeTableLoaded());
    const std::int32_t again = heaps.CreateBlockHeap(1024, "3D Engine Heap", 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(heaps.Heap(again)->Requested(), 1024u);
}

}  // namespace
