#include "base/base_system.h"

#include <cstdio>

#include "base/base_string.h"
#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/startup_registry.h"
#include "platform/file_read.h"

namespace varnok {
namespace {

// A file the game refused to open is named in the log, or on standard error
// while no log is set up.
void LogRefusedFile(const char* line) {
    if (DebugOutputHook && DebugOutputHook != &NoOutput)
        WriteDebugLine(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

}  // namespace

BaseSystem::BaseSystem() {
    SetStringCharMap(&charMap_);
    platform::SetRefusedFileReporter(&LogRefusedFile);
    Stop();
}

BaseSystem::~BaseSystem() {
    Stop();
    SetStringCharMap(nullptr);
}

std::int32_t BaseSystem::Start(float, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    running_ = 1;
    files_.Reset();
    BuildCalendar(1800, 600);
    return 1;
}

std::int32_t BaseSystem::Stop() {
    running_ = 0;
    ClearCalendarReady();
    files_.Reset();
    heaps_.DestroyAll();
    settings_.language = 1;
    charMap_.Clear();
    inputHoldCountdown = 0;
    return 1;
}

BaseSystem& Base() {
    return GlobalSlot<BaseSystem, StartupRank::BaseSystem>::Get();
}

}  // namespace varnok
