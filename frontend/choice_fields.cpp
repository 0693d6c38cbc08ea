#include "frontend/choice_fields.h"

#include "frontend/field_text.h"
#include "people/club.h"
#include "ui/elements/element.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// The picture page and rectangle of "no picture" (the corner of page 2).
constexpr std::int32_t kBlankPage = 2;
constexpr float kBlankLow = 0.96875f;
constexpr float kBlankHigh = 0.99609375f;

ui::cUI_SheetSource* OwnerHolder(ui::cUI_FieldRequest* request) {
    ui::cUI_SheetSource* holder = request->owner ? request->owner->GetRowSource() : nullptr;
    return holder ? holder : request->source;
}

}  // namespace

std::int32_t ChoiceField(ui::cUI_FieldRequest* request, bool countQuery, std::span<const Choice> choices,
                         std::int32_t& remembered, std::int32_t& setting) {
    const auto count = static_cast<std::int32_t>(choices.size());
    if (countQuery) {
        request->row = remembered;
        return count;
    }
    const std::int32_t index = request->row >= 0 && request->row < count ? request->row : 0;
    remembered = index;
    const Choice& choice = choices[static_cast<std::size_t>(index)];
    request->SetText(LanguageText(choice.text));
    request->value = choice.code;
    setting = choice.code;
    return 1;
}

void ListCountriesForLanguage(RefList& list) {
    const GameWorld* world = CurrentWorld();
    if (!world || !list.Allocate(world->Countries().SlotCount())) return;
    world->Countries().ListForLanguage(list, world->Language());
}

void ListActiveCountries(RefList& list) {
    const GameWorld* world = CurrentWorld();
    if (!world || !list.Allocate(world->Countries().SlotCount())) return;
    world->Countries().ListActiveCountries(list);
}

void ListActiveCountriesUserFirst(RefList& list) {
    const GameWorld* world = CurrentWorld();
    if (!world || !list.Allocate(world->Countries().SlotCount())) return;
    const Club* club = world->Users().GetCurrentClub();
    world->Countries().ListActiveUserCountryFirst(list, club ? club->m_country : ObjectRef{});
}

namespace {

// The row of the holder's rows (an empty row, then countries) that holds
// the country; 0 when none does.
std::int32_t RowOfCountry(ui::cUI_SheetSource& holder, ObjectRef country) {
    if (country.index == 0 || country.type != Country::kType) return 0;
    for (std::int32_t row = 1; row < holder.RowCount(); ++row) {
        if (holder.GetRowRef(row) == country) return row;
    }
    return 0;
}

// The holder made afresh: an empty row, then the listed countries. False
// without a holder or when no list can be made.
bool FillCountryRows(ui::cUI_SheetSource* holder, CountryLister lister) {
    if (!holder || !holder->CreateRowSource(1)) return false;
    RefList* rows = holder->GetRefRows();
    RefList countries;
    lister(countries);
    if (!rows || !rows->Allocate(countries.Count() + 1)) return false;
    rows->Add(ObjectRef{});
    for (const ObjectRef& country : countries) {
        if (!rows->Add(country)) break;
    }
    return true;
}

// The count query of a country box: the rows made afresh, opened on the row
// that holds `wanted` wherever they now put it (a row of rows made before,
// in a game since left or for another user's country first, may hold
// another country or none; a country they do not offer is no choice, and
// the box opens on "any"). `row` and m_row become that row and the setting
// its country, so that a list asked before the box is shown already passes
// what it will show. The row count; 0 without a holder or a list.
std::int32_t OpenOnCountry(ui::cUI_FieldRequest* request, CountryLister lister, ObjectRef wanted,
                           std::int32_t& row, ObjectRef& setting) {
    ui::cUI_SheetSource* holder = OwnerHolder(request);
    if (!FillCountryRows(holder, lister)) return 0;
    row = RowOfCountry(*holder, wanted);
    setting = row == 0 ? ObjectRef{} : holder->GetRowRef(row);
    request->row = row;
    return holder->RowCount();
}

}  // namespace

std::int32_t ShowCountryRow(ui::cUI_FieldRequest* request, ObjectRef row, ObjectRef& setting) {
    if (request->row == 0) {
        request->SetText(LanguageText(kAnyString));
        request->resultRef = ObjectRef{};
        setting = ObjectRef{};
        request->iconPage = kBlankPage;
        request->iconUV = {kBlankLow, kBlankLow, kBlankHigh, kBlankHigh};
        return 1;
    }
    const Country* country = row.type == Country::kType ? refs::ToCountry(row) : nullptr;
    if (!country) return 0;
    request->SetText(country->GetName());
    setting = row;
    request->resultRef = row;
    const FlagTexCoords flag = GetFlagTexCoords(row.index);
    request->iconPage = flag.kind;
    request->iconUV = {flag.left, flag.top, flag.right, flag.bottom};
    return 1;
}

std::int32_t CountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister,
                                CountryChoice& remembered, ObjectRef& setting) {
    if (!request->source) {
        const std::int32_t count =
            OpenOnCountry(request, lister, remembered.country, remembered.row, setting);
        if (count > 0) remembered.country = setting;
        return count;
    }
    remembered.row = request->row;
    ui::cUI_SheetSource* holder = OwnerHolder(request);
    if (!holder) return 0;
    const std::int32_t shown = ShowCountryRow(request, holder->GetRowRef(request->row), setting);
    if (shown) remembered.country = setting;
    return shown;
}

std::int32_t OwnCountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister,
                                   std::int32_t& remembered, ObjectRef& setting) {
    if (!request->source) return OpenOnCountry(request, lister, setting, remembered, setting);
    remembered = request->row;
    ui::cUI_SheetSource* holder = OwnerHolder(request);
    if (!holder) return 0;
    return ShowCountryRow(request, holder->GetRowRef(request->row), setting);
}

}  // namespace varnok::frontend
