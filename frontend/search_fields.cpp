// The player search (context 12) and staff search (context 13) screens'
// setting fields: each selection box lists its choices and stores the code
// of the one shown in the search settings; the name box stores the typed
// name.

#include <array>
#include <cstdio>

#include "frontend/choice_fields.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/person_search_filters.h"
#include "people/player_search.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"

namespace varnok::frontend {

namespace {

// Answers the field requests of the two search screens, one callback per setting. Most callbacks
// only bring together a table or country list, the box's remembered choice in g_remembered and the
// setting it fills in PlayerSearch() or StaffSearch(), and leave the work to ChoiceField or
// CountryChoiceField. The name box does its own work and has no remembered choice. The two
// registrars at the end give the callbacks to the registry under their context and field number,
// and ResetSearchChoices puts the remembered choices back to their start.
constexpr std::int32_t kPlayerContext = 12;
constexpr std::int32_t kStaffContext = 13;
constexpr std::int32_t kAnyNameString = 923;

// The player search's choices: a language string and the code of the
// search's list (people/player_search.h) it stores.
constexpr Choice kPlayerAgeBands[] = {{671, kSearchAgeAny},    {673, kSearchAge16To20},
                                      {674, kSearchAge21To25}, {675, kSearchAge26To30},
                                      {676, kSearchAge30To35}, {677, kSearchAge36AndOver}};
// Text 671 opens this table as it does the other tables of this file, each time with that table's
// own code, so the code must be taken from the row and not from the text.
constexpr Choice kSides[] = {
    {671, kSearchSideAny}, {678, kSearchCentral}, {679, kSearchRightSided}, {680, kSearchLeftSided}};
constexpr Choice kValueBands[] = {{671, kSearchValueAny},       {681, kSearchValueUpTo500k},
                                  {682, kSearchValue500kTo1m},  {683, kSearchValue1mTo2500k},
                                  {684, kSearchValue2500kTo5m}, {685, kSearchValue5mTo10m},
                                  {686, kSearchValue10mTo20m},  {687, kSearchValueFrom20m}};
// The codes do not follow the row order: the second row, text 325, stores 61 and the third, text
// 259, stores 56. A row number can therefore not stand in for a code.
constexpr Choice kStaffKinds[] = {{671, 55}, {325, 61}, {259, 56}, {260, 59},
                                  {257, 58}, {258, 57}, {323, 60}, {322, 62}};
// Bands 1..6 read texts 151 down to 146.
constexpr Choice kStaffAbilityBands[] = {{671, 0}, {151, 1}, {150, 2}, {149, 3},
                                         {148, 4}, {147, 5}, {146, 6}};
constexpr Choice kStaffAgeBands[] = {{671, kStaffAgeAny},
                                     {690, kStaffAgeUpTo30},
                                     {691, kStaffAge31To40},
                                     {692, kStaffAge41To50},
                                     {693, kStaffAge51To65}};

// The remembered choice of each box (program-wide, 0 at start; a country
// box also remembers the country shown, "any" at start).
struct Remembered {
    // These live apart from the search settings, which hold the codes. A new selection box needs a
    // member of its own here, since two boxes sharing one would move each other's choice.
    std::int32_t ageBand = 0, positionGroup = 0, side = 0, valueBand = 0, transferStatus = 0;
    CountryChoice nationality, clubCountry;
    std::int32_t staffKind = 0, staffAbility = 0, staffAge = 0;
    CountryChoice staffCountry;
};
Remembered g_remembered;

// The choice boxes pass this as ChoiceField's second argument, except the player age band, which
// passes the request's IsCountQuery().
bool NoSource(const ui::cUI_FieldRequest* request) {
    return request->source == nullptr;
}

std::int32_t SearchFieldAgeBand(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, request->IsCountQuery(), kPlayerAgeBands, g_remembered.ageBand,
                       PlayerSearch().ageBand);
}

std::int32_t SearchFieldPositionGroup(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kPositionGroupChoices, g_remembered.positionGroup,
                       PlayerSearch().positionGroup);
}

std::int32_t SearchFieldSide(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kSides, g_remembered.side, PlayerSearch().side);
}

