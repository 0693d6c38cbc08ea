// The 3D view's mouse and keyboard: the window's messages become the menu
// system's input. Keys become input actions for the focused element, and
// when nothing takes one its UI message goes to the current scene; the mouse
// finds the element under the pointer and offers it the click, and runs the
// drag of a list's scroll element and of a line-up entry on the tactics
// screen. Main thread only.

#include <algorithm>
#include <cctype>
#include <string>

#include "base/base_system.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/clump.h"
#include "platform/window.h"
#include "shell/game_app.h"
#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/scroll_bar.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/pointer_hit.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"
#include "ui/runtime/view_actions.h"

namespace varnok::shell {

namespace {

ui::cUI_Scene* CurrentScene() {
    ui::cUI_System* system = ui::cUI_System::Instance();
    return system && ui::HasCurrentScene() ? system->CurrentScene() : nullptr;
}

bool InputHeld() {
    return Base().inputHoldCountdown != 0;
}

ui::Float3 VirtualPoint(std::int32_t x, std::int32_t y) {
    ui::Float3 point{static_cast<float>(x), static_cast<float>(y), 0.0f};
    ui::ScreenToVirtualPoint(&point);
    return point;
}

// The tactics screen's line-up sheet when `hit` is it.
ui::UIP_LISTVIEW* LineUpSheet(ui::cUI_Element* hit) {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    ui::cFR_Node* active = flow ? flow->Menus().GetActiveMenu() : nullptr;
    if (!active || !active->IsMenu()) return nullptr;
    auto* menu = static_cast<ui::cFR_Menu*>(active);
    std::string name = menu->fileName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find("tactics") == std::string::npos || !menu->Scene()) return nullptr;
    if (menu->Scene()->FindElementByName("PCSS_LINE-UP") != hit) return nullptr;
    return static_cast<ui::UIP_LISTVIEW*>(hit);
}

}  // namespace

ui::cUI_Element* c3D_View::FindElementAt(float x, float y) {
    ui::cUI_Scene* scene = CurrentScene();
    return scene ? ui::FindElementAt(*scene, x, y) : nullptr;
}

void c3D_View::OnKeyDown(std::int32_t key) {
    if (dragSheet || dragSlider) return;
    // Any key fades the start-up movie out.
    if (CGameApp* app = CGameApp::Instance(); app && app->Movie().IsPlaying()) app->Movie().RequestFade();
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    if (key == platform::kKeyControl) controlHeld = 1;
    if (const ui::KeyRow* row = ui::FindKey(key)) ui::KeyPressed(*scene, *row);
}

void c3D_View::OnKeyUp(std::int32_t key) {
    if (InputHeld() || dragSheet || dragSlider) return;
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    if (key == platform::kKeyControl) controlHeld = 0;
    if (key == platform::kKeyPrintScreen) screenshotRequested = 1;
    if (const ui::KeyRow* row = ui::FindKey(key)) ui::KeyReleased(*scene, *row);
}

void c3D_View::OnMouseMove(std::int32_t x, std::int32_t y) {
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    mouseMoved = x != mouseX || y != mouseY ? 1 : 0;
    mouseX = x;
    mouseY = y;
    ui::cUI_Element* hit = nullptr;
    const ui::Float3 point = VirtualPoint(x, y);
    if (mouseMoved) {
        hit = FindElementAt(static_cast<float>(x), static_cast<float>(y));
        if (dragSlider && !dragSheet) {
            dragSlider->OnMouseMove(point, leftHeld != 0);
            return;
        }
        if (!dragClump && !dragSlider) {
            if (hit) hit->OnMouseMove(point, leftHeld != 0);
        } else if (dragSheet) {
            // Held above or below the sheet, the cursor moves a row per move.
            const ui::Float3 at = dragSheet->GetPosition();
            const float half = dragSheet->GetHeight() / 2.0f;
            if (point.y <= at.y - half) dragSheet->CursorUp(1, false);
            if (point.y >= at.y + half) dragSheet->CursorDown(1, false);
        }
    }
    if (!leftHeld || !hit) return;
    if (hit->Kind() == ui::UIP_SCROLLBAR::kKind) {
        dragSlider = hit;
        return;
    }
    if (hit->Kind() != ui::kKindSpreadSheet) return;
    ui::UIP_LISTVIEW* sheet = LineUpSheet(hit);
    if (!sheet || sheet != pressedSheet) return;
    dragSheet = sheet;
    if (!dragClump) dragClump = sheet->BuildDragIcon();
    if (!dragClump) return;
    PlaceDragClump(*scene, point);
}

