/*
 * Sends text one line at a time through replaceable function pointers and supplies the default
 * reaction to a fatal state. LockedSystemTrap writes its banner through the error hook first,
 * because abort does not return, then looks for a tracer in the process's own status text and
 * picks a trap signal or an abort accordingly.
 */
#include "base/output_hooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace varnok {
namespace {

constexpr std::size_t kTrapBarLength = 61;

constexpr std::array<char, kTrapBarLength + 1> MakeTrapBar() {
    std::array<char, kTrapBarLength + 1> bar{};
    for (std::size_t i = 0; i < kTrapBarLength; ++i) bar[i] = '>';
    return bar;
}

constexpr std::array<char, kTrapBarLength + 1> kTrapBar = MakeTrapBar();

}  // namespace

void NoOutput(const char* /*text*/) {}

OutputHook DebugOutputHook = &NoOutput;
OutputHook ErrorOutputHook = &NoOutput;
FatalHook FatalErrorHook = &LockedSystemTrap;

void WriteDebugLine(const char* text) {
    if (DebugOutputHook) DebugOutputHook(text);
}

void WriteErrorLine(const char* text) {
    if (ErrorOutputHook) ErrorOutputHook(text);
}

std::int32_t TracerPidFromStatus(const char* statusText) {
    if (!statusText) return 0;
    static constexpr char kKey[] = "TracerPid:";
    const char* line = statusText;
    // Moves from line to line, so the key counts only at the start of a line.
    while (*line) {
        if (std::strncmp(line, kKey, sizeof kKey - 1) == 0) {
            const char* p = line + sizeof kKey - 1;
            while (*p == ' ' || *p == '\t') ++p;
            std::int64_t pid = 0;
            bool digits = false;
            // The limit is tested before each digit is added, so pid cannot overflow its 64 bits.
            // For 2147483648 the loop takes all ten digits, then the test below finds the value
            // above 0x7FFFFFFF and gives 0.
            while (*p >= '0' && *p <= '9' && pid <= 0x7FFFFFFF) {
                pid = pid * 10 + (*p - '0');
                digits = true;
                ++p;
            }
            const bool ends = *p == '\n' || *p == '\0';
            return digits && ends && pid <= 0x7FFFFFFF ? static_cast<std::int32_t>(pid) : 0;
        }
        const char* eol = std::strchr(line, '\n');
        if (!eol) break;
        line = eol + 1;
    }
    return 0;
}

bool DebuggerAttached() {
    // A host system file, read with plain system calls into a fixed buffer: this
    // runs in a fatal state, where allocating or taking locks is not safe.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    std::size_t used = 0;
    // One read may deliver only part of the text, so reading goes on until the end, an error or a
    // full buffer. One byte stays free for the terminator.
    while (used < sizeof buffer - 1) {
        const ssize_t got = ::read(fd, buffer + used, sizeof buffer - 1 - used);
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer[used] = '\0';
    return TracerPidFromStatus(buffer) != 0;
}

void LockedSystemTrap() {
    WriteErrorLine(kTrapBar.data());
    WriteErrorLine(">>>>>");
    WriteErrorLine(">>>>>");
    WriteErrorLine(">>>>> System Error - Locked system!!");
    WriteErrorLine(">>>>>");
    WriteErrorLine(">>>>>");
    WriteErrorLine(kTrapBar.data());
    if (DebuggerAttached()) {
        std::raise(SIGTRAP);
        return;
    }
    std::abort();
}

}  // namespace varnok