std::int32_t SearchFieldValueBand(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kValueBands, g_remembered.valueBand,
                       PlayerSearch().valueBand);
}

std::int32_t SearchFieldTransferStatus(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kTransferStatusChoices, g_remembered.transferStatus,
                       PlayerSearch().transferStatus);
}

// Nationality and club country take their rows from two different list functions, so a row of one
// box need not be the same country in the other. Each keeps its own CountryChoice for that reason.
std::int32_t SearchFieldNationality(ui::cUI_FieldRequest* request) {
    return CountryChoiceField(request, ListCountriesForLanguage, g_remembered.nationality,
                              PlayerSearch().nationality);
}

std::int32_t SearchFieldClubCountry(ui::cUI_FieldRequest* request) {
    return CountryChoiceField(request, ListActiveCountriesUserFirst, g_remembered.clubCountry,
                              PlayerSearch().clubCountry);
}

// Writes the setting only when the request has a mode and its owner is a text element; any other
// request just shows the stored name. Text 923 stands in for an empty name and is shown only,
// never stored, so an empty setting stays the mark of no name.
std::int32_t SearchFieldName(ui::cUI_FieldRequest* request) {
    char* name = PlayerSearch().name;
    constexpr std::size_t kSize = PlayerSearchSettings::kNameSize;
    // The owner is tested before its Kind() is asked, so a request without one falls through to
    // the display below.
    if (request->mode && request->owner && request->owner->Kind() == ui::kKindText) {
        const char* typed = request->owner->GetText();
        // Clearing the box clears the setting too; without this the former name would go on
        // filtering the search.
        if (!typed || typed[0] == '\0') {
            name[0] = '\0';
            request->SetText(LanguageText(kAnyNameString));
            return 1;
        }
        // A longer text is cut to the setting's size.
        std::snprintf(name, kSize, "%s", typed);
    }
    // Shows the setting and not the typed text, so a name that was cut appears as it was stored.
    request->SetText(name[0] != '\0' ? name : LanguageText(kAnyNameString));
    return 1;
}

std::int32_t StaffFieldKind(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kStaffKinds, g_remembered.staffKind,
                       StaffSearch().staffKind);
}

std::int32_t StaffFieldAbilityBand(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kStaffAbilityBands, g_remembered.staffAbility,
                       StaffSearch().abilityBand);
}

std::int32_t StaffFieldAgeBand(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, NoSource(request), kStaffAgeBands, g_remembered.staffAge,
                       StaffSearch().ageBand);
}

std::int32_t StaffFieldCountry(ui::cUI_FieldRequest* request) {
    return CountryChoiceField(request, ListCountriesForLanguage, g_remembered.staffCountry,
                              StaffSearch().country);
}

}  // namespace

// Resets what the boxes remember, not the codes in PlayerSearch() and StaffSearch(), which are
// left as they are. The scout country row is kept outside Remembered and so needs its own line.
void ResetSearchChoices() {
    g_remembered = Remembered{};
    ChosenScoutCountryRow = 0;
}

// Fields 2 to 9 of context 12. The numbers follow neither the order of the callbacks above nor
// that of Remembered.
void RegisterFieldsContext12(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kPlayerContext, 2, SearchFieldName, 0);
    registry.RegisterField(kPlayerContext, 3, SearchFieldPositionGroup, 0);
    registry.RegisterField(kPlayerContext, 4, SearchFieldSide, 0);
    registry.RegisterField(kPlayerContext, 5, SearchFieldAgeBand, 0);
    registry.RegisterField(kPlayerContext, 6, SearchFieldNationality, 0);
    registry.RegisterField(kPlayerContext, 7, SearchFieldClubCountry, 0);
    registry.RegisterField(kPlayerContext, 8, SearchFieldValueBand, 0);
    registry.RegisterField(kPlayerContext, 9, SearchFieldTransferStatus, 0);
}

void RegisterFieldsContext13(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kStaffContext, 11, StaffFieldKind, 0);
    registry.RegisterField(kStaffContext, 12, StaffFieldAbilityBand, 0);
    registry.RegisterField(kStaffContext, 13, StaffFieldAgeBand, 0);
    registry.RegisterField(kStaffContext, 14, StaffFieldCountry, 0);
}

}  // namespace varnok::frontend
