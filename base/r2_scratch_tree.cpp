/*
 * Keeps the shared tree as a function-local static, constructed on the first call.
 */
#include "base/r2_scratch_tree.h"

namespace varnok {

R2Tree& ScratchR2Tree() {
    static R2Tree tree;
    return tree;
}

std::int32_t InitScratchR2Tree() {
    R2Tree& tree = ScratchR2Tree();
    tree.Reset();
    return tree.Init(kScratchR2NodeBytes, kScratchR2NameBytes, kScratchR2ValueBytes);
}

}  // namespace varnok
