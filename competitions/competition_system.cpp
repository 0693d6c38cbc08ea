/*
 * Loads the competition file into a slot table of nodes, wires the nodes together and then runs
 * them day by day. LoadFromBytes checks the header, ReadRecord and CreateNode fill the table, and
 * ConnectNodes joins the competitions through the links before deleting those. Slot i holds the
 * node with id i, which is why the loops start at 1. The chunk functions at the end match records
 * to nodes by slot order alone, so they need a system already built from the same file.
 */
#include "competitions/competition_system.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/byte_io.h"
#include "competitions/competition_definition_table.h"
#include "competitions/qualification_questions.h"
#include "platform/path.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

// Points at a system without owning it. The most recently built or chosen system wins.
CompetitionSystem* g_current = nullptr;

constexpr std::size_t kMagicSize = 3;
constexpr const char kMagic[kMagicSize] = {'C', 'M', 'P'};
// The most bytes a competition structure file is read to. Its format holds
// more than any file may: up to 65535 records (one per 16-bit id), a link's
// taking up to 262188 bytes (40, then 32767 outputs of 8 bytes, then 12), so
// the bound is the largest length a file is measured to (2^31 - 1 bytes).
constexpr std::size_t kMaxFileBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kListByDefinitionRoom = 150;
constexpr std::int32_t kListByRoundTypeRoom = 50;
constexpr std::int32_t kListClubsRoom = 500;

std::string LogPath() {
    return platform::UserDataFolder() + "/" + CompetitionSystem::kLogFile;
}

}  // namespace

std::int32_t QuestionTable::Create(std::int32_t n) {
    Free();
    if (n <= 0) return 0;
    entries_.assign(static_cast<std::size_t>(n), nullptr);
    Install();
    return 1;
}

// Both bounds matter: a table made with 5 entries gets questions 1 to 4 only. Filled entries are
// skipped, so a second call changes nothing.
std::int32_t QuestionTable::Install() {
    for (std::int32_t k = 1; k <= 20 && k < Count(); ++k) {
        if (!entries_[static_cast<std::size_t>(k)]) {
            entries_[static_cast<std::size_t>(k)] = QualificationQuestionFor(k);
        }
    }
    return 1;
}

QualificationQuestion QuestionTable::Get(std::int32_t k) const {
    if (k < 0 || k >= Count()) return nullptr;
    return entries_[static_cast<std::size_t>(k)];
}

CompetitionSystem* CurrentCompetitionSystem() {
    return g_current;
}

void SetCurrentCompetitionSystem(CompetitionSystem* system) {
    g_current = system;
}

// Clear also creates the first FixtureSystem, so DailyTick has one to call before any file is
// loaded.
CompetitionSystem::CompetitionSystem() {
    g_current = this;
    Clear();
}

CompetitionSystem::~CompetitionSystem() {
    Clear();
    // Another system may have become current in the meantime, and its pointer must survive this
    // one's destruction.
    if (g_current == this) g_current = nullptr;
}

void CompetitionSystem::MakeCurrent() {
    g_current = this;
}

void CompetitionSystem::Clear() {
    // Fixtures go first: they read their competitions while they go.
    fixtures_ = std::make_unique<FixtureSystem>();
    fixtures_->Init();
    WorldTable<CompetitionNode>::Clear();
    questions_.Free();
    calendar_.Free();
}

// The failure exits of Load and LoadFromBytes pass through here, so nodes from a half-read file
// are deleted before the caller sees the code. The logging flag is left as it is.
std::int32_t CompetitionSystem::Fail(std::int32_t code) {
    Clear();
    return code;
}

