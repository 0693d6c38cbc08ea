#pragma once
// The filters of the sample screens' lists: each spinner (its field) whose
// setting a list of the same screen (its field) reads, and whether a row of
// that list passes a setting: the one stored, or the one the spinner shows
// (its drawn text read back into a setting through the box's own words).
// The filter sweep steps every spinner through its choices and reads the
// stored setting; the flow walker reads every list on view against what its
// spinners show.

#include <cctype>
#include <cstdint>
#include <span>
#include <string>

#include "base/object_ref.h"
#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "frontend/choice_fields.h"
#include "frontend/front_end_words.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/transfer_status.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend::list_filters {

// A filter's setting: the code of a choice of its box, or a country (index
// 0: any).
struct Setting {
    std::int32_t code = 0;
    ObjectRef country;
};

// Whether a row of the list passes a setting.
using PassesSetting = bool (*)(ObjectRef row, const Setting& setting);
// The setting the filter's box has stored.
using StoredSetting = Setting (*)();
// The setting a box's shown text names: false when the text is none of the
// box's choices.
using ShownSetting = bool (*)(const std::string& shown, Setting& out);

// A spinner (its field) and a list of its screen (its field) that reads the
// spinner's setting.
struct ReadFilter {
    std::int32_t context, field;
    std::int32_t listContext, listField;
    const char* what;
    PassesSetting passesSetting;
    StoredSetting stored;
    ShownSetting shown;
    // Whether a row passes the setting the box has stored.
    bool passes(ObjectRef row) const { return passesSetting(row, stored()); }
};

// Two texts the same but for the letters' case (a box may show its text in
// capitals).
inline bool SameText(const std::string& a, const char* b) {
    if (!b) return false;
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The choice whose language text a box shows.
inline bool ShownChoice(std::span<const Choice> choices, const std::string& shown, Setting& out) {
    for (const Choice& choice : choices) {
        if (!SameText(shown, LanguageText(choice.text))) continue;
        out.code = choice.code;
        return true;
    }
    return false;
}

// The country a country box shows ("any": none).
inline bool ShownCountry(const std::string& shown, Setting& out) {
    out.country = ObjectRef{};
    if (SameText(shown, LanguageText(kAnyString))) return true;
    const GameWorld* world = CurrentWorld();
    if (!world) return false;
    for (std::int32_t i = 1; i < world->Countries().SlotCount(); ++i) {
        const Country* country = world->Countries().GetItem(i);
        if (!country || !SameText(shown, country->GetName())) continue;
        out.country = country->ref;
        return true;
    }
    return false;
}

// Bands by their codes: inclusive lower and upper limits.
struct Band {
    std::int32_t code;
    std::int64_t low, high;
};

inline const Band* FindBand(std::span<const Band> bands, std::int32_t code) {
    for (const Band& band : bands)
        if (band.code == code) return &band;
    return nullptr;
}

inline bool InBand(std::span<const Band> bands, std::int32_t code, std::int64_t value) {
    const Band* band = FindBand(bands, code);
    return !band || (value >= band->low && value <= band->high);
}

inline bool SameCountryOrAny(ObjectRef setting, ObjectRef country) {
    return setting.index == 0 || country == setting;
}

// The position groups of the position codes 9..12 (8: any).
struct GroupCode {
    std::int32_t code, group;
};
inline constexpr GroupCode kGroupCodes[] = {
    {9, kGroupGoalkeeper}, {10, kGroupDefender}, {11, kGroupMidfielder}, {12, kGroupAttacker}};

inline bool GroupPasses(std::int32_t code, std::int32_t group) {
    for (const GroupCode& g : kGroupCodes)
        if (g.code == code) return g.group == group;
    return true;
}

// The transfer statuses of the codes 33..38 (32: any), on a status word
// and whether he counts as a free agent.
inline bool StatusPasses(std::int32_t code, std::uint32_t status, bool freeAgent) {
    const bool listed = (status & kStatusListedBits) != 0;
    const bool loan = (status & kStatusLoanListedBits) != 0;
    const bool unsettled = (status & kStatusUnsettledBits) != 0;
    const bool ending = (status & kStatusContractEnding) != 0;
    switch (code) {
        case kSearchStatusNone:
            return !listed && !loan && !freeAgent && !unsettled && !ending;
        case kSearchTransferListed:
            return listed;
        case kSearchLoanListed:
            return loan;
        case kSearchFreeAgent:
            return freeAgent;
        case kSearchUnsettled:
            return unsettled;
        case kSearchContractEnding:
            return ending;
        default:
            return true;
    }
}

// ---- the staff search's people ----

inline const Person* RowPerson(ObjectRef row) {
    return refs::ResolvePerson(row);
}

// The staff kinds: 56..59 a coach of role 0..3, 60 a physio, 61 a
// commercial manager, 62 a scout (55: any), as the box words them.
inline constexpr Choice kStaffKindWords[] = {{kAnyString, 55}, {325, 61}, {259, 56}, {260, 59},
                                             {257, 58},        {258, 57}, {323, 60}, {322, 62}};
// Ability bands 1..6 read texts 151 down to 146.
inline constexpr Choice kStaffAbilityWords[] = {{kAnyString, 0}, {151, 1}, {150, 2}, {149, 3},
                                                {148, 4},        {147, 5}, {146, 6}};
inline constexpr Choice kStaffAgeWords[] = {{kAnyString, kStaffAgeAny},
                                            {690, kStaffAgeUpTo30},
                                            {691, kStaffAge31To40},
                                            {692, kStaffAge41To50},
                                            {693, kStaffAge51To65}};

inline bool StaffKindPasses(ObjectRef row, const Setting& s) {
    const std::int32_t kind = s.code;
    if (kind >= 56 && kind <= 59) {
        const Coach* coach = row.type == ObjectType::kCoach ? refs::ToCoach(row) : nullptr;
        return coach && coach->role == kind - 56;
    }
    if (kind == 60) return row.type == ObjectType::kPhysio;
    if (kind == 61) return row.type == ObjectType::kCommercialManager;
    if (kind == 62) return row.type == ObjectType::kScout;
    return true;
}

inline bool StaffAbilityPasses(ObjectRef row, const Setting& s) {
    const Person* person = RowPerson(row);
    return person && (s.code == 0 || person->GetAbilityBand() == s.code);
}

inline constexpr Band kStaffAges[] = {{kStaffAgeUpTo30, 0, 30},
                                      {kStaffAge31To40, 31, 40},
                                      {kStaffAge41To50, 41, 50},
                                      {kStaffAge51To65, 51, 65}};

inline bool StaffAgePasses(ObjectRef row, const Setting& s) {
    const Person* person = RowPerson(row);
    return person && InBand(kStaffAges, s.code, person->GetAge());
}

inline bool StaffCountryPasses(ObjectRef row, const Setting& s) {
    const Person* person = RowPerson(row);
    return person && SameCountryOrAny(s.country, person->GetCountryRef());
}

// ---- the transfer news's transfers ----

inline const TransferHistoryEntry* RowTransfer(ObjectRef row) {
    const GameWorld* world = CurrentWorld();
    if (!world || row.index >= TransferList::kHistoryEntries) return nullptr;
    return &world->Transfers().HistoryEntry(row.index);
}

inline bool NewsPositionPasses(ObjectRef row, const Setting& s) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    if (!entry) return false;
    if (s.code == kSearchPositionAny) return true;
    const Player* player = refs::ToPlayer(entry->player);
    return player && GroupPasses(s.code, player->GetPosition().Group());
}

