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
    // 2 = 16 or younger; 3 = 16-20; 4 = 21-25; 5 = 26-30; 6 = 30-35; 7 = 36
    // or older.
    std::int32_t ageCode = 0;
    // 9 goalkeeper, 10 defender, 11 midfielder, 12 attacker.
    std::int32_t positionCode = 0;
    // 14 central, 15 left, 16 right.
    std::int32_t sideCode = 0;
    std::uint16_t nationality = 0;
    // 25 up to 500,000 .. 31 from 20,000,000 (bounds inclusive).
    std::int32_t valueCode = 0;
    // 33 available, 34 transfer listed, 35 loan listed, 36 free agent, 37
    // unsettled, 38 contract running out.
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

// The age and position-group codes both player searches take: ages 2 (up to
// 16), 3 (16-20), 4 (21-25), 5 (26-30), 6 (30-35), 7 (36 and over); groups 9
// goalkeeper, 10 defender, 11 midfielder, 12 attacker; any other code passes.
bool AgeMatches(std::int32_t code, std::uint32_t age);
bool PositionMatches(std::int32_t code, std::int32_t position);

}  // namespace varnok
