/*
 * Keeps the competition definitions in slots numbered by id, with slot 0 unused, and decides which
 * of them take part in the game. The definitions have to be loaded from their file before Init
 * runs, because loading creates the chosen_ marks that Init sets and then follows to load club and
 * player data. From then on DailyTick drives the definitions day by day, with a season reset on 20
 * June, while the list functions answer queries by walking the slots and asking the competition
 * system what is running. Saving and loading use the same slot walk, so the records are matched to
 * definitions by position alone.
 */
#include "competitions/competition_definition_table.h"

#include <array>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "competitions/competition_system.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/player_database.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

// The table the free functions work on. The latest one constructed, or the last to call
// MakeCurrent, holds this place; the pointer does not own it.
CompetitionDefinitionTable* g_current = nullptr;

constexpr std::int32_t kActiveCountriesRoom = 20;

// Club indices of the two club classes an inbox text chooses by.
constexpr std::array<std::uint16_t, 20> kClassTwoClubs{1,   3,   9,   10,  99,  106, 139, 142, 150, 185,
                                                       188, 192, 235, 236, 239, 244, 283, 285, 294, 297};
constexpr std::array<std::uint16_t, 18> kClassOneClubs{2,   11,  12,  56,  103, 152, 158, 170, 180,
                                                       202, 214, 237, 240, 246, 281, 296, 299, 943};

// A zero index or a reference of another type means "no filter", so the list functions then accept
// definitions of every country.
bool FiltersCountry(ObjectRef country) {
    return country.index != 0 && country.type == ObjectType::kCountry;
}

}  // namespace

CompetitionDefinitionTable* CurrentDefinitionTable() {
    return g_current;
}

CompetitionDefinition* FindDefinition(ObjectRef ref) {
    return g_current ? g_current->Find(ref) : nullptr;
}

CompetitionDefinitionTable::CompetitionDefinitionTable() {
    g_current = this;
    Clear();
}

// The pointer is dropped only if it still names this table, so destroying an old table after a new
// one was built leaves the new one current.
CompetitionDefinitionTable::~CompetitionDefinitionTable() {
    Clear();
    if (g_current == this) g_current = nullptr;
}

void CompetitionDefinitionTable::MakeCurrent() {
    g_current = this;
}

// The base class call is qualified because a plain Clear() here would call this function again.
// lastSeason_ is not touched; Init resets it.
void CompetitionDefinitionTable::Clear() {
    loaded_ = 0;
    WorldTable<CompetitionDefinition>::Clear();
    chosen_.reset();
    ranking_.reset();
    formTable_.reset();
}

// Slot 0 is rejected because id 0 stands for no definition, and the upper check also gives null
// for a table without slots.
CompetitionDefinition* CompetitionDefinitionTable::Find(std::int32_t id) const {
    if (id < 1 || id >= SlotCount()) return nullptr;
    return GetItem(id);
}

// Returns null for an index without a slot, a slot already taken, or a failed allocation or
// adoption. The table owns the new definition; the caller gets a borrowed pointer.
CompetitionDefinition* CompetitionDefinitionTable::AddDefinition(ObjectRef ref) {
    if (!IsValidIndex(ref.index) || GetItem(ref.index)) return nullptr;
    std::unique_ptr<CompetitionDefinition> definition(new (std::nothrow) CompetitionDefinition());
    if (!definition) return nullptr;
    definition->SetRef(ref);
    // Taken before Adopt, which is handed the owning pointer itself, so the result does not depend
    // on what that pointer holds afterwards.
    CompetitionDefinition* raw = definition.get();
    if (Adopt(ref.index, definition) == kNoIndex) return nullptr;
    return raw;
}

