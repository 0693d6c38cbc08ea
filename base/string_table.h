#pragma once
// Numbered display texts loaded from a pair of files: X.SIN holds the texts,
// each NUL-terminated, in any order; X.SOF holds one u32 little-endian offset
// per text number, starting with number 0, so the count is the .SOF size / 4.
//
// Every offset is checked when the table loads: a text must start inside the
// .SIN block and end (with its NUL) inside it. A number whose text does not is
// refused on its own: it reads as "no text" (null), like a number beyond the
// table, while every good text stays usable. The first refusal is described by
// GetLoadError.
//
// Loaded once (on the core worker during new-game set-up), read-only
// afterwards, so both threads may read it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnok {

// The language text every "nothing to show" answer gives, and the name of
// every object type code without one of its own.
inline constexpr std::int32_t kNoTextId = 306;

class WadArchive;

class StringTable {
public:
    // Capacities reserved up front when a table is loaded with a non-zero
    // preallocate flag.
    static constexpr std::size_t kPreallocTextBytes = 250000;
    static constexpr std::size_t kPreallocOffsetBytes = 80000;
    // What the two files can hold. Wherever a record names a text its number
    // is 16 bits, so a table has at most 65536 numbers and its .SOF at most
    // 256 KiB; a text, its NUL included, takes at most kMaxTextBytes, so the
    // .SIN of n numbers holds at most n x kMaxTextBytes (texts may be shared,
    // never more than one per number). A longer file is refused unread.
    static constexpr std::size_t kMaxNumbers = 65536;
    static constexpr std::size_t kMaxOffsetFileBytes = kMaxNumbers * 4;
    static constexpr std::size_t kMaxTextBytes = 4096;
    static constexpr std::size_t MaxTextFileBytes(std::size_t numbers) {
        return (numbers == 0 ? 1 : numbers) * kMaxTextBytes;
    }

    StringTable() = default;
    ~StringTable() { Release(); }
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Loads `sinPath` and the .SOF beside it (the text after the last '.'
    // replaced by "SOF"), each a loose file when one exists, else the archive's
    // entry. A null archive means the files at those paths (host paths too, as
    // the tools give them) with no archive. The .SOF is read first and bounds
    // the .SIN (MaxTextFileBytes of its numbers; without a .SOF, of
    // kMaxNumbers). Returns 0 when the table is already loaded (the old texts
    // stay), else 1. A missing, unreadable or too long file still leaves the
    // table loaded, with no texts (every number reads null); GetLoadError says
    // which file was missing or refused.
    std::int32_t Load(const char* sinPath, std::uint8_t preallocate, WadArchive* archive = nullptr);

    // The same from the two files' bytes (copied). 0 when already loaded, else 1.
    std::int32_t LoadFromMemory(std::span<const std::uint8_t> sin, std::span<const std::uint8_t> sof,
                                std::uint8_t preallocate = 0);

    // The text of number `id`, or null for a number outside the table, a number
    // refused at load, or a table with nothing loaded. Valid until Release.
    const char* GetString(std::int32_t id) const;

    // The ability band's text of the language table: band 0 gives text 306,
    // bands 1 to 6 give texts 151 down to 146; null for other bands and for
    // numbers beyond the table.
    const char* AbilityBandText(std::int32_t band) const;

    // Frees both blocks and forgets the table (it can be loaded again).
    void Release();

    bool IsLoaded() const { return loaded_ != 0; }
    std::int32_t GetCount() const { return count_; }
    std::int32_t GetTextsSize() const { return textsSize_; }
    std::int32_t GetOffsetsSize() const { return offsetsSize_; }
    // Numbers refused at load because their offset names no whole text.
    std::int32_t GetRefusedCount() const { return refused_; }
    // Sum of the lengths of every number's text (refused numbers count 0),
    // found in one pass over the text block however many numbers share or
    // overlap a text: what writing every text out would cost.
    std::uint64_t TotalTextBytes() const;
    // Empty after a clean load; otherwise what went wrong first (a missing
    // file, a refused number).
    const std::string& GetLoadError() const { return loadError_; }

private:
    // Marks an offset whose text was refused.
    static constexpr std::uint32_t kRefusedOffset = 0xFFFFFFFFu;

    void Adopt(std::span<const std::uint8_t> sin, std::span<const std::uint8_t> sof);
    void ValidateOffsets();

    std::uint8_t preallocate_ = 0;
    std::uint8_t loaded_ = 0;
    std::vector<char> texts_;
    std::vector<std::uint32_t> offsets_;
    std::int32_t count_ = 0;
    std::int32_t textsSize_ = 0;
    std::int32_t offsetsSize_ = 0;
    std::int32_t refused_ = 0;
    std::string loadError_;
};

}  // namespace varnok
