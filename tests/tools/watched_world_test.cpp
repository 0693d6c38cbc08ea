// The world runner with --watch: the user's fixtures played as watched
// matches frame by frame on the sample world, their trace and pictures, and
// the runner's option checks. The slices stay in the sample's first weeks of
// league play (its Division One starts on 5 August 2006, day 41 of a run;
// the user's first cup tie is on 13 September, day 80), at the fastest frame
// step.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "match/live/match_codes.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "tests/tools/world_streams.h"
#include "tools/lib/world_runner.h"
#include "tools/match_frames.h"
#include "tools/watched_fixtures.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

namespace fs = std::filesystem;

// Seed 8 with the user at club 2 (Kestrow Rovers, Division One): his league
// fixtures of the first weeks are on 5 and 19 August 2006, days 41 and 55.
constexpr std::uint32_t kSeed = 8;
constexpr std::int32_t kUserClub = 2;
constexpr std::int32_t kFirstMatchDay = 41;
constexpr std::int32_t kTwoMatchDays = 60;
// The eve of the second watched match (day 55, 19 August 2006).
constexpr std::int32_t kSecondMatchEve = 54;

struct WatchedRun {
    WorldRunResult result;
    std::vector<WatchedMatch> matches;
    std::string report;
    LiveMatchFigures figures;
    // Read from the world after each day, beside the watcher: the user's
    // fixtures of the day, and the day's fixtures left unplayed.
    std::int32_t userFixtures = 0;
    std::int32_t unplayedAtDayEnd = 0;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    return fields;
}

// A decoded picture, 0xAARRGGBB; empty when the file does not decode.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

Decoded DecodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return out;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = image.width;
    out.height = image.height;
    out.pixels = std::move(pixels);
    return out;
}

class WatchedWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = test::SampleDataFolder();
        ASSERT_TRUE(!data_.empty() && fs::is_directory(data_)) << "no sample data set: " << data_;
    }

    WatchedRun Run(std::int32_t days, std::uint32_t seed = kSeed, std::int32_t userClub = kUserClub,
                   std::string load = {}, std::string save = {}, WatchSettings settings = {},
                   std::optional<std::uint32_t> attributeState = {}) {
        WatchedRun run;
        WatchedFixtures watcher(std::move(settings));
        EXPECT_EQ(watcher.Start(), "");
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = seed;
        options.days = days;
        options.userClub = userClub;
        options.loadPath = std::move(load);
        options.savePath = std::move(save);
        options.report = true;
        options.attributeRandomState = attributeState;
        options.afterDay = [&](GameWorld& world, const WorldRequestServer& serve) {
            const std::string stopped = watcher.AfterDay(world, serve);
            PackedDate today;
            world.Clock().GetDate(today);
            today.ClearTime();
            const FixtureList* day = world.Competitions().GetFixtureSystem()->GetDayList(today);
            const ObjectRef user = CurrentUserClub();
            for (const FixtureList::Node* node = day ? day->First() : nullptr; node; node = node->next) {
                run.userFixtures += node->item->HasClub(user) ? 1 : 0;
                run.unplayedAtDayEnd += node->item->IsPlayed() ? 0 : 1;
            }
            return stopped;
        };
        run.result = RunWorld(options);
        EXPECT_EQ(watcher.Finish(), "");
        run.matches = watcher.Matches();
        run.report = watcher.Report();
        run.figures = watcher.Figures();
        return run;
    }

    // varnok-world on the sample data in the test folder.
    test::ToolRun Tool(const std::string& args) {
        return test::RunTool(dir_, "varnok-world", "--data '" + data_ + "' " + args);
    }

    static std::string Line(const std::string& report, const std::string& start) {
        for (const std::string& line : Lines(report)) {
            if (line.rfind(start, 0) == 0) return line;
        }
        return {};
    }

    std::string data_;
    test::TempDir dir_;
};

