#pragma once
// The data fields of context 1, the player: identity, status, value,
// contract and price fields, attributes and season statistics, and the
// player lists and conversation choices. Each callback resolves the player
// of the request's input reference and answers 0 without one, unless its
// field says otherwise.

#include <cstdint>

namespace varnok::ui {
struct cUI_FieldRequest;
class cUI_DataRegistry;
}  // namespace varnok::ui

namespace varnok::frontend {

// The price fields' shared current price (not saved; -1 after a clear).
std::int32_t CurrentPlayerPrice();

// The list and choice fields (player_list_fields.cpp).
std::int32_t PlayerFieldSearchResults(ui::cUI_FieldRequest* request);          // 10
std::int32_t PlayerFieldClubSquad(ui::cUI_FieldRequest* request);              // 81
std::int32_t PlayerFieldShortlist(ui::cUI_FieldRequest* request);              // 536
std::int32_t PlayerFieldOfferedPlayers(ui::cUI_FieldRequest* request);         // 620
std::int32_t PlayerFieldToggleChoice(ui::cUI_FieldRequest* request);           // 621
std::int32_t PlayerFieldCommitContracts(ui::cUI_FieldRequest* request);        // 622
std::int32_t PlayerFieldYouthCandidates(ui::cUI_FieldRequest* request);        // 630
std::int32_t PlayerFieldToggleYouthCandidate(ui::cUI_FieldRequest* request);   // 632
std::int32_t PlayerFieldCommitYouthCandidates(ui::cUI_FieldRequest* request);  // 633

// The registrar of context 1.
void RegisterFieldsContext1(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
