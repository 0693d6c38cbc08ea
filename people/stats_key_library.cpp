/*
 * Keeps a table of distinct five-figure combinations, each packed into one 32-bit entry, so that a
 * combination can be referred to by its index. A lookup rebuilds a comparable key from each used
 * entry and returns the match, a newly appended entry or, once the table is full, a near one. Save
 * and load copy the used entries, reserved ones included, through a chunk of the save image.
 */
#include "people/stats_key_library.h"

#include "base/byte_io.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// Shifts for a comparison key, where the first figure is the most significant, the reverse of a
// stored entry. Figures 1, 2, 3, 4, 5 give the key 296517 but the entry 1344289.
constexpr std::int32_t kShift[5] = {18, 14, 9, 4, 0};
// Field positions and widths in a stored entry.
constexpr std::uint32_t kEntryShift[5] = {0, 4, 8, 13, 18};
constexpr std::uint32_t kEntryMask[5] = {0xF, 0xF, 0x1F, 0x1F, 0xF};
// The low 22 bits, which the five fields fill exactly (4 + 4 + 5 + 5 + 4).
constexpr std::uint32_t kFigureBits = 0x3FFFFF;
constexpr std::int32_t kBadData = 4;

}  // namespace

void StatsKeyLibrary::Reset() {
    entries_.fill(0);
    count_ = kReserved;
}

// An out-of-range count changes nothing; a valid one leaves the entries themselves untouched.
bool StatsKeyLibrary::SetCount(std::int32_t count) {
    if (count < kReserved || count > kCapacity) return false;
    count_ = count;
    return true;
}

// Bounded by the capacity, not the count, so unused slots can be read too.
std::uint32_t StatsKeyLibrary::Entry(std::int32_t index) const {
    return index >= 0 && index < kCapacity ? entries_[static_cast<std::size_t>(index)] : 0u;
}

std::int32_t StatsKeyLibrary::Figure(std::int32_t index, std::int32_t figure) const {
    if (figure < 1 || figure > 5) return 0;
    const std::size_t f = static_cast<std::size_t>(figure - 1);
    return static_cast<std::int32_t>((Entry(index) >> kEntryShift[f]) & kEntryMask[f]);
}

std::uint32_t StatsKeyLibrary::KeyOf(std::uint32_t entry) {
    std::uint32_t key = 0;
    for (std::size_t f = 0; f < 5; ++f) key += ((entry >> kEntryShift[f]) & kEntryMask[f]) << kShift[f];
    return key;
}

std::int32_t StatsKeyLibrary::FindOrAdd(std::int32_t f1, std::int32_t f2, std::int32_t f3, std::int32_t f4,
                                        std::int32_t f5) {
    const std::int32_t figures[5] = {f1, f2, f3, f4, f5};
    std::uint32_t search = 0;
    for (std::size_t f = 0; f < 5; ++f)
        search |= (static_cast<std::uint32_t>(figures[f]) & 0xFF) << kShift[f];
    std::uint32_t best = kNoDifference;
    std::int32_t nearest = -1;
    for (std::int32_t i = kReserved; i < count_; ++i) {
        const std::uint32_t key = KeyOf(entries_[static_cast<std::size_t>(i)]);
        if (key == search) return i;
        // Unsigned: an entry below the search key wraps to a huge difference.
        const std::uint32_t difference = key - search;
        // With search key 100, an entry of 150 differs by 50 and beats one of 90, which wraps to
        // 2^32 - 10. On a tie the lower index stays.
        if (difference < best) {
            best = difference;
            nearest = i;
        }
    }
    if (count_ < kCapacity) {
        std::uint32_t& entry = entries_[static_cast<std::size_t>(count_)];
        std::uint32_t packed = 0;
        for (std::size_t f = 0; f < 5; ++f) {
            packed |= (static_cast<std::uint32_t>(figures[f]) & kEntryMask[f]) << kEntryShift[f];
        }
        // The slot's upper ten bits are kept.
        entry = (entry & ~kFigureBits) | packed;
        return count_++;
    }
    return nearest >= 0 ? nearest : kReserved;
}

std::int32_t StatsKeyLibrary::SaveChunk(SaveImage& image) const {
    std::int32_t result = image.BeginChunk(kChunkName, 4, count_, 1);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    for (std::int32_t i = 0; i < count_; ++i) out.u32(entries_[static_cast<std::size_t>(i)]);
    return image.Write(out);
}

std::int32_t StatsKeyLibrary::LoadChunk(SaveImage& image) {
    std::int32_t result = image.FindChunk(kChunkName, 4);
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // Checked before the loop, which would otherwise write beyond the array.
    if (count > static_cast<std::uint32_t>(kCapacity)) return kBadData;
    std::array<std::uint32_t, kCapacity> loaded{};
    std::uint8_t bytes[4];
    for (std::uint32_t i = 0; i < count; ++i) {
        result = image.Read(bytes, 4);
        if (result != SaveImage::kOk) return result;
        ByteReader in(bytes, 4);
        loaded[i] = in.u32();
    }
    // Replaced only after every read succeeded, so a failed load leaves the library as it was.
    // Slots past the loaded count become zero.
    entries_ = loaded;
    count_ = count < static_cast<std::uint32_t>(kReserved) ? kReserved : static_cast<std::int32_t>(count);
    return SaveImage::kOk;
}

std::int32_t SaveStatsKeyLibrary(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->StatsKeys().SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadStatsKeyLibrary(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->StatsKeys().LoadChunk(image) : kSaveNoWorld;
}

}  // namespace varnok
