#include "frontend/front_end.h"
#include "ui/runtime/flow_system.h"

namespace varnok::frontend {

namespace {
constexpr std::int32_t kQuestionSlots = 48;
}  // namespace

int RegisterFlowQuestions() {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    if (!flow) return 0;
    flow->Questions().Init(kQuestionSlots);
    return 1;
}

}  // namespace varnok::frontend
