/*
 * Tests single players against search settings, gathers those that pass into a RefList, and orders
 * or trims such lists. PlayerMatchesCriteria is the gate of the transfer search: it first drops
 * players who may not be listed whatever the settings, then runs one test for each flag bit that
 * is set, and MatchesSearch puts the survivor on the list. The tests by code work on plain ages,
 * positions, values and status words, so a caller without a Player can use them too. Nothing is
 * kept between calls.
 */
#include "people/player_search.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/base_string.h"
#include "base/base_system.h"
#include "base/char_map.h"
#include "base/stable_sort.h"
#include "economy/player_price.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_contract.h"
#include "people/player_database.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/transfer_status.h"
#include "world/object_resolve.h"
#include "world/result_list.h"

namespace varnok {

namespace {

// The band describes how a player stands to one particular club, so without a user club the
// criterion turns everybody down instead of being skipped.
bool JoinChanceMatches(std::uint8_t code, const Player& player, ObjectRef userClub) {
    if (!userClub.IsClub()) return false;
    const std::int32_t band = JoinChanceBand(player, userClub);
    switch (code) {
        case ')':
            return band == 0;
        case '(':
            return band == 1;
        case '*':
            return band == 2;
        default:
            return false;
    }
}

// Upper-cased through the character map when one is loaded, and by the
// ASCII rules in any case.
void Upper(char* text) {
    UpperCaseText(text, 1);
    UpperCaseText(text, 0);
}

// Names are compared as character-map indexes, so bytes the map does not
// know all read as its unknown character. Without a loaded map every byte
// would read as that one character and every name would hold every text of
// its length, so the bytes are then compared as they stand.
void Normalise(char* text) {
    if (Base().Chars().IsLoaded()) ToCharMapIndices(text);
}

// The needle must already have gone through Upper and Normalise, in that order; only the haystack
// is converted here, and two texts in different forms would not meet. A null haystack counts as an
// empty text.
bool Contains(const char* haystack, const char* needle) {
    // The conversions write in place, so they work on a copy. A longer text is cut to 255
    // characters and stays terminated.
    char upper[PlayerSearchCriteria::kNameSize];
    std::snprintf(upper, sizeof(upper), "%s", haystack ? haystack : "");
    Upper(upper);
    Normalise(upper);
    return std::strstr(upper, needle) != nullptr;
}

// The top list uses this one figure both for its entry limit and for its order, and
// ComparePlayerRefsByStatistic sorts by it too, so the three agree.
float StatisticOf(const Player& player, ObjectRef competition) {
    return player.Stats().AverageA(StatsSelector(competition, 0));
}

bool ClubTakesPartIn(const Player& player, ObjectRef competition) {
    const ObjectRef club = player.GetClubRef();
    if (club.type != ObjectType::kClub) return false;
    const Club* found = refs::ToClub(club);
    return found && found->TakesPartIn(competition);
}

// Players before references that are no players; then higher first.
template <typename Key>
std::int32_t CompareBy(ObjectRef a, ObjectRef b, Key key) {
    const Player* pa = refs::ToPlayer(a);
    const Player* pb = refs::ToPlayer(b);
    // Two references without a player tie at 0. With one player among them he comes first: -1 when
    // he is a, 1 when he is b.
    if (!pa || !pb) return pa ? -1 : pb ? 1 : 0;
    const auto ka = key(*pa);
    const auto kb = key(*pb);
    return ka > kb ? -1 : ka < kb ? 1 : 0;
}

}  // namespace

// Only 16 and 30 lie in two bands: a player of 30 passes codes 5 and 6, while 20 and 21 fall on
// different sides of a border.
bool AgeMatches(std::int32_t code, std::uint32_t age) {
    switch (code) {
        case kSearchAgeUpTo16:
            return age <= 16;
        case kSearchAge16To20:
            return age >= 16 && age <= 20;
        case kSearchAge21To25:
            return age >= 21 && age <= 25;
        case kSearchAge26To30:
            return age >= 26 && age <= 30;
        case kSearchAge30To35:
            return age >= 30 && age <= 35;
        case kSearchAge36AndOver:
            return age >= 36;
        default:
            return true;
    }
}

// These bands do not overlap and end at 65, so somebody aged 66 passes only with a code that sets
// no condition.
bool StaffAgeMatches(std::int32_t code, std::uint32_t age) {
    switch (code) {
        case kStaffAgeUpTo30:
            return age <= 30;
        case kStaffAge31To40:
            return age >= 31 && age <= 40;
        case kStaffAge41To50:
            return age >= 41 && age <= 50;
        case kStaffAge51To65:
            return age >= 51 && age <= 65;
        default:
            return true;
    }
}

bool PositionMatches(std::int32_t code, std::int32_t position) {
    switch (code) {
        case kSearchGoalkeepers:
            return PositionGroup(position) == kGroupGoalkeeper;
        case kSearchDefenders:
            return PositionGroup(position) == kGroupDefender;
        case kSearchMidfielders:
            return PositionGroup(position) == kGroupMidfielder;
        case kSearchAttackers:
            return PositionGroup(position) == kGroupAttacker;
        default:
            return true;
    }
}

// A code without a side yields a null pointer, which here means that every position passes.
bool SideMatches(std::int32_t code, std::int32_t position) {
    const SearchSide* side = SideOfSearchCode(code);
    return !side || OnSide(*side, position);
}

bool ValueMatches(std::int32_t code, std::int64_t value) {
    struct Band {
        std::int64_t low;
        std::int64_t high;
    };
    // The entries must stay in the order of the value codes, one for each code from 25 to 31,
    // because the code is turned straight into an index.
    constexpr Band kBands[] = {{0, 500000},          {500000, 1000000},   {1000000, 2500000},
                               {2500000, 5000000},   {5000000, 10000000}, {10000000, 20000000},
                               {20000000, INT64_MAX}};
    // This check also keeps the index below within the table. Code 27 gives entry 2, 1,000,000 to
    // 2,500,000; a value of exactly 1,000,000 passes under code 26 as well. A negative value is in
    // no band.
    if (code < kSearchValueUpTo500k || code > kSearchValueFrom20m) return true;
    const Band& band = kBands[code - kSearchValueUpTo500k];
    return value >= band.low && value <= band.high;
}

bool StatusMatches(std::int32_t code, std::uint32_t status, bool freeAgent) {
    const bool ending = (status & kStatusContractEnding) != 0;
    switch (code) {
        case kSearchStatusNone:
            // This is the negation of all five cases below, so a further status code needs its own
            // term here. The other cases are tested independently: a listed player whose
            // contract-ending bit is set is found under both codes.
            return !IsTransferListedStatus(status) && !IsLoanListedStatus(status) && !freeAgent &&
                   !IsUnsettledStatus(status) && !ending;
        case kSearchTransferListed:
            return IsTransferListedStatus(status);
        case kSearchLoanListed:
            return IsLoanListedStatus(status);
        case kSearchFreeAgent:
            return freeAgent;
        case kSearchUnsettled:
            return IsUnsettledStatus(status);
        case kSearchContractEnding:
            return ending;
        default:
            return true;
    }
}

bool StatusMatches(std::int32_t code, std::uint32_t status) {
    return StatusMatches(code, status, IsReleasedStatus(status));
}

bool StatusMatches(std::int32_t code, const Player& player) {
    return StatusMatches(code, player.GetTransferStatus(), player.IsFreeAgent());
}

// The needle is prepared once and then tried on the short name and, only if that fails, on the
// club name. A player without a club can match by his own name alone.
bool MatchesName(const char* text, const Player& player) {
    if (!text || text[0] == '\0' || std::strcmp(text, " ") == 0) return false;
    char needle[PlayerSearchCriteria::kNameSize];
    // 255 characters and the terminator exactly fill the buffer.
    std::snprintf(needle, sizeof(needle), "%.255s", text);
    Upper(needle);
    Normalise(needle);
    char shortName[PlayerSearchCriteria::kNameSize];
    player.GetShortName(shortName, sizeof(shortName));
    if (Contains(shortName, needle)) return true;
    const Club* club = refs::ToClub(player.GetClubRef());
    return club && Contains(club->GetName(), needle);
}

bool PlayerMatchesCriteria(const PlayerSearchCriteria& c, const Player& player, ObjectRef userClub) {
    // These exclusions come before any flag is looked at, so even criteria with no flag set do not
    // list such a player.
    if (!player.IsActive() || player.IsGenerated() || player.GetRef().index >= Player::kYouthIndexBase)
        return false;
    const Club* club = refs::ToClub(player.GetClubRef());
    // A player without a club gets past this test, which is how free agents stay searchable.
    if (club && club->IsHumanManaged()) return false;
    const std::int32_t position = player.GetPosition().Code();
    if ((c.flags & PlayerSearchCriteria::kAge) && !AgeMatches(c.ageCode, player.GetAge())) return false;
    if ((c.flags & PlayerSearchCriteria::kPosition) && !PositionMatches(c.positionCode, position))
        return false;
    if ((c.flags & PlayerSearchCriteria::kSide) && !SideMatches(c.sideCode, position)) return false;
    if ((c.flags & PlayerSearchCriteria::kNationality) && player.GetCountryRef().index != c.nationality)
        return false;
    // The value is worked out only when the criterion is set.
    if ((c.flags & PlayerSearchCriteria::kValue) &&
        !ValueMatches(c.valueCode, PlayerValue(player.GetRef(), ObjectRef(), false, true))) {
        return false;
    }
    if ((c.flags & PlayerSearchCriteria::kStatus) && !StatusMatches(c.statusCode, player)) return false;
    if ((c.flags & PlayerSearchCriteria::kName) && !MatchesName(c.name, player)) return false;
    if ((c.flags & PlayerSearchCriteria::kJoinChance) &&
        !JoinChanceMatches(c.joinChanceCode, player, userClub)) {
        return false;
    }
    return true;
}

// The result tells whether he matched, not whether he was stored: with a full list it is still 1.
// ListMatchingPlayers differs and counts only what the list took.
std::int32_t MatchesSearch(const PlayerSearchCriteria* criteria, const Player& player, ObjectRef userClub,
                           RefList& list) {
    if (!criteria || !PlayerMatchesCriteria(*criteria, player, userClub)) return 0;
    list.Add(player.GetRef());
    return 1;
}

std::int32_t ListMatchingPlayers(const PlayerDatabase& players, RefList& list,
                                 const std::function<bool(const Player&)>& test) {
    std::int32_t appended = 0;
    players.ForEachConst([&](const Player& p) {
        // The order matters: a player is added only after passing the test, and counted only if
        // the list had room.
        if (test(p) && list.Add(p.GetRef())) ++appended;
    });
    return appended;
}

std::int32_t ListTopByStatistic(const PlayerDatabase& players, RefList& list, ObjectRef competition,
                                std::int32_t n) {
    // The pointers lead into the player table and are used only within this call, while the table
    // is left alone.
    std::vector<const Player*> ranked;
    players.ForEachConst([&](const Player& p) {
        if (ClubTakesPartIn(p, competition) && StatisticOf(p, competition) > 0.0f) ranked.push_back(&p);
    });
    StableSort(ranked, [&](const Player* a, const Player* b) {
        return StatisticOf(*a, competition) > StatisticOf(*b, competition);
    });
    list.SetCount(0);
    for (const Player* p : ranked) {
        // The count is compared before each addition, so n = 3 stops after three players and an n
        // of 0 or less leaves the list empty.
        if (list.Count() >= n || !list.Add(p->GetRef())) break;
    }
    return list.Count();
}

std::int32_t ComparePlayerRefsByStatistic(ObjectRef a, ObjectRef b, ObjectRef competition) {
    return CompareBy(a, b, [&](const Player& p) { return StatisticOf(p, competition); });
}

std::int32_t ComparePlayerRefsByValue(ObjectRef a, ObjectRef b) {
    return CompareBy(a, b, [](const Player& p) { return PlayerValue(p.GetRef(), ObjectRef(), true, true); });
}

std::int32_t ComparePlayerRefsByRating(ObjectRef a, ObjectRef b) {
    return CompareBy(a, b, [](const Player& p) { return p.CurrentRating(); });
}

bool RemoveRefByIndex(RefList& list, std::uint16_t key) {
    const std::int32_t count = list.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        if (list.At(i)->index != key) continue;
        // With indexes 4, 7, 9 and key 7, the 9 moves to the second place, the third is cleared
        // and the count becomes 2. A second entry with the same key would stay.
        for (std::int32_t k = i; k + 1 < count; ++k) *list.At(k) = *list.At(k + 1);
        *list.At(count - 1) = ObjectRef();
        list.SetCount(count - 1);
        return true;
    }
    return false;
}

bool HasCountry(const Player& player, ObjectRef country) {
    return player.GetCountryRef() == country;
}

bool CanBeReusedForUser(const Player& player, std::int32_t ratingLimit, ObjectRef userClub) {
    // A limit of -1 switches off both conditions, so the number of appearances does not matter
    // then either.
    if (ratingLimit != -1 && (player.GetAppearances() != 0 || player.CurrentRating() > ratingLimit))
        return false;
    const ObjectRef club = player.StoredClubRef();
    if (!club.IsClub()) return true;
    if (userClub.IsClub() && club == userClub) return false;
    const Club* own = refs::ToClub(club);
    const Club* users = refs::ToClub(userClub);
    // Leagues are compared only when both clubs can be resolved; if either cannot, the record
    // counts as reusable.
    return !(own && users && own->m_league == users->m_league);
}

}  // namespace varnok
