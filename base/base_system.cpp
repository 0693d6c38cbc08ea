#include "base/base_system.h"

#include "base/base_string.h"
#include "base/packed_date.h"
#include "base/startup_registry.h"

namespace varnok {

BaseSystem::BaseSystem() {
    SetStringCharMap(&charMap_);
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
