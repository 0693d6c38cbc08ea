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
// the setting's country; 0 when none does, the setting then emptied.
std::int32_t SettledCountryRow(ui::cUI_SheetSource& holder, ObjectRef& setting) {
    if (setting.index != 0 && setting.type == Country::kType) {
        for (std::int32_t row = 1; row < holder.RowCount(); ++row) {
            if (holder.GetRowRef(row) == setting) return row;
        }
    }
    setting = ObjectRef{};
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

std::int32_t CountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister, std::int32_t& remembered,
                                ObjectRef& setting) {
    ui::cUI_SheetSource* holder = OwnerHolder(request);
    if (!request->source) {
        if (!FillCountryRows(holder, lister)) return 0;
        request->row = remembered;
        return holder->RowCount();
    }
    remembered = request->row;
    if (!holder) return 0;
    return ShowCountryRow(request, holder->GetRowRef(request->row), setting);
}

std::int32_t OwnCountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister,
                                   std::int32_t& remembered, ObjectRef& setting) {
    if (request->source) return CountryChoiceField(request, lister, remembered, setting);
    ui::cUI_SheetSource* holder = OwnerHolder(request);
    if (!FillCountryRows(holder, lister)) return 0;
    // The box opens on the country its setting holds, wherever the rows
    // made now put it: a remembered row of rows made before (in a game
    // since left) may hold another country. A country the rows do not
    // offer is no choice.
    remembered = SettledCountryRow(*holder, setting);
    request->row = remembered;
    return holder->RowCount();
}

}  // namespace varnok::frontend
