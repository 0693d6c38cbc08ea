// Fuzzes the "PNP_CS" chunk loader on the sample world's definitions: the
// input is written as the chunk's records (its first byte, when there is
// one, sets how many the header counts), saved, and loaded back through the
// chunk loader. Every load answers 0 or a code, never a crash or a bad read,
// and a refused count changes no definition.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "competitions/competition_definition_table.h"
#include "fuzz/sample_world.h"
#include "world/save_image.h"

using namespace varnok;

namespace {

std::vector<std::uint8_t> g_records;
std::int32_t g_count = 0;

std::int32_t SaveFuzzedChunk(SaveImage& image) {
    const std::int32_t result =
        image.BeginChunk(CompetitionDefinitionTable::kChunkName,
                         static_cast<std::int32_t>(CompetitionDefinition::kSaveRecordSize), g_count, 1);
    if (result != SaveImage::kOk) return result;
    if (g_records.empty()) return SaveImage::kOk;
    return image.Write(g_records.data(), static_cast<std::int32_t>(g_records.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameWorld& world = fuzz::SampleWorld();
    CompetitionDefinitionTable& table = world.Definitions();
    const std::int32_t held = table.UsedCount();
    g_count = size > 0 ? data[0] % (held + 2) : held;
    const std::size_t recordSize = CompetitionDefinition::kSaveRecordSize;
    g_records.assign(static_cast<std::size_t>(g_count) * recordSize, 0);
    if (size > 1) std::copy_n(data + 1, std::min(size - 1, g_records.size()), g_records.begin());

    static const std::string path = "/dev/shm/varnok-fuzz-pnp-" + std::to_string(getpid()) + ".sav";
    static std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    SaveImage image;
    image.Register(&LoadPnpChunk, &SaveFuzzedChunk);
    if (image.Save(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize) != 0) return 0;
    const std::uint32_t before = table.Checksum();
    const std::int32_t result =
        image.Load(path.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize);
    if (g_count != held && result == 0) __builtin_trap();
    if (g_count != held && table.Checksum() != before) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
