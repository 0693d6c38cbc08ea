#pragma once
// The base library's three replaceable output hooks and the locked-system trap.
//
// Each output hook receives one line per call, without a line ending; the
// receiver adds its own. The hooks are plain globals: set them on the main
// thread before other threads start writing through them. A null hook is
// treated as the do-nothing hook.

#include <cstdint>

namespace varnok {

using OutputHook = void (*)(const char* text);
using FatalHook = void (*)();

// The do-nothing output hook (the initial value of both output hooks).
void NoOutput(const char* text);

// Heap reports and developer messages. Initially NoOutput.
extern OutputHook DebugOutputHook;
// Fatal-state messages (written only by LockedSystemTrap). Initially NoOutput.
extern OutputHook ErrorOutputHook;
// Called on a fatal state. Initially LockedSystemTrap.
extern FatalHook FatalErrorHook;

// Writes one line through DebugOutputHook / ErrorOutputHook (nothing when null).
void WriteDebugLine(const char* text);
void WriteErrorLine(const char* text);

// Writes the seven "Locked system" lines through ErrorOutputHook, then stops
// the process: with a debugger attached it raises SIGTRAP (and returns if the
// debugger resumes the program), otherwise it aborts.
void LockedSystemTrap();

// TracerPid from the text of /proc/<pid>/status: the id of the process tracing
// it, 0 when untraced or when the field is missing or malformed.
std::int32_t TracerPidFromStatus(const char* statusText);
// True when a debugger (any tracer) is attached to this process.
bool DebuggerAttached();

}  // namespace varnok
