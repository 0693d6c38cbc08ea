// The season soak on the sample world: seasons chained through their saves
// hold every invariant and end where the unbroken run ends; each invariant
// the soak checks names a world broken on purpose.

#include "tools/lib/season_soak.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/world_check.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

using namespace varnok;

namespace {

SeasonSoakOptions SoakOptions(const test::TempDir& dir, std::int32_t seasons, std::int32_t userClub) {
    SeasonSoakOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 4;
    options.seasons = seasons;
    options.userClub = userClub;
    options.workDir = dir.path().string();
    return options;
}

// The whole number after `label` in `line`; -1 when the label is missing.
std::int64_t NumberAfter(const std::string& line, const std::string& label) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) return -1;
    return std::stoll(line.substr(at + label.size()));
}

// A figure grows season on season when it rose in each of the last five
// seasons by more than 1 %; a shorter run, a pause or a slower rise is no
// growth.
TEST(SeasonSoak, GrowthRunsAreFiveSeasonsOfMoreThanOnePercent) {
    struct Case {
        std::vector<std::uint64_t> figures;
        const char* expected;
    };
    const Case cases[] = {
        {{100, 102, 104, 106, 108, 110}, "100, 102, 104, 106, 108, 110"},
        {{90, 100, 102, 104, 106, 108, 110}, "100, 102, 104, 106, 108, 110"},
        {{102, 104, 106, 108, 110}, ""},
        {{100, 102, 104, 104, 106, 108, 110}, ""},
        {{100000, 100500, 101000, 101500, 102000, 102500}, ""},
        {{100, 100, 100, 100, 100, 100, 100}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GrowthRun(c.figures), c.expected);
}

// A world that keeps four more megabytes on the heap each season is named by
// the soak's growth check at its sixth season.
TEST(SeasonSoak, AHeapThatGrowsEverySeasonIsNamed) {
    test::TempDir dir;
    SeasonSoakOptions options = SoakOptions(dir, 7, -1);
    std::vector<std::vector<std::uint8_t>> kept;
    options.atSeasonEnd = [&](GameWorld&) { kept.emplace_back(4u << 20, std::uint8_t{1}); };
    const SeasonSoakResult soak = RunSeasons(options);
    EXPECT_EQ(soak.code, kSoakGrowth);
    EXPECT_EQ(soak.error.rfind("season 6: heap bytes grew in each of the last 5 seasons: ", 0), 0u)
        << soak.error;
    ASSERT_EQ(soak.seasonLines.size(), 5u);
    EXPECT_NE(soak.seasonLines[0].find("; heap "), std::string::npos) << soak.seasonLines[0];
    EXPECT_NE(soak.seasonLines[0].find("; occupancy "), std::string::npos) << soak.seasonLines[0];
}

TEST(SeasonSoak, DaysToNextSeasonLandTwoDaysAfterTheReset) {
    // 25 June 2006 to 22 June 2007; from 22 June 2007 a whole year (2008 is
    // a leap year: 366 days).
    EXPECT_EQ(DaysToNextSeason(0), 362);
    EXPECT_EQ(DaysToNextSeason(362), 366);
    EXPECT_EQ(DaysToNextSeason(361), 1);
}

// A user who never watches his club's matches: each is left to its day's
// passing, which plays it unwatched with the rest of its competition's day,
// so the daily check finds every fixture of every competition played by the
// day after its own, and all of the season's matches are quick ones.
TEST(SeasonSoak, AUserWhoNeverWatchesLeavesNoFixtureUnplayed) {
    test::TempDir dir;
    SeasonSoakOptions options = SoakOptions(dir, 1, 2);
    options.userWatches = false;
    const SeasonSoakResult soak = RunSeasons(options);
    ASSERT_EQ(soak.code, 0) << soak.error;
    ASSERT_EQ(soak.seasonLines.size(), 1u);
    const std::string& line = soak.seasonLines[0];
    EXPECT_EQ(NumberAfter(line, "; watched: "), 0) << line;
    EXPECT_EQ(NumberAfter(line, "; quick: "), NumberAfter(line, "matches played ")) << line;
}

TEST(SeasonSoak, ChainedSeasonsHoldAndEndAsTheUnbrokenRun) {
    for (const std::int32_t user : {-1, 2}) {
        SCOPED_TRACE("user club " + std::to_string(user));
        test::TempDir dir;
        const SeasonSoakResult soak = RunSeasons(SoakOptions(dir, 2, user));
        ASSERT_EQ(soak.code, 0) << soak.error;
        ASSERT_EQ(soak.seasonLines.size(), 2u);
        EXPECT_NE(soak.seasonLines[0].find("season 1: champions "), std::string::npos) << soak.seasonLines[0];
        EXPECT_EQ(soak.seasonLines[0].find("champions none"), std::string::npos) << soak.seasonLines[0];
        EXPECT_NE(soak.seasonLines[1].find("matches played "), std::string::npos) << soak.seasonLines[1];
        // The quick and the watched matches make up the season's matches;
        // only a user's club plays watched ones.
        for (const std::string& line : soak.seasonLines) {
            const std::int64_t all = NumberAfter(line, "matches played ");
            const std::int64_t quick = NumberAfter(line, "; quick: ");
            const std::int64_t watched = NumberAfter(line, "; watched: ");
            EXPECT_EQ(quick + watched, all) << line;
            // The history keeps a move a year before its entry is taken
            // again: the entries in use hold this season's moves and, after
            // the first season, older ones.
            const std::int64_t moves = NumberAfter(line, "transfers this season ");
            const std::int64_t kept = NumberAfter(line, "completed moves ");
            EXPECT_GT(moves, 0) << line;
            if (&line == &soak.seasonLines[0]) {
                EXPECT_EQ(moves, kept) << line;
            } else {
                EXPECT_LE(moves, kept) << line;
            }
            if (user < 0) {
                EXPECT_EQ(watched, 0) << line;
            } else {
                EXPECT_GT(watched, 0) << line;
            }
        }

        WorldRunOptions unbroken;
        unbroken.dataDir = test::SampleDataFolder();
        unbroken.seed = 4;
        unbroken.userClub = user;
        unbroken.days = soak.daysRun;
        const WorldRunResult run = RunWorld(unbroken);
        ASSERT_EQ(run.code, 0) << run.error;
        EXPECT_EQ(test::FirstStreamDifference({soak.stream, soak.chunks}, {run.stream, run.chunks}), "");
    }
}

// Without a user no club keeps books: a computer club pays no wages and
// takes no gate or prize money, and a fee between two computer clubs leaves
// one and reaches the other. The one money that comes into their world is
// the competitions' entry money, the same places every season: 8 group
// places of the first European competition at 5,000,000, its 6 other
// entries at 1,000,000 and the second's 14 at 250,000; and this seed's
// second season draws 108 domestic cup entries at 100,000 (eight in the
// Albrenn cup's quarter-finals, one of them filling the place of a Division
// Two club already in the Shield; four in Castelvera's cup, drawn from its
// league).
TEST(SeasonSoak, ComputerClubsMoneyGrowsOnlyByTheEntryMoney) {
    test::TempDir dir;
    const SeasonSoakResult soak = RunSeasons(SoakOptions(dir, 2, -1));
    ASSERT_EQ(soak.code, 0) << soak.error;
    ASSERT_EQ(soak.seasonLines.size(), 2u);
    const std::int64_t first = NumberAfter(soak.seasonLines[0], "club money ");
    const std::int64_t second = NumberAfter(soak.seasonLines[1], "club money ");
    EXPECT_EQ(second - first, 8 * 5000000 + 6 * 1000000 + 14 * 250000 + 108 * 100000);
}

// A world broken on purpose after its first 60 days (the keeper on the
// first day after them that follows a match day): the soak stops on that
// day, naming the invariant.
struct BrokenWorld {
    const char* name;
    const char* invariant;
    const char* day;
    // False when the world cannot be broken on this day yet.
    bool (*breakIt)(GameWorld& world);
};

Club& FirstClub(GameWorld& world) {
    for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
        if (Club* club = world.Clubs().GetItem(i)) return *club;
    }
    throw std::runtime_error("no club");
}