std::int32_t CompetitionSystem::Load(const char* name, std::int32_t logging) {
    if (!name || !*name) return Fail(kLoadBadData);
    if (logging) {
        logging_ = 1;
        // Opening with "w" and closing at once empties the log, because Log itself only appends.
        if (std::FILE* file = platform::OpenFile(LogPath(), "w")) std::fclose(file);
    }
    const std::string path = std::string("ASSETS\\WORLD\\") + name;
    GameWorld* world = CurrentWorld();
    std::vector<std::uint8_t> file;
    if (!ReadWorldFile(path.c_str(), world ? world->Archive() : nullptr, kMaxFileBytes, file))
        return Fail(kLoadNoFile);
    return LoadFromBytes(file, logging, WorldToday());
}

// The type number decides between competition and link, and the kind word matters only for a
// competition. Typed id 0x01000005 with kind 17 gives a PoolCompetition in slot 5, kind 1 a
// LeagueCompetition, and another kind a CupCompetition.
CompetitionNode* CompetitionSystem::CreateNode(std::uint32_t typedId, std::uint32_t kind) {
    const ObjectRef ref = CompetitionNode::RefFromTypedId(typedId);
    std::unique_ptr<CompetitionNode> node;
    if (ref.type == ObjectType::kCompetitionNode) {
        if (kind == Competition::kKindPool)
            node = std::make_unique<PoolCompetition>();
        else if (kind == Competition::kKindLeague)
            node = std::make_unique<LeagueCompetition>();
        else
            node = std::make_unique<CupCompetition>();
    } else if (ref.type == ObjectType::kCompetitionLink) {
        node = std::make_unique<CompetitionLink>();
    } else {
        return nullptr;
    }
    node->SetRef(ref);
    // Adopt takes the node over when it succeeds, so the plain pointer has to be fetched first.
    CompetitionNode* raw = node.get();
    if (Adopt(ref.index, node) == kNoIndex) return nullptr;
    return raw;
}

bool CompetitionSystem::ReadRecord(ByteReader& in) {
    const std::size_t start = in.position();
    const std::uint32_t typedId = in.u32();
    const std::uint32_t kind = in.u32();
    // The first two words are only peeked at to choose the class. The reader goes back so that
    // ReadBinary sees the record from its first byte.
    if (!in.ok() || !in.seek(start)) return false;
    CompetitionNode* node = CreateNode(typedId, kind);
    if (!node || !node->ReadBinary(in)) return false;
    if (node->IsCompetition()) {
        auto* competition = static_cast<Competition*>(node);
        if (CompetitionDefinition* definition = competition->GetDefinition()) {
            definition->CountCompetition();
            // A definition's league stage is its main competition.
            if (competition->RoundType() == Competition::kRoundLeague && !definition->IsEuropean()) {
                definition->SetMainCompetition(competition->GetRef());
            }
        }
    }
    return true;
}

// The order of steps is fixed: the table must exist before CreateNode can fill slots, and an
// output may name a node whose record comes later, so ConnectNodes waits until all records are
// read.
std::int32_t CompetitionSystem::LoadFromBytes(std::span<const std::uint8_t> file, std::int32_t logging,
                                              PackedDate today) {
    logging_ = logging ? 1 : 0;
    if (file.size() < kMagicSize || std::memcmp(file.data(), kMagic, kMagicSize) != 0)
        return Fail(kLoadBadMagic);
    ByteReader in(file);
    in.skip(4);
    const std::int32_t count = in.i32();
    // Sizes the table, while count only drives the record loop. Ids may have gaps: 120 nodes with
    // highest id 300 are accepted, 301 nodes are not.
    const std::int32_t highest = in.i32();
    // Ids are 16-bit and each record takes its own id, so there cannot be
    // more records than ids.
    if (!in.ok() || count < 0 || highest < 0 || highest > kMaxCapacity || count > highest) {
        return Fail(kLoadBadData);
    }
    if (Create(kTableName, highest) != kTableOk) return Fail(kLoadBadData);
    calendar_.Init();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ReadRecord(in)) return Fail(kLoadBadData);
    }
    fixtures_ = std::make_unique<FixtureSystem>();
    if (!fixtures_->Init()) return Fail(kLoadBadData);
    if (!questions_.Create(QuestionTable::kEntries)) return Fail(kLoadBadMagic);
    ConnectNodes(today);
    return kLoadOk;
}

