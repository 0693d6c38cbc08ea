/*
 * Keeps one shared set of hooks, handed out by reference, so later installs show through.
 */
#include "competitions/competition_services.h"

#include "world/user_table.h"

namespace varnok {

namespace {
DefinitionServices g_definitions;
FixtureHooks g_fixtureHooks;
}  // namespace

const DefinitionServices& Definitions() {
    return g_definitions;
}

void SetFixtureHooks(const FixtureHooks& hooks) {
    // Replaces the whole set: a function left null in hooks is uninstalled.
    g_fixtureHooks = hooks;
}

const FixtureHooks& GetFixtureHooks() {
    return g_fixtureHooks;
}

ObjectRef CurrentUserClub() {
    // An installed hook's answer is returned unchecked; only the fallback is filtered to clubs.
    if (g_fixtureHooks.currentUserClub) return g_fixtureHooks.currentUserClub();
    const ObjectRef club = CurrentUserClubRef();
    return club.IsClub() ? club : ObjectRef();
}

}  // namespace varnok
