/*
 * Keeps one table of context numbers and registrar functions, covering contexts 1 to 33, and
 * offers it in two ways. RegisterDataFields walks the table from top to bottom and hands the same
 * registry to every function, which then adds its own fields. ContextRegistrars exposes the same
 * entries for reading, so both views always agree.
 */
#include "frontend/field_registrars.h"

#include "frontend/club_fields.h"
#include "frontend/field_format.h"
#include "frontend/fixture_fields.h"
#include "frontend/negotiation_fields.h"
#include "frontend/player_fields.h"
#include "frontend/save_slots.h"
#include "frontend/team_tactics_fields.h"
#include "ui/runtime/data_registry.h"

namespace varnok::frontend {

namespace {

// Each context's registrar joins this table, at its context's place, when
// its fields are built.
// One entry a line, so that registrars added side by side merge cleanly.
// clang-format off
constexpr ContextRegistrarEntry kRegistrars[] = {
    {1, RegisterFieldsContext1},
    {2, RegisterFieldsContext2},
    {3, RegisterFieldsContext3},
    {4, RegisterFieldsContext4},
    {5, RegisterFieldsContext5},
    {6, RegisterFieldsContext6},
    {7, RegisterFieldsContext7},
    {8, RegisterFieldsContext8},
    {9, RegisterFieldsContext9},
    {10, RegisterFieldsContext10},
    {11, RegisterFieldsContext11},
    {12, RegisterFieldsContext12},
    {13, RegisterFieldsContext13},
    {14, RegisterFieldsContext14},
    {15, RegisterFieldsContext15},
    {16, RegisterFieldsContext16},
    {17, RegisterFieldsContext17},
    {18, RegisterFieldsContext18},
    {19, RegisterHubFields},
    {20, RegisterFriendlyFields},
    {21, RegisterFieldsContext21},
    {22, RegisterFieldsContext22},
    {23, RegisterFieldsContext23},
    {24, RegisterFieldsContext24},
    {25, RegisterFieldsContext25},
    {26, RegisterFieldsContext26},
    {27, RegisterFieldsContext27},
    {28, RegisterFieldsContext28},
    {29, RegisterFieldsContext29},
    {30, RegisterFieldsContext30},
    {31, RegisterFieldsContext31},
    {32, RegisterFieldsContext32},
    {33, RegisterFieldsContext33},
};
// clang-format on

}  // namespace

// The span points at a constant table with static storage, so callers may keep it for as long as
// the program runs.
std::span<const ContextRegistrarEntry> ContextRegistrars() {
    return kRegistrars;
}

void RegisterDataFields(ui::cUI_DataRegistry& registry) {
    // The context number is not passed on. Each registrar names its own context, so an entry's
    // number must match the one its function uses.
    for (const ContextRegistrarEntry& entry : kRegistrars) entry.registrar(registry);
}

}  // namespace varnok::frontend
