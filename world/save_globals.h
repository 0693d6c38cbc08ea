#pragma once
// The world root's own chunks. "GLOBALS" holds a few process-wide values and
// the random state, so that a loaded game draws the same numbers the saved
// one would have. "CHECKSUM", registered last, holds twelve sums over the
// world's records: a load recomputes them from the world it rebuilt and
// refuses the file (18) at the first sum that differs.

#include <array>
#include <cstddef>
#include <cstdint>

namespace varnok {

class ByteReader;
class ByteWriter;
class GameWorld;
class SaveImage;

inline constexpr const char* kGlobalsChunkName = "GLOBALS";
inline constexpr const char* kChecksumChunkName = "CHECKSUM";
// A load whose sums differ, or whose GLOBALS chunk does not hold one record.
inline constexpr std::int32_t kBadLoadChecksum = 18;

// The GLOBALS record (16 bytes, one record):
//    0 u32 events counted by the quick match simulation (0 after a world reset)
//    4 u32 keys in use in the statistics key library (32 after a world reset)
//    8 u32 state of the global random generator (54321 after a world reset)
//   12 u32 the world seed
struct GlobalsRecord {
    static constexpr std::size_t kSize = 16;
    static constexpr std::uint32_t kResetStatsKeys = 32;

    std::uint32_t quickSimEvents = 0;
    std::uint32_t statsKeysInUse = kResetStatsKeys;
    std::uint32_t randomState = 0;
    std::uint32_t worldSeed = 0;

    void Write(ByteWriter& out) const;
    // Reads 16 bytes; false (nothing changed) when fewer remain.
    bool Read(ByteReader& in);
};

// Stores a loaded seed as the world's seed; the world keeps its seed to
// itself and installs this when it is constructed. While it is null a load
// leaves the world's seed as it is.
using WorldSeedSetter = void (*)(GameWorld& world, std::uint32_t seed);
extern WorldSeedSetter WorldSeedRestoreHook;

// The four values as they stand now.
GlobalsRecord GatherGlobals(const GameWorld& world);
// Stores the four values back; the random state goes through
// SetGlobalRandomState.
void ApplyGlobals(GameWorld& world, const GlobalsRecord& record);
// The quick-simulation event counter is kept here until its subsystem keeps
// it: a load stores it, the next save writes it back, and a world reset sets
// it to 0. The statistics key count is the world's library's own; a load
// sets it when it lies within 32..2000.
void ResetHeldGlobals();
// The quick simulation's discipline count: every sending-off and booking a
// quick match commits adds one (wrapping at 32 bits).
std::uint32_t QuickSimEvents();
void AddQuickSimEvent();

// The twelve sums of the CHECKSUM record (48 bytes), in stored order.
enum ChecksumGroup : std::size_t {
    kSumPlayers,
    kSumClubs,
    kSumUsers,
    kSumContracts,
    kSumFacilities,
    kSumStadiums,
    kSumCompetitionDefinitions,
    kSumCompetitionSystem,
    kSumFixtureSystem,
    kSumCoaches,
    kSumPhysios,
    kSumCommercialManagers,
    kChecksumGroups
};

struct WorldChecksums {
    static constexpr std::size_t kSize = 4 * kChecksumGroups;

    std::array<std::uint32_t, kChecksumGroups> sums{};

    void Write(ByteWriter& out) const;
    // Reads 48 bytes; false (nothing changed) when fewer remain.
    bool Read(ByteReader& in);
};

// Fills the record from the world's owners. Each sum is its owner's wrapping
// 32-bit sum over its records; a group whose owner this world does not have
// holds no records and sums to 0.
void ComputeWorldChecksums(const GameWorld& world, WorldChecksums& out);

// The first group, in the order a load compares them, whose sums differ;
// kChecksumGroups when all agree. The comparison order differs from the
// stored order: the stadiums come after the fixture system.
std::size_t FirstChecksumDifference(const WorldChecksums& stored, const WorldChecksums& computed);
// The log line naming a group whose sums differ (without a line ending).
const char* ChecksumMismatchLine(std::size_t group);

// The GLOBALS pair: 0 or an error code; LoadGlobalsChunk answers 18 (values
// unchanged) when the chunk does not hold exactly one record. Both answer
// kSaveNoWorld without a current world.
std::int32_t SaveGlobalsChunk(SaveImage& image);
std::int32_t LoadGlobalsChunk(SaveImage& image);
// The CHECKSUM pair: 0 or an error code of the image; LoadChecksumChunk
// answers 18 after writing the first differing group's line to the debug log.
std::int32_t SaveChecksumChunk(SaveImage& image);
std::int32_t LoadChecksumChunk(SaveImage& image);

}  // namespace varnok