// Links must still be present while outputs are connected, so the first pass finishes for all
// slots before the second deletes them and builds the input arrays. The loops rely on DeleteAt
// leaving the other nodes in their slots, since a node's id is its index.
void CompetitionSystem::ConnectNodes(PackedDate today) {
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (Competition* competition = GetCompetition(i)) competition->ConnectOutputs();
    }
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionNode* node = GetItem(i);
        if (!node) continue;
        if (node->IsLink())
            DeleteAt(i);
        else
            node->BuildInputArray();
    }
    calendar_.RefreshDates(*this);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (Competition* competition = GetCompetition(i))
            CompetitionCalendar::SetSeasonDates(*competition, today);
    }
}

Competition* CompetitionSystem::GetCompetition(std::int32_t i) const {
    CompetitionNode* node = GetItem(i);
    return node && node->IsCompetition() ? static_cast<Competition*>(node) : nullptr;
}

// Differs from UsedCount only while links exist. Once ConnectNodes has run, each used slot holds a
// competition.
std::int32_t CompetitionSystem::CompetitionCount() const {
    std::int32_t n = 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) n += GetCompetition(i) ? 1 : 0;
    return n;
}

std::int32_t CompetitionSystem::KickstartTables() {
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        Competition* competition = GetCompetition(i);
        if (!competition) continue;
        // BuildFromFirstYearClubs returns without building anything when the table has no owner,
        // so the owner is set first.
        competition->Table().SetOwner(competition);
        competition->Table().BuildFromFirstYearClubs();
        competition->LastYearTable().CopyFrom(competition->Table());
    }
    return 0;
}

// A non-zero result ends the day at once: if slot 7 returns one, slots 8 and up get no tick.
std::int32_t CompetitionSystem::DailyTick(PackedDate today) {
    if (const std::int32_t result = fixtures_->DailyUpdate(today); result != 0) return result;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        CompetitionNode* node = GetItem(i);
        if (!node) continue;
        const std::int32_t result = node->DailyTick(today);
        if (result != 0) return result;
    }
    return 0;
}

// Being a plain sum, the result does not depend on the order in which nodes are visited.
std::uint32_t CompetitionSystem::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (const CompetitionNode* node = GetItem(i)) sum += node->Checksum();
    }
    return sum;
}

// Opens and closes the file on each call, so the text does not wait in a buffer after the return.
// No line break is added; the caller supplies it. A log that cannot be opened also gives 0.
std::int32_t CompetitionSystem::Log(const char* text) {
    if (!logging_ || !text) return 0;
    std::FILE* file = platform::OpenFile(LogPath(), "a");
    if (!file) return 0;
    // The text is written as it stands: names inside it come from data files.
    std::fputs(text, file);
    return std::fclose(file);
}

// ClearRows keeps each table's size and first-year clubs, so the tables can be filled again
// without a new load. Last year's tables are not touched here.
std::int32_t CompetitionSystem::ResetSeason() {
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        Competition* competition = GetCompetition(i);
        if (!competition) continue;
        competition->Table().ClearRows();
        competition->RemoveFixtures();
    }
    return 1;
}

Competition* CompetitionSystem::FindByDefinitionId(std::int32_t id) const {
    // Tested before the cast to 16 bits, which would otherwise turn 65537 into id 1.
    if (id < 1 || id > 0xFFFF) return nullptr;
    const CompetitionDefinition* definition = FindDefinition(ObjectRef(static_cast<std::uint16_t>(id), 0));
    return definition ? definition->GetCompetition() : nullptr;
}

// Only the index is compared; the type merely has to be non-zero. Results follow slot order, which
// is the order of node ids.
std::int32_t CompetitionSystem::ListByDefinition(ObjectRef definition, RefList* out) const {
    if (!out || definition.index == 0 || definition.type == 0) return 0;
    out->Allocate(kListByDefinitionRoom);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const Competition* competition = GetCompetition(i);
        if (competition && competition->Definition().index == definition.index)
            out->Add(competition->GetRef());
    }
    return out->Count();
}

