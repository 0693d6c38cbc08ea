/*
 * Moves arrays of fixed-size records between memory and a save image, one record per write or
 * read. Both directions stop at the first error and return its code; loading checks the header's
 * count and stored size before it sizes the buffer.
 */
#include "economy/record_chunks.h"

#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

constexpr std::int32_t kChunkOptions = 1;

}  // namespace

std::int32_t SaveRecordChunk(SaveImage& image, const char* name, std::size_t recordSize, std::int32_t count,
                             const ByteWriter& data) {
    std::int32_t result = image.BeginChunk(name, static_cast<std::int32_t>(recordSize), count, kChunkOptions);
    if (result != SaveImage::kOk) return result;
    // One write per record keeps every write far below the block size.
    for (std::int32_t i = 0; i < count && result == SaveImage::kOk; ++i) {
        // data must hold at least count x recordSize bytes.
        result = image.Write(data.data().data() + static_cast<std::size_t>(i) * recordSize,
                             static_cast<std::int32_t>(recordSize));
    }
    return result;
}

std::int32_t LoadRecordChunk(SaveImage& image, const char* name, std::size_t recordSize, std::uint32_t most,
                             std::vector<std::uint8_t>& bytes, std::uint32_t& count) {
    std::int32_t result = image.FindChunk(name, static_cast<std::int32_t>(recordSize));
    if (result != SaveImage::kOk) return result;
    count = image.LastHeader().count;
    // The caller's count is already set when this refuses it, so use it only with a kOk result.
    if (count > most) return kChunkTooManyRecords;
    // The header's length field holds the chunk's stored size in 16 bits.
    const std::uint64_t stored = static_cast<std::uint64_t>(recordSize) * count + SaveChunkHeader::kSize;
    // Both sides are cut to 16 bits: 1000 records of 80 bytes compare as 14,464 plus the header
    // size.
    if (image.LastHeader().size != static_cast<std::uint16_t>(stored)) return kChunkBadRecord;
    bytes.assign(static_cast<std::size_t>(count) * recordSize, 0);
    for (std::uint32_t i = 0; i < count && result == SaveImage::kOk; ++i) {
        result = image.Read(bytes.data() + static_cast<std::size_t>(i) * recordSize,
                            static_cast<std::int32_t>(recordSize));
    }
    return result;
}

}  // namespace varnok
