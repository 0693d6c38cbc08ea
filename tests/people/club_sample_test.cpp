#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/char_map.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_leagues.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/world_data_file.h"

namespace varnok {
namespace {

// The record count of a generated world file.
std::uint32_t RecordCount(const char* path, std::uint32_t recordSize) {
    std::vector<std::uint8_t> file;
    std::uint32_t count = 0;
    if (!ReadWorldFile(path, nullptr, file) || ReadWorldFileHeader(file, recordSize, count) != 0) return 0;
    return count;
}

class SampleClubs : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = test::SampleDataFolder();
        ASSERT_TRUE(platform::FolderExists(folder)) << "no sample data folder: " << folder;
        Base().Start();
        saved_ = platform::BaseFolder();
        platform::SetBaseFolder(folder);
        platform::InvalidatePathCache();
    }
    void TearDown() override {
        platform::SetBaseFolder(saved_);
        platform::InvalidatePathCache();
    }
    std::string saved_;
};

// The sample club and player files put every club and every player in the
// world, the players on their clubs' rosters; every club then fields a
// tactic-1 eleven and five substitutes.
TEST_F(SampleClubs, EveryClubAndPlayerLoadsAndEveryClubFieldsElevenAndFive) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    for (std::int32_t n = 1; n <= kTacticCount; ++n) {
        EXPECT_EQ(world.Tactics().GetTactic(n)->ref, ObjectRef(static_cast<std::uint16_t>(n), kTacticRefType))
            << n;
    }
    ASSERT_EQ(test::LoadSampleLeagues(world), 0);

    std::uint32_t clubs = 0, players = 0;
    for (const std::string& folder : test::SampleLeagueFolders(world)) {
        clubs += RecordCount((folder + "\\CLUBS.BIN").c_str(), 84);
        players += RecordCount((folder + "\\PLAYERS.BIN").c_str(), 48);
    }
    ASSERT_GT(clubs, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(world.Clubs().UsedCount()), clubs);
    EXPECT_EQ(static_cast<std::uint32_t>(world.Players().UsedCount()), players);

    std::int32_t onRosters = 0;
    world.Clubs().ForEach([&](Club& club) {
        SCOPED_TRACE(club.m_ref.index);
        EXPECT_TRUE(club.IsSetUp());
        EXPECT_GT(std::string(club.GetName()).size(), 0u);
        EXPECT_NE(club.GetKitColour(KitField::kFirst0), 0);
        EXPECT_GT(club.TeamStrength(), 0);
        onRosters += club.GetRoster()->CountMembers(ObjectRef::kTypePlayer);
        TeamSheet* sheet = club.GetTeamSheetForMatch(club.m_league);
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return 0;
        EXPECT_EQ(sheet->CountActiveStarters(), 11);
        for (std::size_t k = 0; k < TeamSheet::kSubstitutesUsed; ++k) {
            EXPECT_FALSE(sheet->substitutes[k].player.IsNull()) << k;
        }
        EXPECT_FALSE(sheet->NeedsSelection(club.m_league));
        return 0;
    });
    EXPECT_EQ(static_cast<std::uint32_t>(onRosters), players);
    world.Players().ForEachConst(
        [&](const Player& p) { EXPECT_TRUE(p.GetClubRef().IsClub()) << p.GetRef().index; });

    // The national squads of the countries with national teams, and their
    // elevens from tactic 14.
    EXPECT_EQ(CreateNationalSquads(), 0);
    for (std::uint16_t index : NationalSquad::kCountries) {
        Country* country = world.Countries().GetItem(index);
        ASSERT_NE(country, nullptr) << index;
        ASSERT_NE(country->squad, nullptr) << index;
        country->squad->PickEleven();
        std::int32_t picked = 0;
        for (const SheetEntry& entry : country->squad->entries) picked += entry.player.IsNull() ? 0 : 1;
        EXPECT_GT(picked, 11) << index;
        EXPECT_FALSE(country->squad->entries[NationalSquad::kElevenStart].player.IsNull()) << index;
    }
}

// The character map gives the sample languages' Latin-1 letters their own
// indexes and case pairs.
TEST_F(SampleClubs, TheCharacterMapKnowsTheLatin1Letters) {
    CharMap map;
    ASSERT_EQ(map.Load("KV_DEF.CHR"), 1);
    EXPECT_EQ(map.Count(), 256);
    EXPECT_EQ(map.IndexOf(0xE9), 0xE9);
    EXPECT_EQ(map.IndexOf(0x2019), '\'');
    EXPECT_EQ(map.IndexOf(0x4E00), CharMap::kUnknownIndex);
    EXPECT_EQ(map.UpperOf(0xE9), 0xC9);
    EXPECT_EQ(map.LowerOf('Q'), 'q');
    EXPECT_EQ(map.UpperOf(0xF7), 0xF7);  // the division sign has no case
}

}  // namespace
}  // namespace varnok
