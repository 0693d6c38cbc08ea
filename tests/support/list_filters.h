#pragma once
// The filters of the sample screens' lists: each spinner (its field) whose
// stored setting a list of the same screen (its field) reads, and whether a
// row of that list passes the setting as it stands. The filter sweep steps
// every spinner through its choices; the flow walker reads every list on
// view against its screen's settings.

#include <cstdint>
#include <span>

#include "base/object_ref.h"
#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "frontend/front_end_words.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/transfer_status.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend::list_filters {

// Whether a row of the list passes the setting its spinner has stored.
using Passes = bool (*)(ObjectRef row);

// A spinner (its field) and a list of its screen (its field) that reads the
// spinner's setting.
struct ReadFilter {
    std::int32_t context, field;
    std::int32_t listContext, listField;
    const char* what;
    Passes passes;
};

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

inline bool StaffKindPasses(ObjectRef row) {
    // 56..59 a coach of role 0..3, 60 a physio, 61 a commercial manager,
    // 62 a scout (55: any).
    const std::int32_t kind = StaffSearch().staffKind;
    if (kind >= 56 && kind <= 59) {
        const Coach* coach = row.type == ObjectType::kCoach ? refs::ToCoach(row) : nullptr;
        return coach && coach->role == kind - 56;
    }
    if (kind == 60) return row.type == ObjectType::kPhysio;
    if (kind == 61) return row.type == ObjectType::kCommercialManager;
    if (kind == 62) return row.type == ObjectType::kScout;
    return true;
}

inline bool StaffAbilityPasses(ObjectRef row) {
    const Person* person = RowPerson(row);
    const std::int32_t band = StaffSearch().abilityBand;
    return person && (band == 0 || person->GetAbilityBand() == band);
}

inline constexpr Band kStaffAges[] = {{kStaffAgeUpTo30, 0, 30},
                                      {kStaffAge31To40, 31, 40},
                                      {kStaffAge41To50, 41, 50},
                                      {kStaffAge51To65, 51, 65}};

inline bool StaffAgePasses(ObjectRef row) {
    const Person* person = RowPerson(row);
    return person && InBand(kStaffAges, StaffSearch().ageBand, person->GetAge());
}

inline bool StaffCountryPasses(ObjectRef row) {
    const Person* person = RowPerson(row);
    return person && SameCountryOrAny(StaffSearch().country, person->GetCountryRef());
}

// ---- the transfer news's transfers ----

inline const TransferHistoryEntry* RowTransfer(ObjectRef row) {
    const GameWorld* world = CurrentWorld();
    if (!world || row.index >= TransferList::kHistoryEntries) return nullptr;
    return &world->Transfers().HistoryEntry(row.index);
}

inline bool NewsPositionPasses(ObjectRef row) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    if (!entry) return false;
    if (TransferNewsSettings.positionGroup == 8) return true;
    const Player* player = refs::ToPlayer(entry->player);
    return player && GroupPasses(TransferNewsSettings.positionGroup, player->GetPosition().Group());
}

inline bool NewsStatusPasses(ObjectRef row) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    return entry && StatusPasses(TransferNewsSettings.transferStatus, entry->status,
                                 (entry->status & kStatusReleased) != 0);
}

inline bool NewsCountryPasses(ObjectRef row) {
    const TransferHistoryEntry* entry = RowTransfer(row);
    if (!entry) return false;
    const ObjectRef setting = TransferNewsSettings.country;
    if (setting.index == 0) return true;
    const Club* buyer = refs::ToClub(entry->buyer);
    const Club* seller = entry->seller.IsClub() ? refs::ToClub(entry->seller) : nullptr;
    return (buyer && buyer->m_country == setting) || (seller && seller->m_country == setting);
}

// ---- the club browser's competitions and clubs ----

// A club of a chosen country plays in one of that country's leagues (a
// club may play across the border).
inline bool BrowserClubPasses(ObjectRef row) {
    const Club* club = row.type == ObjectType::kClub ? refs::ToClub(row) : nullptr;
    if (!club) return false;
    if (BrowserSettings.country.index == 0) return true;
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    return league && league->Country() == BrowserSettings.country;
}

