#pragma once
// The two patterns of the selection boxes that set a search or news filter:
// a fixed table of choices, each a language text and the code it stores, and
// a list of countries headed by "any".

#include <cstdint>
#include <span>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "people/player_search.h"

namespace varnok::ui {
struct cUI_FieldRequest;
}  // namespace varnok::ui

namespace varnok::frontend {

struct Choice {
    std::int32_t text;
    std::int32_t code;
};

// The language text of "any" (choice 0 of every box).
inline constexpr std::int32_t kAnyString = 671;

// The position-group and transfer-status boxes of the player search and the
// transfer news: each a language string and the code of the player search's
// list (people/player_search.h) it stores.
inline constexpr Choice kPositionGroupChoices[] = {{kAnyString, kSearchPositionAny},
                                                   {158, kSearchGoalkeepers},
                                                   {159, kSearchDefenders},
                                                   {160, kSearchMidfielders},
                                                   {161, kSearchAttackers}};
inline constexpr Choice kTransferStatusChoices[] = {
    {kAnyString, kSearchStatusAny}, {337, kSearchContractEnding}, {334, kSearchFreeAgent},
    {689, kSearchLoanListed},       {333, kSearchStatusNone},     {688, kSearchTransferListed},
    {339, kSearchUnsettled}};

// A fixed-table box. A count query (`countQuery`, which the caller decides)
// sets m_row to the remembered index and answers the number of choices.
// Otherwise m_row becomes the remembered index and its choice is shown and
// stored in `setting`; an index outside the table counts as choice 0. 1.
std::int32_t ChoiceField(ui::cUI_FieldRequest* request, bool countQuery, std::span<const Choice> choices,
                         std::int32_t& remembered, std::int32_t& setting);

// Fills `list` with the countries a country box offers.
using CountryLister = void (*)(RefList& list);
void ListCountriesForLanguage(RefList& list);
void ListActiveCountries(RefList& list);
void ListActiveCountriesUserFirst(RefList& list);

// What a country box remembers of its own choice: the row it was last
// shown on and the country that row held (empty: "any").
struct CountryChoice {
    std::int32_t row = 0;
    ObjectRef country;
};

// A country box on the owner's row-source holder. Without m_source the
// holder is filled with an empty row and then the listed countries, and the
// box opens on the row that holds its remembered country in the rows made
// now (0, "any", when they hold none): m_row, the remembered row and the
// setting follow that row, and the answer is the row count (0 without a
// holder or when no list can be made). With m_source, row m_row becomes the
// remembered row: row 0 shows "any" with the blank picture and empties the
// setting; any other row must hold a country, shown with its flag, stored
// and remembered. 0 when the row holds none.
std::int32_t CountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister,
                                CountryChoice& remembered, ObjectRef& setting);
// The same for a box whose setting no other box writes, which is then its
// memory: without m_source, m_row (and the remembered index) is the row
// that holds the setting's country in the rows made now, 0 ("any", the
// setting then emptied) when they hold none.
std::int32_t OwnCountryChoiceField(ui::cUI_FieldRequest* request, CountryLister lister,
                                   std::int32_t& remembered, ObjectRef& setting);

// Shows a country row (0: "any") without a count query; shared by the boxes
// that keep their own rows. 0 when the row holds no country.
std::int32_t ShowCountryRow(ui::cUI_FieldRequest* request, ObjectRef row, ObjectRef& setting);

}  // namespace varnok::frontend