inline bool NewsStatusPasses(ObjectRef row, const Setting& s) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    return entry && StatusPasses(s.code, entry->status, (entry->status & kStatusReleased) != 0);
}

inline bool NewsCountryPasses(ObjectRef row, const Setting& s) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    if (!entry) return false;
    if (s.country.index == 0) return true;
    const Club* buyer = refs::ToClub(entry->buyer);
    const Club* seller = entry->seller.IsClub() ? refs::ToClub(entry->seller) : nullptr;
    return (buyer && buyer->m_country == s.country) || (seller && seller->m_country == s.country);
}

// ---- the club browser's competitions and clubs ----

// A club of a chosen country plays in one of that country's leagues (a
// club may play across the border).
inline bool BrowserClubPasses(ObjectRef row, const Setting& s) {
    const Club* club = row.type == ObjectType::kClub ? refs::ToClub(row) : nullptr;
    if (!club) return false;
    if (s.country.index == 0) return true;
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    return league && league->Country() == s.country;
}

inline bool BrowserCompetitionPasses(ObjectRef row, const Setting& s) {
    const CompetitionDefinition* definition = refs::ToCompetition(row);
    return definition && definition->Country() == s.country;
}

// ---- the player search's players ----

inline const Player* RowPlayer(ObjectRef row) {
    return row.type == ObjectType::kPlayer ? refs::ToPlayer(row) : nullptr;
}

inline constexpr Choice kPlayerAgeWords[] = {{kAnyString, kSearchAgeAny}, {673, kSearchAge16To20},
                                             {674, kSearchAge21To25},     {675, kSearchAge26To30},
                                             {676, kSearchAge30To35},     {677, kSearchAge36AndOver}};
inline constexpr Choice kSideWords[] = {
    {kAnyString, kSearchSideAny}, {678, kSearchCentral}, {679, kSearchRightSided}, {680, kSearchLeftSided}};
inline constexpr Choice kValueWords[] = {{kAnyString, kSearchValueAny}, {681, kSearchValueUpTo500k},
                                         {682, kSearchValue500kTo1m},   {683, kSearchValue1mTo2500k},
                                         {684, kSearchValue2500kTo5m},  {685, kSearchValue5mTo10m},
                                         {686, kSearchValue10mTo20m},   {687, kSearchValueFrom20m}};

inline constexpr Band kPlayerAges[] = {{2, 0, 16},  {3, 16, 20}, {4, 21, 25},
                                       {5, 26, 30}, {6, 30, 35}, {7, 36, 1000}};
