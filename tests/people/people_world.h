#pragma once
// A world for the people tests: the world and language string tables hold
// the texts a test gives, the countries table the indices it gives, and the
// clock stands where the test puts it. The files are written into a
// temporary folder that is the base of game paths while the world lives.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "world/game_world.h"

namespace varnok {
class Club;
class Player;
}  // namespace varnok

namespace varnok::test {

class PeopleWorld {
public:
    using Texts = std::map<std::int32_t, std::string>;

    PeopleWorld(const Texts& worldTexts, const Texts& languageTexts,
                const std::vector<std::uint8_t>& countryIndices = {});
    ~PeopleWorld();
    PeopleWorld(const PeopleWorld&) = delete;
    PeopleWorld& operator=(const PeopleWorld&) = delete;

    GameWorld& World() { return *world_; }
    void SetNow(std::uint32_t minutes) { world_->Clock().SetMinutes(minutes); }

private:
    TempDir dir_;
    std::string savedBase_;
    std::unique_ptr<GameWorld> world_;
};

// Adds club `index` to the world's clubs table with an empty roster, its
// team sheet and reference set and marked as set up.
Club& AddTestClub(GameWorld& world, std::uint16_t index);

// Adds player `index`, active and of full age factor, in `position`, rated by
// his potential alone. He is on no roster yet: fixtures finish his record
// before a roster sees him.
Player& AddTestPlayer(GameWorld& world, std::uint16_t index, std::uint8_t position, std::int32_t rating);

}  // namespace varnok::test
