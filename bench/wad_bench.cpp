// Loading every entry of a packed archive of a few MB, against plain zlib
// inflating of the same stored bytes in the same run. Both report bytes per
// second of loaded (inflated) data, so the difference is the archive's own
// cost: the folder walk, the table lookups, reading the data file and the
// per-load work buffer.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "tools/lib/wad_writer.h"

namespace {

constexpr int kFiles = 48;
constexpr std::size_t kFileBytes = 96 * 1024;

// Text-like bytes that compress about as well as the game's data files.
std::vector<std::uint8_t> FileBytes(int index) {
    static const char* const kWords[] = {"Varnok ", "United ", "City ",   "Rovers ",
                                         "1987 ",   "goal ",   "keeper ", "\x01\x00\x02\x00",
                                         "season ", "league "};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kFileBytes);
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(index);
    while (bytes.size() < kFileBytes) {
        seed = seed * 1103515245u + 12345u;
        const char* word = kWords[(seed >> 16) % 10];
        std::size_t n = (seed >> 16) % 10 == 7 ? 4 : std::char_traits<char>::length(word);
        bytes.insert(bytes.end(), word, word + n);
        bytes.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    bytes.resize(kFileBytes);
    return bytes;
}

// The packed archive, written once to a temporary folder and removed at exit.
class PackedArchive {
public:
    PackedArchive() {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("varnok-wad-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        varnok::WadWriter writer;
        std::string error;
        for (int i = 0; i < kFiles; ++i) {
            std::string path = "BENCH\\DATA\\F" + std::to_string(i) + ".BIN";
            std::vector<std::uint8_t> bytes = FileBytes(i);
            writer.AddFile(path, bytes, varnok::WadStorage::Compressed, true, error);
            paths_.push_back(path);
            totalBytes_ += static_cast<std::int64_t>(bytes.size());
        }
        toc_ = (folder_ / "wad.r2").string();
        data_ = (folder_ / "wad.r2f").string();
        ok_ = writer.Write(toc_, data_, error);
        archive_.SetPaths(toc_.c_str(), data_.c_str());
        ok_ = ok_ && archive_.Open() == varnok::WadArchive::kDone;

        // The stored (compressed) bytes of each entry, for the zlib baseline.
        std::vector<std::uint8_t> tocBytes;
        std::vector<std::uint8_t> dataBytes;
        writer.Build(tocBytes, dataBytes, error);
        varnok::WadArchive memory;
        memory.OpenFromMemory(tocBytes, dataBytes);
        for (const std::string& path : paths_) {
            varnok::R2Block block;
            varnok::WadArchive::EntryInfo info;
            memory.FindFile(path.c_str(), block);
            memory.GetEntryInfo(block, info);
            packed_.emplace_back(dataBytes.begin() + info.offset,
                                 dataBytes.begin() + info.offset + info.storedSize);
        }
    }
    ~PackedArchive() {
        archive_.Close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    bool ok() const { return ok_; }
    varnok::WadArchive& archive() { return archive_; }
    const std::vector<std::string>& paths() const { return paths_; }
    const std::vector<std::vector<std::uint8_t>>& packed() const { return packed_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    const std::string& tocPath() const { return toc_; }
    const std::string& dataPath() const { return data_; }

private:
    std::filesystem::path folder_;
    std::string toc_;
    std::string data_;
    varnok::WadArchive archive_;
    std::vector<std::string> paths_;
    std::vector<std::vector<std::uint8_t>> packed_;
    std::int64_t totalBytes_ = 0;
    bool ok_ = false;
};

PackedArchive& Shared() {
    static PackedArchive packed;
    return packed;
}

void BM_WadLoadEveryEntry(benchmark::State& state) {
    PackedArchive& packed = Shared();
    if (!packed.ok()) {
        state.SkipWithError("cannot build the archive");
        return;
    }
    for (auto _ : state) {
        for (const std::string& path : packed.paths()) {
            std::unique_ptr<std::uint8_t[]> data(packed.archive().LoadFile(path.c_str()));
            if (!data) state.SkipWithError("load failed");
            benchmark::DoNotOptimize(data.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * packed.totalBytes());
}
BENCHMARK(BM_WadLoadEveryEntry)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateSameBytes(benchmark::State& state) {
    PackedArchive& packed = Shared();
    std::vector<std::uint8_t> out(kFileBytes);
    for (auto _ : state) {
        for (const auto& bytes : packed.packed()) {
            uLongf length = static_cast<uLongf>(out.size());
            if (uncompress(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
                state.SkipWithError("inflate failed");
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * packed.totalBytes());
}
BENCHMARK(BM_ZlibInflateSameBytes)->Unit(benchmark::kMillisecond);

// Opening an archive: the table of contents read into a document whose
// parts are made with the archive's fixed capacities (about 1.5 MiB), then
// closed; against a memcpy of those 1.5 MiB in the same run
// ("x_memcpy_capacity"): an open that zero-filled the parts costs several of them.
void BM_WadArchiveOpen(benchmark::State& state) {
    PackedArchive& packed = Shared();
    if (!packed.ok()) return state.SkipWithError("cannot build the archive");
    const std::size_t capacity = static_cast<std::size_t>(varnok::WadArchive::kTocNodeBytes) +
                                 static_cast<std::size_t>(varnok::WadArchive::kTocNameBytes) +
                                 static_cast<std::size_t>(varnok::R2Tree::kDefaultPartBytes);
    std::vector<std::uint8_t> from(capacity, 1);
    std::vector<std::uint8_t> to(capacity);
    double openSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        varnok::WadArchive archive;
        archive.SetPaths(packed.tocPath().c_str(), packed.dataPath().c_str());
        if (archive.Open() != 0) return state.SkipWithError("open failed");
        archive.Close();
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), capacity);
        benchmark::DoNotOptimize(to.data());
        const auto t2 = std::chrono::steady_clock::now();
        openSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    if (copySeconds > 0) state.counters["x_memcpy_capacity"] = openSeconds / copySeconds;
}
BENCHMARK(BM_WadArchiveOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
