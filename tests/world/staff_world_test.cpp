// The staff and agent tables on the sample world: the kick-start makes them,
// the daily pass moves them, the save image keeps the staff and a load makes
// the agents anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/club_roster_staff.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "people/staff.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/save_slot.h"
#include "tests/support/temp_dir.h"
#include "tests/world/save_file_bytes.h"
#include "world/agent_table.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/daily_pass.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/save_globals.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that builds a full game world from the sample data for each test, then checks how staff
// and agents are made, saved, hired, fired and updated day by day. SetUp points the base folder at
// the sample data before MakeWorld reads it, and registers the save chunks only once a world
// exists. Tests then change world_ directly, or write it out with Save, edit bytes with
// PatchSavedFile and read it back with Load. Lookups such as refs::ToPerson take no world and so
// answer for the current one, which matters when a test makes a second world.
class StaffWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        // Paths looked up under the old base folder must not be reused, so the cache is dropped
        // each time the base changes, here and in TearDown.
        platform::InvalidatePathCache();
        world_ = MakeWorld(kSeed);
        ASSERT_NE(world_, nullptr);
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
    void TearDown() override {
        // The world is destroyed while the base folder is still the sample data; only then is the
        // old folder put back.
        world_.reset();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    // A new game on the sample world with the six main countries chosen.
    static std::unique_ptr<GameWorld> MakeWorld(std::uint32_t seed) {
        auto world = std::make_unique<GameWorld>();
        // A failed start gives a null pointer, which callers check before they use the world.
        if (world->NewGame(kStart, seed, nullptr, nullptr, nullptr, nullptr, 0) != 0) return nullptr;
        // The countries are flagged before the kick-start runs, so that it sees them as active. An
        // index without a country is skipped.
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        // 0 is the kick-start of a new game; the load test passes 1 for the one that follows a
        // load.
        world->KickstartCompetitions(0);
        return world;
    }

    std::string Slot() const { return slot_.Path(); }
    std::int32_t Save() { return slot_.Save(image_); }
    std::int32_t Load() { return slot_.Load(image_); }
    Bytes Stream() { return SaveSlot::Stream(image_); }
    // Place of the chunk's first record in the saved stream. Adding the record size gives the
    // second record, and adding a field's offset gives that field: COACH + 28 is the role of coach
    // 1.
    std::uint64_t RecordOffset(const char* chunk) const { return SaveSlot::RecordOffset(image_, chunk); }
    void PatchSavedFile(std::uint64_t offset, const Bytes& bytes) { slot_.Patch(offset, bytes); }

    static constexpr PackedDate kStart = PackedDate::Make(2006, 6, 25);
    static constexpr std::uint32_t kSeed = 777;
    std::string savedBase_;
    // Must stay declared above slot_, whose initializer takes this folder's path; members are
    // built in the order they are declared.
    TempDir dir_;
    std::unique_ptr<GameWorld> world_;
    SaveImage image_;
    SaveSlot slot_{dir_.path()};
};

