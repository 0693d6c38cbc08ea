// Fuzzes the "FIX_SYS_HEAP" and "FIX_SYS" loader on the sample world: the
// input's first byte sets how many records the header counts, the next
// eight are the heap record, and the rest fill the 440-byte records, whose
// competition reference is kept inside the sample world's competitions on
// every other record so that deep fields are reached too. Every load
// answers 0 or a code, never a crash or a bad read; a refused load changes
// no fixture, and a good one loads as many fixtures as the header counts.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "fuzz/sample_world.h"
#include "world/save_image.h"

using namespace varnok;

namespace {

std::vector<std::uint8_t> g_heap;
std::vector<std::uint8_t> g_records;
std::int32_t g_count = 0;

std::int32_t SaveFuzzedChunks(SaveImage& image) {
    std::int32_t result =
        image.BeginChunk(FixtureSystem::kHeapChunkName, FixtureSystem::kHeapRecordSize, 1, 1);
    if (result == SaveImage::kOk)
        result = image.Write(g_heap.data(), static_cast<std::int32_t>(g_heap.size()));
    if (result == SaveImage::kOk) {
        result = image.BeginChunk(FixtureSystem::kChunkName, FixtureSystem::kRecordSize, g_count, 1);
    }
    for (std::int32_t i = 0; result == SaveImage::kOk && i < g_count; ++i) {
        result = image.Write(g_records.data() + static_cast<std::size_t>(i) * FixtureSystem::kRecordSize,
                             FixtureSystem::kRecordSize);
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameWorld& world = fuzz::SampleWorld();
    FixtureSystem& fixtures = *world.Competitions().GetFixtureSystem();
    const std::int32_t competitions = world.Competitions().SlotCount();
    g_count = size > 0 ? data[0] % 24 : 0;
    g_heap.assign(FixtureSystem::kHeapRecordSize, 0);
    if (size > 1) std::copy_n(data + 1, std::min<std::size_t>(size - 1, g_heap.size()), g_heap.begin());
    const std::size_t recordSize = FixtureSystem::kRecordSize;
    g_records.assign(static_cast<std::size_t>(g_count) * recordSize, 0);
    if (size > 9) std::copy_n(data + 9, std::min(size - 9, g_records.size()), g_records.begin());
    for (std::int32_t i = 0; i < g_count && competitions > 1; i += 2) {
        std::uint8_t* competition = g_records.data() + static_cast<std::size_t>(i) * recordSize + 420;
        const std::uint16_t index = static_cast<std::uint16_t>(1 + competition[0] % (competitions - 1));
        competition[0] = static_cast<std::uint8_t>(index);
        competition[1] = static_cast<std::uint8_t>(index >> 8);
    }

    static const std::string path = "/dev/shm/varnok-fuzz-fixtures-" + std::to_string(getpid()) + ".sav";
    static std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    SaveImage image;
    image.Register(&LoadFixtureSystemChunk, &SaveFuzzedChunks);
    if (image.Save(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize) != 0) return 0;
    const std::uint32_t before = fixtures.Checksum();
    const std::int32_t held = fixtures.CountFixtures();
    const std::int32_t result =
        image.Load(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize);
    if (result != 0 && (fixtures.Checksum() != before || fixtures.CountFixtures() != held)) __builtin_trap();
    if (result == 0 && fixtures.CountFixtures() != g_count) __builtin_trap();
    // Every loaded fixture resolves through its own id.
    for (const FixtureSystem::DayNode* day = fixtures.FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (fixtures.GetFixture(node->item->GetRef()) != node->item) __builtin_trap();
            (void)node->item->GetWinner();
            (void)node->item->GetVenue();
            (void)node->item->HomeKitColour();
        }
    }
    std::remove(path.c_str());
    return 0;
}