Fixture* FirstPlayedFixture(GameWorld& world) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (node->item->IsPlayed() && !node->item->IsFriendly()) return node->item;
        }
    }
    return nullptr;
}

// A played fixture of the day just played; none when that day had none.
Fixture* JustPlayedFixture(GameWorld& world) {
    const std::uint32_t now = world.Clock().GetMinutes();
    const std::uint32_t today = now - now % kMinutesPerDay;
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        if (day->item->Minutes() + kMinutesPerDay != today) continue;
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            if (node->item->IsPlayed() && !node->item->IsFriendly()) return node->item;
        }
    }
    return nullptr;
}

CompetitionTableRow* FirstPlayedLeagueRow(GameWorld& world) {
    CompetitionSystem& system = world.Competitions();
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        Competition* c = system.GetCompetition(i);
        if (!c || !dynamic_cast<LeagueCompetition*>(c) || dynamic_cast<PoolCompetition*>(c)) continue;
        for (std::int32_t slot = 1; slot < c->Table().SlotCount(); ++slot) {
            CompetitionTableRow* row = c->Table().RowAt(slot);
            if (row && row->Won() + row->Drawn() + row->Lost() > 0) return row;
        }
    }
    return nullptr;
}

const BrokenWorld kBrokenWorlds[] = {
    {"DanglingReference", "dangling roster member", "24-8-2006",
     [](GameWorld& world) {
         FirstClub(world).GetRoster()->AppendMember(ObjectRef(14000, ObjectType::kPlayer));
         return true;
     }},
    {"UnplayedPastFixture", "past fixture unplayed", "24-8-2006",
     [](GameWorld& world) {
         if (Fixture* fixture = FirstPlayedFixture(world)) fixture->Report().SetAttendance(0);
         return true;
     }},
    {"RowThatDoesNotAddUp", "table row does not add up", "24-8-2006",
     [](GameWorld& world) {
         if (CompetitionTableRow* row = FirstPlayedLeagueRow(world)) row->SetWon(row->Won() + 1);
         return true;
     }},
    {"ClubWithoutGoalkeeper", "club without a goalkeeper", "27-8-2006",
     [](GameWorld& world) {
         // The keeper who started a match of the day just played now
         // plays at centre back (code 8).
         Fixture* fixture = JustPlayedFixture(world);
         if (!fixture) return false;
         for (std::int32_t line = 0; line < 16; ++line) {
             Player* player = refs::ToPlayer(fixture->Report().GetLinePlayer(Fixture::kHome, line));
             if (player && player->GetPosition().Group() == kGroupGoalkeeper) player->SetPositionCode(8);
         }
         return true;
     }},
    {"ScoreThatDiffersFromItsReport", "score differs from its report", "24-8-2006",
     [](GameWorld& world) {
         if (Fixture* fixture = FirstPlayedFixture(world)) {
             MatchReport& report = fixture->Report();
             report.SetScoreNibble(Fixture::kHome, report.ScoreNibble(Fixture::kHome) + 1);
         }
         return true;
     }},
    {"TableRowOfAGoneClub", "dangling table row", "24-8-2006",
     [](GameWorld& world) {
         if (CompetitionTableRow* row = FirstPlayedLeagueRow(world)) row->SetClubId(1500);
         return true;
     }},
    {"CupRoundLeftWithoutFixtures", "competition not finished", "19-6-2007",
     [](GameWorld& world) {
         // The cup's quarter-finals (node 3) lose their ties once drawn, as a
         // round whose draw came up short never gets any: the round ends on
         // its day all the same, unplayed.
         Competition* round = world.Competitions().GetCompetition(3);
         if (!round || !round->FixturesMade()) return false;
         round->RemoveFixtures();
         return true;
     }},
    {"ClubLeftWithoutAManager", "club without a manager past the wait", "24-8-2006",
     [](GameWorld& world) {
         // The manager gone ten days ago and nobody appointed or asked.
         Club& club = FirstClub(world);
         ClubRoster* roster = club.GetRoster();
         roster->RemoveMember(roster->GetManager());
         roster->managerLeftAt = world.Clock().GetMinutes() - 10 * 1440;
         return roster->GetManager().IsNull();
     }},
    {"GeneratedPlayersAtTheirLimit", "table full", "24-8-2006",
     [](GameWorld& world) {
         // Squads topped up with generated players until the database's
         // limit: the next club short of players would play short.
         Club& club = FirstClub(world);
         while (!world.Players().CreateGeneratedPlayer(club.m_ref, ObjectRef()).IsNull()) {
         }
         return true;
     }},
    {"WrappedBalance", "club money wrapped", "24-8-2006",
     [](GameWorld& world) {
         FirstClub(world).m_money = -2147483000;
         return true;
     }},
};