inline bool BrowserCompetitionPasses(ObjectRef row) {
    const CompetitionDefinition* definition = refs::ToCompetition(row);
    return definition && definition->Country() == BrowserSettings.country;
}

// ---- the player search's players ----

inline const Player* RowPlayer(ObjectRef row) {
    return row.type == ObjectType::kPlayer ? refs::ToPlayer(row) : nullptr;
}

inline constexpr Band kPlayerAges[] = {{2, 0, 16},  {3, 16, 20}, {4, 21, 25},
                                       {5, 26, 30}, {6, 30, 35}, {7, 36, 1000}};
// In the display currency.
inline constexpr Band kPlayerValues[] = {
    {25, 0, 500000},         {26, 500000, 1000000},    {27, 1000000, 2500000},   {28, 2500000, 5000000},
    {29, 5000000, 10000000}, {30, 10000000, 20000000}, {31, 20000000, INT64_MAX}};

inline bool SearchPositionPasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    return player && GroupPasses(PlayerSearch().positionGroup, player->GetPosition().Group());
}

inline bool SearchAgePasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    return player && InBand(kPlayerAges, PlayerSearch().ageBand, player->GetAge());
}

inline bool SearchSidePasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    const SearchSide* side = SideOfSearchCode(PlayerSearch().side);
    return player && (!side || OnSide(*side, player->GetPosition().Code()));
}

inline bool SearchValuePasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    if (!player) return false;
    const std::uint32_t value = PlayerValue(player->GetRef(), ObjectRef(), false, true);
    const MoneyFormatter* money = GetMoneyFormatter();
    const std::int64_t shown =
        money ? money->ConvertCurrency(1, money->Currency(), static_cast<std::int32_t>(value)) : value;
    return InBand(kPlayerValues, PlayerSearch().valueBand, shown);
}

inline bool SearchStatusPasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    return player &&
           StatusPasses(PlayerSearch().transferStatus, player->GetTransferStatus(), player->IsFreeAgent());
}

inline bool SearchNationalityPasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    return player && SameCountryOrAny(PlayerSearch().nationality, player->GetCountryRef());
}

inline bool SearchClubCountryPasses(ObjectRef row) {
    const Player* player = RowPlayer(row);
    if (!player) return false;
    if (PlayerSearch().clubCountry.index == 0) return true;
    const Club* club = player->GetClubRef().IsClub() ? refs::ToClub(player->GetClubRef()) : nullptr;
    return club && club->m_country == PlayerSearch().clubCountry;
}

// clang-format off
inline constexpr ReadFilter kReadFilters[] = {
    {13, 11, 14, 15, "staff kind", StaffKindPasses},
    {13, 12, 14, 15, "staff ability band", StaffAbilityPasses},
    {13, 13, 14, 15, "staff age band", StaffAgePasses},
    {13, 14, 14, 15, "staff country", StaffCountryPasses},
    {33, 593, 33, 596, "transfer news position group", NewsPositionPasses},
    {33, 594, 33, 596, "transfer news transfer status", NewsStatusPasses},
    {33, 595, 33, 596, "transfer news country", NewsCountryPasses},
    {33, 602, 33, 603, "browser country: its competitions", BrowserCompetitionPasses},
    {33, 602, 33, 604, "browser country: its clubs", BrowserClubPasses},
    {12, 3, 1, 10, "player search position group", SearchPositionPasses},
    {12, 4, 1, 10, "player search side", SearchSidePasses},
    {12, 5, 1, 10, "player search age band", SearchAgePasses},
    {12, 6, 1, 10, "player search nationality", SearchNationalityPasses},
    {12, 7, 1, 10, "player search club country", SearchClubCountryPasses},
    {12, 8, 1, 10, "player search value band", SearchValuePasses},
    {12, 9, 1, 10, "player search transfer status", SearchStatusPasses},
};
// clang-format on

}  // namespace varnok::frontend::list_filters
