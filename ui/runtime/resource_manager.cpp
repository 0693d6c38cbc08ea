#include "ui/runtime/resource_manager.h"

#include <algorithm>

#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

std::uint32_t cUI_ResourceManager::NextUniqueSerial() {
    std::uint32_t highest = lastSerial_;
    cUI_System* system = cUI_System::Instance();
    if (system && system->CurrentScene()) {
        highest = std::max(highest, MaxElementId(system->CurrentScene()->Elements()));
    }
    lastSerial_ = highest + 1;
    return lastSerial_;
}

std::uint32_t TakeCopySerial() {
    cUI_System* system = cUI_System::Instance();
    if (!system || !system->Resources()) return 0;
    return system->Resources()->TakeSerial();
}

}  // namespace varnok::ui
