/*
 * Saves and restores the current world's clock as a chunk with a single fixed-size record.
 */
#include "world/clock_chunk.h"

#include <array>

#include "base/byte_io.h"
#include "base/world_table.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

std::int32_t SaveTimeChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.BeginChunk(kTimeChunkName, GameClock::kRecordSize, 1, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter record;
    world->Clock().Write(record);
    return image.Write(record);
}

std::int32_t LoadTimeChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.FindChunk(kTimeChunkName, GameClock::kRecordSize);
    if (result != SaveImage::kOk) return result;
    // The record is read whole into a local buffer first, so a failed image read leaves the clock
    // untouched.
    std::array<std::uint8_t, GameClock::kRecordSize> record{};
    result = image.Read(record.data(), static_cast<std::int32_t>(record.size()));
    if (result != SaveImage::kOk) return result;
    ByteReader in(record.data(), record.size());
    // A record that the clock itself refuses is reported as kTableFailed, not as an image code.
    if (!world->Clock().Read(in)) return kTableFailed;
    return SaveImage::kOk;
}

}  // namespace varnok
