#pragma once
// A new game on the sample data set, made once per fuzzing process, for the
// targets whose loaders need a whole world. The data set is found through
// $VARNOK_SAMPLE_DATA, else the folder the build writes it to.

#include <cstdlib>
#include <string>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "platform/path.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/logged_user.h"

namespace varnok::fuzz {

inline GameWorld& SampleWorld() {
    static GameWorld* world = [] {
        Base().Start();
        const char* env = std::getenv("VARNOK_SAMPLE_DATA");
        platform::SetBaseFolder(env && *env ? std::string(env) : std::string(VARNOK_SAMPLE_DATA_DIR));
        platform::InvalidatePathCache();
        auto* made = new GameWorld();
        const PackedDate start = kNewGameStart;
        if (made->NewGame(start, 12345, nullptr, nullptr, nullptr, nullptr, 0) != 0) std::abort();
        made->KickstartCompetitions(0);
        // The human user takes club 1, so that the saved image carries a
        // user record and the user log for their loaders.
        if (!StartLoggedUserCareer(ObjectRef(1, ObjectType::kClub))) std::abort();
        return made;
    }();
    return *world;
}

}  // namespace varnok::fuzz
