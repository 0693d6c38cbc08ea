#include "tests/support/sample_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "base/string_table.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tests/support/sample_leagues.h"
#include "tools/lib/world_report.h"
#include "tools/sample_data_source.h"
#include "world/city.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/new_game.h"
#include "world/stadium.h"
#include "world/world_settings.h"

using namespace varnok;
using namespace varnok::sampledata;

namespace {

const std::vector<std::string_view> kColumns{"index", "name", "capacity"};

TEST(SampleDataSource, SplitsRowsSkippingCommentsAndBlankLines) {
    const char* source =
        "# index | name | capacity\r\n"
        "\n"
        "  # indented comment\n"
        "1 | Ashby Park | 30000\r\n"
        "2|  The  Old Common  |0\n"
        "3 | | 5";
    std::vector<SourceRow> rows;
    std::string error;
    ASSERT_TRUE(ParseSourceRows(source, kColumns, rows, error)) << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 4);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"1", "Ashby Park", "30000"}));
    EXPECT_EQ(rows[1].fields[1], "The  Old Common");
    EXPECT_EQ(rows[2].line, 6);
    EXPECT_EQ(rows[2].fields[1], "");

    std::int64_t value = 0;
    std::string name;
    EXPECT_TRUE(ParseSourceNumber(rows[0], kColumns, 2, 0, 131071, value, error));
    EXPECT_EQ(value, 30000);
    EXPECT_TRUE(ParseSourceName(rows[2], kColumns, 1, true, name, error));
}

TEST(SampleDataSource, RejectsBadRowsNamingTheLineAndField) {
    std::vector<SourceRow> rows;
    std::string error;
    EXPECT_FALSE(ParseSourceRows("1 | a | 2\n\n2 | b\n", kColumns, rows, error));
    EXPECT_NE(error.find("line 3: 2 fields, expected 3"), std::string::npos) << error;
    EXPECT_TRUE(rows.empty());

    struct Case {
        const char* row;
        std::size_t column;
        const char* message;
    } cases[] = {
        {"1 | a | 200000", 2, "line 1, field 'capacity': 200000 is above 131071"},
        {"1 | a | -1", 2, "-1 is below 0"},
        {"1 | a | 12x", 2, "'12x' is not a whole number"},
        {"1 | a | ", 2, "'' is not a whole number"},
        {"1 | a | 99999999999999999999", 2, "not a whole number"},
        {"1 |  | 1", 1, "field 'name': a name is needed"},
        {"1 | Caf\xC3\xA9 | 1", 1, "printable ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(ParseSourceRows(c.row, kColumns, rows, error)) << error;
        std::int64_t value = 7;
        std::string name = "kept";
        bool ok = c.column == 2 ? ParseSourceNumber(rows[0], kColumns, 2, 0, 131071, value, error)
                                : ParseSourceName(rows[0], kColumns, 1, false, name, error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(value, 7);
        EXPECT_EQ(name, "kept");
    }
}

using varnok::test::SampleDataFolder;

std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}

// The generated sample world loads through a new game, and every name and
// cross-reference in it resolves.
class SampleWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = SampleDataFolder();
        ASSERT_TRUE(platform::FolderExists(folder)) << "no sample data folder: " << folder;
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(folder);
        platform::InvalidatePathCache();
        Log().clear();
        DebugOutputHook = [](const char* line) { Log().emplace_back(line); };
    }
    void TearDown() override {
        DebugOutputHook = &NoOutput;
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }
    std::string savedBase_;
};

