// Fuzzes PLAYERS.BIN through the player database of a sample world: any
// bytes load or give a code, and the players that loaded can be summed.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/sample_world.h"
#include "people/player_database.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameWorld& world = fuzz::SampleWorld();
    PlayerDatabase& players = world.Players();
    players.DeleteAll();
    players.LoadFileImage(std::span<const std::uint8_t>(data, size));
    (void)players.Checksum();
    players.DeleteAll();
    return 0;
}
