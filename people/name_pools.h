#pragma once
// The pools of names invented people are given: per country one list of
// first names and one of surnames (string ids of the world string table),
// filled from the players in the world at every kick-start. Names are never
// made up letter by letter; every generated staff member, agent, chairman
// and player takes his names from here.
//
// The pools are not saved: a load builds them again from the loaded players.

#include <array>
#include <cstdint>
#include <vector>

#include "base/object_ref.h"

namespace varnok {

class Player;
class SaveImage;

class NamePools {
public:
    // Entries by country index 0..143.
    static constexpr std::int32_t kEntries = 144;
    // Names kept per list.
    static constexpr std::int32_t kListSize = 100;
    // Names of this many characters or more are not taken.
    static constexpr std::size_t kMaxNameLength = 10;
    // Players picked (with repeats) when the pools are built.
    static constexpr std::int32_t kBuildPicks = 50000;
    // Countries tried by a name pick before it gives up (see RandomFirstName).
    static constexpr std::int32_t kCountrySearchTries = 1000;

    struct Entry {
        std::vector<std::uint16_t> firstNames;
        std::vector<std::uint16_t> surnames;
    };

    // Every entry empty, number of entries 0.
    NamePools() = default;

    // Frees every list; number of entries 0.
    void Destroy();
    // Fills the pools from the current world: one entry per country index,
    // lists for the countries the countries table holds, then 50,000 picks
    // of a random player (a private generator seeded with world seed + j for
    // pick j) whose names are added.
    void Build();
    // Adds a player's names to his country's pool: a player with a known-as
    // name is skipped; each id is appended while its list has room (100),
    // unless its text has 11 or more characters or it is already listed.
    // Nothing for a country without lists.
    void AddNamesOf(const Player& player);
    void AddNamesOf(ObjectRef player);

    // A first-name id of the country's pool for a seed. A country without
    // first names gives way to countries drawn by the seed (seed + 1, + 2,
    // ...); the pick itself is one generator step from seed + 1. 0 when no
    // country has names (the search ends after kCountrySearchTries tries,
    // then takes the first country that has some, if any).
    std::uint16_t RandomFirstName(std::uint32_t seed, ObjectRef country) const;
    // The same for surnames with seed + 2 in place of seed + 1.
    std::uint16_t RandomSurname(std::uint32_t seed, ObjectRef country) const;

    // 144 once built, else 0.
    std::int32_t EntryCount() const { return entryCount_; }
    // The entry of a country index; null outside 0..143.
    const Entry* GetEntry(std::int32_t country) const;
    // Names in all pools together.
    std::int32_t TotalFirstNames() const;
    std::int32_t TotalSurnames() const;

    // The chunk "NAMES": the pools as they stand, so that a loaded game
    // names its new people as the saved one would (the pools grow during
    // play and are built from the players of the moment). One-byte records:
    // per entry 0..143 a byte "has lists", a byte 0, the first-name and
    // surname counts (16 bits each), then the ids. Loading it sets
    // Restored(); a file without the chunk loads as before and the pools are
    // built again. 0 or an error code.
    std::int32_t SaveChunk(SaveImage& image) const;
    std::int32_t LoadChunk(SaveImage& image);
    bool Restored() const { return restored_; }

private:
    using ListOf = const std::vector<std::uint16_t>& (*)(const Entry&);
    std::uint16_t Pick(std::uint32_t seed, std::uint32_t offset, ObjectRef country, ListOf list) const;
    // Whether the entry of the index has lists (its country exists).
    bool HasLists(std::int32_t index) const { return index >= 0 && index < kEntries && hasLists_[index]; }

    std::array<Entry, kEntries> entries_{};
    std::array<bool, kEntries> hasLists_{};
    std::int32_t entryCount_ = 0;
    bool restored_ = false;
};

// The chunk's save and load functions for the current world.
std::int32_t SaveNamePoolsChunk(SaveImage& image);
std::int32_t LoadNamePoolsChunk(SaveImage& image);

}  // namespace varnok