std::int32_t CompetitionSystem::ListByDefinitionAndRoundType(std::uint32_t roundType, ObjectRef definition,
                                                             RefList* out) const {
    if (!out || definition.index == 0 || definition.type == 0) return 0;
    out->Allocate(kListByRoundTypeRoom);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const Competition* competition = GetCompetition(i);
        if (competition && competition->Definition().index == definition.index &&
            competition->RoundType() == roundType) {
            out->Add(competition->GetRef());
        }
    }
    return out->Count();
}

// Compares the whole reference, type included, unlike ListByDefinition. A club found in two stages
// of the definition is listed once, at the place where the lower slot's table names it.
std::int32_t CompetitionSystem::ListClubsOfDefinition(ObjectRef definition, RefList* out) {
    if (!out) return 0;
    out->Release();
    out->Allocate(kListClubsRoom);
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        Competition* competition = GetCompetition(i);
        if (!competition || !competition->Definition().Equals(definition) ||
            competition->RoundType() == Competition::kRoundPool) {
            continue;
        }
        RefList clubs;
        competition->GetCurrentTable().ListClubs(clubs);
        for (const ObjectRef& club : clubs) {
            if (!out->ContainsRef(club)) out->Add(club);
        }
    }
    return out->Count();
}

// The chunk header announces UsedCount records, so the loop has to write exactly one for each used
// slot.
std::int32_t SaveCompetitionSystemChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    CompetitionSystem* system = &world->Competitions();
    std::int32_t result =
        image.BeginChunk(CompetitionSystem::kChunkName, Competition::kRecordSize, system->UsedCount(), 1);
    if (result != SaveImage::kOk) return result;
    std::vector<std::uint8_t> record(Competition::kRecordSize);
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        CompetitionNode* node = system->GetItem(i);
        if (!node) continue;
        // The buffer is shared by all records. Clearing it keeps bytes of the previous competition
        // out of places that SaveRecord leaves alone.
        std::fill(record.begin(), record.end(), 0);
        if (Competition* competition = system->GetCompetition(i)) competition->SaveRecord(record);
        result = image.Write(record.data(), static_cast<std::int32_t>(record.size()));
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

// Works in two phases: all records are read and their markers checked in memory, then they are
// handed out. A read error in the middle therefore returns while the competitions still have their
// old state.
std::int32_t LoadCompetitionSystemChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    CompetitionSystem* system = &world->Competitions();
    std::int32_t result = image.FindChunk(CompetitionSystem::kChunkName, Competition::kRecordSize);
    if (result != SaveImage::kOk) return result;
    // The records belong to the competitions built from the same system file
    // by position: a save with another number of them is not this game's.
    if (image.LastHeader().count != system->UsedCount()) return CompetitionSystem::kLoadBadData;
    std::vector<std::vector<std::uint8_t>> records;
    records.reserve(static_cast<std::size_t>(system->UsedCount()));
    for (std::int32_t i = 0; i < system->UsedCount(); ++i) {
        std::vector<std::uint8_t> record(Competition::kRecordSize);
        result = image.Read(record.data(), static_cast<std::int32_t>(record.size()));
        if (result != SaveImage::kOk) return result;
        ByteReader marker(record.data() + Competition::kMarkerOffset, 4);
        if (marker.u32() != Competition::kRecordMarker) return CompetitionSystem::kChunkBadMarker;
        records.push_back(std::move(record));
    }
    // Every record is sound: only now do the competitions take them.
    std::size_t next = 0;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        if (!system->GetItem(i)) continue;
        if (Competition* competition = system->GetCompetition(i)) competition->LoadRecord(records[next]);
        // Advances per used slot, matching the order of saving: nodes in slots 3, 7 and 9 take
        // records 0, 1 and 2.
        ++next;
    }
    return SaveImage::kOk;
}

}  // namespace varnok