TEST_F(StaffWorldTest, TheKickstartFillsTheStaffAndAgentTables) {
    GameWorld& world = *world_;
    // Slot 0 is not used, so 124 scouts fill slots 1 to 124 and slot 125 is empty. In the same way
    // the 99 coaches end at slot 99.
    EXPECT_EQ(world.Scouts().UsedCount(), 124);
    EXPECT_EQ(world.Coaches().UsedCount(), 99);
    EXPECT_EQ(world.Physios().UsedCount(), 99);
    EXPECT_EQ(world.CommercialManagers().UsedCount(), 99);
    EXPECT_EQ(world.Scouts().GetItem(125), nullptr);
    EXPECT_EQ(world.Coaches().GetItem(100), nullptr);
    const std::int32_t agents = world.Agents().UsedCount();
    EXPECT_TRUE(agents == 99 || agents == 100) << agents;
    EXPECT_EQ(world.Names().EntryCount(), 144);
    EXPECT_GT(world.Names().TotalFirstNames(), 0);

    // Every member has his own reference, is active, unemployed, of age and
    // named from the pools of his country (or the one the search found).
    auto check = [&](auto& table, std::uint8_t type) {
        // Runs over slots rather than the used count, since a table may have gaps; empty slots are
        // skipped.
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            const auto* member = table.GetItem(i);
            if (!member) continue;
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(i));
            EXPECT_EQ(member->GetRef(), ObjectRef(static_cast<std::uint16_t>(i), type));
            EXPECT_EQ(member->IsActive(), 1);
            EXPECT_TRUE(member->GetClubRef().IsNull());
            EXPECT_GE(member->GetAge(), 25u);
            EXPECT_LE(member->GetAge(), 55u);
            EXPECT_GE(member->GetAbility(), 1);
            EXPECT_LE(member->GetAbility(), 100);
            EXPECT_NE(member->GetFirstNameId(), 0);
            EXPECT_NE(member->GetSurnameId(), 0);
            // The reference must lead back to this very object, not merely to an equal one, so the
            // pointers are compared.
            EXPECT_EQ(refs::ToPerson(member->GetRef()), member);
        }
    };
    // The number is the type half of an ObjectRef: 6 is a scout, 7 a coach, 8 a physio and 26 a
    // commercial manager. The rest of the tests use the same numbers when they go through roster
    // members.
    check(world.Scouts(), 6);
    check(world.Coaches(), 7);
    check(world.Physios(), 8);
    check(world.CommercialManagers(), 26);

    // Every player has an agent, of his own country when it has any.
    std::int32_t players = 0;
    for (std::int32_t i = 1; i < world.Players().SlotCount(); ++i) {
        const Player* player = world.Players().GetItem(i);
        if (!player) continue;
        ++players;
        const Agent* agent = world.Agents().GetItem(player->GetAgent());
        // Stops the test here, because the agent is read through the pointer below.
        ASSERT_NE(agent, nullptr) << i;
        // The agent table is searched again for each player. A player whose country has no agent
        // may have one from elsewhere, so the countries are compared only when a match was
        // possible.
        bool countryHasAgents = false;
        for (std::int32_t a = 1; a < world.Agents().SlotCount(); ++a) {
            const Agent* other = world.Agents().GetItem(a);
            if (other && other->GetCountryRef() == player->GetCountryRef()) countryHasAgents = true;
        }
        if (countryHasAgents) {
            EXPECT_EQ(agent->GetCountryRef(), player->GetCountryRef()) << i;
        }
    }
    EXPECT_EQ(players, 1599);
}

// Builds a second world from the same seed and compares it with the first, then a third from the
// next seed to show that the checksums do react to the seed.
TEST_F(StaffWorldTest, TheSameSeedMakesTheSameStaff) {
    auto again = MakeWorld(kSeed);
    ASSERT_NE(again, nullptr);
    // `again` is now the current world; compare table by table.
    EXPECT_EQ(again->Coaches().Checksum(), world_->Coaches().Checksum());
    EXPECT_EQ(again->Physios().Checksum(), world_->Physios().Checksum());
    EXPECT_EQ(again->CommercialManagers().Checksum(), world_->CommercialManagers().Checksum());
    // Scouts are compared one at a time, so a failure names the slot. Slots 1 to 124 are read
    // without a null check, which relies on the kick-start having filled them all.
    for (std::int32_t i = 1; i < 125; ++i) {
        EXPECT_EQ(again->Scouts().GetItem(i)->Checksum(), world_->Scouts().GetItem(i)->Checksum()) << i;
        EXPECT_EQ(again->Scouts().GetItem(i)->GetAbility(), world_->Scouts().GetItem(i)->GetAbility()) << i;
    }
    for (std::int32_t i = 1; i < 100; ++i)
        EXPECT_EQ(again->Coaches().GetItem(i)->role, world_->Coaches().GetItem(i)->role);
    auto other = MakeWorld(kSeed + 1);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->Coaches().Checksum(), world_->Coaches().Checksum());
    // Each MakeWorld call left its own world current. world_ is made current again before the two
    // local worlds are destroyed at the end of the test.
    world_->MakeCurrent();
}

