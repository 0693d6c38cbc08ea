#pragma once
// The menus' frame with the hub open drawn twice from the same step of the
// menus and the same highlight pulse, through the software device: first
// with the scene's layers leaving out what the hub's opaque panel covers (as
// the game draws it), then with them drawn whole. The frames and the pixels
// the device drew for each. Which part is left out or drawn whole is the
// switch handed in: the scene's layers under the panel, or the hub's own
// dimming backdrop.

#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "platform/d3d9/d3d9_control.h"
#include "ui/elements/camera.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

struct HubFramesBothWays {
    std::vector<std::uint32_t> leftOut, whole;
    std::uint64_t leftOutPixels = 0, wholePixels = 0;
};

// One step of the menus, then the frame drawn both ways (the hub's geometry
// rebuilt before each); empty frames without the software device.
inline HubFramesBothWays DrawHubFramesBothWays(
    ui::SceneFrameRenderer& renderer, ui::cUI_TreeMenu& hub,
    void (*drawWhole)(bool) = ui::cUI_TreeMenu::DrawLayersUnderPanel) {
    HubFramesBothWays out;
    const D3D9DeviceControl* device = GetD3D9DeviceControl(engine::AcquireD3D9Device());
    if (!device) return out;
    renderer.System().Flow().Menus().Update();
    for (const bool whole : {false, true}) {
        ui::ResetUIPulse();
        drawWhole(whole);
        hub.SetFlagA(ui::flag_a::kRebuildDirty, true);
        const std::uint64_t before = device->PixelsDrawn();
        const std::uint8_t black[4] = {0, 0, 0, 255};
        engine::CameraClear(renderer.Camera().EngineCamera(), black,
                            engine::kCameraClearImage | engine::kCameraClearZ);
        renderer.System().Flow().Menus().Render(&renderer.Camera());
        (whole ? out.wholePixels : out.leftOutPixels) = device->PixelsDrawn() - before;
        (whole ? out.whole : out.leftOut) = renderer.ReadFrame();
    }
    drawWhole(false);
    return out;
}

}  // namespace varnok::test
