#pragma once
// The data fields of context 4, the club: identity, squad figures, league
// standing and recent form, the clubs of its league, and the money book and
// transfer totals (club_money_fields.cpp). A club field works for a club
// and for anything that belongs to one (a person, a stadium, a facility).

#include <cstdint>

namespace varnok::ui {
class cUI_DataRegistry;
}

namespace varnok::frontend {

// The money and transfer-total fields.
void RegisterClubMoneyFields(ui::cUI_DataRegistry& registry);
// The registrar of context 4: the club fields, the money fields and the
// new manager's club field.
void RegisterFieldsContext4(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