// In the display currency.
inline constexpr Band kPlayerValues[] = {
    {25, 0, 500000},         {26, 500000, 1000000},    {27, 1000000, 2500000},   {28, 2500000, 5000000},
    {29, 5000000, 10000000}, {30, 10000000, 20000000}, {31, 20000000, INT64_MAX}};

inline bool SearchPositionPasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    return player && GroupPasses(s.code, player->GetPosition().Group());
}

inline bool SearchAgePasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    return player && InBand(kPlayerAges, s.code, player->GetAge());
}

inline bool SearchSidePasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    const SearchSide* side = SideOfSearchCode(s.code);
    return player && (!side || OnSide(*side, player->GetPosition().Code()));
}

inline bool SearchValuePasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    if (!player) return false;
    const std::uint32_t value = PlayerValue(player->GetRef(), ObjectRef(), false, true);
    const MoneyFormatter* money = GetMoneyFormatter();
    const std::int64_t shown =
        money ? money->ConvertCurrency(1, money->Currency(), static_cast<std::int32_t>(value)) : value;
    return InBand(kPlayerValues, s.code, shown);
}

inline bool SearchStatusPasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    return player && StatusPasses(s.code, player->GetTransferStatus(), player->IsFreeAgent());
}

inline bool SearchNationalityPasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    return player && SameCountryOrAny(s.country, player->GetCountryRef());
}

inline bool SearchClubCountryPasses(ObjectRef row, const Setting& s) {
    const Player* player = RowPlayer(row);
    if (!player) return false;
    if (s.country.index == 0) return true;
    const Club* club = player->GetClubRef().IsClub() ? refs::ToClub(player->GetClubRef()) : nullptr;
    return club && club->m_country == s.country;
}

// ---- the settings as stored and as shown ----

inline Setting CodeSetting(std::int32_t code) {
    return Setting{code, ObjectRef{}};
}
inline Setting CountrySetting(ObjectRef country) {
    return Setting{0, country};
}
template <const auto& kWords>
bool ShownWords(const std::string& shown, Setting& out) {
    return ShownChoice(kWords, shown, out);
}

// clang-format off
inline constexpr ReadFilter kReadFilters[] = {
    {13, 11, 14, 15, "staff kind", StaffKindPasses,
     [] { return CodeSetting(StaffSearch().staffKind); }, ShownWords<kStaffKindWords>},
    {13, 12, 14, 15, "staff ability band", StaffAbilityPasses,
     [] { return CodeSetting(StaffSearch().abilityBand); }, ShownWords<kStaffAbilityWords>},
    {13, 13, 14, 15, "staff age band", StaffAgePasses,
     [] { return CodeSetting(StaffSearch().ageBand); }, ShownWords<kStaffAgeWords>},
    {13, 14, 14, 15, "staff country", StaffCountryPasses,
     [] { return CountrySetting(StaffSearch().country); }, ShownCountry},
    {33, 593, 33, 596, "transfer news position group", NewsPositionPasses,
     [] { return CodeSetting(TransferNewsSettings.positionGroup); }, ShownWords<kPositionGroupChoices>},
    {33, 594, 33, 596, "transfer news transfer status", NewsStatusPasses,
     [] { return CodeSetting(TransferNewsSettings.transferStatus); }, ShownWords<kTransferStatusChoices>},
    {33, 595, 33, 596, "transfer news country", NewsCountryPasses,
     [] { return CountrySetting(TransferNewsSettings.country); }, ShownCountry},
    {33, 602, 33, 603, "browser country: its competitions", BrowserCompetitionPasses,
     [] { return CountrySetting(BrowserSettings.country); }, ShownCountry},
    {33, 602, 33, 604, "browser country: its clubs", BrowserClubPasses,
     [] { return CountrySetting(BrowserSettings.country); }, ShownCountry},
    {12, 3, 1, 10, "player search position group", SearchPositionPasses,
     [] { return CodeSetting(PlayerSearch().positionGroup); }, ShownWords<kPositionGroupChoices>},
    {12, 4, 1, 10, "player search side", SearchSidePasses,
     [] { return CodeSetting(PlayerSearch().side); }, ShownWords<kSideWords>},
    {12, 5, 1, 10, "player search age band", SearchAgePasses,
     [] { return CodeSetting(PlayerSearch().ageBand); }, ShownWords<kPlayerAgeWords>},
    {12, 6, 1, 10, "player search nationality", SearchNationalityPasses,
     [] { return CountrySetting(PlayerSearch().nationality); }, ShownCountry},
    {12, 7, 1, 10, "player search club country", SearchClubCountryPasses,
     [] { return CountrySetting(PlayerSearch().clubCountry); }, ShownCountry},
    {12, 8, 1, 10, "player search value band", SearchValuePasses,
     [] { return CodeSetting(PlayerSearch().valueBand); }, ShownWords<kValueWords>},
    {12, 9, 1, 10, "player search transfer status", SearchStatusPasses,
     [] { return CodeSetting(PlayerSearch().transferStatus); }, ShownWords<kTransferStatusChoices>},
};
// clang-format on

}  // namespace varnok::frontend::list_filters
