#pragma once
// The data-field registrars: one function per context registers that
// context's callbacks under their field indices. The data registry runs them
// all once when the UI system starts (RegisterDataFields is its registrar).

#include <cstdint>
#include <span>

namespace varnok::ui {
class cUI_DataRegistry;
}

namespace varnok::frontend {

using ContextRegistrar = void (*)(ui::cUI_DataRegistry& registry);

struct ContextRegistrarEntry {
    std::int32_t context;
    ContextRegistrar registrar;
};

// The registrars of the contexts whose fields the front end has, in
// context order.
std::span<const ContextRegistrarEntry> ContextRegistrars();

// The registrars of the contexts, each in its own file.
// Player search (12) and staff search (13) settings.
void RegisterFieldsContext12(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext13(ui::cUI_DataRegistry& registry);
// The row of the scout search's country choice picked last (fields_staff.cpp).
extern std::int32_t ChosenScoutCountryRow;
// The search boxes' remembered choices back to 0, the scout search's
// country choice among them.
void ResetSearchChoices();
void RegisterFieldsContext18(ui::cUI_DataRegistry& registry);
// Context 19: the hub and option screens.
void RegisterHubFields(ui::cUI_DataRegistry& registry);
// Context 20 and field 50 of context 4: the friendly match's settings.
void RegisterFriendlyFields(ui::cUI_DataRegistry& registry);

// Transfer news and the club browser.
void RegisterFieldsContext33(ui::cUI_DataRegistry& registry);

// Runs every registrar (the registry refuses what it cannot store).
void RegisterDataFields(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
