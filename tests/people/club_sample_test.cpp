#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/char_map.h"
#include "base/random.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_leagues.h"
#include "tests/support/temp_dir.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok {
namespace {

// The record count of a generated world file.
std::uint32_t RecordCount(const char* path, std::uint32_t recordSize) {
    std::vector<std::uint8_t> file;
    std::uint32_t count = 0;
    if (!ReadWorldFile(path, nullptr, MaxWorldFileBytes(recordSize, 65536), file) ||
        ReadWorldFileHeader(file, recordSize, count) != 0)
        return 0;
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
        EXPECT_EQ(world.Tactics().GetTactic(n)->ref,
                  ObjectRef(static_cast<std::uint16_t>(n), ObjectType::kTactic))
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
        onRosters += club.GetRoster()->CountMembers(ObjectType::kPlayer);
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

// A pass over the players of some position codes (every rating) hands over
// the players a pass over every player would, tested on the code, in slot
// order: on a new game's table and after positions are written, a player is
// added and one is deleted between passes (each would leave a stale index).
TEST_F(SampleClubs, APassOverSomePositionsSeesWhatAFullPassWould) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(test::LoadSampleLeagues(world), 0);
    PlayerDatabase& players = world.Players();
    ASSERT_GT(players.UsedCount(), 0);
    using Codes = std::array<bool, 256>;
    const auto admitting = [](std::initializer_list<std::uint8_t> codes) {
        Codes admits{};
        for (std::uint8_t code : codes) admits[code] = true;
        return admits;
    };
    const auto byPosition = [&](const Codes& admits) {
        std::vector<ObjectRef> seen;
        players.ForEachAdmittedInRatingBandConst(admits, 0, 0xFFFFFFFFu,
                                                 [&](const Player& p) { seen.push_back(p.GetRef()); });
        return seen;
    };
    const auto byFullPass = [&](const Codes& admits) {
        std::vector<ObjectRef> seen;
        players.ForEachConst([&](const Player& p) {
            if (admits[p.GetPosition().Code()]) seen.push_back(p.GetRef());
        });
        return seen;
    };
    std::vector<Codes> cases;
    for (std::uint8_t code = 0; code < 18; ++code) cases.push_back(admitting({code}));
    cases.push_back(admitting({0, 8, 11, 15}));
    cases.push_back(Codes{});
    Codes suitable{};
    for (std::size_t code = 0; code < suitable.size(); ++code)
        suitable[code] = PositionSuitability(8, static_cast<std::int32_t>(code)) >= 0.95f;
    cases.push_back(suitable);
    const auto allAgree = [&](const char* step) {
        std::size_t seen = 0;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const std::vector<ObjectRef> expected = byFullPass(cases[c]);
            EXPECT_EQ(byPosition(cases[c]), expected) << step << ", case " << c;
            seen += expected.size();
        }
        return seen;
    };
    EXPECT_GT(allAgree("new game"), static_cast<std::size_t>(players.UsedCount()));

    // A player moved to a code nobody had: the next pass finds him there.
    Player* moved = nullptr;
    players.ForEach([&](Player& p) {
        moved = &p;
        return 1;
    });
    ASSERT_NE(moved, nullptr);
    moved->SetPositionCode(200);
    EXPECT_EQ(byPosition(admitting({200})), std::vector<ObjectRef>{moved->GetRef()});
    allAgree("a position written");

    // A player in a slot filled after the last pass, at the code a new
    // player starts with.
    const std::vector<ObjectRef> before = byPosition(admitting({0}));
    const std::int32_t added = players.AddAtFirstFree();
    ASSERT_GT(added, 0);
    players.GetItem(added)->SetRef(ObjectRef(static_cast<std::uint16_t>(added), ObjectType::kPlayer));
    EXPECT_EQ(byPosition(admitting({0})).size(), before.size() + 1);
    allAgree("a slot filled");

    // A generated player made and deleted.
    const ObjectRef generated = players.CreateGeneratedPlayer(ObjectRef(1, 15), ObjectRef());
    ASSERT_FALSE(generated.IsNull());
    allAgree("a generated player made");
    ASSERT_EQ(players.DeleteGeneratedPlayer(generated), 1);
    allAgree("a generated player deleted");
}

