#pragma once
// What the competition system asks of the competition definitions and of the
// fixture system. The definition table and the fixture system connect here
// by installing their functions; until they do, every definition reads as
// missing (no name, not active, no season running, no flags) and the
// fixture system has no fixtures to play or remove.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"

namespace varnok {

class Competition;

// Definition references have type 21 (league-type) or 38 (cup-type) and the
// definition id as index. Every function may be null: the answer is then
// "no definition".
struct DefinitionServices {
    // The definition exists in the definition table and its active flag is set.
    bool (*isActive)(ObjectRef definition) = nullptr;
    // The definition's name in the game language; null when it does not exist.
    const char* (*name)(ObjectRef definition) = nullptr;
    // False when the definition does not exist; otherwise `running` tells
    // whether it is running a season.
    bool (*seasonRunning)(ObjectRef definition, bool& running) = nullptr;
    // The definition's priority (8 bits); false when it does not exist.
    bool (*priority)(ObjectRef definition, std::int32_t& value) = nullptr;
    // The definition exists and carries the European flag.
    bool (*isEuropean)(ObjectRef definition) = nullptr;
    // The definition exists and carries the league flag.
    bool (*isLeague)(ObjectRef definition) = nullptr;
    // A competition of the definition was built from the system file: the
    // definition's count of competitions rises by one.
    void (*countCompetition)(ObjectRef definition) = nullptr;
    // A stage competition (round types 2-4) was read from text: the
    // definition's cup-stage flag is set.
    void (*markCupStage)(ObjectRef definition) = nullptr;
    // A club entered the first season of the competition: the club takes its
    // league, cup, trophy or European entry from the definition.
    void (*enterFirstYearClub)(const Competition& competition, ObjectRef club) = nullptr;
    // The running competition of the definition with that id, or null.
    Competition* (*competitionOf)(std::int32_t definitionId) = nullptr;
};

struct FixtureServices {
    // A new fixture system for a freshly loaded competition system.
    void (*create)() = nullptr;
    // The fixture system is deleted with the competition system's contents.
    void (*destroy)() = nullptr;
    // The day's fixtures: non-zero stops the daily pass.
    std::int32_t (*dailyUpdate)(PackedDate today) = nullptr;
    // Removes every fixture of the competition (its own reference).
    void (*removeFixtures)(ObjectRef competition) = nullptr;
};

void SetDefinitionServices(const DefinitionServices& services);
const DefinitionServices& Definitions();
void SetFixtureServices(const FixtureServices& services);
const FixtureServices& Fixtures();

}  // namespace varnok
