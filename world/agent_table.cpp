/*
 * Fills the agent table, either by sharing agents out among countries for a new game or by reading
 * them back from a save, and picks an agent for a given country. CreateAgents ranks the countries,
 * has MakeAgent fill the slots in order and then lets PickAgent serve each player. Names and picks
 * draw on the table's own generator, so the number and order of draws shape the result. The save
 * therefore holds the generator's state beside the agents.
 */
#include "world/agent_table.h"

#include <vector>

#include "base/byte_io.h"
#include "base/stable_sort.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_database.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

// Both CreateAgents and LoadChunks clear first: the one starts from the same generator state each
// time, the other must set the saved state and restored_ afterwards.
void AgentTable::Clear() {
    WorldTable<Agent>::Clear();
    generator_.Seed(kInitialState);
    restored_ = false;
}

namespace {

constexpr const char* kGeneratorChunk = "AGENTRNG";
constexpr const char* kAgentChunk = "AGENTS";

}  // namespace

std::int32_t AgentTable::SaveChunks(SaveImage& image) const {
    std::int32_t result = image.BeginChunk(kGeneratorChunk, 4, 1, 0);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    out.u32(generator_.State());
    result = image.Write(out);
    if (result != SaveImage::kOk) return result;
    // The header announces usedCount_ records before any is written, so the loop below has to
    // write one for each slot in use.
    result = image.BeginChunk(kAgentChunk, static_cast<std::int32_t>(PersonRecord::kSize), usedCount_, 0);
    if (result != SaveImage::kOk) return result;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        const Agent* agent = GetItem(i);
        if (!agent) continue;
        PersonRecord record;
        agent->SaveRecord(record);
        out.clear();
        record.Write(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t AgentTable::LoadChunks(SaveImage& image) {
    restored_ = false;
    bool present = false;
    std::int32_t result = image.PeekChunk(kGeneratorChunk, present);
    // With no generator chunk the result is still kOk, and the table is left as it was with
    // restored_ false.
    if (result != SaveImage::kOk || !present) return result;
    result = image.FindChunk(kGeneratorChunk, 4);
    if (result != SaveImage::kOk) return result;
    if (image.LastHeader().count != 1) return kTableFailed;
    // The state waits in a local buffer because Clear() below reseeds the generator.
    std::uint8_t state[4];
    result = image.Read(state, static_cast<std::int32_t>(sizeof(state)));
    if (result != SaveImage::kOk) return result;
    result = image.FindChunk(kAgentChunk, static_cast<std::int32_t>(PersonRecord::kSize));
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // Slot 0 is not used, so 101 slots hold at most 100 agents. The check comes before Clear(), so
    // a refused count leaves the old agents in place.
    if (count > static_cast<std::uint32_t>(kCapacity - 1)) return kTableFailed;
    Clear();
    if (Create(kTableName, kCapacity) != kTableOk) return kTableFailed;
    std::uint8_t bytes[PersonRecord::kSize];
    for (std::uint32_t r = 0; r < count; ++r) {
        result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
        if (result != SaveImage::kOk) return result;
        ByteReader in(bytes, sizeof(bytes));
        PersonRecord record;
        if (!record.Read(in)) return kTableFailed;
        const std::int32_t slot = record.ref.index;
        if (slot <= 0 || AddAt(slot) == kNoIndex) return kTableFailed;
        GetItem(slot)->LoadRecord(record);
    }
    generator_.Seed(ByteReader(state, sizeof(state)).u32());
    restored_ = true;
    return SaveImage::kOk;
}

std::int32_t SaveAgentChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Agents().SaveChunks(image) : kSaveNoWorld;
}

std::int32_t LoadAgentChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? world->Agents().LoadChunks(image) : kSaveNoWorld;
}