// Edits a coach and a scout, saves, damages the tables, loads, and expects the saved state back.
// The agents take another way: they are cleared and come back through the kick-start.
TEST_F(StaffWorldTest, StaffSaveAndLoadWhileAgentsAreMadeAnew) {
    GameWorld& world = *world_;
    Coach& coach = *world.Coaches().GetItem(5);
    coach.role = 2;
    coach.SetAbility(88);
    Scout& scout = *world.Scouts().GetItem(124);
    // Gives the scout a running task with a club, a start time and a found list, so that the save
    // must carry more than the fields a new scout has. Type 15 is a club.
    scout.state = Scout::kWatchClub;
    scout.club = ObjectRef(3, 15);
    scout.start = 1000;
    scout.found = {ObjectRef(4, 3)};
    // Taken after the edits above, so the sums include the changed coach.
    const std::uint32_t coaches = world.Coaches().Checksum();
    const std::uint32_t physios = world.Physios().Checksum();
    const std::uint32_t commercial = world.CommercialManagers().Checksum();
    const Bytes before = Stream();
    ASSERT_EQ(Save(), 0);

    // Change what the file holds, then load it back.
    world.Coaches().GetItem(5)->Regenerate();
    // Deleting the scout means the load has to rebuild the slot, not just overwrite a member who
    // is still there. The reference taken earlier must not be used from here on; the checks below
    // fetch him again by index.
    world.Scouts().DeleteAt(124);
    world.Agents().Clear();
    ASSERT_EQ(Load(), 0);
    // The loaded world writes what was saved; the kick-start that follows a
    // load then gives the players new agents (and draws for them).
    EXPECT_EQ(Stream(), before);
    // Must come after the stream comparison, because the new agents given to the players would
    // change what the world writes.
    world.KickstartCompetitions(1);
    EXPECT_EQ(world.Coaches().GetItem(5)->role, 2);
    EXPECT_EQ(world.Coaches().GetItem(5)->GetAbility(), 88);
    ASSERT_NE(world.Scouts().GetItem(124), nullptr);
    EXPECT_EQ(world.Scouts().GetItem(124)->club, ObjectRef(3, 15));
    EXPECT_EQ(world.Scouts().GetItem(124)->found, std::vector<ObjectRef>{ObjectRef(4, 3)});
    // Equal sums after the kick-start show that making agents anew leaves the loaded staff as they
    // were.
    EXPECT_EQ(world.Coaches().Checksum(), coaches);
    EXPECT_EQ(world.Physios().Checksum(), physios);
    EXPECT_EQ(world.CommercialManagers().Checksum(), commercial);
    const std::int32_t agents = world.Agents().UsedCount();
    EXPECT_TRUE(agents == 99 || agents == 100) << agents;
    EXPECT_EQ(world.Coaches().Checksum(), coaches);
}

