#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/sanitizers.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_post_tally.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/shared_run.h"
#include "tests/tools/world_streams.h"
#include "tests/world/save_file_bytes.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/save_image.h"
#include "world/save_result_text.h"

extern char** environ;

using namespace varnok;

namespace {

using varnok::test::SampleDataFolder;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::StreamOf;
using test::WithoutFitness;

class WorldRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = SampleDataFolder();
        ASSERT_TRUE(!data_.empty() && std::filesystem::is_directory(data_))
            << "no sample data set: " << data_;
    }

    WorldRunResult Run(std::uint32_t seed, std::int32_t days, std::string load = {}, std::string save = {}) {
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = seed;
        options.days = days;
        options.loadPath = std::move(load);
        options.savePath = std::move(save);
        WorldRunResult result = RunWorld(options);
        EXPECT_EQ(result.code, 0) << result.error;
        return result;
    }

    // The sample world of seed 8 without a user as a run of `day` days ends
    // with it, report included: one run of 420 days, played once for every
    // test of the program that reads it, takes the world on each day the
    // tests read.
    static const WorldRunView& SeedEight(std::int32_t day) {
        WorldRunOptions options;
        options.dataDir = SampleDataFolder();
        options.seed = 8;
        options.days = 420;
        options.report = true;
        options.viewDays = {60, 100, 293, 294, 327, 328, 350, 359, 360, 400, 420};
        return test::SharedView("seed 8", options, day);
    }

    // SeedEight(day), once a second run of as many days, played apart, ended
    // with the same report and checksum.
    static const WorldRunView& SeedEightPlayedTwice(std::int32_t day) {
        WorldRunOptions options;
        options.dataDir = SampleDataFolder();
        options.seed = 8;
        options.days = day;
        options.report = true;
        const WorldRunView& first = SeedEight(day);
        const WorldRunResult second = RunWorld(options);
        EXPECT_EQ(second.code, 0) << second.error;
        EXPECT_EQ(first.report, second.report);
        EXPECT_EQ(first.checksum, second.checksum);
        return first;
    }
    // True when the report holds the line, its line end included.
    static bool HasLine(const std::string& report, const std::string& line) {
        return report.find(line + "\n") != std::string::npos;
    }

    std::string data_;
    test::TempDir dir_;
};

// Two runs of one seed write the same stream; a difference is named by its
// chunk, record and byte.
TEST_F(WorldRunnerTest, SameSeedGivesTheSameWorld) {
    const WorldRunResult first = Run(12345, 4);
    const WorldRunResult again = Run(12345, 4);
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(first), StreamOf(again)), "");
    EXPECT_EQ(first.checksum, again.checksum);
    EXPECT_EQ(first.daysRun, 4);
    // Each day moved the clock by exactly one day.
    const WorldRunResult start = Run(12345, 0);
    EXPECT_EQ(first.minutes - start.minutes, 4u * 1440u);
    EXPECT_NE(first.checksum, start.checksum);
}

// Saving part-way and loading into a world of another seed continues the
// same game: the checksum after the remaining days equals an unbroken run's.
TEST_F(WorldRunnerTest, SaveAndLoadContinueTheSameGame) {
    const std::string slot = (dir_.path() / "Varnok_1.SAV").string();
    const WorldRunResult saved = Run(777, 3, {}, slot);
    ASSERT_TRUE(std::filesystem::exists(slot));
    // A load gives back the saved world, agents included.
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(Run(5, 0, slot)), StreamOf(saved)), "");
    // Going on from the load with the saving run's attribute generator (it
    // lives for a program run and is not saved): the unbroken run's world.
    WorldRunOptions goOn;
    goOn.dataDir = data_;
    goOn.seed = 5;
    goOn.days = 2;
    goOn.loadPath = slot;
    goOn.attributeRandomState = saved.attributeRandomState;
    const WorldRunResult continued = RunWorld(goOn);
    ASSERT_EQ(continued.code, 0) << continued.error;
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(continued), StreamOf(Run(777, 5))), "");
    // The attribute generator's state at the load depends on the new game
    // before it, so the fitness drawn after the load may differ between two
    // loads of one file.
    EXPECT_EQ(test::FirstStreamDifference(WithoutFitness(Run(5, 2, slot)), WithoutFitness(Run(6, 2, slot))),
              "");
}

TEST_F(WorldRunnerTest, FailuresAreReportedWithoutAChecksum) {
    WorldRunOptions options;
    options.dataDir = (dir_.path() / "missing").string();
    WorldRunResult result = RunWorld(options);
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.error.find("data folder"), std::string::npos) << result.error;

    // A load of a missing file, and of a cut file, fails with the image's
    // code; the slot's file is left as it was.
    options.dataDir = data_;
    options.loadPath = (dir_.path() / "none.sav").string();
    result = RunWorld(options);
    EXPECT_NE(result.code, 0);
    EXPECT_EQ(result.checksum, 0u);

    const std::string slot = (dir_.path() / "Varnok_2.SAV").string();
    Run(1, 1, {}, slot);
    std::filesystem::resize_file(slot, 1000);
    options.loadPath = slot;
    result = RunWorld(options);
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.error.find("load"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("the file ends early"), std::string::npos) << result.error;
    EXPECT_EQ(std::filesystem::file_size(slot), 1000u);
}

// A load refused for a bad checksum names the group in the log (standard
// error and the log file) and the code in words.
TEST_F(WorldRunnerTest, ABadChecksumIsLoggedWithItsGroupAndInWords) {
    const fs::path slot = dir_.path() / "Varnok_3.SAV";
    const WorldRunResult saved = Run(9, 1, {}, slot.string());
    std::uint64_t sumsAt = 0;
    for (const SaveChunkMark& mark : saved.chunks) {
        if (mark.name == "CHECKSUM") sumsAt = mark.offset + SaveChunkHeader::kSize;
    }
    ASSERT_NE(sumsAt, 0u);
    test::SaveFileContents contents = test::ReadSaveFile(slot);
    // Every stored sum changed: the first group compared, the players, is named.
    ASSERT_TRUE(contents.Patch(sumsAt, std::vector<std::uint8_t>(48, 0x5A)));
    test::WriteSaveFile(slot, contents);

    WorldRunOptions options;
    options.dataDir = data_;
    options.loadPath = slot.string();
    options.logPath = (dir_.path() / "run.log").string();
    const WorldRunResult result = RunWorld(options);
    EXPECT_EQ(result.code, 18);
    EXPECT_NE(result.error.find("bad load checksum"), std::string::npos) << result.error;
    EXPECT_EQ(result.logLines, std::vector<std::string>{"Bad Load Checksum - Players"});
    EXPECT_EQ(ReadText(options.logPath), "Bad Load Checksum - Players\n");
}

// The sample set's archive holds the whole world: a folder with nothing but
// "library\wad.r2" and "library\wad.r2f" plays the same game as a folder of
// the loose files alone.
TEST_F(WorldRunnerTest, TheArchiveAloneGivesTheSameWorldAsTheLooseFiles) {
    ASSERT_TRUE(fs::exists(fs::path(data_) / "library" / "wad.r2"));
    ASSERT_TRUE(fs::exists(fs::path(data_) / "library" / "wad.r2f"));
    const fs::path archiveOnly = dir_.path() / "archive";
    fs::create_directories(archiveOnly / "library");
    fs::copy(fs::path(data_) / "library", archiveOnly / "library", fs::copy_options::recursive);
    const fs::path looseOnly = dir_.path() / "loose";
    fs::copy(data_, looseOnly, fs::copy_options::recursive);
    fs::remove_all(looseOnly / "library");

    WorldRunOptions options;
    options.seed = 31;
    options.days = 3;
    options.dataDir = archiveOnly.string();
    const WorldRunResult fromArchive = RunWorld(options);
    ASSERT_EQ(fromArchive.code, 0) << fromArchive.error;
    EXPECT_TRUE(fromArchive.usedArchive);
    EXPECT_TRUE(fromArchive.logLines.empty());
    options.dataDir = looseOnly.string();
    const WorldRunResult fromLoose = RunWorld(options);
    ASSERT_EQ(fromLoose.code, 0) << fromLoose.error;
    EXPECT_FALSE(fromLoose.usedArchive);
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(fromArchive), StreamOf(fromLoose)), "");
    EXPECT_EQ(fromArchive.checksum, fromLoose.checksum);
}

// Sixty days of the sample world from seed 8 run the clubs' decisions: the
// weekly squad statuses and the squad reviews of the summer window, whose
// bids the transfer market negotiates to completed moves. Two runs give the
// same summary and checksum. The figures are this run's, pinned (taken again
// when every message selector was built and the watched match's side
// management landed, when the national cups and European competitions ran
// and the sample world gained eighteen clubs, and when Castelvera's league
// and Division Two's play-offs joined the seasons, and when the sample's
// leagues took the ids the game's rules give them).
TEST_F(WorldRunnerTest, SixtyDaysOfClubDecisions) {
    const std::string& report = SeedEightPlayedTwice(60).report;
    EXPECT_TRUE(HasLine(report, "date: Thursday 24th August 2006")) << report;
    EXPECT_TRUE(HasLine(report, "squad status: 747 first, 652 second, 158 third, 42 fourth choice"))
        << report;
    EXPECT_TRUE(HasLine(report, "completed moves: 19")) << report;
    EXPECT_TRUE(HasLine(
        report,
        "transfer: Wendel Abernoth, SV Ostenbrack -> Halvinger SC, fee 170000, Thursday 29th June 2006"))
        << report;
    // The first matches of the season move the managers' reputations.
    EXPECT_TRUE(HasLine(report, "managers' reputation up / down: 35 / 19")) << report;
    EXPECT_TRUE(HasLine(report, "scout reports made: 0")) << report;
    EXPECT_TRUE(HasLine(report, "bids by computer clubs: 0")) << report;
    EXPECT_TRUE(HasLine(report, "clubs without a manager: 0")) << report;
}