std::int32_t CompetitionDefinitionTable::LoadDefinitions(WadArchive* archive) {
    std::vector<std::uint8_t> file;
    // One record per id the record's id field can name.
    constexpr std::size_t kMaxRecords = std::size_t{CompetitionDefinitionRecord::IdField::kMax} + 1;
    if (!ReadWorldFile(kFileName, archive, MaxWorldFileBytes(CompetitionDefinitionRecord::kSize, kMaxRecords),
                       file))
        return kBadData;
    return LoadDefinitionsFromBytes(file);
}

// The header is checked before Create, so a file with a bad header returns without touching the
// slots. loaded_ becomes 1 only once every record has been read and chosen_ exists.
std::int32_t CompetitionDefinitionTable::LoadDefinitionsFromBytes(std::span<const std::uint8_t> file) {
    // The header's count must fit the file: 16 bytes and 44 per record.
    std::uint32_t count = 0;
    if (ReadWorldFileHeader(file, CompetitionDefinitionRecord::kSize, count) != kTableOk) return kBadData;
    if (Create(kTableName, kSlots) != kTableOk) return kBadData;
    ByteReader in(file);
    in.skip(kWorldFileHeaderSize);
    for (std::uint32_t r = 0; r < count; ++r) {
        CompetitionDefinitionRecord record;
        if (!record.Read(in)) return kBadData;
        // Only the two low bits decide: a kind word of 6 gives 6 & 3 = 2, a cup, while 5 gives 1,
        // a league.
        const std::uint8_t type = (record.kindWord & 0x3u) == CompetitionDefinitionRecord::kCupKind
                                      ? ObjectType::kCupDefinition
                                      : ObjectType::kLeagueDefinition;
        // The id is the low seven bits of the id word. For example 0x9F is 159 = 128 + 31, which
        // gives id 31 and leaves 1 for the country field above it.
        const ObjectRef ref(
            static_cast<std::uint16_t>(CompetitionDefinitionRecord::IdField::Get(record.idWord)), type);
        // An id without a slot, or one taken by an earlier record, is not
        // stored: the first record with an id stays.
        if (!IsValidIndex(ref.index) || GetItem(ref.index)) continue;
        // The slot was found valid and free just above, so null here means that memory or the
        // adoption failed, and the whole load is given up.
        CompetitionDefinition* definition = AddDefinition(ref);
        if (!definition) return kBadData;
        if (definition->LoadFromRecord(&record) != 0) return kBadData;
    }
    // One entry more than kSlots so that an id indexes the array directly; the trailing
    // parentheses zero it, so nothing is chosen at first.
    chosen_.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(kSlots) + 1]());
    if (!chosen_) return kBadData;
    loaded_ = 1;
    return kOk;
}

// False for every id until a load has created chosen_, in which case Init would activate nothing
// and load no definition's directory.
bool CompetitionDefinitionTable::IsChosen(std::int32_t id) const {
    return chosen_ && id >= 1 && id <= kSlots && chosen_[static_cast<std::size_t>(id)] != 0;
}

void CompetitionDefinitionTable::ClearActivation() {
    if (chosen_) std::fill_n(chosen_.get(), static_cast<std::size_t>(kSlots) + 1, 0);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (CompetitionDefinition* d = GetItem(i)) d->SetActive(false);
    }
}

// Replaces the earlier choice instead of adding to it. Both the active flag and the chosen mark
// are set, since Init goes by the mark and the list functions by the flag.
void CompetitionDefinitionTable::ActivateCountries(const RefList& countries) {
    ClearActivation();
    for (const ObjectRef& country : countries) {
        // An empty reference must be skipped here: ListDefinitions would take it as "no filter"
        // and the definitions of every country would be activated.
        if (country.type != ObjectType::kCountry || country.index == 0) continue;
        RefList listed;
        // Asks for inactive definitions too (0), because ClearActivation has just switched all of
        // them off and an active-only list would be empty.
        ListDefinitions(listed, country, 0);
        for (const ObjectRef& ref : listed) {
            if (ref.type != ObjectType::kLeagueDefinition && ref.type != ObjectType::kCupDefinition) continue;
            CompetitionDefinition* d = Find(ref);
            if (!d) continue;
            d->SetActive(true);
            if (chosen_) chosen_[ref.index] = 1;
        }
    }
}