// Writes a bad index into a saved staff record and expects the load to fail. The three faults are
// index 0, an index past the end of the table, and an index that an earlier record already took.
TEST_F(StaffWorldTest, StaffChunksRefuseIndicesTheyCannotPlace) {
    struct Fixture {
        const char* name;
        const char* chunk;
        // The index written into the first record, or into the second
        // record when `second`.
        std::uint16_t value;
        bool second;
        // Bytes per record in the chunk, used to step from the first record to the second.
        std::size_t recordSize;
    };
    const Fixture fixtures[] = {
        {"coach_index_zero", "COACH", 0, false, 32},
        {"coach_beyond_table", "COACH", 101, false, 32},
        {"coach_repeated_index", "COACH", 1, true, 32},
        {"scout_beyond_table", "SCOUT", 126, false, 360},
        {"physio_index_zero", "PHYSIO", 0, false, 28},
        {"commercial_manager_repeated", "COM_MAN", 1, true, 28},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(Save(), 0);
        // For coach_repeated_index this is the chunk's first record plus 32. Writing 1 there gives
        // the second record the index that the first one holds.
        const std::uint64_t at = RecordOffset(f.chunk) + (f.second ? f.recordSize : 0);
        // The index is stored low byte first: 101 becomes 0x65, 0x00.
        PatchSavedFile(
            at, Bytes({static_cast<std::uint8_t>(f.value & 0xFF), static_cast<std::uint8_t>(f.value >> 8)}));
        // The table itself refuses the record, so the result is the table error and not the
        // checksum error that a changed but well-placed record gives.
        EXPECT_EQ(Load(), kTableFailed);
        // A failed load may leave the world half filled, so each fixture starts from a new one.
        // The image is reset and its chunks registered again in the same order as in SetUp: world
        // first, then chunks.
        world_ = MakeWorld(kSeed);
        image_.Reset();
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
}

TEST_F(StaffWorldTest, ATamperedCoachIsCaughtByTheChecksum) {
    ASSERT_EQ(Save(), 0);
    // The role of coach 1 (offset 28 of his record) changed in the file.
    const std::uint64_t at = RecordOffset("COACH") + 28;
    const Bytes stream = ReadSaveFile(Slot()).Stream();
    // Adding 1 and keeping the low two bits gives a different role that is still within 0 to 3: 1
    // becomes 2, and 3 becomes 0. The record therefore stays well formed and only the checksum can
    // tell. The role takes four bytes, low byte first.
    PatchSavedFile(at, Bytes({static_cast<std::uint8_t>((stream[at] + 1) & 3), 0, 0, 0}));
    EXPECT_EQ(Load(), kBadLoadChecksum);
}

TEST_F(StaffWorldTest, UnemployedStaffDrawEveryDayAndTheTablesRunInThePass) {
    GameWorld& world = *world_;
    // Collects the slots of the daily pass, so the loop below can show that all four staff tables
    // are registered in it.
    std::vector<DailySlot> slots;
    for (std::size_t i = 0; i < world.DailyUpdates().Count(); ++i)
        slots.push_back(world.DailyUpdates().At(i).slot);
    for (DailySlot slot :
         {DailySlot::kScouts, DailySlot::kCoaches, DailySlot::kPhysios, DailySlot::kCommercialManagers}) {
        EXPECT_NE(std::find(slots.begin(), slots.end(), slot), slots.end()) << static_cast<int>(slot);
    }
    // Without a new day nothing moves; with one, every unemployed coach draws once.
    world.Clock().ClearFlags(GameClock::kNewDay);
    // A known start state makes each draw countable: the state afterwards tells how many steps
    // were taken.
    SetGlobalRandomState(1);
    EXPECT_EQ(world.Coaches().DailyUpdate(world.Clock(), 0), 0);
    EXPECT_EQ(GlobalRandomState(), 1u);
    // The clock counts minutes, so 1440 is one day.
    world.Clock().Advance(1440);
    ASSERT_TRUE(world.Clock().IsNewDay());
    EXPECT_EQ(world.Coaches().DailyUpdate(world.Clock(), 0), 0);
    std::uint32_t expected = 1;
    // One step for each of the 99 coaches, none of whom has a club yet. A coach left out, or one
    // who drew twice, would end in another state.
    for (int draw = 0; draw < 99; ++draw) expected = MinStdStep(expected);
    EXPECT_EQ(GlobalRandomState(), expected);
}

// What the staff contract factory was asked for.
struct AskedContract {
    ObjectRef club, holder;
    std::int32_t salary, years;
};
// Filled by RecordingFactory in the order of the requests. It is shared by the whole file, so a
// test clears it before each hiring it wants to look at.
std::vector<AskedContract> g_asked;

std::unique_ptr<Contract> RecordingFactory(ObjectRef club, ObjectRef holder, std::int32_t salary,
                                           std::int32_t years) {
    // Salary and years are only recorded here; the contract returned carries just the club and the
    // holder, which is enough for firing to find it again.
    g_asked.push_back({club, holder, salary, years});
    auto contract = MakeContract(kPlayerContractKind);
    contract->club = club;
    contract->holder = holder;
    return contract;
}

// Hires and fires each kind of staff at club 1 with the recording factory in place, checking the
// roster, the request made for each contract and the number of contracts before and after.
TEST_F(StaffWorldTest, AClubHiresAndFiresItsStaff) {
    GameWorld& world = *world_;
    Club& club = *world.Clubs().GetItem(1);
    ClubRoster& roster = *club.GetRoster();
    g_asked.clear();
    // The factory is global, so the old one is kept and put back at the end; later tests rely on
    // real contracts.
    const StaffContractFactory old = SetStaffContractFactory(&RecordingFactory);

    struct Case {
        std::int32_t strength, coaches;
    };
    // One coach up to 50, three up to 70, four above.
    for (const Case& c : {Case{71, 4}, Case{70, 3}, Case{51, 3}, Case{50, 1}}) {
        // The override fixes the club's strength, so the number of coaches and the ability looked
        // for follow from the table above. 70 and 50 are the upper edges of their bands.
        club.m_strength_override = c.strength;
        EXPECT_EQ(roster.HireCoaches(), c.coaches) << c.strength;
        std::vector<std::int32_t> roles;
        for (ObjectRef member : roster.Members()) {
            if (member.type != 7) continue;
            const Coach* coach = world.Coaches().GetItem(member.index);
            roles.push_back(coach->role);
            EXPECT_EQ(coach->GetClubRef(), club.m_ref);
            // For a strength of 71 the abilities may run from 56 to 86.
            EXPECT_LE(std::abs(coach->GetAbility() - c.strength), 15);
        }
        // Roles are handed out from 0 upwards in hiring order, so three coaches must read 0, 1, 2
        // in roster order.
        std::vector<std::int32_t> expected;
        for (std::int32_t r = 0; r < c.coaches; ++r) expected.push_back(r);
        EXPECT_EQ(roles, expected) << c.strength;
        // Leaves the club without coaches, so the next strength starts from an empty staff.
        roster.FireCoaches();
        EXPECT_EQ(roster.CountMembers(7), 0);
    }

    // Club 1's generator (state 11) gives 4 scouts: its second step is 1 modulo 3.
    club.m_strength_override = 60;
    // Counted after the coaches have gone, so the later sums show the scouts' contracts alone.
    const std::int32_t contractsBefore = world.Contracts().Count();
    // Drops the coaches' requests, so that exactly the scouts' four remain to be counted.
    g_asked.clear();
    EXPECT_EQ(roster.HireScouts(), 4);
    EXPECT_EQ(roster.CountMembers(6), 4);
    ASSERT_EQ(g_asked.size(), 4u);
    for (const AskedContract& asked : g_asked) {
        const Scout* scout = world.Scouts().GetItem(asked.holder.index);
        EXPECT_EQ(asked.club, club.m_ref);
        // The club pays the scout's base wage here, not the asking wage that depends on the club's
        // strength.
        EXPECT_EQ(asked.salary, scout->GetBaseWage());
        EXPECT_GE(asked.years, 1);
        EXPECT_LE(asked.years, 5);
    }
    EXPECT_EQ(world.Contracts().Count(), contractsBefore + 4);
    roster.FireScouts();
    EXPECT_EQ(roster.CountMembers(6), 0);
    EXPECT_EQ(world.Contracts().Count(), contractsBefore);

    // The physio takes the club's country, a one-year contract, and leaves with it.
    g_asked.clear();
    EXPECT_EQ(roster.HirePhysio(), 1);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].years, 1);
    const Physio* physio = world.Physios().GetItem(g_asked[0].holder.index);
    EXPECT_EQ(physio->GetCountryRef(), club.m_country);
    // Closer than for coaches: with strength 60 the ability must be between 55 and 65.
    EXPECT_LE(std::abs(physio->GetAbility() - 60), 5);
    EXPECT_EQ(physio->GetClubRef(), club.m_ref);
    roster.FirePhysios();
    EXPECT_EQ(roster.CountMembers(8), 0);
    EXPECT_EQ(world.Contracts().Count(), contractsBefore);
    EXPECT_EQ(roster.HireCommercialManager(), 1);
    EXPECT_EQ(roster.CountMembers(26), 1);
    roster.FireCommercialManager();
    EXPECT_EQ(roster.CountMembers(26), 0);
    SetStaffContractFactory(old);
}