// A pass over the players of some position codes within a rating band hands
// over the players a full pass would accept on code and current rating, in
// slot order: on a new game's table, on random days of a running season
// (the age factors move the ratings day by day, players retire, youngsters
// and generated players come and go), and after a potential is written
// between passes (each would leave a stale index).
TEST_F(SampleClubs, APassOverARatingBandSeesWhatAFullPassWould) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0), 0);
    for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
        if (Country* country = world.Countries().GetItem(index)) country->flags |= Country::kFlagActive;
    }
    world.KickstartCompetitions(0);
    PlayerDatabase& players = world.Players();
    using Codes = std::array<bool, 256>;
    struct Case {
        Codes admits;
        std::uint32_t lowest;
        std::uint32_t highest;
    };
    const auto suitable = [](std::int32_t position) {
        Codes admits{};
        for (std::size_t code = 0; code < admits.size(); ++code)
            admits[code] = PositionSuitability(position, static_cast<std::int32_t>(code)) >= 0.95f;
        return admits;
    };
    const auto byBand = [&](const Case& c) {
        std::vector<ObjectRef> seen;
        players.ForEachAdmittedInRatingBandConst(c.admits, c.lowest, c.highest,
                                                 [&](const Player& p) { seen.push_back(p.GetRef()); });
        return seen;
    };
    const auto byFullPass = [&](const Case& c) {
        std::vector<ObjectRef> seen;
        players.ForEachConst([&](const Player& p) {
            const auto rating = static_cast<std::uint32_t>(p.CurrentRating());
            if (c.admits[p.GetPosition().Code()] && rating >= c.lowest && rating <= c.highest)
                seen.push_back(p.GetRef());
        });
        return seen;
    };
    MinStdRandom draws(20061216);
    const auto allAgree = [&](const std::string& step) {
        std::vector<Case> cases;
        Codes every{};
        every.fill(true);
        cases.push_back({every, 0, 1000});
        cases.push_back({every, 99, 99});
        cases.push_back({every, 100, 200});
        cases.push_back({every, 60, 50});
        for (std::int32_t position = 0; position < 18; ++position) {
            const std::uint32_t lowest = draws.Next() % 90;
            cases.push_back({suitable(position), lowest, lowest + draws.Next() % 20});
        }
        std::size_t seen = 0;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const std::vector<ObjectRef> expected = byFullPass(cases[c]);
            EXPECT_EQ(byBand(cases[c]), expected) << step << ", case " << c;
            seen += expected.size();
        }
        return seen;
    };
    EXPECT_GT(allAgree("new game"), static_cast<std::size_t>(players.UsedCount()));

    for (std::int32_t pass = 0; pass < 6; ++pass) {
        const std::int32_t days = 1 + static_cast<std::int32_t>(draws.Next() % 40);
        for (std::int32_t day = 0; day < days; ++day) {
            const std::uint32_t target = world.Clock().GetMinutes() + 1440;
            world.Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && world.Clock().GetMinutes() < target; ++run)
                world.WorkerTick();
            ASSERT_GE(world.Clock().GetMinutes(), target);
        }
        allAgree("after " + std::to_string(days) + " more days, pass " + std::to_string(pass));
    }

    // A player's potential and age factor written between passes.
    Player* changed = nullptr;
    players.ForEach([&](Player& p) {
        if (p.CurrentRating() < 40) return 0;
        changed = &p;
        return 1;
    });
    ASSERT_NE(changed, nullptr);
    Codes own{};
    own[changed->GetPosition().Code()] = true;
    const Case top{own, 99, 99};
    changed->SetStoredAttribute(Player::kAttributePotential, 127);
    changed->SetAgeFactor(255);
    ASSERT_EQ(changed->CurrentRating(), 99);
    const std::vector<ObjectRef> atTheTop = byBand(top);
    EXPECT_NE(std::find(atTheTop.begin(), atTheTop.end(), changed->GetRef()), atTheTop.end());
    allAgree("a rating written");
    changed->SetAgeFactor(10);
    allAgree("an age factor written");

    // A load fills every slot anew, its records read without moving the
    // views' epochs one by one: saved here, then moved on a few days (the
    // views made again on the moved players), the views after the load hand
    // over the loaded players.
    test::TempDir dir;
    const std::string slot = (dir.path() / "Varnok_1.SAV").string();
    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    ASSERT_EQ(world.Image().Save(slot.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    const auto everyone = [&] {
        std::vector<std::array<std::uint32_t, 3>> seen;
        players.ForEachConst([&](const Player& p) {
            seen.push_back(
                {p.GetRef().index, p.GetPosition().Code(), static_cast<std::uint32_t>(p.CurrentRating())});
        });
        return seen;
    };
    const auto saved = everyone();
    allAgree("saved");
    for (std::int32_t day = 0; day < 5; ++day) {
        const std::uint32_t target = world.Clock().GetMinutes() + 1440;
        world.Clock().SetTarget(target);
        for (std::int32_t run = 0; run < 8 && world.Clock().GetMinutes() < target; ++run) world.WorkerTick();
    }
    changed->SetAgeFactor(200);
    allAgree("moved on after the save");
    ASSERT_EQ(world.Image().Load(slot.c_str(), buffer.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    EXPECT_EQ(everyone(), saved);
    EXPECT_GT(allAgree("loaded"), 0u);
}

}  // namespace
}  // namespace varnok