// Every fixture of the user's club in the slice is watched (the first only
// after he picks his team again: a substitute of his is injured), and every day
// ends with all its fixtures played, the user's competition's included, as
// in a world without a user: the same number of fixtures is played. The
// tables take the watched results: the user's row counts his two matches,
// their goals and their points.
TEST_F(WatchedWorldTest, EveryUserFixtureOfTheSliceIsWatchedAndEveryDayIsPlayedWhole) {
    const WatchedRun run = Run(kTwoMatchDays);
    ASSERT_EQ(run.result.code, 0) << run.result.error;
    EXPECT_EQ(run.userFixtures, 2);
    ASSERT_EQ(run.matches.size(), 2u) << run.report;
    EXPECT_EQ(run.unplayedAtDayEnd, 0);
    EXPECT_EQ(run.matches[0].date, "5-8-2006");
    EXPECT_EQ(run.matches[1].date, "19-8-2006");
    std::int32_t goalsFor = 0, goalsAgainst = 0, points = 0;
    for (const WatchedMatch& m : run.matches) {
        EXPECT_TRUE(m.watched) << m.note;
        EXPECT_TRUE(m.frames.ended);
        // A half alone is 67,500 ticks: more than 8,000 frames of 8.
        EXPECT_GT(m.frames.frames, 16000);
        EXPECT_GT(m.frames.steps, 25);
        EXPECT_LT(m.frames.steps, m.frames.frames);
        EXPECT_EQ(m.competition, "Albrenn Division One");
        const std::int32_t own = m.sides[0].club == "Kestrow Rovers" ? 0 : 1;
        EXPECT_EQ(m.sides[own].club, "Kestrow Rovers");
        const std::int32_t f = m.sides[own].goals, a = m.sides[1 - own].goals;
        goalsFor += f;
        goalsAgainst += a;
        points += f > a ? 3 : f == a ? 1 : 0;
        for (const WatchedSide& side : m.sides) {
            EXPECT_EQ(static_cast<std::int32_t>(side.scorers.size()), side.goals);
            EXPECT_GE(side.possession, 0);
            EXPECT_LE(side.possession, 100);
            EXPECT_LE(side.shotsOnTarget, side.shots);
        }
    }
    const WatchedMatch& last = run.matches[1];
    const std::int32_t own = last.sides[0].club == "Kestrow Rovers" ? 0 : 1;
    const std::string row = last.sides[own].tableRow;
    EXPECT_NE(row.find(", played 2,"), std::string::npos) << row;
    EXPECT_NE(row.find(", goals " + std::to_string(goalsFor) + "-" + std::to_string(goalsAgainst) + ","),
              std::string::npos)
        << row;
    EXPECT_NE(row.find(", points " + std::to_string(points)), std::string::npos) << row;
    EXPECT_NE(run.report.find("watched matches: 2 (frame step 8 ticks)\n"), std::string::npos) << run.report;

    // A world without a user plays the same number of fixtures by then.
    WorldRunOptions plain;
    plain.dataDir = data_;
    plain.seed = kSeed;
    plain.days = kTwoMatchDays;
    plain.report = true;
    const WorldRunResult none = RunWorld(plain);
    ASSERT_EQ(none.code, 0) << none.error;
    EXPECT_EQ(Line(run.result.report, "fixtures played: "), Line(none.report, "fixtures played: "));
    // Division One's and Two's two match days (10 each), the three other
    // leagues' first (15) and Castelvera's first three (18).
    EXPECT_EQ(Line(none.report, "fixtures played: "), "fixtures played: 53");
}

