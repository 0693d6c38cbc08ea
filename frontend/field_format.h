#pragma once
// Small pieces the formatter callbacks share: flag and
// no-picture rectangles, money and date texts, the standing score and the
// context registrars of the formatters.

#include <cstdint>

#include "base/object_ref.h"
#include "frontend/field_text.h"

namespace varnok::ui {
class cUI_DataRegistry;
struct cUI_FieldRequest;
}  // namespace varnok::ui

namespace varnok::frontend {

// The flag of a country index on the flag page (page 3).
void SetFlagPicture(ui::cUI_FieldRequest& request, std::int32_t countryIndex);
// The no-picture convention: a blank corner of page 2.
void SetNoPicture(ui::cUI_FieldRequest& request);
// Value and the amount as money with every digit.
void SetMoney(ui::cUI_FieldRequest& request, std::int32_t amount);
// Value and text "%d".
void SetNumber(ui::cUI_FieldRequest& request, std::int32_t number);
// The date of `minutes` in a date style of the game clock into the text.
void SetDate(ui::cUI_FieldRequest& request, std::int32_t style, std::uint32_t minutes);
// 100 minus the person's opinion of the manager on question n (a negative
// opinion counts as 0), truncated toward zero.
std::int32_t StandingScore(ObjectRef person, std::int32_t question);

// The formatter contexts' registrars.
void RegisterFieldsContext2(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext3(ui::cUI_DataRegistry& registry);
// Field 164 of context 4: the new manager's club.
void RegisterNewManagerClubField(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext5(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext7(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext8(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext9(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext10(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext11(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext14(ui::cUI_DataRegistry& registry);
// Field 165 (the new manager's country), registered with context 17.
void RegisterNewManagerCountryField(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext15(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext16(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext17(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext22(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext23(ui::cUI_DataRegistry& registry);
// The league-table list (5's table, registered with context 23's rows).
void RegisterLeagueTableField(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext24(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext25(ui::cUI_DataRegistry& registry);
void RegisterFieldsContext32(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
