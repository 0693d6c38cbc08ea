#pragma once
// The world-wide library of players' packed match figures. A match line
// keeps its five small figures as an 11-bit index into this table, so equal
// figure sets share one entry. Entries 0..31 are reserved (zero, saved and
// loaded, never searched or handed out); the table only grows during a game
// and is saved as the chunk "PLRLIB" of 4-byte records. Its count is also
// carried by the GLOBALS record, which is loaded after "PLRLIB".
//
// Entry bits: 0-3 figure 1, 4-7 figure 2, 8-12 figure 3, 13-17 figure 4,
// 18-21 figure 5; bits 22-31 are left as they are.

#include <array>
#include <cstdint>

namespace varnok {

class QuickSide;
class SaveImage;

class StatsKeyLibrary {
public:
    static constexpr std::int32_t kCapacity = 2000;
    static constexpr std::int32_t kReserved = 32;
    static constexpr const char* kChunkName = "PLRLIB";
    // The nearest-key search starts with this difference.
    static constexpr std::uint32_t kNoDifference = 99999999u;

    // Every entry zero, count 32.
    void Reset();
    std::int32_t Count() const { return count_; }
    // Sets the count (from the GLOBALS record): false (unchanged) outside
    // 32..2000.
    bool SetCount(std::int32_t count);
    std::uint32_t Entry(std::int32_t index) const;
    // Entry figures 1..5; 0 for a bad index or figure number.
    std::int32_t Figure(std::int32_t index, std::int32_t figure) const;

    // The index of the entry holding these figures. An equal key among
    // entries 32..count-1 answers its index; otherwise a new entry (figures
    // masked to their widths) while there is room; a full library answers
    // the entry with the smallest key at or above the search key, or 32.
    // Figures are taken as whole bytes: a figure wider than its field spills
    // into the next field of the search key.
    std::int32_t FindOrAdd(std::int32_t f1, std::int32_t f2, std::int32_t f3, std::int32_t f4,
                           std::int32_t f5);
    // Gives every player of both lineup lists of a played quick match the
    // index of his shots, shots on target, fouls, saves and secondary shot
    // count, stored in his player entry.
    void AssignStatsKeys(QuickSide& match);

    // The "PLRLIB" pair: 0 or the save image's code. A load refuses (4) a
    // chunk of more than 2000 records and leaves the library as it was; a
    // chunk of fewer than 32 records keeps the reserved count of 32.
    std::int32_t SaveChunk(SaveImage& image) const;
    std::int32_t LoadChunk(SaveImage& image);

private:
    static std::uint32_t KeyOf(std::uint32_t entry);

    std::array<std::uint32_t, kCapacity> entries_{};
    std::int32_t count_ = kReserved;
};

// The pair registered for the current world; 4 without a world.
std::int32_t SaveStatsKeyLibrary(SaveImage& image);
std::int32_t LoadStatsKeyLibrary(SaveImage& image);

}  // namespace varnok
