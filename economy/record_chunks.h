#pragma once
// Save chunks of fixed-size records: the transfer list's, the history's and
// the loans'. The writer writes `count` records of `recordSize` bytes from
// `data`, one write per record; the reader finds the chunk, refuses a count
// above `most` (kChunkTooManyRecords) or a header whose stored size does not
// match the count (kChunkBadRecord), and reads the records into `bytes`.
// Either answers 0 or the save image's error code otherwise.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_io.h"

namespace varnok {

class SaveImage;

inline constexpr std::int32_t kChunkTooManyRecords = 20;
inline constexpr std::int32_t kChunkBadRecord = 4;

std::int32_t SaveRecordChunk(SaveImage& image, const char* name, std::size_t recordSize, std::int32_t count,
                             const ByteWriter& data);
std::int32_t LoadRecordChunk(SaveImage& image, const char* name, std::size_t recordSize, std::uint32_t most,
                             std::vector<std::uint8_t>& bytes, std::uint32_t& count);

}  // namespace varnok
