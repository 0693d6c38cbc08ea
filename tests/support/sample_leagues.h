#pragma once
// The sample world's clubs and players come from the data folders of its
// competition definitions. A test that wants all of them chooses the six
// countries with leagues, as a new game does (the game's list of chosen
// countries has room for 20, fewer than the sample world has), and starts
// the definitions as a new game does.

#include <cstdint>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "competitions/competition_definition_table.h"
#include "world/country.h"
#include "world/game_world.h"

namespace varnok::test {

// The main countries chosen, then the definitions' start: 0 or its error code.
inline std::int32_t LoadSampleLeagues(GameWorld& world) {
    for (std::uint16_t index : kMainCountries) {
        if (Country* country = world.Countries().GetItem(index)) country->flags |= Country::kFlagActive;
    }
    return world.Definitions().Init(world.Archive());
}

// The game paths of the folders the clubs and players come from: each
// definition's data folder, then the world folder.
inline std::vector<std::string> SampleLeagueFolders(const GameWorld& world) {
    std::vector<std::string> folders;
    const StringTable* strings = world.GetWorldStrings();
    const CompetitionDefinitionTable& table = world.Definitions();
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        const CompetitionDefinition* d = table.GetItem(i);
        const char* folder = d && strings ? strings->GetString(d->DataDirectoryId()) : nullptr;
        if (folder) folders.push_back(std::string("ASSETS\\") + folder);
    }
    folders.push_back(CompetitionDefinitionTable::kWorldDirectory);
    return folders;
}

}  // namespace varnok::test