// `next` moves on only once its slot is taken. Each agent costs two draws, surname then first
// name, even when there is no world to supply name pools.
bool AgentTable::MakeAgent(std::int32_t& next, ObjectRef country) {
    const std::int32_t slot = next;
    if (AddAt(slot) == kNoIndex) return false;
    ++next;
    Agent& agent = *GetItem(slot);
    agent.SetRef(ObjectRef(static_cast<std::uint16_t>(slot), kType));
    agent.SetCountryRef(country);
    GameWorld* world = CurrentWorld();
    const NamePools* pools = world ? &world->Names() : nullptr;
    const std::uint32_t surnameSeed = generator_.Next() + 337u;
    agent.SetSurnameId(pools ? pools->RandomSurname(surnameSeed, country) : 0);
    const std::uint32_t firstSeed = generator_.Next() + 733u;
    agent.SetFirstNameId(pools ? pools->RandomFirstName(firstSeed, country) : 0);
    agent.SetActive(1);
    return true;
}

std::int32_t AgentTable::CreateAgents(bool handOut) {
    Clear();
    if (Create(kTableName, kCapacity) != kTableOk) return kTableFailed;
    GameWorld* world = CurrentWorld();
    if (!world) return kTableFailed;
    CountryTable& countries = world->Countries();
    // The shares below read playerCount, so the counting has to come first.
    countries.CountPlayers();

    std::vector<std::int32_t> order;
    for (std::int32_t i = 1; i < countries.SlotCount(); ++i) {
        if (countries.GetItem(i)) order.push_back(i);
    }
    // Countries that compare equal stay in slot order because the sort is stable.
    StableSort(order.data(), order.size(),
               [](std::int32_t a, std::int32_t b) { return CompareCountriesByPlayers(a, b) < 0; });
    // Only as many countries as there are, at most 25, share the agents.
    const std::size_t sharing = order.size() < kShareCountries ? order.size() : kShareCountries;

    // Only the sharing countries are summed, so their shares add up to about 100 percent.
    std::int64_t total = 0;
    for (std::size_t c = 0; c < sharing; ++c) total += countries.GetItem(order[c])->playerCount;

    std::int32_t next = 1;
    if (total > 0) {
        for (std::size_t c = 0; c < sharing; ++c) {
            const Country& country = *countries.GetItem(order[c]);
            // Fractions are cut off: 125 players of 1,000 give 12.5 and so 12 agents.
            const float share = static_cast<float>(country.playerCount) / static_cast<float>(total) * 100.0f;
            const std::int32_t agents = static_cast<std::int32_t>(share);
            for (std::int32_t a = 0; a < agents; ++a) MakeAgent(next, country.ref);
        }
    }
    // The draws make up for the cut fractions, and make all the agents when no country has
    // players. Each sharing country has the same chance here, whatever its size.
    while (sharing > 0 && next < kAgents) {
        const std::size_t position = NextGlobalRandom() % sharing;
        if (!MakeAgent(next, countries.GetItem(order[position])->ref)) break;
    }

    if (!handOut) return kTableOk;
    PlayerDatabase& players = world->Players();
    for (std::int32_t i = 1; i < players.SlotCount(); ++i) {
        Player* player = players.GetItem(i);
        if (!player) continue;
        player->SetAgent(PickAgent(player->GetCountryRef()).index & 0xFF);
    }
    return kTableOk;
}

// Scans the table for the country's agents on each call. The table's generator advances only when
// the country has at least one.
ObjectRef AgentTable::PickAgent(ObjectRef country) {
    std::vector<std::int32_t> own;
    for (std::int32_t i = 1; i < slotCount_ && static_cast<std::int32_t>(own.size()) < kAgents; ++i) {
        const Agent* agent = GetItem(i);
        if (agent && agent->GetCountryRef() == country) own.push_back(i);
    }
    if (!own.empty()) {
        const std::int32_t slot = own[generator_.Next() % own.size()];
        return GetItem(slot)->GetRef();
    }
    const Agent* any = GetRandomItem();
    return any ? any->GetRef() : ObjectRef();
}

}  // namespace varnok