// Without --watch the user's fixtures are played as well, as the match
// page's skip plays them: live to their end. Through seed 8's first season
// with the user at club 2 (the sample's Division One ends on 5 May 2007, day
// 314) every club of his league has played its 18 matches (before, his
// league played none of its 90 fixtures and ended on a table of no points),
// his league positions are recorded, and the run ends on the watched run's
// checksum: watching only adds the trace, the pictures and the report.
TEST_F(WatchedWorldTest, WithoutWatchTheUsersMatchesArePlayedAsWatchedOnes) {
    constexpr std::int32_t kAfterTheLeague = 320;
    const WatchedRun watched = Run(kAfterTheLeague);
    ASSERT_EQ(watched.result.code, 0) << watched.result.error;
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = kSeed;
    options.days = kAfterTheLeague;
    options.userClub = kUserClub;
    options.report = true;
    const WorldRunResult skipped = RunWorld(options);
    ASSERT_EQ(skipped.code, 0) << skipped.error;
    EXPECT_EQ(FormatChecksum(skipped.checksum), FormatChecksum(watched.result.checksum));
    EXPECT_GT(watched.matches.size(), 18u);
    // The runner counts the matches it played live as the watcher counts
    // the ones it watched: their number, goals and results, and the watched
    // report's figures are the skipped run's.
    std::int64_t live = 0, goals = 0, homeWins = 0;
    for (const WatchedMatch& m : watched.matches) {
        if (!m.watched) continue;
        ++live;
        goals += m.sides[0].goals + m.sides[1].goals;
        homeWins += m.sides[0].goals > m.sides[1].goals ? 1 : 0;
    }
    EXPECT_EQ(skipped.liveMatches.results.matches, live);
    EXPECT_EQ(skipped.liveMatches.results.goals, goals);
    EXPECT_EQ(skipped.liveMatches.results.homeWins, homeWins);
    EXPECT_GT(skipped.liveMatches.passesPlayed, skipped.liveMatches.passesCompleted);
    EXPECT_EQ(Line(watched.report, "watched figures: "),
              "watched figures: " + LiveFiguresText(skipped.liveMatches));

    // "table: 1 P. <club> played won drawn lost for-against points"
    std::int32_t rows = 0;
    for (const std::string& line : Lines(skipped.report)) {
        if (line.rfind("table: 1 ", 0) != 0) continue;
        ++rows;
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string word; in >> word;) words.push_back(word);
        ASSERT_GE(words.size(), 6u) << line;
        EXPECT_EQ(words[words.size() - 6], "18") << line;
    }
    EXPECT_EQ(rows, 10);
    const std::string positions = Line(skipped.report, "user league positions: ");
    EXPECT_FALSE(positions.empty());
    EXPECT_EQ(positions.find("none"), std::string::npos) << positions;
}

// Two runs of the same seed print the same checksum and report and write
// the same trace. The trace has its header, then one line of 53 fields a
// frame, numbered from 1, ending on the end of the match (phase 13).
TEST_F(WatchedWorldTest, TheSameSeedGivesTheSameChecksumReportAndTraceTwice) {
    const std::string args = "--seed 8 --days 42 --user-club 2 --watch --report --match-trace ";
    const test::ToolRun first = Tool(args + "first.csv");
    const test::ToolRun second = Tool(args + "second.csv");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    ASSERT_EQ(first.out.rfind("world checksum: ", 0), 0u) << first.out;
    const std::string trace = test::ReadHostFile(dir_.path() / "first.csv");
    EXPECT_EQ(trace, test::ReadHostFile(dir_.path() / "second.csv"));

    const std::string match = Line(first.out, "watched match 1: ");
    ASSERT_NE(match, "") << first.out;
    EXPECT_NE(match.find("5-8-2006 Albrenn Division One, Kestrow Rovers "), std::string::npos) << match;
    const std::size_t at = match.find(", frames ");
    ASSERT_NE(at, std::string::npos) << match;
    const long frames = std::stol(match.substr(at + 9));

    const std::vector<std::string> lines = Lines(trace);
    ASSERT_EQ(static_cast<long>(lines.size()), frames + 1);
    EXPECT_EQ(lines[0].rfind("match,frame,clock,time,phase,situation,ball_x,ball_y,ball_z,h1_x,h1_z,", 0),
              0u);
    for (long f = 1; f <= frames; f += 997) {
        const std::vector<std::string> fields = Fields(lines[static_cast<std::size_t>(f)]);
        ASSERT_EQ(fields.size(), 53u) << lines[static_cast<std::size_t>(f)];
        EXPECT_EQ(fields[0], "1");
        EXPECT_EQ(fields[1], std::to_string(f));
    }
    const std::vector<std::string> end = Fields(lines.back());
    ASSERT_EQ(end.size(), 53u);
    EXPECT_EQ(end[4], "13");
    // The clock shows the end of normal time, 90 minutes and what was added.
    EXPECT_EQ(end[3].rfind("9", 0), 0u) << end[3];
}

