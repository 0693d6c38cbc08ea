// r2 documents: loading a table-of-contents-sized image (checked in full) and
// key lookups in stored order (the fast path), out of order, and by block.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"

namespace {

using varnok::R2Block;
using varnok::R2Node;
using varnok::R2Tree;

// 20 folders of 50 files make 1,000 file blocks, with five values in each.
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 50;
// BuildDocument adds the values in this array's order, so walking it forwards is stored order. The
// reverse loop's start at 4 and the item counts of 5 depend on its length.
const char* const kKeys[] = {"size uncompressed", "compressed", "size", "file", "preload"};

// root { folderN { fileM { the five keys } ... } ... }, like an archive's contents.
void BuildDocument(R2Tree& tree) {
    tree.Init(0, 0, 0);
    tree.BeginBlock("root");
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = "FOLDER" + std::to_string(f);
        tree.BeginBlock(folder.c_str());
        for (int m = 0; m < kFilesPerFolder; ++m) {
            const std::string file = "FILE" + std::to_string(m) + ".BIN";
            tree.BeginBlock(file.c_str());
            tree.Nodes().AddInt(kKeys[0], 1000 + m, 0);
            tree.Nodes().AddBool(kKeys[1], 0, 1);
            tree.Nodes().AddInt(kKeys[2], 100 + m, 0);
            tree.Nodes().AddFile(kKeys[3], static_cast<std::uint32_t>(m * 100));
            tree.Nodes().AddBool(kKeys[4], 1, 0);
            // Blocks nest, so each file is closed under its own name before the next opens, and
            // the folder after its last file.
            tree.EndBlock(file.c_str());
        }
        tree.EndBlock(folder.c_str());
    }
    tree.EndBlock("root");
}

const std::vector<std::uint8_t>& Image() {
    // Built once on the first call and shared by later runs; the caller fetches it before its
    // loop, which keeps the building out of the timing.
    static const std::vector<std::uint8_t> image = [] {
        R2Tree tree;
        BuildDocument(tree);
        std::vector<std::uint8_t> out;
        tree.SaveToImage(out);
        return out;
    }();
    return image;
}

void BM_R2LoadFromMemory(benchmark::State& state) {
    const auto& image = Image();
    // One tree serves all iterations, so every load after the first goes into a tree that has
    // already been loaded.
    R2Tree tree;
    tree.Init(0, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.LoadFromMemory(image.data(), image.size(), "toc"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_R2LoadFromMemory)->MinTime(0.1);

// Finds a file block the way the archive does: folder, then file, by name.
R2Block FindFile(const R2Tree& tree, int folder, int file) {
    // Folder 3 and file 7, for example, look up "FOLDER3" and then "FILE7.BIN" inside it.
    R2Block root, dir, entry;
    root.SetToRoot(tree);
    root.FindBlock(2, dir, ("FOLDER" + std::to_string(folder)).c_str());
    dir.FindBlock(2, entry, ("FILE" + std::to_string(file) + ".BIN").c_str());
    return entry;
}

void BM_R2FindBlockLastFile(benchmark::State& state) {
    R2Tree tree;
    BuildDocument(tree);
    // The names are made before the loop so that string building is not timed. They are "FOLDER19"
    // and "FILE49.BIN", the last added at each level, with the most siblings stored ahead of them.
    const std::string folder = "FOLDER" + std::to_string(kFolders - 1);
    const std::string file = "FILE" + std::to_string(kFilesPerFolder - 1) + ".BIN";
    for (auto _ : state) {
        // Fresh blocks each pass, so no position carries over from the previous lookup.
        R2Block root, dir, entry;
        root.SetToRoot(tree);
        root.FindBlock(2, dir, folder.c_str());
        dir.FindBlock(2, entry, file.c_str());
        benchmark::DoNotOptimize(entry.found);
    }
}
BENCHMARK(BM_R2FindBlockLastFile)->MinTime(0.1);

void BM_R2FindValueInStoredOrder(benchmark::State& state) {
    R2Tree tree;
    BuildDocument(tree);
    // The block is found once and reused, so the loop times value lookups alone, and any position
    // it keeps carries from key to key.
    R2Block entry = FindFile(tree, 3, 7);
    R2Node v;
    for (auto _ : state) {
        for (const char* key : kKeys) {
            entry.FindValue(key, v);
            benchmark::DoNotOptimize(v.GetInt(nullptr, 0));
        }
    }
    // Five lookups a pass, so the item rate is lookups per second.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_R2FindValueInStoredOrder)->MinTime(0.1);

void BM_R2FindValueInReverseOrder(benchmark::State& state) {
    R2Tree tree;
    BuildDocument(tree);
    R2Block entry = FindFile(tree, 3, 7);
    R2Node v;
    for (auto _ : state) {
        // Goes from "preload" back to "size uncompressed": within a pass, each key after the first
        // is stored before the one just found.
        for (int k = 4; k >= 0; --k) {
            entry.FindValue(kKeys[k], v);
            benchmark::DoNotOptimize(v.GetInt(nullptr, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_R2FindValueInReverseOrder)->MinTime(0.1);

}  // namespace