// Without a test factory the roster's hiring signs real staff contracts
// (kind 6) between each new member and the club, which the firing ends.
TEST_F(StaffWorldTest, HiringSignsStaffContractsThatFiringRemoves) {
    GameWorld& world = *world_;
    Club& club = *world.Clubs().GetItem(1);
    ClubRoster& roster = *club.GetRoster();
    club.m_strength_override = 60;
    const std::int32_t before = world.Contracts().Count();
    const std::int32_t scouts = roster.HireScouts();
    // Without at least one scout the loop below would check nothing and still pass.
    ASSERT_GT(scouts, 0);
    EXPECT_EQ(world.Contracts().Count(), before + scouts);
    for (ObjectRef member : roster.Members()) {
        if (member.type != 6) continue;
        // Looks the contract up by both sides, so it must name this club and this scout as well as
        // raise the count.
        const Contract* contract = world.Contracts().FindActiveByClubAndHolder(club.m_ref, member);
        ASSERT_NE(contract, nullptr);
        EXPECT_EQ(contract->GetKind(), kStaffContractKind);
        // One to five years from now.
        const std::uint32_t years = (contract->end - contract->start) / kMinutesPerYear;
        // The division drops part years, so a term of five years and some days would still read as
        // 5.
        EXPECT_GE(years, 1u);
        EXPECT_LE(years, 5u);
    }
    roster.FireScouts();
    EXPECT_EQ(world.Contracts().Count(), before);
}

