/*
 * Writes and reads back two chunks of a save: a 16-byte record of global values and a row of
 * twelve sums over the world's records. Each chunk function needs a current world and passes its
 * data through a fixed-layout record, written and read as little pieces of 32 bits in the same
 * order. One table of checksum owners drives computing, comparing and naming the sums, so a save
 * and a load treat each group alike. The checksum load must run after the loaders that rebuild the
 * summed records, since it sums the live world.
 */
#include "world/save_globals.h"

#include "base/byte_io.h"
#include "base/output_hooks.h"
#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "economy/contract_list.h"
#include "economy/offer_list.h"
#include "economy/tv_contract.h"
#include "people/player_database.h"
#include "people/stats_key_library.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

WorldSeedSetter WorldSeedRestoreHook = nullptr;

namespace {

// The GLOBALS values whose subsystems do not keep them yet.
struct HeldGlobals {
    std::uint32_t quickSimEvents = 0;
};
// Lives outside GameWorld, so replacing or resetting a world does not clear it: without
// ResetHeldGlobals the count would carry over into the next game.
HeldGlobals g_held;

// One group of the CHECKSUM record: its owner's sum and the line a load logs
// when the stored sum differs.
struct ChecksumOwner {
    // Index into WorldChecksums::sums. Because each row names its slot, the table may be ordered
    // differently from the stored record.
    ChecksumGroup group;
    const char* mismatchLine;
    // Null while the world has no such owner: it holds no records then.
    std::uint32_t (*sum)(const GameWorld& world);
};

// In the order a load compares them.
constexpr std::array<ChecksumOwner, kChecksumGroups> kChecksumOwners{{
    {kSumPlayers, "Bad Load Checksum - Players", [](const GameWorld& w) { return w.Players().Checksum(); }},
    {kSumClubs, "Bad Load Checksum - Clubs", [](const GameWorld& w) { return w.Clubs().Checksum(); }},
    {kSumUsers, "Bad Load Checksum - Users", [](const GameWorld& w) { return w.Users().SumChecksums(); }},
    {kSumContracts, "Bad Load Checksum - Contracts",
     [](const GameWorld& w) { return w.Contracts().Checksum(); }},
    {kSumFacilities, "Bad Load Checksum - Facilities",
     [](const GameWorld& w) { return w.Offers().Checksum(); }},
    {kSumCompetitionDefinitions, "Bad Load Checksum - PnP_Comp_System",
     [](const GameWorld& w) { return w.Definitions().Checksum(); }},
    {kSumCompetitionSystem, "Bad Load Checksum - Comp System",
     [](const GameWorld& w) { return w.Competitions().Checksum(); }},
    {kSumFixtureSystem, "Bad Load Checksum - Fix System",
     [](const GameWorld& w) { return w.Competitions().GetFixtureSystem()->Checksum(); }},
    {kSumStadiums, "Bad Load Checksum - Stadiums",
     [](const GameWorld& w) { return w.Stadiums().Checksum(); }},
    {kSumCoaches, "Bad Load Checksum - Coaches", [](const GameWorld& w) { return w.Coaches().Checksum(); }},
    {kSumPhysios, "Bad Load Checksum - Physios", [](const GameWorld& w) { return w.Physios().Checksum(); }},
    {kSumCommercialManagers, "Bad Load Checksum - Com Managers",
     [](const GameWorld& w) { return w.CommercialManagers().Checksum(); }},
}};

// The array's length alone does not prove coverage: a row left out is value-initialized to group
// 0, so the players would be seen twice and the check fails. A group without a row would keep the
// sum 0 on both sides, and its differences would go unnoticed.
constexpr bool EveryGroupOnce() {
    for (std::size_t g = 0; g < kChecksumGroups; ++g) {
        std::size_t seen = 0;
        for (const ChecksumOwner& owner : kChecksumOwners) seen += owner.group == g ? 1 : 0;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(EveryGroupOnce(), "every checksum group is compared exactly once");

}  // namespace

// The order of these calls is the file layout; Read must take the fields in the same order.
void GlobalsRecord::Write(ByteWriter& out) const {
    out.u32(quickSimEvents);
    out.u32(statsKeysInUse);
    out.u32(randomState);
    out.u32(worldSeed);
}

bool GlobalsRecord::Read(ByteReader& in) {
    // Checked for the whole record up front, so a short input cannot leave some fields new and
    // others old.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    quickSimEvents = in.u32();
    statsKeysInUse = in.u32();
    randomState = in.u32();
    worldSeed = in.u32();
    return true;
}

GlobalsRecord GatherGlobals(const GameWorld& world) {
    GlobalsRecord record;
    record.quickSimEvents = g_held.quickSimEvents;
    record.statsKeysInUse = static_cast<std::uint32_t>(world.StatsKeys().Count());
    record.randomState = GlobalRandomState();
    record.worldSeed = world.WorldSeed();
    return record;
}

void ApplyGlobals(GameWorld& world, const GlobalsRecord& record) {
    g_held.quickSimEvents = record.quickSimEvents;
    // A count the library cannot hold leaves the count the "PLRLIB" chunk gave.
    if (record.statsKeysInUse <= static_cast<std::uint32_t>(StatsKeyLibrary::kCapacity)) {
        // The comparison above is unsigned, so a stored 0xFFFFFFFF counts as too large instead of
        // turning into -1 here.
        world.StatsKeys().SetCount(static_cast<std::int32_t>(record.statsKeysInUse));
    }
    SetGlobalRandomState(record.randomState);
    if (WorldSeedRestoreHook) WorldSeedRestoreHook(world, record.worldSeed);
}

void ResetHeldGlobals() {
    g_held = HeldGlobals{};
}

std::uint32_t QuickSimEvents() {
    return g_held.quickSimEvents;
}

void AddQuickSimEvent() {
    ++g_held.quickSimEvents;
}

void WorldChecksums::Write(ByteWriter& out) const {
    // Goes by enum order, not comparison order: the stadiums are group 5, so their sum lies at
    // byte 20, although a load compares them ninth.
    for (std::uint32_t sum : sums) out.u32(sum);
}

bool WorldChecksums::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    for (std::uint32_t& sum : sums) sum = in.u32();
    return true;
}

void ComputeWorldChecksums(const GameWorld& world, WorldChecksums& out) {
    // Clears what a reused record held, so a group with a null sum function really reads 0.
    out.sums.fill(0);
    for (const ChecksumOwner& owner : kChecksumOwners) {
        if (owner.sum) out.sums[owner.group] = owner.sum(world);
    }
}

// Returns the group's number, not its row. If the stadiums (5) and the fixture system (8) both
// differ, the answer is 8, because that row comes first.
std::size_t FirstChecksumDifference(const WorldChecksums& stored, const WorldChecksums& computed) {
    for (const ChecksumOwner& owner : kChecksumOwners) {
        if (stored.sums[owner.group] != computed.sums[owner.group]) return owner.group;
    }
    return kChecksumGroups;
}

const char* ChecksumMismatchLine(std::size_t group) {
    for (const ChecksumOwner& owner : kChecksumOwners) {
        if (owner.group == group) return owner.mismatchLine;
    }
    // Reached for kChecksumGroups or above, so callers rule out the "all agree" answer first.
    return nullptr;
}

std::int32_t SaveGlobalsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.BeginChunk(kGlobalsChunkName, GlobalsRecord::kSize, 1, 1);
    if (result != SaveImage::kOk) return result;
    // The record is gathered in memory and written in one call, which keeps it within one block;
    // the load reads it in one piece and could not cross a block's end.
    ByteWriter out;
    GatherGlobals(*world).Write(out);
    return image.Write(out);
}

