// Loads an r2 document from arbitrary bytes, then searches and reads it the way
// the game does. A document that loads must also survive a walk over all of
// its blocks and values, a text dump, and an image round trip that gives the
// same bytes back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "tools/lib/r2_text.h"

namespace {

using namespace varnok;

void ReadValues(R2Block& block) {
    static const char* const kKeys[] = {"size", "compressed", "size uncompressed", "file", "preload", "a"};
    for (const char* key : kKeys) {
        R2Node v;
        block.FindValue(key, v);
        std::int32_t i = 0;
        std::uint8_t b = 0;
        float f = 0;
        char text[32];
        v.GetInt(&i, 1);
        v.GetBool(&b, 1);
        v.GetFloat(&f, 1.0f);
        v.GetString(text, sizeof text, "");
        v.GetName();
    }
}

// Visits child blocks down to a bounded depth, and steps along each level.
void Walk(R2Block& block, int depth) {
    ReadValues(block);
    if (depth == 0) return;
    R2Block child;
    block.FindBlock(2, child, nullptr);
    for (int steps = 0; steps < 64 && child.found != 0; ++steps) {
        Walk(child, depth - 1);
        R2Block next;
        child.FindBlock(1, next, nullptr);
        if (next.atEnd != 0 || next.endReached != 0) break;
        child = next;
    }
    R2Block named;
    block.FindBlock(2, named, "ASSETS");
    block.FindBlock(1, named, "a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = InitScratchR2Tree() == 1;
    (void)ready;
    R2Tree& tree = ScratchR2Tree();
    if (tree.LoadFromMemory(data, size, "fuzz") == 0) return 0;

    R2Block root;
    root.SetToRoot(tree);
    Walk(root, 6);

    std::string text;
    std::string error;
    R2TreeToText(tree, {}, text, error);

    std::vector<std::uint8_t> image;
    if (!tree.SaveToImage(image)) __builtin_trap();
    static R2Tree again;
    static const bool againReady =
        again.Init(kScratchR2NodeBytes, kScratchR2NameBytes, kScratchR2ValueBytes) == 1;
    (void)againReady;
    if (again.LoadFromMemory(image.data(), image.size(), "again") == 0) __builtin_trap();
    std::vector<std::uint8_t> second;
    if (!again.SaveToImage(second) || second != image) __builtin_trap();
    return 0;
}