// A hundred and twenty days of the sample world from seed 8: the computer
// clubs' bids run through the transfer market to completed moves, each listed
// with player, clubs, fee and date, and loans start between computer clubs.
// Seven top-division clubs of the sample world start with less than 500,000
// (data/world/clubs.txt), so they count as wealth class 2 until a sale lifts
// them above it: with more than 20 players they list a surplus player at
// each squad review (a young one for loan), and they strengthen their
// squads through loans only. A computer owner lends only a listed player.
// (Seed 7 was run until the sample clubs' strengths lay as a league's do:
// from then on seed 7 starts no loan in these days, and seed 8 was run
// until the national cups and European competitions ran; from then on
// seed 8 starts no loan in these days, and seed 3 was run until
// Castelvera's league and Division Two's play-offs joined the seasons: its
// loan then ends before the last day, and seed 8 is run again until the
// sample's leagues took the ids the game's rules give them: its loan then
// ends before the last day, and seed 6 is run.)
// The figures are this run's, pinned (taken again when every message
// selector was built and the watched match's side management landed, and
// when the sample squads were made league-like).
TEST_F(WorldRunnerTest, HundredTwentyDaysOfTransfersAndLoans) {
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 6;
    options.days = 120;
    options.report = true;
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    // "key: value" lines looked up by key; repeated keys gathered in order.
    std::map<std::string, std::vector<std::string>> values;
    std::size_t start = 0;
    for (std::size_t end; (end = result.report.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = result.report.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) values[line.substr(0, colon)].push_back(line.substr(colon + 2));
    }
    const auto one = [&](const std::string& key) {
        return values[key].size() == 1 ? values[key][0] : std::string("(missing or repeated)");
    };
    EXPECT_EQ(one("date"), "Monday 23rd October 2006");
    EXPECT_EQ(one("completed moves"), "19");
    ASSERT_EQ(values["transfer"].size(), 19u) << result.report;
    EXPECT_EQ(values["transfer"][0],
              "Varro Farrandel, Glasmoor Harriers -> Dunreith Burnside, fee 330000, Thursday 29th June 2006");
    EXPECT_EQ(values["transfer"][18],
              "Zane Rennard, Ostenbrack Nord -> SV Ostenbrack, fee 210000, Saturday 19th August 2006");
    EXPECT_EQ(one("transfer listed"), "4");
    EXPECT_EQ(one("loan listed"), "2");
    EXPECT_EQ(one("loans started"), "1");
    EXPECT_EQ(values["loan started"],
              (std::vector<std::string>{
                  "Morvan Yarrowby, CF Torreblanca -> FC Wessendorf, Wednesday 16th August 2006"}))
        << result.report;
    // The loan runs on past the last day.
    EXPECT_EQ(one("loans"), "1");
    EXPECT_EQ(values["loan"],
              (std::vector<std::string>{"Morvan Yarrowby, CF Torreblanca -> FC Wessendorf, state 13, "
                                        "due Saturday 4th August 2007"}))
        << result.report;
}

// Four hundred days of the sample world from seed 8 cross 1 July 2007, the
// first season reset at which players may retire early. The players' day
// runs for every player every day; two runs end with the same world, the
// global generator's state included (the checksum covers the saved
// generator). The leagues' season closes run every player's end-of-season
// step, where players retire (eleven at the first season's closes, two
// careers ended before them and one after; the next test finds the days).
// The figures are this run's,
// pinned (taken again when every message selector was built and the watched
// match's side management landed, when the count of retirements took in the
// season's end, when the transfer market read the players' contracts
// and the managers' ability, and when the sample squads were made
// league-like, with fewer players past thirty, when the national cups and
// European competitions ran and the sample world gained eighteen clubs, and
// when Castelvera's league and Division Two's play-offs joined the seasons,
// and when the sample's leagues took the ids the game's rules give them).
TEST_F(WorldRunnerTest, FourHundredDaysRunThePlayersDayDeterministically) {
    const std::string& report = SeedEightPlayedTwice(400).report;
    EXPECT_TRUE(HasLine(report, "date: Monday 30th July 2007")) << report;
    EXPECT_TRUE(HasLine(report, "completed moves: 124")) << report;
    EXPECT_TRUE(HasLine(report, "free agents: 12")) << report;
    EXPECT_TRUE(HasLine(report, "generated players: 0")) << report;
    EXPECT_TRUE(HasLine(report, "players retired: 14")) << report;
}

// Four hundred days take in a whole season: the fixtures listed by club
// after every league match (the striker news, the league runs) and the bid
// reviews of every club over every player. The checksums were taken before
// those went through the fixture system's club index and worked each
// club's strength out once per review; the same seeds give the same worlds.
// (Taken again when no squad kept two players of one name, and again when
// none kept two of one short name: the checksums count the players' name
// ids, and the worlds' streams are unchanged. Taken again when the sample's
// leagues took the ids the game's rules give them, Castelvera's league
// became one of three meetings a pair and its champion entered the Shield.)
TEST_F(WorldRunnerTest, ASeasonsStreamIsTheOneTakenBeforeTheFixtureIndex) {
    EXPECT_EQ(FormatChecksum(SeedEight(400).checksum), "57a934273fe52aa6");
    EXPECT_EQ(FormatChecksum(Run(777, 400).checksum), "37bfaf5b0b072335");
    // A human user at club 3: his matches played live, his club skipped by
    // the bid reviews (taken again when a player leaving his club stopped
    // leaving the user's own tactic a man short, and again when his
    // training came to count and his record kept its job offer day).
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 777;
    options.days = 400;
    options.userClub = 3;
    const WorldRunResult user = RunWorld(options);
    ASSERT_EQ(user.code, 0) << user.error;
    EXPECT_EQ(FormatChecksum(user.checksum), "8155141affe02752");
}

// Nobody retires in 2006: the first career of seed 8 ends on 15 April 2007
// (day 294), one more on 6 May 2007 (day 315), three on 12 May 2007 (day
// 321), at the close of Castelvera's season, and eight at the close of the
// Albrenn seasons on 19 May 2007 (day 328); each such player's record
// becomes a new youngster.
// Pinned (taken again when clubs sacked their managers and closed their
// seasons, when level ties the away-goals rule decides stopped going to a
// shoot-out, when the count took in the retirements at a season's end, and
// when the transfer market read the players' contracts and the managers'
// ability, when the sample squads were made league-like, and when the
// sample's leagues took the ids the game's rules give them).
TEST_F(WorldRunnerTest, TheFirstRetirementComesAfter2006) {
    const WorldRunView& first = SeedEight(293);
    EXPECT_NE(first.report.find("date: Saturday 14th April 2007\n"), std::string::npos) << first.report;
    EXPECT_NE(first.report.find("\nplayers retired: 0\n"), std::string::npos) << first.report;
    const WorldRunView& ended = SeedEight(294);
    EXPECT_NE(ended.report.find("\nplayers retired: 1\n"), std::string::npos) << ended.report;
    const WorldRunView& before = SeedEight(327);
    EXPECT_NE(before.report.find("date: Friday 18th May 2007\n"), std::string::npos) << before.report;
    EXPECT_NE(before.report.find("\nplayers retired: 5\n"), std::string::npos) << before.report;
    const WorldRunView& after = SeedEight(328);
    EXPECT_NE(after.report.find("\nplayers retired: 13\n"), std::string::npos) << after.report;
}

