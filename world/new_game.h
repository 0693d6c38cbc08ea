#pragma once
// The stages of a new game and of the kick-start that follows it.
//
// Each stage announces its progress text through the progress hook, runs,
// and, when its result is used, reports "OK\n" or "Problem\n" through the same
// hook. The hook is silent unless the shell installs one; so that a failed
// stage is never lost, every failure (also a file a stage could not read
// whose result is otherwise ignored) is written as one line to the debug log
// (DebugOutputHook), and a new game that writes none had no problem. The
// world runner stops on a new game that wrote one (WorldLog).

#include <cstdint>

namespace varnok {

// Receives one progress text (with its own line ending, if any); the answer
// is not used.
using ProgressHook = std::int32_t (*)(const char* text);

// The initial progress hook: writes nothing, answers 1.
std::int32_t SilentProgress(const char* text);

// The hook NewGame and KickstartCompetitions announce their stages through.
// A null hook is treated as SilentProgress. Set it on the main thread before
// a new game.
extern ProgressHook NewGameProgressHook;

inline constexpr const char* kProgressOk = "OK\n";
inline constexpr const char* kProgressProblem = "Problem\n";

}  // namespace varnok
