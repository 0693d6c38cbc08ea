/*
 * Holds the arithmetic and rules for the main window's size and place: keeping the aspect while
 * sizing, the smallest size, storing and restoring the placement, and when saving is enabled. The
 * functions keep no state and work on the values passed in, with the profile as the only outside
 * store. On restoring, ReadFramePlacement yields the raw stored values and FitFramePlacement turns
 * them into a placement that suits the present screen. Sums and differences of stored edges go
 * through 64 bits and are clamped, since a profile can hold extreme numbers.
 */
#include "shell/frame_rules.h"

#include <algorithm>
#include <limits>

#include "platform/profile.h"

namespace varnok::shell {

std::int32_t FrameRect::Span(std::int32_t from, std::int32_t to) {
    // Subtracting in 32 bits could overflow: from -2147483648 to 2147483647 is 4294967295, which
    // is returned as 2147483647.
    const std::int64_t span = std::int64_t{to} - from;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(span, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

namespace {

// `value` x `times` / `per`, rounded to the nearest whole number, in the int range.
std::int32_t Scale(std::int64_t value, std::int64_t times, std::int64_t per) {
    // Half the divisor is added with the value's own sign, because division cuts towards zero: 10
    // * 3 / 4 gives (30 + 2) / 4 = 8, and -10 gives -8. `times` and `per` have to be positive.
    const std::int64_t scaled = (value * times + (value >= 0 ? per / 2 : -per / 2)) / per;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        scaled, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The dragged side sets one dimension and the other follows from it. The ratio applies to the
// client area, so the non-client part is taken off before scaling and added back after. The top
// left corner's other coordinate stays put: a left or right drag moves only the bottom, a top or
// bottom drag only the right side. Any other edge value, such as a corner, leaves the rectangle as
// it is.
void ApplySizingAspect(std::int32_t edge, FrameRect& rect, std::int32_t nonClientWidth,
                       std::int32_t nonClientHeight) {
    if (edge == kEdgeLeft || edge == kEdgeRight) {
        const std::int64_t client = std::int64_t{rect.Width()} - nonClientWidth;
        rect.bottom =
            Add(rect.top, std::int64_t{nonClientHeight} + Scale(client, kAspectHeight, kAspectWidth));
    } else if (edge == kEdgeTop || edge == kEdgeBottom) {
        const std::int64_t client = std::int64_t{rect.Height()} - nonClientHeight;
        rect.right =
            Add(rect.left, std::int64_t{nonClientWidth} + Scale(client, kAspectWidth, kAspectHeight));
    }
}

// Guesses the dragged edge from two sizes: 800 x 600 to 900 x 600 gives the right edge. When both
// dimensions change the answer is a corner, which ApplySizingAspect leaves alone; 0 means no
// change.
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
    // Outer less client size is the room borders and bars take: outer 816 and client 800 add 16 to
    // the minimum. The limits passed in are only ever raised.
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
        // The default of -1 stands for an absent key. One such value rejects the whole placement,
        // and `out` is left untouched.
        if (values[i] == -1) return false;
    }
    // A window closed while minimised comes back maximised, not hidden away as an icon.
    out.show = values[0] == kShowMinimised ? kShowMaximised : values[0];
    // The rectangle is ordered left, top, right, bottom, unlike the keys, hence the crossed
    // indices.
    out.normal = {values[2], values[1], values[4], values[3]};
    return true;
}

FramePlacement FitFramePlacement(const FramePlacement& stored, std::int32_t screenWidth,
                                 std::int32_t screenHeight, std::int32_t nonClientHeight,
                                 std::vector<std::string>* refused) {
    const auto refuse = [refused](std::string what) {
        if (refused) refused->push_back(std::move(what));
    };
    FramePlacement fitted;
    fitted.show = kShowNormal;
    if (stored.show == kShowNormal || stored.show == kShowMaximised) {
        fitted.show = stored.show;
    } else {
        refuse("Status " + std::to_string(stored.show));
    }
    const bool screenKnown = screenWidth > 0 && screenHeight > 0;
    std::int32_t width = stored.normal.Width();
    std::int32_t height = stored.normal.Height();
    // The stored rectangle is measured against the client minimum, so the non-client height is
    // added before comparing with the screen's height. A negative one counts as 0.
    const std::int64_t outerHeight = std::int64_t{height} + std::max(0, nonClientHeight);
    // Width and height are replaced together, even if only one fails. An unknown screen also leads
    // here, so the minimum size is then used.
    if (width < kMinClientWidth || height < kMinClientHeight || !screenKnown || width > screenWidth ||
        outerHeight > screenHeight) {
        // A stored size equal to the minimum is not reported, since the replacement changes
        // nothing.
        if (width != kMinClientWidth || height != kMinClientHeight)
            refuse("size " + std::to_string(width) + " x " + std::to_string(height));
        width = kMinClientWidth;
        height = kMinClientHeight;
    }
    std::int32_t x = stored.normal.left;
    std::int32_t y = stored.normal.top;
    if (screenKnown) {
        // The top stays on the screen (where the window is dragged from) and
        // a corner at least an icon wide shows on its left or right.
        const std::int32_t minX = kIconSide - width;
        // The lower bound of 0 keeps the range in order for std::clamp on a screen smaller than an
        // icon.
        const std::int32_t maxX = std::max(0, screenWidth - kIconSide);
        const std::int32_t maxY = std::max(0, screenHeight - kIconSide);
        const std::int32_t placedX = std::clamp(x, minX, maxX);
        const std::int32_t placedY = std::clamp(y, 0, maxY);
        if (placedX != x || placedY != y) refuse("position " + std::to_string(x) + ", " + std::to_string(y));
        x = placedX;
        y = placedY;
    }
    // Right and bottom are worked out anew from the final position and size. With an unknown
    // screen the stored position is kept as it was.
    fitted.normal = {x, y, Add(x, width), Add(y, height)};
    return fitted;
}

bool WriteFramePlacement(platform::Profile& profile, const FramePlacement& placement) {
    bool written = profile.WriteInt(kFrameSection, "Status", placement.show);
    // The call stands before `&& written`, so each key is still written after an earlier one has
    // failed; the other order would skip the rest.
    written = profile.WriteInt(kFrameSection, "Top", placement.normal.top) && written;
    written = profile.WriteInt(kFrameSection, "Left", placement.normal.left) && written;
    written = profile.WriteInt(kFrameSection, "Bottom", placement.normal.bottom) && written;
    return profile.WriteInt(kFrameSection, "Right", placement.normal.right) && written;
}

bool SaveCommandEnabled(bool haveUiAndScene, bool haveMenuNode, const std::string& nodeName, bool previous) {
    if (!haveUiAndScene) return false;
    // Without a menu node there is nothing to judge by, so the command keeps its last state.
    if (!haveMenuNode) return previous;
    // A match anywhere in the name is enough, and case counts: "club_home" enables saving, "Home"
    // does not.
    return nodeName.find("home") != std::string::npos;
}

}  // namespace varnok::shell