// The roster finds its staff by kind and role; the best coach is the
// first of the highest ability.
TEST_F(StaffWorldTest, TheRosterFindsItsCoachesPhysioAndCommercialManager) {
    GameWorld& world = *world_;
    Club& club = *world.Clubs().GetItem(1);
    ClubRoster& roster = *club.GetRoster();
    // A club that has hired nobody answers null for each post.
    EXPECT_EQ(roster.GetFirstTeamCoach(), nullptr);
    EXPECT_EQ(roster.GetBestCoach(), nullptr);
    EXPECT_EQ(roster.GetPhysio(), nullptr);
    EXPECT_EQ(roster.GetCommercialManager(), nullptr);

    club.m_strength_override = 71;
    ASSERT_EQ(roster.HireCoaches(), 4);
    // The index is the role. Roles 1 and 2 tie at 75, so the best coach must be the one of role 1,
    // the youth coach, who comes first.
    const std::int32_t abilities[4] = {60, 75, 75, 40};
    for (std::int32_t role = 0; role < 4; ++role) {
        Coach* coach = roster.GetCoachOfRole(role);
        ASSERT_NE(coach, nullptr) << role;
        EXPECT_EQ(coach->role, role);
        coach->SetAbility(abilities[role]);
    }
    EXPECT_EQ(roster.GetFirstTeamCoach(), roster.GetCoachOfRole(0));
    EXPECT_EQ(roster.GetYouthCoach(), roster.GetCoachOfRole(1));
    EXPECT_EQ(roster.GetGoalkeepingCoach(), roster.GetCoachOfRole(2));
    EXPECT_EQ(roster.GetFitnessCoach(), roster.GetCoachOfRole(3));
    EXPECT_EQ(roster.GetBestCoach(), roster.GetYouthCoach());
    // Roles end at 3; a role nobody holds gives null.
    EXPECT_EQ(roster.GetCoachOfRole(4), nullptr);
    // The player services answer from the roster.
    EXPECT_EQ(GetPlayerServices().BestCoach(club.m_ref), roster.GetYouthCoach()->GetRef());

    ASSERT_EQ(roster.HirePhysio(), 1);
    ASSERT_EQ(roster.HireCommercialManager(), 1);
    ASSERT_NE(roster.GetPhysio(), nullptr);
    EXPECT_EQ(roster.GetPhysio()->GetClubRef(), club.m_ref);
    ASSERT_NE(roster.GetCommercialManager(), nullptr);
    EXPECT_EQ(roster.GetCommercialManager()->GetClubRef(), club.m_ref);
    roster.FireCoaches();
    roster.FirePhysios();
    roster.FireCommercialManager();
}

// A scout asks a club more the weaker it is against his ability: his wage
// x 80 / (strength - ability + 80), in whole thousands, plus a share of
// 0..25 thousand fixed by his own reference. A club far below him would make
// the divisor 0 or negative; it counts as 1.
TEST_F(StaffWorldTest, AScoutsAskingWageFollowsTheClubsStrength) {
    GameWorld& world = *world_;
    Club& club = *world.Clubs().GetItem(1);
    Scout& scout = *world.Scouts().GetItem(1);
    scout.SetAbility(60);
    const std::int32_t wage = scout.GetBaseWage();
    ASSERT_GT(wage, 0);
    club.m_strength_override = 60;  // an equal club: the wage itself
    const std::int32_t even = scout.GetAskingWage(club.m_ref);
    // Turns the hidden share into a number for the checks below. At equal strength the divisor is
    // 60 - 60 + 80 = 80, so the wage cancels out: with a wage of 12,345 and a share of 7, the
    // asking wage is 19,000 and 19 - 12 gives 7.
    const std::int32_t share = even / 1000 - wage / 1000;
    EXPECT_GE(share, 0);
    EXPECT_LE(share, 25);
    club.m_strength_override = 100;  // 80 / 120 of the wage
    // 100 - 60 + 80 = 120, and 80 / 120 is two thirds. A wage of 12,345 gives 8,230, cut to 8
    // thousand; with a share of 7 that is 15,000.
    EXPECT_EQ(scout.GetAskingWage(club.m_ref), (wage * 2 / 3 / 1000 + share) * 1000);
    club.m_strength_override = 1;  // divisor 1 - 60 + 80 = 21
    // The product is taken in 64 bits, since wage x 80 leaves the 32-bit range once the wage
    // passes 26,843,545. A wage of 12,345 gives 987,600 / 21 = 47,028, so 47 + 7 makes 54,000.
    EXPECT_EQ(scout.GetAskingWage(club.m_ref),
              (static_cast<std::int64_t>(wage) * 80 / 21 / 1000 + share) * 1000);
    scout.SetAbility(100);  // 1 - 100 + 80 = -19: taken as 1
    // The wage is read again because it was taken at the old ability. The share carries over, as
    // it depends on the scout's reference alone.
    const std::int32_t strong = scout.GetBaseWage();
    EXPECT_EQ(scout.GetAskingWage(club.m_ref),
              (static_cast<std::int64_t>(strong) * 80 / 1000 + share) * 1000);
    EXPECT_GT(scout.GetAskingWage(club.m_ref), 0);
}

