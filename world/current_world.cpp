/*
 * Each call fetches the current world or its tables again, and all but the inbox turn a missing
 * one into an empty value, so callers can use the answer unchecked.
 */
#include "world/current_world.h"

#include "base/string_table.h"
#include "world/game_world.h"

namespace varnok {

PackedDate WorldToday() {
    PackedDate today;
    if (const GameWorld* world = CurrentWorld()) today.SetFromMinutes(world->Clock().GetMinutes());
    return today;
}

MessageManager* CurrentInbox() {
    GameWorld* world = CurrentWorld();
    return world ? &world->Informer() : nullptr;
}

PackedDate WorldDay() {
    PackedDate today = WorldToday();
    today.ClearTime();
    return today;
}

namespace {

// A null table and a null text both end as the empty literal.
const char* TableText(const StringTable* strings, std::int32_t id) {
    const char* text = strings ? strings->GetString(id) : nullptr;
    return text ? text : "";
}

}  // namespace

const char* LanguageText(std::int32_t id) {
    return TableText(LanguageStrings(), id);
}

const char* WorldText(std::int32_t id) {
    return TableText(WorldStrings(), id);
}

}  // namespace varnok
