#include "shell/frame_rules.h"

#include <algorithm>

#include "platform/profile.h"

namespace varnok::shell {

void ApplySizingAspect(std::int32_t edge, FrameRect& rect) {
    if (edge == kEdgeLeft || edge == kEdgeRight) {
        rect.bottom = rect.top + static_cast<std::int32_t>(static_cast<float>(rect.Width()) / kFrameAspect);
    } else if (edge == kEdgeTop || edge == kEdgeBottom) {
        rect.right = rect.left + static_cast<std::int32_t>(static_cast<float>(rect.Height()) * kFrameAspect);
    }
}

std::int32_t InferSizingEdge(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                             std::int32_t newHeight) {
    const bool width = newWidth != oldWidth;
    const bool height = newHeight != oldHeight;
    if (width && height) return kEdgeBottomRight;
    if (width) return kEdgeRight;
    if (height) return kEdgeBottom;
    return 0;
}

void RaiseMinTrackSize(std::int32_t outerWidth, std::int32_t outerHeight, std::int32_t clientWidth,
                       std::int32_t clientHeight, std::int32_t& minWidth, std::int32_t& minHeight) {
    const std::int32_t width = kMinClientWidth + (outerWidth - clientWidth);
    const std::int32_t height = kMinClientHeight + (outerHeight - clientHeight);
    minWidth = std::max(minWidth, width);
    minHeight = std::max(minHeight, height);
}

bool ReadFramePlacement(const platform::Profile& profile, FramePlacement& out) {
    const char* keys[] = {"Status", "Top", "Left", "Bottom", "Right"};
    std::int32_t values[5];
    for (int i = 0; i < 5; ++i) {
        values[i] = profile.GetInt(kFrameSection, keys[i], -1);
        if (values[i] == -1) return false;
    }
    out.show = values[0] == kShowMinimised ? kShowMaximised : values[0];
    out.normal = {values[2], values[1], values[4], values[3]};
    return true;
}

void WriteFramePlacement(platform::Profile& profile, const FramePlacement& placement) {
    profile.WriteInt(kFrameSection, "Status", placement.show);
    profile.WriteInt(kFrameSection, "Top", placement.normal.top);
    profile.WriteInt(kFrameSection, "Left", placement.normal.left);
    profile.WriteInt(kFrameSection, "Bottom", placement.normal.bottom);
    profile.WriteInt(kFrameSection, "Right", placement.normal.right);
}

bool SaveCommandEnabled(bool haveUiAndScene, bool haveMenuNode, const std::string& nodeName, bool previous) {
    if (!haveUiAndScene) return false;
    if (!haveMenuNode) return previous;
    return nodeName.find("home") != std::string::npos;
}

}  // namespace varnok::shell
