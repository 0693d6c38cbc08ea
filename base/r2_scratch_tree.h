#pragma once
// The process-wide scratch r2 tree through which the UI and the standing
// system read their r2 files. Start-up initialises it (the "Initialising CORE
// HEAPS" step); until then it has no capacity and every load into it fails.

#include <cstdint>

#include "base/r2_tree.h"

namespace varnok {

inline constexpr std::int32_t kScratchR2NodeBytes = 127500;
inline constexpr std::int32_t kScratchR2NameBytes = 52428;
inline constexpr std::int32_t kScratchR2ValueBytes = 104857;

// The one scratch tree.
R2Tree& ScratchR2Tree();
// Gives the scratch tree its capacities, emptying it. Always returns 1.
std::int32_t InitScratchR2Tree();

}  // namespace varnok