void c3D_View::PlaceDragClump(ui::cUI_Scene& scene, ui::Float3 point) {
    engine::EngineFrame* frame = dragClump ? dragClump->frame : nullptr;
    ui::cUI_Element* camera = scene.renderCamera;
    if (!frame) return;
    frame->modelling = camera && camera->GetMatrix() ? *camera->GetMatrix() : engine::MatrixIdentity();
    // The picture is laid out in virtual units, x to the right and y down,
    // while the camera's x runs to the left and its y up: it is turned half
    // a turn about the view axis so that it reads the right way round.
    frame->modelling.right = {-frame->modelling.right.x, -frame->modelling.right.y,
                              -frame->modelling.right.z};
    frame->modelling.up = {-frame->modelling.up.x, -frame->modelling.up.y, -frame->modelling.up.z};
    // The centre of the camera's screen: half the virtual screen.
    const float cx = static_cast<float>(kScreenWidth) / 2.0f;
    const float cy = static_cast<float>(kScreenHeight) / 2.0f;
    frame->modelling.position = {-(point.x - cx), cy - point.y, 1.0f};
    engine::MatrixMarkModified(&frame->modelling);
    engine::FrameMarkDirty(frame);
    scene.frameClump = dragClump;
}

void c3D_View::DropDragClump() {
    if (!dragClump) return;
    // No scene may keep the picture for a later frame: the current one, or
    // any open menu's should the menus have changed during the drag.
    if (ui::cUI_Scene* scene = CurrentScene(); scene && scene->frameClump == dragClump)
        scene->frameClump = nullptr;
    if (ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance()) {
        for (auto* n = flow->Menus().OpenNodes().First(); n; n = n->next) {
            if (!n->item->IsMenu()) continue;
            ui::cUI_Scene* scene = static_cast<ui::cFR_Menu*>(n->item)->Scene();
            if (scene && scene->frameClump == dragClump) scene->frameClump = nullptr;
        }
    }
    engine::DestroyClump(dragClump);
    dragClump = nullptr;
}

void c3D_View::OnLButtonDown(std::int32_t x, std::int32_t y) {
    if (InputHeld()) return;
    leftHeld = 1;
    if (platform::Window* window = GetParentFrame() ? GetParentFrame()->GetWindow() : nullptr) {
        window->SetCapture();
        window->SetTimer(kRepeatTimer, kRepeatMilliseconds);
    }
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    ui::cUI_Element* hit = FindElementAt(static_cast<float>(x), static_cast<float>(y));
    const ui::Float3 point = VirtualPoint(x, y);
    pressedSheet = nullptr;
    if (hit && hit->Kind() == ui::kKindSpreadSheet && !ui::Input().contextMenu &&
        static_cast<ui::UIP_LISTVIEW*>(hit)->CellAt(point, nullptr, nullptr))
        pressedSheet = static_cast<ui::UIP_LISTVIEW*>(hit);
    ui::LeftButtonPressed(*scene, hit, point);
}

void c3D_View::OnLButtonUp(std::int32_t x, std::int32_t y) {
    if (platform::Window* window = GetParentFrame() ? GetParentFrame()->GetWindow() : nullptr) {
        window->KillTimer(kRepeatTimer);
        window->ReleaseCapture();
    }
    if (InputHeld()) return;
    leftHeld = 0;
    dragSlider = nullptr;
    pressedSheet = nullptr;
    const ui::Float3 point = VirtualPoint(x, y);
    if (dragClump) {
        // The end of a line-up drag: dropped on another row of the sheet,
        // the dragged row and that row exchange; dropped anywhere else
        // (beside the sheet, on its title, on the row it came from) the drag
        // is cancelled and its tag goes.
        DropDragClump();
        ui::cUI_Element* hit = FindElementAt(static_cast<float>(x), static_cast<float>(y));
        if (dragSheet && hit == dragSheet && dragSheet->CellAt(point, nullptr, nullptr)) {
            dragSheet->OnMouseButton(true, 1.0f, point);
            const std::int32_t onto = dragSheet->ItemPosition() + dragSheet->GetCursorY();
            if (onto != dragSheet->TaggedRow()) dragSheet->OnAccept(false, 0.0f);
        } else if (dragSheet) {
            dragSheet->CancelScroll();
        }
        if (dragSheet && dragSheet->TaggedRow() != -1) dragSheet->ClearSwapMark();
        dragSheet = nullptr;
        return;
    }
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    ui::LeftButtonReleased(*scene, FindElementAt(static_cast<float>(x), static_cast<float>(y)), point);
}

void c3D_View::OnLButtonDblClk(std::int32_t x, std::int32_t y) {
    if (InputHeld()) return;
    ui::cUI_Scene* scene = CurrentScene();
    ui::cUI_Element* hit = scene ? FindElementAt(static_cast<float>(x), static_cast<float>(y)) : nullptr;
    if (hit && hit->OnDoubleClick(VirtualPoint(x, y)) != 0)
        ui::PostPersonInput(*scene, ui::kTriggerAcceptReleased, hit->IdWord(), ui::kMouseFlags);
}

