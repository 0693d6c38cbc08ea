#pragma once
// Looking for players: the transfer search with its criteria, lists of the
// players that pass a test, the best players of a competition by a
// statistic, the sort orders by statistic, value and rating, the name match
// of the searches, and whether a record may be reused for a new youth
// player. The walks go over the player table in slot order.

#include <cstdint>
#include <functional>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "people/search_sides.h"

namespace varnok {

class Player;
class PlayerDatabase;

// The search screen's criteria.
struct PlayerSearchCriteria {
    // Which criteria are set.
    static constexpr std::uint8_t kAge = 1u << 0;
    static constexpr std::uint8_t kPosition = 1u << 1;
    static constexpr std::uint8_t kSide = 1u << 2;
    static constexpr std::uint8_t kNationality = 1u << 3;
    static constexpr std::uint8_t kValue = 1u << 4;
    static constexpr std::uint8_t kStatus = 1u << 5;
    static constexpr std::uint8_t kName = 1u << 6;
    static constexpr std::uint8_t kJoinChance = 1u << 7;
    static constexpr std::size_t kNameSize = 256;

    std::uint8_t flags = 0;
    // The codes of the lists below (SearchAgeCode ... SearchStatusCode).
    std::int32_t ageCode = 0;
    std::int32_t positionCode = 0;
    std::int32_t sideCode = 0;
    std::uint16_t nationality = 0;
    std::int32_t valueCode = 0;
    std::int32_t statusCode = 0;
    // ')' join band 0, '(' band 1, '*' band 2; any other lists nobody.
    std::uint8_t joinChanceCode = 0;
    char name[kNameSize] = {};
};

// Whether the player passes every set criterion. Never for a player who is
// not active, a generated player, a youth candidate or a player at a club a
// human manages; the join-chance criterion needs the current user's club
// (`userClub`).
bool PlayerMatchesCriteria(const PlayerSearchCriteria& criteria, const Player& player, ObjectRef userClub);
// Appends the player to the list when he matches (a full list takes no
// more): 1 when he matched, else 0 (0 too without criteria).
std::int32_t MatchesSearch(const PlayerSearchCriteria* criteria, const Player& player, ObjectRef userClub,
                           RefList& list);
// The text (its first 255 characters) is found in his short name ("%c %s"),
// or in his club's name; both upper-cased. An empty text or a single blank
// matches nothing.
bool MatchesName(const char* text, const Player& player);

// Appends every player of the table the test passes (while the list has
// room); how many were appended.
std::int32_t ListMatchingPlayers(const PlayerDatabase& players, RefList& list,
                                 const std::function<bool(const Player&)>& test);

// The players whose club takes part in the competition and whose statistics
// average for it is above 0, best first (equal ones in table order); the
// list is emptied, then takes the first min(n, capacity) of them. Its length.
std::int32_t ListTopByStatistic(const PlayerDatabase& players, RefList& list, ObjectRef competition,
                                std::int32_t n);

// Sort orders over two references, higher first; a reference that is no
// player sorts after every player; 0 for ties. `competition` is the
// statistic's competition.
std::int32_t ComparePlayerRefsByStatistic(ObjectRef a, ObjectRef b, ObjectRef competition);
std::int32_t ComparePlayerRefsByValue(ObjectRef a, ObjectRef b);
std::int32_t ComparePlayerRefsByRating(ObjectRef a, ObjectRef b);

// Removes the first entry whose index equals the key (the type is not
// compared), moving the later ones down: true, or false when none matches.
bool RemoveRefByIndex(RefList& list, std::uint16_t key);

// The player's nationality is the country.
bool HasCountry(const Player& player, ObjectRef country);
// Whether the record may be reused for one of the user's youth candidates:
// with a rating limit other than -1 he must have no appearances and be rated
// at most the limit; a player without a club may be; one of the user's club
// or of a club in its league may not; any other may.
bool CanBeReusedForUser(const Player& player, std::int32_t ratingLimit, ObjectRef userClub);

// The codes of the player search screen's choices, one list per setting,
// which both player searches (the screens' filter and the world's list
// request) take. A code outside its list, the list's "any" among them, sets
// no condition. Band limits are inclusive at both ends, so the neighbouring
// bands share their limit (age 16 lies in two bands, a value of 500,000 too).
enum SearchAgeCode : std::int32_t {
    kSearchAgeAny = 1,
    kSearchAgeUpTo16 = 2,
    kSearchAge16To20 = 3,
    kSearchAge21To25 = 4,
    kSearchAge26To30 = 5,
    kSearchAge30To35 = 6,
    kSearchAge36AndOver = 7,
};
enum SearchPositionCode : std::int32_t {
    kSearchPositionAny = 8,
    kSearchGoalkeepers = 9,
    kSearchDefenders = 10,
    kSearchMidfielders = 11,
    kSearchAttackers = 12,
};
// The side codes (13-16) are the list of people/search_sides.h.
enum SearchValueCode : std::int32_t {
    kSearchValueAny = 24,
    kSearchValueUpTo500k = 25,
    kSearchValue500kTo1m = 26,
    kSearchValue1mTo2500k = 27,
    kSearchValue2500kTo5m = 28,
    kSearchValue5mTo10m = 29,
    kSearchValue10mTo20m = 30,
    kSearchValueFrom20m = 31,
};
enum SearchStatusCode : std::int32_t {
    kSearchStatusAny = 32,
    kSearchStatusNone = 33,
    kSearchTransferListed = 34,
    kSearchLoanListed = 35,
    kSearchFreeAgent = 36,
    kSearchUnsettled = 37,
    kSearchContractEnding = 38,
};

// The staff search's age bands, which both staff searches (the screen's
// filter and the world's list request) take.
enum StaffAgeCode : std::int32_t {
    kStaffAgeAny = 43,
    kStaffAgeUpTo30 = 44,
    kStaffAge31To40 = 45,
    kStaffAge41To50 = 46,
    kStaffAge51To65 = 47,
};

// Each setting's test as both searches apply it.
bool AgeMatches(std::int32_t code, std::uint32_t age);
bool StaffAgeMatches(std::int32_t code, std::uint32_t age);
bool PositionMatches(std::int32_t code, std::int32_t position);
bool SideMatches(std::int32_t code, std::int32_t position);
// The value in the band; the caller chooses the value (the screens show it
// in the display currency, the list request takes the plain value).
bool ValueMatches(std::int32_t code, std::int64_t value);
// Status 33 is none of the others: not listed for transfer or loan, not a
// free agent, not unsettled, no contract-ending mark. The test reads a
// transfer status word (people/transfer_status.h) and whether its holder
// counts as a free agent; a player is one too while he has no club, a
// status word alone (a transfer of the history) when it has the released bit.
bool StatusMatches(std::int32_t code, std::uint32_t status, bool freeAgent);
bool StatusMatches(std::int32_t code, std::uint32_t status);
bool StatusMatches(std::int32_t code, const Player& player);

}  // namespace varnok