// Every offside decision of the watched matches is counted once, with the
// play it followed: the trace's frames show every displayed step, and each
// step into the offside free kick (29) straight from a pass (45), long ball
// (46), through ball (47), cross (48) or free kick (23, 28, 33, 38) is one.
// The sides' statistic stops counting every one once a side has three.
TEST_F(WatchedWorldTest, EveryOffsideDecisionIsCountedOnceWithThePlayBeforeIt) {
    WatchSettings settings;
    settings.tracePath = (dir_.path() / "offsides.csv").string();
    const WatchedRun run = Run(kTwoMatchDays, kSeed, kUserClub, {}, {}, settings);
    ASSERT_EQ(run.result.code, 0) << run.result.error;
    ASSERT_EQ(run.matches.size(), 2u);

    std::array<std::int64_t, LiveMatchFigures::kPlays> after{};
    std::string match;
    std::int32_t previous = 0;
    const std::vector<std::string> lines = Lines(test::ReadHostFile(settings.tracePath));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        ASSERT_GE(fields.size(), 6u) << lines[i];
        const std::int32_t situation = std::stoi(fields[5]);
        if (fields[0] != match) previous = 0;
        match = fields[0];
        if (situation == kSituationOwnHalfFreeKickSetUp && previous != 29) {
            if (previous == 45) ++after[LiveMatchFigures::kPass];
            if (previous == 46) ++after[LiveMatchFigures::kLongBall];
            if (previous == 47) ++after[LiveMatchFigures::kThroughBall];
            if (previous == 48) ++after[LiveMatchFigures::kCross];
            if (previous == 23 || previous == 28 || previous == 33 || previous == 38)
                ++after[LiveMatchFigures::kFreeKick];
        }
        previous = situation;
    }
    const LiveMatchFigures& figures = run.figures;
    EXPECT_EQ(figures.callsAfter, after);
    std::int64_t calls = 0, deep = 0;
    for (std::int64_t n : after) calls += n;
    for (std::int64_t n : figures.callsAt) deep += n;
    EXPECT_EQ(figures.offsideCalls, calls);
    EXPECT_EQ(deep, calls);
    EXPECT_GT(calls, 0);
    EXPECT_GE(calls, figures.offsides);
    EXPECT_NE(Line(run.report, "watched per match: "), "") << run.report;
}

// The user's players' season figures over all of them, as the statistics
// keep them: appearances (domestic and European) and domestic goals.
struct SquadFigures {
    std::int32_t appearances = 0;
    std::int32_t goals = 0;
};

SquadFigures FiguresOfClub(GameWorld& world, ObjectRef club) {
    SquadFigures f;
    world.Players().ForEach([&](Player& p) {
        if (p.GetClubRef() == club) {
            f.appearances += p.GetAppearances();
            f.goals += p.GetDomesticGoals();
        }
        return 0;
    });
    return f;
}

// A watched match credits the players as a quick match does: on the day of
// each, the user's squad gains an appearance for each of his eleven and for
// each substitute he brought on, and a goal for each of his scorers.
TEST_F(WatchedWorldTest, AWatchedMatchCreditsTheUsersPlayersWithAppearancesAndGoals) {
    WatchedFixtures watcher{WatchSettings{}};
    ASSERT_EQ(watcher.Start(), "");
    WorldRunOptions options;
    options.dataDir = data_;
    options.seed = kSeed;
    options.days = kTwoMatchDays;
    options.userClub = kUserClub;
    std::vector<SquadFigures> gained;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer& serve) {
        const ObjectRef club = CurrentUserClub();
        const SquadFigures before = FiguresOfClub(world, club);
        const std::size_t watched = watcher.Matches().size();
        const std::string stopped = watcher.AfterDay(world, serve);
        if (watcher.Matches().size() > watched) {
            const SquadFigures after = FiguresOfClub(world, club);
            gained.push_back({after.appearances - before.appearances, after.goals - before.goals});
        }
        return stopped;
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(watcher.Finish(), "");
    const std::vector<WatchedMatch>& matches = watcher.Matches();
    ASSERT_EQ(matches.size(), 2u);
    ASSERT_EQ(gained.size(), 2u);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const std::int32_t own = matches[i].sides[0].club == "Kestrow Rovers" ? 0 : 1;
        const WatchedSide& side = matches[i].sides[own];
        EXPECT_EQ(gained[i].appearances, 11 + static_cast<std::int32_t>(side.substitutions.size())) << i;
        EXPECT_EQ(gained[i].goals, side.goals) << i;
    }
}