// Loads the clubs and then the players of the definition's data directory, and returns 1, or 0
// without a world or when either file fails. The award lists are created only after both loads
// succeed.
std::int32_t CompetitionDefinitionTable::Activate(CompetitionDefinition& definition, WadArchive* archive) {
    GameWorld* world = CurrentWorld();
    const StringTable* strings = WorldStrings();
    if (!world) return 0;
    const char* directory = strings ? strings->GetString(definition.DataDirectoryId()) : nullptr;
    // Without a string for the directory id the path is just the "ASSETS\" prefix.
    const std::string path = std::string("ASSETS\\") + (directory ? directory : "");
    if (world->Clubs().LoadFile(path.c_str(), archive) != 0) return 0;
    if (world->Players().LoadFile(path.c_str(), archive) != 0) return 0;
    definition.SetActive(true);
    definition.CreateAwardLists();
    return 1;
}

// Sets up a new game from the countries flagged active. The order matters: the choice is made
// first, then the chosen directories are loaded, then the world directory, and only then the steps
// that walk all players. kWorldDirectoryFailed tells a failure of the world directory from the
// others, which give kBadData.
std::int32_t CompetitionDefinitionTable::Init(WadArchive* archive) {
    GameWorld* world = CurrentWorld();
    if (!world) return kBadData;
    lastSeason_ = SeasonFigures{};
    RefList active;
    active.Allocate(kActiveCountriesRoom);
    world->Countries().ForEach([&](Country& country) {
        if ((country.flags & Country::kFlagActive) != 0) active.Add(country.ref);
        return 0;
    });
    ActivateCountries(active);
    // The two European definitions are chosen whatever countries are active. This has to follow
    // ActivateCountries, which clears all earlier marks.
    for (std::int32_t id : {CompetitionDefinition::kEuropeanFirst, CompetitionDefinition::kEuropeanSecond}) {
        if (CompetitionDefinition* d = Find(id)) {
            d->SetActive(true);
            if (chosen_) chosen_[static_cast<std::size_t>(id)] = 1;
        }
    }
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionDefinition* d = GetItem(i);
        if (!d || !IsChosen(i)) continue;
        if (!Activate(*d, archive)) return kBadData;
    }
    if (world->Clubs().LoadFile(kWorldDirectory, archive) != 0) return kWorldDirectoryFailed;
    if (world->Players().LoadFile(kWorldDirectory, archive) != 0) return kWorldDirectoryFailed;
    // Runs after the last player file, so that players from the world directory are counted as
    // well.
    CountCountryPlayers(world->Countries(), world->Players());
    // Loaned players onto their loan clubs' rosters, then every player's
    // standing against his team.
    world->Players().ForEach([](Player& player) {
        RefreshLoan(player);
        return 0;
    });
    // A separate pass, so that RefreshLoan has run for every player before the first rating is
    // worked out against a team.
    world->Players().ForEach([](Player& player) {
        UpdateRelativeRating(player);
        return 0;
    });
    return kOk;
}

// Does nothing except on 20 June, and returns 0 in either case, so the result does not tell
// whether the update ran.
std::int32_t CompetitionDefinitionTable::YearlyUpdate(PackedDate today) {
    if (today.Day() != 20 || today.Month() != 6) return 0;
    // The finished season's figures, before its fixtures are removed.
    if (GameWorld* world = CurrentWorld()) {
        SeasonFigures finished = GatherSeasonFigures(*world, *this);
        // With no match counted the earlier figures stay, so an update without a played season
        // does not replace them with empty ones.
        if (finished.results.matches > 0) lastSeason_ = std::move(finished);
        world->Clubs().RemoveGeneratedPlayers();
    }
    // Must come after GatherSeasonFigures, which needs the fixtures that the reset removes.
    if (CompetitionSystem* system = CurrentCompetitionSystem()) system->ResetSeason();
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionDefinition* d = GetItem(i);
        if (!d) continue;
        // Only the monthly lists are emptied; the history lists carry on over the seasons. Top
        // scorers are absent because they have a history list but no monthly one.
        for (std::int32_t kind :
             {CompetitionDefinition::kAwardPlayer, CompetitionDefinition::kAwardYoungPlayer,
              CompetitionDefinition::kAwardManager}) {
            d->ClearAwards(kind, CompetitionDefinition::kPeriodMonthly);
        }
    }
    return 0;
}

