/*
 * Fills countries from their 20-byte file records and answers questions about them: names per
 * language, flag positions, ordered lists and player counts. The loaders at the end pass
 * FillCountry to the shared table loader, which goes through CountryFileRecord::Read and
 * Country::FromFileRecord for a record. The lists skip slot 0 and empty slots and hand out
 * references, not pointers. The free compare functions and the name getters work through the
 * current world, while the CountryTable methods read their own slots, so the two agree only when
 * the table belongs to that world.
 */
#include "world/country.h"

#include <span>
#include <vector>

#include "base/byte_io.h"
#include "base/stable_sort.h"
#include "people/player.h"
#include "people/player_database.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/named_countries.h"
#include "world/world_data_file.h"

namespace varnok {

bool CountryFileRecord::Read(ByteReader& in) {
    // The size is checked before the first read, so a short record fails the reader and leaves
    // every field as it was.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    nameId = in.u16();
    nationalityId = in.u16();
    in.skip(2);
    valueC = in.u16();
    nameId2 = in.u16();
    nameId3 = in.u16();
    nameId4 = in.u16();
    index = in.u8();
    // The top bit of the byte is dropped: 0x85 gives 5.
    valueB = static_cast<std::uint8_t>(in.u8() & 0x7Fu);
    // All four bytes are consumed to keep the record at 20 bytes, but only the low five bits
    // count: 0x000000E3 gives 3.
    valueA = static_cast<std::uint8_t>(in.u32() & 0x1Fu);
    return in.ok();
}

void CountryFileRecord::Write(ByteWriter& out) const {
    out.u16(nameId);
    out.u16(nationalityId);
    out.u16(0);
    out.u16(valueC);
    out.u16(nameId2);
    out.u16(nameId3);
    out.u16(nameId4);
    out.u8(index);
    out.u8(static_cast<std::uint8_t>(valueB & 0x7Fu));
    out.u32(valueA & 0x1Fu);
}

std::int32_t Country::FromFileRecord(const CountryFileRecord* record) {
    if (!record || record->index == 0) return 0;
    ref = ObjectRef(record->index, kType);
    nameId = record->nameId;
    nameId2 = record->nameId2;
    nameId3 = record->nameId3;
    nameId4 = record->nameId4;
    // The record has no ids for languages 6 and 7, so both take the default name and
    // NameIdForLanguage finds a filled id for them.
    nameId6 = record->nameId;
    nameId7 = record->nameId;
    nationalityId = record->nationalityId;
    valueA = record->valueA & 0x1F;
    valueB = record->valueB & 0x7F;
    valueC = record->valueC;
    // The bits are added, so an active flag set earlier survives the fill.
    flags |= kFlagLoaded | kFlagModeOnePass;
    return 1;
}

void Country::Reset() {
    ref = ObjectRef();
    nameId = nameId2 = nameId3 = nameId4 = nameId7 = nameId6 = 0;
    nationalityId = 0;
    valueA = valueB = valueC = 0;
    playerCount = 0;
    flags &= ~(kFlagActive | kFlagLoaded | kFlagModeOnePass);
    // The country owns its squad, so this destroys it, and pointers taken from it earlier become
    // invalid.
    squad.reset();
}

std::uint16_t Country::NameIdForLanguage(std::int32_t language) const {
    switch (language) {
        case 2:
            return nameId2;
        case 3:
            return nameId3;
        case 4:
            return nameId4;
        case 6:
            return nameId6;
        case 7:
            return nameId7;
        default:
            return nameId;
    }
}

const char* Country::GetName() const {
    const GameWorld* world = CurrentWorld();
    return world ? WorldText(NameIdForLanguage(world->Language())) : "";
}

const char* Country::GetNationality() const {
    return WorldText(nationalityId);
}

namespace {

// The room the two active-country lists ask for; once it is used up, the remaining active
// countries in higher slots are left out.
constexpr std::int32_t kListSize = 20;

// The head of the country lists per language (index 0: language 1 and any
// other language without its own row): the language's own country first.
constexpr std::array<std::array<std::uint16_t, 15>, 7> kLanguageHeads{{
    {country::kAlbrenn, country::kVallonde, country::kHestria, country::kCastelvera, country::kTavoria,
     country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry, country::kEskelund,
     country::kRovasca, country::kTelvessa, country::kMorskavia, country::kCorvania, country::kOstreval},
    {country::kVallonde, country::kAlbrenn, country::kHestria, country::kCastelvera, country::kTavoria,
     country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry, country::kEskelund,
     country::kRovasca, country::kTelvessa, country::kMorskavia, country::kCorvania, country::kOstreval},
    {country::kHestria, country::kAlbrenn, country::kVallonde, country::kCastelvera, country::kTavoria,
     country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry, country::kEskelund,
     country::kRovasca, country::kTelvessa, country::kMorskavia, country::kCorvania, country::kOstreval},
    {country::kTavoria, country::kAlbrenn, country::kVallonde, country::kHestria, country::kCastelvera,
     country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry, country::kEskelund,
     country::kRovasca, country::kTelvessa, country::kMorskavia, country::kCorvania, country::kOstreval},
    {country::kCastelvera, country::kAlbrenn, country::kVallonde, country::kHestria, country::kTavoria,
     country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry, country::kEskelund,
     country::kRovasca, country::kTelvessa, country::kMorskavia, country::kCorvania, country::kOstreval},
    {country::kQuenmara, country::kAlbrenn, country::kVallonde, country::kHestria, country::kTavoria,
     country::kCastelvera, country::kNorvale, country::kMorskavia, country::kBrynmoth, country::kPenmarra,
     country::kCaldry, country::kEskelund, country::kRovasca, country::kTelvessa, country::kCorvania},
    {country::kMorskavia, country::kAlbrenn, country::kVallonde, country::kHestria, country::kTavoria,
     country::kCastelvera, country::kNorvale, country::kBrynmoth, country::kPenmarra, country::kCaldry,
     country::kEskelund, country::kRovasca, country::kTelvessa, country::kCorvania, country::kOstreval},
}};

ObjectRef CountryRef(std::int32_t index) {
    return ObjectRef(static_cast<std::uint16_t>(index), Country::kType);
}

const Country* CountryAt(std::int32_t index) {
    const GameWorld* world = CurrentWorld();
    return world ? world->Countries().GetItem(index) : nullptr;
}

// The type is compared along with the index, since a reference of another type may carry the same
// number.
bool Listed(const RefList& list, std::int32_t index) {
    for (const ObjectRef& ref : list) {
        if (ref.index == index && ref.type == Country::kType) return true;
    }
    return false;
}

}  // namespace

std::int32_t ListMainCountries(RefList& list) {
    if (!list.Resize(static_cast<std::int32_t>(kMainCountries.size()))) return 0;
    for (std::uint16_t index : kMainCountries) list.Add(CountryRef(index));
    return list.Count();
}

bool IsMainCountry(std::int32_t index) {
    for (std::uint16_t main : kMainCountries) {
        if (main == index) return true;
    }
    return false;
}

bool IsHomeNation(std::int32_t index) {
    for (std::uint16_t nation : kHomeNations) {
        if (nation == index) return true;
    }
    return false;
}

// Flags run left to right, ten to a row, starting with country 1. Index 23 gives i = 22, so column
// 2 and row 2: left 50/256, right 75/256, top 30/256 and bottom 45/256. Negative indices fall back
// to the first flag, as 0 does.
FlagTexCoords GetFlagTexCoords(std::int32_t index) {
    const std::int32_t i = index > 0 ? index - 1 : 0;
    FlagTexCoords flag;
    flag.kind = 3;
    flag.left = static_cast<float>((i % 10) * 25) / 256.0f;
    flag.right = flag.left + 25.0f / 256.0f;
    flag.top = static_cast<float>((i / 10) * 15) / 256.0f;
    flag.bottom = flag.top + 15.0f / 256.0f;
    return flag;
}

std::int32_t WindowLeagueDefinition(std::int32_t index) {
    const MainCountryFigures* figures = MainCountryFiguresOf(index);
    return figures ? figures->windowLeague : 0;
}

namespace {

std::int32_t CompareByName(const Country* first, const Country* second) {
    // With only the first missing this gives 0 - 1 = -1, so it sorts ahead; two missing countries
    // compare equal.
    if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
    // Read as unsigned bytes, so characters above 127 sort after plain ASCII instead of before it.
    const auto* p = reinterpret_cast<const unsigned char*>(first->GetNationality());
    const auto* q = reinterpret_cast<const unsigned char*>(second->GetNationality());
    // Stops at the first difference or at the end of the first text. For "Ab" and "Abc" it stops
    // at the terminator against 'c', and the negative result puts the shorter text first.
    for (; *p && *p == *q; ++p, ++q) {
    }
    return static_cast<std::int32_t>(*p) - static_cast<std::int32_t>(*q);
}

}  // namespace

std::int32_t CompareCountriesByName(std::int32_t a, std::int32_t b) {
    return CompareByName(CountryAt(a), CountryAt(b));
}

std::int32_t CompareCountriesByPlayers(std::int32_t a, std::int32_t b) {
    const Country* first = CountryAt(a);
    const Country* second = CountryAt(b);
    if (!first || !second) return (first ? 1 : 0) - (second ? 1 : 0);
    // Subtracted in reverse for a descending order: 30 players against 12 gives 12 - 30 = -18, so
    // the country with 30 comes first.
    return second->playerCount - first->playerCount;
}

std::int32_t CountryTable::ListActiveCountries(RefList& list) const {
    if (!list.Resize(kListSize)) return 0;
    for (std::int32_t i = 1; i < slotCount_ && list.Count() < list.Capacity(); ++i) {
        const Country* country = GetItem(i);
        if (country && (country->flags & Country::kFlagActive)) list.Add(CountryRef(i));
    }
    return list.Count();
}

std::int32_t CountryTable::ListActiveUserCountryFirst(RefList& list, ObjectRef userCountry) const {
    if (!list.Resize(kListSize)) return 0;
    // Stays 0 when the user's country does not qualify; the loop below starts at 1, so no slot is
    // then left out.
    std::int32_t first = 0;
    if (userCountry.type == Country::kType && IsMainCountry(userCountry.index)) {
        const Country* country = GetItem(userCountry.index);
        if (country && (country->flags & Country::kFlagActive)) {
            first = userCountry.index;
            list.Add(CountryRef(first));
        }
    }
    for (std::int32_t i = 1; i < slotCount_ && list.Count() < list.Capacity(); ++i) {
        const Country* country = GetItem(i);
        // The country already placed at the head is passed over here, so it appears once.
        if (i != first && country && (country->flags & Country::kFlagActive)) list.Add(CountryRef(i));
    }
    return list.Count();
}

// Builds the order in two passes over one sorted set of the existing slots: first the row of heads
// for the language, then every sorted country not yet listed. The list is sized to the number of
// existing countries, so heads and rest together fill it exactly, with no duplicates.
std::int32_t CountryTable::ListForLanguage(RefList& list, std::int32_t language) const {
    std::vector<std::int32_t> sorted;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        if (GetItem(i)) sorted.push_back(i);
    }
    // The sort is stable, so countries with the same nationality text stay in slot order. It
    // compares this table's own items, where CompareCountriesByName would look the indices up in
    // the current world's table.
    StableSort(sorted.data(), sorted.size(),
               [this](std::int32_t a, std::int32_t b) { return CompareByName(GetItem(a), GetItem(b)) < 0; });
    if (sorted.empty() || !list.Resize(static_cast<std::int32_t>(sorted.size()))) return 0;
    // Languages 2 to 7 use rows 1 to 6, so language 6 takes row 5; 1, 9 or a negative number takes
    // row 0.
    const std::size_t row = language >= 2 && language <= 7 ? static_cast<std::size_t>(language - 1) : 0;
    for (std::uint16_t index : kLanguageHeads[row]) {
        if (list.Count() >= list.Capacity()) break;
        // A head whose slot is empty is dropped, and the next one moves up.
        if (GetItem(index)) list.Add(CountryRef(index));
    }
    for (std::int32_t index : sorted) {
        if (list.Count() >= list.Capacity()) break;
        if (!Listed(list, index)) list.Add(CountryRef(index));
    }
    return list.Count();
}

