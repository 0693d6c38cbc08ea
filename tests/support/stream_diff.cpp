/*
 * Turns the first unequal byte of two save streams into a readable place, and lists the chunks
 * whose contents differ. FirstStreamDifference scans for the offset and hands it to Place, which
 * narrows it to a chunk, then to a header byte, a record or a plain body byte. Chunk extents come
 * from neighbouring marks, so the marks must stand in stream order and within the bytes.
 */
#include "tests/support/stream_diff.h"

#include <algorithm>
#include <cstdio>

namespace varnok::test {

namespace {

// Where chunk i ends: the next chunk's start, or the stream's end.
std::uint64_t ChunkEnd(const LogicalStream& s, std::size_t i) {
    return i + 1 < s.chunks.size() ? s.chunks[i + 1].offset : s.bytes.size();
}

std::string Hex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02x", value);
    return text;
}

// The record count of the chunk header at `offset` (its first two bytes).
std::uint32_t RecordCount(const LogicalStream& s, std::uint64_t offset) {
    if (offset + 2 > s.bytes.size()) return 0;
    // Low byte first: 0x2c then 0x01 gives 300.
    return static_cast<std::uint32_t>(s.bytes[offset]) | static_cast<std::uint32_t>(s.bytes[offset + 1]) << 8;
}

std::string Place(const LogicalStream& s, std::uint64_t at) {
    // The chunk count stands for "not found"; an offset before the first mark keeps it.
    std::size_t chunk = s.chunks.size();
    for (std::size_t i = 0; i < s.chunks.size(); ++i) {
        if (s.chunks[i].offset <= at && at < ChunkEnd(s, i)) chunk = i;
    }
    if (chunk == s.chunks.size()) return "byte " + std::to_string(at) + " outside every chunk";
    const SaveChunkMark& mark = s.chunks[chunk];
    std::string text = "chunk \"" + mark.name + "\" (chunk " + std::to_string(chunk + 1) + " at " +
                       std::to_string(mark.offset) + "): ";
    const std::uint64_t inside = at - mark.offset;
    if (inside < SaveChunkHeader::kSize) return text + "header byte " + std::to_string(inside);
    // The record size is not stored; records fill the chunk evenly.
    const std::uint64_t body = ChunkEnd(s, chunk) - mark.offset - SaveChunkHeader::kSize;
    const std::uint32_t count = RecordCount(s, mark.offset);
    const std::uint64_t offset = inside - SaveChunkHeader::kSize;
    // Guards the division below. The body is not empty here, since the offset lies in it, so an
    // even split gives records of at least one byte.
    if (count == 0 || body % count != 0) return text + "body byte " + std::to_string(offset);
    const std::uint64_t size = body / count;
    // With 3 records in a body of 144 bytes the size is 48, and body offset 103 is record 2, byte
    // 7. Records count from 0, chunks from 1.
    return text + "record " + std::to_string(offset / size) + " of " + std::to_string(size) +
           " bytes, byte " + std::to_string(offset % size);
}

}  // namespace

std::string FirstStreamDifference(const LogicalStream& a, const LogicalStream& b) {
    const std::size_t common = std::min(a.bytes.size(), b.bytes.size());
    std::size_t at = 0;
    while (at < common && a.bytes[at] == b.bytes[at]) ++at;
    if (at == common) {
        if (a.bytes.size() == b.bytes.size()) return {};
        // Only the longer stream has a byte at this offset to place.
        return "one stream ends at byte " + std::to_string(common) + ", the other goes on in " +
               Place(a.bytes.size() > common ? a : b, common);
    }
    std::string where = Place(a, at);
    const std::string other = Place(b, at);
    // The places differ when the chunk layouts or record counts do.
    if (other != where) where += " (in the other stream: " + other + ")";
    return where + ": " + Hex(a.bytes[at]) + " against " + Hex(b.bytes[at]);
}

std::vector<std::string> DifferingChunks(const LogicalStream& a, const LogicalStream& b) {
    std::vector<std::string> names;
    const std::size_t common = std::min(a.chunks.size(), b.chunks.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto first = a.bytes.begin() + static_cast<std::ptrdiff_t>(a.chunks[i].offset);
        const auto last = a.bytes.begin() + static_cast<std::ptrdiff_t>(ChunkEnd(a, i));
        const auto other = b.bytes.begin() + static_cast<std::ptrdiff_t>(b.chunks[i].offset);
        const auto otherLast = b.bytes.begin() + static_cast<std::ptrdiff_t>(ChunkEnd(b, i));
        // Lengths are compared too, so a chunk that only grew is listed; one merely shifted by an
        // earlier chunk is not.
        if (a.chunks[i].name != b.chunks[i].name || !std::equal(first, last, other, otherLast))
            names.push_back(a.chunks[i].name);
    }
    const LogicalStream& longer = a.chunks.size() > b.chunks.size() ? a : b;
    for (std::size_t i = common; i < longer.chunks.size(); ++i) names.push_back(longer.chunks[i].name);
    return names;
}

}  // namespace varnok::test
