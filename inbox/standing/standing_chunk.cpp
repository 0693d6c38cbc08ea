// The "STANDINGS" chunk: the standing's day counter and its fired reactions
// (record size 8, count = the fired records).

#include "inbox/standing/standing_chunk.h"

#include <vector>

#include "base/byte_io.h"
#include "inbox/standing/manager_standing.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// Writes the current world's standing into one save chunk and reads it back. Both directions stop
// at the first failing image call and hand its code on unchanged. The body is the 4-byte day
// counter followed by 8 bytes for each fired record, so the header's count covers the records
// alone and the counter is added separately.
constexpr std::int32_t kChunkFlags = 1;
constexpr std::int32_t kCounterBytes = 4;
// More fired records than this is a damaged chunk.
constexpr std::uint32_t kMostFired = 65535;
constexpr std::int32_t kBadChunk = 4;

}  // namespace

std::int32_t SaveStandingsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    const ManagerStanding& standing = world->Standing();
    std::int32_t result =
        image.BeginChunk(ManagerStanding::kChunkName, ManagerStanding::kChunkRecordSize,
                         static_cast<std::int32_t>(standing.FiredList().size()), kChunkFlags);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    standing.SaveChunk(out);
    return image.Write(out);
}

std::int32_t LoadStandingsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.FindChunk(ManagerStanding::kChunkName, ManagerStanding::kChunkRecordSize);
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // The count comes from the save, so it is bounded before it sizes the buffer. At the limit the
    // body is 4 + 65535 * 8 = 524284 bytes, which still fits the 32-bit size passed to Read.
    if (count > kMostFired) return kBadChunk;
    std::vector<std::uint8_t> data(kCounterBytes +
                                   static_cast<std::size_t>(count) * ManagerStanding::kChunkRecordSize);
    result = image.Read(data.data(), static_cast<std::int32_t>(data.size()));
    if (result != SaveImage::kOk) return result;
    ByteReader in(data.data(), data.size());
    return world->Standing().LoadChunk(in, static_cast<std::int32_t>(count)) ? 0 : kBadChunk;
}

}  // namespace varnok
