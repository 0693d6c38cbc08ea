#pragma once
// The application's global flag word, which the shell sets and the UI reads.

#include <cstdint>

namespace varnok::ui {

// Bit 0: the archive file system is in use.
inline constexpr std::uint32_t kAppFlagArchiveFiles = 0x1u;
// Bit 11: sound is enabled; set just before the sound manager starts. Sample
// and stream actions and stream opening do nothing while it is clear.
inline constexpr std::uint32_t kAppFlagSoundEnabled = 0x800u;

extern std::uint32_t g_app_flags;

}  // namespace varnok::ui
