/*
 * Gives the colour at a point of a rectangle by blending its four corner colours, one channel at a
 * time.
 */
#include "ui/elements/gradient.h"

#include <cstdint>

namespace varnok::ui {

namespace {

std::uint8_t Mix(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, float a, float b) {
    const float f0 = c0 / 255.0f, f1 = c1 / 255.0f, f2 = c2 / 255.0f, f3 = c3 / 255.0f;
    // a blends left to right along the top and bottom edges, then b blends those two results
    // downwards: corners 0, 100, 100, 200 at a = b = 0.5 give 100.
    const float v = (f2 * (1 - a) + f3 * a) * b + (f0 * (1 - a) + f1 * a) * (1 - b);
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
}

}  // namespace

Colour4 cUI_Gradient::At(float x, float y) const {
    const float a = (x - left) / (right - left);
    const float b = (y - top) / (bottom - top);
    const Colour4& c0 = corners[0];
    const Colour4& c1 = corners[1];
    const Colour4& c2 = corners[2];
    const Colour4& c3 = corners[3];
    return Colour4{Mix(c0.r, c1.r, c2.r, c3.r, a, b), Mix(c0.g, c1.g, c2.g, c3.g, a, b),
                   Mix(c0.b, c1.b, c2.b, c3.b, a, b), Mix(c0.a, c1.a, c2.a, c3.a, a, b)};
}

}  // namespace varnok::ui
