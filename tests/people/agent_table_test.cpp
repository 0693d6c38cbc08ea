#include "world/agent_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "base/random.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "world/game_world.h"

namespace varnok {
namespace {

// A world of the given countries with `perCountry` players each (names 1
// and 2, so the pools are not empty).
class AgentWorld {
public:
    AgentWorld(const std::vector<std::uint8_t>& countries, std::int32_t perCountry)
        : world_({{1, "Ana"}, {2, "Bo"}}, {}, countries) {
        GameWorld& world = world_.World();
        world.Players().Create();
        std::int32_t index = 1;
        for (std::uint8_t country : countries) {
            for (std::int32_t p = 0; p < perCountry; ++p, ++index) {
                world.Players().AddAt(index);
                Player& player = *world.Players().GetItem(index);
                player.SetRef(ObjectRef(static_cast<std::uint16_t>(index), 3));
                player.SetCountryRef(ObjectRef(country, 18));
                player.SetFirstNameId(1);
                player.SetSurnameId(2);
            }
        }
        world.Names().Build();
    }
    GameWorld& World() { return world_.World(); }
    // Agents per country index.
    std::map<std::uint16_t, std::int32_t> ByCountry() {
        std::map<std::uint16_t, std::int32_t> out;
        AgentTable& agents = World().Agents();
        for (std::int32_t i = 1; i < agents.SlotCount(); ++i) {
            if (const Agent* agent = agents.GetItem(i)) ++out[agent->GetCountryRef().index];
        }
        return out;
    }

private:
    test::PeopleWorld world_;
};

std::uint32_t Steps(std::uint32_t state, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) state = MinStdStep(state);
    return state;
}

std::vector<std::uint8_t> Countries(std::int32_t n) {
    std::vector<std::uint8_t> out;
    for (std::int32_t i = 1; i <= n; ++i) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

TEST(AgentTable, TwentyFiveEqualCountriesGetFourAgentsEachAndNoneIsDrawn) {
    // Thirty countries: only the first 25 of the order (equal counts keep
    // the index order) share the agents.
    AgentWorld world(Countries(30), 2);
    SetGlobalRandomState(99);
    ASSERT_EQ(world.World().Agents().CreateAgents(), 0);
    EXPECT_EQ(world.World().Agents().UsedCount(), 100);
    const auto byCountry = world.ByCountry();
    EXPECT_EQ(byCountry.size(), 25u);
    for (const auto& [country, count] : byCountry) {
        EXPECT_LE(country, 25);
        EXPECT_EQ(count, 4) << country;
    }
    // Every player has an agent of his country; those of the five countries
    // without agents have some agent.
    for (std::int32_t i = 51; i <= 60; ++i) {
        EXPECT_NE(world.World().Agents().GetItem(world.World().Players().GetItem(i)->GetAgent()), nullptr)
            << i;
    }
    for (std::int32_t i = 1; i <= 50; ++i) {
        const Player& player = *world.World().Players().GetItem(i);
        const Agent* agent = world.World().Agents().GetItem(player.GetAgent());
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->GetCountryRef(), player.GetCountryRef());
        EXPECT_NE(agent->GetSurnameId(), 0);
    }
}

TEST(AgentTable, SharesBelowAHundredAreFilledByDraws) {
    // Six equal countries: 16 each, 96 in all; agents 97, 98 and 99 go to
    // countries drawn on the global generator (three draws; the players'
    // agents come from the table's own generator).
    AgentWorld world(Countries(6), 3);
    SetGlobalRandomState(5);
    ASSERT_EQ(world.World().Agents().CreateAgents(), 0);
    EXPECT_EQ(world.World().Agents().UsedCount(), 99);
    EXPECT_EQ(GlobalRandomState(), Steps(5, 3));
    std::int32_t total = 0;
    for (const auto& [country, count] : world.ByCountry()) {
        EXPECT_GE(count, 16);
        total += count;
    }
    EXPECT_EQ(total, 99);
}

TEST(AgentTable, NoPlayersSkipsTheSharesAndNoCountriesMakeNoAgents) {
    AgentWorld world(Countries(3), 0);
    SetGlobalRandomState(5);
    ASSERT_EQ(world.World().Agents().CreateAgents(), 0);
    EXPECT_EQ(world.World().Agents().UsedCount(), 99);
    EXPECT_EQ(GlobalRandomState(), Steps(5, 99));

    AgentWorld empty({}, 0);
    ASSERT_EQ(empty.World().Agents().CreateAgents(), 0);
    EXPECT_EQ(empty.World().Agents().UsedCount(), 0);
    EXPECT_TRUE(empty.World().Agents().PickAgent(ObjectRef(1, 18)).IsNull());
}

TEST(AgentTable, ACountryWithoutAgentsGetsSomeOtherAgent) {
    AgentWorld world(Countries(2), 4);
    ASSERT_EQ(world.World().Agents().CreateAgents(), 0);
    const ObjectRef agent = world.World().Agents().PickAgent(ObjectRef(77, 18));
    ASSERT_FALSE(agent.IsNull());
    EXPECT_EQ(agent.type, 9);
    EXPECT_NE(world.World().Agents().GetItem(agent.index), nullptr);
    // A clear puts the table's generator back to its first state.
    world.World().Agents().Clear();
    EXPECT_EQ(world.World().Agents().GeneratorState(), AgentTable::kInitialState);
}

}  // namespace
}  // namespace varnok
