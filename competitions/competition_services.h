#pragma once
// What the competition system asks of the clubs and of the fixture system.
// The club code and the fixture system connect here by installing their
// functions; until they do, a first-year club takes no entry from its
// competition and the fixture system has no fixtures to play or remove.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"

namespace varnok {

class Competition;

struct DefinitionServices {
    // A club entered the first season of the competition: the club takes its
    // league, cup, trophy or European entry from the definition.
    void (*enterFirstYearClub)(const Competition& competition, ObjectRef club) = nullptr;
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
