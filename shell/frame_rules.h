#pragma once
// The main frame's rules that need no window: the aspect kept while an edge
// is dragged, the minimum tracking size, the placement kept in the profile's
// "Frame" section and the enabled state of the save and credits commands.

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::platform {
class Profile;
}

namespace varnok::shell {

// The picture's aspect the frame keeps while its edges are dragged.
inline constexpr std::int32_t kAspectWidth = 640;
inline constexpr std::int32_t kAspectHeight = 512;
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
    // Differences held to the int range (a stored rectangle may hold any values).
    std::int32_t Width() const { return Span(left, right); }
    std::int32_t Height() const { return Span(top, bottom); }
    static std::int32_t Span(std::int32_t from, std::int32_t to);
};

// The outer window's rectangle while an edge is dragged: a side edge sets
// its height from its width, the top or bottom edge its width from its
// height, so that the client (the outer window less `nonClientWidth` x
// `nonClientHeight` of borders and bars) keeps 640:512 to the nearest pixel.
// Corners stay as dragged. (A frame with 45 rows of caption, menu bar and
// borders is 640:557 outside at 640 wide.)
void ApplySizingAspect(std::int32_t edge, FrameRect& rect, std::int32_t nonClientWidth,
                       std::int32_t nonClientHeight);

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
// A stored placement made fit for a screen of `screenWidth` x
// `screenHeight` (0 x 0: not known) whose window adds `nonClientHeight`
// rows of bars to its client: a client size below 640 x 512, or one the
// screen cannot hold (or any, when the screen is not known), gives way to
// the default 640 x 512; the place is pulled onto the screen so that the
// window's top and a corner of it (an icon's size) show; a show state other
// than normal or maximised becomes normal. Each value given up is named in
// `refused` (for the log).
inline constexpr std::int32_t kIconSide = 32;
FramePlacement FitFramePlacement(const FramePlacement& stored, std::int32_t screenWidth,
                                 std::int32_t screenHeight, std::int32_t nonClientHeight,
                                 std::vector<std::string>* refused);
// Writes the placement's five values; false when the profile cannot be written.
bool WriteFramePlacement(platform::Profile& profile, const FramePlacement& placement);

// The save and credits commands' enabled state: with a current menu node
// (flow kind 1) it is whether the node's name holds "home"; other nodes
// keep `previous`; without a UI or scene it is false.
bool SaveCommandEnabled(bool haveUiAndScene, bool haveMenuNode, const std::string& nodeName, bool previous);

}  // namespace varnok::shell