TEST_F(StaffWorldTest, HiringStopsWhenNoStaffMemberIsFree) {
    GameWorld& world = *world_;
    // Every coach already works for club 2.
    for (std::int32_t i = 1; i < world.Coaches().SlotCount(); ++i) {
        // Only the member's own club is set; club 2's roster is not touched. That is enough for
        // him to count as taken.
        if (Coach* coach = world.Coaches().GetItem(i)) coach->SetClub(ObjectRef(2, 15));
    }
    Club& club = *world.Clubs().GetItem(1);
    club.m_strength_override = 80;
    EXPECT_EQ(club.GetRoster()->HireCoaches(), 0);
    // One free coach is found by the search even when the draws miss him.
    world.Coaches().GetItem(42)->SetClub(ObjectRef());
    // Strength 80 calls for four coaches, but only one is free, so hiring ends at 1 instead of
    // failing or looking on.
    EXPECT_EQ(club.GetRoster()->HireCoaches(), 1);
    EXPECT_EQ(world.Coaches().GetItem(42)->GetClubRef(), club.m_ref);
}

// A user manager at club 1 with the offered staff a test gives.
class FakeStaffServices : public StaffServices {
public:
    // Installs itself as the staff services for as long as the object lives, so a test only has to
    // declare one.
    FakeStaffServices() { SetStaffServices(this); }
    // Leaves no services at all rather than the earlier ones, so two of these must not overlap;
    // tests that need two give each its own block.
    ~FakeStaffServices() override { SetStaffServices(nullptr); }
    ObjectRef CurrentUserClub() const override { return ObjectRef(1, 15); }
    bool HasUserManager() const override { return true; }
    // Compares with a default reference until a test sets one, so at first no real member counts
    // as an applicant.
    bool IsStaffApplicant(ObjectRef person) const override { return person == applicant; }
    void ClearAllCoachAssessments() override { ++cleared; }
    ObjectRef applicant;
    std::int32_t cleared = 0;
};

// Approaches staff for the user's club and checks which messages are posted. An open post brings
// the member's own offer; a filled one brings the chairman's answer, or no further offer.
TEST_F(StaffWorldTest, ContextActionsOfferThePostOrSayItIsTaken) {
    GameWorld& world = *world_;
    FakeStaffServices services;
    MessagePostRecorder recorder;
    ClubRoster& roster = *world.Clubs().GetItem(1)->GetRoster();

    Physio& physio = *world.Physios().GetItem(3);
    physio.Approach();
    ASSERT_NE(recorder.Last(398), nullptr);
    EXPECT_EQ(recorder.Last(398)->subject, physio.GetRef());
    // With a physio at the club the chairman says so, once while his message is in.
    roster.AddMember(world.Physios().GetItem(4)->GetRef());
    physio.Approach();
    physio.Approach();
    // Still the one offer from before the post was filled; neither later approach adds another.
    EXPECT_EQ(recorder.Count(398), 1);
    ASSERT_NE(recorder.Last(2380), nullptr);
    EXPECT_EQ(recorder.Last(2380)->subject, ObjectRef(1, 13));
    // The second approach stays silent only if the first message counts as posted. If the recorder
    // did not mark it so, both approaches are recorded.
    EXPECT_EQ(recorder.Count(2380), recorder.Last(2380)->posted ? 1 : 2);

    struct Case {
        std::int32_t role, first, second;
        bool clubArgument;
    };
    // Each row is a role, the two message ids expected from Approach and Talk together, and
    // whether the first message carries an argument. It does for roles 2 and 3.
    const Case cases[] = {{0, 473, 470, false}, {1, 10, 7, false}, {2, 437, 434, true}, {3, 449, 446, true}};
    for (const Case& c : cases) {
        // Coaches 10 to 13, one for each role, so each message's subject can belong only to its
        // own case.
        Coach& coach = *world.Coaches().GetItem(10 + c.role);
        coach.role = c.role;
        coach.Approach();
        coach.Talk();
        ASSERT_NE(recorder.Last(c.first), nullptr) << c.role;
        EXPECT_EQ(recorder.Last(c.first)->subject, coach.GetRef());
        EXPECT_EQ(recorder.Last(c.first)->args.size(), c.clubArgument ? 1u : 0u);
        ASSERT_NE(recorder.Last(c.second), nullptr) << c.role;
        EXPECT_TRUE(recorder.Last(c.second)->args.empty());
    }
    // A club of five scouts has no room for a sixth.
    Scout& scout = *world.Scouts().GetItem(20);
    scout.Approach();
    EXPECT_EQ(recorder.Count(386), 1);
    // Puts scouts 1 to 5 in the roster, none of them the scout who asks, so the refusal comes from
    // the full staff.
    for (std::uint16_t i = 1; i <= 5; ++i) roster.AddMember(ObjectRef(i, 6));
    scout.Approach();
    EXPECT_EQ(recorder.Count(386), 1);
}

