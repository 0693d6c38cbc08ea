// Loads a flow project from arbitrary bytes; a project that loads is walked
// the way the game starts it: the start target is looked up and every
// output's target is resolved.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/runtime/flow_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::ui;
    cFR_FlowSystem flow;
    if (!flow.LoadProjectImage(std::span<const std::uint8_t>(data, size))) return 0;
    flow.FindStartTarget();
    for (auto* n = flow.Templates().First(); n; n = n->next) {
        for (auto* o = n->item->Outputs().First(); o; o = o->next)
            flow.FindTarget(o->item->targetId, o->item->targetKind);
    }
    return 0;
}
