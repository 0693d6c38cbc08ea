/*
 * Collects debug output by putting a static function into the global output hook, which forwards
 * each line to the latest constructed log. Logs nest like a stack: each one remembers the hook and
 * the log it replaced and puts both back, so they must be destroyed in reverse order of
 * construction.
 */
#include "world/world_log.h"

#include "platform/path.h"

namespace varnok {

namespace {

// The log the hook writes to (the latest constructed).
WorldLog* g_activeLog = nullptr;

}  // namespace

WorldLog::WorldLog(const std::string& logPath) {
    if (!logPath.empty()) {
        file_ = platform::OpenFile(logPath, "w");
        if (!file_) std::fprintf(stderr, "the log file %s cannot be written\n", logPath.c_str());
    }
    previousHook_ = DebugOutputHook;
    previousLog_ = g_activeLog;
    g_activeLog = this;
    DebugOutputHook = &WorldLog::Write;
}

WorldLog::~WorldLog() {
    DebugOutputHook = previousHook_;
    g_activeLog = previousLog_;
    if (file_) std::fclose(file_);
}

void WorldLog::Write(const char* text) {
    if (g_activeLog && text) g_activeLog->Add(text);
}

void WorldLog::Add(const char* text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
    std::fprintf(stderr, "%s\n", text);
    if (file_) {
        std::fprintf(file_, "%s\n", text);
        // Flushing after each line keeps what was written so far if the program ends abnormally.
        std::fflush(file_);
    }
}

std::vector<std::string> WorldLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t WorldLog::LineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

}  // namespace varnok
