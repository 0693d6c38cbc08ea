// The save image and the world runner.
//
// Save and load of a full image (the sample world with every player slot
// filled) through the save image, each against plain zlib packing or
// unpacking the same blocks of the same logical stream in the same run. The
// counter "x_zlib" is the image's time over zlib's: what the chunk writers
// and readers, the block buffer and the file cost on top of compression.
//
// The world runner's simulated days per second: a new game on the sample
// data set followed by N days through the core worker (N = 0 shows the cost
// of the new game alone).

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/save_image.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string SampleData() {
    if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
    return VARNOK_SAMPLE_DATA_DIR;
}

// A new game of the sample world whose player table is full, saved once to
// a temporary file; the logical stream cut into the blocks the save wrote.
class FullImage {
public:
    FullImage() {
        varnok::Base().Start();
        platform_base_ = varnok::platform::BaseFolder();
        varnok::platform::SetBaseFolder(SampleData());
        world_ = std::make_unique<varnok::GameWorld>();
        const varnok::PackedDate start = varnok::kNewGameStart;
        ok_ = world_->NewGame(start, 777, nullptr, nullptr, nullptr, nullptr, 0) == 0;
        FillPlayers();

        folder_ =
            std::filesystem::temp_directory_path() / ("varnok-world-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "Varnok_1.SAV").string();
        buffer_.resize(varnok::SaveImage::kDefaultBufferSize);
        ok_ = ok_ && Save() == 0 && world_->Image().CaptureLogicalStream(stream_) == 0;
        CutBlocks();
    }
    ~FullImage() {
        world_.reset();
        varnok::platform::SetBaseFolder(platform_base_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    bool Ok() const { return ok_; }
    std::int32_t Save() {
        return world_->Image().Save(path_.c_str(), buffer_.data(), nullptr,
                                    varnok::SaveImage::kDefaultBufferSize);
    }
    std::int32_t Load() {
        return world_->Image().Load(path_.c_str(), buffer_.data(), nullptr,
                                    varnok::SaveImage::kDefaultBufferSize);
    }
    std::int64_t StreamBytes() const { return static_cast<std::int64_t>(stream_.size()); }

    // Plain zlib over the same blocks: pack (as the save's compressor does,
    // default level) or unpack them all once.
    bool ZlibPack() {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            uLongf length = static_cast<uLongf>(packed_[i].capacity());
            packed_[i].resize(length);
            if (compress2(packed_[i].data(), &length, blocks_[i].data(),
                          static_cast<uLong>(blocks_[i].size()), Z_DEFAULT_COMPRESSION) != Z_OK)
                return false;
            packed_[i].resize(length);
        }
        return true;
    }
    bool ZlibUnpack() {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            uLongf length = static_cast<uLongf>(unpacked_.size());
            if (uncompress(unpacked_.data(), &length, packed_[i].data(),
                           static_cast<uLong>(packed_[i].size())) != Z_OK ||
                length != blocks_[i].size())
                return false;
        }
        return true;
    }

private:
    // Every free slot of the player table gets a player with drawn attributes,
    // as a long game's table holds.
    void FillPlayers() {
        varnok::MinStdRandom random(4242);
        varnok::PlayerDatabase& players = world_->Players();
        for (;;) {
            const std::int32_t index = players.AddAtFirstFree();
            if (index <= 0) break;
            varnok::Player* p = players.GetItem(index);
            p->SetRef(varnok::ObjectRef(static_cast<std::uint16_t>(index), varnok::ObjectType::kPlayer));
            p->SetPositionCode(static_cast<std::uint8_t>(random.Next() % 18 + 1));
            for (std::int32_t a = varnok::Player::kFirstAttribute; a <= varnok::Player::kLastAttribute; ++a)
                p->SetStoredAttribute(a, static_cast<std::int32_t>(random.Next() % 99 + 1));
            p->SetSquadNumber(static_cast<std::uint8_t>(random.Next() % 40));
        }
    }

    // The save's block lengths, read back from the file it wrote.
    void CutBlocks() {
        std::FILE* file = std::fopen(path_.c_str(), "rb");
        if (!file) {
            ok_ = false;
            return;
        }
        std::size_t at = 0;
        std::uint8_t header[8];
        while (at < stream_.size() && std::fread(header, 1, 8, file) == 8) {
            const std::uint32_t packed =
                header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
            const std::uint32_t raw =
                header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
            if (raw == 0 || at + raw > stream_.size() || std::fseek(file, packed, SEEK_CUR) != 0) break;
            blocks_.emplace_back(stream_.begin() + static_cast<std::ptrdiff_t>(at),
                                 stream_.begin() + static_cast<std::ptrdiff_t>(at + raw));
            std::vector<std::uint8_t> room;
            room.reserve(compressBound(raw));
            packed_.push_back(std::move(room));
            at += raw;
        }
        std::fclose(file);
        unpacked_.resize(varnok::SaveImage::kDefaultBufferSize);
        ok_ = ok_ && at == stream_.size() && ZlibPack();
    }

    std::string platform_base_;
    std::unique_ptr<varnok::GameWorld> world_;
    std::filesystem::path folder_;
    std::string path_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> stream_;
    std::vector<std::vector<std::uint8_t>> blocks_;
    std::vector<std::vector<std::uint8_t>> packed_;
    std::vector<std::uint8_t> unpacked_;
    bool ok_ = false;
};

// Runs `image` (a save or a load) as the timed work of each iteration and,
// untimed right after it, zlib on the same blocks, so both see the same
// machine load; "x_zlib" is the ratio of their times.
template <typename Work, typename Zlib>
void CompareWithZlib(benchmark::State& state, const FullImage& full, Work image, Zlib zlib,
                     const char* what) {
    if (!full.Ok()) return state.SkipWithError("the full image could not be built");
    double imageSeconds = 0;
    double zlibSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::int32_t code = image();
        imageSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (code != 0)
            return state.SkipWithError(
                (std::string(what) + " failed with code " + std::to_string(code)).c_str());
        state.PauseTiming();
        const auto t1 = Clock::now();
        if (!zlib()) return state.SkipWithError("zlib failed");
        zlibSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * full.StreamBytes());
    state.counters["stream_bytes"] = static_cast<double>(full.StreamBytes());
    if (zlibSeconds > 0) state.counters["x_zlib"] = imageSeconds / zlibSeconds;
}