// The counts are rebuilt from nothing, so calling it again does not add up. They are zeroed before
// the world is looked up, which means that without a world every count ends at 0.
void CountryTable::CountPlayers() {
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        if (Country* country = GetItem(i)) country->playerCount = 0;
    }
    const GameWorld* world = CurrentWorld();
    if (!world) return;
    const PlayerDatabase& players = world->Players();
    for (std::int32_t p = 1; p < players.SlotCount(); ++p) {
        const Player* player = players.GetItem(p);
        if (!player) continue;
        const ObjectRef country = player->GetCountryRef();
        // A player whose reference is not of the country type is counted nowhere, and neither is
        // one whose country slot is empty.
        if (country.type != Country::kType) continue;
        if (Country* found = GetItem(country.index)) ++found->playerCount;
    }
}

std::int32_t CountryTable::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    // On any other step nothing is touched, so a squad and its eleven stand until the next step
    // that starts a month.
    if (!clock.IsNewMonth()) return kTableOk;
    ForEach([mode](Country& country) {
        if (mode == 1 && !(country.flags & Country::kFlagModeOnePass)) return 0;
        if (country.squad) {
            // Selection comes before the eleven, so that the pick follows the new month's squad.
            // Countries without a squad object pass through unchanged.
            country.squad->SelectSquad(country.ref, false);
            country.squad->PickEleven();
        }
        return 0;
    });
    return kTableOk;
}

namespace {

std::int32_t FillCountry(Country& country, std::int32_t /*slot*/, ByteReader& in) {
    CountryFileRecord record;
    if (!record.Read(in)) return kTableFailed;
    // The record passed here is never null, so after a complete read the only refusal left is
    // index 0.
    return country.FromFileRecord(&record) == 1 ? kTableOk : kTableFailed;
}

}  // namespace

std::int32_t LoadCountries(CountryTable& table, WadArchive* archive) {
    return LoadWorldTableFile(table, kCountriesFileLayout, kCountriesFileLayout.path, archive, FillCountry);
}

std::int32_t LoadCountriesFromMemory(CountryTable& table, const std::uint8_t* data, std::size_t size) {
    // A null pointer gives an empty span whatever size was passed, so the loader never reads
    // through it.
    return LoadWorldTable(table, kCountriesFileLayout, std::span<const std::uint8_t>(data, data ? size : 0),
                          FillCountry);
}

}  // namespace varnok
