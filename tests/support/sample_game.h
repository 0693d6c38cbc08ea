#pragma once
// A new game on the sample data for tests that draw its screens: the world,
// the countries of the sample's competitions active, their competitions
// started and the logged user's career begun at a club.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/object_types.h"
#include "base/packed_date.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"

namespace varnok::test {

// 25 June 2006, seed 8, in English or in the language `settings` give; a
// failed step is a fatal failure of the caller.
inline void StartSampleGame(std::unique_ptr<GameWorld>& world, ObjectRef club,
                            const WorldSettings* settings = nullptr) {
    world = std::make_unique<GameWorld>();
    ASSERT_EQ(world->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, settings, nullptr, 0), 0);
    for (std::uint16_t index : {29, 34, 36, 45, 76, 82}) {
        if (Country* country = world->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
    }
    world->KickstartCompetitions(0);
    ASSERT_EQ(StartLoggedUserCareer(club), 1);
}

}  // namespace varnok::test