// A game saved after a watched match loads exactly as it was saved, and
// continues as the unbroken run: the next watched
// match is the same match, with the same report lines, frames and engine
// steps. The attribute generator lives for a program run and is not saved,
// so the continued run takes the saving run's state, as one program run
// saving and loading would have it: without it a fitness drawn at an
// injury's end differs and so does the match. (A match left the control
// grid of the match before it to the next one, which then played another
// match after a load than in the unbroken run.)
TEST_F(WatchedWorldTest, AGameSavedAfterAWatchedMatchContinuesAsTheUnbrokenRun) {
    const std::string slot = (dir_.path() / "Varnok_4.SAV").string();
    const WatchedRun saved = Run(kSecondMatchEve, kSeed, kUserClub, {}, slot);
    ASSERT_EQ(saved.result.code, 0) << saved.result.error;
    ASSERT_EQ(saved.matches.size(), 1u);
    const WatchedRun loaded = Run(0, 5, -1, slot);
    EXPECT_EQ(test::FirstStreamDifference(test::StreamOf(loaded.result), test::StreamOf(saved.result)), "");
    const WatchedRun continued =
        Run(kTwoMatchDays - kSecondMatchEve, 5, -1, slot, {}, {}, saved.result.attributeRandomState);
    const WatchedRun unbroken = Run(kTwoMatchDays);
    ASSERT_EQ(continued.result.code, 0) << continued.result.error;
    ASSERT_EQ(continued.matches.size(), 1u);
    ASSERT_EQ(unbroken.matches.size(), 2u);
    // The match's lines, numbered 1 after the load and 2 in the unbroken run.
    auto lines = [](const std::string& report, const std::string& id) {
        std::string out;
        for (const std::string& line : Lines(report)) {
            if (line.rfind(id, 0) == 0) out += line.substr(id.size()) + "\n";
        }
        return out;
    };
    EXPECT_EQ(lines(continued.report, "watched match 1"), lines(unbroken.report, "watched match 2"));
    EXPECT_EQ(continued.matches[0].frames.frames, unbroken.matches[1].frames.frames);
    EXPECT_EQ(continued.matches[0].frames.steps, unbroken.matches[1].frames.steps);
}

// --match-frames writes a picture of frames 1, 1 + every, ...: each decodes
// to the pitch's size, with the pitch's lines and the players' dots on it.
TEST_F(WatchedWorldTest, TheFramePicturesExistAndDecode) {
    const test::ToolRun run =
        Tool("--seed 8 --days 42 --user-club 2 --watch --report --match-frames pictures --every 4000");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string match = Line(run.out, "watched match 1: ");
    const std::size_t at = match.find(", frames ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const long frames = std::stol(match.substr(at + 9));
    std::set<std::string> expected;
    for (long f = 1; f <= frames; f += 4000) expected.insert(FrameFileName(1, f));
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path() / "pictures")) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(found.count("match001_frame000001.png"));
    EXPECT_TRUE(found.count("match001_frame004001.png"));

    for (const std::string& name : found) {
        const Decoded picture = DecodePng(dir_.path() / "pictures" / name);
        ASSERT_EQ(picture.width, static_cast<std::uint32_t>(PitchPicture::kWidth)) << name;
        ASSERT_EQ(picture.height, static_cast<std::uint32_t>(PitchPicture::kHeight)) << name;
        auto at = [&](std::int32_t x, std::int32_t y) {
            return picture.pixels[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)] &
                   0xFFFFFFu;
        };
        // The halfway line across the pitch (most of its row: the players'
        // dots may cover some of it), the touch lines along it.
        const std::int32_t halfway = PitchPicture::PixelY(8500.0f);
        std::int32_t onLine = 0;
        const std::int32_t left = PitchPicture::PixelX(0.0f);
        const std::int32_t right = PitchPicture::PixelX(11000.0f);
        for (std::int32_t x = left; x <= right; ++x) onLine += at(x, halfway) == 0xF0F0F0u ? 1 : 0;
        EXPECT_GT(onLine * 2, right - left + 1) << name;
        EXPECT_EQ(at(PitchPicture::PixelX(0.0f), PitchPicture::PixelY(4000.0f)), 0xF0F0F0u) << name;
        // The players' dots: pixels of neither the grass, the lines nor the
        // surround. 22 dots of radius 5 cover well over 400 (on the first
        // frame the match shows every player at one point).
        if (name == FrameFileName(1, 1)) continue;
        std::int32_t dots = 0;
        for (const std::uint32_t p : picture.pixels) {
            const std::uint32_t c = p & 0xFFFFFFu;
            dots += c != 0x3C8C3Cu && c != 0x347C34u && c != 0x2A5E2Au && c != 0xF0F0F0u ? 1 : 0;
        }
        EXPECT_GT(dots, 400) << name;
    }
}