// The yearly reset on 20 June removes the finished season's fixtures; the
// report keeps that season's figures, as "last season ...", until the next
// season's first match: on seed 8 the day before the reset (day 359) and
// days 360 and 400 show the same 755 matches, goals per match, shares and
// cup winners, and the form lines name the clubs; by day 420 the new season
// has its own matches and the last season's lines are gone. Before, day 365
// showed "matches played: 0", no cup winner and empty form lines.
// "players retired" counts every career that ended: each one gives its
// record a new birth date, which a day hook sees.
TEST_F(WorldRunnerTest, TheReportKeepsTheFinishedSeasonUntilTheNextSeasonsFirstMatch) {
    const auto run = [&](std::int32_t days, std::int32_t* careersEnded = nullptr) {
        if (!careersEnded) return SeedEight(days).report;
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = 8;
        options.report = true;
        options.days = days;
        std::map<const void*, std::uint32_t> born;
        options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
            world.Players().ForEachConst([&](const Player& player) {
                auto [it, added] = born.emplace(&player, player.GetBirthDate());
                if (!added && it->second != player.GetBirthDate()) ++*careersEnded;
                it->second = player.GetBirthDate();
            });
            return std::string();
        };
        const WorldRunResult result = RunWorld(options);
        EXPECT_EQ(result.code, 0) << result.error;
        return result.report;
    };
    // The report's lines that begin with `start`, the start taken off.
    const auto lines = [](const std::string& report, const std::string& start) {
        std::vector<std::string> found;
        for (std::size_t at = report.find("\n" + start); at != std::string::npos;
             at = report.find("\n" + start, at + 1)) {
            const std::size_t from = at + 1 + start.size();
            found.push_back(report.substr(from, report.find('\n', from) - from));
        }
        return found;
    };
    static constexpr const char* kFigures[] = {
        "matches played: ", "goals per match: ", "home wins: ",  "draws: ",          "away wins: ",
        "extra time: ",     "shoot-outs: ",      "cup winner: ", "european winner: "};
    const std::string eve = run(359);
    EXPECT_EQ(lines(eve, "matches played: "), std::vector<std::string>{"755"});
    EXPECT_TRUE(lines(eve, "last season ").empty());
    std::int32_t careersEnded = 0;
    std::string dayReport;
    for (const std::int32_t day : {360, 400}) {
        SCOPED_TRACE(day);
        const std::string after = run(day, day == 400 ? &careersEnded : nullptr);
        dayReport = after;
        EXPECT_EQ(lines(after, "matches played: "), std::vector<std::string>{"0"});
        for (const char* figure : kFigures) {
            EXPECT_FALSE(lines(eve, figure).empty()) << figure;
            EXPECT_EQ(lines(after, std::string("last season ") + figure), lines(eve, figure)) << figure;
        }
        const std::vector<std::string> form = lines(after, "last season form: ");
        ASSERT_FALSE(form.empty());
        EXPECT_EQ(form, lines(eve, "form: "));
        EXPECT_NE(form.front().find("Sallowby Athletic 15 (5-0-1)"), std::string::npos) << form.front();
    }
    EXPECT_EQ(careersEnded, 14);
    EXPECT_EQ(lines(dayReport, "players retired: "), std::vector<std::string>{std::to_string(careersEnded)});
    const std::string next = run(420);
    EXPECT_EQ(lines(next, "matches played: "), std::vector<std::string>{"53"});
    EXPECT_TRUE(lines(next, "last season ").empty());
}

// A whole season of the sample world, every fixture played by the quick
// match: the divisions and
// cup rounds draw and schedule their fixtures, the two-legged semi-finals
// get two match days, the pool draws the quarter-finals' losers, and the
// next season's draw swaps the last club of Division One with the first of
// Division Two.
TEST_F(WorldRunnerTest, ASeasonDrawsSchedulesAndPromotes) {
    // "key: value" lines gathered by key, in order.
    const auto lines = [](const std::string& report) {
        std::map<std::string, std::vector<std::string>> values;
        std::size_t start = 0;
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = report.substr(start, end - start);
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) values[line.substr(0, colon)].push_back(line.substr(colon + 2));
        }
        return values;
    };
    const auto entrants = [](const std::vector<std::string>& all, const std::string& id) {
        std::set<std::string> clubs;
        for (const std::string& line : all) {
            if (line.rfind(id + " ", 0) != 0) continue;
            std::string rest = line.substr(id.size() + 1);
            for (std::size_t at; (at = rest.find(", ")) != std::string::npos; rest = rest.substr(at + 2)) {
                clubs.insert(rest.substr(0, at));
            }
            if (!rest.empty()) clubs.insert(rest);
        }
        return clubs;
    };
    // 10 June 2007: the season has ended (24 May); the yearly reset of 20
    // June empties this year's tables, and the next draw is on 20 July.
    const WorldRunView& ended = SeedEight(350);
    auto before = lines(ended.report);
    std::vector<std::string> schedules = before["schedule"];
    const auto scheduled = [&](const std::string& prefix) {
        return std::any_of(schedules.begin(), schedules.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    // Ten clubs twice: 2(n - 1) = 18 match days of five fixtures.
    EXPECT_TRUE(scheduled("1 90 fixtures on 18 days")) << ended.report;
    EXPECT_TRUE(scheduled("2 90 fixtures on 18 days")) << ended.report;
    EXPECT_TRUE(scheduled("3 4 fixtures on 1 days")) << ended.report;
    EXPECT_TRUE(scheduled("4 4 fixtures on 2 days")) << ended.report;
    EXPECT_TRUE(scheduled("5 1 fixtures on 1 days")) << ended.report;
    EXPECT_FALSE(scheduled("7 ")) << ended.report;
    EXPECT_EQ(entrants(before["entrants"], "7").size(), 4u) << ended.report;
    EXPECT_EQ(entrants(before["entrants"], "4").size(), 4u) << ended.report;
    const std::set<std::string> oneBefore = entrants(before["entrants"], "1");
    const std::set<std::string> twoBefore = entrants(before["entrants"], "2");
    ASSERT_EQ(oneBefore.size(), 10u);
    ASSERT_EQ(twoBefore.size(), 10u);

    // 30 July 2007: the new season is drawn.
    const WorldRunView& drawn = SeedEight(400);
    auto after = lines(drawn.report);
    const std::set<std::string> oneAfter = entrants(after["entrants"], "1");
    const std::set<std::string> twoAfter = entrants(after["entrants"], "2");
    ASSERT_EQ(oneAfter.size(), 10u) << drawn.report;
    ASSERT_EQ(twoAfter.size(), 10u) << drawn.report;
    std::vector<std::string> down, up;
    std::set_difference(oneBefore.begin(), oneBefore.end(), oneAfter.begin(), oneAfter.end(),
                        std::back_inserter(down));
    std::set_difference(oneAfter.begin(), oneAfter.end(), oneBefore.begin(), oneBefore.end(),
                        std::back_inserter(up));
    // The last two go down; the champion and the play-offs' winner go up.
    ASSERT_EQ(down.size(), 2u) << drawn.report;
    ASSERT_EQ(up.size(), 2u) << drawn.report;
    for (const std::string& club : up) EXPECT_TRUE(twoBefore.count(club)) << club;
    for (const std::string& club : down) EXPECT_TRUE(twoAfter.count(club)) << club;
    schedules = after["schedule"];
    EXPECT_TRUE(scheduled("1 90 fixtures on 18 days")) << drawn.report;
}

// A whole season of the sample world played by the quick simulation (seed
// 8, 350 days to 10 June 2007, after the season's last match day): every
// fixture is played, the five ten-club leagues' tables hold eighteen
// matches a club with wins matching losses and goals for matching goals against,
// the two European groups six matches a club, the ten national cups' and
// both European finals have a winner, players were booked and scored, and by the 100th
// day booked players carry a ban (pinned: six players, ten before the
// sample's leagues took the ids the game's rules give them, six before
// Castelvera's league ran, one before the cups ran). The next season's draw
// (400 days) promotes the first of Division Two's final table and relegates
// the last of Division One's. Two runs of the seed end with the same world;
// another seed's differs, and the difference names its chunk.
TEST_F(WorldRunnerTest, AQuickSimulatedSeasonFillsTablesCupsAndPlayers) {
    const auto lines = [](const std::string& report) {
        std::map<std::string, std::vector<std::string>> values;
        std::size_t start = 0;
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = report.substr(start, end - start);
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) values[line.substr(0, colon)].push_back(line.substr(colon + 2));
        }
        return values;
    };
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 350;
    options.report = true;
    const WorldRunView& season = SeedEight(350);
    auto values = lines(season.report);
    ASSERT_EQ(values["fixtures"].size(), 1u);
    EXPECT_NE(values["fixtures"][0], "0");
    EXPECT_EQ(values["fixtures played"], values["fixtures"]) << season.report;
    EXPECT_EQ(values["matches played"], values["fixtures"]) << season.report;

    // "<id> <place>. <club words> <played> <won> <drawn> <lost> <for>-<against> <points>"
    struct Row {
        std::string id, club;
        int played = 0, won = 0, drawn = 0, lost = 0, goalsFor = 0, goalsAgainst = 0, points = 0;
    };
    const auto parse = [](const std::string& line) {
        Row row;
        std::vector<std::string> words;
        for (std::size_t at = 0, next; at <= line.size(); at = next + 1) {
            next = line.find(' ', at);
            if (next == std::string::npos) next = line.size();
            words.push_back(line.substr(at, next - at));
        }
        row.id = words[0];
        for (std::size_t w = 2; w + 6 < words.size(); ++w)
            row.club += (row.club.empty() ? "" : " ") + words[w];
        const std::size_t n = words.size();
        row.played = std::stoi(words[n - 6]);
        row.won = std::stoi(words[n - 5]);
        row.drawn = std::stoi(words[n - 4]);
        row.lost = std::stoi(words[n - 3]);
        const std::string& goals = words[n - 2];
        row.goalsFor = std::stoi(goals.substr(0, goals.find('-')));
        row.goalsAgainst = std::stoi(goals.substr(goals.find('-') + 1));
        row.points = std::stoi(words[n - 1]);
        return row;
    };
    std::map<std::string, std::vector<Row>> tables;
    for (const std::string& line : values["final table"]) {
        const Row row = parse(line);
        tables[row.id].push_back(row);
    }
    ASSERT_EQ(tables.size(), 6u) << season.report;
    for (const auto& [id, rows] : tables) {
        SCOPED_TRACE("division " + id);
        // Ten clubs twice: eighteen matches each; Castelvera's twelve three
        // times: 33. Three points a win, one a draw.
        const bool castelvera = id == "94";
        const int matches = castelvera ? 33 : 18;
        ASSERT_EQ(rows.size(), castelvera ? 12u : 10u);
        int won = 0, lost = 0, goalsFor = 0, goalsAgainst = 0;
        for (const Row& row : rows) {
            EXPECT_EQ(row.played, matches) << row.club;
            EXPECT_EQ(row.won + row.drawn + row.lost, matches) << row.club;
            EXPECT_EQ(row.points, 3 * row.won + row.drawn) << row.club;
            won += row.won;
            lost += row.lost;
            goalsFor += row.goalsFor;
            goalsAgainst += row.goalsAgainst;
        }
        EXPECT_EQ(won, lost);
        EXPECT_EQ(goalsFor, goalsAgainst);
        for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_GE(rows[r - 1].points, rows[r].points);
    }
    // The European groups: four clubs, each pair twice.
    std::map<std::string, std::vector<Row>> groups;
    for (const std::string& line : values["final group table"]) {
        const Row row = parse(line);
        groups[row.id].push_back(row);
    }
    ASSERT_EQ(groups.size(), 2u) << season.report;
    for (const auto& [id, rows] : groups) {
        ASSERT_EQ(rows.size(), 4u) << id;
        for (const Row& row : rows) EXPECT_EQ(row.played, 6) << row.club;
    }
    // Every final of the season: the Albrenn Cup and the nine national cups
    // and trophies, and the two European competitions.
    EXPECT_EQ(values["cup winner"].size(), 10u) << season.report;
    ASSERT_EQ(values["european winner"].size(), 2u) << season.report;
    ASSERT_FALSE(values["top scorer"].empty()) << season.report;
    ASSERT_EQ(values["players booked"].size(), 1u);
    EXPECT_NE(values["players booked"][0], "0");

    const WorldRunView& hundred = SeedEight(100);
    EXPECT_EQ(lines(hundred.report)["players suspended"], std::vector<std::string>{"6"}) << hundred.report;

    const WorldRunResult again = RunWorld(options);
    ASSERT_EQ(again.code, 0) << again.error;
    EXPECT_EQ(test::FirstStreamDifference({season.stream, season.chunks}, StreamOf(again)), "");
    EXPECT_EQ(season.checksum, again.checksum);
    EXPECT_EQ(season.report, again.report);
    options.seed = 9;
    const WorldRunResult other = RunWorld(options);
    ASSERT_EQ(other.code, 0) << other.error;
    const std::string difference =
        test::FirstStreamDifference({season.stream, season.chunks}, StreamOf(other));
    EXPECT_EQ(difference.rfind("chunk \"", 0), 0u) << difference;
    EXPECT_NE(season.checksum, other.checksum);

    // The next season: the first of Division Two's final table went up and
    // the last of Division One's went down.
    const WorldRunView& next = SeedEight(400);
    std::map<std::string, std::set<std::string>> entrants;
    auto nextValues = lines(next.report);
    for (const std::string& line : nextValues["entrants"]) {
        const std::string id = line.substr(0, line.find(' '));
        if (line.size() <= id.size() + 1) continue;
        std::string rest = line.substr(id.size() + 1);
        for (std::size_t at; (at = rest.find(", ")) != std::string::npos; rest = rest.substr(at + 2)) {
            entrants[id].insert(rest.substr(0, at));
        }
        if (!rest.empty()) entrants[id].insert(rest);
    }
    const std::string champion2 = tables["2"].front().club;
    const std::string last1 = tables["1"].back().club;
    EXPECT_TRUE(entrants["1"].count(champion2)) << next.report;
    EXPECT_TRUE(entrants["2"].count(last1)) << next.report;
    EXPECT_FALSE(entrants["1"].count(last1)) << next.report;
}