// A transfer table filled on a day of the season turns the next computer
// club's bid away; that is no broken invariant: the negotiations go on and
// free their records, the season runs to its end, and its line counts the
// bids turned away.
TEST(SeasonSoak, AFullTransferTableTurnsBidsAwayAndTheSeasonGoesOn) {
    test::TempDir dir;
    SeasonSoakOptions options = SoakOptions(dir, 1, -1);
    std::int32_t day = 0;
    std::int64_t turnedAway = -1;
    options.beforeCheck = [&](GameWorld& world) {
        if (++day != 60) return;
        TransferList& transfers = world.Transfers();
        const ObjectRef buyer = FirstClub(world).m_ref;
        const PlayerDatabase& players = world.Players();
        std::int32_t index = 1;
        for (; index < players.SlotCount() && transfers.CountUsed() < TransferList::kRecords; ++index) {
            if (const Player* player = players.GetItem(index))
                transfers.StartBid(player->GetRef(), buyer, false);
        }
        ASSERT_EQ(transfers.CountUsed(), TransferList::kRecords);
        const std::int64_t before = transfers.TurnedAway();
        for (; index < players.SlotCount(); ++index) {
            const Player* player = players.GetItem(index);
            if (player && player->GetClubRef() != buyer) break;
        }
        ASSERT_LT(index, players.SlotCount());
        EXPECT_EQ(transfers.StartBid(players.GetItem(index)->GetRef(), buyer, false), nullptr);
        EXPECT_EQ(transfers.TurnedAway(), before + 1);
        turnedAway = transfers.TurnedAway();
    };
    const SeasonSoakResult soak = RunSeasons(options);
    ASSERT_EQ(soak.code, 0) << soak.error;
    ASSERT_EQ(soak.seasonLines.size(), 1u);
    EXPECT_GE(turnedAway, 1);
    EXPECT_GE(NumberAfter(soak.seasonLines[0], "bids turned away by a full table "), turnedAway)
        << soak.seasonLines[0];
}

TEST(SeasonSoak, NamesEachBrokenInvariant) {
    for (const BrokenWorld& broken : kBrokenWorlds) {
        SCOPED_TRACE(broken.name);
        test::TempDir dir;
        SeasonSoakOptions options = SoakOptions(dir, 1, -1);
        std::int32_t day = 0;
        bool done = false;
        options.beforeCheck = [&](GameWorld& world) {
            if (++day >= 60 && !done) done = broken.breakIt(world);
        };
        const SeasonSoakResult soak = RunSeasons(options);
        EXPECT_NE(soak.code, 0);
        EXPECT_NE(soak.error.find(std::string("invariant broken: ") + broken.invariant + ": " + broken.day),
                  std::string::npos)
            << soak.error;
    }
}

}  // namespace
