// The world runner with --watch: the user's fixtures played as watched
// matches frame by frame on the sample world, their trace and pictures, and
// the runner's option checks. The slices stay in the sample's first weeks of
// league play (its Division One starts on 5 August 2006, day 41 of a run;
// the user's first cup tie is on 13 September, day 80), at the fastest frame
// step.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "competitions/competition_services.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "tools/match_frames.h"
#include "tools/watched_fixtures.h"
#include "world/game_world.h"
#include "people/player.h"
#include "base/random.h"
#include "world/world_runner.h"

using namespace varnok;

namespace {

namespace fs = std::filesystem;

// Seed 8 with the user at club 2 (Kestrow Rovers, Division One): his league
// fixtures of the first weeks are on 5 and 19 August 2006.
constexpr std::uint32_t kSeed = 8;
constexpr std::int32_t kUserClub = 2;
constexpr std::int32_t kFirstMatchDay = 41;
constexpr std::int32_t kTwoMatchDays = 60;

struct WatchedRun {
    WorldRunResult result;
    std::vector<WatchedMatch> matches;
    std::string report;
    // Read from the world after each day, beside the watcher: the user's
    // fixtures of the day, and the day's fixtures still unplayed.
    std::int32_t userFixtures = 0;
    std::int32_t unplayedAtDayEnd = 0;
};

class WatchedWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = test::SampleDataFolder();
        ASSERT_TRUE(!data_.empty() && fs::is_directory(data_)) << "no sample data set: " << data_;
    }

    WatchedRun Run(std::int32_t days, std::int32_t userClub = kUserClub, std::string load = {},
                   std::string save = {}, WatchSettings settings = {}) {
        WatchedRun run;
        WatchedFixtures watcher(settings);
        EXPECT_EQ(watcher.Start(), "");
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = kSeed;
        options.days = days;
        options.userClub = userClub;
        options.loadPath = std::move(load);
        options.savePath = std::move(save);
        options.afterDay = [&](GameWorld& world, const WorldRequestServer& serve) {
            std::printf("day start state %08x\n", GlobalRandomState());
            const std::string stopped = watcher.AfterDay(world, [&](std::int32_t code) { const bool ok = serve(code); std::printf("after 6 state %08x\n", GlobalRandomState()); return ok; });
            PackedDate today;
            world.Clock().GetDate(today);
            today.ClearTime();
            const FixtureList* day = world.Competitions().GetFixtureSystem()->GetDayList(today);
            const ObjectRef user = CurrentUserClub();
            for (const FixtureList::Node* node = day ? day->First() : nullptr; node; node = node->next) {
                run.userFixtures += node->item->HasClub(user) ? 1 : 0;
                if (node->item->HasClub(user)) std::printf("fixture %u v %u\n", node->item->HomeId(), node->item->AwayId());
                run.unplayedAtDayEnd += node->item->IsPlayed() ? 0 : 1;
            }
            return stopped;
        };
        run.result = RunWorld(options);
        EXPECT_EQ(watcher.Finish(), "");
        run.matches = watcher.Matches();
        run.report = watcher.Report();
        return run;
    }

    std::string data_;
    test::TempDir dir_;
};

// The stream with every "PLAYER" record's agent byte and fitness, and the
// players' sum of the "CHECKSUM" record, cleared: a load makes the agents
// anew, and fresh fitness is drawn from the attribute generator, which lives
// for the program run and is not saved.
test::LogicalStream WithoutAgentsAndFitness(const WorldRunResult& result, bool fitness = true) {
    constexpr std::size_t kPlayerRecord = 240;
    constexpr std::size_t kAgentByte = 220;
    constexpr std::size_t kAttributeWord1 = 36;
    test::LogicalStream stream{result.stream, result.chunks};
    for (const SaveChunkMark& mark : stream.chunks) {
        if (mark.name == "CHECKSUM") {
            for (std::size_t b = 0; b < 4; ++b) stream.bytes[mark.offset + SaveChunkHeader::kSize + b] = 0;
        }
        if (mark.name != "PLAYER") continue;
        const std::size_t count = stream.bytes[mark.offset] | (stream.bytes[mark.offset + 1] << 8);
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t record = mark.offset + SaveChunkHeader::kSize + r * kPlayerRecord;
            if (record + kAgentByte < stream.bytes.size()) stream.bytes[record + kAgentByte] = 0;
            if (fitness && record + kAttributeWord1 + 1 < stream.bytes.size()) {
                stream.bytes[record + kAttributeWord1] &= 0x7F;
                stream.bytes[record + kAttributeWord1 + 1] &= 0xC0;
            }
        }
    }
    return stream;
}

TEST_F(WatchedWorldTest, save_load_probe) {
    const std::string slot = (dir_.path() / "Varnok_1.SAV").string();
    const WatchedRun saved = Run(50, kUserClub, {}, slot);
    std::printf("LOADED\n");
    const WatchedRun loaded = Run(5, -1, slot);
    std::printf("UNBROKEN\n");
    const WatchedRun unbroken = Run(55);
    std::printf("%s\n", test::FirstStreamDifference(WithoutAgentsAndFitness(loaded.result), WithoutAgentsAndFitness(unbroken.result))
                            .c_str());
    for (const std::string& c : test::DifferingChunks({loaded.result.stream, loaded.result.chunks},
                                                      {unbroken.result.stream, unbroken.result.chunks}))
        std::printf("chunk %s\n", c.c_str());
    std::printf("agents only: %s\n", test::FirstStreamDifference(WithoutAgentsAndFitness(loaded.result, false), WithoutAgentsAndFitness(unbroken.result, false)).c_str());
    {
        const auto a = WithoutAgentsAndFitness(loaded.result, false);
        const auto b = WithoutAgentsAndFitness(unbroken.result, false);
        for (const SaveChunkMark& mark : a.chunks) {
            if (mark.name != "PLAYER") continue;
            const std::size_t count = a.bytes[mark.offset] | (a.bytes[mark.offset + 1] << 8);
            for (std::size_t r = 0; r < count; ++r) {
                const std::size_t record = mark.offset + SaveChunkHeader::kSize + r * 240;
                if (std::memcmp(&a.bytes[record], &b.bytes[record], 240) != 0) std::printf("record %zu\n", r);
            }
        }
    }
    const WatchedRun loaded0 = Run(0, -1, slot);
    for (const std::string& c : test::DifferingChunks({loaded0.result.stream, loaded0.result.chunks},
                                                      {saved.result.stream, saved.result.chunks}))
        std::printf("chunk0 %s\n", c.c_str());
}

}  // namespace
