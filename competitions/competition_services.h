#pragma once
// What the competitions and the fixtures ask of subsystems that plug in
// later: the club code, the human user, the scouts and the managers. Each
// connects by installing its functions; until it does, each function that
// is missing behaves as its comment below says after "without it".

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_date.h"

namespace varnok {

class Club;
class Competition;
class Fixture;

struct DefinitionServices {
    // A club entered the first season of the competition: the club takes its
    // league, cup, trophy or European entry from the definition; without it
    // the club takes no entry.
    void (*enterFirstYearClub)(const Competition& competition, ObjectRef club) = nullptr;
};

// The match kinds of an attendance estimate.
inline constexpr std::int32_t kMatchKindLeague = 0;
inline constexpr std::int32_t kMatchKindCup = 1;
inline constexpr std::int32_t kMatchKindEuropean = 3;
inline constexpr std::int32_t kMatchKindFriendly = 5;

struct AttendanceQuery {
    ObjectRef opponent;
    std::uint32_t gateCategory = 0;
    std::int32_t matchKind = kMatchKindLeague;
    float attendanceModifier = 1.0f;
    // The venue stadium's own index; 0 means the club's own stadium.
    std::int32_t stadiumIndex = 0;
    // 1: the caller does not use the answer (the estimate only books).
    std::int32_t flag = 0;
    std::int32_t userFlag = 0;
};

struct FixtureHooks {
    // The current user's club {index, 15}; without it: no user club, so no
    // fixture is the user's and no eve-of-match message is posted.
    ObjectRef (*currentUserClub)() = nullptr;
    // The first scout of the user's club sent to watch the next opponent,
    // and setting his target; without them: no match scout.
    ObjectRef (*findMatchScout)() = nullptr;
    void (*setScoutTarget)(ObjectRef scout, ObjectRef target) = nullptr;
    // A replacement of the home club's own attendance estimate, for tests
    // that need a given crowd; without it the club works it out
    // (Club::ComputeAttendance, which also books the gate money).
    std::int32_t (*estimateAttendance)(Club& home, const AttendanceQuery& query) = nullptr;
    // A replacement of the home club's fixed gate added to league matches,
    // for tests; without it the club's own figure.
    std::int32_t (*fixedGate)(const Club& home) = nullptr;
    // After a played fixture: the player's after-match update, the club's
    // (without it the club books its gate, Club::OnFixturePlayed) and the
    // manager's (type 4 or 23; without it a computer manager takes the
    // match himself, Manager::OnMatchPlayed). Without the player's nothing
    // happens to the players.
    void (*playerAfterMatch)(ObjectRef player, Fixture& fixture) = nullptr;
    void (*clubFixturePlayed)(Club& club, Fixture& fixture) = nullptr;
    void (*managerFixturePlayed)(ObjectRef manager, Fixture& fixture) = nullptr;
};

const DefinitionServices& Definitions();
void SetFixtureHooks(const FixtureHooks& hooks);
const FixtureHooks& GetFixtureHooks();
// The current user's club {index, 15} through the hooks; empty without one.
ObjectRef CurrentUserClub();

}  // namespace varnok
