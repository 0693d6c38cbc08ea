#pragma once
// TexGraph: which textures the UI uses and how often. One entry per
// normalised texture name with its hit count and size, sorted by hits; the
// most used fraction is preloaded at start-up. Statistics are kept in the
// file "TEXGPH.BIN":
//   'T' 'X' 'G' 0, entry count (int32), then per entry 44 bytes:
//   name char[32] (zero-terminated), hits int32, width u16, height u16, depth u32.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/dyn_array.h"
#include "base/world_table.h"

namespace varnok::ui {

// One texture's statistics.
class cUI_TexGraph {
public:
    static constexpr std::size_t kNameSize = 32;
    char name[kNameSize] = {};
    std::int32_t hits = 0;
    std::int32_t rank = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t depth = 0;
    std::int32_t kind = 8;
};

class TexGraph : public WorldTable<cUI_TexGraph> {
public:
    static constexpr const char* kTableName = "TexGraph";
    static constexpr const char* kFileName = "TEXGPH.BIN";
    // Where the developer command writes the statistics: the user folder's
    // "texgph.bin". The UI opens that one first, then kFileName of the data.
    static std::string UserFilePath();
    static constexpr std::int32_t kDefaultCapacity = 3000;
    static constexpr std::int32_t kLoadSpare = 100;
    static constexpr std::size_t kHeaderBytes = 8;
    static constexpr std::size_t kRecordBytes = 44;
    static constexpr std::int32_t kSystemHits = 1000000;

    TexGraph() = default;
    ~TexGraph() override { ClearTexGraph(); }

    // Loads fileName (when given); on failure, or without a file name, an
    // empty table of 3000 when `create` is set, else 0 and inactive. 1 when
    // the table is active.
    std::int32_t Open(const char* fileName, std::int32_t capacity, std::int32_t create);
    // 1 when the file was read whole and the table rebuilt from it; 0 for a
    // missing file or bad bytes, leaving the table as it was.
    std::int32_t Load(const char* fileName);
    // The same from bytes in memory.
    std::int32_t LoadBytes(std::span<const std::uint8_t> bytes);
    // Sorts, then writes every entry; 0 when the file cannot be written.
    std::int32_t Write(const char* fileName);

    // The entry of a texture name (normalised), or null.
    cUI_TexGraph* Find(const char* name);
    // One use of a texture: its entry (new ones in the first free slot) with
    // hits + 1; null while inactive, for an empty name, or on a full table.
    cUI_TexGraph* Hit(const char* name, std::int32_t kind);
    // A texture that is always preloaded (hits 1,000,000); null while inactive.
    cUI_TexGraph* AddSystemTexture(const char* name, std::int32_t kind);
    // Occupied slots first, most hits first; ranks become slot numbers.
    void Sort();
    std::int32_t IsPreloadable(const cUI_TexGraph* entry) const;
    // Sizes `list` and fills it with the slot numbers of the preloadable entries.
    std::int32_t GetPreloadList(IndexList* list);
    // Writes the report through the debug-output hook, one line per call.
    void Report();

    void Clear() override { ClearTexGraph(); }

    bool IsActive() const { return active_ != 0; }
    float preloadFraction = 0.0f;
    float HighestHits() const { return highestHits_; }

    // Name normalisation: the file-name part without its extension, lower
    // case, trimmed of blanks, cut to 31 characters.
    static std::string NormaliseName(const char* name);

private:
    void ClearTexGraph();
    std::int32_t FreeSlot() const;

    std::int32_t active_ = 0;
    float highestHits_ = 0.0f;
};

}  // namespace varnok::ui