std::int32_t LoadGlobalsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.FindChunk(kGlobalsChunkName, GlobalsRecord::kSize);
    if (result != SaveImage::kOk) return result;
    // Tested before anything is applied, so a refused chunk leaves the current values alone.
    if (image.LastHeader().count != 1) return kBadLoadChecksum;
    std::array<std::uint8_t, GlobalsRecord::kSize> bytes{};
    result = image.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (result != SaveImage::kOk) return result;
    GlobalsRecord record = GatherGlobals(*world);
    ByteReader in(bytes.data(), bytes.size());
    // Cannot run short: the buffer holds exactly kSize bytes.
    record.Read(in);
    ApplyGlobals(*world, record);
    return SaveImage::kOk;
}

std::int32_t SaveChecksumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.BeginChunk(kChecksumChunkName, WorldChecksums::kSize, 1, 1);
    if (result != SaveImage::kOk) return result;
    WorldChecksums sums;
    // Summed from the records in memory, not from the bytes written, so a summed value that its
    // own chunk fails to carry over shows up as a difference on load.
    ComputeWorldChecksums(*world, sums);
    ByteWriter out;
    sums.Write(out);
    return image.Write(out);
}

std::int32_t LoadChecksumChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    // The contract chunks are read by now: the television deal is found again.
    TvContract::FindAfterLoad();
    std::int32_t result = image.FindChunk(kChecksumChunkName, WorldChecksums::kSize);
    if (result != SaveImage::kOk) return result;
    std::array<std::uint8_t, WorldChecksums::kSize> bytes{};
    result = image.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (result != SaveImage::kOk) return result;
    WorldChecksums stored;
    ByteReader in(bytes.data(), bytes.size());
    stored.Read(in);

    WorldChecksums computed;
    ComputeWorldChecksums(*world, computed);
    const std::size_t differing = FirstChecksumDifference(stored, computed);
    // Also keeps the lookup below from being asked for a group that has no line.
    if (differing == kChecksumGroups) return SaveImage::kOk;
    WriteDebugLine(ChecksumMismatchLine(differing));
    // The world has been rebuilt by now and is not rolled back here; the code only makes the load
    // report failure.
    return kBadLoadChecksum;
}

}  // namespace varnok
