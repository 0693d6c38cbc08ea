#pragma once
// The settings of the player and staff search screens and the two filters
// that the player and staff lists pass to the world's table walks. The
// settings are front-end globals that live for the whole run and are not
// saved with a game; the search-setting fields write them, the list fields
// and the scout assignment read them.

#include <cstdint>

#include "base/object_ref.h"
#include "people/player_search.h"

namespace varnok {
class Coach;
class Person;
class Physio;
class Player;
}  // namespace varnok

namespace varnok::frontend {

struct PlayerSearchSettings {
    static constexpr std::size_t kNameSize = 64;

    // Empty or a single blank: no name test.
    char name[kNameSize] = {};
    // 1 any; 2 up to 16; 3 16-20; 4 21-25; 5 26-30; 6 30-35; 7 36 and over.
    std::int32_t ageBand = 0;
    // 8 any; 9 goalkeepers; 10, 11, 12 position groups 1, 2, 3.
    std::int32_t positionGroup = 0;
    // 13 any; 14 central; 15 right-sided; 16 left-sided.
    std::int32_t side = 0;
    // Tested only when a non-empty country reference.
    ObjectRef nationality;
    ObjectRef clubCountry;
    // 24 any; 25 up to 500,000 .. 31 20,000,000 and over (display currency).
    std::int32_t valueBand = 0;
    // 33 none of the special states; 34 transfer listed; 35 loan listed;
    // 36 free agent; 37 unsettled; 38 marked.
    std::int32_t transferStatus = 0;
};

struct StaffSearchSettings {
    // 55 all kinds; 56-59 coaches of role 0-3; 60 physios; 61 commercial
    // managers; 62 scouts.
    std::int32_t staffKind = 55;
    // A StaffAgeCode.
    std::int32_t ageBand = kStaffAgeAny;
    ObjectRef country;
    // 0 any, else the person's ability band.
    std::int32_t abilityBand = 0;
};

// The front-end's settings (one set each for the run).
PlayerSearchSettings& PlayerSearch();
StaffSearchSettings& StaffSearch();
// Both sets back to their starting values.
void ResetSearchSettings();

// Whether the player passes every test of the player search settings: an
// active player who is neither a generated player nor one of the user's
// youth candidates, not at a club a human manages, and inside every band set.
// The context is not read.
std::int32_t PlayerSearchFilter(void* context, const Player& player);
// Whether the person passes the staff tests: not of the user's club (two
// empty clubs count as one), the country, ability and age bands, and no
// approach to him waiting in the inbox.
std::int32_t StaffSearchFilter(void* context, const Person& person);
// The staff kind applied to a coach's role (kinds 56-59 want roles 0-3),
// then StaffSearchFilter.
std::int32_t CoachSearchFilter(void* context, const Coach& coach);
std::int32_t PhysioSearchFilter(void* context, const Physio& physio);
// For scouts and commercial managers.
std::int32_t StaffPersonSearchFilter(void* context, const Person& person);

}  // namespace varnok::frontend
