/*
 * Collects name ids from the world's players into two lists per country and draws ids from them by
 * seed. Build empties everything, opens lists for the countries that exist and passes randomly
 * picked players to AddNamesOf, which can also add single players later. Both name draws go
 * through Pick, which differs between them in the seed offset and in the list it looks at. The
 * hasLists_ flags gate adding as well as drawing, so Build or a successful LoadChunk has to come
 * first. The chunk functions write the pools to a save and replace them from it.
 */
#include "people/name_pools.h"

#include <array>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/world_table.h"
#include "people/player.h"
#include "people/player_database.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/save_pieces.h"

namespace varnok {

namespace {

// This and SurnamesOf match the ListOf pointer type, so that one Pick can serve both lists;
// returning a reference avoids copying a list at each test.
const std::vector<std::uint16_t>& FirstNamesOf(const NamePools::Entry& entry) {
    return entry.firstNames;
}

const std::vector<std::uint16_t>& SurnamesOf(const NamePools::Entry& entry) {
    return entry.surnames;
}

// A name id is taken when its text is short enough; an id without text
// counts as an empty name.
bool ShortEnough(std::uint16_t id) {
    const StringTable* strings = WorldStrings();
    const char* text = strings ? strings->GetString(id) : nullptr;
    // The limit is inclusive and counts bytes: a text of 10 is taken, one of 11 is not. Without a
    // world string table every id passes.
    return !text || std::strlen(text) <= NamePools::kMaxNameLength;
}

void AddName(std::vector<std::uint16_t>& list, std::uint16_t id) {
    if (static_cast<std::int32_t>(list.size()) >= NamePools::kListSize) return;
    if (!ShortEnough(id)) return;
    for (std::uint16_t listed : list) {
        if (listed == id) return;
    }
    list.push_back(id);
}

}  // namespace

void NamePools::Destroy() {
    for (Entry& entry : entries_) {
        entry.firstNames = {};
        entry.surnames = {};
    }
    hasLists_.fill(false);
    entryCount_ = 0;
}

void NamePools::Build() {
    Destroy();
    // Set before the world is looked up, so EntryCount() gives 144 after Build even when there was
    // no world and all lists are empty.
    entryCount_ = kEntries;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const CountryTable& countries = world->Countries();
    // Starts at 1, so Build never opens lists for country index 0.
    for (std::int32_t i = 1; i < kEntries; ++i) {
        if (!countries.GetItem(i)) continue;
        hasLists_[static_cast<std::size_t>(i)] = true;
        entries_[static_cast<std::size_t>(i)].firstNames.reserve(kListSize);
        entries_[static_cast<std::size_t>(i)].surnames.reserve(kListSize);
    }
    const PlayerDatabase& players = world->Players();
    if (players.UsedCount() < 1) return;
    for (std::int32_t j = 0; j < kBuildPicks; ++j) {
        // Each pick has its own generator, so the same world seed and players give the same pools.
        // With world seed 500, pick 0 uses 500 and pick 1 uses 501.
        MinStdRandom pick(world->WorldSeed() + static_cast<std::uint32_t>(j));
        if (const Player* player = players.GetRandomItem(&pick)) AddNamesOf(*player);
    }
}

void NamePools::AddNamesOf(const Player& player) {
    if (player.GetKnownAsNameId() != 0) return;
    const std::int32_t country = player.GetCountryRef().index;
    if (!HasLists(country)) return;
    Entry& entry = entries_[static_cast<std::size_t>(country)];
    AddName(entry.firstNames, player.GetFirstNameId());
    AddName(entry.surnames, player.GetSurnameId());
}

void NamePools::AddNamesOf(ObjectRef player) {
    GameWorld* world = CurrentWorld();
    // The index alone does not tell which table it belongs to, so the type is checked before the
    // player lookup.
    if (!world || player.type != ObjectType::kPlayer) return;
    if (const Player* found = world->Players().GetItem(player.index)) AddNamesOf(*found);
}

// Stays with the asked country when it has names, else settles on a substitute, then draws one id.
// First names and surnames search separately, so a country lacking both may get them from two
// different substitutes.
std::uint16_t NamePools::Pick(std::uint32_t seed, std::uint32_t offset, ObjectRef country,
                              ListOf list) const {
    std::int32_t index = country.index;
    auto hasNames = [&](std::int32_t i) {
        // HasLists checks the range first, so an index outside the array is simply a country
        // without names.
        return HasLists(i) && !list(entries_[static_cast<std::size_t>(i)]).empty();
    };
    if (!hasNames(index)) {
        // Countries drawn by the seed, each try on a fresh generator.
        GameWorld* world = CurrentWorld();
        index = -1;
        for (std::int32_t k = 0; world && k < kCountrySearchTries && index < 0; ++k) {
            // For a first name with seed 1000 the tries use 1001, 1002, 1003 and so on; for a
            // surname they begin at 1002.
            MinStdRandom search(seed + offset + static_cast<std::uint32_t>(k));
            const Country* drawn = world->Countries().GetRandomItem(&search);
            if (!drawn) break;
            if (hasNames(drawn->ref.index)) index = drawn->ref.index;
        }
        // A search that finds nothing ends with the first country that has
        // names, or with none at all.
        for (std::int32_t i = 0; index < 0 && i < kEntries; ++i) {
            if (hasNames(i)) index = i;
        }
        if (index < 0) return 0;
    }
    const std::vector<std::uint16_t>& names = list(entries_[static_cast<std::size_t>(index)]);
    MinStdRandom draw(seed + offset);
    // The list cannot be empty here, since hasNames accepted the index, so the remainder is
    // defined. With 40 names it gives 0 to 39; once a name is added the same seed may give another
    // one.
    return names[draw.Next() % names.size()];
}

std::uint16_t NamePools::RandomFirstName(std::uint32_t seed, ObjectRef country) const {
    return Pick(seed, 1, country, &FirstNamesOf);
}

std::uint16_t NamePools::RandomSurname(std::uint32_t seed, ObjectRef country) const {
    return Pick(seed, 2, country, &SurnamesOf);
}

// A pointer does not mean the country has lists; entries without them are returned too.
const NamePools::Entry* NamePools::GetEntry(std::int32_t country) const {
    if (country < 0 || country >= kEntries) return nullptr;
    return &entries_[static_cast<std::size_t>(country)];
}

std::int32_t NamePools::TotalFirstNames() const {
    std::int32_t total = 0;
    for (const Entry& entry : entries_) total += static_cast<std::int32_t>(entry.firstNames.size());
    return total;
}

std::int32_t NamePools::TotalSurnames() const {
    std::int32_t total = 0;
    for (const Entry& entry : entries_) total += static_cast<std::int32_t>(entry.surnames.size());
    return total;
}

namespace {

constexpr const char* kNamesChunk = "NAMES";
// Bytes of an entry before its ids.
constexpr std::size_t kEntryHead = 6;

}  // namespace

std::int32_t NamePools::SaveChunk(SaveImage& image) const {
    ByteWriter out;
    for (std::int32_t i = 0; i < kEntries; ++i) {
        const Entry& entry = entries_[static_cast<std::size_t>(i)];
        out.u8(hasLists_[static_cast<std::size_t>(i)] ? 1 : 0);
        out.u8(0);
        out.u16(static_cast<std::uint16_t>(entry.firstNames.size()));
        out.u16(static_cast<std::uint16_t>(entry.surnames.size()));
        for (std::uint16_t id : entry.firstNames) out.u16(id);
        for (std::uint16_t id : entry.surnames) out.u16(id);
    }
    // The chunk is put together in memory first because its length has to be given before its
    // content.
    std::int32_t result = image.BeginChunk(kNamesChunk, 1, static_cast<std::int32_t>(out.size()), 0);
    if (result != SaveImage::kOk) return result;
    return WriteInPieces(image, out.data().data(), out.size());
}

std::int32_t NamePools::LoadChunk(SaveImage& image) {
    restored_ = false;
    bool present = false;
    std::int32_t result = image.PeekChunk(kNamesChunk, present);
    // A save without the chunk ends in kOk with restored_ still false, so the caller must ask
    // Restored() to know whether the pools were loaded.
    if (result != SaveImage::kOk || !present) return result;
    result = image.FindChunk(kNamesChunk, 1);
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // Every entry's head, and at most two full lists of ids each.
    constexpr std::uint32_t kMostBytes = kEntries * (kEntryHead + 4u * kListSize);
    // Checked before the buffer is allocated: at least 144 * 6 = 864 bytes, at most 144 * (6 +
    // 400) = 58464.
    if (count < kEntries * kEntryHead || count > kMostBytes) return kTableFailed;
    std::vector<std::uint8_t> bytes(count);
    result = ReadInPieces(image, bytes.data(), bytes.size());
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    // Read into locals, so a chunk that fails halfway leaves the present pools as they were.
    std::array<Entry, kEntries> entries{};
    std::array<bool, kEntries> hasLists{};
    for (std::int32_t i = 0; i < kEntries; ++i) {
        hasLists[static_cast<std::size_t>(i)] = in.u8() != 0;
        in.u8();
        const std::uint16_t firsts = in.u16();
        const std::uint16_t surnames = in.u16();
        if (!in.ok() || firsts > kListSize || surnames > kListSize) return kTableFailed;
        Entry& entry = entries[static_cast<std::size_t>(i)];
        for (std::uint16_t k = 0; k < firsts; ++k) entry.firstNames.push_back(in.u16());
        for (std::uint16_t k = 0; k < surnames; ++k) entry.surnames.push_back(in.u16());
        if (!in.ok()) return kTableFailed;
    }
    // Bytes left over mean that the counts and the chunk length disagree, so the chunk is refused.
    if (in.remaining() != 0) return kTableFailed;
    entries_ = std::move(entries);
    hasLists_ = hasLists;
    entryCount_ = kEntries;
    restored_ = true;
    return SaveImage::kOk;
}

std::int32_t SaveNamePoolsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Names().SaveChunk(image) : kSaveNoWorld;
}

std::int32_t LoadNamePoolsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Names().LoadChunk(image) : kSaveNoWorld;
}

}  // namespace varnok
