#include "competitions/competition_services.h"

namespace varnok {

namespace {
DefinitionServices g_definitions;
FixtureServices g_fixtures;
}  // namespace

void SetDefinitionServices(const DefinitionServices& services) {
    g_definitions = services;
}

const DefinitionServices& Definitions() {
    return g_definitions;
}

void SetFixtureServices(const FixtureServices& services) {
    g_fixtures = services;
}

const FixtureServices& Fixtures() {
    return g_fixtures;
}

}  // namespace varnok
