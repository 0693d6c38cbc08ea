#pragma once
// The computer managers' table ("PnP Managers", 2,726 slots; slot 0 stays
// empty). A new game fills it from "ASSETS\WORLD\MANAGERS.BIN"; the save
// image keeps it as the chunk "MANAGER" of one 132-byte record per manager.
// A slot's number is the index of the manager's reference {index, 4}.

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/world_table.h"
#include "people/manager.h"

namespace varnok {

class GameClock;
class Player;
class SaveImage;
class WadArchive;

class ManagerTable : public WorldTable<Manager> {
public:
    static constexpr const char* kTableName = "PnP Managers";
    static constexpr std::int32_t kCapacity = 2726;
    static constexpr const char* kChunkName = "MANAGER";

    // Builds a manager in a free slot 1..2726: the index, or kNoIndex for any
    // other index, a taken slot or no memory.
    std::int32_t CreateAt(std::int32_t index) { return AddAt(index); }
    // Makes a computer manager of a retiring player in the first free slot:
    // names, birth date and country copied, ability, reputation and baseline
    // half the player's rating, the first tactic, active. His reference, or
    // an empty one when the table is full or not created.
    ObjectRef CreateFromPlayer(const Player& player);

    // The managers of MANAGERS.BIN read through the archive (loose files
    // only when null): creates the table and fills one manager per record
    // with a non-zero index. A record whose index is beyond the table or
    // already taken is skipped. 0; 13 when the file is missing; 4 for a file
    // shorter than its header and count say, a table that cannot be created
    // or a record the manager refuses.
    std::int32_t LoadFile(WadArchive* archive);
    // The same from the file's bytes.
    std::int32_t LoadFileImage(std::span<const std::uint8_t> file);

    // Run over every manager after a new game: a manager with a club takes
    // its team strength as his expectation and its offer as his salary.
    void KickstartManagers();
    // Run after a load: every manager whose club exists is entered in its roster.
    void RegisterManagersWithClubs();

    // The share (0..100) of the other managers of slots 1 to capacity - 2
    // whose ability is no higher than this one's; 100 when none is looked at.
    std::int32_t AbilityPercentile(const Manager& manager) const;

    // On a new day (mode 1: only once the table exists) every manager's day
    // in slot order, then on 1 July every manager's season review. 0, or 4
    // at the first manager whose day fails.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

    std::int32_t SaveChunk(SaveImage& image);
    // Finds the chunk (the image's code when it is missing), then empties
    // the table and places each record at its index: 4 for an index the
    // table cannot take (0, beyond it or repeated). A chunk of no record
    // (a world without managers) leaves the table empty.
    std::int32_t LoadChunk(SaveImage& image);
};

// 1 when the manager has no non-empty club reference of type 15.
std::int32_t HasNoClub(const Manager& manager);

// The managers' save chunk pair on the current world; 4 without a world.
std::int32_t SaveManagerChunk(SaveImage& image);
std::int32_t LoadManagerChunk(SaveImage& image);

}  // namespace varnok
