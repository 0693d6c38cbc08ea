#include "competitions/competition_services.h"

namespace varnok {

namespace {
DefinitionServices g_definitions;
FixtureHooks g_fixtureHooks;
UserSeasonHooks g_userSeasonHooks;
}  // namespace

void SetDefinitionServices(const DefinitionServices& services) {
    g_definitions = services;
}

const DefinitionServices& Definitions() {
    return g_definitions;
}

void SetUserSeasonHooks(const UserSeasonHooks& hooks) {
    g_userSeasonHooks = hooks;
}

const UserSeasonHooks& GetUserSeasonHooks() {
    return g_userSeasonHooks;
}

void SetFixtureHooks(const FixtureHooks& hooks) {
    g_fixtureHooks = hooks;
}

const FixtureHooks& GetFixtureHooks() {
    return g_fixtureHooks;
}

ObjectRef CurrentUserClub() {
    return g_fixtureHooks.currentUserClub ? g_fixtureHooks.currentUserClub() : ObjectRef();
}

}  // namespace varnok