// A user club whose generator step is a multiple of 5 lets every foreign
// member through; club 1 (state 251658241, a step that is 4 modulo 5) none.
class ClubFourServices : public FakeStaffServices {
public:
    ObjectRef CurrentUserClub() const override { return ObjectRef(4, 15); }
};

TEST_F(StaffWorldTest, NationalityFilterLetsForeignersThroughForAllOrNone) {
    GameWorld& world = *world_;
    const ObjectRef albrenn(29, 18);
    std::int32_t natives = 0;
    for (std::int32_t i = 1; i < world.Coaches().SlotCount(); ++i) {
        const Coach* coach = world.Coaches().GetItem(i);
        if (coach && coach->GetCountryRef() == albrenn) ++natives;
    }
    // With no native coach the first collection would be empty and prove nothing about the filter.
    ASSERT_GT(natives, 0);
    RefList list;
    // More room than the 99 coaches need, so only the filter limits the result.
    ASSERT_TRUE(list.Resize(120));
    {
        FakeStaffServices clubOne;
        EXPECT_EQ(world.Coaches().CollectRefs(list, &StaffNationalityFilter, albrenn), natives);
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(world.Coaches().GetItem(list.Data()[i].index)->GetCountryRef(), albrenn);
        }
    }
    {
        ClubFourServices clubFour;
        ASSERT_TRUE(list.Resize(120));
        // Natives and foreigners alike, so the whole table comes back, in slot order with coach 1
        // in front.
        EXPECT_EQ(world.Coaches().CollectRefs(list, &StaffNationalityFilter, albrenn), 99);
        EXPECT_EQ(list.Data()[0], ObjectRef(1, 7));
        // A list without room takes what fits.
        RefList small;
        ASSERT_TRUE(small.Resize(3));
        EXPECT_EQ(world.Coaches().CollectRefs(small, nullptr, albrenn), 3);
    }
}

// Adds and removes the same coach under two roles at the user's club. Only the departure of the
// first-team coach may clear the assessments.
TEST_F(StaffWorldTest, TheFirstTeamCoachLeavingTheUsersClubClearsTheAssessments) {
    GameWorld& world = *world_;
    FakeStaffServices services;
    ClubRoster& roster = *world.Clubs().GetItem(1)->GetRoster();
    Coach& coach = *world.Coaches().GetItem(7);
    // The role is changed while he is out of the roster, so he joins and leaves under the same
    // role.
    coach.role = Coach::kYouth;
    roster.AddMember(coach.GetRef());
    roster.RemoveMember(coach.GetRef());
    EXPECT_EQ(services.cleared, 0);
    coach.role = Coach::kFirstTeam;
    roster.AddMember(coach.GetRef());
    roster.RemoveMember(coach.GetRef());
    EXPECT_EQ(services.cleared, 1);
}

// Runs 400 days and watches two coaches: number 2 is free to be replaced, while number 1 is the
// user's applicant and must stay.
TEST_F(StaffWorldTest, UnemployedStaffAreReplacedWhileTheUserHasNotBeenOfferedThem) {
    GameWorld& world = *world_;
    FakeStaffServices services;
    Coach& offered = *world.Coaches().GetItem(1);
    services.applicant = offered.GetRef();
    const std::uint32_t offeredSum = offered.Checksum();
    std::int32_t replaced = 0;
    for (std::int32_t day = 0; day < 400; ++day) {
        const std::uint32_t before = world.Coaches().GetItem(2)->Checksum();
        world.Clock().Advance(1440);
        ASSERT_EQ(world.Coaches().DailyUpdate(world.Clock(), 0), 0);
        // A replacement happens in place: the data changes, and so does the checksum, while the
        // slot and the reference stay the same.
        if (world.Coaches().GetItem(2)->Checksum() != before) ++replaced;
        EXPECT_EQ(world.Coaches().GetItem(2)->GetRef(), ObjectRef(2, 7));
    }
    // Odds of 1 in 100 a day: about four times in 400 days.
    EXPECT_GE(replaced, 1);
    EXPECT_LE(replaced, 15);
    // At 1 in 100 a day an unprotected coach would get through 400 days unchanged only about 2
    // times in 100, so an equal sum speaks for the applicant check.
    EXPECT_EQ(offered.Checksum(), offeredSum);
}

}  // namespace
}  // namespace varnok::test