// Each benchmark builds its own image (and world) when it starts, so any
// order of the benchmarks, interleaved at random or not, finds its world
// current and its file in place.
void BM_SaveImageSave(benchmark::State& state) {
    FullImage image;
    CompareWithZlib(
        state, image, [&] { return image.Save(); }, [&] { return image.ZlibPack(); }, "save");
}
BENCHMARK(BM_SaveImageSave)->Unit(benchmark::kMillisecond);

void BM_SaveImageLoad(benchmark::State& state) {
    FullImage image;
    CompareWithZlib(
        state, image, [&] { return image.Load(); }, [&] { return image.ZlibUnpack(); }, "load");
}
BENCHMARK(BM_SaveImageLoad)->Unit(benchmark::kMillisecond);

void BM_ZlibPackSameBlocks(benchmark::State& state) {
    FullImage image;
    if (!image.Ok()) return state.SkipWithError("the full image could not be built");
    for (auto _ : state) benchmark::DoNotOptimize(image.ZlibPack());
    state.SetBytesProcessed(state.iterations() * image.StreamBytes());
}
BENCHMARK(BM_ZlibPackSameBlocks)->Unit(benchmark::kMillisecond);

void BM_ZlibUnpackSameBlocks(benchmark::State& state) {
    FullImage image;
    if (!image.Ok()) return state.SkipWithError("the full image could not be built");
    for (auto _ : state) benchmark::DoNotOptimize(image.ZlibUnpack());
    state.SetBytesProcessed(state.iterations() * image.StreamBytes());
}
BENCHMARK(BM_ZlibUnpackSameBlocks)->Unit(benchmark::kMillisecond);

// A whole run of the world runner: new game, N days, checksum.
void BM_WorldRunnerDays(benchmark::State& state) {
    varnok::WorldRunOptions options;
    options.dataDir = SampleData();
    options.seed = 777;
    options.days = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        const varnok::WorldRunResult result = varnok::RunWorld(options);
        if (result.code != 0) return state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.checksum);
    }
    state.counters["days_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
// The steps run on the core worker's thread: real time is the measure.
BENCHMARK(BM_WorldRunnerDays)->Arg(0)->Arg(365)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
