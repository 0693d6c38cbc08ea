#include "tests/support/sample_data.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "world/world_runner.h"

using namespace varnok;

namespace {

using varnok::test::SampleDataFolder;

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

    std::string data_;
    test::TempDir dir_;
};

TEST_F(WorldRunnerTest, SameSeedGivesTheSameChecksumAndAnotherSeedAnotherOne) {
    const WorldRunResult first = Run(12345, 4);
    const WorldRunResult again = Run(12345, 4);
    const WorldRunResult other = Run(12346, 4);
    EXPECT_EQ(first.checksum, again.checksum);
    EXPECT_NE(first.checksum, other.checksum);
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
    EXPECT_EQ(Run(5, 0, slot).checksum, saved.checksum);
    EXPECT_EQ(Run(5, 2, slot).checksum, Run(777, 5).checksum);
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
    EXPECT_EQ(std::filesystem::file_size(slot), 1000u);
}

TEST(WorldChecksumTest, HashAndTextAreStable) {
    const std::uint8_t bytes[] = {'a'};
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64(bytes, 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(FormatChecksum(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c");
    EXPECT_EQ(FormatChecksum(0x1f), "000000000000001f");
}

}  // namespace
