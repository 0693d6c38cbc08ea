#pragma once
// The game's character set: which 16-bit character code each character index
// stands for, extra codes that fold onto existing indexes, and upper-case and
// lower-case translation tables over byte values.
//
// One map lives in the base system and is loaded at start-up from "KV_DEF.CHR".
// It is read-only after loading, so any thread may translate texts with it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnok {

class CharMap {
public:
    // Index answered for a code the map does not know (the index of '?').
    static constexpr std::int32_t kUnknownIndex = 63;

    CharMap() = default;
    ~CharMap() { Clear(); }
    CharMap(const CharMap&) = delete;
    CharMap& operator=(const CharMap&) = delete;

    // Loads a character-map file (game path, resolved case-insensitively).
    // Returns 1 on success. Returns 0 for a null path, a file that cannot be
    // opened, or a file whose counts do not fit its size; the map is then left
    // exactly as it was.
    std::int32_t Load(const char* path);

    // Empties the map: no codes, no extra entries, no case tables.
    void Clear();

    // Index of a character code (low 16 bits compared): the first of the N
    // codes that matches, else the index byte of the first extra entry with that
    // code, else kUnknownIndex.
    std::int32_t IndexOf(std::int32_t code) const;
    // IndexOf for a single byte value (bits 8-15 of value cleared first).
    std::int32_t IndexOfByte(std::int32_t value) const;

    // Upper-case / lower-case a NUL-terminated text in place, byte by byte,
    // through the map's tables. A null text, a byte at or above the character
    // count, and every byte while no map is loaded stay unchanged.
    void ToUpper(char* text) const;
    void ToLower(char* text) const;
    // The same translation for one byte value.
    std::uint8_t UpperOf(std::uint8_t byte) const;
    std::uint8_t LowerOf(std::uint8_t byte) const;

    // True once a map has been loaded (and not cleared since).
    bool IsLoaded() const { return loaded_; }
    // N, the number of character indexes (0 when empty).
    std::int32_t Count() const { return static_cast<std::int32_t>(codes_.size()); }
    // Number of extra entries.
    std::int32_t ExtraCount() const { return static_cast<std::int32_t>(extras_.size()); }
    // The file header's fourth word, kept for completeness; nothing uses it.
    std::int32_t HeaderWord() const { return headerWord_; }

    // Parses the bytes of a character-map file (the same rules as Load).
    // Returns 1 and replaces the map on success; returns 0 and leaves the map
    // unchanged when the bytes are truncated or their counts are invalid.
    std::int32_t LoadFromBytes(const std::uint8_t* data, std::size_t size);

private:
    // An extra code that folds onto an existing index.
    struct Extra {
        std::uint16_t code = 0;
        std::uint8_t index = 0;
    };

    static std::uint8_t Translate(const std::vector<std::uint8_t>& table, std::uint8_t byte);

    std::vector<std::uint16_t> codes_;
    std::vector<Extra> extras_;
    std::int32_t headerWord_ = 0;
    std::vector<std::uint8_t> upperTable_;
    std::vector<std::uint8_t> lowerTable_;
    bool loaded_ = false;
};

}  // namespace varnok