void c3D_View::OnRButtonDown(std::int32_t x, std::int32_t y) {
    ui::cUI_Scene* scene = CurrentScene();
    if (InputHeld() || !scene) return;
    ui::RightButtonPressed(*scene, FindElementAt(static_cast<float>(x), static_cast<float>(y)));
}

void c3D_View::OnRButtonUp(std::int32_t x, std::int32_t y) {
    ui::cUI_Scene* scene = CurrentScene();
    if (InputHeld() || !scene) return;
    // With a pop-up open the press steps out of it, whatever is under the
    // pointer.
    ui::cUI_Element* hit =
        ui::PopupOpen() ? nullptr : FindElementAt(static_cast<float>(x), static_cast<float>(y));
    ui::RightButtonReleased(*scene, hit, VirtualPoint(x, y));
}

void c3D_View::OnMButtonUp() {
    if (InputHeld() || !CurrentScene()) return;
    ui::ToggleHubTreeMenu(0);
}

std::int32_t c3D_View::OnMouseWheel(std::int32_t delta) {
    ui::cUI_Scene* scene = CurrentScene();
    ui::cUI_Element* focused = ui::Input().focused;
    if (!scene || !focused || delta == 0) return 0;
    const bool up = delta > 0;
    std::int32_t taken = 0;
    switch (focused->Kind()) {
        case ui::kKindSpreadSheet:
        case ui::kKindTreeMenu:
            if (dragSheet) return 1;
            taken = up ? focused->OnUp(true, 1.0f) : focused->OnDown(true, 1.0f);
            break;
        case ui::kKindSelectBox: {
            static_cast<ui::UIP_SELECTBOX*>(focused)->inputSource = ui::UIP_SELECTBOX::kInputWheel;
            taken = up ? focused->OnRight(true, 1.0f) : focused->OnLeft(true, 1.0f);
            // The box's choice counts as a click on it: the elements of its
            // group's input slot refresh.
            const std::int32_t group = focused->GetNavStore().dirtyActionGroup;
            if (group != -1) scene->MarkDirtyAction(group, focused);
            break;
        }
        case ui::kKindTabList:
            taken = up ? focused->OnRight(true, 1.0f) : focused->OnLeft(true, 1.0f);
            break;
        default:
            return 1;
    }
    if (taken == 0)
        ui::PostPersonInput(*scene, up ? ui::kTriggerUpReleased : ui::kTriggerDownReleased, ui::kKeyTarget,
                            ui::kMouseFlags);
    return 1;
}

void c3D_View::OnRepeatTimer() {
    ui::cUI_Scene* scene = CurrentScene();
    if (!scene) return;
    ui::cUI_Element* hit = FindElementAt(static_cast<float>(mouseX), static_cast<float>(mouseY));
    if (hit && (hit->Kind() == ui::kKindSelectBox || hit->Kind() == ui::UIP_SCROLLBAR::kKind))
        hit->OnMouseButton(true, 1.0f, VirtualPoint(mouseX, mouseY));
}

void c3D_View::OnInputMessage(const platform::WindowMessage& message) {
    using Type = platform::WindowMessageType;
    // A hub that is closing goes before the pointer's element is found: no
    // key or click is spent on it.
    ui::SettleHubTreeMenu();
    // The keys' commands are counted as they are dispatched.
    if (message.type == Type::kLButtonDown || message.type == Type::kRButtonDown ||
        message.type == Type::kMButtonUp || message.type == Type::kMouseWheel)
        ui::NoteCommand();
    switch (message.type) {
        case Type::kKeyDown:
            OnKeyDown(message.key);
            break;
        case Type::kKeyUp:
            OnKeyUp(message.key);
            break;
        case Type::kMouseMove:
            OnMouseMove(message.x, message.y);
            break;
        case Type::kLButtonDown:
            OnLButtonDown(message.x, message.y);
            break;
        case Type::kLButtonUp:
            OnLButtonUp(message.x, message.y);
            break;
        case Type::kLButtonDblClk:
            OnLButtonDblClk(message.x, message.y);
            break;
        case Type::kRButtonDown:
            OnRButtonDown(message.x, message.y);
            break;
        case Type::kRButtonUp:
            OnRButtonUp(message.x, message.y);
            break;
        case Type::kMButtonUp:
            OnMButtonUp();
            break;
        case Type::kMouseWheel:
            OnMouseWheel(message.wheelDelta);
            break;
        default:
            break;
    }
}

}  // namespace varnok::shell
