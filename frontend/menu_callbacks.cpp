#include "frontend/menu_callbacks.h"

#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/page_binders.h"
#include "frontend/page_callback_codes.h"
#include "frontend/pre_match_page.h"
#include "frontend/tactics_page.h"
#include "ui/elements/element.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/scene.h"

namespace varnok::frontend {

namespace {

// Each page's binder takes its place here when its page is built.
// One entry a line, so that binders added side by side merge cleanly.
// clang-format off
constexpr PageBinder kPageBinders[] = {
    {"Match", MatchPageCallback},
    {"Tactics", TacticsPageCallback},
    {"Training", TrainingPageCallback},
    {"My Factfile", FactfilePageCallback},
    {"Staff", StaffPageCallback},
    {"PreMatch", PreMatchPageCallback},
    {"Home Info", HomeInfoPageCallback},
    {"Friendly", FriendlyPageCallback},
};
// clang-format on

}  // namespace

bool PageCallbackRuns(const ui::cUI_Element* element, std::int32_t code) {
    if (code == kBind || code == kTeardown) return true;
    const ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    const ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!flow || !scene || !scene->flowNode) return false;
    return const_cast<ui::cFR_FlowSystem*>(flow)->Menus().GetActiveMenu() == scene->flowNode;
}

int RegisterMenuCallbacks() {
    ui::cUI_MenuCallbackTable& table = ui::cUI_MenuCallbackTable::Instance();
    for (const PageBinder& binder : kPageBinders) {
        // Start-up calls this once; a second call adds nothing twice.
        if (!binder.callback || table.Find(binder.name) == binder.callback) continue;
        table.Register(binder.callback, binder.name);
    }
    return 1;
}

}  // namespace varnok::frontend