// A new game in each game language whose folder the sample set holds
// (English and French) loads without a problem line, in that language.
TEST_F(SampleWorldTest, ANewGameInEachGameLanguageLoadsWithoutAProblem) {
    WorldSettings defaults;
    {
        GameWorld first;
        ASSERT_EQ(first.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
        defaults = first.Settings();
    }
    std::vector<std::int32_t> loaded;
    for (std::int32_t language = 1; language < WorldSettings::kLanguageCount; ++language) {
        const char* folder = defaults.languageDirs[language];
        if (!*folder || !platform::FolderExists(folder)) continue;
        SCOPED_TRACE(folder);
        WorldSettings settings = defaults;
        settings.language = language;
        Log().clear();
        GameWorld world;
        ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, &settings, nullptr, 0), 0);
        EXPECT_TRUE(Log().empty()) << Log().front();
        EXPECT_EQ(world.Language(), language);
        EXPECT_EQ(world.KickstartCompetitions(0), 0);
        EXPECT_TRUE(Log().empty()) << Log().front();
        loaded.push_back(language);
    }
    EXPECT_EQ(loaded, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(SampleWorldTest, LoadsThroughNewGameWithEveryReferenceResolved) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(Log().empty()) << Log().front();
    EXPECT_EQ(world.GameStarted(), 1);

    const StringTable* strings = WorldStrings();
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetRefusedCount(), 0);
    auto named = [](const char* text) { return text && *text; };

    // The six countries of the main leagues are there.
    for (std::int32_t main : {29, 34, 36, 45, 76, 82})
        EXPECT_NE(world.Countries().GetItem(main), nullptr) << main;
    std::set<std::string> nationalities;
    world.Countries().ForEach([&](Country& country) {
        EXPECT_TRUE(named(country.GetNationality())) << country.ref.index;
        for (std::int32_t language = 1; language <= 7; ++language) {
            EXPECT_TRUE(named(strings->GetString(country.NameIdForLanguage(language)))) << country.ref.index;
        }
        EXPECT_TRUE(nationalities.insert(country.GetNationality()).second) << country.GetNationality();
        return 0;
    });
    EXPECT_GE(world.Cities().UsedCount(), world.Countries().UsedCount());
    world.Cities().ForEach([&](City& city) {
        EXPECT_TRUE(named(city.GetName())) << city.ref.index;
        EXPECT_NE(world.Countries().GetItem(city.countryIndex), nullptr) << city.GetName();
        return 0;
    });
    EXPECT_GT(world.Stadiums().UsedCount(), 0);
    world.Stadiums().ForEach([&](Stadium& stadium) {
        EXPECT_TRUE(named(stadium.GetName())) << stadium.ref.index;
        EXPECT_GT(stadium.capacity, 0);
        if (!stadium.city.IsNull()) {
            EXPECT_NE(world.Cities().GetItem(stadium.city.index), nullptr);
        }
        return 0;
    });

    // The computer managers: one for each club of the club file, twenty
    // more without a club, every one named and of a country of the world.
    EXPECT_GE(world.Countries().UsedCount(), 25);
    EXPECT_EQ(world.Managers().UsedCount(), 88);
    world.Managers().ForEach([&](Manager& manager) {
        char name[128];
        manager.GetFullName(name, sizeof(name));
        EXPECT_GT(std::strlen(name), 2u) << manager.GetRef().index;
        EXPECT_NE(world.Countries().GetItem(manager.GetCountryRef().index), nullptr) << name;
        EXPECT_GE(manager.preferredTactic.index, 1);
        return 0;
    });
    // With every league loaded each club has its own manager, who names
    // it back, and its own stadium, which names it back.
    ASSERT_EQ(test::LoadSampleLeagues(world), 0);
    EXPECT_EQ(world.Clubs().UsedCount(), 68);
    std::set<std::int32_t> clubManagers, clubStadiums;
    world.Clubs().ForEach([&](Club& club) {
        const ObjectRef managerRef = club.GetRoster()->GetManager();
        const Manager* manager = world.Managers().GetItem(managerRef.index);
        EXPECT_EQ(managerRef.type, ObjectType::kComputerManager) << club.GetName();
        EXPECT_TRUE(manager && manager->GetClubRef() == club.m_ref) << club.GetName();
        EXPECT_TRUE(clubManagers.insert(managerRef.index).second) << club.GetName();
        const Stadium* stadium = world.Stadiums().GetItem(club.m_stadium.index);
        EXPECT_TRUE(stadium && stadium->GetClubIndex() == club.m_ref.index) << club.GetName();
        EXPECT_TRUE(clubStadiums.insert(club.m_stadium.index).second) << club.GetName();
        return 0;
    });
    EXPECT_EQ(clubManagers.size(), 68u);
    std::int32_t withoutClub = 0;
    world.Managers().ForEach([&](Manager& manager) {
        withoutClub += HasNoClub(manager);
        return 0;
    });
    EXPECT_EQ(withoutClub, 20);

    // The language table carries the calendar's words.
    CalendarTexts texts = CurrentCalendarTexts();
    for (std::int32_t month = 1; month <= 12; ++month) EXPECT_TRUE(named(GameClock::MonthName(month, texts)));
    for (std::int32_t day = 0; day <= 6; ++day) EXPECT_TRUE(named(GameClock::WeekdayName(day, texts)));
    EXPECT_EQ(GameClock::FormatDate(GameClock::kLongWithYear, world.Clock().GetMinutes(), nullptr, texts),
              "Saturday 1st July 2006");

    // Every language with a source loads its own table.
    WorldSettings french;
    french.language = 2;
    french.SetLanguageDir(2, ".\\FRENCH");
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, &french, nullptr, 0), 0);
    EXPECT_TRUE(Log().empty()) << Log().front();
    EXPECT_STREQ(GameClock::MonthName(7, CurrentCalendarTexts()), "juillet");
}

}  // namespace

