#pragma once
// The main frame's rules that need no window: the aspect kept while an edge
// is dragged, the minimum tracking size, the placement kept in the profile's
// "Frame" section and the enabled state of the save and credits commands.

#include <cstdint>
#include <string>

namespace varnok::platform {
class Profile;
}

namespace varnok::shell {

// The window's outer aspect, 640 / 557 as a float.
inline constexpr float kFrameAspect = 1.1490126f;
inline constexpr std::int32_t kMinClientWidth = 640;
inline constexpr std::int32_t kMinClientHeight = 512;
inline constexpr const char* kFrameSection = "Frame";
// The scene clock's state bit a resize sets.
inline constexpr std::uint32_t kClockResizeBit = 0x4;

// Sizing edges as the window system numbers them.
enum SizingEdge : std::int32_t {
    kEdgeLeft = 1,
    kEdgeRight = 2,
    kEdgeTop = 3,
    kEdgeTopLeft = 4,
    kEdgeTopRight = 5,
    kEdgeBottom = 6,
    kEdgeBottomLeft = 7,
    kEdgeBottomRight = 8,
};

struct FrameRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
};

// A side edge sets the height from the width, the top or bottom edge the
// width from the height; corners stay as dragged.
void ApplySizingAspect(std::int32_t edge, FrameRect& rect);

// The edge a resize dragged, told from the dimension that changed (the
// window system reports only the new size): a new width is a side edge, a
// new height a bottom edge, both a corner; 0 when neither changed.
std::int32_t InferSizingEdge(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                             std::int32_t newHeight);

// The minimum outer size: 640 x 512 plus the frame's border and bars
// (outer size - client size), never below the current minimum.
void RaiseMinTrackSize(std::int32_t outerWidth, std::int32_t outerHeight, std::int32_t clientWidth,
                       std::int32_t clientHeight, std::int32_t& minWidth, std::int32_t& minHeight);

// The placement kept in "Frame": the show command and the restored rectangle.
inline constexpr std::int32_t kShowNormal = 1;
inline constexpr std::int32_t kShowMinimised = 2;
inline constexpr std::int32_t kShowMaximised = 3;
struct FramePlacement {
    std::int32_t show = kShowNormal;
    FrameRect normal;
};
// The stored placement when all five values are there (a minimised one
// comes back maximised); false, `out` untouched, when any is missing.
bool ReadFramePlacement(const platform::Profile& profile, FramePlacement& out);
void WriteFramePlacement(platform::Profile& profile, const FramePlacement& placement);

// The save and credits commands' enabled state: with a current menu node
// (flow kind 1) it is whether the node's name holds "home"; other nodes
// keep `previous`; without a UI or scene it is false.
bool SaveCommandEnabled(bool haveUiAndScene, bool haveMenuNode, const std::string& nodeName, bool previous);

}  // namespace varnok::shell