// A match whose display has not ended after the frame bound stops the run
// with the match, its clock, phase and situation named.
TEST_F(WatchedWorldTest, AMatchThatDoesNotEndWithinTheFrameBoundStopsTheRun) {
    WatchSettings settings;
    settings.maxFrames = 500;
    const WatchedRun run = Run(kFirstMatchDay, kSeed, kUserClub, {}, {}, settings);
    EXPECT_EQ(run.result.code, kRunDayHookFailed);
    EXPECT_EQ(run.result.daysRun, kFirstMatchDay - 1);
    EXPECT_EQ(
        run.result.error.rfind("the watched match Kestrow Rovers v Cindersea Rangers on 5-8-2006 did not end "
                               "within 500 frames (clock ",
                               0),
        0u)
        << run.result.error;
    EXPECT_NE(run.result.error.find(", phase "), std::string::npos);
    EXPECT_NE(run.result.error.find(", situation "), std::string::npos);
    const test::ToolRun tool = Tool("--seed 8 --days 41 --user-club 2 --watch --max-frames 500");
    EXPECT_EQ(tool.exitCode, 1);
    EXPECT_NE(tool.err.find("did not end within 500 frames"), std::string::npos) << tool.err;
    EXPECT_EQ(tool.out, "");
}

TEST_F(WatchedWorldTest, BadWatchOptionsAreUsageErrors) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--watch", "--watch needs --user-club N"},
        {"--user-club 0 --watch", "--watch needs --user-club N"},
        {"--user-club 2 --watch --watch-speed 4", "--watch-speed takes 0 to 3"},
        {"--user-club 2 --watch --watch-speed -1", "--watch-speed takes 0 to 3"},
        {"--user-club 2 --watch --watch-speed fast", "--watch-speed takes 0 to 3"},
        {"--user-club 2 --watch --max-frames 0", "--max-frames takes 1 to 100000000"},
        {"--user-club 2 --watch --max-frames 100000001", "--max-frames takes 1 to 100000000"},
        {"--user-club 2 --watch --match-frames f --every 0", "--every takes 1 to 1000000"},
        {"--user-club 2 --watch --match-frames f --every 1x", "--every takes 1 to 1000000"},
        {"--user-club 2 --watch --every 5", "--every needs --match-frames DIR"},
        {"--user-club 2 --match-trace t.csv", "--match-trace and --match-frames need --watch"},
        {"--user-club 2 --match-frames f", "--match-trace and --match-frames need --watch"},
        {"--user-club 2 --watch --match-trace ''", "--match-trace takes a file name"},
        {"--user-club 2 --watch --match-trace", "missing value after --match-trace"},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.err.find(std::string("varnok-world: ") + c.message), std::string::npos)
            << c.args << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "t.csv"));
    EXPECT_FALSE(fs::exists(dir_.path() / "f"));
    // Outputs that cannot be written fail the run before it starts.
    fs::create_directories(dir_.path() / "folder");
    std::ofstream(dir_.path() / "plain") << "x";
    const test::ToolRun trace = Tool("--user-club 2 --days 1 --watch --match-trace folder");
    EXPECT_EQ(trace.exitCode, 1);
    EXPECT_NE(trace.err.find("the match trace "), std::string::npos) << trace.err;
    EXPECT_NE(trace.err.find(" cannot be written"), std::string::npos) << trace.err;
    const test::ToolRun frames = Tool("--user-club 2 --days 1 --watch --match-frames plain/sub");
    EXPECT_EQ(frames.exitCode, 1);
    EXPECT_NE(frames.err.find("the frames folder "), std::string::npos) << frames.err;
    EXPECT_EQ(test::ReadHostFile(dir_.path() / "plain"), "x");
}

}  // namespace