// The season of the sample's Albrenn and Hestria leagues (Division One, id
// 1; Hestria's league, id 10; Division Two, id 3) ends on Saturday 19th May
// 2007, 328 days
// after the new game. That day each gives its player, young player and
// manager of the season and its top scorer of the season into its award
// lists, and the report names its best eleven; the day before no season
// award exists yet. The award lists (monthly and season) come back from a
// save, and a second run of the seed reports the same. The winners are this
// run's, pinned.
TEST_F(WorldRunnerTest, EverySampleLeagueHasItsSeasonAwardsOnTheDayItEnded) {
    // The lines of the given keys, in order.
    const auto linesOf = [](const std::string& report, std::initializer_list<const char*> keys) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = report.substr(start, end - start);
            for (const char* key : keys) {
                if (line.rfind(std::string(key) + ": ", 0) == 0) lines.push_back(line);
            }
        }
        return lines;
    };
    static constexpr const char* kSeasonAwards[] = {"player of the season", "young player of the season",
                                                    "manager of the season", "top scorer of the season"};
    const auto countAward = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    const WorldRunView& before = SeedEight(327);
    ASSERT_NE(before.report.find("date: Friday 18th May 2007\n"), std::string::npos) << before.report;
    const std::vector<std::string> awardsBefore = linesOf(before.report, {"awards"});
    for (const char* award : kSeasonAwards) {
        for (const char* id : {"1", "10", "3"}) {
            EXPECT_EQ(countAward(awardsBefore, std::string("awards: ") + id + " " + award + ": "), 0)
                << award;
        }
    }

    const WorldRunView& ended = SeedEight(328);
    ASSERT_NE(ended.report.find("date: Saturday 19th May 2007\n"), std::string::npos) << ended.report;
    const std::vector<std::string> awards = linesOf(ended.report, {"awards", "best eleven"});
    for (const char* id : {"1", "10", "3"}) {
        SCOPED_TRACE(std::string("league ") + id);
        for (const char* award : kSeasonAwards) {
            EXPECT_EQ(countAward(awards, std::string("awards: ") + id + " " + award + ": "), 1) << award;
        }
        const std::string eleven = "best eleven: " + std::string(id) + " ";
        const auto line = std::find_if(awards.begin(), awards.end(),
                                       [&](const std::string& l) { return l.rfind(eleven, 0) == 0; });
        ASSERT_NE(line, awards.end()) << ended.report;
        // Eleven names, comma-separated.
        EXPECT_EQ(std::count(line->begin(), line->end(), ','), 10) << *line;
    }
    const auto has = [&](const std::string& line) {
        return std::find(awards.begin(), awards.end(), line) != awards.end();
    };
    EXPECT_TRUE(has("awards: 1 player of the season: Vidar Kastelby 894")) << ended.report;
    EXPECT_TRUE(has("awards: 10 manager of the season: Dietmar Jangworth 1")) << ended.report;
    EXPECT_TRUE(has("awards: 3 young player of the season: Lenno Brunholt 822")) << ended.report;
    // The value kept for the top scorer is his goals per counted match.
    EXPECT_TRUE(has("awards: 3 top scorer of the season: Emmet Penharrow 1")) << ended.report;

    // A second run of the seed reports the same, and its save of day 328,
    // loaded into a new game, gives the award lists back.
    const std::string slot = (dir_.path() / "Varnok_4.SAV").string();
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 328;
    options.report = true;
    options.savePath = slot;
    const WorldRunResult again = RunWorld(options);
    ASSERT_EQ(again.code, 0) << again.error;
    EXPECT_EQ(again.checksum, ended.checksum);
    EXPECT_EQ(again.report, ended.report);
    WorldRunOptions load;
    load.dataDir = data_;
    load.seed = 3;
    load.loadPath = slot;
    load.report = true;
    const WorldRunResult loaded = RunWorld(load);
    ASSERT_EQ(loaded.code, 0) << loaded.error;
    EXPECT_EQ(linesOf(loaded.report, {"awards"}), linesOf(ended.report, {"awards"})) << loaded.report;
    // The best eleven the report works out again from the played fixtures is
    // the same too: each day's fixtures keep their order through the load,
    // so the players are met in the same order and equal ratings fall alike.
    EXPECT_EQ(linesOf(loaded.report, {"best eleven"}), linesOf(ended.report, {"best eleven"}))
        << loaded.report;
}

