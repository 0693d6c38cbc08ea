#include "shell/app_icon.h"

#include <algorithm>
#include <cmath>

namespace varnok::shell {

namespace {

constexpr std::uint32_t kShieldBlue = 0x1F3A7Au;
constexpr std::uint32_t kRimGold = 0xE0B030u;
constexpr std::uint32_t kBallWhite = 0xF4F4F4u;
constexpr std::uint32_t kPatchBlack = 0x202020u;

// Inside the shield: flat top, straight sides down to its middle, then two
// arcs meeting in a point at the foot. Coordinates in icon pixels.
bool InShield(float x, float y, float inset) {
    const float left = 3.0f + inset, right = 29.0f - inset, top = 2.0f + inset, waist = 16.0f;
    if (y < top || x < left || x > right) return false;
    if (y <= waist) return true;
    // Below the waist the sides close in to the point at (16, 30 - inset).
    const float point = 30.0f - inset;
    if (y > point) return false;
    const float t = (y - waist) / (point - waist);
    const float half = (right - left) * 0.5f * std::sqrt(std::max(0.0f, 1.0f - t * t));
    return std::fabs(x - 16.0f) <= half;
}

// The colour of a point of the crest, 0 alpha outside it.
std::uint32_t CrestAt(float x, float y, bool& inside) {
    inside = InShield(x, y, 0.0f);
    if (!inside) return 0;
    if (!InShield(x, y, 1.6f)) return kRimGold;
    const float dx = x - 16.0f, dy = y - 14.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r <= 8.0f) {
        // The ball: a black patch in the middle and five around its rim.
        if (r <= 2.6f) return kPatchBlack;
        for (int k = 0; k < 5; ++k) {
            const float a = -1.5707964f + static_cast<float>(k) * 1.2566371f;
            const float px = 16.0f + 6.8f * std::cos(a), py = 14.5f + 6.8f * std::sin(a);
            if ((x - px) * (x - px) + (y - py) * (y - py) <= 3.2f) return kPatchBlack;
        }
        return kBallWhite;
    }
    return kShieldBlue;
}

std::vector<std::uint32_t> PaintIcon() {
    // Four by four samples a pixel: the alpha is the share inside the crest,
    // the colour their mean.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kAppIconSide) * kAppIconSide, 0);
    for (std::int32_t py = 0; py < kAppIconSide; ++py) {
        for (std::int32_t px = 0; px < kAppIconSide; ++px) {
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    bool inside = false;
                    const std::uint32_t c =
                        CrestAt(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                                static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4.0f, inside);
                    if (!inside) continue;
                    ++hits;
                    sum[0] += (c >> 16) & 0xFF;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += c & 0xFF;
                }
            }
            if (hits == 0) continue;
            const std::uint32_t alpha = (hits * 255 + 8) / 16;
            pixels[static_cast<std::size_t>(py) * kAppIconSide + static_cast<std::size_t>(px)] =
                (alpha << 24) | ((sum[0] / hits) << 16) | ((sum[1] / hits) << 8) | (sum[2] / hits);
        }
    }
    return pixels;
}

}  // namespace

const std::vector<std::uint32_t>& AppIconPixels() {
    static const std::vector<std::uint32_t> pixels = PaintIcon();
    return pixels;
}

}  // namespace varnok::shell
