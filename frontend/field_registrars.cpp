#include "frontend/field_registrars.h"

#include "frontend/save_slots.h"
#include "ui/runtime/data_registry.h"

namespace varnok::frontend {

namespace {

// Each context's registrar joins this table, at its context's place, when
// its fields are built.
constexpr ContextRegistrarEntry kRegistrars[] = {
    {18, RegisterFieldsContext18},
    {19, RegisterHubFields},
    {20, RegisterFriendlyFields},
    {26, RegisterFieldsContext26},
};

}  // namespace

std::span<const ContextRegistrarEntry> ContextRegistrars() {
    return kRegistrars;
}

void RegisterDataFields(ui::cUI_DataRegistry& registry) {
    for (const ContextRegistrarEntry& entry : kRegistrars) entry.registrar(registry);
}

}  // namespace varnok::frontend
