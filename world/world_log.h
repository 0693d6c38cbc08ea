#pragma once
// The log of a program that runs the world: while a WorldLog exists, every
// line written through the debug output hook (a new game's "Problem" lines,
// a load's "Bad Load Checksum - <group>" line, the loaders' reports) goes to
// standard error and to a log file, and is kept for the owner, who decides
// whether a line means the run failed. The hook installed before is restored
// when the log goes. Lines may come from the core worker's thread.

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/output_hooks.h"

namespace varnok {

class WorldLog {
public:
    // The file name of the world runner's log in the user folder.
    static constexpr const char* kRunnerLogName = "varnok-world.log";

    // `logPath`: a host path, created or emptied; empty: standard error only.
    // A file that cannot be opened is said once on standard error.
    explicit WorldLog(const std::string& logPath);
    ~WorldLog();
    WorldLog(const WorldLog&) = delete;
    WorldLog& operator=(const WorldLog&) = delete;

    // The lines written so far, in order.
    std::vector<std::string> Lines() const;
    std::size_t LineCount() const;

private:
    static void Write(const char* text);
    void Add(const char* text);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::FILE* file_ = nullptr;
    OutputHook previousHook_ = nullptr;
    WorldLog* previousLog_ = nullptr;
};

}  // namespace varnok