// The summary after a run: the date, the populations of the sample sources
// (countries.txt, cities.txt, stadiums.txt, managers.txt, clubs.txt) and
// each league with its clubs.
TEST_F(WorldRunnerTest, TheReportSummarisesTheWorld) {
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 2;
    options.report = true;
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    // Each line is "key: value"; the keys are looked up, so a section added
    // later does not move the others. Lines of a repeated key ("league",
    // "transfer", "loan", "next fixture") are gathered in order.
    std::map<std::string, std::string> values;
    std::vector<std::string> leagues;
    std::size_t start = 0;
    for (std::size_t end; (end = result.report.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = result.report.substr(start, end - start);
        if (line.rfind("league ", 0) == 0) {
            leagues.push_back(line);
            continue;
        }
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        values.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    EXPECT_EQ(values["date"], "Tuesday 27th June 2006");
    EXPECT_EQ(values["countries"], "27");
    EXPECT_EQ(values["cities"], "49");
    EXPECT_EQ(values["stadiums"], "69");
    // Every club of world/clubs.txt and every player the generator made for
    // them (22 to 25 a club from its fixed seed), through the leagues.
    EXPECT_EQ(values["clubs"], "68");
    EXPECT_EQ(values["players"], "1599");
    // 124 scouts and 99 each of coaches, physios and commercial managers.
    EXPECT_EQ(values["staff"], "421");
    EXPECT_EQ(values["managers"], "88");
    EXPECT_EQ(values["scouts"], "124 (0 at clubs)");
    // The roles seed 8 draws; nobody works for a club before a user takes one over.
    EXPECT_EQ(values["coaches"], "99 (0 at clubs), first team 23, youth 19, goalkeeping 26, fitness 31");
    EXPECT_EQ(values["physios"], "99 (0 at clubs)");
    EXPECT_EQ(values["commercial managers"], "99 (0 at clubs)");
    EXPECT_EQ(values["agents"], "99");
    // The names of the 1599 sample players, at most 10 characters, per country.
    EXPECT_EQ(values["name pools"], "564 first names, 652 surnames, 27 countries");
    // The balances of world/clubs.txt, each at least 250,000.
    EXPECT_EQ(values["club money"], "178100000");
    // The television deal the new game makes; no club has signed anyone yet.
    EXPECT_EQ(values["contracts"], "1");
    // The first squad reviews of the open summer window start a bid in the
    // first two days of this seed (pinned; none before the sample world
    // gained eighteen clubs, two before Castelvera's league ran, one before
    // the sample's leagues took the ids the game's rules give them).
    EXPECT_EQ(values["transfer negotiations"], "2");
    EXPECT_EQ(values["completed moves"], "0");
    EXPECT_EQ(values["loans"], "0");
    // No new week yet: every player still has the squad status he started with.
    EXPECT_EQ(values["squad status"], "1599 first, 0 second, 0 third, 0 fourth choice");
    EXPECT_EQ(values["bids by computer clubs"], "2");
    EXPECT_EQ(values["clubs without a manager"], "0");
    // No competition of the sample set has drawn its fixtures yet.
    EXPECT_EQ(values["fixtures"], "0");
    EXPECT_EQ(values["fixtures played"], "0");
    EXPECT_EQ(values["match days"], "0");
    EXPECT_EQ(
        leagues,
        (std::vector<std::string>{
            "league 1 Albrenn Division One (10 clubs): Harrowmere Athletic, Kestrow Rovers, Port Aldine "
            "Town, "
            "Harrowmere Wanderers, Aldine Harbour FC, Kestrow Town, Brackenfold United, Wethermoor City, "
            "Sallowby Athletic, Cindersea Rangers",
            "league 3 Albrenn Division Two (10 clubs): Glasmoor Thistle, Dunreith Albion, Glasmoor Harriers, "
            "Dunreith Burnside, Kilbrae Rovers, Strathmorven FC, Inverlochan Caledonian, Glasmoor "
            "Academicals, "
            "Dunreith Thistle, Kilbrae Star",
            "league 10 Hestria Landesliga (10 clubs): SV Ostenbrack, Halvinger FC, TuS Dornfeld, Ostenbrack "
            "Nord, "
            "FC Wessendorf, SC Kaltenbrunn, Halvinger SV, VfR Dornfeld, Eintracht Wessendorf, Ostenbrack 05",
            "league 13 Vallonde Premiere Ligue (10 clubs): AS Belcastre, Roumesse Olympique, Etoile de "
            "Belcastre, FC Roumesse Sud, Racing Belcastre, Stade Roumessois, Belcastre Athletique, AS "
            "Roumesse Nord, Union Belcastre, Olympique Roumesse",
            "league 16 Tavoria Serie Prima (10 clubs): AC Savrenna, Montelvio Calcio, Savrenna Sporting, US "
            "Montelvio, Juventina Savrenna, Montelvio Azzurra, Savrenna Virtus, Pro Montelvio, Savrenna "
            "Lazio, Montelvio Fortitudo",
            "league 19 Castelvera Primera Liga (12 clubs): Deportivo Alvarosa, CD Puerto Caldeiro, Santa "
            "Irvena CF, Union Alvarosa, Real Sporting Caldeiro, Atletico Irvena, CD Montalbar, UD Sierra "
            "Gorda, Racing Valdemora, CF Torreblanca, SD Alvarosa Norte, Club Nautico Caldeiro",
        }));
    // Without --report nothing is summarised.
    options.report = false;
    EXPECT_EQ(RunWorld(options).report, "");
}

// What the program itself printed and answered.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    std::string log;
    // The most memory the program held at once.
    long maxResidentKb = 0;
};

// Runs varnok-world with `args`, its user folder below `home`; with a
// `fileSizeLimit`, under that limit on the size of any file it writes
// (setrlimit in the child, as `ulimit -f` does).
ToolRun RunTool(const fs::path& home, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    const fs::path outFile = home / "stdout.txt";
    const fs::path errFile = home / "stderr.txt";
    std::vector<std::string> words{test::ToolPath("varnok-world")};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_DATA_HOME=" + (home / "user").string(), "HOME=" + home.string()};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    ToolRun run;
    if (fileSizeLimit != 0) {
        // Only calls that are safe between fork and exec in the child.
        const pid_t child = fork();
        if (child == 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 ||
                dup2(err, 2) < 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        EXPECT_GT(child, 0);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        // A program ended by a signal (SIGXFSZ) answers -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(outFile);
        run.err = ReadText(errFile);
        run.log = ReadText(home / "user" / "varnok" / "varnok-world.log");
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxResidentKb = usage.ru_maxrss;
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    run.log = ReadText(home / "user" / "varnok" / "varnok-world.log");
    return run;
}

// Data removed from a copy of the sample set makes the new game report a
// problem: the program says what is missing (standard error and the log file
// in the user folder) and fails, unless told to go on.
TEST_F(WorldRunnerTest, MissingDataStopsTheProgramWithTheProblem) {
    struct Fixture {
        const char* name;
        std::vector<std::string> removed;
        std::vector<std::string> said;
    };
    const Fixture fixtures[] = {
        {"complete_data", {}, {}},
        {"no_stadium_file",
         {"ASSETS/WORLD/STADIUMS.BIN"},
         {"New game: PnP Initialise Stadiums: Problem (result 13)"}},
        {"no_string_tables",
         {"ASSETS/WORLD/STRING.SIN", "ASSETS/WORLD/STRING.SOF", "english/P_STRING.SIN",
          "english/P_STRING.SOF"},
         {"New game: Init m_strings: text file missing or empty: ASSETS\\WORLD\\STRING.SIN",
          "New game: Init m_pstrings: text file missing or empty: .\\english\\P_STRING.SIN",
          // Without the world's texts no definition can name its data folder.
          "Kick-start: PnP Initialise PNP Competitions: Problem (result 4)"}},
        {"no_message_files",
         {"english/MESSAGES.BIN", "english/MESSAGES.SIN", "english/MESSAGES.SOF"},
         {"Messages: .\\english\\MESSAGES.BIN is missing or empty; no messages can be posted"}},
        {"no_language_folder",
         {"english"},
         {"New game: Init m_pstrings: text file missing or empty: .\\english\\P_STRING.SIN",
          "Messages: .\\english\\MESSAGES.BIN is missing or empty; no messages can be posted"}},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        test::TempDir home;
        const fs::path data = home.path() / "data";
        fs::copy(data_, data, fs::copy_options::recursive);
        // The loose files alone: the archive would stand in for a removed file.
        fs::remove_all(data / "library");
        for (const std::string& r : f.removed) ASSERT_TRUE(fs::remove_all(data / r) > 0) << r;

        std::string lines;
        for (const std::string& text : f.said) lines += text + "\n";
        const ToolRun stopped = RunTool(home.path(), {"--data", data.string(), "--days", "2"});
        const ToolRun onward = RunTool(home.path(), {"--data", data.string(), "--days", "2", "--keep-going"});
        EXPECT_EQ(onward.log, lines);
        EXPECT_EQ(onward.err, lines);
        EXPECT_EQ(onward.status, 0);
        EXPECT_EQ(onward.out.rfind("world checksum: ", 0), 0u) << onward.out;
        if (f.said.empty()) {
            EXPECT_EQ(stopped.status, 0);
            EXPECT_EQ(stopped.out, onward.out);
            continue;
        }
        EXPECT_EQ(stopped.status, 1);
        EXPECT_EQ(stopped.out, "");
        EXPECT_EQ(stopped.log, lines);
        EXPECT_EQ(stopped.err.rfind(lines, 0), 0u) << stopped.err;
        EXPECT_NE(stopped.err.find("varnok-world: the new game reported a problem: " + f.said[0]),
                  std::string::npos)
            << stopped.err;
    }
}

// A world file whose name ids point past the world's text table (every
// country's names and every stadium's name): the new game runs, and the
// list of active countries names each row with an empty name, never a
// crash.
TEST_F(WorldRunnerTest, NameIdsPastTheTextTableListAsEmptyNames) {
    test::TempDir home;
    const fs::path data = home.path() / "data";
    fs::copy(data_, data, fs::copy_options::recursive);
    // The loose files alone: the archive would stand in for the changed ones.
    fs::remove_all(data / "library");
    constexpr std::uint16_t kPastTheTable = 0xFFFF;
    // Each record's name id fields (offsets within the record).
    const struct {
        const char* file;
        std::size_t recordSize;
        std::vector<std::size_t> nameIds;
    } files[] = {
        {"ASSETS/WORLD/COUNTRIES.BIN", 20, {0, 8, 10, 12}},
        {"ASSETS/WORLD/STADIUMS.BIN", 12, {4}},
    };
    for (const auto& f : files) {
        std::vector<std::uint8_t> bytes = test::ReadFileBytes(data / f.file);
        ASSERT_GT(bytes.size(), 16u) << f.file;
        for (std::size_t at = 16; at + f.recordSize <= bytes.size(); at += f.recordSize) {
            for (const std::size_t field : f.nameIds) {
                bytes[at + field] = kPastTheTable & 0xFF;
                bytes[at + field + 1] = kPastTheTable >> 8;
            }
        }
        test::WriteFileBytes(data / f.file, bytes);
    }
    const ToolRun run = RunTool(home.path(), {"--data", data.string(), "--days", "2", "--list", "35"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t head = run.out.find("List 35: ");
    ASSERT_NE(head, std::string::npos) << run.out;
    std::size_t rows = 0;
    std::istringstream lines(run.out.substr(run.out.find('\n', head) + 1));
    // "%3d  %2u:%-5u " (the row's number, type and index), then its name.
    constexpr std::size_t kRowHead = 14;
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        EXPECT_EQ(line.substr(5, 3), "18:") << line;
        EXPECT_EQ(line.size(), kRowHead) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0u) << run.out;
}

// A save past the process's file-size limit fails with the save's write
// error instead of ending the program: the earlier save of the slot stays as
// it was and no temporary file is left.
TEST_F(WorldRunnerTest, ASavePastTheFileSizeLimitFailsAndKeepsTheEarlierSave) {
    test::TempDir home;
    const fs::path save = home.path() / "game.sav";
    const ToolRun first = RunTool(home.path(), {"--data", data_, "--save", save.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string earlier = ReadText(save);
    ASSERT_GT(earlier.size(), 4096u);
    const ToolRun limited = RunTool(home.path(), {"--data", data_, "--days", "1", "--save", save.string()},
                                    static_cast<rlim_t>(earlier.size() / 2));
    EXPECT_EQ(limited.status, 1) << limited.err;
    EXPECT_NE(limited.err.find(SaveResultText(SaveImage::kWriteFailed)), std::string::npos) << limited.err;
    EXPECT_EQ(ReadText(save), earlier);
    EXPECT_FALSE(fs::exists(save.string() + SaveImage::kTempSuffix));
}

// A folder at the path of --save, or at its temporary name: the save fails
// naming it with its path, and the folder stays.
TEST_F(WorldRunnerTest, ASaveThatSomethingStandsInTheWayOfNamesIt) {
    test::TempDir home;
    const fs::path save = home.path() / "game.sav";
    const fs::path temporary = save.string() + SaveImage::kTempSuffix;
    const struct {
        fs::path folder;
        std::int32_t code;
    } cases[] = {{save, SaveImage::kNoFile}, {temporary, SaveImage::kTemporaryInTheWay}};
    for (const auto& [folder, code] : cases) {
        SCOPED_TRACE(folder.string());
        fs::create_directory(folder);
        const ToolRun run = RunTool(home.path(), {"--data", data_, "--save", save.string()});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(std::string(SaveResultText(code)) + ": " + folder.string()), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_directory(folder));
        fs::remove(folder);
    }
}

// What stands at the path of --load may be no file: the program stops at
// once with the save's error and the log names the refused path (a FIFO
// held the open for ever).
TEST_F(WorldRunnerTest, LoadingAFifoADeviceOrAFolderStopsAtOnce) {
    const struct {
        const char* name;
        void (*make)(const fs::path& path);
    } kinds[] = {
        {"fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        test::TempDir home;
        const fs::path save = home.path() / "x.sav";
        kind.make(save);
        const ToolRun run = RunTool(home.path(), {"--data", data_, "--load", save.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(SaveResultText(SaveImage::kNoFile)), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("The file " + save.string() + " is "), std::string::npos) << run.err;
    }
}

// A save-length file of 80-byte blocks that each state 51,200 bytes of
// stream (1.9 GB in all) is refused with its cause, without the program
// ever holding that stream: well under 100 MB, and under 100 MB more than
// the refusal of a file too short to hold anything (which a sanitizer's
// runtime, holding much of its own, is measured by).
TEST_F(WorldRunnerTest, AFileOfManySmallBlocksIsRefusedWithoutHoldingItsStream) {
    constexpr long kStreamRoomKb = 100 * 1024;
    test::TempDir home;
    const fs::path shortSave = home.path() / "short.sav";
    test::WriteFileBytes(shortSave, std::vector<std::uint8_t>(8, 0x55));
    const ToolRun baseline = RunTool(home.path(), {"--data", data_, "--load", shortSave.string()});
    EXPECT_EQ(baseline.status, 1);
    ASSERT_GT(baseline.maxResidentKb, 0);

    const fs::path save = home.path() / "small-blocks.sav";
    const std::vector<std::uint8_t> bytes = test::ManySmallBlocks(SaveImage::kFileSize);
    test::WriteFileBytes(save, bytes);
    const ToolRun run = RunTool(home.path(), {"--data", data_, "--load", save.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(SaveResultLine(SaveImage::kTooLarge)), std::string::npos) << run.err;
    EXPECT_GT(run.maxResidentKb, 0);
    EXPECT_LT(run.maxResidentKb, baseline.maxResidentKb + kStreamRoomKb);
#if !defined(VARNOK_ANY_SANITIZER)
    EXPECT_LT(run.maxResidentKb, kStreamRoomKb);
#endif
    EXPECT_EQ(test::ReadFileBytes(save), bytes);
}

TEST(WorldChecksumTest, HashAndTextAreStable) {
    const std::uint8_t bytes[] = {'a'};
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64(bytes, 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(FormatChecksum(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c");
    EXPECT_EQ(FormatChecksum(0x1f), "000000000000001f");
}

}  // namespace

namespace {

// The world runner with the human user: --user-club N after the new game.
class UserWorldRunnerTest : public WorldRunnerTest {
protected:
    WorldRunResult RunUser(std::int32_t userClub, std::uint32_t seed, std::int32_t days,
                           std::string load = {}, std::string save = {}, bool report = false) {
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = seed;
        options.days = days;
        options.userClub = userClub;
        options.loadPath = std::move(load);
        options.savePath = std::move(save);
        options.report = report;
        WorldRunResult result = RunWorld(options);
        EXPECT_EQ(result.code, 0) << result.error;
        return result;
    }

    static std::uint64_t ChunkAt(const WorldRunResult& result, const std::string& name) {
        for (const SaveChunkMark& mark : result.chunks) {
            if (mark.name == name) return mark.offset;
        }
        return 0;
    }

    // A load of the file; its code.
    std::int32_t LoadCode(const fs::path& slot, std::string* error = nullptr) {
        WorldRunOptions options;
        options.dataDir = data_;
        options.loadPath = slot.string();
        const WorldRunResult result = RunWorld(options);
        if (error) *error = result.error;
        return result.code;
    }
};

TEST_F(UserWorldRunnerTest, NoOptionNoUserAndAnUnknownClubIsAnError) {
    const WorldRunResult none = RunUser(-1, 8, 0, {}, {}, true);
    EXPECT_NE(none.report.find("\nuser: none\n"), std::string::npos) << none.report;
    WorldRunOptions options;
    options.dataDir = data_;
    options.userClub = 60000;
    const WorldRunResult unknown = RunWorld(options);
    EXPECT_EQ(unknown.code, kRunNoSuchClub);
    EXPECT_NE(unknown.error.find("no club 60000"), std::string::npos) << unknown.error;
}

// With a user at club 1 the report shows his club's facility levels, its
// stadium, bookings, contracts (the manager's, one per member of staff) and
// deals (the shirt sponsor's, and the television deal renewed when he took
// the club: 6,000,000 raised by 7 % on this seed). Pinned from seed 8 after 30 days (the
// sponsor's deal taken again when taking the club gave the squad its
// contracts, which draw from the global generator before the deals, and
// when the sample's leagues took the ids the game's rules give them).
TEST_F(UserWorldRunnerTest, TheReportShowsTheUsersContractsDealsAndFacilities) {
    const WorldRunResult run = RunUser(1, 8, 30, {}, {}, true);
    const auto has = [&](const std::string& line) {
        return run.report.find("\n" + line + "\n") != std::string::npos;
    };
    EXPECT_TRUE(has("contracts by kind: manager 1, shop 0, sponsor 1, television 1, player 22, staff 9"))
        << run.report;
    EXPECT_TRUE(has("facilities Harrowmere Athletic: shop 1, medical 1, training 1")) << run.report;
    EXPECT_TRUE(has("user stadium: level 4, no project")) << run.report;
    EXPECT_TRUE(has("user bookings: none")) << run.report;
    EXPECT_TRUE(has("user deals: sponsor 1800000 to 30/7/2008, television 6420000 a season to 26/6/2010"))
        << run.report;
    const std::size_t at =
        run.report.find("\nuser contracts: manager salary 100000 to 24/6/2009, staff salary ");
    ASSERT_NE(at, std::string::npos) << run.report;
    const std::string contracts = run.report.substr(at + 1, run.report.find('\n', at + 1) - at - 1);
    std::size_t staff = 0;
    for (std::size_t pos = 0; (pos = contracts.find("staff salary ", pos)) != std::string::npos; ++pos)
        ++staff;
    EXPECT_EQ(staff, 9u) << contracts;
    // Without a user there are no user lines.
    const WorldRunResult none = RunUser(-1, 8, 30, {}, {}, true);
    EXPECT_EQ(none.report.find("user contracts:"), std::string::npos);
    EXPECT_EQ(none.report.find("user deals:"), std::string::npos);
}

// Saving with a user and loading into a world of another seed gives the
// same stream (the USER and LOG_USER chunks and the "Users" sum included);
// the game continues as the unbroken run.
TEST_F(UserWorldRunnerTest, SaveLoadSaveWithAUserGivesTheSameStream) {
    const std::string slot = (dir_.path() / "Varnok_7.SAV").string();
    const WorldRunResult saved = RunUser(1, 777, 3, {}, slot);
    ASSERT_NE(ChunkAt(saved, "USER"), 0u);
    ASSERT_NE(ChunkAt(saved, "LOG_USER"), 0u);
    // One USER record.
    EXPECT_EQ(saved.stream[ChunkAt(saved, "USER")], 1);
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(RunUser(-1, 5, 0, slot)), StreamOf(saved)), "");
    // Going on with the saving run's attribute generator (it lives for a
    // program run and is not saved): the unbroken run's world.
    WorldRunOptions goOn;
    goOn.dataDir = data_;
    goOn.seed = 5;
    goOn.days = 2;
    goOn.loadPath = slot;
    goOn.attributeRandomState = saved.attributeRandomState;
    const WorldRunResult continued = RunWorld(goOn);
    ASSERT_EQ(continued.code, 0) << continued.error;
    EXPECT_EQ(test::FirstStreamDifference(StreamOf(continued), StreamOf(RunUser(1, 777, 5))), "");
}

// A user without a job gets a job offer (message 280) on his drawn day: a
// club of a running league on the day the draw of seed 8 falls, Monday 31
// July 2006 (day 36 of the run), pinned (taken again when the transfer
// market read the players' contract state, stored wage, pending club and
// cool-down and the managers' ability, when the sample squads were made
// league-like, when the cups and European competitions ran and the sample
// world gained eighteen clubs, and when Castelvera's league and Division
// Two's play-offs joined the seasons).
TEST_F(UserWorldRunnerTest, AnUnemployedUserGetsAJobOfferOnTheDrawnDay) {
    const WorldRunResult before = RunUser(0, 8, 35, {}, {}, true);
    EXPECT_NE(before.report.find("\nuser messages: none\n"), std::string::npos) << before.report;
    const WorldRunResult offered = RunUser(0, 8, 36, {}, {}, true);
    EXPECT_NE(offered.report.find("date: Monday 31st July 2006\n"), std::string::npos) << offered.report;
    EXPECT_NE(offered.report.find("\nuser messages: 280\n"), std::string::npos) << offered.report;
    EXPECT_NE(offered.report.find("\nuser:  , no club\n"), std::string::npos) << offered.report;
}

// The manager of club 1 through 400 days: two runs agree; the transfer
// window messages come (902 a month before the window closes, 905 a week
// before, 908 when it has closed and 911 when it opens), and the coach's training plan moves the balance
// figures weekly (by 0.03 or 0.05 by the plan's sessions) up to 1.00.
// Pinned from seed 8.
TEST_F(UserWorldRunnerTest, AUserAtClubOneLivesFourHundredDays) {
    MessagePostRecorder posts;
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 400;
    options.userClub = 1;
    options.report = true;
    // The first week and six weeks are taken on the way.
    options.viewDays = {5, 40};
    const WorldRunResult first = RunWorld(options);
    ASSERT_EQ(first.code, 0) << first.error;
    ASSERT_EQ(first.views.size(), 2u);
    EXPECT_GE(posts.Count(911), 1);
    const WorldRunResult second = RunUser(1, 8, 400, {}, {}, true);
    EXPECT_EQ(first.checksum, second.checksum);
    EXPECT_EQ(first.report, second.report);
    EXPECT_NE(first.report.find("\nuser:  , Harrowmere Athletic\n"), std::string::npos) << first.report;
    EXPECT_NE(first.report.find("\nuser jobs taken: 1\n"), std::string::npos) << first.report;
    EXPECT_NE(first.report.find("\nuser training figures: 1.00 1.00 1.00 1.00\n"), std::string::npos);
    const WorldRunView& week = first.views[0];
    EXPECT_NE(week.report.find("\nuser training figures: 0.03 0.03 0.03 0.03\n"), std::string::npos)
        << week.report;
    const WorldRunView& sixWeeks = first.views[1];
    EXPECT_NE(sixWeeks.report.find("\nuser training figures: 0.18 0.18 0.18 0.18\n"), std::string::npos);
    // The window's messages reached the inbox: 902 a month before it
    // closes, 905 a week before, 908 when it has closed.
    for (const std::int32_t id : {902, 905, 908}) {
        std::int32_t posted = 0;
        for (const RecordedPost& post : posts.Posts()) posted += post.posted && post.id == id ? 1 : 0;
        EXPECT_GE(posted, 1) << id;
    }
    // Every id the season's code posted has a selector, and the report
    // counts what became of each id's posts and of each family's.
    std::set<std::int32_t> postedIds;
    for (const RecordedPost& post : posts.Posts()) postedIds.insert(post.id);
    EXPECT_GT(postedIds.size(), 20u);
    for (std::int32_t id : postedIds)
        EXPECT_NE(FamilyOfSelector(id), SelectorFamily::kNone) << "message " << id;
    EXPECT_NE(first.report.find(", no selector 0\n"), std::string::npos) << first.report;
    EXPECT_EQ(first.report.find("no selector"), first.report.rfind("no selector"))
        << "only the totals name it";
    EXPECT_NE(first.report.find("\nmessage posts: attempts "), std::string::npos) << first.report;
    for (const char* family :
         {"fixed: 151 ids", "argument: 100 ids", "deriving: 118 ids", "world-reading: 88 ids"}) {
        EXPECT_NE(first.report.find(std::string("\nmessage family ") + family + ", "), std::string::npos)
            << family << first.report.substr(first.report.find("\nmessage posts"));
    }
    for (std::int32_t id : postedIds) {
        EXPECT_NE(first.report.find("\nmessage " + std::to_string(id) + ": attempts "), std::string::npos)
            << id;
    }
}

// The headless user reads his mail every day as the next-day question
// does: the messages delivered by a day are gone the next, pending ones
// stay. Over 400 days of club 1's manager (seed 8) no post finds the inbox
// full (before, the inbox held 100 messages by 23 September and 425 posts
// found it full), and no message delivered by one day is in the inbox at the
// end of the next.
TEST_F(UserWorldRunnerTest, TheHeadlessUserReadsHisMailEveryDay) {
    std::int32_t most = 0, days = 0, keptOver = 0;
    std::set<std::uint32_t> delivered;
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 400;
    options.userClub = 1;
    options.report = true;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        const MessageManager& informer = world.Informer();
        most = std::max(most, informer.MessageCount());
        std::set<std::uint32_t> today;
        for (std::int32_t slot = 1; slot <= MessageManager::kInboxSlots; ++slot) {
            const InboxMessage* message = informer.GetMessage(slot);
            if (!message || !message->IsDelivered()) continue;
            keptOver += delivered.count(message->Serial()) > 0 ? 1 : 0;
            today.insert(message->Serial());
        }
        delivered = std::move(today);
        ++days;
        return std::string();
    };
    const WorldRunResult run = RunWorld(options);
    ASSERT_EQ(run.code, 0) << run.error;
    EXPECT_EQ(days, 400);
    EXPECT_LT(most, 100);
    EXPECT_GT(most, 0);
    EXPECT_EQ(keptOver, 0);
    EXPECT_NE(run.report.find(", inbox full 0,"), std::string::npos)
        << run.report.substr(run.report.find("\nmessage posts"), 120);
}

// With a job the user hears on 1 January about the players whose contracts
// end within a year (1135): the contracts his club's players got when he
// joined live on. They run at least two years, and their length follows the
// players' ages: on seed 8 none of them ends within a year of 1 January
// 2008, and the first such new year's day is 1 January 2009. Pinned from
// seed 8 (the run starts on 25 June 2006: day 921 is 1 January 2009). The
// post is seen through the recorder, which notes every post; one run counts
// the posts of the days before as it passes day 920.
TEST_F(UserWorldRunnerTest, ExpiringContractsReachTheInboxOnNewYearsDay) {
    MessagePostRecorder posts;
    std::int32_t dayBefore = -1;
    std::int32_t day = 0;
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 921;
    options.userClub = 1;
    options.report = true;
    options.afterDay = [&](GameWorld&, const WorldRequestServer&) {
        if (++day == 920) dayBefore = posts.Count(1135);
        return std::string();
    };
    const WorldRunResult newYear = RunWorld(options);
    ASSERT_EQ(newYear.code, 0) << newYear.error;
    EXPECT_NE(newYear.report.find("date: Thursday 1st January 2009\n"), std::string::npos) << newYear.report;
    EXPECT_EQ(dayBefore, 0);
    EXPECT_EQ(posts.Count(1135), 1);
}

// A game saved without a user holds a USER chunk of no record; it loads an
// empty users table.
TEST_F(UserWorldRunnerTest, AUsersChunkOfNoRecordLoadsAnEmptyTable) {
    const fs::path slot = dir_.path() / "Varnok_6.SAV";
    const WorldRunResult saved = RunUser(-1, 8, 1, {}, slot.string());
    const std::uint64_t user = ChunkAt(saved, "USER");
    ASSERT_NE(user, 0u);
    EXPECT_EQ(saved.stream[user], 0);
    EXPECT_EQ(saved.stream[user + 1], 0);
    std::string error;
    EXPECT_EQ(LoadCode(slot, &error), 0) << error;
    const WorldRunResult loaded = RunUser(-1, 5, 0, slot.string(), {}, true);
    EXPECT_NE(loaded.report.find("\nuser: none\n"), std::string::npos) << loaded.report;
}

// The report lines of the user's youth candidates, in order.
std::vector<std::string> YouthLines(const std::string& report) {
    std::vector<std::string> lines;
    for (std::size_t at = report.find("\nuser youth candidate "); at != std::string::npos;
         at = report.find("\nuser youth candidate ", at + 1)) {
        lines.push_back(report.substr(at + 1, report.find('\n', at + 1) - at - 1));
    }
    return lines;
}

// The report lists the user's staff and his five youth candidates; on the
// first of a month exactly one candidate is renewed (1 August and 1
// September of a run from 25 June), and two 90-day runs agree.
TEST_F(UserWorldRunnerTest, TheUsersStaffAndAMonthlyYouthRenewalInTheReport) {
    // Days of the run from 25 June 2006 that end on 31 July and 31 August,
    // and the days after them, taken on the way.
    constexpr std::int32_t kLastOfJuly = 36;
    constexpr std::int32_t kLastOfAugust = 67;
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 90;
    options.userClub = 1;
    options.report = true;
    options.viewDays = {kLastOfJuly, kLastOfJuly + 1, kLastOfAugust, kLastOfAugust + 1};
    const WorldRunResult first = RunWorld(options);
    ASSERT_EQ(first.code, 0) << first.error;
    ASSERT_EQ(first.views.size(), 4u);
    const WorldRunResult second = RunUser(1, 8, 90, {}, {}, true);
    EXPECT_EQ(first.checksum, second.checksum);
    EXPECT_EQ(first.report, second.report);
    EXPECT_NE(first.report.find("\nuser staff: "), std::string::npos) << first.report;
    EXPECT_EQ(first.report.find("\nuser staff: none\n"), std::string::npos) << first.report;
    EXPECT_NE(first.report.find("scout "), std::string::npos) << first.report;
    ASSERT_EQ(YouthLines(first.report).size(), 5u) << first.report;
    for (const std::string& line : YouthLines(first.report)) {
        EXPECT_NE(line.find(", age "), std::string::npos) << line;
        EXPECT_NE(line.find(", position "), std::string::npos) << line;
        EXPECT_NE(line.find(", rating "), std::string::npos) << line;
    }
    for (std::size_t month = 0; month < 2; ++month) {
        const std::int32_t before = first.views[2 * month].day;
        const std::int32_t after = first.views[2 * month + 1].day;
        const std::vector<std::string> a = YouthLines(first.views[2 * month].report);
        const std::vector<std::string> b = YouthLines(first.views[2 * month + 1].report);
        ASSERT_EQ(a.size(), 5u);
        ASSERT_EQ(b.size(), 5u);
        std::int32_t changed = 0;
        for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i] ? 1 : 0;
        EXPECT_EQ(changed, 1) << "days " << before << " and " << after;
    }
}

// The standing and timer lines of the report after 120 days with the user
// at club 2 (sample league 1): the chairman's and the supporters' opinions,
// the squad's mean opinions, the one reaction that fired (a player's "happy
// to play", question 2, nine days ago, blocked for 45) and the script
// timers. Pinned from `varnok-world --seed 8 --days 120 --user-club 2
// --report` (taken again when the runner came to play the user's matches
// when taking a club gave its squad paying contracts, when the sample
// squads were made league-like, when the cups and European competitions
// ran, when Castelvera's league and Division Two's play-offs joined the
// seasons, when the user's training came to count and when the sample's
// leagues took the ids the game's rules give them); two runs agree.
TEST_F(UserWorldRunnerTest, TheStandingAndTimerLinesOfAUserClub) {
    const WorldRunResult first = RunUser(2, 8, 120, {}, {}, true);
    const WorldRunResult second = RunUser(2, 8, 120, {}, {}, true);
    EXPECT_EQ(first.report, second.report);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < first.report.size();) {
        const std::size_t end = first.report.find('\n', at);
        const std::string line =
            first.report.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind("standing ", 0) == 0 || line.rfind("script timers", 0) == 0) {
            // Staff lines name their people; the pinned ones do not.
            if (line.find(" (") == std::string::npos || line.rfind("standing reactions", 0) == 0)
                lines.push_back(line);
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    const std::vector<std::string> expected = {
        "standing day: 120",
        "standing opinions: Chairman: 62.0 50.0 67.0 67.0 19.5 30.0",
        "standing opinions: Supporters: 60.9",
        "standing squad opinions: 10.4 30.0 41.8 60.5 67.0 45.8 0.0 39.0 41.8 16.0",
        "standing reactions fired: User Player 45 q2 r0 (9/45 days), Supporters 2 q0 r0 (89/90 days)",
        "script timers active: 0",
    };
    EXPECT_EQ(lines, expected) << first.report;
    // Every staff member of the club has his opinions listed.
    EXPECT_NE(first.report.find("\nstanding opinions: First Team Coach: "), std::string::npos);
    EXPECT_NE(first.report.find("\nstanding opinions: Physio: "), std::string::npos);
}

TEST_F(UserWorldRunnerTest, ATamperedUsersSumIsRefused) {
    const fs::path slot = dir_.path() / "Varnok_8.SAV";
    const WorldRunResult saved = RunUser(1, 9, 1, {}, slot.string());
    const std::uint64_t sums = ChunkAt(saved, "CHECKSUM");
    ASSERT_NE(sums, 0u);
    // The sums are players, clubs, users, ...: the users' is the third word.
    const std::uint64_t usersSum = sums + SaveChunkHeader::kSize + 8;
    test::SaveFileContents contents = test::ReadSaveFile(slot);
    const std::vector<std::uint8_t> stream = contents.Stream();
    ASSERT_TRUE(contents.Patch(usersSum, {static_cast<std::uint8_t>(stream[usersSum] ^ 1)}));
    test::WriteSaveFile(slot, contents);
    WorldRunOptions options;
    options.dataDir = data_;
    options.loadPath = slot.string();
    const WorldRunResult result = RunWorld(options);
    EXPECT_EQ(result.code, 18);
    EXPECT_EQ(result.logLines, std::vector<std::string>{"Bad Load Checksum - Users"});
}

// A USER record whose slot is 0, above 10 or repeated cannot be placed, and
// a chunk of more than ten users cannot come from this game: the load fails
// with 4.
TEST_F(UserWorldRunnerTest, UserRecordsThatCannotBePlacedFailTheLoad) {
    const fs::path slot = dir_.path() / "Varnok_9.SAV";
    const WorldRunResult saved = RunUser(1, 9, 0, {}, slot.string());
    const std::uint64_t user = ChunkAt(saved, "USER");
    ASSERT_NE(user, 0u);
    const test::SaveFileContents pristine = test::ReadSaveFile(slot);
    struct Case {
        const char* name;
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c :
         {Case{"slot_zero", user + SaveChunkHeader::kSize, {0, 0}},
          Case{"slot_eleven", user + SaveChunkHeader::kSize, {11, 0}}, Case{"count_eleven", user, {11, 0}}}) {
        test::SaveFileContents contents = pristine;
        ASSERT_TRUE(contents.Patch(c.offset, c.bytes)) << c.name;
        test::WriteSaveFile(slot, contents);
        std::string error;
        EXPECT_EQ(LoadCode(slot, &error), 4) << c.name << ": " << error;
    }
}

// A list request after the run: posted as a screen posts it, served by the
// core worker, its rows written with the names they stand for.
TEST_F(WorldRunnerTest, ListRequestAfterTheRunPrintsNamedRows) {
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = 8;
    options.days = 40;
    options.userClub = 5;
    options.list.code = 22;
    options.list.subject = ObjectRef(5, ObjectType::kClub);
    options.list.capacity = 5;
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_EQ(result.listText.rfind("List 22: 5 rows\n", 0), 0u) << result.listText;
    std::size_t lines = 0;
    for (std::size_t at = result.listText.find('\n'); at + 1 < result.listText.size();
         at = result.listText.find('\n', at + 1)) {
        const std::string line = result.listText.substr(at + 1, result.listText.find('\n', at + 1) - at - 1);
        // "  n   3:index  First Surname"
        EXPECT_NE(line.find(" 3:"), std::string::npos) << line;
        EXPECT_GT(line.size(), 16u) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 5u);
    // Without a list code nothing is written.
    options.list.code = 0;
    EXPECT_EQ(RunWorld(options).listText, "");
}

}  // namespace
