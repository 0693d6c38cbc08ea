#pragma once
// The negotiation panel fields: the terms of the form a conversation's
// deferred action left in the current user's script player (a bid, a loan,
// a staff contract, the user's own contract, a player's personal terms),
// shown and stepped by selection boxes. Contexts 27 (bid), 28 (loan), 29
// (staff terms), 30 (manager terms) and 31 (personal terms).
//
// Every step is written back into the form at once, so the fields that
// only show a term show the new value in the same frame. Without a current
// user, a script player or a form of the context's shape, a field answers 0.

#include <cstdint>
#include <string>

namespace varnok::ui {
class cUI_DataRegistry;
}

namespace varnok::frontend {

void RegisterFieldsContext27(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext28(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext29(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext30(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext31(ui::cUI_DataRegistry& registry);

// What ANSWER says while a deferred action's form waits in the current
// user's script player: the offer it sends, named by its leading figure
// ("I offer a fee of 4,200,000."); empty when no form waits.
std::string PendingOfferWords();

}  // namespace varnok::frontend