// The yearly update goes first, so on 20 June the definitions tick with the season already reset.
// The first definition to return non-zero ends the walk, and those in higher slots are not ticked
// that day.
std::int32_t CompetitionDefinitionTable::DailyTick(PackedDate today) {
    YearlyUpdate(today);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionDefinition* d = GetItem(i);
        if (!d) continue;
        const std::int32_t result = d->DailyTick();
        if (result != 0) return result;
    }
    return 0;
}

// Unsigned addition wraps on overflow, which is well defined, and the total does not depend on the
// order of the slots.
std::uint32_t CompetitionDefinitionTable::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (const CompetitionDefinition* d = GetItem(i)) sum += d->Checksum();
    }
    return sum;
}

// Lists leagues and cups in slot order. With activeOnly set a cup needs just its active flag,
// while a league also needs a main competition whose play amount is not 0.
std::int32_t CompetitionDefinitionTable::ListDefinitions(RefList& out, ObjectRef country,
                                                         std::int32_t activeOnly) const {
    out.Allocate(UsedCount());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (!d) continue;
        if (FiltersCountry(country) && !d->Country().Equals(country)) continue;
        if (activeOnly != 0) {
            if (!d->IsActive()) continue;
            if (d->GetRef().type == ObjectType::kLeagueDefinition) {
                const Competition* main = d->GetCompetition();
                if (!main || main->PlayAmount() == 0) continue;
            }
        }
        out.Add(d->GetRef());
    }
    return out.Count();
}

// Leagues only. Unlike ListDefinitions, activeOnly does not look at the active flag here: it asks
// the competition system for a competition of the definition's id, and without a system nothing is
// listed.
std::int32_t CompetitionDefinitionTable::ListCountryDefinitions(RefList& out, ObjectRef country,
                                                                std::int32_t activeOnly) const {
    out.Allocate(UsedCount());
    const CompetitionSystem* system = CurrentCompetitionSystem();
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (!d || d->GetRef().type != ObjectType::kLeagueDefinition) continue;
        if (FiltersCountry(country) && !d->Country().Equals(country)) continue;
        if (activeOnly != 0) {
            const Competition* running = system ? system->FindByDefinitionId(d->Id()) : nullptr;
            if (!running || running->PlayAmount() == 0) continue;
        }
        out.Add(d->GetRef());
    }
    return out.Count();
}

// Cup definitions whether active or not; callers that need running cups must check that
// themselves.
std::int32_t CompetitionDefinitionTable::ListCountryCups(RefList& out, ObjectRef country) const {
    out.Allocate(UsedCount());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (!d || d->GetRef().type != ObjectType::kCupDefinition) continue;
        if (FiltersCountry(country) && !d->Country().Equals(country)) continue;
        out.Add(d->GetRef());
    }
    return out.Count();
}

std::int32_t CompetitionDefinitionTable::ListEuropeanDefinitions(RefList& out) const {
    out.Allocate(UsedCount());
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (d && d->IsEuropean()) out.Add(d->GetRef());
    }
    return out.Count();
}