namespace varnok {
namespace {

// On the sample world, a bid and a loan request between computer clubs of
// one league, started through the clubs' entry points, complete within 120
// days of the daily pass, and the world report lists them. (No club starts
// one on its own yet: that is the clubs' squad balancing.)
// No squad of the sample holds two players of one name on the first day.
TEST_F(SampleWorldTest, NoSquadHoldsTwoPlayersOfOneName) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(test::LoadSampleLeagues(world), 0);
    std::map<std::uint16_t, std::set<std::string>> squads;
    std::int32_t players = 0;
    for (std::int32_t i = 1; i < world.Players().SlotCount(); ++i) {
        const Player* player = world.Players().GetItem(i);
        if (!player || !player->GetClubRef().IsClub()) continue;
        char name[128];
        player->GetFullName(name, sizeof(name));
        EXPECT_TRUE(squads[player->GetClubRef().index].insert(name).second)
            << name << " twice at club " << player->GetClubRef().index;
        ++players;
    }
    EXPECT_GT(players, 1000);
}

TEST_F(SampleWorldTest, ComputerClubsCompleteATransferAndALoanWithin120Days) {
    GameWorld world;
    ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
        if (Country* country = world.Countries().GetItem(index)) country->flags |= Country::kFlagActive;
    }
    world.KickstartCompetitions(0);

    // The two strongest clubs of the first league that has two.
    Club* strong = nullptr;
    Club* weak = nullptr;
    for (std::int32_t i = 1; i < world.Clubs().SlotCount() && !weak; ++i) {
        Club* club = world.Clubs().GetItem(i);
        if (!club || club->m_league.index == 0 || club->IsHumanManaged()) continue;
        if (!strong) {
            strong = club;
        } else if (club->m_league == strong->m_league) {
            weak = club->TeamStrength() < strong->TeamStrength() ? club : strong;
            strong = weak == club ? strong : club;
        }
    }
    ASSERT_NE(weak, nullptr);
    // The buyer takes the weaker club's best player, who is keen to talk;
    // the stronger club borrows another of its players, listed for loan,
    // for 31 days at the full wage share.
    const std::vector<ObjectRef>& squad = weak->GetRoster()->Members();
    Player* bought = world.Players().GetPlayer(weak->GetBestPlayer().index);
    ASSERT_NE(bought, nullptr);
    bought->SetMonthCountdown(1);
    Player* lent = nullptr;
    for (const ObjectRef& member : squad) {
        if (!lent && member.IsPlayer() && member != bought->GetRef())
            lent = world.Players().GetPlayer(member.index);
    }
    ASSERT_NE(lent, nullptr);
    lent->StoreTransferStatus(256);
    ASSERT_NE(world.Transfers().StartBid(bought->GetRef(), strong->m_ref, false), nullptr);
    Loan* loan = world.Loans().RequestLoan(lent->GetRef(), strong->m_ref);
    ASSERT_NE(loan, nullptr);
    loan->SetKind(0);
    loan->SetWageShare(50);

    for (std::int32_t day = 0; day < 120; ++day) {
        world.Clock().Advance(1440);
        ASSERT_EQ(world.DailyPass(0), 0);
    }
    // The computer clubs' own squad reviews make further moves meanwhile.
    ASSERT_GE(world.Transfers().CountHistory(), 1);
    EXPECT_EQ(bought->GetClubRef(), strong->m_ref);
    // The 31-day loan has run and he is back at his own club (other clubs'
    // own loans may be running by now).
    EXPECT_EQ(lent->GetClubRef(), weak->m_ref);
    EXPECT_EQ(lent->GetLoanClub(), 0);
    const std::string report = WorldReport(world);
    EXPECT_NE(report.find("transfer: "), std::string::npos) << report;
    EXPECT_NE(report.find(std::string(" -> ") + strong->GetName() + ", fee "), std::string::npos) << report;
}

}  // namespace
}  // namespace varnok
