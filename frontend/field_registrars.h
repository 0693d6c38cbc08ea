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

// Runs every registrar (the registry refuses what it cannot store).
void RegisterDataFields(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