// Checks the table of every competition that belongs to a European definition, not just the main
// one, so a club is found at whichever stage its table is held.
bool CompetitionDefinitionTable::IsClubInEuropeanCompetition(ObjectRef club) const {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return false;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (!d || !d->IsEuropean()) continue;
        for (std::int32_t c = 1; c < system->SlotCount(); ++c) {
            const Competition* competition = system->GetCompetition(c);
            // Definitions are compared by index alone, which is enough because one slot holds one
            // definition, be it a league or a cup.
            if (competition && competition->Definition().index == d->GetRef().index &&
                competition->Table().ContainsClub(club)) {
                return true;
            }
        }
    }
    return false;
}

// Returns 2 or 1 for a listed club and 0 for any other reference: club 3 gives 2, club 943 gives
// 1. No index stands in both lists, so the search order does not affect the result.
std::int32_t CompetitionDefinitionTable::ClubClass(ObjectRef club) {
    if (!club.IsClub()) return 0;
    for (std::uint16_t index : kClassTwoClubs) {
        if (club.index == index) return 2;
    }
    for (std::uint16_t index : kClassOneClubs) {
        if (club.index == index) return 1;
    }
    return 0;
}

// Writes one fixed-size record per used slot in ascending order, so 40 definitions make 40 * 2612
// = 104480 bytes of records. LoadChunk relies on this order; change both walks together.
std::int32_t CompetitionDefinitionTable::SaveChunk(SaveImage& image) const {
    std::int32_t result = image.BeginChunk(
        kChunkName, static_cast<std::int32_t>(CompetitionDefinition::kSaveRecordSize), UsedCount(), 1);
    if (result != SaveImage::kOk) return result;
    std::vector<std::uint8_t> record(CompetitionDefinition::kSaveRecordSize);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const CompetitionDefinition* d = GetItem(i);
        if (!d) continue;
        d->SaveRecord(record);
        result = image.Write(record.data(), static_cast<std::int32_t>(record.size()));
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

// Restores the definitions in place and creates none, so they must have been loaded from their
// file first. The country table may be null, and then no flags are cleared. After an error the
// definitions in lower slots may already hold saved values, so the caller has to treat the load as
// failed.
std::int32_t CompetitionDefinitionTable::LoadChunk(SaveImage& image, CountryTable* countries) {
    if (countries) {
        // The main countries' active flags come back from the definitions' records.
        for (std::uint16_t index : kMainCountries) {
            if (Country* country = countries->GetItem(index)) country->flags &= ~Country::kFlagActive;
        }
    }
    std::int32_t result =
        image.FindChunk(kChunkName, static_cast<std::int32_t>(CompetitionDefinition::kSaveRecordSize));
    if (result != SaveImage::kOk) return result;
    // The records belong to the definitions built from the same
    // "competitions.bin", slot by slot: another number of them is not this
    // game's save.
    if (image.LastHeader().count != UsedCount()) return kBadData;
    std::vector<std::uint8_t> record(CompetitionDefinition::kSaveRecordSize);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionDefinition* d = GetItem(i);
        if (!d) continue;
        result = image.Read(record.data(), static_cast<std::int32_t>(record.size()));
        if (result != SaveImage::kOk) return result;
        // The marker fills the last four bytes, from offset 2608. It is checked before LoadRecord,
        // so a record out of step with the expected size is not applied to its definition.
        ByteReader marker(record.data() + CompetitionDefinition::kSaveRecordSize - 4, 4);
        if (marker.u32() != CompetitionDefinition::kSaveMarker) return kBadMarker;
        d->LoadRecord(record);
    }
    return SaveImage::kOk;
}

// Saves the definitions of the current world, not those of g_current; without a world it returns
// kSaveNoWorld and writes nothing.
std::int32_t SavePnpChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    return world->Definitions().SaveChunk(image);
}

std::int32_t LoadPnpChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    // The world's own countries are passed along so that their active flags are cleared before the
    // records are read.
    return world->Definitions().LoadChunk(image, &world->Countries());
}

}  // namespace varnok
