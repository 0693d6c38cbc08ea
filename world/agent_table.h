#pragma once
// The players' agents ("Agents", 101 slots). A new game makes them, about
// one per percent of the players of the 25 countries with the most players,
// and hands each player an agent of his own country. A save keeps the table
// and its generator (SaveAgentChunks), so a loaded game picks the agents the
// saved one would have; after a load of a file without them the kick-start
// makes them anew. After any load every player keeps the agent his saved
// record holds.

#include <cstdint>

#include "base/object_ref.h"
#include "base/random.h"
#include "base/world_table.h"
#include "people/staff.h"

namespace varnok {

class SaveImage;

class AgentTable : public WorldTable<Agent> {
public:
    static constexpr const char* kTableName = "Agents";
    static constexpr std::int32_t kCapacity = 101;
    static constexpr std::uint8_t kType = ObjectType::kAgent;
    // Agents made by shares and draws together, and how many countries share.
    static constexpr std::int32_t kAgents = 100;
    static constexpr std::int32_t kShareCountries = 25;
    static constexpr std::uint32_t kInitialState = 1234567u;

    AgentTable() { generator_.Seed(kInitialState); }

    // Also puts the table's generator back to its first state.
    void Clear() override;

    // Makes the agents from the countries' player counts and, with
    // `handOut`, gives every player one. 0, or 4 when the table cannot be
    // created.
    std::int32_t CreateAgents(bool handOut = true);
    // An agent of the country, picked by the table's generator among the
    // country's agents; any agent (the global generator) when the country
    // has none. Empty when the table holds none.
    ObjectRef PickAgent(ObjectRef country);

    // The table's own generator state.
    std::uint32_t GeneratorState() const { return generator_.State(); }

    // "AGENTRNG" (one 4-byte record: the generator's state), then "AGENTS"
    // (one 28-byte person record per agent, in slot order). A load of a file
    // without them leaves the table for the kick-start to make; one with
    // them restores the table and the generator (Restored() true until the
    // table is cleared). 0, an image code, or 4 for a record the table
    // refuses.
    std::int32_t SaveChunks(SaveImage& image) const;
    std::int32_t LoadChunks(SaveImage& image);
    bool Restored() const { return restored_; }

private:
    // Makes agent `next` of the country; false when the slot cannot be taken.
    bool MakeAgent(std::int32_t& next, ObjectRef country);

    MinStdRandom generator_;
    bool restored_ = false;
};

// The agents' part of the save chunk registry, on the current world's table.
std::int32_t SaveAgentChunks(SaveImage& image);
std::int32_t LoadAgentChunks(SaveImage& image);

}  // namespace varnok
