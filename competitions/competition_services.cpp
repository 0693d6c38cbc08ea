#include "competitions/competition_services.h"

namespace varnok {

namespace {
DefinitionServices g_definitions;
FixtureHooks g_fixtureHooks;
}  // namespace

void SetDefinitionServices(const DefinitionServices& services) {
    g_definitions = services;
}

const DefinitionServices& Definitions() {
    return g_definitions;
}

void SetFixtureHooks(const FixtureHooks& hooks) {
    g_fixtureHooks = hooks;
}

const FixtureHooks& GetFixtureHooks() {
    return g_fixtureHooks;
}

}  // namespace varnok
