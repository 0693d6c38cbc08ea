/*
 * Tests one person at a time against the settings of the player and staff searches, answering 1 to
 * keep him in the results and 0 to drop him. The two sets of settings are globals that outside
 * code changes through PlayerSearch() and StaffSearch(), so a filter reads whatever stands there
 * at the time of the call. The tests run in sequence and the first that fails ends the call.
 * Coaches, physios and other staff share StaffSearchFilter; coaches pass a role test before it.
 */
#include "frontend/person_search_filters.h"

#include <cstdint>
#include <cstring>

#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_search.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

PlayerSearchSettings gPlayerSearch;
StaffSearchSettings gStaffSearch;

// The approaches to a person that keep him out of the staff search while
// the inbox holds one about him.
constexpr std::int32_t kApproachMessages[] = {10, 449, 437, 473, 386, 398, 467};

// An empty reference, or one of another type, means the country test is skipped.
bool IsSetCountry(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kCountry;
}

bool HasName(const char* name) {
    return name[0] != '\0' && std::strcmp(name, " ") != 0;
}

// The value is capped before the signed cast, as anything above 2,147,483,647 would come out
// negative. Without a formatter the unconverted figure is compared with the bands.
std::int64_t DisplayValue(const Player& player) {
    const std::uint32_t value = PlayerValue(player.GetRef(), ObjectRef(), false, true);
    const auto pounds = static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
    const MoneyFormatter* money = GetMoneyFormatter();
    return money ? money->ConvertCurrency(1, money->Currency(), pounds) : pounds;
}

}  // namespace

PlayerSearchSettings& PlayerSearch() {
    return gPlayerSearch;
}

StaffSearchSettings& StaffSearch() {
    return gStaffSearch;
}

void ResetSearchSettings() {
    gPlayerSearch = PlayerSearchSettings();
    gStaffSearch = StaffSearchSettings();
}

std::int32_t PlayerSearchFilter(void* /*context*/, const Player& player) {
    const PlayerSearchSettings& s = gPlayerSearch;
    // Generated players carry the flag that keeps them out of status texts
    // and searches; indices from 50,000 up are the user's youth candidates.
    if (!player.IsActive() || player.IsGenerated() || player.GetRef().index >= Player::kYouthIndexBase)
        return 0;
    // A player without a club passes the human-manager test with a null club, but fails as soon as
    // a club country is set.
    const ObjectRef clubRef = player.GetClubRef();
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (club && club->IsHumanManaged()) return 0;
    if (HasName(s.name) && !MatchesName(s.name, player)) return 0;
    if (!AgeMatches(s.ageBand, player.GetAge())) return 0;
    const std::int32_t position = player.GetPosition().Code();
    if (!PositionMatches(s.positionGroup, position)) return 0;
    if (!SideMatches(s.side, position)) return 0;
    if (IsSetCountry(s.nationality) && player.GetCountryRef() != s.nationality) return 0;
    if (IsSetCountry(s.clubCountry) && (!club || club->m_country != s.clubCountry)) return 0;
    if (s.valueBand != kSearchValueAny && !ValueMatches(s.valueBand, DisplayValue(player))) return 0;
    if (!StatusMatches(s.transferStatus, player)) return 0;
    return 1;
}

std::int32_t StaffSearchFilter(void* /*context*/, const Person& person) {
    const StaffSearchSettings& s = gStaffSearch;
    const UserTable* users = CurrentUsers();
    const ObjectRef userClub = users ? users->GetCurrentClubRef() : ObjectRef();
    const ObjectRef club = person.GetClubRef();
    // The second half compares the indices alone, so a person without a club is dropped when the
    // user has none, and also when there is no user table.
    if (club == userClub || (club.index == 0 && userClub.index == 0)) return 0;
    if (IsSetCountry(s.country) && person.GetCountryRef() != s.country) return 0;
    if (s.abilityBand != 0 && person.GetAbilityBand() != s.abilityBand) return 0;
    if (!StaffAgeMatches(s.ageBand, person.GetAge())) return 0;
    if (GameWorld* world = CurrentWorld()) {
        for (std::int32_t id : kApproachMessages) {
            if (world->Informer().FindByIdAndSubject(id, person.GetRef()) > 0) return 0;
        }
    }
    return 1;
}

std::int32_t CoachSearchFilter(void* context, const Coach& coach) {
    const std::int32_t kind = gStaffSearch.staffKind;
    // Kind 57 keeps role 1, since 57 - 56 = 1. A kind outside 56 to 59 leaves the role untested.
    if (kind >= 56 && kind <= 59 && coach.role != kind - 56) return 0;
    return StaffSearchFilter(context, coach);
}

std::int32_t PhysioSearchFilter(void* context, const Physio& physio) {
    return StaffSearchFilter(context, physio);
}

std::int32_t StaffPersonSearchFilter(void* context, const Person& person) {
    return StaffSearchFilter(context, person);
}

}  // namespace varnok::frontend
